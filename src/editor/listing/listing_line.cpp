/*
 * Copies texts into storage that lines own or refer to, and packs a line's fixed fields into a
 * 40-byte string and back. The head holds the lengths of the three texts but none of their
 * characters, so decoding returns the lengths instead of setting a text.
 */
#include "editor/listing/listing_line.h"

#include <algorithm>

#include "host/little_endian.h"

namespace tk {

namespace {

template <typename T>
T capped(std::size_t length) {
    // For a narrow T, ~T{0} is an int, and the cast back makes it T's maximum: a length of 300
    // becomes 255 in one byte, not 44.
    return static_cast<T>(std::min<std::size_t>(length, static_cast<T>(~T{0})));
}

}  // namespace

void LineText::assign(std::string_view text) {
    if (text.empty()) {
        release();
        return;
    }
    if (text.size() > UINT32_MAX) text = text.substr(0, UINT32_MAX);
    // Copied before release(), since `text` may point into the buffer that release() deletes.
    std::unique_ptr<char[]> copy(new char[text.size()]);
    std::copy(text.begin(), text.end(), copy.get());
    release();
    data_ = copy.release();
    size_ = static_cast<std::uint32_t>(text.size());
    owned_ = true;
}

std::string_view TextArena::store(std::string_view text) {
    if (text.empty()) return {};
    // used_ never exceeds room_, so the subtraction cannot wrap; both are 0 in an empty arena, so
    // the first text opens a block.
    if (text.size() > room_ - used_) {
        // A text longer than a block gets a block of its own; the last block keeps its room.
        const std::size_t size = std::max(BLOCK_SIZE, text.size());
        std::unique_ptr<char[]> block(new char[size]);
        if (size > BLOCK_SIZE && !blocks_.empty()) {
            char* at = block.get();
            // Goes in before the last block because used_ and room_ describe blocks_.back().
            // Moving the pointers leaves the characters in place, so earlier views stay valid.
            blocks_.insert(blocks_.end() - 1, std::move(block));
            std::copy(text.begin(), text.end(), at);
            return {at, text.size()};
        }
        blocks_.push_back(std::move(block));
        used_ = 0;
        room_ = size;
    }
    char* at = blocks_.back().get() + used_;
    std::copy(text.begin(), text.end(), at);
    used_ += text.size();
    return {at, text.size()};
}

std::string encode_line_head(const ListingLine& line) {
    std::string b(LINE_HEAD_SIZE, '\0');
    host::put_u16(b, 0, static_cast<std::uint16_t>(line.area));
    // Replaces as many bytes as it copies, so the string keeps its length and the later offsets
    // hold.
    b.replace(2, std::min(line.name.size(), LINE_NAME_WIDTH), line.name, 0, LINE_NAME_WIDTH);
    host::put_u8(b, 15, line.privilege);
    host::put_u32(b, 16, static_cast<std::uint32_t>(line.size));
    host::put_u16(b, 20, line.file_date);
    host::put_u16(b, 22, line.file_time);
    host::put_u16(b, 24, line.flags);
    host::put_u32(b, 26, line.locks);
    host::put_u16(b, 30, line.upload_date);
    host::put_u16(b, 32, line.upload_time);
    host::put_u16(b, 34, line.downloads);
    host::put_u16(b, 36, capped<std::uint16_t>(line.description.size()));
    host::put_u8(b, 38, capped<std::uint8_t>(line.alternate_path.size()));
    host::put_u8(b, 39, capped<std::uint8_t>(line.uploader.size()));
    return b;
}

LineTextLengths decode_line_head(std::string_view b, ListingLine& line) {
    line.area = static_cast<std::int16_t>(host::get_u16(b, 0));
    line.name = host::get_text(b, 2, LINE_NAME_WIDTH);
    line.privilege = host::get_u8(b, 15);
    line.size = static_cast<std::int32_t>(host::get_u32(b, 16));
    line.file_date = host::get_u16(b, 20);
    line.file_time = host::get_u16(b, 22);
    line.flags = host::get_u16(b, 24);
    line.locks = host::get_u32(b, 26);
    line.upload_date = host::get_u16(b, 30);
    line.upload_time = host::get_u16(b, 32);
    line.downloads = host::get_u16(b, 34);
    return LineTextLengths{host::get_u16(b, 36), host::get_u8(b, 38), host::get_u8(b, 39)};
}

}  // namespace tk
