// The list files of a run: created for every section before the pass over the areas, and
// closed after it with each section's command run on its finished list. A failure ends the
// run with exit code 9 ("file list processing aborted") after "<name>\t<error text>" in the
// log stream.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "config/list_section.h"
#include "listgen/list_generator.h"

namespace tk::listgen {

// Adds the first `count` sections to the generator, each with its list file created.
void open_list_files(ListGenerator& generator, const std::vector<ListSection>& sections,
                     std::size_t count);

// Writes the grand totals, closes every list file and runs the sections' commands through
// /bin/sh -c.
void close_list_files(ListGenerator& generator);

// "Processing took hh:mm:ss\n" for a run of that many seconds.
std::string processing_time_text(long seconds);

}  // namespace tk::listgen
