/*
 * Carries a check from its start to the exit code and keeps the report apart from all other
 * output. keep_output_for_report comes first: it saves the original standard output in a stream
 * that run_check writes to later, and points the standard descriptor at standard error. run_check
 * then gathers findings, files and listed names area by area, compares them across areas, adds
 * what the database check finds and hands one list to a writer. It does not return: its exits go
 * through end_check, directly or by way of refuse.
 */
#include "check/check_run.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "areas/area.h"
#include "check/area_pass.h"
#include "check/content_pass.h"
#include "check/findings.h"
#include "config/settings.h"
#include "database/database_check.h"
#include "database/files_database.h"
#include "host/files/folder_cache.h"
#include "host/screen/console.h"
#include "host/screen/pc_screen.h"
#include "host/screen/plain_screen.h"
#include "runtime/exit_hooks.h"
#include "runtime/program_exit.h"
#include "runtime/run_state.h"

namespace tk::check {
namespace {

// Null until keep_output_for_report has set it; run_check takes null to mean plain stdout.
std::FILE*& report_stream() {
    static std::FILE* stream = nullptr;
    return stream;
}

// The progress line on standard error, when that is a terminal: at most a few times a second.
class Progress {
  public:
    explicit Progress(int areas)
        : shown_(host::error_output_is_terminal()),
          areas_(areas),
          start_(std::chrono::steady_clock::now()) {}

    void update(int done, long long hashed, bool force = false) {
        if (!shown_) return;
        const auto now = std::chrono::steady_clock::now();
        // force skips the 200 ms gap, so that the closing figures are drawn even right after
        // another update.
        if (!force && now - last_ < std::chrono::milliseconds(200)) return;
        last_ = now;
        // The clock runs from construction, so time spent on the folders counts too: 50,000,000
        // bytes hashed 10 seconds after the start show as 5.0 MB/s.
        const double seconds = std::chrono::duration<double>(now - start_).count();
        const double rate = seconds > 0 ? static_cast<double>(hashed) / seconds / 1e6 : 0;
        // The carriage return goes back to the line's start and ESC [K clears what a longer text
        // left there; without a newline the next update overwrites this one.
        std::fprintf(stderr, "\rchecking: areas %d of %d, %lld bytes hashed, %.1f MB/s\033[K", done,
                     areas_, hashed, rate);
        std::fflush(stderr);
    }
    void finish() {
        if (!shown_) return;
        std::fprintf(stderr, "\r\033[K");
        std::fflush(stderr);
    }

  private:
    bool shown_;
    int areas_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point last_{};
};

[[noreturn]] void end_check(int code) {
    // 25 and 26 are told by the report itself: no exit line, no catalogue text.
    if (code == EXIT_CHECK_FINDINGS || code == EXIT_CHECK_UNREADABLE)
        exit_hooks().report_line = nullptr;
    program_exit(code);
}

[[noreturn]] void refuse(const std::string& text, int code) {
    host::console_restore();
    host::error_output_line("tarn-kel: " + text);
    end_check(code);
}

// Returns only on success, so a run that also asks for the check goes on to it afterwards.
void rebuild_index(bool database) {
    if (!database)
        refuse("--rebuild-index: this BBS keeps no files database", EXIT_CHECK_UNREADABLE);
    std::string error;
    if (!db::rebuild_index_offline(db::bbs_directory(), error))
        refuse("--rebuild-index: " + error, EXIT_CHECK_UNREADABLE);
    host::error_output_line("tarn-kel: the name index of the files database in " +
                            db::bbs_directory() + " was rebuilt from its data file");
}

Finding from_database(const db::DatabaseFinding& d) {
    Finding f{d.kind, d.area, d.name, d.file, d.details};
    // A negative offset means no position, while 0 is a real one: details "x", file "F" and offset
    // 0 give "x (F at offset 0)".
    if (d.offset >= 0) f.details += " (" + d.file + " at offset " + std::to_string(d.offset) + ")";
    return f;
}

}  // namespace

void keep_output_for_report() {
    // Text still in the buffer would otherwise be written after the dup2 below and land on
    // standard error.
    std::fflush(stdout);
    const int kept = ::dup(STDOUT_FILENO);
    if (kept < 0) return;  // the report then shares standard output
    std::FILE* stream = ::fdopen(kept, "w");
    // The descriptor is switched only once the stream exists, so a failure here leaves standard
    // output as it was.
    if (!stream) {
        ::close(kept);
        return;
    }
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    report_stream() = stream;
    // What the run prints on its way comes as lines: no screen picture is drawn, neither
    // before the report nor over it at the end.
    static host::PlainScreen lines;
    // The screen is handed over by address, so the object is static and outlives this call.
    host::install_pc_screen(&lines);
}

void run_check() {
    const RunState& run = run_state();
    const bool database = settings().bbs_kind == BBS_KIND_170;
    if (run.rebuild_index) rebuild_index(database);
    if (!run.check_mode) end_check(EXIT_NORMAL);

    std::vector<const Area*> areas;
    for (const Area& area : area_table())
        if (run.check_area == 0 || area.number == run.check_area) areas.push_back(&area);
    if (run.check_area != 0 && areas.empty())
        refuse("--area " + std::to_string(run.check_area) + ": no such area", EXIT_AREA_NOT_FOUND);

    // One pass over the folders: each is read once, and what was read stays trusted until
    // the files are compared, so that finding a file again costs no look at its folder.
    host::FolderCache::Command one_pass(host::folder_cache());
    std::vector<Finding> findings;
    std::vector<PlacedFile> files;
    std::vector<ListedName> listed;
    CheckTotals totals;
    Progress progress(static_cast<int>(areas.size()));
    // With no areas nothing can fail to be read, so this starts true; otherwise one readable area
    // is enough.
    bool any_readable = areas.empty();
    int done = 0;
    for (const Area* area : areas) {
        AreaPass pass = check_one_area(*area, database);
        any_readable = any_readable || pass.readable;
        totals.entries += pass.entries;
        totals.files += static_cast<long>(pass.files.size());
        for (Finding& f : pass.findings)
            findings.push_back(std::move(f));
        for (PlacedFile& f : pass.files)
            files.push_back(std::move(f));
        for (ListedName& l : pass.listed)
            listed.push_back(std::move(l));
        progress.update(++done, 0);
    }
    totals.areas = done;
    // Both comparisons look across areas and so need the complete lists from the loop; when one
    // area was asked for, they see that area alone.
    find_same_names(listed, findings);
    find_same_contents(files, findings, totals,
                       [&](long long hashed) { progress.update(done, hashed); });
    progress.update(done, totals.hashed_bytes, true);

    bool base_readable = any_readable;
    if (database) {
        // The area count passed here is that of the whole table, also when only one area is
        // checked.
        const db::DatabaseCheck checked = db::check_files_database(
            db::bbs_directory(), run.check_area, static_cast<int>(area_table().size()));
        for (const db::DatabaseFinding& d : checked.findings)
            findings.push_back(from_database(d));
        base_readable = base_readable && checked.readable;
    }
    // The progress line is cleared before the report, which may go to the same terminal.
    progress.finish();

    host::console_restore();
    std::FILE* out = report_stream() ? report_stream() : stdout;
    if (run.check_json)
        write_json(out, findings);
    else
        write_report(out, findings, totals);
    // fflush tells of a failure in the last buffered bytes, ferror of one in an earlier write.
    const bool written = std::fflush(out) == 0 && !std::ferror(out);
    if (!written) refuse("the report could not be written", EXIT_INTERNAL_ERROR);
    // Unreadable wins over findings: the report is already out, but the code is 26 even when it
    // lists some.
    if (!base_readable) end_check(EXIT_CHECK_UNREADABLE);
    end_check(findings.empty() ? EXIT_NORMAL : EXIT_CHECK_FINDINGS);
}

}  // namespace tk::check
