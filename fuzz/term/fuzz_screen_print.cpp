// Random texts through the message printer on a headless screen, under every kind of
// output. The first byte picks the output; the rest is the text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "term/display.h"
#include "term/remote_routines.h"
#include "test_support/term_fake_devices.h"

namespace {

void discard(const char*) {}
void discard_char(int) {}
int no_key() {
    return 0;
}

tk::RemoteRoutines quiet_link() {
    tk::RemoteRoutines r;
    r.put_string = discard;
    r.put_char = discard_char;
    r.get_key = no_key;
    r.key_ready = no_key;
    r.send_string = discard;
    return r;
}

constexpr std::uint16_t LOCAL_MODES[] = {tk::DISP_BIOS | tk::DISP_COLOUR,   tk::DISP_BIOS,
                                         tk::DISP_DIRECT | tk::DISP_COLOUR, tk::DISP_DIRECT,
                                         tk::DISP_ANSI | tk::DISP_COLOUR,   tk::DISP_ANSI};
constexpr std::uint16_t REMOTE_MODES[] = {tk::DISP_ANSI | tk::DISP_COLOUR, tk::DISP_AVATAR, 0};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static tk::test::FakePcScreen pc;
    pc = tk::test::FakePcScreen(data[0] & 0x80 ? 43 : 25, 80);
    tk::test::FakeConsole::reset();
    tk::screen() = tk::ScreenState{};
    tk::remote_routines() = quiet_link();
    tk::init_display(tk::test::FakeConsole::devices(pc));
    unsigned mode = data[0] & 0x0F;
    // False only for a declined ANSI check; the routines before it then stay, which serve too.
    if (mode < std::size(LOCAL_MODES))
        (void)tk::select_display(0, LOCAL_MODES[mode]);
    else
        (void)tk::select_display(tk::DISP_REMOTE | REMOTE_MODES[mode % std::size(REMOTE_MODES)], 0);

    // The text exactly as long as it is, so that reading past its end is caught.
    std::vector<char> text(data + 1, data + size);
    text.push_back('\0');
    tk::screen_print_text(text.data());
    tk::screen_print("%s", text.data());
    return 0;
}
