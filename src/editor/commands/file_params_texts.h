// The texts of the extra file parameters form and how they are read back: privilege names,
// lock letters, upload dates and times as the operator types them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tk {

// The short privilege names of the form, in the order of their levels.
const std::vector<std::string>& privilege_names();
// A level's name; a level not in the table shows as "Asst".
std::string privilege_name(std::uint8_t level);
// The level of the first name matching `name` over the name's length (any case); 176 when none.
std::uint8_t privilege_level(const std::string& name);

// 32 characters: bit i set shows as "A" + i (i < 26) or "0" + i - 26, clear as ".".
std::string lock_text(std::uint32_t locks);
// Toggles the lock a key names (A-Z, 0-5); false for any other key.
bool toggle_lock(std::uint32_t& locks, int key);

// A DOS date in the default date pattern; a DOS time as hh:mm:ss with the time separator.
std::string upload_date_text(std::uint16_t dos_date);
std::string upload_time_text(std::uint16_t dos_time);

// Reads a date text back: the digits of its first 8 characters as three two-digit numbers
// in the country's date order (a missing one counts as 0). Years 80-99 are 1980-1999, 00-79
// 2000-2079.
std::uint16_t read_date_text(const std::string& text);
// Hours, minutes and seconds from the digits of the first 8 characters.
std::uint16_t read_time_text(const std::string& text);

// After the date was typed: 4 digits abcd mean 0a0bcd, 5 get a leading 0; a valid date of
// 6 digits is rewritten with the date separator in the date order, anything else stays.
void check_date_text(std::string& text);
// After the time was typed: 3 or 5 digits get a leading 0; a valid time of 4 or 6 digits is
// rewritten as hh:mm:ss with the time separator.
void check_time_text(std::string& text);

// Whether read_date_text gives a real date for the text (month 1-12, a day the month has),
// or read_time_text a real time (hours to 23, minutes and seconds to 59). A text without
// digits counts as valid: it reads as 0, which the record takes as "not set".
bool valid_date_text(const std::string& text);
bool valid_time_text(const std::string& text);

}  // namespace tk
