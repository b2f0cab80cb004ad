// tarn-kel --check end to end on sample BBSes of both families: what it finds (one of every
// kind, nothing on a clean base), its JSON, its exit codes, and that it leaves every file of
// the BBS as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/cp437.h"
#include "sample-bbs/sample_bbs.h"
#include "test_support/child_run.h"
#include "test_support/program_run.h"
#include "test_support/scratch_dir.h"

namespace tk::check {
namespace {

namespace fs = std::filesystem;

using Object = std::map<std::string, std::string>;

// One JSON object of string and integer members, as the check writes them; false when the
// line is not one.
bool parse_object(const std::string& line, Object& out) {
    // The read position shared by both lambdas below; each moves it past what it has accepted.
    std::size_t i = 0;
    // Moves on only when the character matches. The loop below relies on this: after a failed test
    // for a comma, the closing brace is still the next character.
    auto expect = [&](char c) {
        if (i < line.size() && line[i] == c) {
            ++i;
            return true;
        }
        return false;
    };
    // Appends the decoded text of a quoted string to s, so callers pass an empty one. On failure s
    // may hold part of the text, and the whole line is given up.
    auto string = [&](std::string& s) {
        if (!expect('"')) return false;
        while (i < line.size() && line[i] != '"') {
            // As unsigned, bytes from 0x80 up are not negative and pass the control byte test, so
            // UTF-8 text goes through unchanged.
            const auto c = static_cast<unsigned char>(line[i++]);
            if (c < 0x20) return false;  // control bytes must be escaped
            if (c != '\\') {
                s += static_cast<char>(c);
                continue;
            }
            // A backslash at the very end of the line has nothing to escape.
            if (i >= line.size()) return false;
            const char e = line[i++];
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    s += e;
                    break;
                case 'n':
                    s += '\n';
                    break;
                case 'r':
                    s += '\r';
                    break;
                case 't':
                    s += '\t';
                    break;
                case 'u': {
                    if (i + 4 > line.size()) return false;
                    host::append_utf8(
                        s, static_cast<char32_t>(std::stoul(line.substr(i, 4), nullptr, 16)));
                    i += 4;
                    break;
                }
                // Any other escape, \b and \f included, makes the line count as no object.
                default:
                    return false;
            }
        }
        // The loop also ends when the line runs out, and then this fails for want of the closing
        // quote.
        return expect('"');
    };
    if (!expect('{')) return false;
    // The body runs before any comma is looked for, so an empty object is refused. Blanks between
    // the parts are refused too.
    do {
        std::string key, value;
        if (!string(key) || !expect(':')) return false;
        if (i < line.size() && line[i] == '"') {
            if (!string(value)) return false;
        } else {
            // Digits only: a minus sign, a fraction, true or null makes the line fail. The number
            // is kept as text, so callers compare strings.
            while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])))
                value += line[i++];
            if (value.empty()) return false;
        }
        out[key] = value;
    } while (expect(','));
    // Anything after the closing brace disqualifies the line.
    return expect('}') && i == line.size();
}

// What one finished run left behind. The code stays -1 when the program was ended by a signal
// instead of exiting.
struct CheckRun {
    int code = -1;
    std::string out, err;
    std::vector<Object> findings;  // with --json
};

// Runs the real program in a child process with the sample as its only drive and current
// directory, then reads standard output line by line. The variables unset here would otherwise
// reach the program from the tester's own environment.
CheckRun run_check(const std::string& root, std::vector<std::string> args) {
    // Found before the child changes directory; a relative path would be looked up from root at
    // the execv.
    const std::string binary = test::tarn_kel_binary();
    test::ChildResult r = test::run_child([&] {
        ::chdir(root.c_str());
        ::setenv("TARN_KEL_DRIVES", ("C=" + root).c_str(), 1);
        ::setenv("TARN", "C:\\TARN", 1);
        ::unsetenv("TARN-KEL");
        ::unsetenv("TARN_KEL");
        ::unsetenv("HALCYON");
        ::unsetenv("TARN_KEL_TEST_EXIT");
        // The pointers lead into binary and args, which both live until execv has replaced the
        // process.
        std::vector<char*> argv{const_cast<char*>(binary.c_str())};
        for (std::string& a : args)
            argv.push_back(a.data());
        // execv needs the null at the end. It returns only on failure, and the child then leaves
        // with 98, a code that no test here expects from the program.
        argv.push_back(nullptr);
        ::execv(binary.c_str(), argv.data());
        ::_exit(98);
    });
    CheckRun run;
    run.code = WIFEXITED(r.status) ? WEXITSTATUS(r.status) : -1;
    run.out = r.out;
    run.err = r.err;
    std::istringstream lines(r.out);
    std::string line;
    while (std::getline(lines, line)) {
        Object o;
        // Lines that are not objects are skipped without a word, so a text report yields no
        // findings and a malformed JSON line shows up as a missing one.
        if (parse_object(line, o)) run.findings.push_back(o);
    }
    return run;
}

// "kind name" of every finding, for comparing.
std::multiset<std::string> kinds_and_names(const CheckRun& run) {
    // A multiset, so a finding reported twice does not pass for one. An empty name leaves a
    // trailing blank, as in "folder-missing 3 ". A member that is absent makes at() throw, which
    // fails the test.
    std::multiset<std::string> out;
    for (const Object& o : run.findings)
        out.insert(o.at("kind") + " " + o.at("area") + " " + o.at("name"));
    return out;
}

// Every file below `root`: its bytes and modification time.
std::map<std::string, std::pair<std::string, long long>> snapshot(const std::string& root) {
    std::map<std::string, std::pair<std::string, long long>> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        // lstat describes a symbolic link itself and not its target, so a replaced or touched link
        // would show as well.
        struct stat st;
        if (::lstat(e.path().c_str(), &st) != 0) continue;
        // Whole nanoseconds, so that a rewrite with the same bytes within one second can still be
        // told apart.
        const long long mtime = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
        std::string bytes;
        // Folders and links are recorded with empty bytes and their time alone. A subfolder's time
        // also moves when an entry is added to it or removed.
        if (S_ISREG(st.st_mode)) {
            std::ifstream in(e.path(), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        out[e.path().string()] = {bytes, mtime};
    }
    return out;
}

// The pointer leads into bbs.areas and is good only until that vector grows. Callers use it
// without a null test, so they must ask for a number the sample has.
sample::SampleArea* area_of(sample::SampleBbs& bbs, int number) {
    for (sample::SampleArea& a : bbs.areas)
        if (a.number == number) return &a;
    return nullptr;
}

// 1.10 is the version whose sample has no files database; the tests branch on it where the
// findings differ.
const std::string kVersions[] = {"1.10", "1.20", "1.70"};

// Compares the full set of findings, not just the presence of some, and takes a snapshot around
// both the JSON run and the text run.
TEST(CheckRun, TheDemoBbsShowsItsMissingFileOrphanAndWildcardAndIsLeftAsItWas) {
    for (const std::string& version : kVersions) {
        SCOPED_TRACE(version);
        test::ScratchDir dir;
        sample::write_sample_bbs(dir.path(), sample::demo_sample(version));
        // A cache that does not hold: a run that changes nothing leaves it so.
        dir.write("Tarn-Kel.prm", "stale");
        // Taken after the stale cache is written, so that a run which refreshed the cache would be
        // noticed.
        const auto before = snapshot(dir.path());
        const CheckRun run = run_check(dir.path(), {"--check", "--json"});
        EXPECT_EQ(run.code, 25) << run.err;
        std::multiset<std::string> expected = {"missing-file 1 GONE.ZIP", "orphan 1 ORPHAN.ARC",
                                               "wildcard 1 *.TXT"};
        // The database's sample also holds uploads the BBS appended whose files are not there.
        if (version != "1.10") expected.insert("missing-file 1 NEWEST.ZIP");
        if (version != "1.10") expected.insert("missing-file 2 ARJ241.EXE");
        EXPECT_EQ(kinds_and_names(run), expected) << run.out;
        EXPECT_EQ(snapshot(dir.path()), before) << "the check changed a file of the BBS";
        // run_check collects standard error from a child without a terminal, and the progress line
        // belongs to a terminal only.
        EXPECT_EQ(run.err.find("checking:"), std::string::npos)
            << "a progress line without a terminal";

        const CheckRun report = run_check(dir.path(), {"--check"});
        EXPECT_EQ(report.code, 25);
        EXPECT_NE(report.out.find("Area 1\n"), std::string::npos) << report.out;
        EXPECT_NE(report.out.find("GONE.ZIP"), std::string::npos) << report.out;
        EXPECT_EQ(report.out.find("exit("), std::string::npos) << report.out;
        EXPECT_EQ(snapshot(dir.path()), before);
    }
}

TEST(CheckRun, AnUploadCopiedIntoASecondAreaIsOneNameAndOneContentInTwoPlaces) {
    for (const std::string& version : kVersions) {
        SCOPED_TRACE(version);
        test::ScratchDir dir;
        sample::SampleBbs bbs = sample::demo_sample(version);
        // A copy, not a reference: the same name and bytes then go into area 3.
        const sample::SampleFile upload = area_of(bbs, 1)->files.front();
        ASSERT_EQ(upload.name, "TARNKEL.ZIP");
        area_of(bbs, 3)->files.push_back(upload);
        // The copy is listed as well, so that it does not become an orphan there.
        area_of(bbs, 3)->files_bbs += "TARNKEL.ZIP  A copy of the upload\n";
        sample::write_sample_bbs(dir.path(), bbs);
        const CheckRun run = run_check(dir.path(), {"--check", "--json"});
        EXPECT_EQ(run.code, 25) << run.err;
        // Only the two counts are tested, because the demo base brings findings of its own. Both
        // carry area 0, as they concern more than one area.
        const auto found = kinds_and_names(run);
        EXPECT_EQ(found.count("same-name 0 TARNKEL.ZIP"), 1u) << run.out;
        EXPECT_EQ(found.count("same-content 0 TARNKEL.ZIP"), 1u) << run.out;
        for (const Object& o : run.findings) {
            // A single finding has to name both places, each as a DOS path.
            if (o.at("kind") != "same-content") continue;
            EXPECT_NE(o.at("details").find("C:\\FILES\\UPLOADS\\TARNKEL.ZIP"), std::string::npos);
            EXPECT_NE(o.at("details").find("C:\\FILES\\GAMES\\TARNKEL.ZIP"), std::string::npos);
        }
    }
}

// A base with one of every finding a folder and a listing can give.
sample::SampleBbs every_finding(const std::string& version) {
    sample::SampleBbs bbs;
    bbs.version = version;
    bbs.control_file = sample::standard_control_file(version);
    // Shared by LISTED.ZIP in area 1 and COPY.ZIP in area 2, which gives equal content under
    // different names.
    const std::string same(300, 'S');
    sample::SampleArea one;
    one.number = 1;
    one.directory = "C:\\ONE";
    one.description = "One";
    // ORPHAN.TXT is on disk but has no line in the listing below; GONE.ZIP is the reverse.
    one.files = {{"LISTED.ZIP", same},
                 {"ORPHAN.TXT", "no entry"},
                 {"TWICE.ZIP", "two"},
                 {"ESC.ZIP", "escape"}};
    // One line or pair of lines for each listing fault, with LISTED.ZIP as the sound entry. The
    // hex escape ends at the bracket, which is no hex digit, so "\x1B[31m" starts with the byte 1B
    // alone.
    one.files_bbs =
        "LISTED.ZIP   Listed\n"
        "GONE.ZIP     Not there\n"
        "*.ARJ        Nothing matches\n"
        "BAD+NAME.ZIP Not a DOS name\n"
        "TWICE.ZIP    First\n"
        "TWICE.ZIP    Second\n"
        "ESC.ZIP      Colours \x1B[31mred\x1B[0m\n";
    sample::SampleArea two;
    two.number = 2;
    two.directory = "C:\\TWO";
    two.description = "Two";
    // LISTED.ZIP has other bytes than its namesake in area 1, so it counts for same-name but not
    // for same-content.
    two.files = {{"COPY.ZIP", same}, {"LISTED.ZIP", "another file of the same name"}};
    two.files_bbs = "COPY.ZIP     The same bytes\nLISTED.ZIP   The same name\n*.ZIP  All\n";
    sample::SampleArea three;
    three.number = 3;
    three.directory = "C:\\THREE";
    three.description = "Not there";
    three.make_directory = false;
    bbs.areas = {one, two, three};
    // The versions differ in one finding: 1.10 gets an area without a listing file, the others get
    // a held area 2.
    if (version == "1.10") {
        sample::SampleArea four;
        four.number = 4;
        four.directory = "C:\\FOUR";
        four.description = "No listing";
        four.write_files_bbs = false;
        bbs.areas.push_back(four);
    } else {
        bbs.held_areas = {2};
    }
    return bbs;
}

// The expected set is complete, so a kind that is missing, doubled or reported in the wrong area
// fails the test.
TEST(CheckRun, OneOfEveryFindingIsReportedUnderItsKind) {
    for (const std::string& version : {std::string("1.10"), std::string("1.70")}) {
        SCOPED_TRACE(version);
        test::ScratchDir dir;
        sample::write_sample_bbs(dir.path(), every_finding(version));
        const std::string two = sample::host_path_in(dir.path(), "C:\\TWO");
        // A hard link is one file under two names: not a duplicate. A symbolic link is
        // reported and not followed.
        ASSERT_EQ(::link((two + "/COPY.ZIP").c_str(), (two + "/HARD.ZIP").c_str()), 0);
        // The target is relative and so resolves inside the same folder, to the same bytes as
        // COPY.ZIP.
        ASSERT_EQ(::symlink("COPY.ZIP", (two + "/SOFT.ZIP").c_str()), 0);
        // Comes after both links are made, or they would count as changes.
        const auto before = snapshot(dir.path());
        const CheckRun run = run_check(dir.path(), {"--check", "--json"});
        EXPECT_EQ(run.code, 25) << run.err;
        std::multiset<std::string> expected = {
            "missing-file 1 GONE.ZIP",
            "orphan 1 ORPHAN.TXT",
            "wildcard-unmatched 1 *.ARJ",
            "invalid-name 1 BAD+NAME.ZIP",
            "duplicate-entry 1 TWICE.ZIP",
            "control-bytes 1 ESC.ZIP",
            "wildcard 2 *.ZIP",
            "symlink 2 SOFT.ZIP",
            "folder-missing 3 ",
            "same-name 0 LISTED.ZIP",
            "same-content 0 LISTED.ZIP",
        };
        if (version == "1.10") {
            expected.insert("listing-missing 4 ");
        } else {
            // The sample database appends two uploads to its first area.
            expected.insert(
                {"hold-file 2 ", "missing-file 1 NEWEST.ZIP", "missing-file 1 NOTES.TXT"});
        }
        EXPECT_EQ(kinds_and_names(run), expected) << run.out;
        for (const Object& o : run.findings) {
            if (o.at("kind") == "control-bytes") {
                // parse_object has already decoded the escapes, so the real escape byte is
                // expected here, not its JSON spelling.
                EXPECT_NE(o.at("details").find("\x1B[31mred"), std::string::npos)
                    << o.at("details");
            }
            if (o.at("kind") == "same-content") {
                // The hard link and the symbolic link lead to the bytes of COPY.ZIP, yet neither
                // may be listed as another copy.
                EXPECT_NE(o.at("details").find("COPY.ZIP"), std::string::npos);
                EXPECT_EQ(o.at("details").find("HARD.ZIP"), std::string::npos);
                EXPECT_EQ(o.at("details").find("SOFT.ZIP"), std::string::npos);
            }
        }
        EXPECT_EQ(snapshot(dir.path()), before);
        // The report shows the escape bytes, never sends them.
        const CheckRun report = run_check(dir.path(), {"--check"});
        EXPECT_EQ(report.out.find('\x1B'), std::string::npos);
        EXPECT_NE(report.out.find("^[[31mred"), std::string::npos) << report.out;

        // The one area asked for cannot be read: nothing of the base could be.
        const CheckRun narrowed = run_check(dir.path(), {"--check", "--json", "--area", "3"});
        // The same finding was part of the full run that ended with 25. Here no other area was
        // readable, so the code is 26.
        EXPECT_EQ(narrowed.code, 26);
        EXPECT_EQ(kinds_and_names(narrowed), std::multiset<std::string>{"folder-missing 3 "});
        // No area has this number, which gives a code of its own. The option is also accepted with
        // an equals sign.
        EXPECT_EQ(run_check(dir.path(), {"--check", "--area=99"}).code, 19);
    }
}

TEST(CheckRun, ACleanBaseGivesNothingAndCodeZeroAndAnUnreadableOne26) {
    for (const std::string& version : kVersions) {
        SCOPED_TRACE(version);
        sample::SampleBbs bbs = sample::standard_sample(version);
        // Keeps the first area only, so that the findings of the other sample areas cannot
        // interfere.
        bbs.areas.resize(1);
        sample::SampleArea& one = bbs.areas.front();
        // The files and the listing agree name for name, and the contents differ, so no kind of
        // finding applies.
        one.files = {{"A.ZIP", "a"}, {"B.ZIP", "bb"}};
        // Two lines: the sample's database then appends no uploads to the area.
        one.files_bbs = "A.ZIP  First\nB.ZIP  Second\n";
        test::ScratchDir clean;
        sample::write_sample_bbs(clean.path(), bbs);
        const CheckRun run = run_check(clean.path(), {"--check", "--json"});
        EXPECT_EQ(run.code, 0) << run.out << run.err;
        EXPECT_TRUE(run.findings.empty()) << run.out;
        EXPECT_NE(run_check(clean.path(), {"--check"}).out.find("Nothing found."),
                  std::string::npos);

        // one still refers into bbs.areas, which has not been resized since, so this changes the
        // base written next. With its only folder gone, nothing can be read.
        one.make_directory = false;
        // A second scratch folder, as the first already contains the area's directory.
        test::ScratchDir gone;
        sample::write_sample_bbs(gone.path(), bbs);
        EXPECT_EQ(run_check(gone.path(), {"--check", "--json"}).code, 26);
    }
}

// Covers unknown and misspelt names, --json and --area without --check, an area that is not a
// number or is absent, and a long option after a short one.
TEST(CheckRun, UnknownOrMisusedLongOptionsAreRefusedBeforeTheRunStarts) {
    test::ScratchDir dir;
    sample::write_sample_bbs(dir.path(), sample::standard_sample("1.10"));
    const auto before = snapshot(dir.path());
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--bogus"},
                                                 {"--chek"},
                                                 {"--json"},
                                                 {"--area", "2"},
                                                 {"--check", "--area", "x"},
                                                 {"--check", "--area"},
                                                 {"-l", "--list"}}) {
        const CheckRun run = run_check(dir.path(), args);
        EXPECT_EQ(run.code, 27) << args.front();
        EXPECT_NE(run.err.find("Usage:"), std::string::npos) << run.err;
    }
    // One comparison after all the runs is enough, since a change made by any of them would
    // remain.
    EXPECT_EQ(snapshot(dir.path()), before);
}

// The 1.10 sample keeps no files database, so there is no index to rebuild and the run ends with
// 26 and a message.
TEST(CheckRun, RebuildingTheIndexIsRefusedWithoutADatabase) {
    test::ScratchDir dir;
    sample::write_sample_bbs(dir.path(), sample::standard_sample("1.10"));
    const CheckRun run = run_check(dir.path(), {"--rebuild-index"});
    EXPECT_EQ(run.code, 26);
    EXPECT_NE(run.err.find("no files database"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace tk::check

namespace tk::check {
namespace {

// Uses ProgramRun in place of run_check, because the progress line appears only when the program
// has a terminal.
TEST(CheckRun, AtATerminalAProgressLineGoesToStandardErrorAndTheReportStaysReadable) {
    test::ScratchDir dir;
    sample::write_sample_bbs(dir.path(), sample::demo_sample("1.10"));
    test::RunOptions options = test::run_on_bbs(dir.path());
    // Added to the environment that run_on_bbs supplies, with the same variables unset as in
    // run_check.
    options.env.push_back({"TARN", "C:\\TARN"});
    options.unset_env = {"TARN-KEL", "TARN_KEL", "HALCYON", "TARN_KEL_TEST_EXIT"};
    options.args = {"--check"};
    test::ProgramRun run(options);
    ASSERT_TRUE(run.started());
    const int status = run.wait_end();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 25) << status << run.shown();
    EXPECT_NE(run.shown().find("checking: areas 4 of 4"), std::string::npos) << run.shown();
    // The 1.10 demo has three: GONE.ZIP, ORPHAN.ARC and the *.TXT entry. The position of this
    // total then marks the end of the report for the two order tests below.
    const std::size_t totals = run.shown().find("3 findings");
    ASSERT_NE(totals, std::string::npos) << run.shown();
    EXPECT_LT(run.shown().find("GONE.ZIP"), totals);
    // Nothing is drawn over the report when the run ends.
    EXPECT_EQ(run.shown().find("\x1B[2J", totals), std::string::npos) << run.shown();
    EXPECT_TRUE(run.terminal_restored());
}

}  // namespace
}  // namespace tk::check
