// How records are stored where the ways of reading them could differ. Each choice keeps the
// stored files as the BBS reads them and lives only here.
#pragma once
#include <cstdint>
#include <string_view>

#include "database/file_record.h"

namespace tk::db {

// A wildcard entry found in its directory is stored as 0x0030 (wildcard, missing) without
// the file bit: a record with the file bit is entered in the name index, and the BBS looks
// names up there to find real files, never patterns. The same holds for any record with the
// wildcard bit when it is written.
constexpr std::uint16_t WILDCARD_ENTRY_FLAGS = REC_WILDCARD | REC_MISSING;
// The files a wildcard entry matches: entries of their own, shown only through the pattern.
constexpr std::uint16_t WILDCARD_MATCH_FLAGS = REC_FILE | REC_MATCH;

// The comment record that gives an empty area a record of its own. Its description length
// is that of the text, as every written record's is; the BBS reads the text by its length
// and needs no zero byte in it.
inline constexpr std::string_view PLACEHOLDER_DESCRIPTION = "-FILE:";

// The flags a record is written with: the editor's tag never reaches a file (the BBS does
// not know the bit), and a wildcard record never claims to be a file entry.
// A name with "?" or "*" is a pattern whatever its flags say (a wildcard entry without
// matches is shown as a missing file).
inline std::uint16_t flags_to_store(std::uint16_t flags, std::string_view name) {
    flags &= static_cast<std::uint16_t>(~REC_TAGGED);
    const bool pattern = name.find_first_of("?*") != std::string_view::npos;
    if ((flags & REC_WILDCARD) || (pattern && (flags & REC_FILE)))
        flags = static_cast<std::uint16_t>((flags & ~REC_FILE) | REC_WILDCARD);
    return flags;
}

}  // namespace tk::db
