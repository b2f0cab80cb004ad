/*
 * Tests the area table, the privilege level conversions, the operator's rights and the decoders
 * for the last user's record. The rights tests work through shared state: they change settings()
 * or run_state(), call compute_rights and then read the outcome back from the same objects, so
 * each change of a level needs a new call before it shows.
 */
#include "areas/area.h"

#include <gtest/gtest.h>

#include <vector>

#include "areas/last_user.h"
#include "config/privileges.h"
#include "config/rights.h"
#include "config/settings.h"
#include "runtime/run_state.h"
#include "sample-bbs/sample_records.h"

namespace tk {
namespace {

std::vector<int> numbers(const AreaTable& t) {
    std::vector<int> out;
    for (const Area& a : t)
        out.push_back(a.number);
    return out;
}

TEST(AreaTable, KeepsAscendingOrderAndRemakingClearsTexts) {
    AreaTable t;
    // The numbers arrive unsorted. 0xFFFE must come last, which holds only when numbers compare as
    // unsigned; as a signed 16-bit value it would be -2 and come first.
    for (int n : {5, 2, 9, 0xFFFE})
        t.find_or_make(static_cast<std::uint16_t>(n));
    EXPECT_EQ(numbers(t), (std::vector<int>{2, 5, 9, 0xFFFE}));
    Area& five = *t.find(5);
    five.directory = "C:\\X";
    five.description = "x";
    five.locks = 7;
    five.flags = AREA_DIR_EXISTS;
    // Making an existing area again returns the same object and makes it current. Its texts and
    // flags are cleared while its locks survive.
    Area& again = t.find_or_make(5);
    EXPECT_EQ(&again, &five);
    EXPECT_EQ(t.current(), &five);
    EXPECT_TRUE(again.directory.empty());
    EXPECT_TRUE(again.description.empty());
    EXPECT_EQ(again.flags, 0);
    EXPECT_EQ(again.locks, 7u);
    EXPECT_EQ(t.size(), 4u);
    EXPECT_EQ(t.find(4), nullptr);
    t.release();
    EXPECT_TRUE(t.empty());
}

TEST(AreaTable, ShortNameStartsAtTheNameOffset) {
    Area a;
    a.directory = "C:\\FILES";
    a.name_offset = 3;
    EXPECT_EQ(a.short_name(), "FILES");
    // An offset beyond the 8 characters has to give an empty name, not an out-of-range read.
    a.name_offset = 40;
    EXPECT_EQ(a.short_name(), "");
}

TEST(Privileges, NamesCodesAndLetters) {
    EXPECT_EQ(level_from_name("NORMAL"), 0x50);
    EXPECT_EQ(level_from_name("AsstSysop"), 0xB0);
    EXPECT_EQ(level_from_name("sysop"), 0xD0);
    EXPECT_FALSE(level_from_name("no"));
    struct {
        int code;
        std::uint8_t level;
    } codes[] = {{-2, 0x10}, {0, 0x30},  {2, 0x50},  {4, 0x70}, {6, 0x90},
                 {8, 0xB0},  {10, 0xD0}, {11, 0xE0}, {5, 0xB0}, {99, 0xB0}};
    for (auto c : codes)
        EXPECT_EQ(level_from_code(c.code), c.level) << c.code;
    EXPECT_EQ(level_letter(0xA0), 'C');
    EXPECT_EQ(level_from_index(11), 0xE0);
}

using Rights = ::testing::Test;

TEST_F(Rights, FollowTheLevels) {
    compute_rights();
    EXPECT_EQ(settings().option_flags & RIGHTS_ALL, RIGHTS_ALL);  // 0xD0 against 0xB0
    settings().operator_level = 0x50;
    // A level equal to the operator's is enough for the right. Raising it to 0x90 below must take
    // the right away again, so compute_rights has to clear flags as well as set them.
    settings().level_kill = 0x50;
    compute_rights();
    EXPECT_EQ(settings().option_flags & RIGHTS_ALL, RIGHT_KILL);
    settings().level_kill = 0x90;
    compute_rights();
    EXPECT_EQ(settings().option_flags & RIGHTS_ALL, 0);
}

TEST_F(Rights, AreaRightSendsTheOperatorToThePicker) {
    run_state().current_area = 4;
    compute_rights();
    EXPECT_EQ(run_state().current_area, -1);
    run_state().current_area = 4;
    // With this flag set, the area chosen beforehand is kept; without it, the same call resets the
    // area to -1.
    settings().set_flag(OPT_AREA_GIVEN, true);
    compute_rights();
    EXPECT_EQ(run_state().current_area, 4);
}

TEST(LastUser, DecodersReadTheirOffsetsAndRefuseShortRecords) {
    auto r = decode_lastus(sample::lastus_record(0x60, 2400, 12));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->level, 0x60);
    EXPECT_EQ(r->baud, 2400);
    EXPECT_EQ(r->last_area, 12);
    auto u = decode_user_file(sample::user_file_record(11, 9600, 3));
    ASSERT_TRUE(u);
    // The user file's code 11 comes out as level 0xE0, whereas the LASTUS record above gives its
    // level unchanged.
    EXPECT_EQ(u->level, 0xE0);
    EXPECT_EQ(u->baud, 9600);
    EXPECT_EQ(u->last_area, 3);
    EXPECT_FALSE(decode_lastus(std::string(1082, '\0')));
    EXPECT_FALSE(decode_user_file(std::string(179, '\0')));
}

}  // namespace
}  // namespace tk
