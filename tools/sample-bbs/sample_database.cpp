/*
 * Turns the areas' listings into a linked files database, an area index, hold files for held areas
 * and a B-tree name index. Each listing line becomes a record whose encoding goes onto one
 * in-memory buffer, and its byte offset there is its address in area entries, links and the name
 * index. Area blocks come first, then the end record, then late records spliced into chains by
 * patching earlier links, so the data goes to disk only after the last patch.
 */
#include "sample-bbs/sample_database.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "btree/cbtree.h"
#include "database/area_index.h"
#include "database/file_record.h"

namespace tk::sample {

namespace {

using db::FileRecord;

std::string join(std::string_view dir, std::string_view name) {
    std::string out(dir);
    if (!out.empty() && out.back() != '\\') out += '\\';
    return out + std::string(name);
}

std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        std::size_t eol = text.find('\n');
        lines.emplace_back(text.substr(0, eol));
        // Without this stop, npos + 1 would wrap to 0, nothing would be removed and the loop would
        // never end. A final LF adds no empty line, but inner blank lines stay: "A", LF, LF, "B",
        // LF gives "A", "" and "B".
        if (eol == std::string_view::npos) break;
        text.remove_prefix(eol + 1);
    }
    return lines;
}

// A FILES.BBS line as the BBS's own conversion stores it.
FileRecord record_of(const SampleArea& area, const std::string& line, std::uint16_t date) {
    FileRecord r;
    r.area = static_cast<std::int16_t>(area.number);
    r.privilege = area.privilege;
    r.locks = area.locks;
    if (line.empty() || line[0] == ' ' || line[0] == '-' || line[0] == '@' ||
        static_cast<unsigned char>(line[0]) < ' ') {
        r.flags = db::REC_COMMENT;
        if (!line.empty() && static_cast<unsigned char>(line[0]) < ' ') r.flags |= db::REC_CTRL;
        r.description = line;
        return r;
    }
    std::size_t end = line.find(' ');
    r.name = line.substr(0, end);
    // With no space in the line, the search starts at line.size(), finds nothing and leaves the
    // description empty.
    std::size_t text = line.find_first_not_of(' ', end == std::string::npos ? line.size() : end);
    r.description = text == std::string::npos ? "" : line.substr(text);
    // Wildcard entries go without REC_FILE, which keeps them out of the names that Builder::add
    // collects.
    r.flags = r.name.find_first_of("*?") != std::string::npos ? db::REC_WILDCARD | db::REC_MISSING
                                                              : db::REC_FILE;
    for (const SampleFile& f : area.files)
        if (f.name == r.name) r.size = static_cast<std::uint32_t>(f.contents.size());
    r.file_date = r.upload_date = date;
    // Derived from the text, so it repeats on every run: the 26 characters of "Uploaded last,
    // shown first" give 26 % 7 = 5.
    r.downloads = static_cast<std::int16_t>(r.description.size() % 7);
    r.uploader = "Sysop";
    return r;
}

struct Builder {
    std::string data;
    std::vector<std::pair<std::string, std::int32_t>> names;

    long add(const FileRecord& r) {
        // The size before appending is the new record's offset, which stays valid when the buffer
        // grows.
        const long at = static_cast<long>(data.size());
        data += db::encode_record(r);
        if (r.has(db::REC_FILE) && !r.name.empty()) names.emplace_back(r.name, at);
        return at;
    }
    // Patches bytes 40 to 43 of an encoded record, low byte first: target 300 is stored as 2C 01
    // 00 00. The record must be an offset that add returned.
    void set_link(long record, long target) {
        for (int i = 0; i < 4; ++i)
            data[static_cast<std::size_t>(record) + 40 + i] =
                static_cast<char>((static_cast<std::uint32_t>(target) >> (8 * i)) & 0xFF);
    }
    std::uint32_t link_of(long record) const {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) |
                static_cast<unsigned char>(data[static_cast<std::size_t>(record) + 40 + i]);
        return v;
    }
};

void write_file(const std::string& folder, const std::string& dos_path, const std::string& bytes) {
    write_dos_file(folder, dos_path, bytes);
}

}  // namespace

void write_sample_database(const std::string& folder, const SampleBbs& bbs) {
    constexpr std::uint16_t DATE = (12 << 9) | (3 << 5) | 14;  // 1992-03-14
    Builder b;
    std::string area_index;
    long first_new_files = -1;
    long second_first = -1;
    for (std::size_t i = 0; i < bbs.areas.size(); ++i) {
        const SampleArea& a = bbs.areas[i];
        db::AreaIndexRecord ax;
        ax.area = static_cast<std::int16_t>(a.number);
        ax.privilege = a.privilege;
        ax.locks = a.locks;
        // Taken before the area's lines are added; an area with an empty listing gets the offset
        // of whatever is appended next.
        ax.first = static_cast<std::uint32_t>(b.data.size());
        std::vector<std::string> lines = split_lines(a.files_bbs);
        for (std::size_t n = 0; n < lines.size(); ++n) {
            long at = b.add(record_of(a, lines[n], DATE));
            if (i == 1 && n == 0) second_first = at;
            // If the first listing has fewer than three lines, first_new_files stays -1 and both
            // appends to that area are skipped.
            if (i == 0 && n == 2) {  // after the box: the new-files mark
                FileRecord mark;
                mark.area = ax.area;
                mark.privilege = a.privilege;
                mark.flags = db::REC_COMMENT;
                mark.description = "> Newest uploads below";
                first_new_files = b.add(mark);
                ax.flags |= db::AX_HAS_NEW_FILES;
                ax.new_files = static_cast<std::uint32_t>(first_new_files);
            }
        }
        area_index += db::encode_area_index_record(ax);
        for (std::uint16_t held : bbs.held_areas) {
            if (held != a.number) continue;
            std::string hold;
            // Encodes the listing lines afresh, so the new-files mark is not among them.
            for (const std::string& line : lines)
                hold += db::encode_record(record_of(a, line, DATE));
            char name[16];
            std::snprintf(name, sizeof name, "FA%05u.TMP", static_cast<unsigned>(held));
            write_file(folder, join(bbs.bbs_directory, name), hold);
        }
    }
    FileRecord end;
    end.area = db::END_RECORD_AREA;
    end.flags = db::REC_END;
    end.privilege = 224;
    b.data += db::encode_record_head(end);

    // Records the BBS appended after the last re-index: hung on their area's chain.
    auto append = [&](const SampleArea& a, long after, const char* name, const char* text) {
        FileRecord r = record_of(a, std::string(name) + " " + text, DATE);
        // The new record must take over the old link before set_link overwrites it. Adding
        // NOTES.TXT and then NEWEST.ZIP makes the chain run from the mark to NEWEST.ZIP, then
        // NOTES.TXT.
        r.link = b.link_of(after);
        long at = b.add(r);
        b.set_link(after, at);
    };
    if (!bbs.areas.empty() && first_new_files >= 0) {
        append(bbs.areas[0], first_new_files, "NOTES.TXT", "Sysop notes (uploaded first)");
        append(bbs.areas[0], first_new_files, "NEWEST.ZIP", "Uploaded last, shown first");
    }
    if (bbs.areas.size() > 1 && second_first >= 0)
        append(bbs.areas[1], second_first, "ARJ241.EXE", "ARJ archiver, appended");

    write_file(folder, join(bbs.bbs_directory, "filesbbs.dat"), b.data);
    write_file(folder, join(bbs.bbs_directory, "filesbbs.adx"), area_index);

    const std::string index_path = host_path_in(folder, join(bbs.bbs_directory, "filesbbs.ndx"));
    std::filesystem::remove(index_path);
    // Remembers whether this call started the engine, since only then does cbexit run below.
    const bool own_engine = cbinit(0, 0).ok();
    if (TreeHandle* tree = cbcreate(index_path.c_str(), cb_default_compare, 512)) {
        // The index is whatever the engine makes of these names: a test checks it by
        // reading it back where that matters.
        for (const auto& [name, at] : b.names)
            (void)cbinsert(tree, name.data(), static_cast<std::int16_t>(name.size()), at, 1);
        (void)cbclose(tree);
    }
    if (own_engine) (void)cbexit();
}

}  // namespace tk::sample
