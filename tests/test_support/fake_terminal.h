// A screen and keyboard in tests: a headless PC screen driven by the display's
// BIOS routines and message printer, with scripted keys.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/screen/headless_screen.h"

namespace tk::test {

class FakeTerminal {
  public:
    explicit FakeTerminal(int rows = 25, int cols = 80);
    ~FakeTerminal();
    FakeTerminal(const FakeTerminal&) = delete;
    FakeTerminal& operator=(const FakeTerminal&) = delete;

    // Keys: one per character of `text`; codes above 255 through key().
    FakeTerminal& type(std::string_view text);
    FakeTerminal& key(int code);
    bool keys_left() const { return !keys_.empty(); }

    std::string row(int r) const;  // the row's characters, trailing blanks removed
    std::uint8_t attr(int r, int c) const { return screen_.cell(r, c).attr; }
    char ch(int r, int c) const { return static_cast<char>(screen_.cell(r, c).ch); }
    // Row and column where `text` first appears, or {-1, -1}.
    std::pair<int, int> find(std::string_view text) const;
    bool shows(std::string_view text) const { return find(text).first >= 0; }
    const host::HeadlessScreen& grid() const { return screen_; }

    // Keeps the screen as it is when the program reads its next key (the n-th from now,
    // counting from 1): what a wait shows before it clears the screen.
    void capture_at_key(int n) { capture_at_ = keys_read_ + n; }
    const std::string& captured_row(int r) const { return captured_.at(r); }
    // The kept rows `from` to `to` read one after the other as the screen wraps them, each
    // filled out to the screen's width: a long path that runs on over the next row is found.
    std::string captured_rows(int from, int to) const;
    // Row and column of the kept screen where `text` first appears (also wrapped over rows),
    // or {-1, -1}.
    std::pair<int, int> captured_find(std::string_view text) const;
    bool captured_shows(std::string_view text) const { return captured_find(text).first >= 0; }
    bool captured_cursor_visible() const { return captured_cursor_visible_; }

  private:
    static int next_key();
    static int key_waiting();

    static FakeTerminal* current_;
    host::HeadlessScreen screen_;
    std::deque<int> keys_;
    int keys_after_end_ = 0;
    int keys_read_ = 0;
    int capture_at_ = -1;
    std::vector<std::string> captured_;
    bool captured_cursor_visible_ = false;
};

}  // namespace tk::test
