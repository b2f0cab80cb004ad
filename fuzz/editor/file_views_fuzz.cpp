// Any bytes as the file of an entry line, shown by L (the text view) and by V (the archive
// viewer, which picks its reader by the name's extension and reads the file through its
// file-backed source). The first byte picks the extension; the rest is the file. Keys run
// out as Enter, which ends every pause.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "areas/area.h"
#include "editor/commands/archive_view.h"
#include "editor/commands/text_view.h"
#include "editor/editor_metrics.h"
#include "editor/editor_session.h"
#include "editor/editor_state.h"
#include "editor/listing/listing.h"
#include "host/env.h"
#include "host/screen/headless_screen.h"
#include "runtime/run_state.h"
#include "term/display.h"
#include "term/local_devices.h"

namespace {

std::string folder;

int enter_key() {
    return '\r';
}

tk::EditorMetrics setup() {
    char name[] = "/tmp/tk-fuzz-views-XXXXXX";
    if (!::mkdtemp(name)) std::abort();
    folder = name;
    if (!tk::host::set_env("TARN_KEL_DRIVES", "C=" + folder))
        __builtin_trap();  // no drive map: no run
    static tk::host::HeadlessScreen grid(80, 25, 25);
    tk::LocalDevices devices;
    devices.screen = &grid;
    devices.read_key = enter_key;
    devices.key_waiting = [] { return 0; };
    devices.read_key_no_echo = enter_key;
    devices.console_write = [](std::string_view) {};
    devices.console_cursor_position = [](int&, int&) { return false; };
    tk::init_display(devices);
    // False only for a declined ANSI check; the routines before it then stay, which serve too.
    (void)tk::select_display(0, tk::DISP_BIOS | tk::DISP_COLOUR);
    return tk::compute_screen_metrics(tk::run_state(), tk::screen().last_row, tk::screen().last_col,
                                      "mm-dd-yy");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const tk::EditorMetrics metrics = setup();
    if (size < 1) return 0;
    static const char* names[] = {"FILE.TXT", "FILE.ZIP", "FILE.ARC", "FILE.ARJ",
                                  "FILE.LZH", "FILE.ZOO", "FILE.DWC", "FILE.PAK"};
    const std::string name = names[data[0] % 8];
    {
        std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    static tk::Area area;
    area.number = 1;
    tk::EditorSession session;
    session.metrics = metrics;
    area.directory = "C:\\";
    session.listing.clear();
    tk::ListingLine& line = session.listing.append_line();
    line.name = name;
    line.flags = tk::LINE_FILE;
    line.size = static_cast<std::int32_t>(size - 1);
    tk::EditorState& ed = session.editor;
    ed.area = &area;
    ed.current = 0;
    ed.top = 0;
    ed.bottom = 0;
    tk::view_text(session);
    tk::view_archive_command(session);
    ::unlink((folder + "/" + name).c_str());
    return 0;
}
