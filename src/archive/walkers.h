// The member headers of the six archive layouts (ARC/PAK, ZOO, ZIP, LHARC, ARJ, DWC),
// walked straight from the bytes without decompressing anything, and the formats of today
// (7z, RAR, tar, CAB, ISO 9660) walked through libarchive. The archive viewer and the
// archive-date command share these walkers (archive/dispatch.h chooses one).
//
// Every walk is bounded: a header that cannot be read whole, an offset that does not move
// forward, a size that reaches outside the archive or a name longer than its field ends
// the walk at that member; the members before it have been handed on.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "archive/byte_source.h"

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
    // The exact second of the time, where the format keeps one (a DOS time holds even
    // seconds only); -1 otherwise.
    int second = -1;
    // False where the format gives no method, compressed size or CRC per member (the
    // formats read through libarchive): those columns stay blank.
    bool sized = true;
    // Where the member's data begins and the format's number of its method, for the readers
    // of ARC, ZOO, ARJ, DWC and LHARC (the digit of "-lh?-"; read for FILE_ID.DIZ); -1
    // otherwise.
    std::int64_t data_at = -1;
    int method_id = -1;
    bool encrypted = false;
    // The member lies in a folder of the archive (ARJ shows the name without it).
    bool nested = false;
    // False for a header that is not a member (an ARJ archive's main header): it is not
    // listed and takes no part in the archive date, but counts for paging.
    bool is_member = true;
};

class MemberVisitor {
  public:
    virtual ~MemberVisitor() = default;
    // The format's signature has been found (called once, before the first member).
    virtual void begin() {}
    // The format's name as its reader knows it (the libarchive walk only, before begin()).
    virtual void named(const std::string& /*format*/) {}
    // One header; false stops the walk.
    virtual bool member(const ArchiveMember& m) = 0;
};

enum class Walk {
    done,        // walked to the end, to a damaged header, or stopped by the visitor
    not_format,  // the bytes do not begin as the format does
};

// ARC/PAK: methods 1 up to `highest_method` are entries (ARC_HIGHEST_METHOD for the
// viewer and the archive date alike).
constexpr int ARC_HIGHEST_METHOD = 11;
Walk walk_arc(const ByteSource& src, int highest_method, MemberVisitor& visitor);
// ZOO: not_format unless the header begins "ZOO".
Walk walk_zoo(const ByteSource& src, MemberVisitor& visitor);
// ZIP local headers; the sizes and CRC of members written with a data descriptor come
// from the central directory.
Walk walk_zip(const ByteSource& src, MemberVisitor& visitor);
// LHARC headers of levels 0 to 3; not_format unless the first header's method field is
// one lharc_method() takes.
Walk walk_lharc(const ByteSource& src, MemberVisitor& visitor);
// True for an LHA method field ("-lh?-", "-lz4-", "-lz5-", "-lzs-"; 5 bytes).
[[nodiscard]] bool lharc_method(std::string_view field);
// ARJ: the first header is the archive's main header (not a member).
Walk walk_arj(const ByteSource& src, MemberVisitor& visitor);
// DWC: the directory before the trailer at the end; not_format without a trailer.
Walk walk_dwc(const ByteSource& src, MemberVisitor& visitor);
// 7z, RAR 4 and 5, tar (plain, gzip, bzip2, xz, zstd), CAB and ISO 9660 through libarchive;
// not_format when libarchive takes the bytes for none of them. The format's name (from
// libarchive) goes to the visitor's named() before begin().
Walk walk_modern(const ByteSource& src, MemberVisitor& visitor);
// The same walk in two steps, so that the reader choice's look at the first header is not
// done again: begin_modern opens libarchive on `src` (which must outlive the walk) and reads
// the first header, or gives null where walk_modern gives not_format; the walk then goes on
// from that header (once).
class ModernWalk;
std::shared_ptr<ModernWalk> begin_modern(const ByteSource& src);
bool modern_has_member(const ModernWalk& begun);
Walk walk_modern(ModernWalk& begun, MemberVisitor& visitor);

// The walkers' shared pieces.
namespace archive_detail {

// A zero-terminated name in `field`, cut to ARCHIVE_NAME_MAX characters.
std::string field_name(std::string_view field);
// A DOS stamp from a Unix time, in local time.
void unix_to_dos(std::uint32_t unix_time, std::uint16_t& date, std::uint16_t& time);
// The CRC-32 of ZIP and ARJ.
std::uint32_t crc32(std::string_view bytes);
// The CRC-16 of ARC, ZOO and LHARC (polynomial 0xA001, from 0).
std::uint16_t crc16(std::string_view bytes);
// The same for a member, with the exact second kept.
void unix_to_member(std::int64_t unix_time, ArchiveMember& m);

}  // namespace archive_detail

}  // namespace tk
