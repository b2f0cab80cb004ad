// Random text through the filter of third-party text and then the message printer to an ANSI
// caller: every byte keeps its place (one byte out for each in), and the caller's stream holds
// no terminal command but colours (ESC [ digits and ';' m). An editor's view leaves no control
// byte at all.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "term/display.h"
#include "term/remote_routines.h"
#include "term/screen_text.h"
#include "test_support/term_fake_devices.h"

namespace {

std::string sent;

void check(bool ok) {
    if (!ok) std::abort();
}

void record(const char* text) {
    sent += text;
}
void record_char(int c) {
    sent += static_cast<char>(c);
}
int no_key() {
    return 0;
}

tk::RemoteRoutines recording_link() {
    tk::RemoteRoutines r;
    r.put_string = record;
    r.put_char = record_char;
    r.get_key = no_key;
    r.key_ready = no_key;
    r.send_string = record;
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int width = data[0];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (text.find('\0') != std::string_view::npos) return 0;  // texts end at a zero byte
    const std::string out = tk::data_text(text, width);
    check(out.size() == text.size());

    static tk::test::FakePcScreen pc;
    pc = tk::test::FakePcScreen(25, 80);
    tk::test::FakeConsole::reset();
    tk::screen() = tk::ScreenState{};
    tk::remote_routines() = recording_link();
    tk::init_display(tk::test::FakeConsole::devices(pc));
    // False only for a declined ANSI check; the routines before it then stay, which serve too.
    (void)tk::select_display(tk::DISP_REMOTE | tk::DISP_ANSI | tk::DISP_COLOUR, 0);
    sent.clear();
    tk::screen_print_text(out.c_str());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const auto c = static_cast<unsigned char>(sent[i]);
        check(c != 0x07 && c != 0x08 && c != 0x0C && c != 0x0D && c != 0x0E);
        if (c != 0x1B) continue;
        std::size_t j = i + 1;
        check(j < sent.size() && sent[j] == '[');
        for (++j; j < sent.size() && sent[j] != 'm'; ++j)
            check((sent[j] >= '0' && sent[j] <= '9') || sent[j] == ';');
        check(j < sent.size());
    }

    const std::string view = tk::data_view(text);
    check(view.size() == text.size());
    for (char ch : view) {
        const auto c = static_cast<unsigned char>(ch);
        check(c >= 0x20 && c != 0x7F);
    }
    return 0;
}
