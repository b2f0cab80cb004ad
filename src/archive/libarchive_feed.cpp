/*
 * Opens a libarchive reader on a Feed through three callbacks that share feed.pos. read_block
 * moves it on by what it got, skip_bytes moves it without reading and seek_to sets it outright, so
 * the next block comes from wherever the last of them left it. open_libarchive enables the readers
 * and hooks up the callbacks before it opens, because opening already reads through them to
 * recognise the format.
 */
#include "archive/libarchive_feed.h"

#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace tk::archive_detail {

namespace {

constexpr std::size_t BLOCK = 16 * 1024;

// libarchive's ZIP, LHA and CAB readers turn DOS times into times with mktime, and with TZ
// unset the C library looks at /etc/localtime again on every mktime (three calls of stat
// per ZIP member). The same zone named in TZ, once, is read once.
void name_the_local_zone() {
    // The static's initialiser runs once, even when several threads arrive together; a TZ already
    // set is kept.
    static const bool named = [] {
        if (std::getenv("TZ") == nullptr) ::setenv("TZ", ":/etc/localtime", 0);
        ::tzset();
        return true;
    }();
    (void)named;
}

la_ssize_t read_block(struct archive* a, void* data, const void** buffer) {
    Feed& feed = *static_cast<Feed*>(data);
    // The block is kept in the Feed because libarchive goes on using the buffer after this
    // returns. An empty block makes the result 0, which libarchive takes as the end of the input.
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
    // A skip stops at the end: at 90000 of 100000 bytes, a request for 16384 moves 10000.
    // libarchive reads through whatever a skip leaves over, so 0 is a valid answer.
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

}  // namespace

LibArchive open_libarchive(Feed& feed, Readers readers) {
    name_the_local_zone();
    LibArchive a(archive_read_new());
    if (!a) return a;
    if (readers == Readers::zip) {
        archive_read_support_format_zip_seekable(a.get());
    } else if (readers == Readers::zip_streaming) {
        archive_read_support_format_zip_streamable(a.get());
    } else if (readers == Readers::lha) {
        archive_read_support_format_lha(a.get());
    } else {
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
    }
    archive_read_set_callback_data(a.get(), &feed);
    archive_read_set_read_callback(a.get(), read_block);
    archive_read_set_skip_callback(a.get(), skip_bytes);
    archive_read_set_seek_callback(a.get(), seek_to);
    // The reset frees the reader and leaves the null that callers test for.
    if (archive_read_open1(a.get()) != ARCHIVE_OK) a.reset();
    return a;
}

}  // namespace tk::archive_detail
