#include "editor/commands/dos_shell.h"

#include <cerrno>
#include <cstring>

#include "editor/editor_screen.h"
#include "editor/editor_session.h"
#include "editor/editor_state.h"
#include "host/env.h"
#include "host/files/paths.h"
#include "host/process.h"
#include "host/screen/console.h"
#include "runtime/run_state.h"
#include "term/diagnostics.h"
#include "term/display.h"
#include "term/fossil.h"

namespace tk {

namespace {

constexpr std::size_t PROMPT_MAX = 129;

std::string base_name(const std::string& program) {
    const std::size_t cut = program.find_last_of("/\\");
    return cut == std::string::npos ? program : program.substr(cut + 1);
}

bool sh_family(const std::string& name) {
    for (const char* sh : {"sh", "bash", "dash", "ksh", "mksh", "ash", "yash", "busybox", "zsh"})
        if (name == sh) return true;
    return false;
}

// Why the shell cannot run here, or nullptr: it only ever runs at the local console, so
// a caller's bytes never reach it.
const char* refusal() {
    if (screen().active_flags & DISP_REMOTE) return "No DOS shell for a remote caller";
    if (!local_console_available()) return "No DOS shell without the local console";
    return nullptr;
}

}  // namespace

ShellPrompt shell_prompt(const std::string& program, const std::string& marker,
                         const std::optional<std::string>& ps1,
                         const std::optional<std::string>& prompt) {
    const std::string name = base_name(program);
    if (sh_family(name)) {
        const std::string own = ps1 && !ps1->empty() ? *ps1 : name == "zsh" ? "%~> " : "$PWD> ";
        return {"PS1", marker + "\n" + own};
    }
    std::string value = marker + "$_" + (prompt && !prompt->empty() ? *prompt : "$P$G");
    // The DOS environment entry "PROMPT=..." holds at most 129 characters.
    if (value.size() + 7 > PROMPT_MAX) value.resize(PROMPT_MAX - 7);
    return {"PROMPT", value};
}

int run_shell() {
    if (const char* why = refusal()) {
        error_line(why, "", 3);
        return -1;
    }
    const std::string program = host::shell_program();
    const std::string marker = "[" + run_state().version_text + " Shell]";
    if (run_state().shell_prompt.empty()) {
        const ShellPrompt p =
            shell_prompt(program, marker, host::get_env("PS1"), host::get_env("PROMPT"));
        run_state().shell_prompt = p.variable + "=" + p.value;
    }
    const std::size_t eq = run_state().shell_prompt.find('=');
    // Without the variable the shell only lacks the marker in its prompt.
    (void)host::set_env(run_state().shell_prompt.substr(0, eq),
                        run_state().shell_prompt.substr(eq + 1));

    const std::string directory = host::current_directory();
    host::console_write("");  // what the screen still has to show goes out first
    host::console_suspend();
    host::console_write(marker + "\n");
    host::console_flush();
    const int rc = host::run_shell();
    const int error = errno;
    host::console_resume();
    // Back to the folder the program ran in before the shell; when that is gone the run goes
    // on in the folder the shell left.
    (void)host::dos_chdir(directory);
    if (rc == -1) {
        errno = error;
        error_line("Can't start the DOS shell", std::strerror(error), 3);
        return -1;
    }
    return 0;
}

void dos_shell(EditorSession& session) {
    if (const char* why = refusal()) return error_line(why, "", 3);
    display().clear_screen();
    run_shell();
    display().clear_screen();
    // The window may have been resized while the shell ran.
    if (fit_screen_to_window(session))
        recentre(session);
    else
        show_window(session, session.editor.top, session.editor.bottom);
    show_help(session);
}

}  // namespace tk
