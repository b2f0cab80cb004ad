/*
 * Checks that the message numbers in a table select the catalogue entries with the expected
 * wording. entry_text() turns a number into the key that starts an entry, scans
 * catalogue_entries() for it and returns what follows the header; the test compares that with the
 * table. Since the raw entry is read, placeholders such as ^01A065 and bracketed parts are
 * compared as they stand, not filled in.
 */
#include "text/message_numbers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "text/catalogue_table.h"

namespace tk {
namespace {

// The raw text of the entry with a message number's key, or "(none)".
std::string entry_text(int number) {
    char key[MSG_KEY_LENGTH + 1];
    // 0x1A2 becomes "001A2": a zero, then at least four capital hex digits. snprintf stops at
    // MSG_KEY_LENGTH characters and terminates the key.
    std::snprintf(key, sizeof key, "0%04X", static_cast<unsigned>(number));
    // The first entry with the key wins, so a second one under the same key would go unseen.
    for (const char* entry : catalogue_entries())
        if (std::strncmp(entry, key, MSG_KEY_LENGTH) == 0) return entry + MSG_HEADER_LENGTH;
    // Equal to none of the expected texts, so a number without an entry shows up as a failed
    // comparison.
    return "(none)";
}

TEST(MessageNumbers, EachNameIsTheEntryThatSaysIt) {
    struct Case {
        int number;
        const char* text;
    };
    const Case cases[] = {
        {MSG_SHORT_DAY_NAMES, "Sun^Mon^Tue^Wed^Thu^Fri^Sat^"},
        {MSG_SHORT_MONTH_NAMES, "Jan^Feb^Mar^Apr^May^Jun^Jul^Aug^Sep^Oct^Nov^Dec^"},
        {MSG_PRESS_ENTER, "Press ENTER to continue. [-Message ^01A005-]"},
        {MSG_USAGE, "Usage:   tarn-kel [-l] [-c control_file_name] [-a##] [-b####][-p#] [-k] [-w]"},
        {MSG_UNABLE_TO_OPEN_FILE, "unable to open file ^01A065"},
        {MSG_UNABLE_TO_RENAME, "unable to rename file ^01A065 to ^02A065"},
        {MSG_READ_ERROR, "Read error [on file ^01A065]"},
        {MSG_WRITE_ERROR, "Write error [on file ^01A065]"},
        {MSG_UNABLE_TO_LOCATE_FILE, "unable to locate file[ ^01A065]"},
        {MSG_CHANGES_QUIT_OR_SAVE, "Warning, changes have been made. Quit or Save _"},
        {MSG_DELETE_THIS_ENTRY, "delete this entry? (y/N) _"},
        {MSG_CREATE_FILES_BBS, "FILES.BBS does not exists! Create one? Y"},
        {MSG_JUMP_TO_LINE, "Jump to line # ? ___"},
        {MSG_WHICH_AREA, "Which Area?  (Q = Quit) _____"},
        {MSG_CONFIRM_EACH_OR_GO,
         "stop and Confirm each tagged line or Go-for-the-whole-thing? [C,g] _"},
        {MSG_ZAP_THIS_FILE, "Zap this file? (y/N) _"},
        {MSG_DELETE_THIS_FILE, "Delete this file? (y/N) _"},
        {MSG_DELETE_THIS_LINE, "Delete this line? (y/N) _"},
        {MSG_UPLOADED_BY, "Uploaded by:"},
        {MSG_UPDATED, "Updated:"},
        {MSG_PROCESSING_PRM, "processing .PRM file"},
        {MSG_TOTAL_FILES_ALL_AREAS, "***** ^01A016 total files in all areas"},
        {MSG_TOTAL_BYTES_ALL_AREAS, "***** ^01A016 total bytes in all areas"},
        {MSG_TOTAL_FILES_IN_AREA, "***** ^01A016 total files in area ^02D505"},
        {MSG_TOTAL_BYTES_IN_AREA, "***** ^01A016 total bytes in area ^02D505"},
        {MSG_DOWNLOAD_AREA, "Download Area # ^01D105 - ^02A065"},
        {MSG_PROCESSING_AREA, "processing area ^01D505 ^02A065"},
        {MSG_NO_FILES, "No files"},
        {MSG_AREA_NOT_FOUND, "area ^01D105 not found"},
    };
    // EXPECT_EQ goes on after a mismatch, so one run shows every wrong number, in hex like the
    // keys.
    for (const Case& c : cases)
        EXPECT_EQ(entry_text(c.number), c.text) << std::hex << c.number;
}

}  // namespace
}  // namespace tk
