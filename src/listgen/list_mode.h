// The -l run: every list section of the configuration written in one pass over the area
// table, each section's command run on its finished list, and the run time reported.
#pragma once
#include <functional>

#include "areas/area.h"
#include "listgen/list_generator.h"

namespace tk::listgen {

// Offers one area's lines to the generator. The FILES.BBS reader is the default; the files
// database (BBS versions 1.20 and 1.70) brings its own.
struct AreaLineSource {
    AreaOffer offer_area;
    bool database_in_use = false;  // download counts and uploader names are known
    // Reads the configuration when the area table is still empty (start-up's loader).
    std::function<void()> load_configuration;
};

// Writes the list files of every section of settings() over area_table(). Ends the program
// with exit code 9 when a list file cannot be written or a section's command fails.
void generate_lists(const AreaLineSource& source = {});

// Start-up's list mode: exit code 15 when no section was declared; otherwise the lists,
// "Processing took hh:mm:ss" on standard output and exit code 0.
[[noreturn]] void run_list_mode(const AreaLineSource& source = {});

}  // namespace tk::listgen
