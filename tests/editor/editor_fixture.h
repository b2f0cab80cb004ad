// A file area on disk for editor tests: a directory in a scratch folder with its files
// and FILES.BBS, one Area for it in the area table, settings with every right, a headless
// screen, and helpers that load the listing and run the command loop on scripted keys.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "areas/area.h"
#include "config/settings.h"
#include "editor/editor_session.h"
#include "test_support/fake_terminal.h"
#include "test_support/scratch_dir.h"

namespace tk::test {

// The screen metrics for the screen installed now and the settings' date format.
EditorMetrics editor_metrics_now();

// DOS date of 12 May 1991, shown as 05-12-91.
constexpr std::uint16_t MAY_12_1991 = (11 << 9) | (5 << 5) | 12;

class EditorFixture : public ::testing::Test {
  public:
    EditorSession session;  // what the editor's run would make

  protected:
    EditorFixture();

    // A file in the area's directory (date 12 May 1991).
    void file(const std::string& name, const std::string& bytes = "data");
    // FILES.BBS with these lines (written with CR LF).
    void files_bbs(const std::string& lf_text);
    std::string files_bbs_on_disk() const;  // as bytes, CR LF turned into LF
    bool exists(const std::string& name) const;
    std::string path(const std::string& name) const;

    // Reads FILES.BBS into the listing as loading the area does; the result of reading.
    int load();
    // Loads the area and runs the command loop on `keys` (which must leave it).
    void edit(const std::string& keys);
    // The lines of the listing as "NAME|description|flags in hex".
    std::string lines();

    ScratchDir scratch_;
    std::string dir_;
    Area* area_ = nullptr;
    FakeTerminal term_;
};

}  // namespace tk::test
