// The main of every test program: GoogleTest with the program-wide state reset before each
// test, and again once it has ended (fixture gone), so that nothing left behind points into
// a fixture that no longer exists. Fixtures set up only what differs from the start.
#include <gtest/gtest.h>

#include "test_support/program_state.h"

namespace {

class ResetAroundEachTest : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { tk::test::reset_program_state(); }
    void OnTestEnd(const testing::TestInfo&) override { tk::test::reset_program_state(); }
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new ResetAroundEachTest);
    return RUN_ALL_TESTS();
}
