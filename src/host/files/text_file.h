// Text-mode files: reading turns CR LF into LF (a lone CR stays); writing turns LF into
// CR LF. Ctrl-Z passes through. Files that hold the sysop's data are written through
// AtomicFileWriter, in text mode or, for binary files such as the cache, byte for byte: a
// temporary file in the same directory, flushed, renamed into place. Disk-full failures can
// be injected for tests through host/write_fault.h.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

namespace tk::host {

class TextReader {
  public:
    TextReader() = default;
    ~TextReader();
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;
    [[nodiscard]] bool open(std::string_view dos_path);          // false with errno set
    [[nodiscard]] bool open_host(const std::string& host_path);  // a path resolved already
    // One line without its line end; false at end of file or when reading failed. A last
    // line without LF counts.
    [[nodiscard]] bool read_line(std::string& line);
    // True when a read failed (errno is set then): what was read so far is not the whole
    // file.
    [[nodiscard]] bool failed() const;
    [[nodiscard]] bool is_open() const { return file_ != nullptr; }
    int descriptor() const { return file_ ? fileno(file_) : -1; }
    void close();

  private:
    std::FILE* file_ = nullptr;
    char* buffer_ = nullptr;  // getline's, kept across lines
    std::size_t capacity_ = 0;
};

// Streaming text writer (LF written as CR LF) for files that are not the sysop's data
// (printed lists, logs).
class TextWriter {
  public:
    TextWriter() = default;
    ~TextWriter();
    TextWriter(const TextWriter&) = delete;
    TextWriter& operator=(const TextWriter&) = delete;
    [[nodiscard]] bool open(std::string_view dos_path, bool append = false);
    // A failed write is remembered and close() fails then: its result may be left to close().
    bool write(std::string_view text);
    [[nodiscard]] bool close();  // false with errno set when any write or the close failed
    [[nodiscard]] bool is_open() const { return file_ != nullptr; }

  private:
    std::FILE* file_ = nullptr;
    bool failed_ = false;
    int error_ = 0;  // errno of the first failure
};

// How AtomicFileWriter writes: text turns every LF into CR LF, binary writes the bytes as
// they are.
enum class FileMode { text, binary };

// Writer that replaces a file only when everything was written: commit() flushes the
// temporary file and renames it over the target; destruction without commit() removes it.
class AtomicFileWriter {
  public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
    // Creates the temporary file beside `dos_path`; false with errno set.
    [[nodiscard]] bool open(std::string_view dos_path, FileMode mode);
    // The same for a target given as a host path already resolved.
    [[nodiscard]] bool open_host(const std::string& host_target, FileMode mode);
    // A failed write is remembered and commit() fails then: its result may be left to it.
    bool write(std::string_view bytes);
    // Flushes, syncs and closes the temporary file, which stays under its own name until
    // commit(). False with errno set (also that of an earlier failed write); the temporary
    // file is gone then.
    [[nodiscard]] bool finish();
    // finish() when not done yet, then the rename over the target and a sync of its
    // folder. False with errno set: the old file is then untouched and the temporary file
    // gone, unless replaced() says the rename was made and only the folder sync failed (the
    // new file may then not be on disk).
    [[nodiscard]] bool commit();
    [[nodiscard]] bool replaced() const { return replaced_; }
    // The host path of the file being replaced.
    const std::string& target() const { return target_path_; }

    // Closes and removes the temporary file; the old file stays as it is.
    void abandon();

  private:
    [[nodiscard]] bool fail(int error);

    std::FILE* file_ = nullptr;
    FileMode mode_ = FileMode::text;
    std::string temp_path_;
    std::string target_path_;
    bool failed_ = false;
    bool finished_ = false;
    bool replaced_ = false;
    int error_ = 0;
};

}  // namespace tk::host
