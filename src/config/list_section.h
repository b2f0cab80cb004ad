// One list file of the list generator (-l): its page, column, selection and printing
// options. The first 92 bytes of the record are a file format (the compiled cache stores
// them, see encode_section_image in param_cache.cpp for the offsets).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tk {

// Area choice of a section.
constexpr std::uint8_t LIST_ALL_AREAS = 0, LIST_ONLY_LISTED = 1, LIST_ALL_BUT_LISTED = 2;
// Page header styles ("headup" N, O, P).
constexpr std::uint8_t HEADUP_N = 0, HEADUP_O = 1, HEADUP_P = 2;

constexpr std::size_t LIST_SECTION_IMAGE_SIZE = 92;
constexpr std::size_t HEADER_TEXT_MAX = 136;  // a header line is cut at 136 characters
constexpr std::uint16_t LIST_COLUMNS_MAX = 136;

// Fields of the cache image that the DOS program filled while it wrote the lists. The list
// generator keeps its own run state (listgen/section_list.h); these are only carried, zero
// from the parser and as a cache gave them, so that the cache is written back unchanged.
struct SectionRunTimeImage {
    std::uint16_t cutoff_date = 0;      // offset 6
    std::array<char, 7> area_prefix{};  // offset 8
    std::uint8_t prefixed = 0;          // offset 34
    std::uint8_t area_skipped = 0;      // offset 37
    std::uint16_t area_files = 0;       // offset 40
    std::uint16_t total_files = 0;      // offset 42
    std::uint16_t page_lines = 0;       // offset 44
    std::uint32_t area_bytes = 0;       // offset 46
    std::uint32_t total_bytes = 0;      // offset 50
};

struct ListSection {
    std::uint16_t lines_per_page = 62;          // lpp
    std::uint16_t columns = 80;                 // column, at most 136
    std::uint16_t new_days = 0;                 // newfile age in days; 0 lists all files
    std::uint8_t area_choice = LIST_ALL_AREAS;  // area, xarea
    std::uint8_t level = 0;                     // index 0-11 of a letter in "TDLNWPFECASH"
    std::string date_format;         // print_date; at most 11 characters, empty = no dates
    std::uint8_t strip = 1;          // strip escape sequences
    std::uint8_t privilege = 0xB0;   // priv_list
    std::uint8_t comments = 0;       // comm: print comment lines
    std::uint8_t sorted = 0;         // format output for sorting
    std::uint8_t wrap = 1;           // wrap long lines
    std::uint8_t totals = 0;         // print totals for each area
    std::uint8_t headup = HEADUP_N;  // page headers
    std::uint8_t missing = 0;        // print missing files
    std::uint8_t zero = 0;           // print zero-length files
    std::uint8_t downloads = 0;      // print download counts
    std::uint8_t uploader = 0;       // print uploader names

    std::array<std::string, 3> headers;  // hdr1, hdr2, hdr3 (each at most 136 characters)
    std::string file_name;               // file, newfile: the list file
    std::string command;                 // exec: command run on the finished list
    std::vector<std::uint16_t> areas;    // area, xarea: the listed area numbers
    SectionRunTimeImage run_time;
};

}  // namespace tk
