#include "host/link/utf8_line.h"

#include "host/cp437.h"

namespace tk::host {
namespace {

constexpr std::uint8_t AVATAR = 0x16, REPEAT = 0x19;

// Argument bytes of an AVATAR code after ^V (the code's own byte not counted).
int avatar_arguments(std::uint8_t code) {
    switch (code) {
        case 0x01:
            return 1;  // attribute
        case 0x08:
            return 2;  // row, column
        case 0x0A:
        case 0x0B:
            return 5;  // scroll: lines and the window's corners
        case 0x0C:
            return 3;  // clear an area: attribute, rows, columns
        case 0x0D:
            return 4;  // fill an area: attribute, character, rows, columns
        default:
            return 0;
    }
}

void put_glyph(std::uint8_t byte, std::vector<std::uint8_t>& out) {
    if (byte < 0x80) {
        out.push_back(byte);
        return;
    }
    for (char c : cp437_utf8(byte))
        out.push_back(static_cast<std::uint8_t>(c));
}

std::size_t sequence_length(std::uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

char32_t code_point(const std::string& s) {
    const auto b = [&](std::size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(s[i]));
    };
    if (s.size() == 2) return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    if (s.size() == 3) return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
}

}  // namespace

void Utf8Encoder::encode(std::uint8_t byte, std::vector<std::uint8_t>& out) {
    switch (state_) {
        case State::text:
            if (byte == AVATAR) state_ = State::avatar_code;
            if (byte == REPEAT) state_ = State::repeat_char;
            put_glyph(byte, out);
            return;
        case State::avatar_code:
            out.push_back(byte);
            raw_left_ = avatar_arguments(byte);
            glyph_then_raw_ = false;
            if (byte == 0x0D) glyph_then_raw_ = true;  // its second argument is a character
            state_ = raw_left_ > 0 ? State::raw : State::text;
            return;
        case State::repeat_char:  // the character, then its count
            put_glyph(byte, out);
            raw_left_ = 1;
            state_ = State::raw;
            return;
        case State::raw:
            // Of ^V ^M's arguments the second is a character; the others are numbers.
            if (glyph_then_raw_ && raw_left_ == 3)
                put_glyph(byte, out);
            else
                out.push_back(byte);
            if (--raw_left_ == 0) state_ = State::text;
            return;
    }
}

void Utf8Decoder::flush_pending(std::deque<std::uint8_t>& out) {
    for (char c : pending_)
        out.push_back(static_cast<std::uint8_t>(c));
    pending_.clear();
    expected_ = 0;
}

void Utf8Decoder::decode(const std::uint8_t* data, std::size_t n, std::deque<std::uint8_t>& out) {
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t b = data[i];
        if (!pending_.empty()) {
            if ((b & 0xC0) == 0x80) {
                pending_ += static_cast<char>(b);
                if (pending_.size() < expected_) continue;
                const char32_t cp = code_point(pending_);
                const bool sound = !(expected_ == 3 && cp < 0x800) &&
                                   !(expected_ == 4 && (cp < 0x10000 || cp > 0x10FFFF)) &&
                                   !(cp >= 0xD800 && cp <= 0xDFFF);
                const int byte = sound ? cp437_from_unicode(cp) : -1;
                out.push_back(byte >= 0 ? static_cast<std::uint8_t>(byte) : '?');
                pending_.clear();
                expected_ = 0;
                continue;
            }
            flush_pending(out);  // not UTF-8 after all: the bytes as they came
        }
        if (b < 0x80) {
            out.push_back(b);
        } else if (const std::size_t length = sequence_length(b)) {
            pending_ = static_cast<char>(b);
            expected_ = length;
        } else {
            out.push_back(b);
        }
    }
}

}  // namespace tk::host
