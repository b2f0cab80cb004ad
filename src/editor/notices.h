// The text services the editor reports through: the error line, catalogue messages with
// the system's error text, the "Press ENTER" wait and the editor's date texts.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "text/msg_args.h"

namespace tk {

// Two texts on the error line (white on red, with a bell); waits for a key when seconds
// is 0, else shows them that long.
void editor_error(std::string_view text1, std::string_view text2, int seconds = 0);
// A catalogue message on the error line, the system's error text below it, then a wait.
void editor_report(int number, MsgArgs args = {});
// The text, ": " and the system's error text, where the printer stands.
void editor_error_text(std::string_view text);
// "Press ENTER to continue." on the last row; waits for a key.
void editor_wait_enter();
// A DOS date in the editor's date format.
std::string editor_date_text(std::uint16_t dos_date);

}  // namespace tk
