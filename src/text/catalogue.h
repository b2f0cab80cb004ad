// The message catalogue: every text shown to the operator, addressed by a 16-bit message
// number. Texts are returned in one shared working entry and stay valid only until the
// next catalogue call; callers copy what they keep.
#pragma once
#include <string>
#include <vector>

#include "text/format.h"
#include "text/msg_args.h"

namespace tk {

// Selects the catalogue language; the catalogue holds only "EN", so nothing can fail.
void msg_language(const char* lang_key);

// Fetches the entry whose key equals the first five characters of `mkey` ("0" and four
// upper-case hex digits for a message number, "3..." for a continuation entry) into the
// working entry, formatting it with `args` when it is a formatted entry.
struct MsgFetch {
    bool found = true;                       // false: no entry has the key
    FormatError format = FormatError::none;  // the format engine's failure
    [[nodiscard]] bool ok() const { return found && format == FormatError::none; }
    // The message shown in place of one that failed: the format error's own, or -1 (the key
    // 0FFFF, which no entry has: its key becomes the text) for a missing one.
    [[nodiscard]] int instead() const { return found ? static_cast<int>(format) : -1; }
};
[[nodiscard]] MsgFetch msg_lookup(const char* mkey, MsgArgs args = {});

// msg_lookup with the key of a message number.
[[nodiscard]] MsgFetch msg_fetch(int number, MsgArgs args = {});

// The working entry's text, as the last fetch left it.
const char* msg_current_text();

// The formatted text of a message number. Number 0 gives "". A missing number gives
// "0FFFF", a format error the key of its status ("00873", "00875", "00876").
const char* msg_text(int number, MsgArgs args = {});

// Fetches the continuation entry chained behind the working entry; false when it has none.
[[nodiscard]] bool msg_fetch_next();

// Item `index` (from 0) of a "^"-separated list entry, unformatted; an index past the last
// item gives the last item. Null when the entry does not exist.
const char* msg_item(int number, int index);

// A text as up to three lines, split at "^/" markers (the third line keeps any further ones).
std::vector<std::string> msg_lines(const char* text);

// The standard-error text of an exit code (message 0x1400 + code) for codes 1 to 23,
// otherwise null.
const char* msg_exit_text(int code);

// Forgets the entry last fetched (msg_current_text and msg_fetch_next start from nothing).
void msg_reset_working_entry();

}  // namespace tk
