// The program's exit codes. Codes 1 to 23 have a message (catalogue entry 0x1400 + code)
// that the exit routine writes to standard error.
#pragma once

namespace tk {

constexpr int EXIT_DATABASE_FATAL = -1;  // fatal files-database error: no re-indexing
constexpr int EXIT_NORMAL = 0;
constexpr int EXIT_NO_MEMORY = 1;
constexpr int EXIT_NO_PERMITTED_AREA = 2;
constexpr int EXIT_LOST_CARRIER = 3;
constexpr int EXIT_NO_CONTROL_FILE = 4;
constexpr int EXIT_CACHE_OPEN = 5;
constexpr int EXIT_CACHE_WRITE = 6;
constexpr int EXIT_CONTROL_FILE_OPEN = 7;
constexpr int EXIT_NO_TARN_VERSION = 8;
constexpr int EXIT_LIST_ABORTED = 9;
constexpr int EXIT_ANSI_NOT_LOADED = 10;
constexpr int EXIT_NO_AREA_FILES = 11;
constexpr int EXIT_LAST_USER_ALLOC = 12;
constexpr int EXIT_LAST_USER_OPEN = 13;
constexpr int EXIT_LAST_USER_READ = 14;
constexpr int EXIT_NO_LIST_FILE = 15;
constexpr int EXIT_NO_HALCYON_SECTION = 16;
constexpr int EXIT_SYSFILE_OPEN = 17;
constexpr int EXIT_INTERNAL_ERROR = 18;
constexpr int EXIT_AREA_NOT_FOUND = 19;
constexpr int EXIT_CBINIT = 20;
constexpr int EXIT_SYSFILE_TIME = 21;
constexpr int EXIT_REALLOC = 22;
constexpr int EXIT_NO_DATABASE = 23;
// The local terminal window has too few rows for the editor (no catalogue message: the
// text comes from screen_too_small_text()).
constexpr int EXIT_SCREEN_TOO_SMALL = 24;
// --check: findings were reported; the file base could not be read. No catalogue message:
// the report says what was found.
constexpr int EXIT_CHECK_FINDINGS = 25;
constexpr int EXIT_CHECK_UNREADABLE = 26;
// An unknown long option, or one misused: the usage text on standard error, nothing run.
constexpr int EXIT_BAD_OPTION = 27;

// A violated precondition ends the run with 3 straight away, not through the exit routine
// (whose standard-error text for 3 would claim a lost carrier).
constexpr int EXIT_ASSERTION = 3;

constexpr int EXIT_MESSAGE_FIRST = 1;
constexpr int EXIT_MESSAGE_LAST = 23;

}  // namespace tk
