/*
 * Turns the areas' files and comments into one section's list text, following that section's
 * options. begin_area sets whether the area is listed, and the print methods return at once when
 * it is not; end_area adds the area's counts to the grand totals, which finish() can write.
 * Printed entries pass through print_pieces for line breaking and count_line for page breaks, then
 * gather in a buffer that goes to the sink in large parts. start() must come before the first
 * area, as it centres the headers and sets the cut-off date.
 */
#include "listgen/section_list.h"

#include <algorithm>
#include <cstdio>

#include "listgen/list_texts.h"
#include "runtime/version.h"

namespace tk::listgen {
namespace {

constexpr std::size_t kFlushSize = 64 * 1024;

int column_limit(const ListSection& options) {
    return std::min<int>(options.columns, LIST_COLUMNS_MAX);
}

// The name is cut or padded to 12 characters so that the columns line up. Without a number prefix,
// a 7-character size and an 8-character date give 12+1+7+1+8+1 = 30 characters.
std::string file_prefix(std::string_view number_prefix, std::string_view name,
                        std::string_view size_text, std::string_view date_text) {
    std::string line(number_prefix);
    line += name.substr(0, 12);
    if (name.size() < 12) line.append(12 - name.size(), ' ');
    line += ' ';
    line += size_text;
    line += ' ';
    line += date_text;
    line += ' ';
    return line;
}

}  // namespace

SectionList::SectionList(ListSection options, std::unique_ptr<ListSink> sink)
    : options_(std::move(options)), sink_(std::move(sink)) {
    // A sorted list keeps one line per file, with the area number in front; comments, uploader
    // lines and wrapped pieces would lose their file once lines change order.
    if (options_.sorted) {
        options_.comments = false;
        options_.uploader = false;
        options_.wrap = false;
    }
}

void SectionList::start(std::string_view date_line, std::uint16_t cutoff_date) {
    cutoff_date_ = cutoff_date;
    for (auto& header : options_.headers) {
        if (!header.empty()) header = centre_line(header, options_.columns);
    }
    date_line_ = centre_line(date_line, options_.columns);
    page_lines_ = 0;
    if (options_.headup == HEADUP_O || options_.headup == HEADUP_P) page_header();
}

void SectionList::begin_area(bool listed, std::string prefix) {
    listed_ = listed;
    prefix_ = options_.sorted ? std::move(prefix) : std::string();
    // A header still held back from the last area had no new file and must not appear in this one.
    pending_header_.reset();
}

void SectionList::area_header(std::string header) {
    if (options_.sorted || !listed_) return;
    // In a new-files list the header waits until print_file meets a new file, so an area without
    // one gets no heading.
    if (options_.new_days != 0) {
        pending_header_ = std::move(header);
        return;
    }
    write(header);
    rule_line();
}

void SectionList::no_files() {
    if (listed_ && !options_.sorted) write_line(no_files_text());
}

void SectionList::print_comment(std::string text, EscapeStripper& stripper) {
    if (!listed_ || options_.sorted || !options_.comments || options_.new_days != 0) return;
    if (options_.strip && !text.empty()) stripper.strip(text);
    // Must come before strip_codes, which removes the 0x10 codes that the markers are made of.
    if (level_filter(text, options_.level)) return;
    if (!text.empty()) strip_codes(text);
    trim_line_end(text);
    const int width = column_limit(options_);
    if (!options_.wrap && text.size() > static_cast<std::size_t>(width))
        text.resize(static_cast<std::size_t>(width));
    print_pieces(text, "", width, true);
}

void SectionList::print_file(const OfferedFile& file, EscapeStripper& stripper, bool database) {
    if (!listed_) return;
    std::string description = file.description.empty() ? " " : file.description;
    if (options_.strip) stripper.strip(description);
    if (level_filter(description, options_.level)) return;
    if (!description.empty()) strip_codes(description);
    // An all-blank text gives npos, which min() turns into the full length, so everything is
    // erased.
    description.erase(0, std::min(description.find_first_not_of(' '), description.size()));

    const bool new_files = options_.new_days != 0;
    std::string date_text;
    if (!options_.date_format.empty()) {
        date_text = file.exists ? list_date_text(file.date, options_.date_format)
                                : std::string(options_.date_format.size(), ' ');
    }
    std::string prefix;
    if (!file.exists) {
        if (!options_.missing || new_files) return;
        prefix = file_prefix(prefix_, file.name, "MISSING", date_text);
    } else {
        if (file.size == 0 && !options_.zero) return;
        // Packed DOS dates hold the year in the top bits, so they compare as plain numbers; a file
        // dated on the cut-off day itself is not new.
        if (new_files && file.date <= cutoff_date_) return;
        ++area_files_;
        area_bytes_ += file.size;
        char size_text[16];
        std::snprintf(size_text, sizeof size_text, "%7u", static_cast<unsigned>(file.size));
        prefix = file_prefix(prefix_, file.name, size_text, date_text);
    }

    if (new_files && pending_header_) {
        rule_line();
        write(*pending_header_);
        rule_line();
        pending_header_.reset();
    }
    if (options_.downloads && database) {
        char count[16];
        // A count of 12 gives "(  12) ", which joins the prefix before the room is worked out.
        std::snprintf(count, sizeof count, "(%4d) ", static_cast<int>(file.downloads));
        prefix += count;
    }

    trim_line_end(description);
    // With 79 columns and a 30-character prefix, 49 remain. A prefix wider than the columns makes
    // the room negative, and break_at_blank then ends the program.
    const int room = column_limit(options_) - static_cast<int>(prefix.size());
    if (!options_.wrap && room >= 0 && description.size() > static_cast<std::size_t>(room)) {
        description.resize(room);
    }
    print_pieces(description, prefix, room, options_.wrap);

    if (options_.uploader && database && !file.uploader.empty()) {
        write(std::string(prefix.size(), ' ') + uploaded_by_text() + " " + file.uploader + "\n");
    }
}

// Writes the first piece behind the prefix and, when wrapping, the others behind as many blanks,
// so that the text stays in its column. Each piece is counted, so a page break can fall between
// two.
void SectionList::print_pieces(std::string_view text, std::string_view prefix, int room,
                               bool wrap) {
    int piece = break_at_blank(text, room);
    std::string line(prefix);
    line += text.substr(0, piece);
    write_line(line);
    count_line();
    text.remove_prefix(piece);
    const std::string blanks(prefix.size(), ' ');
    // A piece of length 0 means nothing fits in the room; the rest cannot be placed.
    while (wrap && piece > 0 && !text.empty()) {
        piece = break_at_blank(text, room);
        if (piece == 0) break;
        write_line(blanks + std::string(text.substr(0, piece)));
        count_line();
        text.remove_prefix(piece);
    }
}

void SectionList::end_area(std::uint16_t area) {
    if (listed_) {
        if (options_.totals && !options_.sorted) {
            write("\n");
            write(area_files_total_text(group_number(area_files_), area));
            write("\n");
            write_line(area_bytes_total_text(group_number(area_bytes_), area));
        }
        if (!options_.sorted && options_.new_days == 0) {
            // Zeroed before the header is written, so that the header lines count towards the new
            // page.
            page_lines_ = 0;
            write("\f");
            if (options_.headup == HEADUP_P) page_header();
        }
    }
    total_files_ += area_files_;
    total_bytes_ += area_bytes_;
    area_files_ = 0;
    area_bytes_ = 0;
}

bool SectionList::finish() {
    if (options_.totals) {
        write("\n");
        write_line(all_files_total_text(group_number(total_files_)));
        write_line(all_bytes_total_text(group_number(total_bytes_)));
        write("\nGenerated by " + program_version_text() + "\n");
    }
    total_files_ = 0;
    total_bytes_ = 0;
    sink_->write(buffer_);
    buffer_.clear();
    return sink_->close();
}

void SectionList::write(std::string_view text) {
    buffer_ += text;
    if (buffer_.size() >= kFlushSize) {
        sink_->write(buffer_);
        buffer_.clear();
    }
}

void SectionList::write_line(std::string_view text) {
    write(text);
    write("\n");
}

// Adds its own lines to page_lines_, so callers set that to 0 first.
void SectionList::page_header() {
    for (const auto& header : options_.headers) {
        if (header.empty()) continue;
        write_line(header);
        ++page_lines_;
    }
    write_line(date_line_);
    ++page_lines_;
    if (!options_.sorted && listed_) rule_line();
}

void SectionList::rule_line() {
    write_line(std::string(column_limit(options_), '-'));
    ++page_lines_;
}

// With 60 lines per page, the form feed follows the line that brings the count to 61. A setting of
// 0 turns paging off, and sorted lists get no page breaks.
void SectionList::count_line() {
    if (options_.lines_per_page == 0) return;
    ++page_lines_;
    if (options_.sorted || page_lines_ <= options_.lines_per_page) return;
    page_lines_ = 0;
    write("\f");
    if (options_.headup == HEADUP_P) page_header();
}

bool section_lists_area(const ListSection& options, const Area& area) {
    // Tested before the area choice: with a section privilege of 5, areas of 5 and up stay out
    // even when chosen by number.
    if (area.privilege >= options.privilege) return false;
    // An area or xarea line without numbers chooses nothing.
    if (options.area_choice == LIST_ALL_AREAS || options.areas.empty()) return true;
    const bool found =
        std::find(options.areas.begin(), options.areas.end(), area.number) != options.areas.end();
    return options.area_choice == LIST_ALL_BUT_LISTED ? !found : found;
}

// The number is right-aligned: version kind 2 with a highest area of 1500 takes width 4, so area 7
// becomes "   7 ". A number too long for its width is written whole, not cut.
std::string area_number_prefix(int version_kind, unsigned highest_area, std::uint16_t area) {
    int width = 3;
    if (version_kind == 0) {
        width = 2;
    } else if (version_kind == 2) {
        width = highest_area < 1000 ? 3 : highest_area < 10000 ? 4 : 5;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%*u ", width, static_cast<unsigned>(area));
    return text;
}

}  // namespace tk::listgen
