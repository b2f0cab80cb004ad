/*
 * Builds small BBSes in a scratch folder and runs the list generator over them, collecting each
 * section's list in a string. add_area writes the files and their FILES.BBS and records the
 * matching Area, which a test passes on to generate. test_setup fixes the date line and cut-off,
 * so the lists don't depend on the day of the run.
 */
#include "test_support/listgen_sample_bbs.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "host/dos_time.h"
#include "listgen/files_bbs_reader.h"

namespace tk::listgen::test {

Area& SampleBbs::add_area(std::uint16_t number, std::uint8_t privilege,
                          const std::string& description, const std::vector<SampleFile>& files,
                          const std::vector<std::string>& lines) {
    const std::string folder = "A" + std::to_string(number);
    for (const auto& file : files) {
        dir_.write(folder + "/" + file.name, std::string(file.size, 'x'));
        // The DOS time 0x6000 is 12:00:00, since the hour sits in the bits from 11 up: 0x6000 >>
        // 11 = 12.
        EXPECT_TRUE(host::set_file_stamp(dir_.path() + "/" + folder + "/" + file.name,
                                         host::DosStamp{file.date, 0x6000}));
    }
    std::string listing;
    for (const auto& line : lines)
        listing += line + "\r\n";
    dir_.write(folder + "/FILES.BBS", listing);

    Area area;
    area.number = number;
    area.privilege = privilege;
    area.directory = dir_.path() + "/" + folder;
    area.files_bbs = area.directory + "/FILES.BBS";
    area.description = description;
    area.flags = AREA_DIR_EXISTS | AREA_FILES_BBS | AREA_CHECKED;
    areas_.push_back(area);
    // Refers into areas_, so it holds only until the next add_area, which may move the elements.
    return areas_.back();
}

GeneratorSetup test_setup() {
    GeneratorSetup setup;
    setup.version_kind = 1;
    setup.highest_area = 256;
    setup.date_line = kDateLine;
    setup.cutoff_date = [](int) { return kCutoff; };
    return setup;
}

std::vector<std::string> generate(const std::vector<ListSection>& sections,
                                  const std::vector<Area>& areas, const GeneratorSetup& setup) {
    // Sized up front, so the strings keep their place while the sinks fill them.
    std::deque<std::string> out(sections.size());
    ListGenerator generator(setup);
    for (std::size_t i = 0; i < sections.size(); ++i) {
        generator.add_section(sections[i], std::make_unique<StringSink>(out[i]));
    }
    generator.start();
    for (const auto& area : areas)
        generator.list_area(area, offer_files_bbs);
    generator.finish({});
    return {out.begin(), out.end()};
}

}  // namespace tk::listgen::test
