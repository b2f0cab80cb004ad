#include "editor/commands/extra_params.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "areas/area.h"
#include "config/bbs_location.h"
#include "config/settings.h"
#include "editor/command_loop.h"
#include "editor/commands/copy_move.h"
#include "editor/commands/file_params_texts.h"
#include "editor/commands/raw_directory.h"
#include "editor/dialogs.h"
#include "editor/editor_screen.h"
#include "editor/editor_session.h"
#include "editor/editor_state.h"
#include "editor/listing/file_paths.h"
#include "editor/listing/listing.h"
#include "host/files/dir_search.h"
#include "host/files/dos_case.h"
#include "host/files/file_replace.h"
#include "host/files/paths.h"
#include "runtime/run_state.h"
#include "term/diagnostics.h"
#include "term/display.h"
#include "term/menu_driver.h"
#include "term/screen_text.h"
#include "text/dates.h"
#include "text/message_numbers.h"

namespace tk {

namespace {

constexpr std::uint8_t VALUE_ATTR = 0x0E;
constexpr std::size_t ALT_PATH_STORED_MAX = 255;
constexpr int ITEM_LOCKS = 4, ITEM_UPLOADER = 5, ITEM_UPLOAD_DATE = 6, ITEM_UPLOAD_TIME = 7;
constexpr std::size_t ITEM_FIRST_EDITABLE = 3, ITEM_ALT_PATH = 9, ITEM_LAST_EDITABLE = 12;

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

bool has_drive(const std::string& path) {
    return path.size() >= 2 && path[1] == ':' && host::is_alpha(path[0]);
}

// First letter of each word upper case, the rest lower case.
std::string capitalise_words(std::string text) {
    bool in_word = false;
    for (char& c : text) {
        const bool letter = host::is_alpha(c);
        if (letter) c = in_word ? host::to_lower(c) : host::to_upper(c);
        in_word = letter;
    }
    return text;
}

void set_errno_clear() {
    errno = 0;
}

void show_system_error(const std::string& text) {
    const std::string error = std::strerror(errno);
    error_line(text.c_str(), error.c_str(), 0);
}

// Creates directory `p` and the folders above it that are missing. False when it failed
// (reported).
bool create_directory_path(const std::string& p) {
    if (host::dos_path_kind(p) != host::PathKind::none) return true;
    show_system_error(p);
    std::size_t sep = p.find_first_of("\\/");
    if (sep == std::string::npos) return false;
    const std::string root = p.substr(0, sep + 1);
    if (host::dos_path_kind(root) == host::PathKind::none) {
        set_errno_clear();
        report_message(MSG_UNABLE_TO_LOCATE_DIR, {root.c_str()});
        return false;
    }
    for (;;) {
        sep = p.find_first_of("\\/", sep + 1);
        const std::string part = sep == std::string::npos ? p : p.substr(0, sep);
        if (!part.empty() && !is_separator(part.back()) &&
            host::dos_path_kind(part) == host::PathKind::none && !host::dos_mkdir(part)) {
            report_message(MSG_UNABLE_TO_CREATE_DIR, {part.c_str()});
            return false;
        }
        if (sep == std::string::npos) return true;
    }
}

class ExtraParams {
  public:
    ExtraParams(EditorSession& session, ListingLine& line)
        : session_(session), line_(line), area_(*session.editor.area) {}

    void run() {
        open();
        run_menu(&menu_, items_.data(), 0);
        close();
    }

  private:
    void open() {
        file_date_ = upload_date_text(line_.file_date);
        file_time_ = upload_time_text(line_.file_time);
        privilege_ = privilege_name(line_.privilege);
        locks_before_ = line_.locks;
        locks_ = lock_text(line_.locks);
        uploader_ = line_.uploader;
        upload_date_ = upload_date_start_ = upload_date_text(line_.upload_date);
        upload_time_ = upload_time_start_ = upload_time_text(line_.upload_time);
        downloads_before_ = line_.downloads;
        alt_path_ = line_.alternate_path;

        const Settings& s = settings();
        menu_.column = 0;
        menu_.title_message = MSG_EXTRA_PARAMS_TITLE;
        menu_.colours.menu_text = s.menu_text.text();
        menu_.colours.menu_select = s.menu_select.text();
        menu_.colours.edit_line = s.edit_line.text();
        items_ = {
            {"file name", ITEM_SHOWN_ONLY, &line_.name, 13, VALUE_TEXT, 0, {}, nullptr},
            {"file date", ITEM_SHOWN_ONLY, &file_date_, 11, VALUE_TEXT, 0, {}, nullptr},
            {"file time", ITEM_SHOWN_ONLY, &file_time_, 11, VALUE_TEXT, 0, {}, nullptr},
            {"privilege",
             ITEM_KEYWORD,
             &privilege_,
             10,
             VALUE_TEXT,
             MSG_HELP_PRIVILEGE,
             {},
             &privilege_names()},
            {"locks", ITEM_ACTION, &locks_, 32, VALUE_TEXT, MSG_HELP_LOCKS,
             [this] { return edit_locks(); }, nullptr},
            {"uploader", ITEM_EDIT, &uploader_, 256, VALUE_TEXT, MSG_HELP_UPLOADER, {}, nullptr},
            {"date uploaded", ITEM_EDIT, &upload_date_, 11, VALUE_TEXT, MSG_HELP_UPLOAD_DATE,
             [this] { return checked_upload_date(), 0; }, nullptr},
            {"time uploaded", ITEM_EDIT, &upload_time_, 11, VALUE_TEXT, MSG_HELP_UPLOAD_TIME,
             [this] { return checked_upload_time(), 0; }, nullptr},
            {"download cntr",
             ITEM_EDIT,
             &line_.downloads,
             5,
             VALUE_NUMBER16,
             MSG_HELP_DOWNLOADS,
             {},
             nullptr},
            {"alt path", ITEM_EDIT, &alt_path_, 259, VALUE_TEXT, MSG_HELP_ALT_PATH,
             [this] { return change_alternate_path(), 0; }, nullptr},
            {"Upldr set dflt", ITEM_HOT_KEY | ITEM_ACTION, &uploader_, 0, VALUE_TEXT,
             MSG_HELP_DEFAULT_UPLOADER, [this] { return default_uploader(); }, nullptr},
            {"File upld date",
             ITEM_HOT_KEY | ITEM_ACTION,
             {},
             0,
             VALUE_TEXT,
             MSG_HELP_FILE_UPLOAD_DATE,
             [this] { return upload_date_from(file_date_text_now()); },
             nullptr},
            {"Tday upld date",
             ITEM_HOT_KEY | ITEM_ACTION,
             {},
             0,
             VALUE_TEXT,
             MSG_HELP_TODAY_UPLOAD_DATE,
             [this] { return upload_date_from(today_date_text()); },
             nullptr},
            {"Quit", ITEM_HOT_KEY, {}, 0, VALUE_TEXT, MSG_RETURN_TO_MAIN_MENU, {}, nullptr},
            {"?help", ITEM_HOT_KEY, {}, 0, VALUE_TEXT, MSG_HELP_NOT_AVAILABLE, {}, nullptr},
        };
        menu_.item_count = static_cast<int>(items_.size());
        limit_to_rights();
    }

    // Changing a value changes who may download the file and whose it is: the kill right.
    // Moving it to another folder also needs the rights to change areas and to list raw
    // directories. Without them the items are shown only, and a note says why.
    void limit_to_rights() {
        const Settings& s = settings();
        may_change_ = s.has(RIGHT_KILL);
        may_move_ = may_change_ && s.has(RIGHT_AREA) && s.has(RIGHT_RAWDIR);
        for (std::size_t i = ITEM_FIRST_EDITABLE; i <= ITEM_LAST_EDITABLE; ++i)
            if (!may_change_ || (i == ITEM_ALT_PATH && !may_move_))
                items_[i].flags |= ITEM_SHOWN_ONLY;
        if (!may_change_)
            menu_.note = "Shown only: changing these values needs the right to kill files";
        else if (!may_move_)
            menu_.note =
                "alt path shown only: it needs the rights to kill files, change areas and "
                "list directories";
    }

    void close() {
        Listing& lines = session_.listing;
        if (!may_change_) {
            // Nothing could be edited: the download count, edited in place, is as it was.
            line_.downloads = downloads_before_;
            line_.locks = locks_before_;
            redraw();
            return;
        }
        const std::uint8_t level = privilege_level(privilege_);
        if (level != line_.privilege) {
            line_.privilege = level;
            lines.mark_changed();
        }
        if (line_.locks != locks_before_) lines.mark_changed();
        if (line_.downloads != downloads_before_) lines.mark_changed();

        std::string uploader = uploader_;
        while (!uploader.empty() &&
               (uploader.back() == ' ' || uploader.back() == '\t' || uploader.back() == '\n'))
            uploader.pop_back();
        if (!host::equal_ignore_case(uploader, line_.uploader)) {
            line_.uploader = uploader;
            lines.mark_changed();
        }

        // A text left as the form showed it keeps the stored value, also one that two-digit
        // years cannot show (2080-2107).
        if (upload_date_ != upload_date_start_) {
            const std::uint16_t date = read_date_text(upload_date_);
            if (date != line_.upload_date) {
                line_.upload_date = date;
                lines.mark_changed();
            }
        }
        if (upload_time_ != upload_time_start_) {
            const std::uint16_t time = read_time_text(upload_time_);
            if (time != line_.upload_time) {
                line_.upload_time = time;
                lines.mark_changed();
            }
        }
        redraw();
    }

    void redraw() {
        show_status(session_);
        show_window(session_, session_.editor.top, session_.editor.bottom);
        show_help(session_);
    }

    // Prints `text` at the value position of item `index`.
    void show_value(int index, const std::string& text, const std::string& colour) {
        const int row = menu_item_row(menu_, index), col = menu_.column + 16;
        display().move_clear_eol(row, col);
        display().move_to(row, col);
        screen_print("%s%s", colour.c_str(), text.c_str());
    }

    int edit_locks() {
        for (;;) {
            int key = ask(MSG_LOCK_TO_TOGGLE, 'c', run_state().prompt_row, 60, 1);
            if (key == -1) key = 'Q';
            if (key == '\r') break;
            toggle_lock(line_.locks, key);
            locks_ = lock_text(line_.locks);
            show_value(ITEM_LOCKS, locks_, menu_.colours.edit_line);
        }
        display().move_clear_eol(run_state().prompt_row, 0);
        show_value(ITEM_LOCKS, locks_, colour_code(VALUE_ATTR));
        return 0;
    }

    int default_uploader() {
        const auto& name = bbs_parameters().default_uploader;
        if (!name) return 0;
        uploader_ = *name;
        show_value(ITEM_UPLOADER, uploader_, colour_code(VALUE_ATTR));
        return 0;
    }

    // A date or time that is no real one is refused: the field shows the stored value
    // again and the prompt row says why.
    void refuse_value(int index, std::string& value, const std::string& stored, const char* what) {
        const std::string typed = value;
        value = stored;
        show_value(index, value, colour_code(VALUE_ATTR));
        set_errno_clear();
        error_line(typed.c_str(), what, 0);
    }
    void checked_upload_date() {
        check_date_text(upload_date_);
        if (!valid_date_text(upload_date_))
            refuse_value(ITEM_UPLOAD_DATE, upload_date_, upload_date_start_,
                         "is no date: the stored date is kept");
    }
    void checked_upload_time() {
        check_time_text(upload_time_);
        if (!valid_time_text(upload_time_))
            refuse_value(ITEM_UPLOAD_TIME, upload_time_, upload_time_start_,
                         "is no time: the stored time is kept");
    }

    std::string file_date_text_now() const { return upload_date_text(line_.file_date); }

    static std::string today_date_text() {
        const DateSettings& d = date_settings();
        const char* text =
            format_date(d.today_month, d.today_day, d.today_year - 1900, d.default_pattern);
        return text ? text : "";
    }

    int upload_date_from(const std::string& text) {
        upload_date_ = text;
        show_value(ITEM_UPLOAD_DATE, upload_date_, colour_code(VALUE_ATTR));
        return 0;
    }

    // The operator's directory text as a path: trailing blanks and separator removed (not the
    // one after a drive colon), on the area's drive when it names none. Empty when it cannot
    // be reached from the area.
    std::string directory_of(std::string t) const {
        while (!t.empty() &&
               (t.back() == ' ' || t.back() == '\t' || t.back() == '\n' || t.back() == '\r'))
            t.pop_back();
        if (t.size() > 1 && is_separator(t.back()) && t[t.size() - 2] != ':') t.pop_back();
        if (t.empty() || has_drive(t)) return t;
        return raw_directory_path(t, area_.directory);
    }

    // The alternate path was edited: the line's file moves to the directory typed (or back
    // to the area's directory when the text was emptied).
    void change_alternate_path() {
        const std::string o = line_.alternate_path;
        std::string t = alt_path_;
        if (!t.empty() && t.front() == ' ') t.clear();
        t = capitalise_words(t);
        if (!t.empty()) {
            const std::string typed = t;
            t = directory_of(t);
            if (t.empty()) {
                set_errno_clear();
                report_message(MSG_NOT_A_DIRECTORY, {typed.c_str()});
                alt_path_ = o;
                return;
            }
        }
        alt_path_ = t;
        if (host::equal_ignore_case(o, t)) return;
        // The record keeps at most 255 characters of the path: a longer one would be stored
        // cut and name another directory than the one the file went to.
        if (t.size() > ALT_PATH_STORED_MAX) {
            errno = ENAMETOOLONG;
            report_message(MSG_UNABLE_TO_LOCATE_DIR, {t.c_str()});
            alt_path_ = o;
            return;
        }
        const bool removal = t.empty();
        if (!removal && !folder_allowed(t, o)) return;
        if (!removal) {
            const host::PathKind kind = host::dos_path_kind(t);
            if (kind == host::PathKind::none) {
                display().move_clear_eol(run_state().prompt_row - 1, 0);
                bool created = false;
                if (errno == ENOENT) {
                    const int answer =
                        ask(MSG_CREATE_DIRECTORY, 'c', run_state().prompt_row, 40, 1);
                    clear_prompt_rows();
                    created = answer != 'N' && create_directory_path(t);
                } else {
                    show_system_error(t);
                }
                if (!created || !folder_allowed(t, o)) {
                    alt_path_ = o;
                    return;
                }
            } else if (kind == host::PathKind::other) {
                set_errno_clear();
                report_message(MSG_NOT_A_DIRECTORY, {t.c_str()});
                alt_path_ = o;
                return;
            }
        }
        if (!host::is_plain_name(line_.name) || line_.name.size() > LINE_NAME_WIDTH) {
            alt_path_ = o;
            return;
        }
        const std::string from_dir = o.empty() ? area_.directory : o;
        const std::string to_dir = removal ? area_.directory : t;
        const std::string s = join_dos_path(from_dir, line_.name);
        const std::string d = join_dos_path(to_dir, line_.name);
        if (!caller_may_reach(s) || !caller_may_reach(d)) {
            errno = EACCES;
            report_message(MSG_UNABLE_TO_LOCATE_DIR, {t.empty() ? to_dir.c_str() : t.c_str()});
            alt_path_ = o;
            return;
        }
        // One directory however the two texts are written: the files decide.
        if (host::equal_ignore_case(s, d) || host::same_file(from_dir, to_dir) ||
            host::same_file(s, d)) {
            set_errno_clear();
            report_message(MSG_ALTPATH_IS_CURRENT);
            alt_path_ = o;
            return;
        }
        if (host::dos_path_kind(d) == host::PathKind::none) {
            display().move_clear_eol(run_state().prompt_row - 1, 0);
            show_system_error(d);
            if (!line_.has(LINE_MISSING)) {
                const int answer = ask(MSG_MOVE_MISSING_FILE, 'c', run_state().prompt_row, 40, 1);
                clear_prompt_rows();
                if (answer != 'N' && !move_file(s, d, t)) return;
            }
        } else if (!line_.has(LINE_MISSING)) {
            const int answer = ask(MSG_DELETE_IN_CURRENT, 'c', run_state().prompt_row, 70, 1);
            display().move_clear_eol(run_state().prompt_row, 0);
            if (answer != 'N') {
                // The record names the other copy before this one goes.
                if (record_follows(t) == RecordPath::failed) {
                    alt_path_ = o;
                    return;
                }
                if (!host::dos_delete(s)) report_message(MSG_UNABLE_TO_DELETE, {s.c_str()});
            }
        }
        line_.alternate_path = t;
        session_.listing.mark_changed();
        if (removal) take_area_directory_entry();
    }

    // A remote caller's target stays on the drive map, out of the BBS's own folders and of
    // the areas above its level. False when refused (reported, the text back to `o`).
    bool folder_allowed(const std::string& t, const std::string& o) {
        if (caller_may_use_folder(t)) return true;
        errno = EACCES;
        report_message(MSG_UNABLE_TO_LOCATE_DIR, {t.c_str()});
        alt_path_ = o;
        return false;
    }

    // The stored record of the line takes `new_path` now (the area's HOLD file is written),
    // so that it names the place where the file lies.
    RecordPath record_follows(const std::string& new_path) {
        const auto change = session_.database.change_path;
        return change ? change(area_, line_, new_path) : RecordPath::no_record;
    }

    // The file and its stored record move as one change: the file gets its new name (a link
    // on one filesystem, else a copy), the record names it there, and only then does the old
    // name go. At every moment the record names a place where the file lies. False when it
    // failed (reported); the file is then where it was and the record unchanged.
    bool move_file(const std::string& s, const std::string& d, const std::string& new_path) {
        if (host::same_drive(s, d)) {
            if (!host::dos_link_or_copy(s, d)) {
                report_message(MSG_UNABLE_TO_RENAME, {s.c_str(), d.c_str()});
                return false;
            }
        } else if (!copy_file(s, d, line_)) {
            return false;
        }
        if (record_follows(new_path) == RecordPath::failed) {
            // The record still names the old place: a copy that stays at the new one is only
            // a spare.
            (void)host::dos_delete(d);
            return false;
        }
        // The record names the new place already: a copy left behind is only a spare.
        if (!host::dos_delete(s)) report_message(MSG_UNABLE_TO_DELETE, {s.c_str()});
        return true;
    }

    // Back in the area's directory: the line takes the file's entry there, or is missing.
    void take_area_directory_entry() {
        const auto found = host::find_files(join_dos_path(area_.directory, line_.name), 0);
        if (!found.empty()) {
            line_.size = static_cast<std::int32_t>(found.front().size);
            line_.file_date = found.front().date;
            line_.file_time = found.front().time;
            line_.flags = LINE_FILE;
        } else {
            line_.flags = LINE_FILE | LINE_MISSING;
            line_.size = 0;
            line_.file_date = line_.file_time = 0;
        }
    }

    EditorSession& session_;
    ListingLine& line_;
    const Area& area_;
    Menu menu_;
    std::vector<MenuItem> items_;
    std::string file_date_, file_time_, privilege_, locks_, uploader_, upload_date_, upload_time_,
        alt_path_;
    std::string upload_date_start_, upload_time_start_;
    std::uint32_t locks_before_ = 0;
    std::uint16_t downloads_before_ = 0;
    bool may_change_ = true, may_move_ = true;
};

}  // namespace

void extra_params(EditorSession& session) {
    if (!files_database_in_use() || !has_current_line(session) || session.editor.area == nullptr)
        return;
    ListingLine& line = session.listing.line_at(session.editor.current);
    // Entries of the database only: not an orphan, a wildcard's match or a wildcard entry.
    if (!line.is_file() || line.has(LINE_ORPHAN | LINE_MATCH | LINE_WILDCARD)) return;
    ExtraParams(session, line).run();
}

}  // namespace tk
