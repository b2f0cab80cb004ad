// The formats of today through libarchive: its readers for 7z, RAR 4 and 5, tar, CAB and
// ISO 9660, with the gzip, bzip2, xz, lzma and zstd filters in front (those built into the
// library; none runs an outside program). The bytes come from the ByteSource, read forward
// in blocks, with seeks where a reader asks for them (7z and ISO read their directories
// first). Nothing is extracted: a member's data is skipped, which for a solid 7z or RAR
// means decoded and dropped, as libarchive does for any listing.
#include <archive.h>
#include <archive_entry.h>

#include <cstdio>
#include <memory>

#include "archive/walkers.h"

namespace tk {

namespace {

constexpr std::size_t BLOCK = 64 * 1024;

struct Feed {
    const ByteSource* src = nullptr;
    std::int64_t pos = 0;
    std::string block;
};

la_ssize_t read_block(struct archive* a, void* data, const void** buffer) {
    Feed& feed = *static_cast<Feed*>(data);
    feed.block = feed.src->read_at(feed.pos, BLOCK);
    if (feed.src->failed()) {
        archive_set_error(a, EIO, "read failed");
        return -1;
    }
    feed.pos += static_cast<std::int64_t>(feed.block.size());
    *buffer = feed.block.data();
    return static_cast<la_ssize_t>(feed.block.size());
}

la_int64_t skip_bytes(struct archive*, void* data, la_int64_t request) {
    Feed& feed = *static_cast<Feed*>(data);
    const std::int64_t left = feed.src->size() - feed.pos;
    const std::int64_t skipped = request < left ? request : left;
    if (skipped <= 0) return 0;
    feed.pos += skipped;
    return skipped;
}

la_int64_t seek_to(struct archive*, void* data, la_int64_t offset, int whence) {
    Feed& feed = *static_cast<Feed*>(data);
    std::int64_t to = offset;
    if (whence == SEEK_CUR) to += feed.pos;
    if (whence == SEEK_END) to += feed.src->size();
    if (to < 0) return ARCHIVE_FATAL;
    feed.pos = to;
    return to;
}

struct ArchiveFree {
    void operator()(struct archive* a) const { archive_read_free(a); }
};

std::string entry_name(struct archive_entry* e) {
    const char* name = archive_entry_pathname(e);
    if (name == nullptr) name = archive_entry_pathname_utf8(e);
    return archive_detail::field_name(name == nullptr ? "" : name);
}

}  // namespace

Walk walk_modern(const ByteSource& src, MemberVisitor& visitor) {
    std::unique_ptr<struct archive, ArchiveFree> a(archive_read_new());
    if (!a) return Walk::not_format;
    archive_read_support_format_7zip(a.get());
    archive_read_support_format_rar(a.get());
    archive_read_support_format_rar5(a.get());
    archive_read_support_format_tar(a.get());
    archive_read_support_format_cab(a.get());
    archive_read_support_format_iso9660(a.get());
    archive_read_support_filter_gzip(a.get());
    archive_read_support_filter_bzip2(a.get());
    archive_read_support_filter_xz(a.get());
    archive_read_support_filter_lzma(a.get());
    archive_read_support_filter_zstd(a.get());
    Feed feed;
    feed.src = &src;
    archive_read_set_callback_data(a.get(), &feed);
    archive_read_set_read_callback(a.get(), read_block);
    archive_read_set_skip_callback(a.get(), skip_bytes);
    archive_read_set_seek_callback(a.get(), seek_to);
    if (archive_read_open1(a.get()) != ARCHIVE_OK) return Walk::not_format;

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
