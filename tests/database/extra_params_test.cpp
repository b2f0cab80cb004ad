// The X form on entries of a 1.20 sample BBS: privilege names, locks, uploader, upload date
// and time, downloads and the alternate path that moves the file; saving carries the values
// into the area's HOLD file.
#include "editor/commands/extra_params.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include <cstring>
#include <filesystem>
#include <memory>
#include <tuple>

#include "database/database_fixture.h"
#include "database/stored_layout.h"
#include "editor/command_loop.h"
#include "editor/commands/file_params_texts.h"
#include "editor/editor_metrics.h"
#include "editor/editor_run.h"
#include "editor/editor_state.h"
#include "editor/listing/listing.h"
#include "host/files/folder_names.h"
#include "host/screen/keyboard.h"
#include "host/write_fault.h"
#include "term/display.h"
#include "test_support/fake_terminal.h"
#include "text/dates.h"

namespace tk::test {
namespace {

// Keys are plain ints so that characters and the special codes of host/keyboard.h can share one
// vector.
constexpr int ENTER = '\r', ESC = 0x1B, CTRL_Y = 25, DOWN = host::KEY_DOWN;
// Line index in area 1: 0-2 are the box, 3 the new-files comment, 4 NEWEST.ZIP and 5 NOTES.TXT.
// SetUp stops the test if the sample no longer puts TARNKEL.ZIP here.
constexpr int TARNKEL = 6;
// Packed as year minus 1980, month and day in 7, 4 and 5 bits: 11, 5 and 12 give 1991, May, 12.
constexpr std::uint16_t MAY_12_1991_DATE =
    (11 << 9) | (5 << 5) | 12;  // the line of TARNKEL.ZIP in area 1

class ExtraParams : public DatabaseFixture {
  protected:
    void SetUp() override {
        DatabaseFixture::SetUp();
        start();
        run_state().list_mode = false;  // reports wait for Enter, as in the editor
        term = std::make_unique<FakeTerminal>();
        session.metrics = compute_screen_metrics(run_state(), screen().last_row, screen().last_col,
                                                 settings().date_format);
        date_settings().date_order = 0;
        date_settings().date_sep = '-';
        date_settings().time_sep = ':';
        ASSERT_TRUE(load_area(session, 1));
        session.editor.current = TARNKEL;
        session.editor.bottom = std::min(session.listing.count() - 1, 15);
        ASSERT_EQ(line().name, "TARNKEL.ZIP");
    }
    void TearDown() override { term.reset(); }

    ListingLine& line() { return session.listing.line_at(TARNKEL); }
    // Runs X on the line with these keys: `down` times Down from "privilege", then `keys`.
    void form(int down, const std::vector<int>& keys) {
        for (int i = 0; i < down; ++i)
            term->key(DOWN);
        for (int k : keys)
            term->key(k);
        extra_params(session);
    }
    // Enter on an edit item, the text replaced by `text`, Enter.
    static std::vector<int> typed(const std::string& text, std::vector<int> after = {'q'}) {
        std::vector<int> keys{ENTER, CTRL_Y};
        keys.insert(keys.end(), text.begin(), text.end());
        keys.push_back(ENTER);
        keys.insert(keys.end(), after.begin(), after.end());
        return keys;
    }
    std::string hold_record(const std::string& name) {
        for (const std::string& r : split_records(dir.read("FA00001.TMP")))
            if (r.compare(2, name.size(), name) == 0 && r[2 + name.size()] == '\0') return r;
        return {};
    }

    // A pointer, because the terminal is created only after start() has run and is released in
    // TearDown, while the fixture's other members still exist.
    std::unique_ptr<FakeTerminal> term;
};

TEST_F(ExtraParams, ShowsTheLineAndAnUnknownLevelAsAsstWhichIsStoredAs176) {
    line().privilege = 100;
    term->capture_at_key(1);
    form(0, {'q'});
    EXPECT_NE(term->captured_row(0).find("Tarn 1.20 extra file parameters"), std::string::npos);
    EXPECT_EQ(term->captured_row(2), "     file name: TARNKEL.ZIP");
    EXPECT_EQ(term->captured_row(5), "     privilege: Asst");
    EXPECT_EQ(term->captured_row(6), "         locks: ................................");
    EXPECT_EQ(term->captured_row(7), "      uploader: Sysop");
    EXPECT_EQ(term->captured_row(12), "Upldr set dflt");
    EXPECT_EQ(term->captured_row(23), "Privilege needed to download this file");
    EXPECT_EQ(line().privilege, 176);
    EXPECT_TRUE(session.listing.changed());
}

TEST_F(ExtraParams, LeavingUntouchedChangesNothingAlsoWithAStoredDateTwoDigitsCannotShow) {
    line().upload_date = static_cast<std::uint16_t>((110 << 9) | (3 << 5) | 4);  // 2090
    const std::string before = encode_line_head(line());
    for (int leave : {int{'q'}, int{'?'}, ESC}) {
        form(0, {leave});
        EXPECT_EQ(encode_line_head(line()), before);
        EXPECT_FALSE(session.listing.changed());
    }
}

TEST_F(ExtraParams, LockEditorTogglesUntilEnterAndQIsALock) {
    line().locks = 0x2;       // B
    term->capture_at_key(9);  // the q that leaves the form
    form(1, {ENTER, 'A', 'Q', '5', 'B', '#', ENTER, 'q'});
    EXPECT_EQ(line().locks, (1u << 0) | (1u << 16) | (1u << 31));
    EXPECT_EQ(term->captured_row(6), "         locks: A...............Q..............5");
    EXPECT_TRUE(session.listing.changed());
}

TEST_F(ExtraParams, AnUploaderChangedOnlyInCaseIsNotStored) {
    form(2, typed("SYSOP  "));
    EXPECT_EQ(line().uploader, "Sysop");
    EXPECT_FALSE(session.listing.changed());
    form(2, typed(""));
    EXPECT_EQ(line().uploader, "");
    EXPECT_TRUE(session.listing.changed());
    form(0, {'u', 'q'});  // the default uploader of the parameter file
    EXPECT_EQ(line().uploader, "Sysop");
}

TEST_F(ExtraParams, UploadDateActionsAndEscKeepsTheChanges) {
    date_settings().today_year = 2026;
    date_settings().today_month = 12;
    date_settings().today_day = 20;
    line().upload_time = 0x1234;
    form(0, {'t', ESC});
    EXPECT_EQ(line().upload_date, (46 << 9) | (12 << 5) | 20);  // not 2054
    EXPECT_EQ(line().upload_time, 0x1234);
    EXPECT_TRUE(session.listing.changed());
    line().upload_date = MAY_12_1991_DATE;
    form(0, {'f', ESC});
    EXPECT_EQ(line().upload_date, line().file_date);
}

TEST(UploadTexts, DateChecksAndReadingBack) {
    date_settings().date_order = 0;
    date_settings().date_sep = '-';
    // Texts without separators are split by length: 1291 is 1, 2, 91, while 12315 is 1, 23, 15 and
    // six digits make three pairs. A date that is refused, such as month 13 or February 29 of
    // 1991, leaves the text exactly as typed.
    struct Case {
        std::string typed, checked;
    } checks[] = {
        {"1291", "01-02-91"}, {"13-01-91", "13-01-91"},    {"02-29-92", "02-29-92"},
        {"022991", "022991"}, {"2-29-00", "02-29-00"},     {"12315", "01-23-15"},
        {"1-2-3", "1-2-3"},   {"1-2-3-4-5-6", "01-02-34"},
    };
    for (const Case& c : checks) {
        std::string t = c.typed;
        check_date_text(t);
        EXPECT_EQ(t, c.checked) << c.typed;
    }
    // February 29 of 92 after a refused 91, and the other way round.
    for (const char* first : {"022991", "022992", "022991"}) {
        // The calls run one after the other, so a February length left over from the previous year
        // would show up here.
        std::string t = first;
        check_date_text(t);
        EXPECT_EQ(t, std::string(first) == "022992" ? "02-29-92" : "022991");
    }
    // Two-digit years from 80 to 99 belong to the 1900s and 00 to 79 to the 2000s; a missing year
    // counts as 00, hence 2000.
    struct Back {
        std::string text;
        int year, month, day;
    } backs[] = {{"01-02-91", 1991, 1, 2},
                 {"12-31-79", 2079, 12, 31},
                 {"01-01-80", 1980, 1, 1},
                 {"06-15-26", 2026, 6, 15},
                 {"06-15", 2000, 6, 15}};
    for (const Back& b : backs) {
        const std::uint16_t d = read_date_text(b.text);
        EXPECT_EQ(1980 + (d >> 9), b.year) << b.text;
        EXPECT_EQ((d >> 5) & 15, b.month) << b.text;
        EXPECT_EQ(d & 31, b.day) << b.text;
    }
    // Day first: 02.01.91 is now January 2, and 230191 is accepted although month first would
    // refuse a month 23. The points are read even though the separator is set to a hyphen.
    date_settings().date_order = 1;
    EXPECT_EQ(read_date_text("02.01.91"), (11 << 9) | (1 << 5) | 2);
    std::string t = "230191";
    check_date_text(t);
    EXPECT_EQ(t, "23-01-91");
    // The settings are global and outlast this block, so month first is put back.
    date_settings().date_order = 0;

    date_settings().time_sep = ':';
    for (auto [typed, checked] : std::vector<std::pair<std::string, std::string>>{
             {"1234", "12:34:00"}, {"93015", "09:30:15"}, {"2460", "2460"}, {"123", "01:23:00"}}) {
        std::string u = typed;
        check_time_text(u);
        EXPECT_EQ(u, checked) << typed;
    }
    // Seconds are stored halved to fit in 5 bits: 56 becomes 28.
    EXPECT_EQ(read_time_text("12:34:56"), (12 << 11) | (34 << 5) | 28);
    EXPECT_EQ(privilege_level("sysop"), 208);
    EXPECT_EQ(privilege_level("nobody"), 176);
    EXPECT_EQ(privilege_name(0xD0), "Sysop");
    // Only exact levels have a name: 0x51 is one above Normal (0x50) and is shown as Asst, not
    // rounded down.
    EXPECT_EQ(privilege_name(0x51), "Asst");
}

// An impossible upload date or time is refused: the field keeps the stored value and the
// prompt row says why; nothing is marked changed.
TEST_F(ExtraParams, AnImpossibleUploadDateOrTimeIsRefused) {
    const std::uint16_t date = line().upload_date, time = line().upload_time;
    for (const auto& [down, text, why] :
         {std::tuple{3, "13-45-91", "is no date"}, std::tuple{3, "02-30-92", "is no date"},
          std::tuple{4, "25:00:00", "is no time"}, std::tuple{4, "12:61", "is no time"}}) {
        term->capture_at_key(down + 2 + static_cast<int>(std::strlen(text)) + 2);
        form(down, typed(text, {ENTER, 'q'}));
        EXPECT_NE(term->captured_row(23).find(why), std::string::npos)
            << text << ": " << term->captured_row(23);
        EXPECT_EQ(line().upload_date, date) << text;
        EXPECT_EQ(line().upload_time, time) << text;
        EXPECT_FALSE(session.listing.changed()) << text;
    }
    for (const auto& [text, valid] :
         {std::pair{"02-29-92", true}, std::pair{"02-29-00", true}, std::pair{"02-29-91", false},
          std::pair{"00-10-91", false}, std::pair{"01-00-91", false}, std::pair{"", true}})
        EXPECT_EQ(valid_date_text(text), valid) << text;
}

TEST_F(ExtraParams, AnAlternatePathThatIsTheAreasDirectoryIsRefused) {
    std::filesystem::create_directory_symlink(dir.path() + "/FILES/UPLOADS",
                                              dir.path() + "/FILES/LINKED");
    // The same directory however it is written: another case, a trailing separator, "/",
    // no drive letter, a symbolic link to it.
    for (const char* path : {"c:\\files\\uploads", "C:\\FILES\\UPLOADS\\", "C:/FILES/UPLOADS/",
                             "\\FILES\\UPLOADS", "C:\\FILES\\LINKED"}) {
        term->capture_at_key(6 + 2 + static_cast<int>(std::strlen(path)) + 2);  // the report's wait
        form(6, typed(path, {ENTER, 'q'}));
        EXPECT_NE(term->captured_row(23).find("Warning - altpath is current directory"),
                  std::string::npos)
            << path << ": " << term->captured_row(23);
        EXPECT_EQ(line().alternate_path, "") << path;
        EXPECT_FALSE(session.listing.changed()) << path;
        EXPECT_TRUE(exists("FILES/UPLOADS/TARNKEL.ZIP")) << path;
    }
}

TEST_F(ExtraParams, RemovingTheAlternatePathOfAFileNotInTheAreaMarksTheLineMissing) {
    std::filesystem::create_directories(dir.path() + "/FILES/ALT");
    std::filesystem::rename(dir.path() + "/FILES/UPLOADS/TARNKEL.ZIP",
                            dir.path() + "/FILES/ALT/TARNKEL.ZIP");
    line().alternate_path = "C:\\Files\\Alt";
    // Enter after the error line that names the missing destination, N to "Move it?".
    form(6, typed("", {ENTER, 'N', 'q'}));
    EXPECT_EQ(line().alternate_path, "");
    EXPECT_EQ(line().flags, LINE_FILE | LINE_MISSING);
    EXPECT_EQ(line().size, 0);
    EXPECT_EQ(line().file_date, 0);
    EXPECT_TRUE(exists("FILES/ALT/TARNKEL.ZIP"));
    EXPECT_TRUE(session.listing.changed());
}

TEST_F(ExtraParams, AnAlternatePathLongerThanTheRecordHoldsIsRefused) {
    // The drive, a backslash and 252 characters fit in the record; with 253 the path would be
    // stored cut.
    for (const auto& [tail, taken] :
         {std::pair{std::string(253, 'a'), false}, std::pair{std::string(252, 'a'), true}}) {
        // The form capitalizes the first letter of a new directory's name, as it makes Newalt from
        // newalt, so the folder on disk starts with A.
        const std::string folder = dir.path() + "/A" + tail.substr(1);
        // Taken: Y creates it, Enter after the error lines, Y moves the file. Refused: Enter.
        form(6, typed("\\" + tail, taken ? std::vector<int>{'Y', ENTER, ENTER, 'Y', 'q'}
                                         : std::vector<int>{ENTER, 'q'}));
        // 2 for the drive, 1 for the backslash and 252 make 255. The refused length runs first,
        // while the file is still in the upload area for the second pass to move.
        EXPECT_EQ(line().alternate_path.size(), taken ? 255u : 0u);
        EXPECT_EQ(exists("FILES/UPLOADS/TARNKEL.ZIP"), !taken);
        EXPECT_EQ(std::filesystem::exists(folder + "/TARNKEL.ZIP"), taken);
    }
}

// The move and the stored record are one change: the HOLD file names the new place as soon
// as the file lies there, whether or not the listing is saved; a record that cannot be
// written leaves the file where it was.
TEST_F(ExtraParams, AMovedFilesRecordNamesItsNewPlaceAtOnce) {
    std::filesystem::create_directories(dir.path() + "/FILES/ALT");
    const std::vector<db::FileRecord> stored = records(1, false);
    {
        host::WriteFailureScope full(0);
        form(6, typed("C:\\FILES\\ALT", {ENTER, 'Y', ENTER, 'q'}));
    }
    EXPECT_EQ(line().alternate_path, "");
    EXPECT_TRUE(exists("FILES/UPLOADS/TARNKEL.ZIP"));
    EXPECT_FALSE(exists("FILES/ALT/TARNKEL.ZIP"));
    EXPECT_FALSE(exists("FA00001.TMP"));

    form(6, typed("C:\\FILES\\ALT", {ENTER, 'Y', 'q'}));
    EXPECT_EQ(line().alternate_path, "C:\\Files\\Alt");
    EXPECT_FALSE(exists("FILES/UPLOADS/TARNKEL.ZIP"));
    EXPECT_TRUE(exists("FILES/ALT/TARNKEL.ZIP"));
    // Not saved: the HOLD file has the stored records, this one with its new place.
    EXPECT_EQ(hold_record("TARNKEL.ZIP").substr(64 + line().description.size(), 12),
              "C:\\Files\\Alt");
    const std::vector<db::FileRecord> held = records(1, false);
    ASSERT_EQ(held.size(), stored.size());
    for (std::size_t i = 0; i < held.size(); ++i)
        EXPECT_EQ(held[i].alternate_path, held[i].name == "TARNKEL.ZIP" ? "C:\\Files\\Alt" : "")
            << held[i].name;
    // And back to the area's own folder.
    form(6, typed("", {ENTER, 'Y', 'q'}));
    EXPECT_EQ(line().alternate_path, "");
    EXPECT_TRUE(exists("FILES/UPLOADS/TARNKEL.ZIP"));
    EXPECT_EQ(records(1, false)[TARNKEL].alternate_path, "");
}

TEST_F(ExtraParams, AFileInBothDirectoriesIsDeletedInTheOldOneOnlyWhenAsked) {
    std::filesystem::create_directories(dir.path() + "/FILES/ALT");
    dir.write("FILES/ALT/TARNKEL.ZIP", "copy");
    form(6, typed("C:\\FILES\\ALT", {'N', 'q'}));
    // N declines only the deletion; the new path is stored all the same, and both copies remain
    // for the way back.
    EXPECT_EQ(line().alternate_path, "C:\\Files\\Alt");
    EXPECT_TRUE(exists("FILES/UPLOADS/TARNKEL.ZIP"));
    form(6, typed("", {ENTER, 'q'}));  // back: the file exists in both; Enter deletes it in ALT
    EXPECT_EQ(line().alternate_path, "");
    EXPECT_FALSE(exists("FILES/ALT/TARNKEL.ZIP"));
    EXPECT_TRUE(exists("FILES/UPLOADS/TARNKEL.ZIP"));
    EXPECT_EQ(line().flags, LINE_FILE);
}

TEST_F(ExtraParams, AMoveToAnotherFilesystemCopiesAndDeletes) {
    char shm_template[] = "/dev/shm/tk-altpath-XXXXXX";
    if (!std::filesystem::is_directory("/dev/shm") || !::mkdtemp(shm_template))
        GTEST_SKIP() << "no second filesystem (/dev/shm) here";
    const std::string shm = shm_template;
    struct Cleanup {
        std::string dir;
        ~Cleanup() { std::filesystem::remove_all(dir); }
    } cleanup{shm};
    struct stat a {
    }, b{};
    if (::stat(shm.c_str(), &a) != 0 || ::stat(dir.path().c_str(), &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "/dev/shm is on the same filesystem as " << dir.path();
    ScopedEnv two_drives{"TARN_KEL_DRIVES", "C=" + dir.path() + ";D=" + shm};
    std::filesystem::create_directories(shm + "/ALT");
    const std::string bytes = file("FILES/UPLOADS/TARNKEL.ZIP");
    form(6, typed("D:\\ALT", {ENTER, 'Y', 'q'}));  // the error line naming the file there, Y
    EXPECT_EQ(line().alternate_path, "D:\\Alt");
    EXPECT_FALSE(exists("FILES/UPLOADS/TARNKEL.ZIP"));
    std::string moved;
    host::FileIdentity id;
    EXPECT_TRUE(host::read_whole_file(shm + "/ALT/TARNKEL.ZIP", moved, id));
    EXPECT_EQ(moved, bytes);
    EXPECT_EQ(records(1, false)[TARNKEL].alternate_path, "D:\\Alt");  // stored at once
}

TEST_F(ExtraParams, EveryValueGoesIntoTheHoldFileRecord) {
    const std::string description = line().description.str();
    const std::vector<int> keys = {
        ENTER, ENTER, ESC,              // privilege: Normal -> Worthy
        DOWN,  ENTER, 'C', '0', ENTER,  // locks C and 0
    };
    std::vector<int> all = keys;
    auto add = [&](const std::string& text) {
        all.push_back(DOWN);
        auto t = typed(text, {});
        all.insert(all.end(), t.begin(), t.end());
    };
    add("New Uploader");
    add("010227");  // 2027 (not 2055), after the file's date, which the save would take
    add("1234");    // 12:34:00
    add("321");
    add("\\files\\newalt");
    // The directory does not exist: Y creates it (after the error line naming it); the file
    // is not there: the error line, then Y moves it.
    for (int k : {int{'Y'}, ENTER, ENTER, int{'Y'}, int{'q'}})
        all.push_back(k);
    form(0, all);
    ASSERT_FALSE(term->keys_left());
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "/FILES/Newalt"));
    EXPECT_TRUE(exists("FILES/Newalt/TARNKEL.ZIP"));
    EXPECT_FALSE(exists("FILES/UPLOADS/TARNKEL.ZIP"));
    ASSERT_TRUE(session.listing.changed());

    ExpectedRecord want;
    want.area = 1;
    want.name = "TARNKEL.ZIP";
    want.privilege = 96;
    want.size = static_cast<std::uint32_t>(line().size);
    want.file_date = line().file_date;
    want.file_time = line().file_time;
    want.flags = 0x0001;
    want.locks = (1u << 2) | (1u << 26);
    want.upload_date = (47 << 9) | (1 << 5) | 2;
    want.upload_time = (12 << 11) | (34 << 5);
    want.downloads = 321;
    want.description = description;
    want.alternate_path = "C:\\Files\\Newalt";
    want.uploader = "New Uploader";
    ASSERT_TRUE(save_area(session));
    EXPECT_EQ(hold_record("TARNKEL.ZIP"), layout(want));
}

}  // namespace
}  // namespace tk::test
