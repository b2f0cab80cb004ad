// Small real archives for the sample BBS, one builder per format the archive viewer reads:
// stored members whose data is filler bytes with the right CRC, dated before the sample's
// file time. ZIP and ARC archives can be padded to a given size (a ZIP with its archive
// comment, an ARC after its end marker), so that a sample file keeps its size.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tk::sample {

// A member: its name and its length in bytes.
using ArchiveEntry = std::pair<std::string, std::uint32_t>;

std::string sample_zip(const std::vector<ArchiveEntry>& members, std::size_t padded_size = 0);
std::string sample_arc(const std::vector<ArchiveEntry>& members, std::size_t padded_size = 0);
std::string sample_zoo(const std::vector<ArchiveEntry>& members);
std::string sample_lzh(const std::vector<ArchiveEntry>& members);
std::string sample_arj(const std::vector<ArchiveEntry>& members);
std::string sample_dwc(const std::vector<ArchiveEntry>& members);

}  // namespace tk::sample
