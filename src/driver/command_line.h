// The command line, applied twice at start-up: before the configuration is read (control
// file name, remote settings, last-user record) and after it, so options override it.
#pragma once

namespace tk {

// Applies the arguments after the program name to run_state() and settings(); `pass` is 1
// before the configuration is read and 2 after it. Ends the program with code 0 after the
// usage text, or 4 when -c names a missing file.
void parse_command_line(int argc, char** argv, int pass);

// The long options, anywhere on the command line, before the terminal is taken for the run
// (main calls this first): --help and --version print their text to standard output and end
// the program with code 0; --check, --json, --area N and --rebuild-index are noted in
// run_state(); any other "--" argument, and --json or --area without --check, end the
// program with the usage on standard error and code 27. Other arguments are left alone.
void handle_long_options(int argc, char** argv);

// Prints the usage text, waits for a key and ends with exit code 0.
[[noreturn]] void show_usage();

}  // namespace tk
