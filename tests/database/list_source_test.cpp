// The -l run on a 1.20 BBS: each area's records in load order (the chain below the new-files
// record), ending at a "@" record, with download counts and uploader lines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "database/stored_layout.h"
#include "sample-bbs/sample_bbs.h"
#include "test_support/child_run.h"
#include "test_support/scratch_dir.h"

namespace tk::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(DatabaseList, RecordsInLoadOrderWithDownloadsAndUploaders) {
    ScratchDir dir;
    sample::SampleBbs bbs = sample::standard_sample("1.20");
    bbs.control_file =
        "tarn 1.20\nroot C:\\\nzero yes\nmissing yes\ndownloads yes\nuploader yes\n"
        "file ALLFILES.TXT\n";
    bbs.areas[2].files_bbs =
        "TETRIS.ZIP   Falling blocks\n@ the rest is for the sysop\n"
        "SECRET.ZIP   Not listed\n";
    sample::write_sample_bbs(dir.path(), bbs);
    // execl comes back only when it fails, so status 99 marks a program that did not start.
    ChildResult r = run_child([&] {
        ::setenv("TARN_KEL_DRIVES", ("C=" + dir.path()).c_str(), 1);
        ::chdir(dir.path().c_str());
        ::execl(tarn_kel_binary().c_str(), "tarn-kel", "-l", static_cast<char*>(nullptr));
        ::_exit(99);
    });
    ASSERT_TRUE(WIFEXITED(r.status)) << r.err;
    ASSERT_EQ(WEXITSTATUS(r.status), 0) << r.out << r.err;
    const std::string list = dir.read("ALLFILES.TXT");
    const std::size_t newest = list.find("NEWEST.ZIP");
    const std::size_t notes = list.find("NOTES.TXT");
    const std::size_t tarnkel = list.find("TARNKEL.ZIP");
    ASSERT_NE(newest, std::string::npos) << list;
    EXPECT_LT(newest, notes);
    EXPECT_LT(notes, tarnkel);
    EXPECT_THAT(list, HasSubstr("(   5) Uploaded last, shown first"));
    EXPECT_THAT(list, HasSubstr("Uploaded by: Sysop"));
    // TETRIS.ZIP stands above the "@" line and SECRET.ZIP below it, so the pair shows that the
    // area is listed up to the mark.
    EXPECT_THAT(list, HasSubstr("TETRIS.ZIP"));
    EXPECT_THAT(list, Not(HasSubstr("SECRET.ZIP")));
}

}  // namespace
}  // namespace tk::test
