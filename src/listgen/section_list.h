// One list section being written: its options, its list file, the page and line count, the
// current area's listed flag and number prefix, the pending area header and the counts.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "areas/area.h"
#include "config/list_section.h"
#include "listgen/line_format.h"
#include "listgen/list_sink.h"
#include "listgen/list_types.h"

namespace tk::listgen {

class SectionList {
  public:
    SectionList(ListSection options, std::unique_ptr<ListSink> sink);

    const ListSection& options() const { return options_; }

    // Centres the header lines and the date line and writes the first page header.
    void start(std::string_view date_line, std::uint16_t cutoff_date);

    // Takes the area as current: whether this section lists it and its number prefix.
    void begin_area(bool listed, std::string prefix);
    bool listed() const { return listed_; }
    // The area header, written at once or kept until the first new file of the area.
    void area_header(std::string header);
    void no_files();
    void print_comment(std::string text, EscapeStripper& stripper);
    // `database` tells whether download counts and uploaders are known.
    void print_file(const OfferedFile& file, EscapeStripper& stripper, bool database);
    // Area totals and the page break after the area.
    void end_area(std::uint16_t area);
    // Grand totals; closes the list file, not yet under its own name (false with errno set
    // when writing it failed).
    bool finish();
    // After finish(): the list under its own name (false with errno set).
    bool commit() { return sink_->commit(); }
    // Drops the new list; the old list file stays.
    void abandon() { sink_->abandon(); }

  private:
    void write(std::string_view text);
    void write_line(std::string_view text);
    void page_header();
    void rule_line();
    void count_line();
    // Writes the text in pieces of at most `room` characters broken at blanks, the first
    // after `prefix`, the others after as many blanks (only with `wrap`).
    void print_pieces(std::string_view text, std::string_view prefix, int room, bool wrap);

    ListSection options_;
    std::unique_ptr<ListSink> sink_;
    std::string buffer_;
    std::string date_line_;
    std::uint16_t cutoff_date_ = 0;
    int page_lines_ = 0;
    bool listed_ = true;
    std::string prefix_;
    std::optional<std::string> pending_header_;
    std::uint64_t area_files_ = 0;
    std::uint64_t area_bytes_ = 0;
    std::uint64_t total_files_ = 0;
    std::uint64_t total_bytes_ = 0;
};

// Whether a section lists an area: below its priv_list level and chosen by its area list.
bool section_lists_area(const ListSection& options, const Area& area);

// The area-number prefix of sorted lines for the BBS version kind (0 "1.03", 1 "1.10",
// 2 "1.20"/"1.70"); its width for kind 2 follows the highest area number.
std::string area_number_prefix(int version_kind, unsigned highest_area, std::uint16_t area);

}  // namespace tk::listgen
