// Running commands and the command interpreter, waiting for them to end. The caller puts
// the terminal into the state the child needs (cooked mode for a shell) and back.
#pragma once
#include <string>

namespace tk::host {

// Runs `command` through "/bin/sh -c" and waits for it. The exit status of the command,
// 128 + the signal number when a signal ended it, or -1 with errno set when it could not be
// started. The command text is the sysop's own (from the control file).
int run_command(const std::string& command);

// Runs the command interpreter: COMSPEC, else $SHELL, else /bin/sh (unset or empty values
// count as absent), with its own name as its only argument, and waits until it ends.
// Result as for run_command.
int run_shell();

// The interpreter run_shell would run.
std::string shell_program();

}  // namespace tk::host
