// Random bytes from a telnet caller through a link with the telnet option: the keys that come
// out are those the telnet layer gives for the whole input at once (however the reads split
// it), and everything sent back is the opening offers and whole three-byte answers.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "host/link/link.h"
#include "host/link/telnet.h"

namespace {

constexpr std::size_t INPUT_LIMIT = 16 * 1024;

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tk::host;
    if (size > INPUT_LIMIT) return 0;
    std::vector<std::uint8_t> expected, ignored;
    TelnetLayer reference;
    reference.take(data, size, expected, ignored);

    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return 0;
    check(::write(fds[1], data, size) == static_cast<ssize_t>(size));
    std::vector<std::uint8_t> keys;
    {
        LinkEnds ends;
        ends.in_fd = ends.out_fd = fds[0];
        ends.options.telnet = true;
        Link link(std::move(ends));
        while (link.peek() != LINK_NOTHING_WAITING)
            keys.push_back(static_cast<std::uint8_t>(link.receive()));
        link.send(0xFF);
        link.status();
    }
    check(keys == expected);

    ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
    std::vector<std::uint8_t> sent;
    std::uint8_t buf[4096];
    ssize_t n;
    while ((n = ::read(fds[1], buf, sizeof buf)) > 0)
        sent.insert(sent.end(), buf, buf + n);
    const std::vector<std::uint8_t> opening = TelnetLayer::opening();
    check(sent.size() >= opening.size() + 2);
    check(std::equal(opening.begin(), opening.end(), sent.begin()));
    // The answers, then the program's 0xFF doubled.
    const std::size_t answers = sent.size() - opening.size() - 2;
    check(answers % 3 == 0);
    for (std::size_t i = opening.size(); i < opening.size() + answers; i += 3)
        check(sent[i] == TelnetLayer::IAC && sent[i + 1] >= TelnetLayer::WILL);
    check(sent[sent.size() - 2] == 0xFF && sent.back() == 0xFF);
    ::close(fds[0]);
    ::close(fds[1]);
    return 0;
}
