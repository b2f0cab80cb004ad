// Adding lines to the end of a text file in place: the existing bytes are never written
// again, each addition goes out in one write, and an addition that fails is cut off again
// so that no partial line stays behind.
#pragma once
#include <string>
#include <string_view>

namespace tk::host {

class AppendFile {
  public:
    AppendFile() = default;
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // Opens the file for reading and appending, creating it when it does not exist; false
    // with errno set.
    [[nodiscard]] bool open(std::string_view dos_path);
    [[nodiscard]] bool is_open() const { return fd_ >= 0; }
    // The whole content as it is on disk; false with errno set.
    [[nodiscard]] bool read_all(std::string& out);
    // Appends the bytes as they are in one write; on failure (errno set) the file is cut
    // back to the length it had before.
    [[nodiscard]] bool append(std::string_view bytes);
    // Flushes and closes; false with errno set when the flush failed.
    [[nodiscard]] bool close();

  private:
    int fd_ = -1;
};

}  // namespace tk::host
