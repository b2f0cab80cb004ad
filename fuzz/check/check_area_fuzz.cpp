// The check of one area over arbitrary FILES.BBS bytes in a folder of a few files, and the
// two forms every finding is written in: the JSON must stay one line of escaped text and
// the report's text must hold no control byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "areas/area.h"
#include "check/area_pass.h"
#include "check/findings.h"

using namespace tk;

namespace {

class SampleFolder {
  public:
    SampleFolder() {
        char pattern[] = "/tmp/fuzz_check_area_XXXXXX";
        if (mkdtemp(pattern) == nullptr) return;
        path_ = pattern;
        for (const char* name : {"A.ZIP", "B.ZIP", "EMPTY.TXT", "README"})
            std::ofstream(path_ + "/" + name) << (name[0] == 'E' ? "" : "data");
        std::filesystem::create_symlink("A.ZIP", path_ + "/LINK.ZIP");
    }
    ~SampleFolder() {
        if (!path_.empty()) std::filesystem::remove_all(path_);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

const SampleFolder& folder() {
    static SampleFolder f;
    return f;
}

// No control byte left in a text written out.
void require_clean(const std::string& text) {
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& dir = folder().path();
    if (dir.empty()) return 0;
    {
        std::ofstream out(dir + "/FILES.BBS", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Area area;
    area.number = 1;
    area.directory = dir;
    area.files_bbs = dir + "/FILES.BBS";
    const check::AreaPass pass = check::check_one_area(area, false);
    for (const check::Finding& f : pass.findings) {
        const std::string json = check::finding_json(f);
        require_clean(json);
        if (json.front() != '{' || json.back() != '}') std::abort();
        require_clean(check::shown_text(f.name + f.details + f.path));
    }
    return 0;
}
