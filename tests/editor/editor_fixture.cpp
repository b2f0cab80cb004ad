/*
 * Builds area 1 over an UPLOADS folder in the scratch directory and drives the editor against it.
 * The constructor fills the area, the settings and the session, which the helpers then share. A
 * test writes FILES.BBS first and then calls load() or edit(), because edit() stops unless reading
 * the listing returns 1. The results come back as plain text, from the disk or from the listing in
 * memory.
 */
#include "editor/editor_fixture.h"

#include <cstdio>

#include "editor/command_loop.h"
#include "editor/editor_metrics.h"
#include "editor/editor_screen.h"
#include "editor/editor_state.h"
#include "editor/listing/files_bbs_io.h"
#include "host/dos_time.h"
#include "runtime/run_state.h"
#include "term/diagnostics.h"
#include "term/display.h"

namespace tk::test {

EditorMetrics editor_metrics_now() {
    return compute_screen_metrics(run_state(), screen().last_row, screen().last_col,
                                  settings().date_format);
}

EditorFixture::EditorFixture() : dir_(scratch_.path() + "/UPLOADS") {
    std::filesystem::create_directories(dir_);
    settings().option_flags = RIGHTS_ALL | OPT_BACKUP;
    settings().date_format = "mm-dd-yy";
    diagnostics().sleep_ms = [](int) {};
    Area& a = find_or_make_area(1);
    a.directory = dir_;
    a.name_offset = static_cast<std::uint16_t>(dir_.rfind('/') + 1);
    a.files_bbs = dir_ + "/FILES.BBS";
    a.privilege = 0x50;
    // Marked as checked and as having a FILES.BBS from the start, though the file exists only once
    // files_bbs() has written it.
    a.flags = AREA_DIR_EXISTS | AREA_CHECKED | AREA_FILES_BBS;
    area_ = &a;
    session.editor.area = area_;
    // Comes last because the metrics depend on the date format set above and on the screen that
    // term_ installed.
    session.metrics = editor_metrics_now();
}

void EditorFixture::file(const std::string& name, const std::string& bytes) {
    scratch_.write("UPLOADS/" + name, bytes);
    EXPECT_TRUE(host::set_file_stamp(path(name), host::DosStamp{MAY_12_1991, 0}));
}

void EditorFixture::files_bbs(const std::string& lf_text) {
    std::string crlf;
    for (char c : lf_text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    scratch_.write("UPLOADS/FILES.BBS", crlf);
}

std::string EditorFixture::files_bbs_on_disk() const {
    std::string text = scratch_.read("UPLOADS/FILES.BBS"), out;
    // Only a CR directly before an LF is dropped, so "A\r\nB\rC" becomes "A\nB\rC" and a stray CR
    // still shows up in a comparison.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}

bool EditorFixture::exists(const std::string& name) const {
    return std::filesystem::exists(path(name));
}

std::string EditorFixture::path(const std::string& name) const {
    return dir_ + "/" + name;
}

int EditorFixture::load() {
    // Emptied first so that a test can load again, as when edit() follows load().
    session.listing.clear();
    session.listing.set_line_defaults(1, area_->privilege, area_->locks);
    return read_files_bbs(session, *area_);
}

void EditorFixture::edit(const std::string& keys) {
    term_.type(keys);
    // A failed ASSERT leaves only this function, so the calling test carries on with the keys
    // unread.
    ASSERT_EQ(load(), 1);
    edit_area(session);
}

std::string EditorFixture::lines() {
    std::string out;
    for (int i = 0; i < session.listing.count(); ++i) {
        const ListingLine& l = session.listing.line_at(i);
        char flags[16];
        std::snprintf(flags, sizeof flags, "%x", l.flags);
        out += l.name + "|" + l.description + "|" + flags + "\n";
    }
    return out;
}

}  // namespace tk::test
