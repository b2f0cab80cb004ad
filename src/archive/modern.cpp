// The formats of today through libarchive (archive/libarchive_feed.h). Nothing is
// extracted: a member's data is skipped, which for a solid 7z or RAR means decoded and
// dropped, as libarchive does for any listing.
#include <archive.h>
#include <archive_entry.h>

#include "archive/libarchive_feed.h"
#include "archive/walkers.h"

namespace tk {

namespace {

std::string entry_name(struct archive_entry* e) {
    const char* name = archive_entry_pathname(e);
    if (name == nullptr) name = archive_entry_pathname_utf8(e);
    return archive_detail::field_name(name == nullptr ? "" : name);
}

}  // namespace

Walk walk_modern(const ByteSource& src, MemberVisitor& visitor) {
    archive_detail::Feed feed;
    feed.src = &src;
    const archive_detail::LibArchive a =
        archive_detail::open_libarchive(feed, archive_detail::Readers::modern);
    if (!a) return Walk::not_format;

    struct archive_entry* e = nullptr;
    int status = archive_read_next_header(a.get(), &e);
    if (status != ARCHIVE_OK && status != ARCHIVE_WARN && status != ARCHIVE_EOF)
        return Walk::not_format;
    const char* format = archive_format_name(a.get());
    visitor.named(format == nullptr ? "" : format);
    visitor.begin();
    while (status == ARCHIVE_OK || status == ARCHIVE_WARN) {
        ArchiveMember m;
        m.name = entry_name(e);
        m.length = archive_entry_size_is_set(e) ? archive_entry_size(e) : 0;
        if (archive_entry_mtime_is_set(e))
            archive_detail::unix_to_member(archive_entry_mtime(e), m);
        m.sized = false;
        if (!visitor.member(m)) break;
        status = archive_read_next_header(a.get(), &e);
    }
    return Walk::done;
}

}  // namespace tk
