// The wall clock: the current time and the local broken-down time of a clock value. Tests
// can fix the clock at a moment of their choosing; the time zone stays that of TZ.
#pragma once
#include <ctime>

namespace tk::host {

// The current time: the fixed test moment when one is set, else the system clock.
std::time_t now();
// The local time of `t`; all fields zero when it cannot be converted.
std::tm local_time(std::time_t t);

// Fixes (and then frees again) the clock that now() reads.
void set_test_clock(std::time_t t);
void clear_test_clock();

// Fixes the clock for the length of a scope and frees it at the end.
class ScopedClock {
  public:
    explicit ScopedClock(std::time_t t) { set_test_clock(t); }
    ~ScopedClock() { clear_test_clock(); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

}  // namespace tk::host
