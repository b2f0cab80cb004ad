// The local machine the display routines drive: the emulated PC screen (video BIOS and
// text video memory), the keyboard BIOS and the console. The run binds them to the host
// layer (init_display()); tests and fuzzers hand in their own.
#pragma once
#include <string_view>

#include "host/screen/pc_screen.h"

namespace tk {

struct LocalDevices {
    host::PcScreen* screen = nullptr;
    int (*read_key)() = nullptr;          // waits for a key: char code or 256 + scan code
    int (*key_waiting)() = nullptr;       // console input status
    int (*read_key_no_echo)() = nullptr;  // one key for a yes/no question
    // The standard output stream (text mode): local ANSI output and printer complaints.
    void (*console_write)(std::string_view bytes) = nullptr;
    // Asks the console where its cursor is; false when nothing answers.
    bool (*console_cursor_position)(int& row, int& col) = nullptr;
    // Sends what the standard output stream still holds; null when it holds nothing back.
    void (*console_flush)() = nullptr;
};

// The devices in force (installed by init_display).
LocalDevices& local_devices();
host::PcScreen& local_screen();

// The devices the host layer provides for this run.
LocalDevices host_local_devices();

}  // namespace tk
