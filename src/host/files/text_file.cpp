/*
 * Reads text line by line and writes it either straight to its file or to a temporary file that
 * later takes the target's place. Both writers send their bytes through write_latched, which stops
 * at the first failure and keeps its errno for the closing call to report. For a replacement the
 * order is open, write, finish, commit: the data is flushed, synced and closed before the rename,
 * and the folder is synced after it. The host_call_fails and writable_bytes hooks sit in front of
 * the real calls so that failures can be injected at each stage.
 */
#include "host/files/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "host/call_fault.h"
#include "host/files/file_replace.h"
#include "host/files/folder_cache.h"
#include "host/files/paths.h"
#include "host/write_fault.h"

namespace tk::host {

namespace {

std::FILE* open_resolved(std::string_view dos_path, const char* mode) {
    auto path = host_path(dos_path);
    if (!path || path->empty()) {
        errno = ENOENT;
        return nullptr;
    }
    std::FILE* file = std::fopen(path->c_str(), mode);
    // Modes starting with "w" or "a" may have created the file, so the folder cache has to hear of
    // the name.
    if (file && mode[0] != 'r') folder_cache().added(*path);
    return file;
}

// Writes `bytes` as they are; false with errno set on a short write.
bool write_bytes(std::FILE* file, std::string_view bytes) {
    if (host_call_fails(HostCall::write)) return false;
    std::size_t allowed = writable_bytes(bytes.size());
    int injected = errno;
    if (std::fwrite(bytes.data(), 1, allowed, file) != allowed) return false;
    if (allowed < bytes.size()) {
        // Pushes the permitted part out to the file before the failure is reported; errno is set
        // last because these calls may change it.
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
    // Leaves room for one line end per 16 bytes, so 1600 bytes reserve 1700; denser line ends only
    // make the string grow.
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t lf; (lf = text.find('\n')) != std::string_view::npos;) {
        out.append(text.substr(0, lf)).append("\r\n");
        text.remove_prefix(lf + 1);
    }
    out.append(text);
    return write_bytes(file, out);
}

// A write on a writer that stops at its first failure and keeps that failure's errno.
bool write_latched(std::FILE* file, FileMode mode, std::string_view bytes, bool& failed,
                   int& error) {
    // After one failure nothing more is written, so later bytes can't land behind a gap.
    if (!file || failed) return false;
    if (!(mode == FileMode::text ? write_text(file, bytes) : write_bytes(file, bytes))) {
        failed = true;
        error = errno;
    }
    return !failed;
}

bool flush(std::FILE* file) {
    if (host_call_fails(HostCall::flush)) return false;
    // The error flag also catches a write that failed earlier, even when this flush has nothing
    // left to do.
    return std::fflush(file) == 0 && !std::ferror(file);
}

bool sync_file(std::FILE* file) {
    // fsync sees only what has left the stdio buffer, so flush() must come first.
    return !host_call_fails(HostCall::sync) && ::fsync(::fileno(file)) == 0;
}

// Closes the stream in any case; false with errno set when the close (or the hook) failed.
bool close_file(std::FILE* file) {
    // The hook is asked first but fclose runs regardless, so an injected failure doesn't leak the
    // stream.
    const bool injected = host_call_fails(HostCall::close);
    const int error = errno;
    if (std::fclose(file) != 0) return false;
    errno = error;
    return !injected;
}

}  // namespace

TextReader::~TextReader() {
    close();
    // close() leaves the line buffer in place for the next file, so it is freed only here.
    std::free(buffer_);
}

bool TextReader::open(std::string_view dos_path) {
    close();
    file_ = open_resolved(dos_path, "rb");
    return file_ != nullptr;
}

bool TextReader::open_host(const std::string& host_path) {
    close();
    file_ = std::fopen(host_path.c_str(), "rb");
    return file_ != nullptr;
}

bool TextReader::read_line(std::string& line) {
    line.clear();
    if (!file_) return false;
    const ssize_t n = ::getline(&buffer_, &capacity_, file_);
    // End of file and a read error both arrive here; failed() tells them apart, and must be asked
    // before close() drops the stream.
    if (n <= 0) return false;
    std::size_t size = static_cast<std::size_t>(n);
    if (buffer_[size - 1] == '\n') {
        --size;
        // "AB\r\n" has size 4, then 3, then 2. For a bare "\n" the size is already 0, and the
        // check keeps the index from going below the buffer.
        if (size > 0 && buffer_[size - 1] == '\r') --size;
    }
    line.assign(buffer_, size);
    return true;
}

bool TextReader::failed() const {
    return file_ != nullptr && std::ferror(file_) != 0;
}

void TextReader::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

TextWriter::~TextWriter() {
    (void)close();  // no one to tell here: a caller that cares closes first
}

bool TextWriter::open(std::string_view dos_path, bool append) {
    (void)close();  // a file of before that its caller did not close: no one to tell
    // Reset after the close above, which may itself set it.
    failed_ = false;
    file_ = open_resolved(dos_path, append ? "ab" : "wb");
    return file_ != nullptr;
}

bool TextWriter::write(std::string_view text) {
    return write_latched(file_, FileMode::text, text, failed_, error_);
}

bool TextWriter::close() {
    // A repeated close gives the same verdict as the first, until open() clears it.
    if (!file_) return !failed_;
    bool ok = !failed_ && flush(file_);
    // errno is saved before close_file can change it; an error from closing counts only when
    // nothing failed earlier.
    int error = failed_ ? error_ : errno;
    if (!close_file(file_) && ok) {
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
    // After a commit the name is empty, so the renamed file isn't touched; after finish() alone
    // the closed temporary file is still removed.
    if (!temp_path_.empty() && ::unlink(temp_path_.c_str()) == 0)
        folder_cache().removed(temp_path_);
    temp_path_.clear();
    finished_ = false;
}

bool AtomicFileWriter::open(std::string_view dos_path, FileMode mode) {
    auto target = host_path(dos_path);
    if (!target || target->empty() || target->back() == '/') {
        // open_host() would drop an earlier unfinished file, but it isn't reached on this path.
        abandon();
        errno = ENOENT;
        return false;
    }
    return open_host(*target, mode);
}

bool AtomicFileWriter::open_host(const std::string& host_target, FileMode mode) {
    abandon();
    failed_ = false;
    finished_ = false;
    replaced_ = false;
    mode_ = mode;
    if (host_target.empty() || host_target.back() == '/') {
        errno = ENOENT;
        return false;
    }
    target_path_ = host_target;
    // The parts are views into target_path_, which must not change while they are used.
    PathParts parts = split_path(target_path_);
    static unsigned counter = 0;
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 100; ++tries) {
        // For /srv/USERS.DAT, process 812 and counter 0 this gives /srv/.USERS.DAT.tk812-0.
        // Staying in the target's folder keeps the rename on one filesystem, and the shared
        // counter separates writers in one process.
        temp_path_ = std::string(parts.dir) + "." + std::string(parts.name) + ".tk" +
                     std::to_string(::getpid()) + "-" + std::to_string(counter++);
        fd = ::open(temp_path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // O_EXCL refuses a name that exists, so the next number is tried; another error would not
        // go away by renaming.
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        // The last name tried may be someone else's file, and abandon() would delete it if the
        // name were kept.
        temp_path_.clear();
        return false;
    }
    folder_cache().added(temp_path_);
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

bool AtomicFileWriter::fail(int error) {
    // Comes before errno is set, since closing and unlinking may change it.
    abandon();
    failed_ = true;
    error_ = error;
    errno = error;
    return false;
}

bool AtomicFileWriter::finish() {
    if (finished_) return true;
    if (!file_) {
        errno = failed_ ? error_ : EBADF;
        return false;
    }
    bool ok = !failed_ && flush(file_) && sync_file(file_);
    int error = failed_ ? error_ : errno;
    std::FILE* file = file_;
    // Cleared before closing so that abandon(), called through fail(), can't close the stream
    // twice.
    file_ = nullptr;
    if (!close_file(file) && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) return fail(error);
    finished_ = true;
    return true;
}

bool AtomicFileWriter::commit() {
    if (!finish()) return false;
    // The data is on its way to disk through finish() before the target name moves to it. If the
    // rename fails, temp_path_ is still set, so fail() removes the file.
    if (host_call_fails(HostCall::rename) ||
        ::rename(temp_path_.c_str(), target_path_.c_str()) != 0)
        return fail(errno);
    folder_cache().renamed(temp_path_, target_path_);
    temp_path_.clear();
    finished_ = false;
    replaced_ = true;
    // Doesn't go through fail(): the temporary name is gone already, and only the error remains to
    // be recorded.
    if (!sync_parent_directory(target_path_)) {
        failed_ = true;
        error_ = errno;
        return false;
    }
    return true;
}

}  // namespace tk::host
