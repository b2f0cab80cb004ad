// The program's version number: the banner shows it, the shell prompt and the printed
// lists carry "Tarn-Kel v0." with it, and the compiled cache stores it as its format number.
#pragma once
#include <string>

namespace tk {

constexpr int PROGRAM_VERSION = 97;

// "Tarn-Kel v0.97".
inline std::string program_version_text() {
    return "Tarn-Kel v0." + std::to_string(PROGRAM_VERSION);
}

}  // namespace tk
