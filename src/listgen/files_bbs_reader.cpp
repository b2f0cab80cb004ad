#include "listgen/files_bbs_reader.h"

#include <algorithm>

#include "host/files/paths.h"
#include "host/files/text_file.h"

namespace tk::listgen {
namespace {

constexpr std::size_t kMaxLine = 511;  // characters per read
constexpr char kCtrlZ = 0x1A;

bool is_white(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool starts_comment(unsigned char c) {
    return c == ' ' || c == '\t' || c == '-' || c < 0x20;
}

// One FILES.BBS line; false when it ends the area. It differs from the editor's classifier
// (editor/listing/files_bbs_format.cpp) because a list only prints: "@" ends the area here.
bool offer_line(ListGenerator& generator, std::string& line,
                const host::DirectoryIndex& directory) {
    // A NUL byte ends the line as read, as it ends a control-file line: it never becomes
    // part of a name.
    if (const std::size_t nul = line.find('\0'); nul != std::string::npos) line.resize(nul);
    if (!line.empty() && line[0] == '@') return false;
    std::replace(line.begin(), line.end(), kCtrlZ, ' ');
    if (line.empty() || line[0] == '\r' || line[0] == '\n') {
        generator.offer_comment(" ");
        return true;
    }
    if (starts_comment(static_cast<unsigned char>(line[0]))) {
        generator.offer_comment(line);
        return true;
    }
    std::size_t name_end = 0;
    while (name_end < line.size() && !is_white(line[name_end]))
        ++name_end;
    std::size_t text_start = name_end;
    while (text_start < line.size() && is_white(line[text_start]))
        ++text_start;

    OfferedFile file;
    file.name = line.substr(0, name_end);
    file.description = line.substr(text_start);
    const auto found = listed_files(directory, file.name);
    if (found.empty()) {
        generator.offer_file(file);
        return true;
    }
    file.exists = true;
    for (const host::DirEntry* entry : found) {
        file.size = entry->size;
        file.date = entry->date;
        generator.offer_file(file);
    }
    return true;
}

}  // namespace

std::vector<const host::DirEntry*> listed_files(const host::DirectoryIndex& directory,
                                                std::string_view name) {
    if (!host::is_plain_name(name)) return {};
    if (name.find_first_of("*?") != std::string_view::npos) return directory.matching(name);
    const host::DirEntry* entry = directory.find(name);
    if (entry == nullptr) return {};
    return {entry};
}

void offer_listing_lines(ListGenerator& generator,
                         const std::function<bool(std::string&)>& next_line,
                         const host::DirectoryIndex& directory) {
    std::string text;
    std::string line;
    while (next_line(text)) {
        // A line longer than a read goes on as the next line, classified on its own.
        for (std::size_t at = 0; at == 0 || at < text.size(); at += kMaxLine) {
            line.assign(text, at, kMaxLine);
            if (!offer_line(generator, line, directory)) return;
        }
    }
}

bool offer_files_bbs(ListGenerator& generator, const Area& area) {
    host::TextReader reader;
    return offer_files_bbs_from(generator, area, reader);
}

bool offer_files_bbs_from(ListGenerator& generator, const Area& area, host::TextReader& reader) {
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
