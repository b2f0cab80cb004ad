/*
 * Finds the best-named description member of an archive, decodes it in memory and flattens it to
 * one line. archive_description splits on the chosen format: ZIP, modern and most LHA archives go
 * to through_libarchive, which searches and decodes in one pass. For the others FindDescription
 * picks the member during a walk, and its raw bytes are then read at data_at and decoded. Both
 * routes rank names with description_rank and finish in description_text.
 */
#include "archive/description.h"

#include <archive.h>
#include <archive_entry.h>

#include "archive/dispatch.h"
#include "archive/libarchive_feed.h"
#include "archive/lzh_decode.h"
#include "archive/walkers.h"
#include "host/files/dos_case.h"

namespace tk {

namespace {

using Result = ArchiveDescription::Result;

// 2 for FILE_ID.DIZ, 1 for DESC.SDI at the root, 0 for any other name.
int description_rank(const std::string& name, bool nested) {
    // A separator of either kind means a folder, so DOCS/FILE_ID.DIZ ranks 0.
    if (nested || name.find_first_of("/\\") != std::string::npos) return 0;
    std::string upper;
    for (char c : name)
        upper += static_cast<char>(host::upper_key(static_cast<unsigned char>(c)));
    return upper == "FILE_ID.DIZ" ? 2 : upper == "DESC.SDI" ? 1 : 0;
}

ArchiveDescription failed(const std::string& member, const char* why) {
    ArchiveDescription d;
    d.result = Result::failed;
    d.member = member;
    d.why = why;
    return d;
}

// Reads the whole data of the current entry, at most DESCRIPTION_MEMBER_MAX bytes.
bool read_entry(struct archive* a, std::string& bytes) {
    bytes.clear();
    char buffer[8192];
    for (;;) {
        const la_ssize_t got = archive_read_data(a, buffer, sizeof buffer);
        if (got < 0) return false;
        if (got == 0) return true;
        bytes.append(buffer, static_cast<std::size_t>(got));
        // Tested after the append, so on false the caller can tell the cases apart: a size above
        // the limit means too long, anything else a libarchive error.
        if (bytes.size() > DESCRIPTION_MEMBER_MAX) return false;
    }
}

// Calls itself at most once: the second call has zip_streaming, which no longer meets the
// condition for the retry.
ArchiveDescription through_libarchive(const ByteSource& src, archive_detail::Readers readers,
                                      std::size_t longest) {
    archive_detail::Feed feed;
    feed.src = &src;
    const archive_detail::LibArchive a = archive_detail::open_libarchive(feed, readers);
    if (!a) return {};
    ArchiveDescription best;
    int best_rank = 0;
    struct archive_entry* e = nullptr;
    bool any = false;
    for (;;) {
        const int status = archive_read_next_header(a.get(), &e);
        // The end of the archive and a header that cannot be read both end the loop; what was
        // found before stands.
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN) break;
        any = true;
        const char* name = archive_entry_pathname(e);
        const std::string member = name == nullptr ? "" : name;
        const int rank = description_rank(member, false);
        // Only a strictly better name goes on: the first of two equal names wins, and ordinary
        // names (0) stop here. The next header call skips their unread data.
        if (rank <= best_rank) continue;
        if (archive_entry_is_encrypted(e)) {
            best = failed(member, "encrypted");
        } else if (archive_entry_size_is_set(e) &&
                   archive_entry_size(e) > static_cast<la_int64_t>(DESCRIPTION_MEMBER_MAX)) {
            best = failed(member, "larger than 64 KiB");
        } else {
            std::string bytes;
            // An entry need not declare its size, so read_entry holds to the limit again while
            // reading.
            if (!read_entry(a.get(), bytes)) {
                // libarchive names a method it does not decode (PKZIP's shrink, reduce and
                // implode, LHA's lh1) "Unsupported".
                const char* error = archive_error_string(a.get());
                const bool unsupported =
                    error != nullptr && std::string(error).find("nsupported") != std::string::npos;
                best = failed(member, bytes.size() > DESCRIPTION_MEMBER_MAX ? "larger than 64 KiB"
                                      : unsupported                         ? "method not supported"
                                                                            : "does not decode");
            } else {
                best.result = Result::found;
                best.member = member;
                best.text = description_text(bytes, longest);
            }
        }
        // Raised after a failure too: a FILE_ID.DIZ that does not decode replaces a DESC.SDI
        // already found, and the result is then the failure.
        best_rank = rank;
        if (rank == 2) break;
    }
    // A ZIP64 written to a pipe has no ZIP64 end record, and libarchive finds no central
    // directory in it: its local headers are read instead.
    if (!any && readers == archive_detail::Readers::zip)
        return through_libarchive(src, archive_detail::Readers::zip_streaming, longest);
    return best;
}

// The members of a walk with the best description name.
class FindDescription : public MemberVisitor {
  public:
    bool member(const ArchiveMember& m) override {
        const int rank = m.is_member ? description_rank(m.name, m.nested) : 0;
        if (rank > rank_) {
            rank_ = rank;
            found = m;
        }
        // False ends the walk, as nothing outranks 2. A DESC.SDI lets it go on, since a
        // FILE_ID.DIZ may follow.
        return rank_ < 2;
    }
    int rank() const { return rank_; }
    // Holds a member of the archive only once rank() is above 0.
    ArchiveMember found;

  private:
    int rank_ = 0;
};

}  // namespace

std::string description_text(const std::string& bytes, std::size_t longest) {
    std::string text, line;
    // Trims the line at both ends and joins it to the text. An empty line adds nothing, so CR LF
    // pairs and blank lines leave no extra gap: "  Tool " CR LF CR LF " v1" becomes "Tool v1".
    auto flush = [&] {
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        std::size_t start = line.find_first_not_of(' ');
        if (start != std::string::npos) {
            if (!text.empty()) text += ' ';
            text += line.substr(start);
        }
        line.clear();
    };
    for (char c : bytes) {
        // Where char is signed, bytes from 0x80 up would be negative and fail the 0x20 test below.
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '\n' || c == '\r') {
            flush();
        } else if (c == '\t') {
            line += ' ';
        } else if (u >= 0x20 && u != 0x7F) {
            line += c;
        }
    }
    // The last line may have no line end.
    flush();
    if (text.size() > longest) text.resize(longest);
    // The cut can fall just after a joining blank: "ab cd" cut at 3 is "ab ", which becomes "ab".
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

ArchiveDescription archive_description(const ByteSource& src, std::size_t longest) {
    const ArchiveChoice choice = choose_archive_format(src);
    FindDescription find;
    if (choice.format == ArchiveFormat::lharc) {
        // libarchive decodes every LHA method but LHarc 1.x's -lh1-, which is decoded here.
        walk_archive(src, choice.format, find);
        // The walk is needed to learn the member's method. With no description found, or any
        // method but 1, libarchive makes its own search from the start.
        if (find.rank() == 0 || find.found.method_id != 1)
            return through_libarchive(src, archive_detail::Readers::lha, longest);
    }
    switch (choice.format) {
        case ArchiveFormat::none:
            return {};
        case ArchiveFormat::zip:
            return through_libarchive(src, archive_detail::Readers::zip, longest);
        case ArchiveFormat::modern:
            return through_libarchive(src, archive_detail::Readers::modern, longest);
        default:
            break;
    }
    // For LHARC, find is already filled by the walk above.
    if (choice.format != ArchiveFormat::lharc) walk_archive(src, choice.format, find);
    if (find.rank() == 0) return {};
    const ArchiveMember& m = find.found;
    if (m.encrypted) return failed(m.name, "encrypted");
    if (m.length > static_cast<std::int64_t>(DESCRIPTION_MEMBER_MAX))
        return failed(m.name, "larger than 64 KiB");
    // Stored members as they are; ZOO's lh5 and ARJ's methods 1 to 3 through the LZH decoder,
    // ARJ's method 4 and LHARC's -lh1- through their own.
    const bool lh1 = choice.format == ArchiveFormat::lharc;
    // ARC's stored methods are 1 and 2, while the other formats use 0. An LHARC member that gets
    // here has method 1 and goes by lh1 alone.
    const bool stored =
        (choice.format == ArchiveFormat::arc && (m.method_id == 1 || m.method_id == 2)) ||
        (choice.format != ArchiveFormat::arc && !lh1 && m.method_id == 0);
    const bool lzh = (choice.format == ArchiveFormat::zoo && m.method_id == 2) ||
                     (choice.format == ArchiveFormat::arj && m.method_id >= 1 && m.method_id <= 4);
    if (m.data_at < 0 || (!stored && !lzh && !lh1)) return failed(m.name, "method not supported");
    // Tested before the read, so that a damaged size field cannot ask for a huge block: at most
    // 131072 packed bytes are read. A stored member's two sizes must agree, as nothing is
    // unpacked.
    if (m.size > static_cast<std::int64_t>(DESCRIPTION_MEMBER_MAX) * 2 ||
        (stored && m.size != m.length))
        return failed(m.name, "does not decode");
    const std::string data = src.read_at(m.data_at, static_cast<std::size_t>(m.size));
    // A cut archive gives fewer bytes without marking the source failed, so the length is compared
    // as well.
    if (src.failed() || static_cast<std::int64_t>(data.size()) != m.size)
        return failed(m.name, "cannot be read");
    std::string bytes = data;
    if (lh1) {
        // The member's CRC-16 is in its header.
        if (!lh1_decode(data, static_cast<std::size_t>(m.length), bytes) ||
            archive_detail::crc16(bytes) != m.crc)
            return failed(m.name, "does not decode");
    } else if (lzh) {
        const LzhParams params = choice.format == ArchiveFormat::zoo ? LZH_LH5 : LZH_ARJ;
        const std::size_t length = static_cast<std::size_t>(m.length);
        const bool decoded = choice.format == ArchiveFormat::arj && m.method_id == 4
                                 ? arj_fastest_decode(data, length, bytes)
                                 : lzh_decode(data, length, params, bytes);
        if (!decoded) return failed(m.name, "does not decode");
        // ARJ keeps the CRC-32 of the member (its low 16 bits are in the listing).
        if (choice.format == ArchiveFormat::arj && (archive_detail::crc32(bytes) & 0xFFFF) != m.crc)
            return failed(m.name, "does not decode");
    }
    ArchiveDescription d;
    d.result = Result::found;
    d.member = m.name;
    d.text = description_text(bytes, longest);
    return d;
}

}  // namespace tk
