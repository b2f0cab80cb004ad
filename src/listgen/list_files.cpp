/*
 * Opens and closes a run's list files around the pass over the areas. open_list_files gives each
 * section its sink and hands both to the generator; close_list_files has the generator finish the
 * lists and runs a section's command once its list is in place. Both call abandon() before they
 * end the program on a failure, and the errno behind the failure is carried past that call.
 */
#include "listgen/list_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "host/process.h"
#include "listgen/list_sink.h"
#include "runtime/program_exit.h"
#include "runtime/run_state.h"
#include "term/diagnostics.h"

namespace tk::listgen {
namespace {

std::FILE* log_stream() {
    std::FILE* log = run_state().log_stream;
    return log != nullptr ? log : stdout;
}

// A negative status is explained by errno, so nothing may change errno before this runs; a status
// of 2 gives "exit status 2".
std::string command_error(int status) {
    if (status < 0) return std::strerror(errno);
    return "exit status " + std::to_string(status);
}

// A list file that cannot be written: its name and the error text to the log stream.
[[noreturn]] void abort_list_file(const std::string& name, int error) {
    std::fprintf(log_stream(), "%s\t%s\n", name.c_str(), std::strerror(error));
    std::fflush(log_stream());
    program_exit(EXIT_LIST_ABORTED);
}

// A command that failed: the command and why on the message line.
[[noreturn]] void abort_command(const std::string& command, int status) {
    const std::string line = command + "\t" + command_error(status) + "\n";
    message_line(line.c_str());
    program_exit(EXIT_LIST_ABORTED);
}

}  // namespace

void open_list_files(ListGenerator& generator, const std::vector<ListSection>& sections,
                     std::size_t count) {
    for (std::size_t i = 0; i < count && i < sections.size(); ++i) {
        auto sink = std::make_unique<TextFileSink>();
        if (!sink->open(sections[i].file_name)) {
            // Copied first, since the cleanup in abandon() may overwrite errno.
            const int error = errno;
            generator.abandon();
            abort_list_file(sections[i].file_name, error);
        }
        if (sink->in_place()) {
            std::fprintf(log_stream(), "%s\t%s: written in place\n", sections[i].file_name.c_str(),
                         std::strerror(sink->in_place_reason()));
            std::fflush(log_stream());
        }
        generator.add_section(sections[i], std::move(sink));
    }
}

void close_list_files(ListGenerator& generator) {
    // Called in section order as each list is committed. A failing command ends the program here,
    // so the sections after it are not committed.
    generator.finish([&generator](const ListSection& section, bool written) {
        if (!written) {
            const int error = errno;
            generator.abandon();
            abort_list_file(section.file_name, error);
        }
        if (section.command.empty()) return;
        const int status = host::run_command(section.command);
        if (status != 0) {
            const int error = errno;
            generator.abandon();
            // Put back because command_error reads errno when the status is negative.
            errno = error;
            abort_command(section.command, status);
        }
    });
}

std::string processing_time_text(long seconds) {
    char text[64];
    // 3725 seconds give 01:02:05; from 100 hours on the hours take more digits.
    std::snprintf(text, sizeof text, "Processing took %02ld:%02ld:%02ld\n", seconds / 3600,
                  (seconds % 3600) / 60, seconds % 60);
    return text;
}

}  // namespace tk::listgen
