/*
 * Drives the console, code page and keyboard code without a terminal: output is captured into a
 * string, and keys are injected or pushed as raw input bytes. Capture and queued keys last between
 * calls, so a test that turns capture on also turns it off. The test that ends the process does so
 * in a forked child, whose exit code carries the result back.
 */
#include "host/screen/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "host/cp437.h"
#include "host/screen/keyboard.h"
#include "test_support/child_run.h"

namespace tk::host {
namespace {

TEST(Console, WriteTurnsCp437IntoUtf8AndLineFeedsIntoCrLf) {
    std::string out;
    console_capture(&out);
    // 0xB0 and 0xDB become U+2591 and U+2588, three UTF-8 bytes each, while the colour sequence
    // passes through as it is.
    console_write("\033[1;37mOK\xb0\xdb\n");
    console_capture(nullptr);
    EXPECT_EQ(out, "\033[1;37mOK\xe2\x96\x91\xe2\x96\x88\r\n");
}

TEST(Console, CursorPositionIsUnansweredWhenCaptured) {
    std::string out;
    console_capture(&out);
    int row = -5, col = -5;
    EXPECT_FALSE(console_cursor_position(row, col));
    console_capture(nullptr);
}

TEST(Console, BreakHandlerOfAListingSetsItsFlag) {
    // The handler writes here while std::raise runs, so the flag is of the type a signal handler
    // may set.
    static volatile std::sig_atomic_t flag = 0;
    console_break_begin(&flag);
    std::raise(SIGINT);
    std::raise(SIGINT);  // stays installed
    console_break_end();
    EXPECT_EQ(flag, 1);
}

TEST(Cp437, EveryByteRoundTripsThroughItsGlyph) {
    for (int b = 0x80; b < 256; ++b)
        EXPECT_EQ(cp437_from_unicode(cp437_glyph(static_cast<std::uint8_t>(b))), b);
    EXPECT_EQ(cp437_utf8(0x41), "A");
    EXPECT_EQ(cp437_utf8(0x01), "\xe2\x98\xba");
    EXPECT_EQ(cp437_from_unicode(U'\u20ac'), -1);
}

TEST(Keyboard, InjectedKeysComeFirstAndInOrder) {
    inject_key(KEY_UP);
    inject_keys("q\r");
    EXPECT_EQ(key_waiting(), 1);
    EXPECT_EQ(read_key(), KEY_UP);
    EXPECT_EQ(read_key(), 'q');
    EXPECT_EQ(read_key(), '\r');
    // If these two keys were not dropped, the next read would give 'z' instead of the arrow key.
    inject_keys("zz");
    clear_injected_keys();
    keyboard_push_input("\033[B");
    EXPECT_EQ(read_key(), KEY_DOWN);
}

TEST(Keyboard, EndedInputAnswersEscapeAFewTimesThenEndsTheRun) {
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        int null_fd = ::open("/dev/null", O_RDONLY);
        ::dup2(null_fd, 0);
        // Only this callback gives 42: exit code 1 means one of the first 16 reads was not Escape,
        // and 2 means the 17th read returned.
        keyboard_on_end_of_input([] { ::_exit(42); });
        for (int i = 0; i < 16; ++i)
            if (read_key() != 0x1B) ::_exit(1);
        read_key();
        ::_exit(2);
    }
    int status = test::wait_child(pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 42);
}

}  // namespace
}  // namespace tk::host
