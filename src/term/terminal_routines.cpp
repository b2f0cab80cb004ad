// The console output routines of local ANSI, and the ANSI and AVATAR cursor routines.
#include "term/display.h"
#include "term/remote_routines.h"
#include "term/routines.h"
#include "term/sequences.h"

namespace tk {

namespace {

void send_ansi(const std::string& sequence) {
    display().put_string(sequence.c_str());
}

// AVATAR commands go to the caller only; without a link there is no one to send them to.
void send_avatar(const std::string& sequence) {
    if (remote_routines().send_string) remote_routines().send_string(sequence.c_str());
}

// Sends a cursor sequence and records where it put the cursor.
void send_at(void (*send)(const std::string&), const std::string& sequence, int row, int col) {
    send(sequence);
    screen().cur_row = static_cast<std::int16_t>(row);
    screen().cur_col = static_cast<std::int16_t>(col);
}

}  // namespace

namespace console {

void put_string(const char* text) {
    local_devices().console_write(text);
}

void put_char(int ch) {
    char byte = static_cast<char>(ch);
    local_devices().console_write(std::string_view(&byte, 1));
}

}  // namespace console

namespace ansi {

void move_to(int row, int col) {
    send_at(send_ansi, ansi_move(row, col), row, col);
}
void move_clear_eol(int row, int col) {
    send_at(send_ansi, ansi_move_clear_eol(row, col), row, col);
}
void clear_screen() {
    send_at(send_ansi, ansi_clear_screen(), 0, 0);
}

}  // namespace ansi

namespace avatar {

void move_to(int row, int col) {
    send_at(send_avatar, avatar_move(row, col), row, col);
}
void move_clear_eol(int row, int col) {
    send_at(send_avatar, avatar_move_clear_eol(row, col), row, col);
}
void clear_screen() {
    send_at(send_avatar, avatar_clear_screen(), 0, 0);
}

}  // namespace avatar

}  // namespace tk
