// The value parsers of the control file. Each takes the argument text (blanks and tabs
// before it already skipped) and reports a bad value through `complain`.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tk {

using Complain = std::function<void(std::string_view message)>;

// Words of a line: blanks and tabs separate them.
std::string_view skip_blanks(std::string_view text);
std::string_view first_word(std::string_view text);
std::string_view after_first_word(std::string_view text);  // blanks skipped
// Leading decimal integer as atoi reads it (0 when there is none).
int decimal(std::string_view text);

[[nodiscard]] bool parse_yes_no(std::string_view arg, const Complain& complain);
std::uint8_t parse_privilege(std::string_view arg, const Complain& complain);
std::uint8_t parse_colour(std::string_view arg, std::uint8_t default_attr,
                          const Complain& complain);
// Stores "mm-dd-yy", the empty format, or a valid format given by the argument.
void parse_date_format(std::string_view arg, std::string& dest, const Complain& complain);
// A file name (first word); reported when empty or longer than 258 characters.
std::string parse_file_name(std::string_view arg, const Complain& complain);
// Area numbers of at most three characters each, appended to `areas`.
void parse_area_list(std::string_view arg, std::vector<std::uint16_t>& areas);
// "D = E" or "d e": drive_map entry of the first drive becomes the second letter.
void parse_drive_assignment(std::string_view arg, std::array<char, 24>& drive_map,
                            const Complain& complain);

}  // namespace tk
