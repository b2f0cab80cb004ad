// The small dialogues every editor command shares: a one-line question with a typed answer,
// and the pause of long listings.
#pragma once
#include <cstdint>
#include <string>

namespace tk {

struct EditorSession;

// Asks catalogue message `number` on `row`, its answer placeholder (its last `length`
// characters) starting at `col`. Types: 'c' one character (result in upper case; Enter
// alone gives 13), 'h' a hexadecimal number, 'i' a decimal number. Q, q or ESC give -1.
int ask(std::uint16_t number, char type, int row, int col, int length);
// The same for a question given as text.
int ask_text(const std::string& question, char type, int row, int col, int length);

// Digits a line number of the listing may take: 3, or those of its highest line index.
int line_number_digits(EditorSession& session);
// Asks catalogue message `number` (a question ending in a placeholder of underscores) for a
// line number of the listing: the placeholder has line_number_digits() underscores, the
// answer starts at `col` and the question keeps the column where it starts with three.
int ask_line_number(EditorSession& session, std::uint16_t number, int row, int col);

// "More?" after a page of a long listing: 0 stop, 1 continue, 2 continue without stops.
int more_prompt();
// Counts a listing's lines against a limit and asks "More?" when it is passed:
// 0 to stop the listing, otherwise 1.
int page_pause(int& counter, int& limit);

}  // namespace tk
