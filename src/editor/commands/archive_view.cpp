/*
 * Lists the archive under the cursor on the whole screen. The command finds the file, list_archive
 * opens it and has a reader chosen, and the walk hands each header to ListingPrinter, which prints
 * it and then asks the pager whether to go on. A refusal there ends the walk and leaves out the
 * totals. The result tells the command whether to report a bad archive or to draw the editor's
 * window again.
 */
#include "editor/commands/archive_view.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "archive/dispatch.h"
#include "areas/area.h"
#include "editor/dialogs.h"
#include "editor/editor_screen.h"
#include "editor/editor_session.h"
#include "editor/editor_state.h"
#include "editor/listing/file_paths.h"
#include "editor/listing/listing.h"
#include "editor/listing_break.h"
#include "host/files/dos_case.h"
#include "host/files/raw_file.h"
#include "host/screen/console.h"
#include "runtime/program_exit.h"
#include "term/diagnostics.h"
#include "term/display.h"
#include "term/fossil.h"
#include "term/screen_text.h"
#include "term/wait_enter.h"
#include "text/dates.h"

namespace tk {

namespace {

constexpr int CTRL_C = 3;
constexpr char WHITE[] = "\x16\x01\x0F", RED[] = "\x16\x01\x0C", GREY[] = "\x16\x01\x07",
               CYAN[] = "\x16\x01\x03";

bool remote() {
    return (screen().active_flags & DISP_REMOTE) != 0;
}

// Does nothing for a local session or when no carrier probe is set. Otherwise a lost line ends the
// program here, so callers have no result to test.
void check_carrier() {
    if (remote() && diagnostics().carrier_present && !diagnostics().carrier_present())
        program_exit(EXIT_LOST_CARRIER);
}

// An archive's names are shown only; control characters would act on the screen or on the
// caller's terminal, so they show as "?".
std::string shown_name(const std::string& name) {
    std::string shown = name;
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and turn
    // into "?" too.
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return shown;
}

// hh:mm:ss of a member, to the second where its format keeps one.
std::string member_time(const ArchiveMember& m) {
    // A negative second means the format keeps none. Otherwise hours and minutes come from the DOS
    // time and the second from its own field: 0x6B2D with second 27 gives 13:25:27, where the DOS
    // time alone could only hold an even second.
    if (m.second < 0) return file_time_text(m.time);
    char text[32];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", (m.time >> 11) & 0x1Fu,
                  (m.time >> 5) & 0x3Fu, static_cast<unsigned>(m.second) % 60);
    return text;
}

// Serves one listing: the counters and flags are never reset, so each archive needs a new printer.
class ListingPrinter : public MemberVisitor {
  public:
    ListingPrinter(const std::string& path, const char* format) : path_(path), format_(format) {}

    // Has to come before the heading to be seen, as the heading is printed once only.
    void named(const std::string& format) override { format_ = format; }
    void begin() override { heading(); }
    void heading() {
        if (headed_) return;
        headed_ = true;
        display().clear_screen();
        screen_print("\n%s%s%s", WHITE, path_.c_str(), "\tContents of ");
        screen_print("%s%s\n", RED, format_.c_str());
        screen_print("%s%s", GREY,
                     "Filename        Length   Method     Size   Ratio    Date      Time    CRC\n");
        screen_print("%s%s", CYAN,
                     "--------        ------   ------    ------  -----    ----      ----    ---\n");
        display().move_to(4, 0);
    }

    bool member(const ArchiveMember& m) override {
        if (m.is_member) {
            check_carrier();
            // The line is put together and printed at once.
            const std::string name = data_view(shown_name(m.name));
            char line[256];
            // A name of up to 12 characters is padded to its column. A longer one gets a line of
            // its own, and 12 blanks below it keep the other columns in place.
            int n = name.size() <= 12
                        ? std::snprintf(line, sizeof line, "%-12s", name.c_str())
                        : std::snprintf(line, sizeof line, "%s\n            ", name.c_str());
            // snprintf returns the length it wanted, or a negative number on error. A
            // 300-character name gives 313, held here to 255, which leaves one byte for the
            // terminator instead of an offset outside the buffer.
            n = std::clamp(n, 0, static_cast<int>(sizeof line) - 1);
            const std::string date = date_text(m.date), time = member_time(m);
            if (m.sized) {
                std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n),
                              "  %8ld %10s%8ld   %3d%%  %8s  %8s  %04X\n",
                              static_cast<long>(m.length), m.method.c_str(),
                              static_cast<long>(m.size), compression_ratio(m.size, m.length),
                              date.c_str(), time.c_str(), m.crc);
                sized_ = true;
            } else {
                // No method, compressed size or CRC in this format's listing.
                std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n),
                              "  %8ld %10s%8s   %4s  %8s  %8s\n", static_cast<long>(m.length), "",
                              "", "", date.c_str(), time.c_str());
            }
            screen_print_text(line);
            ++members_;
            total_length_ += m.length;
            total_size_ += m.size;
        }
        if (archive_pager(counter_, limit_) == 0) {
            // Walk::done also covers a walk stopped by the visitor, so this flag is what tells
            // finish to print no totals.
            stopped_ = true;
            return false;
        }
        return true;
    }

    // The totals and the wait, unless the pager stopped the listing.
    void finish() {
        if (stopped_) return;
        screen_print("----\t\t------\t\t   ------  -----\n");
        screen_print("Total %6d  %8ld  ", members_, static_cast<long>(total_length_));
        // One member with sizes is enough for the size total. An archive without members prints
        // zeros; one whose members all lack sizes prints the length only.
        if (sized_ || members_ == 0)
            screen_print("\t %8ld   %3d%%\n", static_cast<long>(total_size_),
                         compression_ratio(total_size_, total_length_));
        else
            screen_print("\n");
        wait_enter();
    }

  private:
    std::string path_;
    std::string format_;
    bool headed_ = false;
    bool sized_ = false;
    bool stopped_ = false;
    int counter_ = 0;
    // With a last row of 24 the limit is 19: 19 headers pass and the pager asks at the 20th.
    int limit_ = screen().last_row - 5;
    int members_ = 0;
    std::int64_t total_length_ = 0;
    std::int64_t total_size_ = 0;
};

// Owns the handle and closes it on every way out of list_archive. Copying is barred because two
// owners would close it twice.
class OpenFile {
  public:
    // A file a remote caller may not reach counts as one that cannot be opened.
    explicit OpenFile(const std::string& path)
        : handle_(host::raw_open(path.c_str(), host::RAW_READ)) {
        if (handle_ >= 0 && !caller_may_reach_open(handle_)) {
            (void)host::raw_close(handle_);  // refused before anything was read
            handle_ = -1;
            // Set after the close, which may change errno itself; list_archive builds its message
            // from this value.
            errno = EACCES;
        }
    }
    ~OpenFile() {
        // Only read from: its close tells nothing more.
        if (handle_ >= 0) (void)host::raw_close(handle_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    bool ok() const { return handle_ >= 0; }
    int handle() const { return handle_; }

  private:
    int handle_;
};

// Lists the archive at `path` with the reader archive/dispatch.h chooses; -1 when it cannot
// be opened or no reader takes it.
int list_archive(const std::string& path) {
    OpenFile file(path);
    if (!file.ok()) {
        error_line((std::string("Couldn't open file (") + std::strerror(errno) + ")").c_str(),
                   path.c_str(), 0);
        return -1;
    }
    const FileSource src(file.handle());
    ArchiveChoice choice = choose_archive_format(src);
    if (choice.format == ArchiveFormat::none) {
        // The read error goes first, since a file that could not be read may look like no archive
        // at all.
        if (src.failed())
            error_line("  Cannot read archive:", std::strerror(errno), 0);
        else if (choice.zoo_signature_missing)
            error_line(path.c_str(), " Not a Zoo archive!", 0);
        return -1;
    }
    ListingPrinter printer(path, archive_format_name(choice.format));
    if (walk_chosen(src, choice, printer) == Walk::not_format) return -1;
    // The members already printed stay a partial list, so the totals and the wait are skipped. The
    // 0 keeps view_archive from also calling the file invalid.
    if (src.failed()) {
        const int error = errno;
        error_line("  Cannot read archive:", std::strerror(error), 0);
        return 0;
    }
    printer.finish();
    return 0;
}

}  // namespace

int compression_ratio(std::int64_t compressed, std::int64_t length) {
    // The length test also prevents a division by zero. Multiplying first keeps the precision: 667
    // of 1000 gives 100 - 66 = 34. A member that grew gives a negative ratio, 1100 of 1000 being
    // -10.
    if (compressed <= 0 || length == 0) return 0;
    return static_cast<int>(100 - compressed * 100 / length);
}

int archive_pager(int& counter, int& limit) {
    int result = 1;
    if (remote()) {
        check_carrier();
        // Peeking leaves any other waiting key in place. A ^C is taken out, so that it is not read
        // again as a later command.
        if (fossil_peek() == CTRL_C) {
            fossil_link()->receive();
            result = 0;
        }
    }
    if (counter < limit) {
        ++counter;
        return result;
    }
    const int answer = more_prompt();
    display().put_char('\n');
    if (answer == 0) return 0;
    // Answer 1 starts a new page and 2 raises the limit so far that the question hardly returns.
    // Any other nonzero answer leaves the counter at the limit, so the next header asks again.
    if (answer == 1) counter = 0;
    if (answer == 2) limit = 32000;
    return result;
}

int view_archive(EditorSession& session) {
    if (!has_current_line(session)) return 0;
    const ListingLine& line = session.listing.line_at(session.editor.current);
    if (!line.is_file() || line.has(LINE_MISSING)) return 0;
    const std::string path = line_file_path(line, *session.editor.area);
    if (path.empty()) return 0;

    const ListingBreak brk;
    const int result = list_archive(path);
    if (result < 0) {
        error_line(path.c_str(), "is not a valid archive format!", 0);
    } else {
        // The listing may have taken over the screen, so window and help are drawn anew.
        display().clear_screen();
        show_window(session, session.editor.top, session.editor.bottom);
        show_help(session);
    }
    return result;
}

// Drops the result, because the command table's run template takes only functions returning void.
void view_archive_command(EditorSession& session) {
    view_archive(session);
}

}  // namespace tk
