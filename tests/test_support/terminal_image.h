// What a terminal shows after the bytes a run sent it: a grid of characters fed with the
// output of the screen renderer (cursor moves, erasing, SGR, UTF-8 text, CR, LF, BS), so
// that tests can ask which row a text is on. The alternate screen (CSI ? 1049 h / l) and the
// VT100 line characters (ESC ( 0 / ESC ( B) are followed; colours and other modes are not.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tk::test {

class TerminalImage {
  public:
    TerminalImage(int rows, int cols);

    void feed(std::string_view bytes);

    // The row's text (UTF-8), trailing blanks removed.
    std::string row(int r) const;
    // The row where `text` is seen, or -1.
    int row_of(std::string_view text) const;
    int bells() const { return bells_; }

  private:
    void csi(char final_byte, const std::vector<int>& params, bool private_mode);
    void put(const std::string& glyph);
    void clear_rows(int from, int to);

    int rows_, cols_;
    std::vector<std::vector<std::string>> cells_;  // one UTF-8 glyph per cell
    int row_ = 0, col_ = 0;
    int bells_ = 0;
    bool line_chars_ = false;                           // ESC ( 0: the VT100 line characters
    std::vector<std::vector<std::string>> main_cells_;  // the main screen while on the other
    int main_row_ = 0, main_col_ = 0;
    bool on_alternate_ = false;
};

}  // namespace tk::test
