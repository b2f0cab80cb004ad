// How FILES.BBS on disk stands to what the editor read from it: unchanged, lines appended
// after what was read (the BBS adding an upload), or changed otherwise; and which appended
// lines a save keeps after the saved listing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include "editor/editor_state.h"

namespace tk {

// A hash of bytes given in pieces: the same value however they are cut, so that a file
// read block by block is compared with one read whole. The 8-byte words go round four
// lanes that are mixed independently (the multiplications of one word need not wait for
// the last one's), and are folded together at the end.
class BytesHash {
  public:
    void add(std::string_view bytes);
    std::size_t value() const;
    std::size_t size() const { return static_cast<std::size_t>(length_); }
    bool ends_in_lf() const { return last_ == '\n'; }

  private:
    static constexpr std::size_t LANES = 4;
    void mix(std::uint64_t word);

    std::uint64_t h_[LANES] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                               0x27D4EB2F165667C5ull};
    std::uint64_t words_ = 0;  // whole words mixed: the next one's lane
    std::uint64_t length_ = 0;
    unsigned char tail_[8] = {};
    std::size_t tail_size_ = 0;
    char last_ = '\n';
};

// What a reading or a save saw: `bytes` as they are on disk.
FilesBbsSeen seen_files_bbs(std::string_view bytes, const host::FileIdentity& identity);
// The same for bytes that were hashed as they were read.
FilesBbsSeen seen_files_bbs(const BytesHash& bytes, const host::FileIdentity& identity);

enum class DiskChange { none, appended, other };

struct FilesBbsChange {
    DiskChange kind = DiskChange::none;
    std::string_view added;  // appended: the new lines (a part of the bytes compared)
};

// Compares the file's bytes now (`readable` false: it is gone or cannot be read) with what
// was seen. Nothing seen counts as no change. Bytes added to a last line that had no line
// end are a change of that line, not an appended line.
FilesBbsChange compare_with_seen(const FilesBbsSeen& seen, bool readable, std::string_view now);
// The same for a file known to hold what was seen, followed by `added`.
FilesBbsChange appended_after_seen(const FilesBbsSeen& seen, std::string_view added);

// The appended lines as they are, each ended by CR LF, except entries for a name in
// `names` (the saved listing has them already). `kept` is the number of lines kept.
std::string kept_lines(std::string_view added, const std::unordered_set<std::string>& names,
                       int& kept);

}  // namespace tk
