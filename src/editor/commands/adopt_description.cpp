/*
 * Chooses the text for an orphan being adopted: the one found inside its archive, or a fixed text
 * when any step falls short. The setting and the line are checked before anything is opened. The
 * file is then opened once and closed before the result is judged.
 */
#include "editor/commands/adopt_description.h"

#include "archive/description.h"
#include "editor/commands/description_edit.h"
#include "editor/listing/file_paths.h"
#include "host/env.h"
#include "host/files/dos_case.h"
#include "host/files/raw_file.h"
#include "term/diagnostics.h"

namespace tk {

namespace {

constexpr char NO_DESCRIPTION[] = "** No Description **";

// Unset means yes. The value is compared in upper case, so "No" and "off" also switch it off;
// other values leave it on.
bool descriptions_from_archives() {
    const auto setting = host::get_env("TARN_KEL_DIZ");
    if (!setting) return true;
    std::string value;
    for (char c : *setting)
        value += static_cast<char>(host::upper_key(static_cast<unsigned char>(c)));
    return value != "NO" && value != "OFF" && value != "0";
}

}  // namespace

std::string adopted_description(const ListingLine& line, const Area& area) {
    if (!descriptions_from_archives() || !line.file_present()) return NO_DESCRIPTION;
    const std::string path = line_file_path(line, area);
    if (path.empty()) return NO_DESCRIPTION;
    const int handle = host::raw_open(path.c_str(), host::RAW_READ);
    if (handle < 0) return NO_DESCRIPTION;
    ArchiveDescription d;
    // The check uses the open handle, so it concerns the very file that would be read.
    if (caller_may_reach_open(handle)) d = archive_description(FileSource(handle), DESCRIPTION_MAX);
    // Only read from: its close tells nothing more.
    (void)host::raw_close(handle);
    if (d.result == ArchiveDescription::Result::failed) {
        const std::string why = d.member + ": " + d.why;
        error_line("No description taken from", why.c_str(), 0);
    }
    if (d.result != ArchiveDescription::Result::found || d.text.empty()) return NO_DESCRIPTION;
    return d.text;
}

}  // namespace tk
