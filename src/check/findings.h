// What a check of the file base finds, and the two ways it is written: a report for the
// sysop grouped by area, and one JSON object a line for scripts.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace tk::check {

struct Finding {
    std::string kind;     // lower case with dashes: "missing-file", "orphan", ...
    int area = 0;         // 0 when it concerns no one area (across areas, the whole database)
    std::string name;     // the file name concerned, if any (bytes as stored: CP437)
    std::string path;     // where, as the area files give it (DOS form), if anywhere
    std::string details;  // one sentence; names and texts in it are bytes as stored
};

struct CheckTotals {
    int areas = 0;          // areas looked at
    long entries = 0;       // file entries read
    long files = 0;         // files seen in the areas' folders
    long hashed_files = 0;  // files whose content was read
    long long hashed_bytes = 0;
};

// A CP437 text as JSON string contents: quotes, backslashes and control bytes escaped, every
// other byte as the UTF-8 form of its CP437 character.
std::string json_escaped(std::string_view cp437);
// The JSON object of one finding, without a line end.
std::string finding_json(const Finding& finding);

// A CP437 text as it may go to a terminal: control bytes (also ESC and DEL) shown as "^X" or
// "\xNN", every other byte as the UTF-8 form of its CP437 character, so that nothing read
// from a file can steer the terminal.
std::string shown_text(std::string_view cp437);

// Writes the findings: per area in area order (those of area 0 after them), then the totals.
void write_report(std::FILE* out, const std::vector<Finding>& findings, const CheckTotals& totals);
// One JSON line per finding.
void write_json(std::FILE* out, const std::vector<Finding>& findings);

}  // namespace tk::check
