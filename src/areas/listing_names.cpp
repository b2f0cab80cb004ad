/*
 * Interprets the lines of a FILES.BBS and tells the listing's own files from those of the area.
 * split_listed_line sorts a line into end, comment or entry, and an entry's name can then be
 * looked up with listed_files. backup_name builds the kind of name that is_listing_backup compares
 * against. No state is kept between calls.
 */
#include "areas/listing_names.h"

#include <algorithm>

#include "host/files/dos_case.h"
#include "host/files/paths.h"

namespace tk {
namespace {

constexpr char kCtrlZ = 0x1A;

bool is_white(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Unsigned, because a character from 0x80 up could be negative as a plain char and would then pass
// for a control byte.
bool starts_comment(unsigned char c) {
    return c == ' ' || c == '\t' || c == '-' || c < 0x20;
}

}  // namespace

ListedLine split_listed_line(std::string_view text) {
    ListedLine out;
    // A NUL byte ends the line as read, as it ends a control-file line: it never becomes
    // part of a name.
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos)
        text = text.substr(0, nul);
    if (!text.empty() && text[0] == '@') {
        out.kind = ListedLine::Kind::end;
        return out;
    }
    std::string line(text);
    // Done before the split, so that ^Z ends a name as a space does.
    std::replace(line.begin(), line.end(), kCtrlZ, ' ');
    if (line.empty() || line[0] == '\r' || line[0] == '\n') {
        out.text = " ";
        return out;
    }
    if (starts_comment(static_cast<unsigned char>(line[0]))) {
        out.text = std::move(line);
        return out;
    }
    std::size_t name_end = 0;
    while (name_end < line.size() && !is_white(line[name_end]))
        ++name_end;
    std::size_t text_start = name_end;
    // "GAME.ZIP  Chess" has name_end 8 and text_start 10; without a description text_start reaches
    // the end and the description is empty.
    while (text_start < line.size() && is_white(line[text_start]))
        ++text_start;
    out.kind = ListedLine::Kind::entry;
    out.name = line.substr(0, name_end);
    out.description = line.substr(text_start);
    return out;
}

std::vector<const host::DirEntry*> listed_files(const host::DirectoryIndex& directory,
                                                std::string_view name) {
    if (!host::is_plain_name(name)) return {};
    if (name.find_first_of("*?") != std::string_view::npos) return directory.matching(name);
    const host::DirEntry* entry = directory.find(name);
    if (entry == nullptr) return {};
    return {entry};
}

bool is_reserved_name(std::string_view name) {
    // Compared exactly, so only upper-case names match.
    return name == "FILES.BBS" || name == "FILES.BAK" || name == "LFILE.DAT" || name == "DIR.BAK" ||
           name == "DIR.BBS";
}

bool is_listing_backup(std::string_view name, std::string_view first_backup) {
    // Equal, non-zero lengths make back() and the size() - 1 below valid.
    if (first_backup.empty() || name.size() != first_backup.size()) return false;
    const char last = name.back();
    const bool counter = (last >= '0' && last <= '9') || host::is_alpha(last);
    // For "FILES.BAK" the first eight characters must agree: "files.ba3" matches, "FILES.BBS" does
    // not.
    return counter && host::equal_ignore_case(name.substr(0, name.size() - 1),
                                              first_backup.substr(0, first_backup.size() - 1));
}

std::string backup_name(std::string_view files_bbs) {
    std::string name(files_bbs);
    const std::size_t dot = name.rfind('.');
    const std::size_t sep = name.find_last_of("\\/:");
    // A dot inside a directory name is no extension: "C:\A.B\FILES" becomes "C:\A.B\FILES.BAK".
    if (dot != std::string::npos && (sep == std::string::npos || dot > sep)) name.resize(dot);
    return name + ".BAK";
}

}  // namespace tk
