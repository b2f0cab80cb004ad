/*
 * Copies environment values out as strings, so a variable set to nothing stays distinct from one
 * that is not set.
 */
#include "host/env.h"

#include <cerrno>
#include <cstdlib>

namespace tk::host {

std::optional<std::string> get_env(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

bool set_env(const std::string& name, const std::string& value) {
    return ::setenv(name.c_str(), value.c_str(), 1) == 0;
}

}  // namespace tk::host
