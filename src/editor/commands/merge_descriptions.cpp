/*
 * Reads the area's FILES.BBS and fills gaps in the listing from it. The listing's names are first
 * indexed in upper case; each piece read is then cleaned, parsed and looked up, and its text taken
 * over where the entry may receive it. No line is added or moved, so the indexes in the map hold
 * throughout.
 */
#include "editor/commands/merge_descriptions.h"

#include <string>
#include <unordered_map>

#include "areas/area.h"
#include "config/settings.h"
#include "editor/editor_metrics.h"
#include "editor/editor_screen.h"
#include "editor/editor_session.h"
#include "editor/editor_state.h"
#include "editor/listing/files_bbs_format.h"
#include "editor/listing/listing.h"
#include "host/files/dos_case.h"
#include "host/files/text_file.h"
#include "term/display.h"

namespace tk {

namespace {

// The counter is redrawn after this many lines (and at the end).
constexpr int COUNTER_STEP = 64;

bool skipped(std::string_view line) {
    // The length test must come first, since line[0] is read after it. The cast keeps bytes above
    // 127 from turning negative and passing for control characters.
    if (line.size() < 3) return true;
    const unsigned char c = static_cast<unsigned char>(line[0]);
    return c < ' ' || c == ' ' || c == '-' || c == '@';
}

}  // namespace

void merge_descriptions(EditorSession& session) {
    const Area* area = session.editor.area;
    if (!area) return;
    display().clear_screen();
    host::TextReader in;
    if (!in.open(area->files_bbs)) {
        screen_print("%s not found\n", area->files_bbs.c_str());
        return;
    }
    display().move_to(2, 2);
    screen_print("%sReading line: ", settings().menu_text.text());

    // The first file entry of each name, found without a walk of the listing per line.
    Listing& lines = session.listing;
    std::unordered_map<std::string, int> first_entry;
    for (int i = 0; i < lines.count(); ++i) {
        const ListingLine& line = lines.line_at(i);
        // emplace keeps an index already stored, so of several entries with one name the first is
        // used.
        if (line.is_file()) first_entry.emplace(host::upper_ascii(line.name), i);
    }
    const bool may_adopt = settings().has(RIGHT_ADOPT);
    const std::size_t trim = settings().has(OPT_TRIM) ? session.metrics.description_width : 0;
    std::string text;
    int count = 0;
    while (in.read_line(text)) {
        for (std::string_view piece : files_bbs_pieces(text)) {
            // Skipped pieces count too. For 1000 pieces the counter is redrawn at 64, 128 and so
            // on to 960, and the print after the loop shows 1000.
            if (++count % COUNTER_STEP == 0) {
                display().move_to(2, 17);
                screen_print("%04d              ", count);
            }
            const std::string cleaned = clean_files_bbs_line(piece);
            if (skipped(cleaned)) continue;
            ParsedLine parsed = parse_files_bbs_line(cleaned, trim);
            if (!(parsed.flags & LINE_FILE)) continue;
            auto it = first_entry.find(host::upper_ascii(parsed.name));
            if (it == first_entry.end()) continue;
            ListingLine& line = lines.line_at(it->second);
            const bool orphan = line.has(LINE_ORPHAN);
            // A description in place wins, so once an entry is filled a later line for the same
            // name changes nothing. An orphan's text is replaced regardless.
            if (!orphan && !line.description.empty()) continue;
            if (orphan && !may_adopt) continue;
            display().move_to(2, 22);
            screen_print("%-12s", line.name.c_str());
            line.description = std::move(parsed.text);
            line.flags &= static_cast<std::uint16_t>(~LINE_ORPHAN);
            lines.mark_changed();
        }
    }
    display().move_to(2, 17);
    screen_print("%04d              ", count);
    in.close();
    go_top(session);
    show_help(session);
}

}  // namespace tk
