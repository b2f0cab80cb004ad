/*
 * Turns findings into text in two forms: a report with a heading per area and closing totals, or
 * one JSON object a line. Both writers take the same list and leave it unchanged. Names, paths and
 * details are stored as CP437, so each form has its own escaping step, shown_text or json_escaped;
 * both write bytes from 0x80 up as UTF-8 and differ in how they show control bytes.
 */
#include "check/findings.h"

#include <algorithm>
#include <map>

#include "host/cp437.h"

namespace tk::check {

std::string json_escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (const char ch : text) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the test for
        // control bytes, hence the cast.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    static const char hex[] = "0123456789abcdef";
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 0xF];
                } else if (c < 0x80) {
                    out += ch;
                } else {
                    out += host::cp437_utf8(c);
                }
        }
    }
    return out;
}

std::string finding_json(const Finding& f) {
    std::string out = "{\"kind\":\"" + json_escaped(f.kind) +
                      "\",\"area\":" + std::to_string(f.area) + ",\"name\":\"" +
                      json_escaped(f.name) + "\",\"path\":\"" + json_escaped(f.path) +
                      "\",\"details\":\"" + json_escaped(f.details) + "\"}";
    return out;
}

std::string shown_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20) {
            out += '^';
            // Adding 0x40 gives the caret letter: ESC, 0x1B, becomes 0x5B and shows as "^[". A
            // line feed shows as "^J", so it cannot break a finding's line.
            out += static_cast<char>(c + 0x40);
        } else if (c == 0x7F) {
            // DEL plus 0x40 would be 0xBF, which is no ASCII character, so it has a form of its
            // own.
            out += "\\x7F";
        } else if (c < 0x80) {
            out += ch;
        } else {
            out += host::cp437_utf8(c);
        }
    }
    return out;
}

namespace {

// Area 0 (findings across areas or of the whole database) goes last.
int report_order(int area) {
    // 0x10000 is 65536, so area 0 sorts after every area with a lower number.
    return area == 0 ? 0x10000 : area;
}

}  // namespace

void write_report(std::FILE* out, const std::vector<Finding>& findings, const CheckTotals& totals) {
    std::vector<const Finding*> sorted;
    sorted.reserve(findings.size());
    for (const Finding& f : findings)
        sorted.push_back(&f);
    // The sort is stable: within one area the findings keep the order in which they were added.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Finding* a, const Finding* b) {
        return report_order(a->area) < report_order(b->area);
    });
    std::map<std::string, long> per_kind;
    // Starts at a value other than 0, so that a report holding only area 0 findings still gets its
    // heading.
    int heading = -1;
    for (const Finding* f : sorted) {
        if (f->area != heading) {
            heading = f->area;
            if (heading == 0)
                std::fprintf(out, "\nAcross areas and the files database\n");
            else
                std::fprintf(out, "\nArea %d\n", heading);
        }
        std::string line = "  " + f->kind;
        if (!f->name.empty()) line += "  " + shown_text(f->name);
        if (!f->details.empty()) line += ": " + shown_text(f->details);
        if (!f->path.empty()) line += " (" + shown_text(f->path) + ")";
        std::fprintf(out, "%s\n", line.c_str());
        ++per_kind[f->kind];
    }
    std::fprintf(out,
                 "\n%d areas, %ld entries, %ld files; %ld files (%lld bytes) compared by "
                 "content\n",
                 totals.areas, totals.entries, totals.files, totals.hashed_files,
                 totals.hashed_bytes);
    if (findings.empty()) {
        std::fprintf(out, "Nothing found.\n");
        return;
    }
    // The map is ordered by kind, so the counts come alphabetically, as in "3 findings:
    // missing-file 2; orphan 1;".
    std::fprintf(out, "%zu findings:", findings.size());
    for (const auto& [kind, count] : per_kind)
        std::fprintf(out, " %s %ld;", kind.c_str(), count);
    std::fprintf(out, "\n");
}

void write_json(std::FILE* out, const std::vector<Finding>& findings) {
    // No totals are written here, and an empty list gives empty output.
    for (const Finding& f : findings)
        std::fprintf(out, "%s\n", finding_json(f).c_str());
}

}  // namespace tk::check
