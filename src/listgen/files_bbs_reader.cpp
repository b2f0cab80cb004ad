/*
 * Turns the lines of an area's listing into generator calls. Each line is cut into pieces of
 * bounded length, classified, and offered as a comment or as files matched against the directory
 * index, until an end line or the end of input.
 */
#include "listgen/files_bbs_reader.h"

#include <algorithm>

#include "areas/listing_names.h"
#include "host/files/paths.h"
#include "host/files/text_file.h"

namespace tk::listgen {
namespace {

// One FILES.BBS line; false when it ends the area.
bool offer_line(ListGenerator& generator, std::string_view text,
                const host::DirectoryIndex& directory) {
    ListedLine line = split_listed_line(text);
    if (line.kind == ListedLine::Kind::end) return false;
    if (line.kind == ListedLine::Kind::comment) {
        generator.offer_comment(line.text);
        return true;
    }
    OfferedFile file;
    file.name = std::move(line.name);
    file.description = std::move(line.description);
    const auto found = listed_files(directory, file.name);
    // An entry without a match is still offered once, with exists left unset.
    if (found.empty()) {
        generator.offer_file(file);
        return true;
    }
    file.exists = true;
    // One entry matching three files is offered three times, with the same description but each
    // file's own size and date.
    for (const host::DirEntry* entry : found) {
        file.size = entry->size;
        file.date = entry->date;
        generator.offer_file(file);
    }
    return true;
}

}  // namespace

void offer_listing_lines(ListGenerator& generator,
                         const std::function<bool(std::string&)>& next_line,
                         const host::DirectoryIndex& directory) {
    std::string text;
    while (next_line(text)) {
        // A line longer than a read goes on as the next line, classified on its own.
        for (std::size_t at = 0; at == 0 || at < text.size(); at += LISTING_READ_MAX) {
            // Testing at == 0 lets an empty line be classified once. A text one character over the
            // limit gives two pieces, and an end mark starting the second one ends the area too.
            const std::string_view line = std::string_view(text).substr(at, LISTING_READ_MAX);
            if (!offer_line(generator, line, directory)) return;
        }
    }
}

bool offer_files_bbs(ListGenerator& generator, const Area& area) {
    host::TextReader reader;
    return offer_files_bbs_from(generator, area, reader);
}

bool offer_files_bbs_from(ListGenerator& generator, const Area& area, host::TextReader& reader) {
    // A reader that is already open is used from its current position, without reopening the path.
    if (!reader.is_open() && !reader.open(area.files_bbs)) {
        generator.no_files();
        return true;
    }
    host::DirectoryIndex directory;
    (void)directory.read(area.directory);  // unreadable: every entry counts as missing
    offer_listing_lines(
        generator, [&](std::string& line) { return reader.read_line(line); }, directory);
    return true;
}

}  // namespace tk::listgen
