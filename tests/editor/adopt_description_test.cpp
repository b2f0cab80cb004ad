// A and G on an orphan archive holding FILE_ID.DIZ (or DESC.SDI): its text becomes the
// description. Archives are made by the real archivers (tests skip when one is missing);
// TARN_KEL_DIZ=no keeps "** No Description **".
#include "editor/commands/adopt_description.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "archive/description.h"
#include "archive/lzh_decode.h"
#include "editor/archive_layouts.h"
#include "editor/archive_tools.h"
#include "editor/commands/line_commands.h"
#include "editor/editor_fixture.h"
#include "editor/editor_state.h"
#include "editor/lh1_encode.h"
#include "host/little_endian.h"
#include "test_support/host_env.h"

namespace tk::test {
namespace {

// Centred lines, a colour code, a bell and CP437 art, as FILE_ID.DIZ files are.
const std::string DIZ =
    "   Tarn-Kel 2.0   \r\n  The file keeper\r\n\x1b[1mfor Tarn\x07 BBS\r\n\xB0\xB1\xB2\r\n";
const std::string DIZ_TEXT = "Tarn-Kel 2.0 The file keeper [1mfor Tarn BBS \xB0\xB1\xB2";

class AdoptDescription : public EditorFixture {
  protected:
    AdoptDescription() : diz_("TARN_KEL_DIZ", nullptr) {
        scratch_.write("src/file_id.diz", DIZ);  // any case
        scratch_.write("src/README.TXT", "read me\n");
    }
    std::string src() const { return scratch_.path() + "/src"; }
    // The archive `name` made in the source folder by `argv`.
    std::string make(const std::string& name, const std::vector<std::string>& argv) {
        run_tool(src(), argv);
        return scratch_.read("src/" + name);
    }
    ArchiveDescription of(const std::string& bytes) {
        return archive_description(MemorySource(bytes), 512);
    }
    ScopedEnv diz_;
};

TEST_F(AdoptDescription, TextOfEachArchiverAndFormat) {
    struct Case {
        const char* tool;
        const char* archive;
        const char* command;  // with the archive's name for %
    } cases[] = {
        {"zip", "T.ZIP", "zip -q -X T.ZIP README.TXT file_id.diz"},
        {"zip", "B.ZIP", "zip -q -Z bzip2 B.ZIP README.TXT file_id.diz"},
        // ZIP64 to a pipe: no ZIP64 end record, the directory's offset 0xFFFFFFFF.
        {"zip", "P.ZIP", "(zip -q -fz - README.TXT file_id.diz | cat > P.ZIP)"},
        {"lha", "T.LZH", "lha a T.LZH README.TXT file_id.diz"},
        {"7z", "T.7Z", "7z a -bso0 T.7Z README.TXT file_id.diz"},
        {"tar", "T.TGZ", "tar -czf T.TGZ README.TXT file_id.diz"},
        {"zstd", "T.TZS", "tar --zstd -cf T.TZS README.TXT file_id.diz"},
        {"arj", "S.ARJ", "arj a -m0 -y S.ARJ README.TXT file_id.diz"},
        {"gcab", "T.CAB", "gcab -c -z T.CAB README.TXT file_id.diz"},
        {"xorriso", "T.ISO", "xorriso -as mkisofs -quiet -R -o T.ISO README.TXT file_id.diz"},
    };
    for (const Case& c : cases) {
        if (!have_tool(c.tool)) continue;
        SCOPED_TRACE(c.archive);
        run_shell(src(), std::string(c.command) + " >/dev/null");
        const ArchiveDescription d = of(scratch_.read(std::string("src/") + c.archive));
        EXPECT_EQ(d.result, ArchiveDescription::Result::found) << d.why;
        EXPECT_EQ(d.text, DIZ_TEXT);
        EXPECT_EQ(d.member, "file_id.diz");
    }
    // Stored members of the own readers: ARC, ZOO and DWC laid out (filler data).
    const std::vector<LayoutMember> members = {
        {"README.TXT", 10, 10, dos_date(1995, 1, 1), dos_time(1, 0), 0, 2},
        {"FILE_ID.DIZ", 12, 12, dos_date(1995, 1, 1), dos_time(1, 0), 0, 2},
    };
    std::vector<LayoutMember> stored = members;
    for (LayoutMember& m : stored)
        m.method = 0;
    for (const std::string& bytes :
         {arc_layout(members), zoo_layout(stored), dwc_layout(stored, 'x')}) {
        const ArchiveDescription d = of(bytes);
        EXPECT_EQ(d.result, ArchiveDescription::Result::found) << d.why;
        EXPECT_EQ(d.text, std::string(12, 'x'));
    }
}

TEST_F(AdoptDescription, WhatIsNotTaken) {
    TK_NEED_TOOL("zip");
    // Encrypted; larger than 64 KiB; only in a folder; DESC.SDI when there is no FILE_ID.DIZ.
    const ArchiveDescription locked =
        of(make("E.ZIP", {"zip", "-q", "-P", "secret", "E.ZIP", "file_id.diz"}));
    EXPECT_EQ(locked.result, ArchiveDescription::Result::failed);
    EXPECT_EQ(locked.why, "encrypted");
    std::string big;
    while (big.size() <= 70000)
        big += "a long line of a description that goes on\r\n";
    scratch_.write("big/FILE_ID.DIZ", big);
    run_tool(scratch_.path() + "/big", {"zip", "-q", "L.ZIP", "FILE_ID.DIZ"});
    const ArchiveDescription large = of(scratch_.read("big/L.ZIP"));
    EXPECT_EQ(large.result, ArchiveDescription::Result::failed);
    EXPECT_EQ(large.why, "larger than 64 KiB");
    scratch_.write("src/DOCS/FILE_ID.DIZ", DIZ);
    EXPECT_EQ(of(make("N.ZIP", {"zip", "-q", "N.ZIP", "README.TXT", "DOCS/FILE_ID.DIZ"})).result,
              ArchiveDescription::Result::none);
    scratch_.write("src/DESC.SDI", "From DESC.SDI");
    const ArchiveDescription sdi = of(make("D.ZIP", {"zip", "-q", "D.ZIP", "DESC.SDI"}));
    EXPECT_EQ(sdi.text, "From DESC.SDI");
    EXPECT_EQ(of(make("F.ZIP", {"zip", "-q", "F.ZIP", "DESC.SDI", "file_id.diz"})).text, DIZ_TEXT);
    EXPECT_EQ(of("no archive at all").result, ArchiveDescription::Result::none);
    // PKZIP 1.x's shrink (method 1) and implode (6): not decoded.
    for (int method : {1, 6}) {
        const ArchiveDescription old = of(
            zip_layout({{"FILE_ID.DIZ", 20, 12, dos_date(1990, 1, 1), dos_time(1, 0), 0, method}}));
        EXPECT_EQ(old.result, ArchiveDescription::Result::failed) << method;
        EXPECT_EQ(old.why, "method not supported") << method;
    }
}

// ARJ's methods 1 to 3 through the own LZH decoder and method 4 through its own, checked by
// the member's CRC. A damaged stream gives no text.
TEST_F(AdoptDescription, ArjPackedMembers) {
    TK_NEED_TOOL("arj");
    std::string text;
    for (int i = 0; text.size() < 20000; ++i)
        text += "line " + std::to_string(i * 7919 % 1000) + " of a description that packs\r\n";
    scratch_.write("packed/FILE_ID.DIZ", text);
    const std::string expected = description_text(text, 512);
    for (const char* method : {"1", "2", "3", "4"}) {
        SCOPED_TRACE(std::string("method ") + method);
        const std::string name = std::string("P") + method + ".ARJ";
        run_shell(scratch_.path() + "/packed",
                  std::string("arj a -m") + method + " -y " + name + " FILE_ID.DIZ >/dev/null");
        std::string bytes = scratch_.read("packed/" + name);
        const ArchiveDescription d = of(bytes);
        EXPECT_EQ(d.result, ArchiveDescription::Result::found) << d.why;
        EXPECT_EQ(d.text, expected);
        // One byte of the packed data changed: the CRC or the decoder says no.
        bytes[bytes.size() - 200] = static_cast<char>(bytes[bytes.size() - 200] ^ 0x5A);
        const ArchiveDescription damaged = of(bytes);
        EXPECT_EQ(damaged.result, ArchiveDescription::Result::failed);
        EXPECT_EQ(damaged.why, "does not decode");
    }
}

// The decoder with lh5's parameters (ZOO's lh5 is LHA's) on the data of a real -lh5- member.
TEST_F(AdoptDescription, LzhDecoderReadsLh5AsLhaWritesIt) {
    TK_NEED_TOOL("lha");
    std::string text;
    for (int i = 0; text.size() < 30000; ++i)
        text += "member line " + std::to_string(i * 31 % 977) + "\n";
    scratch_.write("lh5/A.TXT", text);
    run_shell(scratch_.path() + "/lh5", "lha a2 A.LZH A.TXT >/dev/null");
    const std::string bytes = scratch_.read("lh5/A.LZH");
    ASSERT_EQ(bytes.substr(2, 5), "-lh5-");
    ASSERT_EQ(bytes[20], 2);
    const std::size_t header = host::get_u16(bytes, 0), packed = host::get_u32(bytes, 7);
    std::string out;
    ASSERT_TRUE(
        lzh_decode(std::string_view(bytes).substr(header, packed), text.size(), LZH_LH5, out));
    EXPECT_EQ(out, text);
    // Cut short: fails, never a shorter text.
    EXPECT_FALSE(
        lzh_decode(std::string_view(bytes).substr(header, packed / 2), text.size(), LZH_LH5, out));
}

// LHarc 1.x's -lh1-: archives written by the test's own writer, which lhasa decodes to the
// same bytes (when it is installed), then the description reader. The texts reach into the
// blanks the window starts with, overlap their own matches at the longest length, and run
// long enough for the adaptive code's counts to be halved and the tree rebuilt.
TEST_F(AdoptDescription, Lh1MembersDecodeAsLhasaDecodesThem) {
    std::string lines = "        indented by the window's blanks\r\n";
    for (int i = 0; i < 200; ++i)
        lines += "line " + std::to_string(i * 37 % 101) + " of a description\r\n";
    std::string noise;
    std::uint32_t seed = 12345;
    while (noise.size() < 40000) {
        seed = seed * 1103515245u + 12345u;
        noise += static_cast<char>(0x20 + (seed >> 16) % 95);
        if (noise.size() % 70 == 0) noise += "\r\n";
    }
    const std::string cases[] = {"", "x", lines,
                                 std::string(5000, 'a') + "b" + std::string(300, ' '), noise};
    for (const std::string& text : cases) {
        SCOPED_TRACE("a text of " + std::to_string(text.size()) + " bytes");
        const std::string bytes = lh1_archive({{"README.TXT", "read me"}, {"FILE_ID.DIZ", text}});
        if (have_tool("lhasa")) {
            // lhasa shows the names of an archive made on DOS in lower case.
            scratch_.write("lh1/T.LZH", bytes);
            EXPECT_EQ(run_tool(scratch_.path() + "/lh1", {"lhasa", "pq", "T.LZH", "file_id.diz"}),
                      text);
        }
        const ArchiveDescription d = of(bytes);
        EXPECT_EQ(d.result, ArchiveDescription::Result::found) << d.why;
        EXPECT_EQ(d.text, description_text(text, 512));
        const std::string packed = lh1_encode(text);
        std::string out;
        EXPECT_TRUE(lh1_decode(packed, text.size(), out));
        EXPECT_EQ(out, text);
        if (packed.size() < 8) continue;
        // Cut short: fails, never a shorter text; one byte changed: the CRC says no.
        EXPECT_FALSE(
            lh1_decode(std::string_view(packed).substr(0, packed.size() / 2), text.size(), out));
        std::string damaged = bytes;
        damaged[damaged.size() - packed.size() / 2] ^= 0x21;
        const ArchiveDescription bad = of(damaged);
        EXPECT_EQ(bad.result, ArchiveDescription::Result::failed);
        EXPECT_EQ(bad.why, "does not decode");
    }
    if (!have_tool("lhasa")) GTEST_SKIP() << "'lhasa' is not installed (scripts/install-deps)";
}

TEST(LzhDecode, StopsAtTheDeclaredLengthAndFailsOnACutStream) {
    std::string out;
    EXPECT_FALSE(lzh_decode("", 10, LZH_LH5, out));
    EXPECT_FALSE(lzh_decode(std::string(8, '\xFF'), 1000, LZH_ARJ, out));
    EXPECT_TRUE(lzh_decode("anything", 0, LZH_LH7, out));
    EXPECT_EQ(out, "");
}

TEST(DescriptionText, JoinedCleanedAndCut) {
    EXPECT_EQ(description_text("one\r\n\r\n  two  \n\tthree\x1a", 512), "one two three");
    EXPECT_EQ(description_text(std::string(600, 'x'), 512), std::string(512, 'x'));
    EXPECT_EQ(description_text("word \r\nnext", 5), "word");
    EXPECT_EQ(description_text("\x01\x02\x7F", 512), "");
}

// Through A and G in the editor, and switched off.
TEST_F(AdoptDescription, AdoptAndGrabTakeTheText) {
    TK_NEED_TOOL("zip");
    make("T.ZIP", {"zip", "-q", "T.ZIP", "README.TXT", "file_id.diz"});
    std::filesystem::copy_file(src() + "/T.ZIP", path("T.ZIP"));
    std::filesystem::copy_file(src() + "/T.ZIP", path("U.ZIP"));
    file("PLAIN.TXT", "no archive");
    files_bbs("");
    load();
    ASSERT_EQ(session.listing.count(), 3);
    for (int i = 0; i < 3; ++i) {
        session.editor.current = i;
        if (session.listing.line_at(i).name == "T.ZIP") adopt_or_abandon(session);
    }
    grab_all(session);
    for (int i = 0; i < 3; ++i) {
        const ListingLine& line = session.listing.line_at(i);
        EXPECT_EQ(line.description, line.name == "PLAIN.TXT" ? "** No Description **" : DIZ_TEXT)
            << line.name;
    }
    ScopedEnv off("TARN_KEL_DIZ", "no");
    files_bbs("");
    load();
    ASSERT_EQ(session.listing.count(), 3);
    grab_all(session);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(session.listing.line_at(i).description, "** No Description **");
}

}  // namespace
}  // namespace tk::test
