/*
 * Runs the display on a fake screen with scripted keys. The constructor installs the devices and
 * selects the BIOS display; type and key fill a queue, and next_key feeds it to the program. The
 * rows can be searched as they are now or as next_key saved them at a chosen key. The key
 * callbacks get no object and reach the instance through current_, so one terminal at a time can
 * serve.
 */
#include "test_support/fake_terminal.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "term/display.h"
#include "term/local_devices.h"

namespace tk::test {

FakeTerminal* FakeTerminal::current_ = nullptr;

FakeTerminal::FakeTerminal(int rows, int cols) : screen_(cols, rows, rows) {
    current_ = this;
    LocalDevices devices;
    devices.screen = &screen_;
    devices.read_key = next_key;
    devices.key_waiting = key_waiting;
    devices.read_key_no_echo = next_key;
    devices.console_write = [](std::string_view) {};
    devices.console_cursor_position = [](int&, int&) { return false; };
    // A new screen, also within a test: its state starts over as at the program's start.
    screen() = ScreenState{};
    init_display(devices);
    (void)select_display(0, DISP_BIOS | DISP_COLOUR);  // true: no ANSI check without ANSI
}

FakeTerminal::~FakeTerminal() {
    EXPECT_TRUE(keys_.empty()) << keys_.size() << " scripted keys were not read";
    current_ = nullptr;
}

FakeTerminal& FakeTerminal::type(std::string_view text) {
    // unsigned char keeps bytes above 127 from turning into negative key codes.
    for (unsigned char c : text)
        keys_.push_back(c);
    return *this;
}

FakeTerminal& FakeTerminal::key(int code) {
    keys_.push_back(code);
    return *this;
}

// Rows are padded back to full width, because row() trimmed them and captured_find divides by the
// width: on 80 columns, offset 165 is row 2, column 5.
std::string FakeTerminal::captured_rows(int from, int to) const {
    std::string text;
    const std::size_t cols = static_cast<std::size_t>(screen_.cols());
    for (int r = from; r <= to && r < static_cast<int>(captured_.size()); ++r) {
        std::string row = captured_.at(r);
        row.resize(cols, ' ');
        text += row;
    }
    return text;
}

std::pair<int, int> FakeTerminal::captured_find(std::string_view text) const {
    const std::string all = captured_rows(0, static_cast<int>(captured_.size()) - 1);
    const std::size_t at = all.find(text);
    if (at == std::string::npos) return {-1, -1};
    const int cols = screen_.cols();
    return {static_cast<int>(at) / cols, static_cast<int>(at) % cols};
}

int FakeTerminal::key_waiting() {
    return current_ && !current_->keys_.empty();
}

int FakeTerminal::next_key() {
    FakeTerminal& t = *current_;
    // The capture is taken before the key is handed over, so it shows what the program had drawn
    // when it asked.
    if (++t.keys_read_ == t.capture_at_) {
        t.captured_.clear();
        for (int r = 0; r < t.screen_.rows(); ++r)
            t.captured_.push_back(t.row(r));
        t.captured_cursor_visible_ = t.screen_.cursor_visible();
    }
    if (t.keys_.empty()) {
        // The script ran out: leave whatever waits for keys (ESC, then "q").
        if (++t.keys_after_end_ == 1) ADD_FAILURE() << "the program asked for more keys";
        if (t.keys_after_end_ > 1000) std::abort();
        return t.keys_after_end_ % 2 ? 0x1B : 'q';
    }
    const int k = t.keys_.front();
    t.keys_.pop_front();
    return k;
}

std::string FakeTerminal::row(int r) const {
    std::string s = screen_.row_text(r);
    // For a blank row find_last_not_of gives npos, and adding one wraps to 0, so the whole row is
    // erased.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

std::pair<int, int> FakeTerminal::find(std::string_view text) const {
    for (int r = 0; r < screen_.rows(); ++r) {
        const std::string s = screen_.row_text(r);
        if (auto c = s.find(text); c != std::string::npos) return {r, static_cast<int>(c)};
    }
    return {-1, -1};
}

}  // namespace tk::test
