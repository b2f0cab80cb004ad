// bench-bbs <folder> --areas N --files M [--lower-case] [--first-files K] [--version V]
// [--held N] [--unique-names]: writes a BBS (1.10 unless --version says 1.03, 1.20 or 1.70)
// of N areas (C:\FILES\AREA001 ...) with M files each into <folder>, which stands for
// drive C (TARN_KEL_DRIVES=C=<folder>; TARN=C:\TARN). Every listing names its files in
// capitals, with a comment line every 50 entries; the areas share their names (F0000000.ZIP
// ...) unless --unique-names gives each area its own (001000000.ZIP ...). --first-files
// gives area 1 K files instead. With the files database (1.20, 1.70) --held N leaves area N
// held, so that the run re-indexes at its end. --lower-case gives every host name lower
// case, as a tree copied from DOS has them. The folders' times are set an hour back, as on
// a BBS nothing is writing to.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "sample-bbs/sample_bbs.h"

namespace {

namespace fs = std::filesystem;

std::string numbered(const char* format, int n) {
    char text[32];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

tk::sample::SampleArea make_area(int number, int files, bool unique_names) {
    tk::sample::SampleArea area;
    area.number = static_cast<std::uint16_t>(number);
    area.directory = numbered("C:\\FILES\\AREA%03d", number);
    area.description = "Generated area " + std::to_string(number);
    area.files.reserve(static_cast<std::size_t>(files));
    area.files_bbs = "  -- Files of area " + std::to_string(number) + " --\n";
    for (int i = 0; i < files; ++i) {
        std::string name = unique_names ? numbered("%03d", number) + numbered("%05d.ZIP", i)
                                        : numbered("F%07d.ZIP", i);
        area.files.push_back({name, std::string(static_cast<std::size_t>(1 + i % 200), 'x')});
        if (i % 50 == 49) area.files_bbs += "  ---- section " + std::to_string(i / 50) + " ----\n";
        area.files_bbs += name + "  A generated file, number " + std::to_string(i) +
                          ", with a description long enough to wrap in a list\n";
    }
    return area;
}

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}

// Renames every name below `root` to lower case, deepest first.
void lower_case_tree(const fs::path& root) {
    std::vector<fs::path> paths;
    for (const auto& e : fs::recursive_directory_iterator(root))
        paths.push_back(e.path());
    for (auto it = paths.rbegin(); it != paths.rend(); ++it) {
        const std::string name = it->filename().string();
        if (lower(name) != name) fs::rename(*it, it->parent_path() / lower(name));
    }
}

void age_folders(const fs::path& root) {
    const timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 3600, 0}};
    std::vector<fs::path> folders{root};
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_directory()) folders.push_back(e.path());
    for (const fs::path& f : folders)
        ::utimensat(AT_FDCWD, f.c_str(), times, 0);
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder;
    int areas = 0, files = 0, first_files = -1;
    bool lower_case = false, unique_names = false;
    bool usable = true;
    std::string version = "1.10";
    std::vector<std::uint16_t> held;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--areas" && i + 1 < argc)
            areas = std::atoi(argv[++i]);
        else if (arg == "--files" && i + 1 < argc)
            files = std::atoi(argv[++i]);
        else if (arg == "--first-files" && i + 1 < argc)
            first_files = std::atoi(argv[++i]);
        else if (arg == "--lower-case")
            lower_case = true;
        else if (arg == "--unique-names")
            unique_names = true;
        else if (arg == "--version" && i + 1 < argc)
            version = argv[++i];
        else if (arg == "--held" && i + 1 < argc)
            held.push_back(static_cast<std::uint16_t>(std::atoi(argv[++i])));
        else if (folder.empty() && arg.rfind("--", 0) != 0)
            folder = arg;
        else
            usable = false;
    }
    if (!usable || folder.empty() || areas < 1 || areas > 255 || files < 0 ||
        (unique_names && files > 100000) ||
        (version != "1.03" && version != "1.10" && version != "1.20" && version != "1.70")) {
        std::fprintf(stderr,
                     "usage: bench-bbs <folder> --areas 1-255 --files N [--first-files K] "
                     "[--lower-case] [--version 1.03|1.10|1.20|1.70] [--held N]... "
                     "[--unique-names]\n");
        return 2;
    }
    tk::sample::SampleBbs bbs;
    bbs.version = version;
    bbs.control_file = tk::sample::standard_control_file(version);
    bbs.held_areas = held;
    for (int a = 1; a <= areas; ++a)
        bbs.areas.push_back(
            make_area(a, a == 1 && first_files >= 0 ? first_files : files, unique_names));
    tk::sample::write_sample_bbs(folder, bbs);
    if (lower_case) lower_case_tree(folder);
    age_folders(folder);
    return 0;
}
