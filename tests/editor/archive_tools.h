// The archivers and listers of the host, run in a folder for tests that compare the
// archive readers with real archives.
#pragma once
#include <string>
#include <vector>

namespace tk::test {

// True when `program` is found on PATH.
bool have_tool(const std::string& program);
// Runs argv in `dir` (standard input empty, or from /dev/null) with TZ=UTC; standard
// output, or "" and a test failure when it does not end well within a minute.
std::string run_tool(const std::string& dir, const std::vector<std::string>& argv);
// The same through /bin/sh -c (for pipes).
std::string run_shell(const std::string& dir, const std::string& command);

}  // namespace tk::test

// Skips the test with a message when an archiver or lister is not installed.
#define TK_NEED_TOOL(program)                                                               \
    do {                                                                                    \
        if (!::tk::test::have_tool(program))                                                \
            GTEST_SKIP() << "'" << (program) << "' is not installed (scripts/install-deps " \
                         << "installs the archivers)";                                      \
    } while (0)
