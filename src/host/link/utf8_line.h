// A caller's line in UTF-8 (the port option utf8): the CP437 text the program sends goes
// out as UTF-8 and the UTF-8 the caller types comes in as CP437 bytes. It sits between the
// line's framing (a telnet layer, outermost) and the bytes the program sends and reads.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace tk::host {

// Outgoing: control bytes and ASCII pass unchanged (the terminal's controls, ANSI
// sequences); every byte from 0x80 on goes as the UTF-8 of its CP437 glyph. The arguments of
// AVATAR codes (an attribute after ^V ^A, a position after ^V ^H, a count after ^Y and the
// character, ...) are numbers, not text, and pass unchanged.
class Utf8Encoder {
  public:
    void encode(std::uint8_t byte, std::vector<std::uint8_t>& out);

  private:
    enum class State { text, avatar_code, repeat_char, raw } state_ = State::text;
    int raw_left_ = 0;  // argument bytes still to pass unchanged
    bool glyph_then_raw_ = false;
};

// Incoming: each UTF-8 character becomes its CP437 byte ('?' when CP437 has none); ASCII
// passes unchanged. A character cut short at the end of a read waits for its rest. A byte
// that cannot begin or continue UTF-8 is taken as the CP437 byte it is, so that a caller
// whose terminal sends CP437 after all loses nothing.
class Utf8Decoder {
  public:
    void decode(const std::uint8_t* data, std::size_t n, std::deque<std::uint8_t>& out);

  private:
    void flush_pending(std::deque<std::uint8_t>& out);
    std::string pending_;  // the start of a character
    std::size_t expected_ = 0;
};

}  // namespace tk::host
