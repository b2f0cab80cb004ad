// libarchive reading from a ByteSource: the bytes read forward in blocks, with skips and
// seeks where a reader asks for them (7z, ZIP and ISO read their directories first). Only
// the readers named and libarchive's built-in filters (gzip, bzip2, xz, lzma, zstd) are
// enabled: no outside program is ever run.
#pragma once
#include <archive.h>

#include <cstdint>
#include <memory>
#include <string>

#include "archive/byte_source.h"

namespace tk::archive_detail {

struct Feed {
    const ByteSource* src = nullptr;
    std::int64_t pos = 0;
    std::string block;
};

struct ArchiveFree {
    void operator()(struct archive* a) const { archive_read_free(a); }
};
using LibArchive = std::unique_ptr<struct archive, ArchiveFree>;

enum class Readers {
    modern,         // 7z, RAR 4 and 5, tar, CAB, ISO 9660
    zip,            // ZIP alone, through its central directory (for decoding members)
    zip_streaming,  // ZIP alone, from its local headers on
    lha             // LHA alone (for decoding members)
};

// Opened on `feed` (which must outlive it); null when libarchive takes the bytes for none
// of the readers.
LibArchive open_libarchive(Feed& feed, Readers readers);

}  // namespace tk::archive_detail
