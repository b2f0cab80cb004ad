// Any text typed as the upload date or time of the X form, in each date order: the checks
// and the reading back. A text the form takes as valid reads back as a real date or time.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "editor/commands/file_params_texts.h"
#include "text/dates.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    tk::date_settings().date_order = data[0] % 3;
    tk::date_settings().date_sep = "-./"[data[0] / 3 % 3];
    tk::date_settings().time_sep = ':';
    std::string date(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string time = date;
    tk::check_date_text(date);
    if (tk::valid_date_text(date)) {
        const std::uint16_t d = tk::read_date_text(date);
        const unsigned month = (d >> 5) & 15, day = d & 31;
        const bool empty = date.substr(0, 8).find_first_of("0123456789") == std::string::npos;
        if (!empty && (month < 1 || month > 12 || day < 1)) std::abort();
    }
    tk::check_time_text(time);
    if (tk::valid_time_text(time)) {
        const std::uint16_t t = tk::read_time_text(time);
        if ((t >> 11) > 23 || ((t >> 5) & 0x3F) > 59) std::abort();
    }
    return 0;
}
