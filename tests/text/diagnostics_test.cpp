/*
 * Checks how errors and messages reach the user: on the screen, in a log, at a remote caller or on
 * the standard streams. The fixture's RecordingDisplay notes every print, clear, cursor move and
 * key read, so the tests can compare both the text and the order of events. Time, sleeping and the
 * remote line are hooks in diagnostics() that a test replaces before the call. The last tests
 * cover the heap messages and the checked allocator, whose failures end the process.
 */
#include "term/diagnostics.h"
#include "text/memory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "recording_display.h"
#include "runtime/run_state.h"
#include "term/wait_enter.h"
#include "test_support/child_run.h"

// Huge allocations must come back as failures, also under AddressSanitizer.
extern "C" const char* __asan_default_options() {
    // The sanitizer runtime finds this function by its exact name, so it needs C linkage and must
    // not be renamed.
    return "allocator_may_return_null=1";
}

namespace tk {
namespace {

// How the printed texts look with their attributes: error line white on red, the Enter
// prompt in the menu-select colour.
const std::string kPressEnter = "\t<1E>Press ENTER to continue. ";

// The hooks below are lambdas without captures, so what they record or advance has to live at
// namespace scope.
std::vector<std::string> sent;
std::int64_t fake_clock = 0;

class Diagnostics : public testing::Test {
  protected:
    // The cursor starts at a position no report uses, so a restored cursor can be told from one
    // left behind. errno is cleared because a leftover value would add its text to a report.
    void SetUp() override {
        screen().cur_row = 5;
        screen().cur_col = 17;
        sent.clear();
        errno = 0;
    }
    test::RecordingDisplay display_;
};

using Event = test::DisplayEvent;

TEST_F(Diagnostics, ReportMessageWaitsAndRestores) {
    // errno has to be set directly before the call: its text is appended to the message, without a
    // separator.
    errno = ENOENT;
    report_message(0x1420, {"C:\\NONE\\X.TXT"});
    EXPECT_EQ(display_.printed_with_attributes(), "\x07<4F>unable to open file C:\\NONE\\X.TXT" +
                                                      std::string(std::strerror(ENOENT)) +
                                                      kPressEnter);
    EXPECT_EQ(screen().cur_attr, 0x03);
    // Row 23 is cleared before the message is printed. The rest belongs to the wait and the
    // tidying up, since in list mode the clearing ends after that first 23.
    EXPECT_EQ(display_.cleared_rows(), (std::vector<int>{23, 24, 24, 23, 24}));
    const auto& events = display_.events();
    ASSERT_FALSE(events.empty());
    // The last event of all must be the move back to the position from SetUp.
    EXPECT_EQ(events.back().kind, Event::move);
    EXPECT_EQ(events.back().row, 5);
    EXPECT_EQ(events.back().col, 17);
    int keys = 0;
    for (const Event& e : events)
        keys += e.kind == Event::key;
    EXPECT_EQ(keys, 1);
}

TEST_F(Diagnostics, ReportMessageInListModeReturnsAtOnce) {
    run_state().list_mode = true;
    // errno is still 0 here, so no system text follows the message.
    report_message(0x1423, {"X"});
    EXPECT_EQ(display_.printed_with_attributes(), "\x07<4F>unable to delete file X");
    EXPECT_EQ(display_.cleared_rows(), (std::vector<int>{23}));
    for (const Event& e : display_.events())
        EXPECT_NE(e.kind, Event::key);
}

TEST_F(Diagnostics, ErrorLineWithTimedWait) {
    diagnostics().now_ms = [] { return fake_clock; };
    // Sleeping moves the fake clock forward, so the two seconds pass at once. If it did not, the
    // wait would never see its end at 1000 + 2000 = 3000.
    diagnostics().sleep_ms = [](int ms) { fake_clock += ms; };
    fake_clock = 1000;
    error_line("Bad", "thing", 2);
    EXPECT_EQ(display_.printed_with_attributes(),
              "\x07<4F>"
              "Bad thing");
    EXPECT_EQ(screen().cur_attr, 0x03);
    EXPECT_EQ(display_.cleared_rows(), (std::vector<int>{23, 23, 24}));
    EXPECT_GE(fake_clock, 3000);
    // During a timed wait the keyboard is polled, but no key is read, as the loop below confirms.
    EXPECT_GT(display_.key_polls, 0);
    for (const Event& e : display_.events())
        EXPECT_NE(e.kind, Event::key);
}

TEST_F(Diagnostics, ErrorLineWaitsForEnter) {
    display_.keys = {'x'};
    // A wait of 0 seconds means waiting for Enter. The blank between the two texts is printed even
    // when the second is empty.
    error_line("Bad", "", 0);
    EXPECT_EQ(display_.printed_with_attributes(),
              "\x07<4F>"
              "Bad " +
                  kPressEnter);
    EXPECT_EQ(display_.cleared_rows(), (std::vector<int>{23, 24, 24, 23, 24}));
}

TEST_F(Diagnostics, WaitEnterPrintsOnTheLastRowAndKeepsThePrinterRow) {
    wait_enter();
    EXPECT_EQ(display_.printed_with_attributes(), kPressEnter);
    const auto& events = display_.events();
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front().kind, Event::print);
    EXPECT_EQ(events.front().row, 24);
    // The prompt is removed after the key has been read. The row checked below is still the 5 from
    // SetUp, although the prompt was printed on row 24.
    EXPECT_EQ(events[events.size() - 2].kind, Event::key);
    EXPECT_EQ(events.back().kind, Event::clear_eol);
    EXPECT_EQ(events.back().row, 24);
    EXPECT_EQ(screen().cur_row, 5);
    EXPECT_EQ(screen().cur_attr, 0x03);
}

TEST_F(Diagnostics, MessageLineGoesToCallerLogOrScreen) {
    std::FILE* log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    run_state().log_stream = log;

    // An open log stream alone does not redirect the line; log_file_named must be set too, as it
    // is further down.
    message_line("to the screen");
    EXPECT_EQ(display_.printed(), "to the screen\n");

    display_.clear();
    diagnostics().log_file_named = true;
    message_line("to the log");
    EXPECT_EQ(display_.printed(), "");
    // A stream written to must be repositioned before it is read, and the text starts at the
    // beginning.
    std::rewind(log);
    char line[64] = {};
    ASSERT_NE(std::fgets(line, sizeof line, log), nullptr);
    EXPECT_STREQ(line, "to the log\n");
    std::fclose(log);

    // log_file_named is still set, so this also shows that a remote caller takes precedence over
    // the log. The text and its newline are sent as two separate pieces.
    screen().active_flags = DISP_REMOTE;
    diagnostics().remote_send = [](const char* text) { sent.emplace_back(text); };
    diagnostics().carrier_present = [] { return true; };
    message_line("to the caller");
    EXPECT_EQ(sent, (std::vector<std::string>{"to the caller", "\n"}));
    EXPECT_EQ(display_.printed(), "");
}

TEST_F(Diagnostics, ShowErrorText) {
    errno = EACCES;
    show_error_text("C:\\X");
    EXPECT_EQ(display_.printed(), std::string("C:\\X: ") + std::strerror(EACCES) + "\n");
    display_.clear();
    // Set again because the calls in between may have changed errno. With an empty name the colon
    // is dropped as well.
    errno = EACCES;
    show_error_text("");
    EXPECT_EQ(display_.printed(), std::string(std::strerror(EACCES)) + "\n");
}

TEST_F(Diagnostics, TreeFailureReport) {
    testing::internal::CaptureStderr();
    tree_failure_report("allocating buffer pool", "cbinit", "buffer pool error");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "context: allocating buffer pool, function: cbinit\nbuffer pool error\n");
}

TEST_F(Diagnostics, HeapReports) {
    testing::internal::CaptureStdout();
    // A sound heap is reported by silence: of these four calls only the one with bad_node prints
    // anything.
    heap_report(HeapStatus::fine);
    heap_report(HeapStatus::bad_node);
    heap_report(heap_fill_zero());
    heap_check();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR - bad node in heap\n");
}

TEST(CheckedMemory, RunningOutEndsTheRunWithCode1) {
    void* block = checked_alloc(64);
    ASSERT_NE(block, nullptr);
    checked_free(block);
    // No machine can supply half the address space. The caller never gets a null to test, as the
    // run ends with code 1 instead, so the call is passed to a helper that returns that code.
    EXPECT_EQ(test::program_end_code([] { (void)checked_alloc(SIZE_MAX / 2); }), 1);
}

TEST(CheckedMemoryDeathTest, FreeingNothingIsAFailedAssertion) {
    // Unlike free, checked_free does not accept null; the failed assertion ends the process with
    // code 3.
    EXPECT_EXIT(checked_free(nullptr), testing::ExitedWithCode(3),
                "Assertion failed: block != NULL, file ml_mem, line [0-9]+");
}

}  // namespace
}  // namespace tk
