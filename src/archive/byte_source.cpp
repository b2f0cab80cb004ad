#include "archive/byte_source.h"

#include <cerrno>

#include "host/raw_file.h"

namespace tk {

std::string MemorySource::read_at(std::int64_t offset, std::size_t count) const {
    if (offset < 0 || offset >= size()) return {};
    return std::string(bytes_.substr(static_cast<std::size_t>(offset), count));
}

FileSource::FileSource(int handle) : handle_(handle) {
    const long length = host::raw_length(handle);
    size_ = length > 0 ? length : 0;
    if (length < 0) fail();
}

std::string FileSource::read_at(std::int64_t offset, std::size_t count) const {
    if (offset < 0 || offset >= size_) return {};
    const std::int64_t left = size_ - offset;
    if (static_cast<std::int64_t>(count) > left) count = static_cast<std::size_t>(left);
    std::string bytes(count, '\0');
    const long got = host::raw_pread(handle_, bytes.data(), count, static_cast<long>(offset));
    if (got < 0 || static_cast<std::size_t>(got) < count) {
        // Inside the file's length every byte must come: a shorter read is a failure (the
        // file was cut while it was read, or the device failed).
        if (got >= 0) errno = EIO;
        fail();
        return {};
    }
    return bytes;
}

}  // namespace tk
