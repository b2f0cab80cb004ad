/*
 * Builds the list generator's texts, most of them by pairing one catalogue message number with its
 * arguments through text_of. Arguments go in as pointers to local strings and numbers, which live
 * until the call returns. The date texts and the notice for a run that read no area are put
 * together here directly.
 */
#include "listgen/list_texts.h"

#include <cstring>

#include "host/env.h"
#include "runtime/run_state.h"
#include "text/catalogue.h"
#include "text/dates.h"
#include "text/message_numbers.h"

namespace tk::listgen {
namespace {

std::string text_of(int number, MsgArgs args = {}) {
    return msg_text(number, args);
}

}  // namespace

std::string uploaded_by_text() {
    return text_of(MSG_UPLOADED_BY);
}
std::string updated_text() {
    return text_of(MSG_UPDATED);
}
std::string processing_prm_text() {
    return text_of(MSG_PROCESSING_PRM);
}
std::string no_files_text() {
    return text_of(MSG_NO_FILES);
}

std::string all_files_total_text(std::string_view grouped) {
    // A string_view need not end in a zero character, which c_str() guarantees.
    const std::string count(grouped);
    return text_of(MSG_TOTAL_FILES_ALL_AREAS, {count.c_str()});
}

std::string all_bytes_total_text(std::string_view grouped) {
    const std::string count(grouped);
    return text_of(MSG_TOTAL_BYTES_ALL_AREAS, {count.c_str()});
}

std::string area_files_total_text(std::string_view grouped, std::uint16_t area) {
    const std::string count(grouped);
    // The address of the 16-bit area goes in, not its value, so its type must stay as it is.
    return text_of(MSG_TOTAL_FILES_IN_AREA, {count.c_str(), &area});
}

std::string area_bytes_total_text(std::string_view grouped, std::uint16_t area) {
    const std::string count(grouped);
    return text_of(MSG_TOTAL_BYTES_IN_AREA, {count.c_str(), &area});
}

std::string area_header_text(std::uint16_t area, std::string_view description) {
    const std::string text(description);
    return text_of(MSG_DOWNLOAD_AREA, {&area, text.c_str()});
}

std::string processing_area_text(std::uint16_t area, std::string_view directory) {
    const std::string path(directory);
    return text_of(MSG_PROCESSING_AREA, {&area, path.c_str()});
}

std::string area_not_found_text(std::uint16_t area) {
    return text_of(MSG_AREA_NOT_FOUND, {&area});
}

// Relies on the path and error already recorded in the run state; generate_lists asks for this
// text only when the path is not empty.
std::string no_area_read_text() {
    const RunState& run = run_state();
    const auto drives = host::get_env("TARN_KEL_DRIVES");
    return "no area could be read: " + run.unreadable_area_path + "\t" +
           std::strerror(run.unreadable_area_error) +
           "\nthe old lists are kept; check the drive map TARN_KEL_DRIVES" +
           (drives ? " (" + *drives + ")" : std::string(" (not set)")) + "\n";
}

std::string list_date_text(std::uint16_t dos_date, const std::string& pattern) {
    const char* text = file_date_text(dos_date, pattern.c_str());
    // A std::string cannot be made from a null pointer, so a missing date text becomes an empty
    // string.
    return text != nullptr ? text : std::string();
}

std::string date_line() {
    char stamp[64] = {};
    today_text(stamp, sizeof stamp);
    // The eight characters of "Updated:" pass whole; a longer catalogue text is cut at 12.
    return updated_text().substr(0, 12) + " " + stamp;
}

}  // namespace tk::listgen
