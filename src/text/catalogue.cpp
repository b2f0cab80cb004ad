/*
 * Finds messages by a linear search of the compiled-in entries and prepares them in one static
 * working entry. A message number becomes a five-character key, fetch copies the matching header
 * and text, and msg_lookup formats the text in place if the header asks for it. The header also
 * holds the key of a continuation, so msg_fetch_next has to be called before another fetch
 * replaces it.
 */
#include "text/catalogue.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "runtime/exit_codes.h"

#include "text/assertion.h"
#include "text/catalogue_table.h"
#include "text/format.h"

namespace tk {
namespace {

constexpr const char* kModule = "ml_text";
constexpr std::size_t kTextArea = MSG_MAX_TEXT + 2;  // text, terminator, one spare byte

// The entry last fetched: its 12-character header and its (formatted) text.
struct WorkingEntry {
    // Characters 0-4 are the entry's own key, character 6 is '0' for a formatted entry, and 7-11
    // are the continuation's key, "00000" for none.
    char header[MSG_HEADER_LENGTH] = {};
    char text[kTextArea] = {};

    bool has_next() const { return std::memcmp(header + 7, "00000", MSG_KEY_LENGTH) != 0; }
    bool formatted() const { return header[6] == '0'; }
};

WorkingEntry& working() {
    static WorkingEntry entry;
    return entry;
}

}  // namespace

void msg_reset_working_entry() {
    working() = WorkingEntry{};
}

namespace {

struct Key {
    char text[MSG_KEY_LENGTH + 1];
};

// The mask keeps the key at five characters, also for negative numbers: 0x1401 gives "01401" and
// -1 gives "0FFFF".
Key key_of(int number) {
    Key key;
    std::snprintf(key.text, sizeof key.text, "0%04X", static_cast<unsigned>(number) & 0xFFFF);
    return key;
}

void copy_text(char* to, const char* from) {
    std::strncpy(to, from, kTextArea - 1);
    to[kTextArea - 1] = '\0';
}

// Copies the entry with the key of `mkey` into the working entry; false when there is none.
bool fetch(const char* mkey) {
    TK_ASSERT(mkey != NULL, kModule);
    TK_ASSERT(*mkey != '\0', kModule);
    WorkingEntry& w = working();
    // Prepares for a miss: the continuation key becomes "00000", so nothing is chained, and the
    // key itself stands as the text.
    std::memcpy(w.header + MSG_KEY_LENGTH, "0000000", 7);
    copy_text(w.text, mkey);
    for (const char* entry : catalogue_entries()) {
        if (std::strncmp(entry, mkey, MSG_KEY_LENGTH) != 0) continue;
        std::memcpy(w.header, entry, MSG_HEADER_LENGTH);
        copy_text(w.text, entry + MSG_HEADER_LENGTH);
        return true;
    }
    return false;
}

}  // namespace

void msg_language(const char* lang_key) {
    TK_ASSERT(lang_key != NULL, kModule);
}

MsgFetch msg_lookup(const char* mkey, MsgArgs args) {
    if (!fetch(mkey)) return {.found = false};
    return {.format = working().formatted() ? msg_format(working().text, args) : FormatError::none};
}

MsgFetch msg_fetch(int number, MsgArgs args) {
    return msg_lookup(key_of(number).text, args);
}

const char* msg_current_text() {
    return working().text;
}

const char* msg_text(int number, MsgArgs args) {
    // The working entry is not touched here, so msg_current_text still gives the previous message.
    if (number == 0) return "";
    const MsgFetch fetched = msg_fetch(number, args);
    // What the message in its place comes to, its text is what there is to give.
    if (!fetched.ok()) (void)msg_fetch(fetched.instead(), args);
    return working().text;
}

const char* msg_item(int number, int index) {
    if (!fetch(key_of(number).text)) return nullptr;
    char* p = working().text;
    for (int count = 0;;) {
        // Separators are overwritten with terminators in the working text. For "a^b^c" and index
        // 1, the second pass ends "b" and count reaches 2, so "b" is returned. A caret at the very
        // end adds no empty item.
        char* start = p;
        while (*p != '\0' && *p != '^')
            ++p;
        if (*p == '\0') return start;
        *p++ = '\0';
        if (*p == '\0') return start;
        if (++count > index) return start;
    }
}

bool msg_fetch_next() {
    WorkingEntry& w = working();
    if (!w.has_next()) return false;
    Key next;
    // The key is copied out because fetch overwrites this part of the header before it searches.
    std::memcpy(next.text, w.header + 7, MSG_KEY_LENGTH);
    next.text[MSG_KEY_LENGTH] = '\0';
    // A continuation entry is never formatted, and its key came from the entry before.
    (void)msg_lookup(next.text, {});
    return true;
}

std::vector<std::string> msg_lines(const char* text) {
    TK_ASSERT(text != NULL, kModule);
    std::vector<std::string> lines;
    std::string_view rest = text;
    for (int part = 0; part < 3; ++part) {
        std::string_view line = rest;
        const std::size_t caret = rest.find('^');
        // Only the first two parts may split, so "a^/b^/c^/d" gives "a", "b" and "c^/d". An empty
        // text gives one empty line.
        const bool split = part < 2 && caret != std::string_view::npos && caret + 1 < rest.size() &&
                           rest[caret + 1] == '/';
        if (split) line = rest.substr(0, caret);
        // Each line is copied into its own string, so the result outlives the next catalogue call
        // even when text is the working entry.
        lines.emplace_back(line);
        if (!split) break;
        rest = rest.substr(caret + 2);
    }
    return lines;
}

const char* msg_exit_text(int code) {
    if (code < EXIT_MESSAGE_FIRST || code > EXIT_MESSAGE_LAST) return nullptr;
    return msg_text(0x1400 + code);
}

}  // namespace tk
