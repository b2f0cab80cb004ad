// The prompt setting the DOS shell gets, and its refusal without a local console.
#include "editor/commands/dos_shell.h"

#include <gtest/gtest.h>

#include "editor/editor_fixture.h"
#include "term/diagnostics.h"
#include "term/display.h"

namespace tk::test {
namespace {

TEST(ShellPrompt, MarkerAboveTheOperatorsOwnPrompt) {
    struct Case {
        const char* program;
        std::optional<std::string> ps1, prompt;
        const char* variable;
        const char* value;
    } cases[] = {
        {"/bin/bash", "\\u$ ", std::nullopt, "PS1", "[V Shell]\n\\u$ "},
        {"/bin/sh", std::nullopt, "$P$G", "PS1", "[V Shell]\n$PWD> "},
        {"zsh", std::nullopt, std::nullopt, "PS1", "[V Shell]\n%~> "},
        {"C:\\COMMAND.COM", std::nullopt, std::nullopt, "PROMPT", "[V Shell]$_$P$G"},
        {"/usr/bin/fish", "x", "$N$G", "PROMPT", "[V Shell]$_$N$G"},
    };
    for (const Case& c : cases) {
        const ShellPrompt p = shell_prompt(c.program, "[V Shell]", c.ps1, c.prompt);
        EXPECT_EQ(p.variable, c.variable) << c.program;
        EXPECT_EQ(p.value, c.value) << c.program;
    }
    // The DOS entry "PROMPT=..." keeps to 129 characters.
    const ShellPrompt p = shell_prompt("COMMAND.COM", "[V Shell]", {}, std::string(300, 'x'));
    EXPECT_EQ(p.value.size() + 7, 129u);
}

class DosShell : public EditorFixture {};

TEST_F(DosShell, RefusedForARemoteCaller) {
    files_bbs("");
    screen().active_flags |= DISP_REMOTE;
    diagnostics().now_ms = [] {  // the refusal's timed message ends at once
        static std::int64_t ms = 0;
        return ms += 1000;
    };
    EXPECT_EQ(run_shell(), -1);
}

}  // namespace
}  // namespace tk::test
