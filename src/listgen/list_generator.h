// The list generator's pass over the areas: every line of an area is offered once and goes
// to every list section; a source of lines (FILES.BBS, or the files database) drives it
// through begin_area, offer_comment / offer_file / no_files and end_area.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "areas/area.h"
#include "config/list_section.h"
#include "listgen/line_format.h"
#include "listgen/list_sink.h"
#include "listgen/list_types.h"
#include "listgen/section_list.h"

namespace tk::listgen {

class ListGenerator;

// Offers one area's lines to the generator: the FILES.BBS reader, or the files database.
// False when the area is not there at all (the files database has no record of it): the
// area then ends without its totals and page break.
using AreaOffer = std::function<bool(ListGenerator&, const Area&)>;

struct GeneratorSetup {
    int version_kind = 1;         // 0 "1.03", 1 "1.10", 2 "1.20" and "1.70"
    unsigned highest_area = 256;  // sizes the area-number prefix for version kind 2
    bool database_in_use = false;
    std::string date_line;  // "Updated: ..." before centring
    // The DOS date the given number of days before today (new-files cut-off).
    std::function<std::uint16_t(int)> cutoff_date;
};

class ListGenerator {
  public:
    explicit ListGenerator(GeneratorSetup setup);

    // Sections are written in the order they are added; start() writes their first headers.
    void add_section(ListSection options, std::unique_ptr<ListSink> sink);
    void start();

    void begin_area(const Area& area);
    void offer_comment(std::string_view text);
    void offer_file(const OfferedFile& file);
    // The area's listing could not be read.
    void no_files();
    void end_area();

    // Writes the grand totals and finishes every list file; only when all are complete does
    // each, in order, take the place of its old list, and `after_close` is called with the
    // section and whether its list is now in place. When one cannot be finished, none
    // replaces its old list and `after_close` is called for that one only (errno set).
    void finish(const std::function<void(const ListSection&, bool written)>& after_close);

    // Drops every new list: the old list files stay as they are.
    void abandon();

    // One area from its header to its totals, its lines offered by `offer` when at least one
    // section lists it.
    void list_area(const Area& area, const AreaOffer& offer);

    // True when at least one section lists the current area.
    bool any_section_lists_area() const;

  private:
    GeneratorSetup setup_;
    std::vector<SectionList> sections_;
    EscapeStripper stripper_;
    std::uint16_t area_number_ = 0;
};

}  // namespace tk::listgen
