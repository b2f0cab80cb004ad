// The process environment, including names DOS allowed and shells do not, such as TARN-KEL.
#pragma once
#include <optional>
#include <string>

namespace tk::host {

// The value of an environment variable; empty optional when it is not set.
[[nodiscard]] std::optional<std::string> get_env(const std::string& name);

// Sets (replacing) an environment variable, inherited by commands and shells run later.
// False with errno set when the name is empty or contains "=".
[[nodiscard]] bool set_env(const std::string& name, const std::string& value);

}  // namespace tk::host
