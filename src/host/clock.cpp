/*
 * Serves the time from one shared optional moment, or from the system clock while that is empty.
 */
#include "host/clock.h"

#include <optional>

namespace tk::host {

namespace {
std::optional<std::time_t> test_clock_moment;
}  // namespace

std::time_t now() {
    return test_clock_moment ? *test_clock_moment : std::time(nullptr);
}

std::tm local_time(std::time_t t) {
    std::tm tm{};
    // A failed conversion returns a fresh zeroed value, whatever was written to tm.
    if (!localtime_r(&t, &tm)) return std::tm{};
    return tm;
}

void set_test_clock(std::time_t t) {
    test_clock_moment = t;
}

void clear_test_clock() {
    test_clock_moment.reset();
}

std::optional<std::time_t> test_clock() {
    return test_clock_moment;
}

}  // namespace tk::host
