/*
 * Shows a screen of the program's settings and display state, waits for the operator, then clears
 * the screen again. show_info gathers the values and InfoRows prints them one per row, so the
 * order of the calls is the order on screen. The baud and port rows appear only for a remote
 * display; without them the rows below move up.
 */
#include "editor/commands/info_screen.h"

#include <string>

#include "config/settings.h"
#include "database/files_database.h"
#include "runtime/run_state.h"
#include "term/display.h"
#include "term/screen_text.h"
#include "term/wait_enter.h"

namespace tk {

namespace {

class InfoRows {
  public:
    void text(const char* label, const std::string& value) {
        display().move_to(row_++, 25);
        screen_print("%s%15s %s%s", label_colour_.c_str(), label, value_colour_.c_str(),
                     data_view(value).c_str());
    }
    void number(const char* label, int value) {
        display().move_to(row_++, 25);
        screen_print("%s%15s %s%d", label_colour_.c_str(), label, value_colour_.c_str(), value);
    }

  private:
    // Each printed row advances this, so one InfoRows object must serve the whole screen; a second
    // would start again at row 2.
    int row_ = 2;
    std::string label_colour_ = colour_code(0x03);
    std::string value_colour_ = colour_code(0x0E);
};

std::string yes_no(bool on) {
    return on ? "YES" : "NO";
}

std::string version_text(std::uint16_t kind) {
    if (kind == BBS_KIND_103) return "1.03";
    if (kind == BBS_KIND_110) return "1.10";
    return "1.70";
}

std::string video_mode(std::uint16_t flags) {
    if (flags & DISP_REMOTE) return flags & DISP_AVATAR ? "AVATAR" : "ANSI";
    std::string mode = "BIOS";
    // Later tests override earlier ones: with both the direct and FOSSIL bits set the result is
    // FOSSIL, and BIOS remains when none is set.
    if (flags & DISP_DIRECT) mode = "IBM";
    if (flags & DISP_ANSI) mode = "ANSI";
    if (flags & DISP_FOSSIL_LOCAL) mode = "FOSSIL";
    return mode;
}

}  // namespace

void show_info() {
    const Settings& s = settings();
    const std::uint16_t flags = screen().active_flags;
    display().clear_screen();
    InfoRows rows;
    std::string root = run_state().bbs_root;
    // The run state's root wins; failing that, the files database's directory while it is in use,
    // then the configured path.
    if (root.empty())
        root = db::files_database().in_use ? db::files_database().directory : s.root_path;
    rows.text("Tarn root", root);
    rows.text("Tarn version", version_text(s.bbs_kind));
    rows.text("Backup", yes_no(s.has(OPT_BACKUP)));
    rows.text("Show date", yes_no(!s.date_format.empty()));
    rows.text("Trim", yes_no(s.has(OPT_TRIM)));
    rows.text("Quiet", yes_no(s.quiet != 0));
    rows.text("Video Mode", video_mode(flags));
    rows.text("Color/Mono", flags & DISP_COLOUR ? "COLOR" : "MONO");
    if (flags & DISP_REMOTE) {
        rows.number("baud", run_state().baud);
        rows.number("port", run_state().port);
    }
    // last_col and last_row count from 0, so a last column of 79 shows as width 80.
    rows.number("screen width", screen().last_col + 1);
    rows.number("screen length", screen().last_row + 1);
    wait_enter();
    display().clear_screen();
}

}  // namespace tk
