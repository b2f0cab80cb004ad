// Sets an environment variable for the length of a scope and puts back what was there
// (for TARN_KEL_DRIVES, TZ, COMSPEC and the like in tests).
#pragma once
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace tk::test {

class ScopedEnv {
  public:
    // A null value unsets the variable for the scope.
    ScopedEnv(std::string name, const char* value) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) old_ = old;
        if (value)
            ::setenv(name_.c_str(), value, 1);
        else
            ::unsetenv(name_.c_str());
    }
    ScopedEnv(std::string name, const std::string& value)
        : ScopedEnv(std::move(name), value.c_str()) {}
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_.c_str(), old_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_;
    std::optional<std::string> old_;
};

// Sets the local time zone (TZ, in its POSIX form such as "UTC0" or "CET-1") for the length
// of a scope; the conversions to local time see it at once and the old zone again after.
class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* tz) : tz_(std::in_place, "TZ", tz) { ::tzset(); }
    ~ScopedTimeZone() {
        tz_.reset();
        ::tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

  private:
    std::optional<ScopedEnv> tz_;
};

}  // namespace tk::test
