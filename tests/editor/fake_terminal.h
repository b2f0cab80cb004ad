// A screen and keyboard for editor tests: installs itself in the display driver table,
// keeps a grid of characters and attributes, and hands out scripted keys.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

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
    std::uint8_t attr(int r, int c) const;
    char ch(int r, int c) const;
    // Row and column of the first place `text` appears, or {-1, -1}.
    std::pair<int, int> find(std::string_view text) const;
    bool shows(std::string_view text) const { return find(text).first >= 0; }
    int bells() const { return bells_; }

    static FakeTerminal* current;

    void put(std::uint8_t c);
    int next_key();
    void clear_to_eol(int r, int c);
    void clear();

    int rows_, cols_;
    int row_ = 0, col_ = 0;
    int bells_ = 0;
    int keys_after_end_ = 0;
    std::vector<std::uint8_t> chars_, attrs_;
    std::deque<int> keys_;
};

}  // namespace tk::test
