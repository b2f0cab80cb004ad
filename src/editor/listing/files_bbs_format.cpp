/*
 * Turns raw listing text into comment and entry lines, and listing lines back into text. Reading
 * goes in steps: a text line is split into pieces, each piece is cleaned, then classified and cut
 * into name and description. Writing has two forms that must agree on padding and on the lines
 * they leave out: a string with a bare line feed, and bytes appended with CR LF. Nothing is kept
 * between calls.
 */
#include "editor/listing/files_bbs_format.h"

#include <cctype>
#include <cstdio>

#include "host/files/dos_case.h"
#include "term/screen_text.h"

namespace tk {

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// What separates an entry's name from its description (a lone CR or a form feed as well).
bool is_space(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool is_control(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

}  // namespace

std::vector<std::string_view> files_bbs_pieces(std::string_view text_line) {
    std::vector<std::string_view> pieces;
    // The body runs before the test, so an empty line still gives one empty piece and is not lost;
    // 1100 characters give pieces of 511, 511 and 78.
    do {
        pieces.push_back(text_line.substr(0, FILES_BBS_PIECE));
        text_line.remove_prefix(pieces.back().size());
    } while (!text_line.empty());
    return pieces;
}

std::string clean_files_bbs_line(std::string_view piece) {
    std::string line(piece.substr(0, piece.find('\n')));
    if (auto z = line.find('\x1a'); z != std::string::npos) line[z] = ' ';
    trim_end(line);
    return line;
}

ParsedLine parse_files_bbs_line(std::string_view line, std::size_t trim_width) {
    ParsedLine out;
    out.flags = LINE_COMMENT;
    if (line.empty()) return out;
    unsigned char first = static_cast<unsigned char>(line[0]);
    if (first == '\n' || first == '\r') {
        out.text = " ";
        return out;
    }
    out.text.assign(line);
    // The blank test has to come before the control test: a tab is below 0x20 and would otherwise
    // get LINE_CTRL.
    if (line.size() < 2 || first == '@' || first == '-' || is_blank(line[0])) return out;
    if (is_control(first)) {
        out.flags |= LINE_CTRL;
        return out;
    }

    std::size_t name_end = 1;
    while (name_end < line.size() && !is_space(line[name_end]))
        ++name_end;
    // For "README.TXT  Read me" name_end stops at 10 and desc at 12, so the gap between them is
    // dropped.
    std::size_t desc = name_end;
    while (desc < line.size() && is_space(line[desc]))
        ++desc;
    out.flags = LINE_FILE;
    out.name.assign(line.substr(0, name_end));
    out.name = host::upper_ascii(out.name);
    out.text.assign(line.substr(desc));
    if (trim_width > 0 && out.text.size() > trim_width) out.text.resize(trim_width);
    return out;
}

bool has_wildcard(std::string_view name) {
    return name.find_first_of("*?") != name.npos;
}

std::string files_bbs_text(const ListingLine& line) {
    if (line.has(LINE_ORPHAN | LINE_MATCH)) return {};
    if (!line.is_file()) return line.description + '\n';
    std::string out = line.name;
    if (out.size() < LINE_NAME_WIDTH) out.resize(LINE_NAME_WIDTH, ' ');
    return out + ' ' + line.description + '\n';
}

namespace {
void append_with_crlf(std::string& out, std::string_view text) {
    for (std::size_t lf; (lf = text.find('\n')) != std::string_view::npos;) {
        out.append(text.substr(0, lf)).append("\r\n");
        text.remove_prefix(lf + 1);
    }
    out.append(text);
}
}  // namespace

void append_files_bbs_bytes(std::string& out, const ListingLine& line) {
    if (line.has(LINE_ORPHAN | LINE_MATCH)) return;
    if (line.is_file()) {
        append_with_crlf(out, line.name);
        // The padding is counted from the name, since `out` may already hold earlier lines; a name
        // wider than the column is not cut.
        if (line.name.size() < LINE_NAME_WIDTH) out.append(LINE_NAME_WIDTH - line.name.size(), ' ');
        out += ' ';
    }
    append_with_crlf(out, line.description);
    out.append("\r\n");
}

}  // namespace tk
