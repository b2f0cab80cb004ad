/*
 * Swaps slots of the global display driver for lambdas that log each call with the cursor and
 * attribute screen() holds at that moment. The lambdas capture nothing and reach the recorder
 * through current_, so only one recorder may be alive at a time. The constructor saves driver and
 * screen before changing them, the destructor puts both back, and the query methods filter the
 * log.
 */
#include "recording_display.h"

#include <cstdio>
#include <utility>

namespace tk::test {

RecordingDisplay* RecordingDisplay::current_ = nullptr;

RecordingDisplay::RecordingDisplay() : saved_driver_(display()), saved_screen_(screen()) {
    current_ = this;
    DisplayDriver& d = display();
    // Printing leaves the cursor alone: two prints without a move between them carry the same
    // position unless the caller updates screen() itself.
    d.put_string = [](const char* text) { current_->record(DisplayEvent::print, text); };
    d.put_char = [](int ch) {
        current_->record(DisplayEvent::print, std::string(1, static_cast<char>(ch)));
    };
    d.get_key = []() {
        current_->record(DisplayEvent::key, "");
        auto& keys = current_->keys;
        if (keys.empty()) return 13;
        const int key = keys.front();
        keys.erase(keys.begin());
        return key;
    };
    // Answers 0 even while scripted keys remain; get_key alone consumes them.
    d.key_ready = []() {
        ++current_->key_polls;
        return 0;
    };
    d.move_to = [](int row, int col) {
        screen().cur_row = static_cast<std::int16_t>(row);
        screen().cur_col = static_cast<std::int16_t>(col);
        current_->record(DisplayEvent::move, "");
    };
    d.move_clear_eol = [](int row, int col) {
        screen().cur_row = static_cast<std::int16_t>(row);
        screen().cur_col = static_cast<std::int16_t>(col);
        current_->record(DisplayEvent::clear_eol, "");
    };
    // Logged as a single clear_eol at the cursor's row, so cleared_rows() gains one entry.
    d.clear_screen = []() { current_->record(DisplayEvent::clear_eol, ""); };
    screen().active_flags = DISP_BIOS | DISP_COLOUR;
    screen().last_row = 24;
    screen().last_col = 79;
}

RecordingDisplay::~RecordingDisplay() {
    display() = saved_driver_;
    screen() = saved_screen_;
    current_ = nullptr;
}

std::string RecordingDisplay::printed() const {
    std::string all;
    for (const auto& e : events_)
        if (e.kind == DisplayEvent::print) all += e.text;
    return all;
}

std::string RecordingDisplay::printed_with_attributes() const {
    std::string all;
    // -1 matches no attribute byte, so the first printable text gets a mark.
    int attr = -1;
    for (const auto& e : events_) {
        if (e.kind != DisplayEvent::print) continue;
        // The first byte decides for the whole text; an empty text counts as control through its
        // terminator. The cast keeps bytes from 0x80 up from turning negative.
        const bool control = static_cast<unsigned char>(e.text[0]) < 0x20;
        if (e.attr != attr && !control) {
            char mark[8];
            std::snprintf(mark, sizeof mark, "<%02X>", e.attr);
            all += mark;
            attr = e.attr;
        }
        all += e.text;
    }
    return all;
}

void RecordingDisplay::record(DisplayEvent::Kind kind, std::string text) {
    events_.push_back(
        {kind, screen().cur_row, screen().cur_col, std::move(text), screen().cur_attr});
}

std::vector<int> RecordingDisplay::cleared_rows() const {
    std::vector<int> rows;
    for (const auto& e : events_)
        if (e.kind == DisplayEvent::clear_eol) rows.push_back(e.row);
    return rows;
}

}  // namespace tk::test
