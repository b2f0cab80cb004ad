/*
 * Maps DOS paths to host paths and reads or writes the files through stdio. Text passes through
 * write_text, which expands line ends, and then write_bytes, where writable_bytes may cut it
 * short; binary data goes to write_bytes directly. Both writers latch their first failure, so a
 * caller may ignore single write results and rely on close or commit. AtomicFileWriter fills a
 * temporary file beside the target, and only commit renames it into place; closing in any other
 * way removes it.
 */
#include "host/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/paths.h"
#include "host/write_fault.h"

namespace tk::host {

namespace {

std::FILE* open_resolved(std::string_view dos_path, const char* mode) {
    auto path = host_path(dos_path);
    if (!path || path->empty()) {
        errno = ENOENT;
        return nullptr;
    }
    return std::fopen(path->c_str(), mode);
}

// Writes `bytes` as they are; false with errno set on a short write.
bool write_bytes(std::FILE* file, std::string_view bytes) {
    // writable_bytes sets errno only when it cuts the count, so the value is kept here before
    // fwrite and fflush can overwrite it.
    std::size_t allowed = writable_bytes(bytes.size());
    int injected = errno;
    if (std::fwrite(bytes.data(), 1, allowed, file) != allowed) return false;
    if (allowed < bytes.size()) {
        // The part that fitted must leave the stdio buffer first, because after_short_write may
        // kill the process and the buffer would be lost with it.
        std::fflush(file);
        after_short_write();
        errno = injected;
        return false;
    }
    return true;
}

// Writes `text` with every LF turned into CR LF; false with errno set on a short write.
bool write_text(std::FILE* file, std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        // "a\nb" goes out as four bytes, and a write allowance counts those four, not the three
        // passed in.
        if (c == '\n') out += '\r';
        out += c;
    }
    return write_bytes(file, out);
}

// A write on a writer that stops at its first failure and keeps that failure's errno.
bool write_latched(std::FILE* file, FileMode mode, std::string_view bytes, bool& failed,
                   int& error) {
    // After one failure nothing more reaches the file, so it never has a gap followed by later
    // data.
    if (!file || failed) return false;
    if (!(mode == FileMode::text ? write_text(file, bytes) : write_bytes(file, bytes))) {
        failed = true;
        error = errno;
    }
    return !failed;
}

bool flush(std::FILE* file) {
    return std::fflush(file) == 0 && !std::ferror(file);
}

// Makes a rename in `dir` durable.
void sync_directory(std::string_view dir) {
    // Failures are ignored here: the rename has already taken effect and can't be reported as
    // undone.
    const std::string path = dir.empty() ? std::string(".") : std::string(dir);
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

TextReader::~TextReader() {
    close();
}

bool TextReader::open(std::string_view dos_path) {
    close();
    file_ = open_resolved(dos_path, "rb");
    return file_ != nullptr;
}

// A blank line gives true with an empty string; false means nothing was left or reading failed,
// which failed() tells apart while the file is still open. A last line without LF is still
// returned. The unlocked read means one reader must not be used by two threads at once.
bool TextReader::read_line(std::string& line) {
    line.clear();
    if (!file_) return false;
    int c;
    while ((c = ::getc_unlocked(file_)) != EOF) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return true;
        }
        line += static_cast<char>(c);
    }
    return !line.empty();
}

bool TextReader::failed() const {
    return file_ != nullptr && std::ferror(file_) != 0;
}

void TextReader::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

TextWriter::~TextWriter() {
    close();
}

bool TextWriter::open(std::string_view dos_path, bool append) {
    close();
    failed_ = false;
    file_ = open_resolved(dos_path, append ? "ab" : "wb");
    return file_ != nullptr;
}

bool TextWriter::write(std::string_view text) {
    return write_latched(file_, FileMode::text, text, failed_, error_);
}

// The stream is closed even after a failure, but an fclose error counts only when nothing failed
// before it. A repeated call returns the stored outcome.
bool TextWriter::close() {
    if (!file_) return !failed_;
    bool ok = !failed_ && flush(file_);
    int error = failed_ ? error_ : errno;
    if (std::fclose(file_) != 0 && ok) {
        ok = false;
        error = errno;
    }
    file_ = nullptr;
    if (!ok) {
        failed_ = true;
        error_ = error;
        errno = error;
    }
    return ok;
}

AtomicFileWriter::~AtomicFileWriter() {
    abandon();
}

void AtomicFileWriter::abandon() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    // commit clears temp_path_ after its rename, so a finished file is never unlinked here.
    if (!temp_path_.empty()) ::unlink(temp_path_.c_str());
    temp_path_.clear();
}

bool AtomicFileWriter::open(std::string_view dos_path, FileMode mode) {
    abandon();
    failed_ = false;
    mode_ = mode;
    auto target = host_path(dos_path);
    if (!target || target->empty() || target->back() == '/') {
        errno = ENOENT;
        return false;
    }
    target_path_ = *target;
    PathParts parts = split_path(target_path_);
    static unsigned counter = 0;
    int fd = -1;
    // O_EXCL refuses a name that exists, and the next counter value is then tried, up to 100
    // times; another error ends the search. Sharing the target's directory keeps the later rename
    // within one file system.
    for (int tries = 0; fd < 0 && tries < 100; ++tries) {
        temp_path_ = std::string(parts.dir) + "." + std::string(parts.name) + ".tk" +
                     std::to_string(::getpid()) + "-" + std::to_string(counter++);
        fd = ::open(temp_path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        // No file was created under this name, so abandon must not unlink it.
        temp_path_.clear();
        return false;
    }
    // The new file keeps the permissions of the one it replaces.
    struct stat st;
    if (::stat(target_path_.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        int error = errno;
        ::close(fd);
        abandon();
        errno = error;
        return false;
    }
    return true;
}

bool AtomicFileWriter::write(std::string_view bytes) {
    return write_latched(file_, mode_, bytes, failed_, error_);
}

bool AtomicFileWriter::commit() {
    if (!file_) {
        errno = failed_ ? error_ : EBADF;
        return false;
    }
    // Data must be on disk before the rename, or a crash could leave the target's name on
    // incomplete contents.
    bool ok = !failed_ && flush(file_) && ::fsync(::fileno(file_)) == 0;
    int error = failed_ ? error_ : errno;
    if (std::fclose(file_) != 0 && ok) {
        ok = false;
        error = errno;
    }
    file_ = nullptr;
    if (ok && ::rename(temp_path_.c_str(), target_path_.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (ok) {
        temp_path_.clear();
        sync_directory(split_path(target_path_).dir);
        return true;
    }
    // file_ is already null, so this only removes the temporary file; the old target stays.
    abandon();
    failed_ = true;
    error_ = error;
    errno = error;
    return false;
}

}  // namespace tk::host
