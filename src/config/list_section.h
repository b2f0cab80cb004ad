// One list file of the list generator (-l): its page, column, selection and printing
// options. The first 92 bytes of the record are a file format (the compiled cache stores
// them); the fields marked "run time" belong to the list generator and the parser leaves
// them zero.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tk {

namespace host {
class TextWriter;
}

// Area choice of a section.
constexpr std::uint8_t LIST_ALL_AREAS = 0, LIST_ONLY_LISTED = 1, LIST_ALL_BUT_LISTED = 2;
// Page header styles ("headup" N, O, P).
constexpr std::uint8_t HEADUP_N = 0, HEADUP_O = 1, HEADUP_P = 2;

constexpr std::size_t LIST_SECTION_IMAGE_SIZE = 92;
constexpr std::size_t HEADER_TEXT_MAX = 136;  // a header line is cut at 136 characters
constexpr std::uint16_t LIST_COLUMNS_MAX = 136;

struct ListSection {
    std::uint16_t lines_per_page = 62;          // lpp
    std::uint16_t columns = 80;                 // column, at most 136
    std::uint16_t new_days = 0;                 // newfile age in days; 0 lists all files
    std::uint16_t cutoff_date = 0;              // run time: DOS date of the new-files cut-off
    std::array<char, 7> area_prefix{};          // run time: area-number prefix of the current area
    std::uint8_t area_choice = LIST_ALL_AREAS;  // area, xarea
    std::uint8_t level = 0;                     // index 0-11 of a letter in "TDLNWPFECASH"
    std::string date_format;         // print_date; at most 11 characters, empty = no dates
    std::uint8_t strip = 1;          // strip escape sequences
    std::uint8_t privilege = 0xB0;   // priv_list
    std::uint8_t comments = 0;       // comm: print comment lines
    std::uint8_t sorted = 0;         // format output for sorting
    std::uint8_t wrap = 1;           // wrap long lines
    std::uint8_t prefixed = 0;       // run time: lines carry the area-number prefix
    std::uint8_t totals = 0;         // print totals for each area
    std::uint8_t headup = HEADUP_N;  // page headers
    std::uint8_t area_skipped = 0;   // run time: current area not listed in this section
    std::uint8_t missing = 0;        // print missing files
    std::uint8_t zero = 0;           // print zero-length files
    std::uint16_t area_files = 0;    // run time: files counted in the current area
    std::uint16_t total_files = 0;   // run time: files counted in all areas
    std::uint16_t page_lines = 0;    // run time: lines printed on the current page
    std::uint32_t area_bytes = 0;    // run time: bytes counted in the current area
    std::uint32_t total_bytes = 0;   // run time: bytes counted in all areas
    std::uint8_t downloads = 0;      // print download counts
    std::uint8_t uploader = 0;       // print uploader names

    std::array<std::string, 3> headers;  // hdr1, hdr2, hdr3 (each at most 136 characters)
    std::string file_name;               // file, newfile: the list file
    std::string command;                 // exec: command run on the finished list
    std::vector<std::uint16_t> areas;    // area, xarea: the listed area numbers

    // Run time, never cached.
    std::shared_ptr<host::TextWriter> list_file;  // the open list file
    std::string date_line;                        // the centred date line
    std::string pending_header;                   // the pending area header line
};

}  // namespace tk
