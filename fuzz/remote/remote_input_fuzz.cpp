// Random bytes from a caller through the link (peek, status, receive, purge), then the
// caller hanging up; and random TARN_KEL_PORT<n> values through the port-name parser.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/link/link.h"

namespace {

constexpr std::size_t INPUT_LIMIT = 64 * 1024;  // fits the socket buffer in one write

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tk::host;
    PortSpec spec = parse_port_spec(std::string(reinterpret_cast<const char*>(data), size));
    check(spec.kind != PortSpec::descriptor || spec.fd >= 0);

    if (size > INPUT_LIMIT) return 0;
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return 0;
    check(::write(fds[1], data, size) == static_cast<ssize_t>(size));
    {
        LinkEnds ends;
        ends.in_fd = ends.out_fd = fds[0];
        Link link(std::move(ends));
        // The first byte says after how many bytes the input is purged.
        const std::size_t purge_at = size ? data[0] : 0;
        std::size_t got = 0;
        while (link.peek() != LINK_NOTHING_WAITING) {
            if (got == purge_at && got) {
                link.purge_input();
                continue;
            }
            check(link.status() & LINK_DATA_WAITING);
            std::uint16_t next = link.peek();
            check(link.receive() == next && next == data[got]);
            ++got;
        }
        check(got == size || (purge_at && got == purge_at));
        link.send('x');
        check(link.status() == (LINK_CARRIER | LINK_OUTPUT_EMPTY));
        ::close(fds[1]);  // the caller hangs up
        check(!(link.status() & LINK_CARRIER));
        check(link.receive() == -1);
    }
    ::close(fds[0]);
    return 0;
}
