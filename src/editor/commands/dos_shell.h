// The "!" command: the operator's command interpreter at the local console, with a
// marker line above its prompt, and back to the same area and line afterwards.
#pragma once
#include <optional>
#include <string>

namespace tk {

struct EditorSession;

// The prompt setting the shell gets: for sh-family shells "PS1" with the marker line
// above the operator's PS1 (or a path prompt), for others "PROMPT" in the DOS prompt
// language above the operator's PROMPT (or "$P$G").
struct ShellPrompt {
    std::string variable;
    std::string value;
};
ShellPrompt shell_prompt(const std::string& program, const std::string& marker,
                         const std::optional<std::string>& ps1,
                         const std::optional<std::string>& prompt);

// Runs the shell; 0 when it ran, -1 when it was refused or could not be started
// (reported on the message line).
int run_shell();

void dos_shell(
    EditorSession& session);  // !: the shell between two clear screens, then the editor again

}  // namespace tk
