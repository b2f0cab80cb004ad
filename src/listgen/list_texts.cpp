#include "listgen/list_texts.h"

#include "text/catalogue.h"
#include "text/dates.h"

namespace tk::listgen {
namespace {

enum : int {
    MSG_UPLOADED_BY = 0x1490,
    MSG_UPDATED = 0x1491,
    MSG_PROCESSING_PRM = 0x1492,
    MSG_ALL_FILES = 0x1493,
    MSG_ALL_BYTES = 0x1494,
    MSG_AREA_FILES = 0x1495,
    MSG_AREA_BYTES = 0x1496,
    MSG_AREA_HEADER = 0x1497,
    MSG_PROCESSING_AREA = 0x1498,
    MSG_NO_FILES = 0x1499,
    MSG_AREA_NOT_FOUND = 0x149A,
};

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
    const std::string count(grouped);
    return text_of(MSG_ALL_FILES, {count.c_str()});
}

std::string all_bytes_total_text(std::string_view grouped) {
    const std::string count(grouped);
    return text_of(MSG_ALL_BYTES, {count.c_str()});
}

std::string area_files_total_text(std::string_view grouped, std::uint16_t area) {
    const std::string count(grouped);
    return text_of(MSG_AREA_FILES, {count.c_str(), &area});
}

std::string area_bytes_total_text(std::string_view grouped, std::uint16_t area) {
    const std::string count(grouped);
    return text_of(MSG_AREA_BYTES, {count.c_str(), &area});
}

std::string area_header_text(std::uint16_t area, std::string_view description) {
    const std::string text(description);
    return text_of(MSG_AREA_HEADER, {&area, text.c_str()});
}

std::string processing_area_text(std::uint16_t area, std::string_view directory) {
    const std::string path(directory);
    return text_of(MSG_PROCESSING_AREA, {&area, path.c_str()});
}

std::string area_not_found_text(std::uint16_t area) {
    return text_of(MSG_AREA_NOT_FOUND, {&area});
}

std::string list_date_text(std::uint16_t dos_date, const std::string& pattern) {
    const char* text = file_date_text(dos_date, pattern.c_str());
    return text != nullptr ? text : std::string();
}

std::string date_line() {
    char stamp[64] = {};
    today_text(stamp, sizeof stamp);
    return updated_text().substr(0, 12) + " " + stamp;
}

}  // namespace tk::listgen
