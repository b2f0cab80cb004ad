// Any date pattern (it comes from the control file) with any DOS date: no crash, no access
// outside the pattern or the result buffer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "text/dates.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
    (void)quiet;
    if (size < 2) return 0;
    const auto dos_date = static_cast<std::uint16_t>(data[0] | (data[1] << 8));
    const std::string pattern(reinterpret_cast<const char*>(data + 2), size - 2);
    tk::file_date_text(dos_date, pattern.c_str());
    return 0;
}
