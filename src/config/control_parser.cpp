/*
 * Turns control-file text into Settings. parse_control_file reads the bytes, parse_control_text
 * cuts them into lines, and ControlParser::line drops comments, tracks whether the line lies in a
 * section that counts, and passes the rest to keyword_line. List options go to the last entry of
 * s.sections, a draft that "file" or "newfile" completes; close_section then appends a copy as the
 * next draft, so most options carry over to later lists. finish has to run once, after the last
 * line, to remove the draft left over. Bad values are reported through the sink and parsing goes
 * on.
 */
#include "config/control_parser.h"

#include <cstdio>

#include "config/log_stream.h"
#include "config/privileges.h"
#include "config/rights.h"
#include "config/value_parsers.h"
#include "host/files/dos_case.h"
#include "host/files/file_io.h"
#include "term/diagnostics.h"
#include "term/display.h"

namespace tk {

namespace {

// hdr1, hdr2 and hdr3 must stay adjacent and in this order: keyword_line subtracts Key::hdr1 to
// get the index into ListSection::headers.
enum class Key {
    tarn,
    begin,
    backup,
    priv_kill,
    priv_adopt,
    priv_abandon,
    priv_area,
    priv_rawdir,
    hdr1,
    hdr2,
    hdr3,
    scan,
    newfile,
    file,
    exec,
    log,
    lpp,
    column,
    level,
    show_date,
    print_date,
    wrap,
    trim,
    strip,
    ega,
    priv_list,
    quiet,
    totals,
    comm,
    sorted,
    headup,
    area,
    xarea,
    menu_select,
    menu_text,
    edit_line,
    status_bar,
    dtr,
    local,
    remote,
    priv,
    root,
    assign,
    end,
    missing,
    zero,
    downloads,
    uploader,
    beta
};

struct Keyword {
    std::string_view name;  // compared over its whole length
    // Not always the length of the name: "comm" matches on four letters, but its argument is read
    // from offset 8, as in "comments no".
    std::size_t arg;        // offset of the argument from the line start
    Key key;
};

// In table order: the first keyword the line begins with wins.
constexpr Keyword KEYWORDS[] = {
    {"tarn", 4, Key::tarn},
    {"begin", 5, Key::begin},
    {"backup", 6, Key::backup},
    {"priv_kill", 9, Key::priv_kill},
    {"priv_adopt", 10, Key::priv_adopt},
    {"priv_abandon", 12, Key::priv_abandon},
    {"priv_area", 9, Key::priv_area},
    {"priv_rawdir", 11, Key::priv_rawdir},
    {"hdr1", 4, Key::hdr1},
    {"hdr2", 4, Key::hdr2},
    {"hdr3", 4, Key::hdr3},
    {"scan", 4, Key::scan},
    {"newfile", 7, Key::newfile},
    {"file", 4, Key::file},
    {"exec", 4, Key::exec},
    {"log", 3, Key::log},
    {"lpp", 3, Key::lpp},
    {"column", 6, Key::column},
    {"level", 5, Key::level},
    {"show_date", 9, Key::show_date},
    {"print_date", 10, Key::print_date},
    {"wrap", 4, Key::wrap},
    {"trim", 4, Key::trim},
    {"strip", 5, Key::strip},
    {"ega", 3, Key::ega},
    {"priv_list", 9, Key::priv_list},
    {"quiet", 5, Key::quiet},
    {"totals", 6, Key::totals},
    {"comm", 8, Key::comm},
    {"sorted", 6, Key::sorted},
    {"headup", 6, Key::headup},
    {"area", 4, Key::area},
    {"xarea", 5, Key::xarea},
    {"menu-select", 11, Key::menu_select},
    {"menu-text", 9, Key::menu_text},
    {"edit-line", 9, Key::edit_line},
    {"status-bar", 10, Key::status_bar},
    {"dtr", 3, Key::dtr},
    {"local", 5, Key::local},
    {"remote", 6, Key::remote},
    {"priv", 4, Key::priv},
    {"root", 4, Key::root},
    {"assign", 6, Key::assign},
    {"end", 3, Key::end},
    {"missing", 7, Key::missing},
    {"zero", 4, Key::zero},
    {"downloads", 9, Key::downloads},
    {"uploader", 8, Key::uploader},
    {"beta", 4, Key::beta},
};

// The `set` bits are added first and the `clear` bits removed after them, so a bit in both would
// end up cleared.
struct DisplayOption {
    std::string_view name;
    std::uint16_t set;
    std::uint16_t clear;
};

// "ansi", "bios" and "ibm" each clear the bits of the other two, so the last such line wins.
// "color" and "mono" touch only the colour bit and combine with any of them.
constexpr DisplayOption LOCAL_OPTIONS[] = {
    {"color", DISP_COLOUR, 0},
    {"mono", 0, DISP_COLOUR},
    {"ansi", DISP_ANSI, DISP_BIOS | DISP_FOSSIL_LOCAL | DISP_DIRECT},
    {"bios", DISP_BIOS, DISP_ANSI | DISP_FOSSIL_LOCAL | DISP_DIRECT},
    {"fossil", 0, 0},
    {"ibm", DISP_DIRECT, DISP_ANSI | DISP_BIOS | DISP_FOSSIL_LOCAL},
};

// "ansi" and "avatar" replace each other; the colour bit is independent of both.
constexpr DisplayOption REMOTE_OPTIONS[] = {
    {"color", DISP_COLOUR, 0},
    {"mono", 0, DISP_COLOUR},
    {"ansi", DISP_ANSI, DISP_AVATAR},
    {"avatar", DISP_AVATAR, DISP_ANSI},
};

// Matches when the argument begins with an option name, so text after the name does no harm. An
// empty argument matches nothing and gives null, which the caller reports.
template <std::size_t N>
const DisplayOption* find_option(const DisplayOption (&table)[N], std::string_view word) {
    for (const DisplayOption& o : table)
        if (host::starts_with_ignore_case(word, o.name)) return &o;
    return nullptr;
}

// Each pass searches only what the pass before left, so the earliest of the three characters
// decides whatever their order here: "lpp 60 ; long % x" becomes "lpp 60 ". An argument, even an
// exec command, can therefore not contain ';' or '%'.
std::string_view cut_line(std::string_view line) {
    for (char c : {'\n', ';', '%'})
        line = line.substr(0, line.find(c));
    return line;
}

// Stored as exactly 0 or 1, since these fields go into the cache image as single bytes.
void set_byte(std::uint8_t& field, bool on) {
    field = on ? 1 : 0;
}

}  // namespace

// The single section made here is the first draft. section() takes sections.back(), so the vector
// must never be empty while lines are parsed. Other fields of `s` keep the values they came with,
// and these stand unless a line changes them.
ControlParser::ControlParser(Settings& s, int section_counter, ComplaintSink sink)
    : s_(s), section_counter_(section_counter), sink_(std::move(sink)) {
    s_.drive_map.fill(0);
    s_.sections.assign(1, ListSection{});
    s_.section_count = 0;
}

// Shows current_line_, which line() sets just before keyword_line runs; it is the text after the
// comment was cut, not the raw line.
void ControlParser::complain(std::string_view message) {
    sink_(current_line_);
    sink_(message);
}

// "begin" and "end" are tested before the counter, because they must work while it is zero.
// Starting from 0, "begin tarn-kel" makes it 1 and the following lines count until "end tarn-kel".
// Begin and end lines with another name are dropped and leave the counter alone.
void ControlParser::line(std::string_view raw) {
    std::string_view line = cut_line(raw);
    if (line.empty()) return;
    if (host::starts_with_ignore_case(line, "begin")) {
        if (host::starts_with_ignore_case(skip_blanks(line.substr(5)), "tarn-kel"))
            ++section_counter_;
        return;
    }
    // Sets the counter to zero instead of lowering it, so one end line closes several begins. In a
    // file started with counter 1, the lines after it are ignored too, until the next begin.
    if (host::starts_with_ignore_case(line, "end")) {
        if (host::starts_with_ignore_case(skip_blanks(line.substr(3)), "tarn-kel"))
            section_counter_ = 0;
        return;
    }
    // The shortest keywords have three letters, so shorter lines are skipped without a complaint.
    if (section_counter_ == 0 || line.size() <= 2) return;
    current_line_ = std::string(line);
    keyword_line(line);
}

// Finds the keyword, cuts out its argument and stores the value, either in Settings for the whole
// run or in the draft section for one list. Most bad values still store something; the parse
// helpers report through `report`, which leads back to complain().
void ControlParser::keyword_line(std::string_view line) {
    const Keyword* kw = nullptr;
    // Matching is by prefix, so a longer keyword has to stand before a shorter one that begins it:
    // were "priv" ahead of "priv_kill" in the table, it would take that line.
    for (const Keyword& k : KEYWORDS) {
        if (host::starts_with_ignore_case(line, k.name)) {
            kw = &k;
            break;
        }
    }
    if (!kw) {
        complain("Unrecognized control word");
        return;
    }
    // The offset can lie past the end of the line: "comm" alone has 4 characters and offset 8.
    // substr would throw there, so the argument is taken as empty.
    std::string_view arg = kw->arg < line.size() ? skip_blanks(line.substr(kw->arg)) : "";
    Complain report = [this](std::string_view message) { complain(message); };
    // Refers into the sections vector. close_section appends to that vector and may move its
    // elements, so `sec` must not be used after that call.
    ListSection& sec = section();
    switch (kw->key) {
        case Key::tarn:
            if (host::starts_with_ignore_case(arg, "1.03")) {
                s_.bbs_kind = BBS_KIND_103;
                s_.highest_area = 100;
            } else if (host::starts_with_ignore_case(arg, "1.10")) {
                s_.bbs_kind = BBS_KIND_110;
                s_.highest_area = 256;
            } else if (host::starts_with_ignore_case(arg, "1.20") ||
                       host::starts_with_ignore_case(arg, "1.70")) {
                s_.bbs_kind = BBS_KIND_170;
                s_.highest_area = 0;
            } else {
                complain("Unknown or unsupported Tarn version");
            }
            // Set for an unknown version as well, which has been reported already; bbs_kind then
            // keeps its former value.
            version_given_ = true;
            break;
        case Key::backup:
            s_.set_flag(OPT_BACKUP, parse_yes_no(arg, report));
            break;
        case Key::priv_kill:
            s_.level_kill = parse_privilege(arg, report);
            break;
        case Key::priv_adopt:
            s_.level_adopt = parse_privilege(arg, report);
            break;
        case Key::priv_abandon:
            s_.level_abandon = parse_privilege(arg, report);
            break;
        case Key::priv_area:
            s_.level_area = parse_privilege(arg, report);
            break;
        case Key::priv_rawdir:
            s_.level_rawdir = parse_privilege(arg, report);
            break;
        case Key::hdr1:
        case Key::hdr2:
        case Key::hdr3:
            // Longer text is cut without a complaint. The limit also keeps the length within the
            // single byte the cache has for it.
            sec.headers[static_cast<int>(kw->key) - static_cast<int>(Key::hdr1)] =
                std::string(arg.substr(0, HEADER_TEXT_MAX));
            break;
        // The argument is a file name and then an age in days: "newfile new.txt 7" stores 7, while
        // "newfile new.txt" complains and keeps 14. The age must be stored before close_section,
        // which sets it to 0 only in the copy for the next list.
        case Key::newfile: {
            sec.new_days = 14;
            std::string_view days = after_first_word(arg);
            if (days.empty())
                complain("Number of days missing - using 14");
            else
                sec.new_days = static_cast<std::uint16_t>(decimal(days));
            sec.file_name = parse_file_name(arg, report);
            close_section();
            break;
        }
        // Naming the file ends the list, so the options meant for it have to stand above this
        // line; those below it go to the next list.
        case Key::file:
            sec.file_name = parse_file_name(arg, report);
            close_section();
            break;
        case Key::exec:
            if (arg.empty())
                complain("command string missing");
            else if (arg.size() > 259)
                complain("command string too long");
            sec.command = std::string(arg);
            break;
        // The log is opened at once, not at the end of the file. In list mode open_log_stream
        // clears log_file again when the open fails, and a second log line replaces the stream of
        // the first.
        case Key::log:
            s_.log_file = parse_file_name(arg, report);
            open_log_stream(s_);
            break;
        case Key::lpp:
            sec.lines_per_page = static_cast<std::uint16_t>(decimal(arg));
            break;
        // The cap is applied to the int before it is narrowed to 16 bits: 200 becomes 136.
        case Key::column: {
            int columns = decimal(arg);
            sec.columns =
                static_cast<std::uint16_t>(columns > LIST_COLUMNS_MAX ? LIST_COLUMNS_MAX : columns);
            break;
        }
        // Only the first letter of the word counts, in either case: "level normal" looks up 'N'
        // and stores 3. An empty or unknown word is reported and stored as index 0.
        case Key::level: {
            std::string_view word = first_word(arg);
            char letter = word.empty() ? '\0' : host::to_upper(word[0]);
            std::size_t index = letter ? LEVEL_LETTERS.find(letter) : std::string_view::npos;
            if (index == std::string_view::npos) {
                // The word is cut to 256 characters so that it fits with the 20 characters of
                // message text and the terminator. The explicit length is needed because a
                // string_view need not end in a NUL.
                char message[300];
                std::snprintf(message, sizeof message, "%.*s is an invalid level",
                              static_cast<int>(word.size() > 256 ? 256 : word.size()), word.data());
                complain(message);
                index = 0;
            }
            sec.level = static_cast<std::uint8_t>(index);
            break;
        }
        case Key::show_date:
            parse_date_format(arg, s_.date_format, report);
            break;
        case Key::print_date:
            parse_date_format(arg, sec.date_format, report);
            break;
        case Key::wrap:
            set_byte(sec.wrap, parse_yes_no(arg, report));
            break;
        case Key::trim:
            s_.set_flag(OPT_TRIM, parse_yes_no(arg, report));
            break;
        case Key::strip:
            set_byte(sec.strip, parse_yes_no(arg, report));
            break;
        // Any number but 43 selects 24. The screen has its own copy of the mode, so both are set
        // together.
        case Key::ega: {
            int lines = decimal(arg);
            s_.line_mode = lines == 43 ? 42 : 24;
            screen().line_mode = static_cast<std::uint8_t>(s_.line_mode);
            break;
        }
        case Key::priv_list:
            sec.privilege = parse_privilege(arg, report);
            break;
        case Key::quiet:
            set_byte(s_.quiet, parse_yes_no(arg, report));
            break;
        case Key::totals:
            set_byte(sec.totals, parse_yes_no(arg, report));
            break;
        case Key::comm:
            set_byte(sec.comments, parse_yes_no(arg, report));
            break;
        case Key::sorted:
            set_byte(sec.sorted, parse_yes_no(arg, report));
            break;
        // Only the first letter is looked at. Without an argument the style becomes O; an unknown
        // letter is reported and leaves the style as it was.
        case Key::headup:
            if (arg.empty()) {
                sec.headup = HEADUP_O;
                break;
            }
            switch (host::to_lower(arg[0])) {
                case 'n':
                    sec.headup = HEADUP_N;
                    break;
                case 'o':
                    sec.headup = HEADUP_O;
                    break;
                case 'p':
                    sec.headup = HEADUP_P;
                    break;
                default:
                    complain("unrecognized page headup option");
                    break;
            }
            break;
        case Key::area:
        case Key::xarea: {
            bool exclude = kw->key == Key::xarea;
            // The choice the opposite keyword would have made. Whichever of the two comes first
            // for a list keeps its choice; close_section goes back to LIST_ALL_AREAS, so the next
            // list may use the other one.
            std::uint8_t other = exclude ? LIST_ONLY_LISTED : LIST_ALL_BUT_LISTED;
            if (sec.area_choice == other)
                complain("area and xarea are mutually exclusive");
            else
                sec.area_choice = exclude ? LIST_ALL_BUT_LISTED : LIST_ONLY_LISTED;
            parse_area_list(arg, sec.areas);
            break;
        }
        case Key::menu_select:
            s_.menu_select.set_attr(parse_colour(arg, 0x1E, report));
            break;
        case Key::menu_text:
            s_.menu_text.set_attr(parse_colour(arg, 0x03, report));
            break;
        case Key::edit_line:
            s_.edit_line.set_attr(parse_colour(arg, 0x34, report));
            break;
        case Key::status_bar:
            s_.status_bar.set_attr(parse_colour(arg, 0x2F, report));
            break;
        case Key::dtr:
            s_.mode_flags = parse_yes_no(arg, report) ? (s_.mode_flags | DISP_DTR)
                                                      : (s_.mode_flags & ~DISP_DTR);
            break;
        case Key::local:
        case Key::remote: {
            bool local = kw->key == Key::local;
            const DisplayOption* o =
                local ? find_option(LOCAL_OPTIONS, arg) : find_option(REMOTE_OPTIONS, arg);
            // Both keywords share the code below and differ in table and flag word. With DISP_BIOS
            // set, "local ansi" adds DISP_ANSI and then removes DISP_BIOS, leaving the colour bit
            // as it was.
            std::uint16_t& flags = local ? s_.local_flags : s_.mode_flags;
            if (!o)
                complain(local ? "unrecognized local display option"
                               : "unrecognized remote display option");
            else
                flags = static_cast<std::uint16_t>((flags | o->set) & ~o->clear);
            break;
        }
        case Key::root:
            s_.root_path = parse_file_name(arg, report);
            // A root that is not empty ends in one added backslash if it had none, so C:\BBS
            // becomes C:\BBS\. An empty root stays empty instead of turning into the root
            // directory.
            if (!s_.root_path.empty() && s_.root_path.back() != '\\') s_.root_path += '\\';
            break;
        case Key::assign:
            parse_drive_assignment(arg, s_.drive_map, report);
            break;
        case Key::missing:
            set_byte(sec.missing, parse_yes_no(arg, report));
            break;
        case Key::zero:
            set_byte(sec.zero, parse_yes_no(arg, report));
            break;
        case Key::downloads:
            set_byte(sec.downloads, parse_yes_no(arg, report));
            break;
        case Key::uploader:
            set_byte(sec.uploader, parse_yes_no(arg, report));
            break;
        case Key::beta:
            s_.beta = 1;
            break;
        // line() has already consumed begin and end lines. "scan" and "priv" are accepted without
        // effect, so they bring no complaint.
        case Key::begin:
        case Key::end:
        case Key::scan:
        case Key::priv:
            break;
    }
}

// Page sizes, headers, level, privilege and the yes/no options are inherited; the selection, file
// name and command start empty. With "lpp 50", "file a", "file b", both lists get 50 lines per
// page. While lines are parsed, sections holds one entry more than section_count.
void ControlParser::close_section() {
    ListSection next = section();
    next.new_days = 0;
    next.area_choice = LIST_ALL_AREAS;
    next.areas.clear();
    next.file_name.clear();
    next.command.clear();
    next.run_time.prefixed = 0;
    s_.sections.push_back(std::move(next));
    ++s_.section_count;
}

// Once a list was closed, dropping the draft makes sections.size() equal section_count; options
// given after the last file line go with it. Without any list the draft stays, so the vector is
// not left empty, and only section_count 0 tells that there is no list.
bool ControlParser::finish() {
    if (s_.sections.size() > 1) s_.sections.pop_back();
    return version_given_;
}

bool parse_control_text(std::string_view bytes, Settings& s, int section_counter,
                        const ComplaintSink& sink) {
    ControlParser parser(s, section_counter, sink);
    std::string line;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        // One read of at most 511 characters, up to and including a line feed; a text-mode
        // read turns CR LF into LF, and the line ends at a NUL byte.
        line.clear();
        // The rest of an overlong line is parsed as a line of its own: 600 characters come out as
        // pieces of 511 and 89.
        while (pos < bytes.size() && line.size() < CONTROL_LINE_LIMIT - 1) {
            char c = bytes[pos++];
            // Only a CR directly before a LF is dropped; a lone one stays in the line.
            if (c == '\r' && pos < bytes.size() && bytes[pos] == '\n') continue;
            line += c;
            if (c == '\n') break;
        }
        parser.line(std::string_view(line).substr(0, line.find('\0')));
    }
    return parser.finish();
}

// message_line takes a C string, and the view may be a part of a longer text without a terminator,
// hence the copy.
void complain_to_message_line(std::string_view text) {
    message_line(std::string(text).c_str());
}

// Fills settings() in place, so values may have changed even when no_tarn_version is returned. On
// either error the rights are not computed.
ControlFileError parse_control_file(const std::string& name, int section_counter) {
    auto bytes = host::read_file(name);
    if (!bytes) return ControlFileError::unreadable;
    if (!parse_control_text(*bytes, settings(), section_counter, complain_to_message_line))
        return ControlFileError::no_tarn_version;
    // Has to wait for the last line, because privilege lines may stand anywhere in the file.
    compute_rights();
    return ControlFileError::none;
}

}  // namespace tk
