/*
 * Clips each read to the bytes that exist, so a caller notices a cut header by comparing the
 * returned size with the one it asked for.
 */
#include "editor/archive_source.h"

#include "host/raw_file.h"

namespace tk {

std::string MemorySource::read_at(std::int64_t offset, std::size_t count) const {
    if (offset < 0 || offset >= size()) return {};
    return std::string(bytes_.substr(static_cast<std::size_t>(offset), count));
}

FileSource::FileSource(int handle) : handle_(handle) {
    const long length = host::raw_length(handle);
    size_ = length > 0 ? length : 0;
}

std::string FileSource::read_at(std::int64_t offset, std::size_t count) const {
    if (offset < 0 || offset >= size_) return {};
    const std::int64_t left = size_ - offset;
    // Clipping before the buffer is made keeps a huge count from a damaged header from allocating
    // more than the rest of the file.
    if (static_cast<std::int64_t>(count) > left) count = static_cast<std::size_t>(left);
    std::string bytes(count, '\0');
    const long got = host::raw_pread(handle_, bytes.data(), count, static_cast<long>(offset));
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return bytes;
}

}  // namespace tk
