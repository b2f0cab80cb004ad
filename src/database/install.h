// Putting a re-indexed database in place so that a kill at any moment leaves a database the
// next run opens with every reported save in it.
//
// The new data file, area index and name index are written completely and flushed under
// their "$" names ("da$", "ad$", "nd$"). Then a marker (".filesbbs.new", invisible to DOS
// searches) is written through a temporary name; from that moment the new set counts as
// complete. For each file in turn the old one gets its backup name ("old", "oax", "onx") by
// link or copy, never by moving it away, and the new one is renamed over it in one step.
// Then the HOLD files the new set has taken up are deleted, and last the marker.
//
// At start-up a marker means an install was under way: it is finished (every "$" file still
// there is installed the same way, the HOLD files the marker names are deleted). Without a
// marker any "$" file is the remains of an interrupted re-index and is deleted; the old
// files and the HOLD files are then still whole and are used as they are.
#pragma once
#include <string>
#include <vector>

namespace tk::db {

// The marker's name in the BBS directory.
inline constexpr const char* INSTALL_MARKER_NAME = ".filesbbs.new";

// Flushes a written file to disk; false with errno when it could not be.
[[nodiscard]] bool sync_file(const std::string& dos_path);

// Installs the complete new set; `hold_files` are the HOLD files it has taken up. Failures
// end the run with exit code -1 (the marker stays, so the next run finishes the install).
void install_new_set(const std::vector<std::string>& hold_files);

// Start-up: finishes an install a marker shows under way, else removes an incomplete set.
void recover_interrupted_install();

}  // namespace tk::db
