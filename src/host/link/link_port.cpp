// Which port a number means: TARN_KEL_PORT<n> names a serial device or a descriptor, and
// the options of the line after it.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "host/env.h"
#include "host/link/link.h"

namespace tk::host {

PortSpec parse_port_spec(const std::string& value) {
    PortSpec spec;
    const std::size_t comma = value.find(',');
    const std::string port = value.substr(0, comma);
    if (port.rfind("fd:", 0) == 0) {
        const char* first = port.data() + 3;
        const char* last = port.data() + port.size();
        int fd = -1;
        auto [end, ec] = std::from_chars(first, last, fd);
        if (ec == std::errc() && end == last && first != last && fd >= 0) {
            spec.kind = PortSpec::descriptor;
            spec.fd = fd;
        } else {
            spec.error = "names no device or descriptor (fd:N)";
        }
    } else if (!port.empty()) {
        spec.kind = PortSpec::device;
        spec.path = port;
    } else {
        spec.error = "names no device or descriptor (fd:N)";
    }
    std::size_t at = comma;
    while (spec.kind != PortSpec::invalid && at != std::string::npos) {
        const std::size_t next = value.find(',', at + 1);
        const std::string option =
            value.substr(at + 1, next == std::string::npos ? next : next - at - 1);
        if (option == "telnet") {
            spec.options.telnet = true;
        } else if (option == "utf8") {
            spec.options.utf8 = true;
        } else {
            spec = PortSpec{};
            spec.error = "unknown option \"" + option + "\" (known: telnet, utf8)";
            break;
        }
        at = next;
    }
    return spec;
}

LinkOpen open_door_descriptor(int fd) {
    LinkEnds ends;
    ends.in_fd = fd;
    ends.out_fd = fd == 0 ? 1 : fd;
    ends.caller_on_stdio = fd == 0;
    for (int end : {ends.in_fd, ends.out_fd})
        if (::fcntl(end, F_GETFD) == -1)
            return {nullptr, "descriptor " + std::to_string(end) + ": " + std::strerror(errno)};
    return {std::make_unique<Link>(std::move(ends)), ""};
}

LinkOpen open_port(int port, int baud) {
    const std::string name = "TARN_KEL_PORT" + std::to_string(port);
    std::optional<std::string> value = get_env(name);
    if (!value) return {nullptr, name + " is not set"};
    PortSpec spec = parse_port_spec(*value);
    LinkOpen opened;
    switch (spec.kind) {
        case PortSpec::device:
            opened = open_serial_device(spec.path, baud);
            break;
        case PortSpec::descriptor:
            opened = open_door_descriptor(spec.fd);
            break;
        case PortSpec::invalid:
            return {nullptr, name + "=" + *value + ": " + spec.error};
    }
    if (opened.link) opened.link->set_options(spec.options);
    // The error names the variable, so that the sysop knows what to mend.
    if (!opened.link) opened.error = name + "=" + *value + ": " + opened.error;
    return opened;
}

bool local_terminal_present() {
    return ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1;
}

}  // namespace tk::host
