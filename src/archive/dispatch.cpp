/*
 * Decides which reader suits an archive and runs it for a visitor. choose_archive_format orders
 * the readers by the first seven bytes and probes them until one finds a member; walk_chosen then
 * walks with the caller's visitor, and newest_member_stamp does both in turn. Visitors steer a
 * walk by their return value, false ending it. A modern choice carries its begun walk, which
 * walk_chosen takes out, so that call changes the choice.
 */
#include "archive/dispatch.h"

#include <vector>

#include "host/files/dos_case.h"

namespace tk {

namespace {

// Stops at the first member.
class FirstMember : public MemberVisitor {
  public:
    bool member(const ArchiveMember& m) override {
        if (!m.is_member) return true;
        found = true;
        return false;
    }
    bool found = false;
};

// Sees the whole archive, as members need not be in date order. DOS dates and times hold their
// larger units in the higher bits, so plain comparison orders them.
class NewestMember : public MemberVisitor {
  public:
    bool member(const ArchiveMember& m) override {
        if (!m.is_member) return true;
        // Without the test of found, a first member with a zero stamp would not count as newer
        // than the initial value.
        if (!found || m.date > newest.date || (m.date == newest.date && m.time > newest.time)) {
            newest.date = m.date;
            newest.time = m.time;
        }
        found = true;
        return true;
    }
    bool found = false;
    host::DosStamp newest;
};

ArchiveFormat by_first_byte(unsigned char first) {
    switch (host::upper_key(first)) {
        case 0x1A:
            return ArchiveFormat::arc;
        case 'P':
            return ArchiveFormat::zip;
        case 'Z':
            return ArchiveFormat::zoo;
        case '`':
            return ArchiveFormat::arj;
        default:
            return ArchiveFormat::none;
    }
}

}  // namespace

const char* archive_format_name(ArchiveFormat format) {
    switch (format) {
        case ArchiveFormat::arc:
            return "ARC/PAK";
        case ArchiveFormat::zoo:
            return "ZOO";
        case ArchiveFormat::zip:
            return "ZIP";
        case ArchiveFormat::lharc:
            return "LHARC";
        case ArchiveFormat::arj:
            return "ARJ";
        case ArchiveFormat::dwc:
            return "DWC";
        default:
            return "";
    }
}

Walk walk_archive(const ByteSource& src, ArchiveFormat format, MemberVisitor& visitor) {
    switch (format) {
        case ArchiveFormat::arc:
            return walk_arc(src, ARC_HIGHEST_METHOD, visitor);
        case ArchiveFormat::zoo:
            return walk_zoo(src, visitor);
        case ArchiveFormat::zip:
            return walk_zip(src, visitor);
        case ArchiveFormat::lharc:
            return walk_lharc(src, visitor);
        case ArchiveFormat::arj:
            return walk_arj(src, visitor);
        case ArchiveFormat::dwc:
            return walk_dwc(src, visitor);
        case ArchiveFormat::modern:
            return walk_modern(src, visitor);
        case ArchiveFormat::none:
            break;
    }
    return Walk::not_format;
}

Walk walk_chosen(const ByteSource& src, ArchiveChoice& choice, MemberVisitor& visitor) {
    if (choice.format == ArchiveFormat::modern && choice.modern) {
        // The move empties choice.modern, which sends a second call down the plain path; begun
        // keeps the walk alive until walk_modern returns.
        const std::shared_ptr<ModernWalk> begun = std::move(choice.modern);
        return walk_modern(*begun, visitor);
    }
    return walk_archive(src, choice.format, visitor);
}

ArchiveChoice choose_archive_format(const ByteSource& src) {
    ArchiveChoice choice;
    const std::string head = src.read_at(0, 7);
    // An empty source and a failed first read both give none; src.failed() tells them apart.
    if (head.empty()) return choice;
    std::vector<ArchiveFormat> order;
    if (head.size() == 7 && lharc_method(std::string_view(head).substr(2, 5)))
        order.push_back(ArchiveFormat::lharc);
    const ArchiveFormat first = by_first_byte(static_cast<unsigned char>(head[0]));
    if (first != ArchiveFormat::none) order.push_back(first);
    // The rest are added without repeats: "P" alone gives zip, lharc, dwc, modern, while an LHA
    // field after a first byte "P" gives lharc, zip, dwc, modern.
    for (ArchiveFormat f : {ArchiveFormat::lharc, ArchiveFormat::dwc, ArchiveFormat::modern})
        if (order.empty() || (f != order.front() && f != first)) order.push_back(f);

    // The first reader whose signature is there stands when no reader finds a member.
    ArchiveFormat fallback = ArchiveFormat::none;
    for (ArchiveFormat f : order) {
        if (f == ArchiveFormat::modern) {
            std::shared_ptr<ModernWalk> begun = begin_modern(src);
            if (src.failed()) return choice;
            if (begun && modern_has_member(*begun)) {
                choice.format = f;
                choice.modern = std::move(begun);
                return choice;
            }
            if (begun && fallback == ArchiveFormat::none) fallback = f;
            continue;
        }
        FirstMember probe;
        const Walk walk = walk_archive(src, f, probe);
        // After a failed read a missing member proves nothing, so no further reader is tried and
        // the format stays none.
        if (src.failed()) return choice;
        if (probe.found) {
            choice.format = f;
            return choice;
        }
        if (walk == Walk::done && fallback == ArchiveFormat::none) fallback = f;
        if (f == ArchiveFormat::zoo && walk == Walk::not_format && f == order.front())
            choice.zoo_signature_missing = true;
    }
    // Still none when no signature matched. A modern fallback leaves choice.modern empty, so
    // walk_chosen opens the archive anew.
    choice.format = fallback;
    return choice;
}

bool newest_member_stamp(const ByteSource& src, host::DosStamp& newest) {
    ArchiveChoice choice = choose_archive_format(src);
    if (choice.format == ArchiveFormat::none) return false;
    NewestMember scan;
    walk_chosen(src, choice, scan);
    // Asked after the walk, since a read that failed part-way may have hidden a newer member. The
    // caller's stamp is untouched on false.
    if (!scan.found || src.failed()) return false;
    newest = scan.newest;
    return true;
}

}  // namespace tk
