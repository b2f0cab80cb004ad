// Turning BBS description texts into plain printable list lines: removing the BBS's
// embedded control codes and terminal escape sequences, privilege markers, breaking long
// lines at blanks, centring header lines and writing grouped numbers.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tk::listgen {

// Removes the BBS's embedded control codes (colour codes 0x16, 0x0F and 0x10 codes, ^F and
// ^Y codes, other control characters) in place; tab, line feed and carriage return stay.
// The text must not be empty.
void strip_codes(std::string& text);

// Removes ESC sequences and maps IBM box-drawing characters to "+", "-" and "|". The
// line-drawing character set selected by ESC "(" digit stays in force across texts, so one
// stripper serves a whole run.
class EscapeStripper {
  public:
    // The text must not be empty.
    void strip(std::string& text);
    bool line_drawing() const { return line_drawing_; }

  private:
    bool line_drawing_ = false;
};

// The value right-aligned in 14 characters with commas every three digits ("     1,234,567").
// Values of 100,000,000,000 and more take as many characters as they need.
std::string group_number(std::uint64_t value);

// The text preceded by (width - length) / 2 blanks when it is shorter than the width; width
// is the section's column count, at most 136. The text must not be empty.
std::string centre_line(std::string_view text, int width);

// The length of the first piece of at most `room` characters, ending before a blank or at the
// end of the text; `room` when no such place exists. A room outside 0..512 ends the program
// with exit code 18.
int break_at_blank(std::string_view text, int room);

// Privilege markers 0x10 letter: a marker for a level below `level` (an index into
// "TDLNWPFECASH") drops the whole line (result true); 0x10 "L" letter instead cuts the text
// there, leaving a line feed at its end.
bool level_filter(std::string& text, int level);

// Removes trailing blanks, tabs, line feeds and carriage returns.
void trim_line_end(std::string& text);

}  // namespace tk::listgen
