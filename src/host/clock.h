// The wall clock: the current time and the local broken-down time of a clock value. Tests
// can fix the clock at a moment of their choosing; the time zone stays that of TZ.
#pragma once
#include <ctime>
#include <optional>

namespace tk::host {

// The current time: the fixed test moment when one is set, else the system clock.
std::time_t now();
// The local time of `t`; all fields zero when it cannot be converted.
std::tm local_time(std::time_t t);

// Fixes (and then frees again) the clock that now() reads.
void set_test_clock(std::time_t t);
void clear_test_clock();
// The fixed moment, if one is set.
[[nodiscard]] std::optional<std::time_t> test_clock();

// Fixes the clock for the length of a scope and then returns it to what it was before (a
// fixed moment or the system clock).
class ScopedClock {
  public:
    explicit ScopedClock(std::time_t t) : before_(test_clock()) { set_test_clock(t); }
    ~ScopedClock() {
        if (before_)
            set_test_clock(*before_);
        else
            clear_test_clock();
    }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

  private:
    std::optional<std::time_t> before_;
};

}  // namespace tk::host
