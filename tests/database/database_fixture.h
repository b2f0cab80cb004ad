// A sample 1.20 BBS with its files database, started as the program starts it (control file,
// BBS, files database, area table), and helpers that read an area back.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "areas/area.h"
#include "database/area_records.h"
#include "database/files_database.h"
#include "driver/configuration_loader.h"
#include "editor/editor_session.h"
#include "editor/listing/database_listing.h"
#include "runtime/run_state.h"
#include "sample-bbs/sample_bbs.h"
#include "test_support/config_state.h"
#include "test_support/host_env.h"
#include "test_support/scratch_dir.h"

namespace tk::test {

class DatabaseFixture : public ::testing::Test {
  protected:
    ScratchDir dir;
    ScopedEnv drives{"TARN_KEL_DRIVES", "C=" + dir.path()};
    ScopedEnv tarn{"TARN", "C:\\TARN"};
    ScopedEnv tarn_kel{"TARN-KEL", nullptr};
    ScopedEnv halcyon{"HALCYON", nullptr};
    CapturedDisplay display;
    EditorSession session;  // what the editor's run would make after the start

    void SetUp() override { sample::write_sample_bbs(dir.path(), sample::standard_sample("1.20")); }

    // One start of the program up to the area table (what the first run of a day does).
    std::string start() {
        reset_config_state();
        run_state().control_file = "C:\\Tarn-Kel.cfg";
        run_state().list_mode = true;  // no pause after reports
        display.take();
        load_configuration();
        if (files_database_in_use()) session.database = files_database_listings();
        return display.take();
    }
    Area& area(int number) {
        Area* a = find_area(number);
        EXPECT_NE(a, nullptr) << number;
        return *a;
    }
    std::vector<db::FileRecord> records(int number, bool check = true) {
        std::vector<db::FileRecord> out;
        EXPECT_EQ(db::load_area_records(area(number), out,
                                        {.check_directory = check, .show_counter = false}),
                  db::LoadResult::loaded);
        return out;
    }
    // Names of file and wildcard entries, texts of comments.
    std::vector<std::string> shown(int number) {
        std::vector<std::string> out;
        for (const db::FileRecord& r : records(number))
            out.push_back(r.name.empty() ? r.description : r.name);
        return out;
    }
    std::string file(const std::string& name) const { return dir.read(name); }
    bool exists(const std::string& name) const;
    db::FileRecord entry(std::string name, std::string text = "copied") const {
        db::FileRecord r;
        r.name = std::move(name);
        r.flags = db::REC_FILE;
        r.description = std::move(text);
        return r;
    }
};

}  // namespace tk::test
