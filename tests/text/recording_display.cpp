#include "recording_display.h"

namespace tk::test {

RecordingDisplay* RecordingDisplay::current_ = nullptr;

RecordingDisplay::RecordingDisplay() : saved_driver_(display()), saved_screen_(screen()) {
    current_ = this;
    DisplayDriver& d = display();
    d.put_string = [](const char* text) {
        current_->events_.push_back(
            {DisplayEvent::print, screen().cur_row, screen().cur_col, text});
    };
    d.put_char = [](int ch) {
        current_->events_.push_back({DisplayEvent::print, screen().cur_row, screen().cur_col,
                                     std::string(1, static_cast<char>(ch))});
    };
    d.get_key = []() {
        current_->events_.push_back({DisplayEvent::key, screen().cur_row, screen().cur_col, ""});
        auto& keys = current_->keys;
        if (keys.empty()) return 13;
        const int key = keys.front();
        keys.erase(keys.begin());
        return key;
    };
    d.key_ready = []() {
        ++current_->key_polls;
        return 0;
    };
    d.move_to = [](int row, int col) {
        screen().cur_row = static_cast<std::int16_t>(row);
        screen().cur_col = static_cast<std::int16_t>(col);
        current_->events_.push_back({DisplayEvent::move, row, col, ""});
    };
    d.move_clear_eol = [](int row, int col) {
        screen().cur_row = static_cast<std::int16_t>(row);
        screen().cur_col = static_cast<std::int16_t>(col);
        current_->events_.push_back({DisplayEvent::clear_eol, row, col, ""});
    };
    d.clear_screen = []() { current_->events_.push_back({DisplayEvent::clear_eol, -1, 0, ""}); };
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

std::vector<int> RecordingDisplay::cleared_rows() const {
    std::vector<int> rows;
    for (const auto& e : events_)
        if (e.kind == DisplayEvent::clear_eol) rows.push_back(e.row);
    return rows;
}

}  // namespace tk::test
