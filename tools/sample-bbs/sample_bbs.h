// Builds a complete sample Tarn BBS in a folder that stands for drive C: the Tarn-Kel
// control file, the BBS parameter file, the area files of the chosen BBS version, the
// last-user records and the area directories with their files and FILES.BBS listings.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace tk::sample {

struct SampleFile {
    std::string name;
    std::string contents;
};

struct SampleArea {
    std::uint16_t number = 0;
    std::string directory;  // DOS path on drive C, e.g. "C:\FILES\UPLOADS"
    std::string description;
    std::uint8_t privilege = 0x50;
    std::uint32_t locks = 0;
    std::vector<SampleFile> files;
    std::string files_bbs;       // the listing (LF line ends; written with CR LF)
    bool make_directory = true;  // false: the area names a directory that is not there
    bool write_files_bbs = true;
};

struct SampleBbs {
    std::string version = "1.10";        // "1.03", "1.10", "1.20" or "1.70"
    std::string control_file;            // Tarn-Kel.cfg (LF line ends; written with CR LF)
    std::string bbs_directory = "C:\\";  // where the BBS keeps its own files
    std::string default_uploader = "Sysop";
    std::vector<SampleArea> areas;
    // 1.20 and 1.70: areas left held by an earlier run, each with a HOLD file of its records.
    std::vector<std::uint16_t> held_areas;
};

// The standard sample: four areas with comments, missing files, a wildcard entry, an
// orphan, CP437 box characters and colour codes in their listings; its ZIP and ARC files
// are real archives of stored members.
SampleBbs standard_sample(std::string_view version);
// The standard sample with an archive of every format the viewer reads besides ZIP and ARC
// (ZOO, LHARC, ARJ, DWC), listed in the games area: what the demo lays out.
SampleBbs demo_sample(std::string_view version);
// The control file of the standard sample for a version.
std::string standard_control_file(std::string_view version);

// The host path of a DOS path on drive C inside `folder` (other paths are kept).
std::string host_path_in(const std::string& folder, std::string_view dos_path);

// Writes the BBS into `folder` (created when missing). The BBS parameter file is
// bbs_directory + "TARN.PRM" (for TARN set to "C:\TARN"); last-user records are
// LASTUS01.DAT (a caller of level 0x50 at 2400 baud in area 1) and USER.BBS.
void write_sample_bbs(const std::string& folder, const SampleBbs& bbs);

// Writes a file below `folder` at a DOS path on drive C; text files get CR LF line ends. The
// file's modification time is sample_file_time(), never the moment it was written.
void write_dos_file(const std::string& folder, std::string_view dos_path, std::string_view bytes,
                    bool text = false);

// The modification time of every file a sample holds: noon (local time) of 14 March 1992, the
// date of the sample database's records, so that a sample reads the same on any day.
std::time_t sample_file_time();
// Sets a file's modification (and access) time; false when the kernel refused.
bool set_file_time(const std::string& host_path, std::time_t t);

}  // namespace tk::sample
