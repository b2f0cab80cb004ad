// Ports named by TARN_KEL_PORT<n>: a pseudo-terminal standing in for a serial line, door
// descriptors, and ports that cannot be opened.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "host/link/link.h"
#include "remote/remote_fixture.h"

namespace tk::test {
namespace {

// Exercises how a port named in the environment is parsed, opened, used and released. The fixture
// opens a pseudo-terminal and puts the slave's name into TARN_KEL_PORT7; a test opens port 7 as
// the program would and plays the far side on the master. The slave also stays open here, so the
// line's settings can be read before, during and after the link's use. The later tests need no
// such line: they feed strings to the parser, try ports that must fail, and go through fossil_open
// and fossil_startup.
class SerialLine : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
        ::tcgetattr(slave_, &before_);
        ::setenv("TARN_KEL_PORT7", ::ttyname(slave_), 1);
    }
    void TearDown() override {
        ::unsetenv("TARN_KEL_PORT7");
        // A test that hangs up closes the master itself and sets it to -1, so it is not closed a
        // second time here.
        if (master_ >= 0) ::close(master_);
        ::close(slave_);
    }
    // Collects what the link has sent until the line has been quiet for 50 ms, or until a read
    // fails or finds the end.
    std::string read_master() {
        std::string got;
        pollfd p{master_, POLLIN, 0};
        char buf[256];
        while (::poll(&p, 1, 50) > 0) {
            ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, static_cast<std::size_t>(n));
        }
        return got;
    }
    // Terminal settings belong to the terminal and not to one descriptor, so reading them through
    // slave_ shows what the link has set through its own.
    termios settings() const {
        termios t{};
        ::tcgetattr(slave_, &t);
        return t;
    }

    int master_ = -1, slave_ = -1;
    termios before_{};
};

TEST_F(SerialLine, RawAtTheBaudBytesBothWaysSettingsBackAtRelease) {
    host::LinkOpen opened = host::open_port(7, 2400);
    ASSERT_TRUE(opened.link) << opened.error;
    host::Link& link = *opened.link;
    termios during = settings();
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u);
    // With output processing on, the terminal would turn LF into CR LF, and the "AB\n\xFF" below
    // would not reach the master unchanged.
    EXPECT_EQ(during.c_oflag & OPOST, 0u);
    EXPECT_EQ(::cfgetospeed(&during), B2400);

    // The cast keeps \xFF at 255 where char is signed.
    for (char c : std::string("AB\n\xFF"))
        link.send(static_cast<std::uint8_t>(c));
    EXPECT_EQ(link.status(), host::LINK_CARRIER | host::LINK_OUTPUT_EMPTY);
    EXPECT_EQ(read_master(), "AB\n\xFF");

    ASSERT_EQ(::write(master_, "x\x1B[A", 4), 4);
    // Peeking must leave the byte in place: the four receives below still begin with 'x'. At this
    // level the escape sequence also stays three separate bytes; turning it into a key is left to
    // the layers above.
    EXPECT_EQ(link.peek(), 'x');
    EXPECT_NE(link.status() & host::LINK_DATA_WAITING, 0);
    std::string got;
    for (int i = 0; i < 4; ++i)
        got += static_cast<char>(link.receive());
    EXPECT_EQ(got, "x\x1B[A");

    link.release();
    termios after = settings();
    EXPECT_EQ(after.c_lflag, before_.c_lflag);
    EXPECT_EQ(::cfgetospeed(&after), ::cfgetospeed(&before_));
}

TEST_F(SerialLine, ZeroBaudKeepsTheLineSpeed) {
    // The line is set to 9600 before the port is opened, so finding B9600 afterwards shows that a
    // baud of 0 left the speed alone.
    termios t = before_;
    ::cfsetspeed(&t, B9600);
    ::tcsetattr(slave_, TCSANOW, &t);
    host::LinkOpen opened = host::open_port(7, 0);
    ASSERT_TRUE(opened.link) << opened.error;
    termios during = settings();
    EXPECT_EQ(::cfgetospeed(&during), B9600);
}

TEST_F(SerialLine, OtherSideClosingDropsTheCarrier) {
    host::LinkOpen opened = host::open_port(7, 0);
    ASSERT_TRUE(opened.link) << opened.error;
    EXPECT_NE(opened.link->status() & host::LINK_CARRIER, 0);
    ::close(master_);
    // Keeps TearDown from closing a number that may by then belong to another descriptor.
    master_ = -1;
    EXPECT_EQ(opened.link->status() & host::LINK_CARRIER, 0);
    EXPECT_EQ(opened.link->receive(), -1);
    opened.link->send('x');  // dropped, never blocks
    // The byte sent after the hang-up does not linger as pending output, so code waiting for the
    // output to drain would not hang.
    EXPECT_NE(opened.link->status() & host::LINK_OUTPUT_EMPTY, 0);
}

// Any bad part spoils the whole value: "fd:3,telnet," has a good descriptor and a good option, yet
// gives fd -1 and telnet off. Options may come in any order but must match in case, and
// 99999999999 is refused because it does not fit an int.
TEST(PortSpec, Parsing) {
    const struct {
        const char* value;
        host::PortSpec::Kind kind;
        int fd;
        const char* path;
        bool telnet, utf8;
    } cases[] = {
        {"fd:3", host::PortSpec::descriptor, 3, "", false, false},
        {"fd:0", host::PortSpec::descriptor, 0, "", false, false},
        {"/dev/ttyS1", host::PortSpec::device, -1, "/dev/ttyS1", false, false},
        {"fd:3,telnet", host::PortSpec::descriptor, 3, "", true, false},
        {"fd:3,utf8,telnet", host::PortSpec::descriptor, 3, "", true, true},
        {"/dev/ttyS1,utf8", host::PortSpec::device, -1, "/dev/ttyS1", false, true},
        {"fd:3,telnet,", host::PortSpec::invalid, -1, "", false, false},  // an empty option
        {"fd:3,Telnet", host::PortSpec::invalid, -1, "", false, false},
        {"fd:3,ssh", host::PortSpec::invalid, -1, "", false, false},
        {",telnet", host::PortSpec::invalid, -1, "", false, false},
        {"fd:", host::PortSpec::invalid, -1, "", false, false},
        {"fd:-1", host::PortSpec::invalid, -1, "", false, false},
        {"fd:3x", host::PortSpec::invalid, -1, "", false, false},
        {"fd:99999999999", host::PortSpec::invalid, -1, "", false, false},
        {"", host::PortSpec::invalid, -1, "", false, false},
    };
    for (const auto& c : cases) {
        host::PortSpec spec = host::parse_port_spec(c.value);
        EXPECT_EQ(spec.kind, c.kind) << c.value;
        EXPECT_EQ(spec.fd, c.fd) << c.value;
        EXPECT_EQ(spec.path, c.path) << c.value;
        EXPECT_EQ(spec.options.telnet, c.telnet) << c.value;
        EXPECT_EQ(spec.options.utf8, c.utf8) << c.value;
        // An error text is present exactly when the kind is invalid.
        EXPECT_EQ(spec.error.empty(), c.kind != host::PortSpec::invalid) << c.value;
    }
    EXPECT_EQ(host::parse_port_spec("fd:3,ssh").error,
              "unknown option \"ssh\" (known: telnet, utf8)");
}

TEST(Port, ThatCannotBeOpened) {
    // Opening and closing a file yields a descriptor number known to be free, which "fd:" then
    // names as one that is not open.
    int closed_fd = ::open("/dev/null", O_RDONLY);
    ::close(closed_fd);
    const std::string unused = "fd:" + std::to_string(closed_fd);
    // A null pointer stands for the variable being unset, as distinct from empty. /dev/null can be
    // opened but is not a terminal, so it must be refused too.
    const char* values[] = {nullptr, "", "fd:x", unused.c_str(), "/nonexistent/ttyS9", "/dev/null"};
    for (const char* value : values) {
        if (value)
            ::setenv("TARN_KEL_PORT8", value, 1);
        else
            ::unsetenv("TARN_KEL_PORT8");
        host::LinkOpen opened = host::open_port(8, 2400);
        EXPECT_FALSE(opened.link) << (value ? value : "(unset)");
        EXPECT_FALSE(opened.error.empty());
    }
    ::unsetenv("TARN_KEL_PORT8");
}

TEST_F(RemoteTest, FossilNotInstalledWhenThePortCannotBeOpened) {
    ::unsetenv("TARN_KEL_PORT0");
    EXPECT_FALSE(fossil_open());
    EXPECT_EQ(FakeConsole::output, "FOSSIL not installed...\nTARN_KEL_PORT0 is not set\n");
    // A second line names the variable and what the system said.
    for (const char* value : {"fd:97", "/no/such/tty", "tty"}) {
        FakeConsole::output.clear();
        ::setenv("TARN_KEL_PORT0", value, 1);
        EXPECT_FALSE(fossil_open());
        const std::string want = std::string("FOSSIL not installed...\nTARN_KEL_PORT0=") + value;
        // rfind with position 0 tests only whether the output begins with the text, leaving the
        // system's message after it open.
        EXPECT_EQ(FakeConsole::output.rfind(want, 0), 0u) << FakeConsole::output;
    }
    FakeConsole::output.clear();
    ::setenv("TARN_KEL_PORT0", "fd:97", 1);
    // Here the whole text is compared, with the reason taken from strerror(EBADF); this relies on
    // descriptor 97 not being open in the test process.
    EXPECT_FALSE(fossil_open());
    EXPECT_EQ(FakeConsole::output,
              "FOSSIL not installed...\nTARN_KEL_PORT0=fd:97: descriptor 97: " +
                  std::string(std::strerror(EBADF)) + "\n");
    ::unsetenv("TARN_KEL_PORT0");
    // The routines are there for select_display all the same.
    EXPECT_TRUE(remote_routines().installed());
}

TEST_F(RemoteTest, DoorDescriptorFromTheEnvironment) {
    ::setenv("TARN_KEL_PORT2", ("fd:" + std::to_string(peer.program_fd())).c_str(), 1);
    // fossil_startup takes the port number from here, so it must be set before the call; 2 selects
    // TARN_KEL_PORT2.
    screen().fossil_port = 2;
    fossil_startup(DISP_REMOTE | DISP_ANSI);
    ::unsetenv("TARN_KEL_PORT2");
    // Stops the test if no link was opened, since the next line dereferences the pointer.
    ASSERT_NE(fossil_link(), nullptr);
    EXPECT_FALSE(fossil_link()->caller_on_stdio());
    display().put_string("hello\n");
    EXPECT_EQ(peer.received(), "hello\r\n");
}

}  // namespace
}  // namespace tk::test
