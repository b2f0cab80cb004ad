// The two forms findings are written in: JSON strings and the report's text, for names and
// descriptions that are bytes from the files (CP437, control bytes).
#include "check/findings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace tk::check {
namespace {

TEST(CheckFindings, TextsFromFilesAreEscapedForJsonAndForTheTerminal) {
    struct Case {
        std::string bytes, json, shown;
    };
    const Case cases[] = {
        {"PLAIN.ZIP", "PLAIN.ZIP", "PLAIN.ZIP"},
        {"say \"hi\" \\ there", "say \\\"hi\\\" \\\\ there", "say \"hi\" \\ there"},
        {"\x1B[2J\x07", "\\u001b[2J\\u0007", "^[[2J^G"},
        {"tab\there\r\n", "tab\\there\\r\\n", "tab^Ihere^M^J"},
        {"\x7F", "\\u007f", "\\x7F"},
        // CP437: box corner, a-umlaut; 0x9B would be a C1 CSI if passed on as a byte.
        {"\xC9\x84\x9B", "\xE2\x95\x94\xC3\xA4\xC2\xA2", "\xE2\x95\x94\xC3\xA4\xC2\xA2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(json_escaped(c.bytes), c.json) << c.bytes;
        EXPECT_EQ(shown_text(c.bytes), c.shown) << c.bytes;
    }
}

TEST(CheckFindings, TheReportGroupsByAreaThenAcrossAreasThenTotals) {
    const std::vector<Finding> findings = {
        {"same-content", 0, "A.ZIP", "C:\\ONE\\A.ZIP", "the same 3 bytes in 2 places"},
        {"orphan", 3, "B.ZIP", "C:\\THREE\\B.ZIP", "no entry"},
        {"missing-file", 1, "C.ZIP", "C:\\ONE\\C.ZIP", "not there \x1B[5m"},
        {"orphan", 1, "D.ZIP", "C:\\ONE\\D.ZIP", "no entry"},
    };
    CheckTotals totals;
    totals.areas = 2;
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    ASSERT_NE(out, nullptr);
    write_report(out, findings, totals);
    std::fclose(out);
    const std::string report(text, size);
    std::free(text);
    const auto at = [&](const std::string& s) { return report.find(s); };
    ASSERT_NE(at("Area 1\n"), std::string::npos) << report;
    EXPECT_LT(at("Area 1\n"), at("C.ZIP"));
    EXPECT_LT(at("C.ZIP"), at("D.ZIP"));
    EXPECT_LT(at("D.ZIP"), at("Area 3\n"));
    EXPECT_LT(at("Area 3\n"), at("Across areas"));
    EXPECT_LT(at("Across areas"), at("A.ZIP"));
    EXPECT_LT(at("A.ZIP"), at("4 findings"));
    EXPECT_EQ(report.find('\x1B'), std::string::npos) << "a control byte reached the report";
    EXPECT_NE(at("not there ^[[5m"), std::string::npos) << report;
}

}  // namespace
}  // namespace tk::check
