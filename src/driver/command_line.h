// The command line, applied twice at start-up: before the configuration is read (control
// file name, remote settings, last-user record) and after it, so options override it.
#pragma once

namespace tk {

// Applies the arguments after the program name to run_state() and settings(); `pass` is 1
// before the configuration is read and 2 after it. Ends the program with code 0 after the
// usage text, or 4 when -c names a missing file.
void parse_command_line(int argc, char** argv, int pass);

// GNU-style --help and --version anywhere on the command line: the text goes to standard
// output as it is and the program ends with code 0, before the terminal is taken for the
// run (main calls this first). Other arguments are left alone.
void handle_long_options(int argc, char** argv);

// Prints the usage text, waits for a key and ends with exit code 0.
[[noreturn]] void show_usage();

}  // namespace tk
