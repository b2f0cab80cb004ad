// sample-bbs <folder> [--version 1.03|1.10|1.20|1.70]: writes the standard sample BBS into
// <folder> (with an archive of every format the viewer reads), which stands for drive C
// (TARN_KEL_DRIVES=C=<folder>; TARN=C:\TARN). With 1.20 and 1.70, --held N (repeatable) leaves area
// N held, with a HOLD file of its records.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sample-bbs/sample_bbs.h"

int main(int argc, char** argv) {
    std::string folder;
    std::string version = "1.10";
    std::vector<std::uint16_t> held;
    bool usable = true;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--version" && i + 1 < argc)
            version = argv[++i];
        else if (arg == "--held" && i + 1 < argc)
            held.push_back(static_cast<std::uint16_t>(std::atoi(argv[++i])));
        else if (folder.empty() && arg.rfind("--", 0) != 0)
            folder = arg;
        else
            usable = false;
    }
    if (!usable || folder.empty() ||
        (version != "1.03" && version != "1.10" && version != "1.20" && version != "1.70")) {
        std::fprintf(stderr,
                     "usage: sample-bbs <folder> [--version 1.03|1.10|1.20|1.70] [--held N]...\n");
        return 2;
    }
    tk::sample::SampleBbs bbs = tk::sample::demo_sample(version);
    bbs.held_areas = held;
    tk::sample::write_sample_bbs(folder, bbs);
    std::printf("sample BBS %s written to %s\n", version.c_str(), folder.c_str());
    return 0;
}
