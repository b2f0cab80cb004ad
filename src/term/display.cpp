/*
 * Holds the state shared by the display code: the driver table, screen state, local devices and
 * remote routines. Each is built on first use and handed out by reference, so callers see each
 * other's changes.
 */
#include "term/display.h"

#include "term/remote_routines.h"

namespace tk {

DisplayDriver& display() {
    static DisplayDriver d;
    return d;
}

ScreenState& screen() {
    static ScreenState s;
    return s;
}

LocalDevices& local_devices() {
    static LocalDevices devices;
    return devices;
}

// The devices must hold a screen by now, since the pointer is dereferenced here.
host::PcScreen& local_screen() {
    return *local_devices().screen;
}

void flush_display() {
    LocalDevices& devices = local_devices();
    if (devices.screen) devices.screen->flush();
    if (devices.console_flush) devices.console_flush();
}

RemoteRoutines& remote_routines() {
    static RemoteRoutines routines;
    return routines;
}

}  // namespace tk
