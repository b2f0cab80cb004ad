// The description an archive carries for itself: its FILE_ID.DIZ (any case, at the
// archive's root) or else its DESC.SDI, as one line of text.
//
// The member is read into memory, never to a disk: through libarchive for what it decodes
// (ZIP, LHA, RAR, 7z, CAB, tar, ISO), directly for a stored member of ARC/PAK, ZOO, ARJ or
// DWC. A member larger than DESCRIPTION_MEMBER_MAX, an encrypted one, one of a method that is
// not decoded here, or one that does not decode gives no description, and `why` says which.
#pragma once
#include <cstddef>
#include <string>

#include "archive/byte_source.h"

namespace tk {

constexpr std::size_t DESCRIPTION_MEMBER_MAX = 64 * 1024;

struct ArchiveDescription {
    enum class Result { none, found, failed };
    Result result = Result::none;
    std::string member;  // the member's name as stored (found and failed)
    std::string text;    // found: the text, at most `longest` characters
    std::string why;     // failed
};

ArchiveDescription archive_description(const ByteSource& src, std::size_t longest);

// The member's bytes as a description: lines joined with one blank, control codes and the
// blanks at the ends of lines left out, cut at `longest` characters (CP437 kept as it is).
std::string description_text(const std::string& bytes, std::size_t longest);

}  // namespace tk
