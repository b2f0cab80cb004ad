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

class ModernWalk {
  public:
    archive_detail::Feed feed;
    archive_detail::LibArchive a;
    struct archive_entry* entry = nullptr;
    int status = ARCHIVE_EOF;
};

std::shared_ptr<ModernWalk> begin_modern(const ByteSource& src) {
    auto begun = std::make_shared<ModernWalk>();
    begun->feed.src = &src;
    begun->a = archive_detail::open_libarchive(begun->feed, archive_detail::Readers::modern);
    if (!begun->a) return nullptr;
    begun->status = archive_read_next_header(begun->a.get(), &begun->entry);
    if (begun->status != ARCHIVE_OK && begun->status != ARCHIVE_WARN &&
        begun->status != ARCHIVE_EOF)
        return nullptr;
    return begun;
}

bool modern_has_member(const ModernWalk& begun) {
    return begun.status == ARCHIVE_OK || begun.status == ARCHIVE_WARN;
}

Walk walk_modern(ModernWalk& begun, MemberVisitor& visitor) {
    struct archive* a = begun.a.get();
    if (a == nullptr) return Walk::not_format;  // walked before
    const char* format = archive_format_name(a);
    visitor.named(format == nullptr ? "" : format);
    visitor.begin();
    int status = begun.status;
    struct archive_entry* e = begun.entry;
    // libarchive hands an ISO 9660 image's root folder on as ".", dated when the image was
    // made: it is no member (lsar does not list it) and must not date the archive.
    const bool iso = (archive_format(a) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_ISO9660;
    while (status == ARCHIVE_OK || status == ARCHIVE_WARN) {
        ArchiveMember m;
        m.name = entry_name(e);
        if (iso && m.name == ".") {
            status = archive_read_next_header(a, &e);
            continue;
        }
        m.length = archive_entry_size_is_set(e) ? archive_entry_size(e) : 0;
        if (archive_entry_mtime_is_set(e))
            archive_detail::unix_to_member(archive_entry_mtime(e), m);
        m.sized = false;
        if (!visitor.member(m)) break;
        status = archive_read_next_header(a, &e);
    }
    begun.a.reset();
    begun.entry = nullptr;
    return Walk::done;
}

Walk walk_modern(const ByteSource& src, MemberVisitor& visitor) {
    const std::shared_ptr<ModernWalk> begun = begin_modern(src);
    return begun ? walk_modern(*begun, visitor) : Walk::not_format;
}

}  // namespace tk
