#include "listgen/list_sink.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "host/files/folder_names.h"
#include "host/files/link_target.h"
#include "host/files/paths.h"

namespace tk::listgen {

namespace {
// Errors of making a file in a folder that say the folder cannot be written to.
bool folder_not_writable(int error) {
    return error == EACCES || error == EPERM;
}
}  // namespace

bool TextFileSink::open(std::string_view dos_path) {
    in_place_ = false;
    const auto target = host::link_target(dos_path);
    if (!target) return false;
    // Lists a killed run left half-written beside it go first.
    host::remove_leftovers_in(host::split_path(*target).dir);
    if (replacement_.open(*target, host::FileMode::text)) return true;
    const int error = errno;
    if (!folder_not_writable(error)) return false;
    // The list file itself must be writable; it is emptied only when the list is complete.
    const int fd = ::open(target->c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) errno = error;  // there is none, and none can be made there
        return false;
    }
    ::close(fd);
    in_place_ = true;
    in_place_reason_ = error;
    in_place_path_ = *target;
    return true;
}

void TextFileSink::write(std::string_view text) {
    if (in_place_)
        pending_ += text;
    else
        replacement_.write(text);
}

bool TextFileSink::close() {
    if (!in_place_) return replacement_.finish();
    host::TextWriter out;
    if (!out.open(in_place_path_)) return false;
    out.write(pending_);
    pending_.clear();
    return out.close();
}

bool TextFileSink::commit() {
    return in_place_ ? true : replacement_.commit();
}

void TextFileSink::abandon() {
    replacement_.abandon();
    pending_.clear();
}

}  // namespace tk::listgen
