// Small BBSes for the list generator tests: area folders with files of given sizes and
// dates, their FILES.BBS, and a generator run over them into strings.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "areas/area.h"
#include "config/list_section.h"
#include "listgen/list_generator.h"
#include "test_support/scratch_dir.h"

namespace tk::listgen::test {

constexpr std::uint16_t dos_date(int year, int month, int day) {
    return static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}

struct SampleFile {
    std::string name;
    std::uint32_t size = 0;
    std::uint16_t date = 0;
};

// A rule line of n dashes with its line end, and n blanks.
inline std::string dashes(int n) {
    return std::string(n, '-') + "\n";
}
inline std::string blanks(int n) {
    return std::string(n, ' ');
}
// The lines, each followed by a line end.
inline std::string lines(std::initializer_list<std::string> each) {
    std::string text;
    for (const auto& line : each)
        text += line + "\n";
    return text;
}

// The date line and new-files cut-off every test run uses.
inline constexpr const char* kDateLine = "Updated: Sun 20 Dec 2026 06:00";
inline constexpr std::uint16_t kCutoff = dos_date(2026, 12, 6);

class SampleBbs {
  public:
    // An area in folder A<number> with its files and FILES.BBS lines (written with CR LF).
    Area& add_area(std::uint16_t number, std::uint8_t privilege, const std::string& description,
                   const std::vector<SampleFile>& files, const std::vector<std::string>& lines);
    std::vector<Area>& areas() { return areas_; }
    const std::string& root() const { return dir_.path(); }

  private:
    tk::test::ScratchDir dir_;
    std::vector<Area> areas_;
};

GeneratorSetup test_setup();

// The text of each section's list after one run over the areas (LF line ends).
std::vector<std::string> generate(const std::vector<ListSection>& sections,
                                  const std::vector<Area>& areas,
                                  const GeneratorSetup& setup = test_setup());

}  // namespace tk::listgen::test
