// The member headers of the six archive layouts (ARC/PAK, ZOO, ZIP, LHARC, ARJ, DWC),
// walked straight from the bytes without decompressing anything. The archive viewer and
// the archive-date command share these walkers.
//
// Every walk is bounded: a header that cannot be read whole, an offset that does not move
// forward, a size that reaches outside the archive or a name longer than its field ends
// the walk at that member; the members before it have been handed on.
#pragma once
#include <cstdint>
#include <string>

#include "editor/archive_source.h"

namespace tk {

// Names are cut to this many characters (the rest of a longer name is skipped).
constexpr std::size_t ARCHIVE_NAME_MAX = 79;

struct ArchiveMember {
    std::string name;         // as stored: only ever shown, never used as a path
    std::string method;       // the method text of the listing
    std::int64_t length = 0;  // uncompressed
    std::int64_t size = 0;    // compressed
    std::uint16_t date = 0;   // DOS date and time (local)
    std::uint16_t time = 0;
    std::uint16_t crc = 0;  // the 16-bit value of the CRC column
    // False for a header that is not a member (an ARJ archive's main header): it is not
    // listed and takes no part in the archive date, but counts for paging.
    bool is_member = true;
};

class MemberVisitor {
  public:
    virtual ~MemberVisitor() = default;
    // The format's signature has been found (called once, before the first member).
    virtual void begin() {}
    // One header; false stops the walk.
    virtual bool member(const ArchiveMember& m) = 0;
};

enum class Walk {
    done,        // walked to the end, to a damaged header, or stopped by the visitor
    not_format,  // the bytes do not begin as the format does
};

// ARC/PAK: methods 1 up to `highest_method` are entries (the viewer lists up to 11, the
// archive date counts up to 10).
Walk walk_arc(const ByteSource& src, int highest_method, MemberVisitor& visitor);
// ZOO: not_format unless the header begins "ZOO".
Walk walk_zoo(const ByteSource& src, MemberVisitor& visitor);
// ZIP local headers; the sizes and CRC of members written with a data descriptor come
// from the central directory.
Walk walk_zip(const ByteSource& src, MemberVisitor& visitor);
// LHARC headers of levels 0, 1 and 2; not_format unless the first is "-lh?-".
Walk walk_lharc(const ByteSource& src, MemberVisitor& visitor);
// ARJ: the first header is the archive's main header (not a member).
Walk walk_arj(const ByteSource& src, MemberVisitor& visitor);
// DWC: the directory before the trailer at the end; not_format without a trailer.
Walk walk_dwc(const ByteSource& src, MemberVisitor& visitor);

// The walkers' shared pieces.
namespace archive_detail {

// A zero-terminated name in `field`, cut to ARCHIVE_NAME_MAX characters.
std::string field_name(std::string_view field);
// A DOS stamp from a Unix time, in local time.
void unix_to_dos(std::uint32_t unix_time, std::uint16_t& date, std::uint16_t& time);

}  // namespace archive_detail

}  // namespace tk
