// `tarn-kel --check`: a look at the whole file base that changes nothing, and
// `--rebuild-index`, the one change such a run may be asked for.
#pragma once

namespace tk::check {

// Keeps standard output for the report alone: what the start-up and the readers print goes
// to standard error from here on, as plain lines. Called before anything is printed.
void keep_output_for_report();

// After the read-only start (the area table and, for BBS versions 1.20 and 1.70, the files
// database opened for reading): the name index rebuilt when asked, then the check of every
// area (or of the one asked for), the report and the end of the program with 0 when nothing
// was found, 25 when something was, 26 when the base could not be read, 19 when the area
// asked for is not there.
[[noreturn]] void run_check();

}  // namespace tk::check
