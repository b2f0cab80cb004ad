// A stock telnet client drives the editor over a door whose descriptor carries the telnet
// connection (TARN_KEL_PORT1=fd:3,telnet): the client goes to character mode, so single
// keys work without Enter, and its negotiation never arrives as keys.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "sample-bbs/sample_bbs.h"
#include "test_support/program_run.h"
#include "test_support/scratch_dir.h"

namespace tk::test {
namespace {

constexpr const char* TELNET = "/usr/bin/telnet";

// A listening socket on the loopback; the port it got.
class Listener {
  public:
    Listener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(fd_, 1) != 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        port_ = ntohs(a.sin_port);
    }
    ~Listener() {
        if (fd_ >= 0) ::close(fd_);
        if (accepted_ >= 0) ::close(accepted_);
    }
    int port() const { return port_; }
    // The connection, waiting up to ten seconds; -1 without one.
    int accept_one() {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0) return -1;
        accepted_ = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        return accepted_;
    }

  private:
    int fd_ = -1, accepted_ = -1, port_ = 0;
};

TEST(TelnetDoor, AStockClientDrivesTheEditorInCharacterMode) {
    if (::access(TELNET, X_OK) != 0) GTEST_SKIP() << "no telnet client (scripts/install-deps)";
    ScratchDir dir;
    sample::write_sample_bbs(dir.path(), sample::standard_sample("1.10"));
    Listener listener;
    ASSERT_GT(listener.port(), 0);

    RunOptions client;
    client.binary = TELNET;
    client.args = {"127.0.0.1", std::to_string(listener.port())};
    client.env = {{"TERM", "ansi"}};
    ProgramRun caller(client);
    const int line = listener.accept_one();
    ASSERT_GE(line, 0) << caller.shown();

    RunOptions o;
    o.args = {"-p1", "-b2400"};
    o.env = {{"TARN_KEL_PORT1", "fd:3,telnet"},
             {"TARN_KEL_DRIVES", "C=" + dir.path()},
             {"TARN", "C:\\TARN"}};
    o.unset_env = {"TARN-KEL", "HALCYON", "TARN_KEL_TEST_EXIT"};
    o.directory = dir.path();
    o.local_terminal = false;
    o.line_fd = line;
    ProgramRun run(o);

    ASSERT_TRUE(caller.wait_for("Which Area?")) << caller.shown();
    caller.type("1\r");
    ASSERT_TRUE(caller.wait_for("TARNKEL.ZIP")) << caller.shown();
    // Single keys, no Enter: down three lines to TARNKEL.ZIP, then E opens the line editor.
    caller.type("\x1B[B\x1B[B\x1B[Be");
    ASSERT_TRUE(caller.wait_for("OVER WRITE")) << caller.shown();
    // End, a "!" typed, Enter; Q saves and leaves.
    caller.type("\x1B[F!\r");
    caller.type("q");
    ASSERT_TRUE(caller.wait_for("Which Area?")) << caller.shown();
    caller.type("q\r");
    const int status = run.wait_end();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << run.shown();
    std::string listing;
    if (std::FILE* f = std::fopen(
            sample::host_path_in(dir.path(), "C:\\FILES\\UPLOADS\\FILES.BBS").c_str(), "rb")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            listing.append(buf, n);
        std::fclose(f);
    }
    EXPECT_NE(listing.find("TARNKEL.ZIP  The Tarn file area manager!\r\n"), std::string::npos)
        << listing;
    caller.signal(SIGTERM);
}

}  // namespace
}  // namespace tk::test
