/*
 * Serves byte ranges of an archive from memory or from an open file. A range running past the end
 * comes back shortened, and one starting outside comes back empty. The file source fixes its size
 * at construction and answers small reads from one buffered window, refilled when a range is not
 * wholly inside it.
 */
#include "archive/byte_source.h"

#include <cerrno>

#include <algorithm>

#include "host/files/raw_file.h"

namespace tk {

std::string MemorySource::read_at(std::int64_t offset, std::size_t count) const {
    // substr throws for a start past the end, so the offset is checked first; substr itself
    // shortens the count.
    if (offset < 0 || offset >= size()) return {};
    return std::string(bytes_.substr(static_cast<std::size_t>(offset), count));
}

FileSource::FileSource(int handle) : handle_(handle) {
    const long length = host::raw_length(handle);
    // An unknown length becomes size 0, so later reads return empty without touching the file.
    size_ = length > 0 ? length : 0;
    if (length < 0) fail();
}

std::string FileSource::read_at(std::int64_t offset, std::size_t count) const {
    if (offset < 0 || offset >= size_) return {};
    const std::int64_t left = size_ - offset;
    // With size 100, offset 90 and count 27, 10 bytes are asked for.
    if (static_cast<std::int64_t>(count) > left) count = static_cast<std::size_t>(left);
    // Inside the file's length every byte must come: a shorter read is a failure (the file
    // was cut while it was read, or the device failed).
    const auto short_read = [&](long got, std::size_t wanted) {
        if (got >= 0 && static_cast<std::size_t>(got) >= wanted) return false;
        // A short read sets no errno of its own, so one is supplied before fail().
        if (got >= 0) errno = EIO;
        fail();
        return true;
    };
    const auto in_window = [&] {
        return offset >= window_at_ && offset + static_cast<std::int64_t>(count) <=
                                           window_at_ + static_cast<std::int64_t>(window_.size());
    };
    if (!in_window()) {
        // Too big for the window: read directly, leaving the window as it was.
        if (count > kWindow) {
            std::string bytes(count, '\0');
            const long got =
                host::raw_pread(handle_, bytes.data(), count, static_cast<long>(offset));
            if (short_read(got, count)) return {};
            return bytes;
        }
        const std::size_t want = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(kWindow), left));
        window_.assign(want, '\0');
        const long got = host::raw_pread(handle_, window_.data(), want, static_cast<long>(offset));
        if (short_read(got, want)) {
            // Otherwise the zero filling would be served as file data at the old window_at_.
            window_.clear();
            return {};
        }
        window_at_ = offset;
    }
    return window_.substr(static_cast<std::size_t>(offset - window_at_), count);
}

}  // namespace tk
