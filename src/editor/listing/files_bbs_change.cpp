/*
 * Tells whether a file still begins with the bytes once seen, and what follows them. A reading or
 * save is reduced to its length, hash and last line end; compare_with_seen() hashes the same
 * length of the present bytes and hands the rest to appended_after_seen(), and kept_lines()
 * filters lines so found. Both ways of making the record must give equal hashes, so BytesHash may
 * not depend on how its input was cut.
 */
#include "editor/listing/files_bbs_change.h"

#include <cstring>
#include <functional>

#include "editor/listing/files_bbs_format.h"
#include "host/files/folder_names.h"

namespace tk {

namespace {

// Eight bytes as one word (the hash lives only within a run: byte order does not matter).
std::uint64_t word_at(const void* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

void mix_lane(std::uint64_t& h, std::uint64_t word) {
    h ^= word;
    h *= 0x9FB21C651E98DF25ull;
    h ^= h >> 29;
}

}  // namespace

void BytesHash::mix(std::uint64_t word) {
    mix_lane(h_[words_ % LANES], word);
    ++words_;
}

// Words are cut at every eighth byte of the whole input, not of the piece, so bytes left over wait
// in tail_. After a piece of 5 bytes, the next one of 11 gives 3 to complete that word and 8 for
// another.
void BytesHash::add(std::string_view bytes) {
    if (bytes.empty()) return;
    length_ += bytes.size();
    last_ = bytes.back();
    const char* p = bytes.data();
    std::size_t n = bytes.size();
    while (tail_size_ > 0 && n > 0) {
        tail_[tail_size_++] = static_cast<unsigned char>(*p++);
        --n;
        if (tail_size_ == 8) {
            mix(word_at(tail_));
            tail_size_ = 0;
        }
    }
    // Brings the count to a multiple of four, as the loop below starts at lane 0: with 6 words
    // mixed, two more go to lanes 2 and 3.
    for (; n >= 8 && words_ % LANES != 0; p += 8, n -= 8)
        mix(word_at(p));
    // Four words at a time, one to each lane.
    for (; n >= 8 * LANES; p += 8 * LANES, n -= 8 * LANES) {
        mix_lane(h_[0], word_at(p));
        mix_lane(h_[1], word_at(p + 8));
        mix_lane(h_[2], word_at(p + 16));
        mix_lane(h_[3], word_at(p + 24));
        words_ += LANES;
    }
    for (; n >= 8; p += 8, n -= 8)
        mix(word_at(p));
    // At most 7 bytes are left and the tail is empty whenever there are some, so they fit.
    for (; n > 0; --n)
        tail_[tail_size_++] = static_cast<unsigned char>(*p++);
}

std::size_t BytesHash::value() const {
    // Finishing works on a copy, so more bytes can be added afterwards.
    BytesHash end = *this;
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < tail_size_; ++i)
        word |= std::uint64_t{tail_[i]} << (8 * i);
    end.mix(word);
    // The tail is filled up with zeros; the length tells a real zero byte at the end from that
    // filling.
    end.mix(length_);
    std::uint64_t h = end.h_[0];
    for (std::size_t lane = 1; lane < LANES; ++lane)
        mix_lane(h, end.h_[lane]);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return static_cast<std::size_t>(h);
}

namespace {

std::size_t hash_of(std::string_view bytes) {
    BytesHash hash;
    hash.add(bytes);
    return hash.value();
}

}  // namespace

FilesBbsSeen seen_files_bbs(std::string_view bytes, const host::FileIdentity& identity) {
    FilesBbsSeen seen;
    seen.known = true;
    seen.bytes = bytes.size();
    seen.hash = hash_of(bytes);
    seen.ends_in_lf = bytes.empty() || bytes.back() == '\n';
    seen.identity = identity;
    return seen;
}

FilesBbsSeen seen_files_bbs(const BytesHash& bytes, const host::FileIdentity& identity) {
    FilesBbsSeen seen;
    seen.known = true;
    seen.bytes = bytes.size();
    seen.hash = bytes.value();
    seen.ends_in_lf = bytes.ends_in_lf();
    seen.identity = identity;
    return seen;
}

FilesBbsChange compare_with_seen(const FilesBbsSeen& seen, bool readable, std::string_view now) {
    if (!seen.known) return {};
    // Only the part seen is hashed: with 100 bytes seen and 140 now, the first 100 must match and
    // the last 40 are the addition.
    if (!readable || now.size() < seen.bytes || hash_of(now.substr(0, seen.bytes)) != seen.hash)
        return {DiskChange::other, {}};
    return appended_after_seen(seen, now.substr(seen.bytes));
}

FilesBbsChange appended_after_seen(const FilesBbsSeen& seen, std::string_view added) {
    if (added.empty()) return {};
    if (!seen.ends_in_lf) {
        // What was read ended inside a line: only a line end makes the rest new lines.
        if (added.starts_with("\r\n")) {
            added.remove_prefix(2);
        } else if (added.starts_with('\n')) {
            added.remove_prefix(1);
        } else {
            // After "A.ZIP" without a line end, " new" alters that entry, while CR LF and "B.ZIP"
            // add one.
            return {DiskChange::other, {}};
        }
    }
    return {DiskChange::appended, added};
}

std::string kept_lines(std::string_view added, const std::unordered_set<std::string>& names,
                       int& kept) {
    std::string out;
    std::string_view line;
    kept = 0;
    while (host::next_text_line(added, line)) {
        // The first piece decides for the whole line, which is kept or dropped uncut.
        const std::string_view first = files_bbs_pieces(line).front();
        const ParsedLine parsed = parse_files_bbs_line(clean_files_bbs_line(first), 0);
        if ((parsed.flags & LINE_FILE) && names.contains(parsed.name)) continue;
        out.append(line);
        out += "\r\n";
        ++kept;
    }
    return out;
}

}  // namespace tk
