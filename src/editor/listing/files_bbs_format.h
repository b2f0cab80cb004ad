// The text format of FILES.BBS: how one text line is cleaned, classified and split into a
// file entry, and how listing lines are written back.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/listing/listing_line.h"

namespace tk {

// Longest piece of a text line taken as one listing line; a longer line gives several.
constexpr std::size_t FILES_BBS_PIECE = 511;

// Splits one text line (without its line end) into the pieces read as listing lines.
std::vector<std::string_view> files_bbs_pieces(std::string_view text_line);

// Cuts at the first line feed, turns the first ^Z into a space and removes trailing
// spaces, tabs and line feeds (the first character always stays).
std::string clean_files_bbs_line(std::string_view piece);

struct ParsedLine {
    std::uint16_t flags = 0;  // LINE_COMMENT (+ LINE_CTRL), or LINE_FILE for an entry
    std::string name;         // entries: upper case, whole first word
    std::string text;         // the comment text, or the entry's description
};

// Classifies a cleaned line. `trim_width` > 0 cuts an entry's description to that width.
// It differs from the list generator's reader (listgen/files_bbs_reader.cpp) because the
// editor must write every line back: "@" and one-character lines stay as comments here.
ParsedLine parse_files_bbs_line(std::string_view cleaned, std::size_t trim_width);

bool has_wildcard(std::string_view name);

// The line as written to FILES.BBS, with its line feed; empty for lines that are never
// written (orphans and wildcard matches).
std::string files_bbs_text(const ListingLine& line);
// The same text as it goes on disk, every line feed as CR LF, added to the end of `out`.
void append_files_bbs_bytes(std::string& out, const ListingLine& line);

}  // namespace tk
