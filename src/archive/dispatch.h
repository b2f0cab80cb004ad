// Which reader walks an archive, for the viewer and the archive date alike.
//
// An LHA method field at offset 2 ("-lh?-", "-lz4-", "-lz5-", "-lzs-") decides first,
// whatever the first byte (an LHA header's first byte is its size, and may be any of the
// bytes below). Otherwise the first byte chooses (a lower-case letter taken in upper case):
// 0x1A ARC/PAK, "P" ZIP, "Z" ZOO, "`" ARJ. When that reader finds no member, LHARC, DWC and
// the formats read through libarchive are tried in turn; the first that finds a member
// walks the archive. When none does, the first reader's empty walk stands (an ARC, ZIP or
// ARJ without members lists nothing).
#pragma once
#include <memory>
#include <string>

#include "archive/byte_source.h"
#include "archive/walkers.h"
#include "host/dos_time.h"

namespace tk {

enum class ArchiveFormat { none, arc, zoo, zip, lharc, arj, dwc, modern };

struct ArchiveChoice {
    ArchiveFormat format = ArchiveFormat::none;
    // The reader the first byte chose was ZOO, and the bytes do not begin "ZOO".
    bool zoo_signature_missing = false;
    // For modern: the libarchive walk the choice began (its first header read), which
    // walk_chosen goes on with.
    std::shared_ptr<ModernWalk> modern;
};

ArchiveChoice choose_archive_format(const ByteSource& src);

// The format's own name for the viewer's heading ("ARC/PAK", "ZOO", "ZIP", "LHARC", "ARJ",
// "DWC"); "" for modern (libarchive names it through MemberVisitor::named) and none.
const char* archive_format_name(ArchiveFormat format);

// The chosen format's walk; not_format for none.
Walk walk_archive(const ByteSource& src, ArchiveFormat format, MemberVisitor& visitor);
// The same for the choice made on `src`, going on with the libarchive walk it began (the
// directory of a 7z or ISO is read once). A second call walks from the start again.
Walk walk_chosen(const ByteSource& src, ArchiveChoice& choice, MemberVisitor& visitor);

// The newest (date, time) of the archive's members; false when no reader finds a member
// or a read of the archive failed (errno tells).
[[nodiscard]] bool newest_member_stamp(const ByteSource& src, host::DosStamp& newest);

}  // namespace tk
