// The caller's side of a remote session for tests and benchmarks: a socket pair whose one
// end is handed to the program as a door descriptor, the other read and written here.
#pragma once
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <string_view>

#include "host/link/link.h"

namespace tk::test {

class SocketPeer {
  public:
    SocketPeer() { ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds_); }
    ~SocketPeer() {
        for (int fd : fds_)
            if (fd >= 0) ::close(fd);
    }
    SocketPeer(const SocketPeer&) = delete;
    SocketPeer& operator=(const SocketPeer&) = delete;

    int caller_fd() const { return fds_[1]; }
    // The program's end, as a descriptor and as a door link on it.
    int program_fd() const { return fds_[0]; }
    std::unique_ptr<host::Link> link() const { return host::open_door_descriptor(fds_[0]).link; }

    // The caller types.
    void send(std::string_view bytes) const {
        if (::write(fds_[1], bytes.data(), bytes.size()) < 0) return;
    }
    // Everything the program has sent, read until the line stays quiet for `quiet_ms`.
    std::string received(int quiet_ms = 20) const {
        std::string got;
        pollfd p{fds_[1], POLLIN, 0};
        char buf[4096];
        while (::poll(&p, 1, quiet_ms) > 0) {
            ssize_t n = ::read(fds_[1], buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, static_cast<std::size_t>(n));
        }
        return got;
    }
    // The caller hangs up.
    void hang_up() {
        ::close(fds_[1]);
        fds_[1] = -1;
    }
    // The program's end, closed in this process (a child keeps its copy).
    void close_program_end() {
        ::close(fds_[0]);
        fds_[0] = -1;
    }

  private:
    int fds_[2] = {-1, -1};
};

}  // namespace tk::test
