// A fresh folder under the build tree's scratch area, removed when the test ends.
#pragma once
#include <filesystem>
#include <string>

namespace tk::test {

class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }
    // Writes a file (binary) below the folder, creating parent folders; it gets the samples'
    // fixed modification time.
    void write(const std::string& relative, const std::string& bytes) const;
    std::string read(const std::string& relative) const;

  private:
    std::string path_;
};

}  // namespace tk::test
