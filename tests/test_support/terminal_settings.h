// A terminal's settings, and whether two sets of them are the same.
#pragma once
#include <termios.h>

#include <cstring>

namespace tk::test {

inline termios terminal_settings(int fd) {
    termios t{};
    ::tcgetattr(fd, &t);
    return t;
}

// The modes and control characters agree (the speeds are not compared).
inline bool same_terminal_settings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace tk::test
