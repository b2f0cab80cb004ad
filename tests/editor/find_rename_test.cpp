// The F and R commands on a fixture area: text and name-pattern searches walked forward
// and backward, and renames of files, orphans and wildcard entries on disk and in the
// listing, with the names R refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>
#include <vector>

#include "editor/commands/rename_entry.h"
#include "editor/editor_fixture.h"
#include "editor/editor_state.h"
#include "host/files/dos_case.h"
#include "runtime/run_state.h"
#include "term/diagnostics.h"
#include "term/display.h"
#include "term/local_devices.h"

namespace tk::test {
namespace {

// A clock that runs a second per look, so that timed messages end at once.
std::int64_t fast_clock() {
    static std::int64_t ms = 0;
    return ms += 1000;
}

class FindText : public EditorFixture {
  protected:
    void SetUp() override {
        diagnostics().now_ms = fast_clock;
        for (const char* name : {"ONE.ZIP", "TWO.TXT", "THREE.ZIP", "FOUR.ARJ", "FIVE.ZIP"})
            file(name);
        files_bbs(
            "ONE.ZIP First\n"
            "TWO.TXT Has a Zip inside\n"
            "THREE.ZIP Third\n"
            "FOUR.ARJ Nothing\n"
            "FIVE.ZIP Fifth\n");
    }
};

TEST_F(FindText, TextMatchesNamesAndDescriptionsInAnyCase) {
    edit(
        "fzip\r"
        "ccca"
        "\x1b");  // ONE, TWO (description), THREE, then FIVE accepted
    EXPECT_EQ(session.editor.current, 4);
    edit(
        "f.arj\r"
        "\r"
        "\x1b");  // the only match: Enter accepts
    EXPECT_EQ(session.editor.current, 3);
}

TEST_F(FindText, ReverseWalksBackAndThenResumesForward) {
    // "E" matches ONE, TWO ("inside"), THREE and FIVE. R at the third asks about the
    // second and the first, backward; C at the first returns to the forward walk after
    // the third.
    edit(
        "fe\r"
        "ccr"
        "cc"
        "a"
        "\x1b");
    EXPECT_EQ(session.editor.current, 4);
}

TEST_F(FindText, NoMatchSaysSo) {
    edit("fnomatch\r\x1b");
    EXPECT_EQ(session.editor.current, 0);
}

TEST_F(FindText, NamePatternFindsListedFilesOfTheDirectory) {
    file("EXTRA.ZIP");  // an orphan at the end: listed too
    edit(
        "f*.zip\r"
        "ccca"
        "\x1b");                           // EXTRA, FIVE, ONE, THREE in directory order
    EXPECT_EQ(session.editor.current, 2);  // THREE
}

// F against a plain model of the walk: over small random listings, random answers (continue,
// reverse, accept) give the lines asked about in the model's order, the current line where
// the walk ended, and the end message on the prompt row during its wait when nothing was
// accepted.
class FindWalk : public EditorFixture {
  protected:
    // The lines asked about, in order, and what the screen showed while a timed message
    // waited.
    static inline std::vector<int> asked;
    static inline std::vector<std::string> waited;
    static inline FakeTerminal* term = nullptr;
    static inline int (*read_key)() = nullptr;
    static inline EditorSession* edited = nullptr;

    void SetUp() override {
        diagnostics().now_ms = fast_clock;
        term = &term_;
        edited = &session;
        read_key = local_devices().read_key;
        local_devices().read_key = [] {
            if (term->row(run_state().prompt_row).find("Match found:") != std::string::npos)
                asked.push_back(edited->editor.current);
            return read_key();
        };
        // The whole screen: a message naming a long folder wraps below the prompt row.
        diagnostics().sleep_ms = [](int) {
            std::string shown;
            for (int r = 0; r <= screen().last_row; ++r)
                shown += term->row(r) + "\n";
            waited.push_back(shown);
        };
    }
    void TearDown() override { local_devices().read_key = read_key; }

    struct Model {
        std::string keys;
        std::vector<int> asked;
        int current = 0;
        bool accepted = false;
    };

    // Walks `groups` (the matches, one group per file found for a name search, one group for
    // a text search) the way F walks its matches, drawing each answer from `rng`.
    static Model walk(const std::vector<std::vector<int>>& groups, std::mt19937& rng) {
        Model m;
        auto answer = [&](int line) {
            m.asked.push_back(line);
            m.current = line;
            const char key = "ccccrra"[rng() % 7];
            m.keys += key;
            return key;
        };
        for (const std::vector<int>& group : groups) {
            for (std::size_t k = 0; k < group.size(); ++k) {
                const char a = answer(group[k]);
                if (a == 'a') return m.accepted = true, m;
                if (a != 'r') continue;
                for (std::size_t back = k; back-- > 0;) {
                    const char b = answer(group[back]);
                    if (b == 'a') return m.accepted = true, m;
                    if (b == 'r') break;
                }
            }
        }
        return m;
    }
};

TEST_F(FindWalk, RandomListingsAndAnswersFollowTheModel) {
    const std::vector<std::string> names = {"A.ZIP", "B.ZIP", "C.TXT", "D.ZIP", "E.ARJ"};
    std::mt19937 rng(20270104);
    for (int trial = 0; trial < 60; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        std::string bbs;
        const int count = 1 + static_cast<int>(rng() % 8);
        for (int i = 0; i < count; ++i) {
            const std::string& name = names[rng() % names.size()];
            bbs += name + (rng() % 3 == 0 ? " has a zip inside\n" : " plain\n");
            if (rng() % 4 == 0) bbs += " a comment line\n";
        }
        files_bbs(bbs);
        for (const std::string& name : names)
            if (rng() % 3 != 0) file(name);
        ASSERT_EQ(load(), 1);

        const bool by_name = rng() % 2 == 0;
        std::vector<std::vector<int>> groups(1);
        if (by_name) {
            groups.clear();
            std::set<std::string> found;  // the directory's .ZIP files, in byte order
            for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
                const std::string name = entry.path().filename().string();
                if (name.size() > 4 && name.substr(name.size() - 4) == ".ZIP") found.insert(name);
            }
            for (const std::string& name : found) {
                std::vector<int> same;
                for (int i = 0; i < session.listing.count(); ++i)
                    if (session.listing.line_at(i).name == name) same.push_back(i);
                if (!same.empty()) groups.push_back(same);
            }
        } else {
            for (int i = 0; i < session.listing.count(); ++i) {
                std::string description = session.listing.line_at(i).description.str();
                for (char& c : description)
                    c = host::to_upper(c);
                if (session.listing.line_at(i).name.find("ZIP") != std::string::npos ||
                    description.find("ZIP") != std::string::npos)
                    groups[0].push_back(i);
            }
        }
        const Model model = walk(groups, rng);

        asked.clear();
        waited.clear();
        edit((by_name ? "f*.zip\r" : "fzip\r") + model.keys + "\x1b");
        EXPECT_FALSE(term_.keys_left());
        EXPECT_EQ(asked, model.asked);
        EXPECT_EQ(session.editor.current, model.current);
        if (model.accepted) {
            EXPECT_TRUE(waited.empty());
        } else {
            ASSERT_FALSE(waited.empty());
            const std::string end = by_name ? " No more matches for " : " No match found for:  ZIP";
            EXPECT_NE(waited.front().find("\n" + end), std::string::npos) << waited.front();
        }
    }
}

class RenameEntry : public EditorFixture {
  protected:
    void SetUp() override {
        file("README.TXT", "read me");
        file("OTHER.TXT");
        file("NEW.ZIP");  // orphan
        files_bbs(
            "README.TXT Read me first\n"
            "OTHER.TXT Other text\n"
            "OLD.ZIP Missing one\n");
    }
    // Types a new name in place of the old one.
    static std::string retype(const std::string& name) {
        return "\x19" + name + "\r";  // ^Y clears the field
    }
};

TEST_F(RenameEntry, RenamesTheFileAndTheEntry) {
    edit("r" + retype("NOTES.TXT") + "q");
    EXPECT_FALSE(exists("README.TXT"));
    EXPECT_TRUE(exists("NOTES.TXT"));
    EXPECT_EQ(files_bbs_on_disk(),
              "NOTES.TXT    Read me first\nOTHER.TXT    Other text\nOLD.ZIP      Missing one\n");
}

TEST_F(RenameEntry, AWildcardNameGathersTheListedMatchesWithoutTouchingTheDisk) {
    edit("r" + retype("*.txt") + "q");
    EXPECT_TRUE(exists("README.TXT"));
    EXPECT_TRUE(exists("OTHER.TXT"));
    // The matches are never written; the wildcard entry is.
    EXPECT_EQ(files_bbs_on_disk(), "*.TXT        Read me first\nOLD.ZIP      Missing one\n");
}

TEST_F(RenameEntry, AnOrphanRenamedToAMissingEntryBecomesThatEntry) {
    edit(
        "1"
        "r" +
        retype("OLD.ZIP") + "q");
    EXPECT_TRUE(exists("OLD.ZIP"));
    EXPECT_FALSE(exists("NEW.ZIP"));
    EXPECT_EQ(files_bbs_on_disk(),
              "README.TXT   Read me first\nOTHER.TXT    Other text\nOLD.ZIP      Missing one\n");
}

TEST_F(RenameEntry, RefusesNamesThatAreNotPlainDosNames) {
    for (const char* bad : {"..", "A\\B.TXT", "C:X.TXT", "LONGFILENAME.TXT", ".HIDDEN", "A.B.C"}) {
        EXPECT_FALSE(valid_new_name(bad)) << bad;
        edit("r" + retype(bad) + "\r" + "\x1b");  // Enter after the complaint
        EXPECT_TRUE(exists("README.TXT")) << bad;
        EXPECT_FALSE(session.listing.changed()) << bad;
    }
    for (const char* good : {"A.TXT", "*.ZIP", "FILE?.T*", "NOEXT"})
        EXPECT_TRUE(valid_new_name(good)) << good;
}

TEST_F(RenameEntry, AnExistingTargetIsReportedAndNothingChanges) {
    edit("r" + retype("OTHER.TXT") + "\r" + "\x1bq");
    EXPECT_EQ(scratch_.read("UPLOADS/README.TXT"), "read me");
}

TEST_F(RenameEntry, NeedsTheKillRight) {
    settings().option_flags &= ~RIGHT_KILL;
    edit("rq");
    EXPECT_TRUE(exists("README.TXT"));
}

}  // namespace
}  // namespace tk::test
