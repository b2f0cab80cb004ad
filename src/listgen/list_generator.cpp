/*
 * Passes each area's header, comments and files to every section and keeps what the sections
 * share: the setup, the escape stripper and the current area number. Sections are added first,
 * start() prepares them, list_area takes one area at a time, and finish() or abandon() ends the
 * run. What is printed is decided in the sections; this class sets the order of the calls.
 */
#include "listgen/list_generator.h"

#include <algorithm>
#include <cerrno>

#include "listgen/list_texts.h"

namespace tk::listgen {

ListGenerator::ListGenerator(GeneratorSetup setup) : setup_(std::move(setup)) {}

void ListGenerator::add_section(ListSection options, std::unique_ptr<ListSink> sink) {
    sections_.emplace_back(std::move(options), std::move(sink));
}

void ListGenerator::start() {
    for (auto& section : sections_) {
        const int age = section.options().new_days;
        // Without an age or a date function the cut-off is 0, which no file date but 0 fails to
        // pass.
        const std::uint16_t cutoff = (age != 0 && setup_.cutoff_date) ? setup_.cutoff_date(age) : 0;
        section.start(setup_.date_line, cutoff);
    }
}

void ListGenerator::begin_area(const Area& area) {
    area_number_ = area.number;
    for (auto& section : sections_) {
        section.begin_area(
            section_lists_area(section.options(), area),
            area_number_prefix(setup_.version_kind, setup_.highest_area, area.number));
    }
    for (auto& section : sections_) {
        // A fresh copy for each section, because only sections with strip set lose the escape
        // sequences.
        std::string description = area.description;
        if (section.options().strip && !description.empty()) stripper_.strip(description);
        // Tested again, as stripping can leave nothing and strip_codes must not get an empty text.
        if (!description.empty()) strip_codes(description);
        section.area_header(area_header_text(area.number, description) + "\n");
    }
}

void ListGenerator::offer_comment(std::string_view text) {
    for (auto& section : sections_)
        section.print_comment(std::string(text), stripper_);
}

void ListGenerator::offer_file(const OfferedFile& file) {
    for (auto& section : sections_)
        section.print_file(file, stripper_, setup_.database_in_use);
}

void ListGenerator::no_files() {
    for (auto& section : sections_)
        section.no_files();
}

void ListGenerator::end_area() {
    for (auto& section : sections_)
        section.end_area(area_number_);
}

void ListGenerator::finish(
    const std::function<void(const ListSection&, bool written)>& after_close) {
    for (auto& section : sections_) {
        if (section.finish()) continue;
        // abandon() may change errno, which after_close reads to report the failure.
        const int error = errno;
        abandon();
        errno = error;
        if (after_close) after_close(section.options(), false);
        return;
    }
    for (auto& section : sections_) {
        const bool written = section.commit();
        if (after_close) after_close(section.options(), written);
    }
}

void ListGenerator::abandon() {
    for (auto& section : sections_)
        section.abandon();
}

void ListGenerator::list_area(const Area& area, const AreaOffer& offer) {
    begin_area(area);
    // The offer is skipped when no section lists the area, but end_area still runs.
    if (any_section_lists_area() && !offer(*this, area)) return;
    end_area();
}

bool ListGenerator::any_section_lists_area() const {
    return std::any_of(sections_.begin(), sections_.end(),
                       [](const SectionList& s) { return s.listed(); });
}

}  // namespace tk::listgen
