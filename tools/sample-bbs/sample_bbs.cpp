/*
 * Builds descriptions of a small BBS and writes them as DOS files below a host folder that stands
 * for drive C. standard_sample and demo_sample fill a SampleBbs, which a caller may still change,
 * and write_sample_bbs turns it into a control file, area records, listings and the files of the
 * areas. The version string picks the layout of the records. Files written through write_dos_file
 * have their DOS path mapped to the host and get one fixed time, so that repeated runs in the same
 * time zone give the same dates.
 */
#include "sample-bbs/sample_bbs.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "sample-bbs/sample_archives.h"
#include "sample-bbs/sample_database.h"
#include "sample-bbs/sample_records.h"

namespace tk::sample {

namespace fs = std::filesystem;

namespace {

// Versions 1.20 and 1.70 share layout 2, and so does any string not known here, so callers have to
// check the version beforehand, as the two command-line tools do.
int kind_of(std::string_view version) {
    if (version == "1.03") return 0;
    if (version == "1.10") return 1;
    return 2;
}

// A carriage return goes in before every line feed, even where one already stands. Contents that
// already have DOS line ends, such as README.TXT of the sample, must therefore be written with
// text off.
std::string crlf(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Two digits are the minimum, not a limit: 10 gives 0A, and numbers above 255 come out longer.
std::string hex2(unsigned n) {
    char name[16];
    std::snprintf(name, sizeof name, "%02X", n);
    return name;
}

std::string join(std::string_view dir, std::string_view name) {
    std::string out(dir);
    if (!out.empty() && out.back() != '\\') out += '\\';
    return out + std::string(name);
}

}  // namespace

// Only drive C, in either case, is mapped: with folder /tmp/s, C:\FILES\X.ZIP becomes
// /tmp/s/FILES/X.ZIP. Other paths come back unchanged, backslashes included. The slash after the
// folder comes from the backslash behind the colon, so the path has to start at the root.
std::string host_path_in(const std::string& folder, std::string_view dos_path) {
    if (dos_path.size() < 2 || dos_path[1] != ':' || (dos_path[0] | 0x20) != 'c')
        return std::string(dos_path);
    std::string out = folder;
    for (char c : dos_path.substr(2))
        out += c == '\\' ? '/' : c;
    return out;
}

void write_dos_file(const std::string& folder, std::string_view dos_path, std::string_view bytes,
                    bool text) {
    fs::path p = host_path_in(folder, dos_path);
    fs::create_directories(p.parent_path());
    {
        // The inner block closes the stream before the time is set. Otherwise the buffered bytes
        // would reach the file afterwards and replace its time with the current one.
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out << (text ? crlf(bytes) : std::string(bytes));
    }
    set_file_time(p.string(), sample_file_time());
}

// This is noon on 14 March 1992 in local time, as tm_year counts from 1900 and tm_mon from 0. The
// time_t value thus depends on the time zone, while the local date and hour stay the same. With
// tm_isdst at -1, mktime works out daylight saving itself.
std::time_t sample_file_time() {
    std::tm noon{};
    noon.tm_year = 92;
    noon.tm_mon = 2;
    noon.tm_mday = 14;
    noon.tm_hour = 12;
    noon.tm_isdst = -1;
    return std::mktime(&noon);
}

// Sets the access and modification times alike, on a whole second. On false, errno tells why.
bool set_file_time(const std::string& host_path, std::time_t t) {
    const timespec times[2] = {{t, 0}, {t, 0}};
    return ::utimensat(AT_FDCWD, host_path.c_str(), times, 0) == 0;
}

// The version written here should be the one in SampleBbs::version, which picks the record layout.
// Lines end in a bare line feed, since write_sample_bbs writes this as text and adds the carriage
// returns.
std::string standard_control_file(std::string_view version) {
    return "; Tarn-Kel control file of the sample BBS\n"
           "tarn " +
           std::string(version) +
           "\n"
           "root C:\\\n"
           "backup yes\n"
           "trim no\n"
           "show_date mm-dd-yy\n"
           "menu-select yellow on blue\n"
           "menu-text cyan\n"
           "edit-line red on cyan\n"
           "status-bar white on green\n"
           "priv_kill syso        % only the sysop kills files\n"
           "priv_adopt ass\n"
           "priv_area norm\n"
           "local color\n"
           "remote ansi\n"
           "hdr1 Sample BBS - all files\n"
           "print_date dd.mm.yy\n"
           "lpp 60\n"
           "totals yes\n"
           "missing yes\n"
           "file ALLFILES.TXT\n"
           "hdr1 Sample BBS - new files\n"
           "xarea 10\n"
           "newfile NEWFILES.TXT 30\n";
}

// The version changes nothing but the version field and the control file; the areas are the same
// for all.
SampleBbs standard_sample(std::string_view version) {
    SampleBbs bbs;
    bbs.version = std::string(version);
    bbs.control_file = standard_control_file(version);

    SampleArea uploads;
    uploads.number = 1;
    uploads.directory = "C:\\FILES\\UPLOADS";
    uploads.description = "New uploads";
    // The second argument of the archive builders is the final file size: the members of
    // TARNKEL.ZIP hold 1700 bytes, which leaves 348 of the 2048 for headers and padding. The
    // builder throws if the archive outgrows that size, so enlarging a member may mean raising it.
    // ORPHAN.ARC has no line in the listing below, and GONE.ZIP there has no file.
    uploads.files = {
        {"TARNKEL.ZIP",
         sample_zip({{"TARNKEL.EXE", 900}, {"TARNKEL.DOC", 600}, {"README.1ST", 200}}, 2048)},
        {"README.TXT", "Read me first.\r\n"},
        {"NOTES.TXT", "Sysop notes.\r\n"},
        {"ORPHAN.ARC", sample_arc({{"ORPHAN.TXT", 120}, {"FILE_ID.DIZ", 60}}, 300)}};
    uploads.files_bbs =
        " \xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB\n"
        " \xBA  New uploads   \xBA\n"
        " \xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC\n"
        "TARNKEL.ZIP  The Tarn file area manager\n"
        "README.TXT   Read this first\n"
        "GONE.ZIP     A file that is no longer here\n"
        "*.TXT        Every text file of the area\n";

    SampleArea utils;
    utils.number = 2;
    utils.directory = "C:\\FILES\\UTILS";
    utils.description = "Utilities";
    utils.files = {{"PKZ110.EXE", std::string(4096, 'P')},
                   {"LIST75.ZIP", sample_zip({{"LIST.COM", 700}, {"LIST.DOC", 400}}, 1500)}};
    // The literal is split after \x0E because a hexadecimal escape takes in all hex digits that
    // follow, and the A of Archivers would be read as one.
    utils.files_bbs =
        " \x16\x01\x0E"
        "Archivers and viewers\n"
        "PKZ110.EXE   PKZIP 1.10 archiver\n"
        "LIST75.ZIP   LIST 7.5 file viewer\n"
        "\n"
        " -- end of list --\n";

    SampleArea games;
    games.number = 3;
    games.directory = "C:\\FILES\\GAMES";
    games.description = "Games";
    games.files = {{"TETRIS.ZIP", sample_zip({{"TETRIS.EXE", 450}, {"SCORES.DAT", 100}}, 800)}};
    games.files_bbs = "TETRIS.ZIP   Falling blocks\n";

    SampleArea sysop;
    // Number 10 makes the naming schemes differ: SYSTEM10.BBS under 1.03, SYSTEM0A.DAT under 1.10.
    // The control file names this area in its xarea line, so the two numbers belong together.
    sysop.number = 10;
    sysop.directory = "C:\\FILES\\SYSOP";
    sysop.description = "Sysop only";
    sysop.privilege = 0xD0;
    sysop.files = {
        {"NODELIST.ZIP", sample_zip({{"NODELIST.011", 800}, {"NODEDIFF.011", 150}}, 1200)}};
    sysop.files_bbs = "NODELIST.ZIP This week's nodelist\n";

    bbs.areas = {uploads, utils, games, sysop};
    return bbs;
}

// Adds the four archive formats that the standard sample lacks to area 3, with a listing line for
// each. The appended lines rely on the existing listing ending in a line feed.
SampleBbs demo_sample(std::string_view version) {
    SampleBbs bbs = standard_sample(version);
    for (SampleArea& area : bbs.areas) {
        if (area.number != 3) continue;
        area.files.push_back(
            {"CHESS.ZOO", sample_zoo({{"CHESS.EXE", 400}, {"OPENINGS.TXT", 150}})});
        area.files.push_back(
            {"ADVENT.LZH", sample_lzh({{"ADVENT.EXE", 500}, {"ADVENT.DAT", 300}})});
        area.files.push_back(
            {"PUZZLES.ARJ", sample_arj({{"PUZZLES.EXE", 350}, {"LEVELS.DAT", 90}})});
        area.files.push_back({"CARDS.DWC", sample_dwc({{"CARDS.EXE", 250}, {"RULES.TXT", 80}})});
        area.files_bbs +=
            "CHESS.ZOO    Chess against the machine\n"
            "ADVENT.LZH   The original adventure\n"
            "PUZZLES.ARJ  Sliding puzzles\n"
            "CARDS.DWC    Card games\n";
    }
    return bbs;
}

void write_sample_bbs(const std::string& folder, const SampleBbs& bbs) {
    fs::create_directories(folder);
    int kind = kind_of(bbs.version);
    write_dos_file(folder, "C:\\Tarn-Kel.cfg", bbs.control_file, true);
    // The 1.03 layout has no parameter file.
    if (kind > 0)
        write_dos_file(
            folder, join(bbs.bbs_directory, "TARN.PRM"),
            bbs_parameter_file(kind, bbs.bbs_directory, bbs.default_uploader, bbs.bbs_directory));
    // Collects one record per area, in the order of bbs.areas, for layout 2; the other layouts
    // write a file per area instead and leave this empty.
    std::string sysfile;
    for (const SampleArea& a : bbs.areas) {
        switch (kind) {
            case 0:
                write_dos_file(folder,
                               join(bbs.bbs_directory,
                                    a.number == 0 ? "SYSTEM.BBS"
                                                  : "SYSTEM" + std::to_string(a.number) + ".BBS"),
                               system_bbs_record(privilege_code(a.privilege), a.directory));
                // The 1.03 record has no description, so it goes into the area's own folder. The
                // condition matters, as write_dos_file would create that folder.
                if (a.make_directory)
                    write_dos_file(folder, join(a.directory, "DIR.BBS"),
                                   "Tarn 1.03 area\n" + a.description + "\n", true);
                break;
            case 1:
                write_dos_file(folder, join(bbs.bbs_directory, "SYSTEM" + hex2(a.number) + ".DAT"),
                               system_dat_record(a.privilege, a.directory, a.description));
                break;
            default:
                sysfile +=
                    sysfile_record(a.number, a.privilege, a.locks, a.description, "", a.directory);
                break;
        }
        // An area without make_directory keeps its record but gets neither folder nor files, which
        // gives a BBS whose record points to a missing directory.
        if (!a.make_directory) continue;
        // Needed for an area with no files and no listing, whose folder nothing else here would
        // create.
        fs::create_directories(host_path_in(folder, a.directory));
        for (const SampleFile& f : a.files)
            write_dos_file(folder, join(a.directory, f.name), f.contents);
        if (a.write_files_bbs)
            write_dos_file(folder, join(a.directory, "FILES.BBS"), a.files_bbs, true);
    }
    if (kind == 2) {
        write_dos_file(folder, join(bbs.bbs_directory, "sysfile.dat"), sysfile);
        write_sample_database(folder, bbs);
    }
    write_dos_file(folder, join(bbs.bbs_directory, "LASTUS01.DAT"), lastus_record(0x50, 2400, 1));
    write_dos_file(folder, join(bbs.bbs_directory, "USER.BBS"), user_file_record(2, 2400, 1));
}

}  // namespace tk::sample
