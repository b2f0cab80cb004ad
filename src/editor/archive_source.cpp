/*
 * Gives the archive walkers bytes by offset, from memory or from an open file. Both sources answer
 * a read past the end with fewer bytes or none, so callers check the length they get. The file
 * source keeps one window of recently read bytes, which serves the many small header reads of a
 * walk without a disk read for each.
 */
#include "editor/archive_source.h"

#include <algorithm>

#include "host/files/raw_file.h"

namespace tk {

std::string MemorySource::read_at(std::int64_t offset, std::size_t count) const {
    // substr shortens a count that runs past the end but throws for an offset beyond it, hence the
    // test first.
    if (offset < 0 || offset >= size()) return {};
    return std::string(bytes_.substr(static_cast<std::size_t>(offset), count));
}

FileSource::FileSource(int handle) : handle_(handle) {
    const long length = host::raw_length(handle);
    // A failed length call counts as an empty file, and every read then returns nothing.
    size_ = length > 0 ? length : 0;
}

std::string FileSource::read_at(std::int64_t offset, std::size_t count) const {
    if (offset < 0 || offset >= size_) return {};
    const std::int64_t left = size_ - offset;
    // Cut to the file's end before the window test: with 100 bytes, a read of 22 at 90 becomes 10.
    // Uncut, a read at the tail could never fit the window.
    if (static_cast<std::int64_t>(count) > left) count = static_cast<std::size_t>(left);
    const auto in_window = [&] {
        return offset >= window_at_ && offset + static_cast<std::int64_t>(count) <=
                                           window_at_ + static_cast<std::int64_t>(window_.size());
    };
    if (!in_window()) {
        // A request larger than the window goes straight to the file and leaves the window as it
        // was.
        if (count > kWindow) {
            std::string bytes(count, '\0');
            const long got =
                host::raw_pread(handle_, bytes.data(), count, static_cast<long>(offset));
            bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
            return bytes;
        }
        // The window starts at the requested offset, not at a block boundary, which suits walks
        // that move forward.
        const std::size_t want = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(kWindow), left));
        window_.assign(want, '\0');
        const long got = host::raw_pread(handle_, window_.data(), want, static_cast<long>(offset));
        window_.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        window_at_ = offset;
        // A read that came up short gives what it got, as a read straight from the file
        // would; the window is not kept for later reads.
        if (!in_window()) {
            std::string bytes = window_.substr(0, std::min(count, window_.size()));
            // An empty window holds no byte, so the next read tries the file again.
            window_.clear();
            return bytes;
        }
    }
    return window_.substr(static_cast<std::size_t>(offset - window_at_), count);
}

}  // namespace tk
