// Copying a file onto a name that may already exist without ever leaving that name torn
// or absent: the bytes go to a temporary file beside the target, which replaces the target
// in one rename only once it is complete and flushed.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace tk::host {

class FileCopy {
  public:
    FileCopy() = default;
    ~FileCopy();  // without commit(): the temporary file is removed, the target untouched
    FileCopy(const FileCopy&) = delete;
    FileCopy& operator=(const FileCopy&) = delete;

    // Opens the source for reading; false with errno set.
    [[nodiscard]] bool open_source(std::string_view dos_path);
    // Length of the open source, -1 with errno set.
    long long source_length() const;
    // The open source's descriptor (-1 before open_source).
    int source_descriptor() const { return source_; }
    // Creates the temporary file in the target's folder (a hidden name that no directory
    // search shows); false with errno set.
    [[nodiscard]] bool create_target(std::string_view dos_path);
    // Reads up to `size` bytes of the source: the count, 0 at its end, -1 with errno set.
    long read(char* buffer, std::size_t size);
    // Writes all bytes to the temporary file; false with errno set (disk full, or a failure
    // injected through host/write_fault.h).
    [[nodiscard]] bool write(const char* buffer, std::size_t size);
    // Flushes the copy, gives it the source's modification time and renames it over the
    // target (replacing it when it exists). False with errno set: the target is then as it
    // was and the temporary file is gone.
    [[nodiscard]] bool commit();

  private:
    void abandon();

    int source_ = -1;
    int temp_ = -1;
    std::string temp_path_;    // host path of the temporary file
    std::string target_path_;  // host path of the target
};

}  // namespace tk::host
