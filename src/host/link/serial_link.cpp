// Serial devices: raw termios at the caller's speed, carrier detect and DTR on the modem
// lines.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/link/link.h"

namespace tk::host {
namespace {

class TtyModemLines : public ModemLines {
  public:
    explicit TtyModemLines(int fd) : fd_(fd) {}
    bool carrier() override {
        int bits = 0;
        return ::ioctl(fd_, TIOCMGET, &bits) == 0 && (bits & TIOCM_CD) != 0;
    }
    void set_dtr(bool raise) override {
        int bit = TIOCM_DTR;
        ::ioctl(fd_, raise ? TIOCMBIS : TIOCMBIC, &bit);
    }

  private:
    int fd_;
};

struct BaudRate {
    int baud;
    speed_t speed;
};
constexpr BaudRate BAUD_RATES[] = {{300, B300},       {600, B600},      {1200, B1200},
                                   {2400, B2400},     {4800, B4800},    {9600, B9600},
                                   {19200, B19200},   {38400, B38400},  {57600, B57600},
                                   {115200, B115200}, {230400, B230400}};

// The termios speed for a baud number; B0 for one the line has no setting for.
speed_t speed_for(int baud) {
    for (const BaudRate& b : BAUD_RATES)
        if (b.baud == baud) return b.speed;
    return B0;
}

LinkOpen failure(const std::string& what) {
    return {nullptr, what + ": " + std::strerror(errno)};
}

}  // namespace

std::unique_ptr<ModemLines> tty_modem_lines(int fd) {
    int bits = 0;
    if (::ioctl(fd, TIOCMGET, &bits) != 0) return nullptr;
    return std::make_unique<TtyModemLines>(fd);
}

LinkOpen open_serial_device(const std::string& path, int baud) {
    // Non-blocking for good: every wait is a poll that also watches the carrier.
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return failure(path);
    termios saved{};
    if (::tcgetattr(fd, &saved) != 0) {
        LinkOpen result = failure(path);
        ::close(fd);
        return result;
    }
    termios raw = saved;
    ::cfmakeraw(&raw);
    // The modem lines are read explicitly; the kernel's own carrier handling stays out.
    raw.c_cflag |= CLOCAL | CREAD;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (speed_t speed = speed_for(baud); speed != B0) ::cfsetspeed(&raw, speed);
    if (::tcsetattr(fd, TCSANOW, &raw) != 0) {
        LinkOpen result = failure(path);
        ::close(fd);
        return result;
    }
    LinkEnds ends;
    ends.in_fd = ends.out_fd = fd;
    ends.owned = true;
    ends.serial = true;
    ends.modem = tty_modem_lines(fd);
    ends.saved = saved;
    return {std::make_unique<Link>(std::move(ends)), ""};
}

}  // namespace tk::host
