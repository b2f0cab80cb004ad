#include "listgen/list_mode.h"

#include <cstdio>
#include <string>

#include "areas/area_readers.h"
#include "config/settings.h"
#include "host/clock.h"
#include "host/files/text_file.h"
#include "listgen/files_bbs_reader.h"
#include "listgen/list_files.h"
#include "listgen/list_texts.h"
#include "runtime/program_exit.h"
#include "runtime/run_state.h"
#include "term/diagnostics.h"
#include "term/display.h"
#include "text/dates.h"
#include "text/memory.h"

namespace tk::listgen {
void generate_lists(const AreaLineSource& source) {
    heap_report(heap_fill_zero());
    Settings& config = settings();
    GeneratorSetup setup;
    setup.date_line = date_line();
    if (area_table().empty()) {
        if (!config.quiet) screen_print("%s\n", processing_prm_text().c_str());
        if (source.load_configuration) source.load_configuration();
    }
    setup.version_kind = config.bbs_kind;
    setup.highest_area = config.highest_area;
    setup.database_in_use = source.database_in_use;
    setup.cutoff_date = days_before_today;

    ListGenerator generator(std::move(setup));
    open_list_files(generator, config.sections, config.section_count);
    generator.start();
    // The check of an area opens its FILES.BBS; the listing reads it from there.
    host::TextReader files_bbs;
    const AreaOffer offer =
        source.offer_area ? source.offer_area : AreaOffer([&](ListGenerator& g, const Area& a) {
            return offer_files_bbs_from(g, a, files_bbs);
        });
    bool any_area_read = false;
    for (Area& area : area_table()) {
        files_bbs.close();
        if (!area.has(AREA_CHECKED) && check_area(area, files_bbs)) continue;
        if (!source.database_in_use && !area.has(AREA_FILES_BBS)) continue;
        if (!config.quiet) {
            screen_print("%s\n", processing_area_text(area.number, area.directory).c_str());
        }
        generator.list_area(area, offer);
        any_area_read = true;
    }
    // Lists of nothing, where areas are defined but none could be read, mean the paths do
    // not reach the BBS (a wrong drive map, most likely): the old lists are worth more.
    if (!any_area_read && !run_state().unreadable_area_path.empty()) {
        generator.abandon();
        message_line(no_area_read_text().c_str());
        program_exit(EXIT_LIST_ABORTED);
    }
    close_list_files(generator);
}

void run_list_mode(const AreaLineSource& source) {
    if (settings().section_count == 0) program_exit(EXIT_NO_LIST_FILE);
    generate_lists(source);
    // Through the screen, like the progress lines before it: when standard output is not a
    // terminal both go out in one plain stream, in order.
    screen_print(
        "%s",
        processing_time_text(static_cast<long>(host::now() - run_state().start_time)).c_str());
    program_exit(EXIT_NORMAL);
}

}  // namespace tk::listgen
