// The stand-in for the FOSSIL serial driver: one port to the remote caller, either a serial
// device (termios, carrier detect and DTR on the modem lines) or a descriptor that a Linux
// BBS running tarn-kel as a door handed over (carrier present while the peer is connected).
// Bytes go out and come in unchanged, unless the port's options say the caller's terminal
// speaks UTF-8 (text then goes out as UTF-8 and typed UTF-8 comes in as CP437). The member
// functions are the driver's functions; the status word and the peek word keep the driver's
// bit layout.
#pragma once
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/link/telnet.h"
#include "host/link/utf8_line.h"

namespace tk::host {

// Status word bits (FOSSIL function 0x03).
constexpr std::uint16_t LINK_CARRIER = 0x0080;       // carrier detect
constexpr std::uint16_t LINK_DATA_WAITING = 0x0100;  // received data waiting
constexpr std::uint16_t LINK_OUTPUT_EMPTY = 0x4000;  // output buffer empty
// Peek word when nothing is waiting (FOSSIL function 0x0C).
constexpr std::uint16_t LINK_NOTHING_WAITING = 0xFFFF;

// The modem-control lines of a serial device.
class ModemLines {
  public:
    virtual ~ModemLines() = default;
    [[nodiscard]] virtual bool carrier() = 0;
    virtual void set_dtr(bool raise) = 0;
};

// The lines of a terminal device through TIOCMGET, TIOCMBIS and TIOCMBIC; none when the
// device has no modem lines (a pseudo-terminal).
std::unique_ptr<ModemLines> tty_modem_lines(int fd);

// How the caller's bytes are framed and coded, from the options after the port's name.
struct LinkOptions {
    bool telnet = false;  // the descriptor carries a telnet connection
    bool utf8 = false;    // the caller's terminal speaks UTF-8, not CP437
};

// What a link is made of.
struct LinkEnds {
    int in_fd = -1;                // the caller's input
    int out_fd = -1;               // the caller's output (the same descriptor but for standard I/O)
    bool owned = false;            // the link opened the descriptor and closes it
    bool serial = false;           // a terminal device: output drained, buffers flushed by termios
    bool caller_on_stdio = false;  // standard input and output are the caller
    // Carrier and DTR; without them the carrier is present while the peer is connected.
    std::unique_ptr<ModemLines> modem;
    std::optional<termios> saved;  // device settings put back at release
    LinkOptions options;
};

// Counts of what went to the caller: bytes and the writes (round trips) they took.
struct LinkStats {
    std::uint64_t bytes_sent = 0;
    std::uint64_t writes = 0;
};

class Link {
  public:
    explicit Link(LinkEnds ends);
    ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    // 0x01: queues one byte, writing the queue out when it is full.
    void send(std::uint8_t byte);
    // 0x02: the next byte from the caller, waiting for it; -1 once the caller is gone.
    int receive();
    // 0x03: writes out what is queued (draining a serial line), then reports carrier,
    // data waiting and output empty.
    std::uint16_t status();
    // 0x05: puts the device's settings back. The descriptor stays open until the link is
    // destroyed, so that DTR can still be raised afterwards.
    void release();
    // 0x06: DTR up or down (nothing to do on a door descriptor).
    void set_dtr(bool raise);
    // 0x09 and 0x0A.
    void purge_output();
    void purge_input();
    // 0x0C: the next byte without taking it, or LINK_NOTHING_WAITING.
    std::uint16_t peek();
    // 0x14: nothing on this host restarts the machine when the carrier drops; accepted.
    void watchdog(bool on) {}
    // 0x1B: the driver's identification text.
    static const char* identification() { return "Tarn-Kel Linux link"; }

    // Waits until the caller sends something, `also_fd` (when not -1) becomes readable, or
    // `timeout_ms` has passed.
    void wait_input(int timeout_ms, int also_fd);

    [[nodiscard]] bool caller_on_stdio() const { return ends_.caller_on_stdio; }
    const LinkOptions& options() const { return ends_.options; }
    void set_options(const LinkOptions& options);
    const LinkStats& stats() const { return stats_; }
    // Output the caller takes nothing of for this long counts as a lost carrier (two
    // minutes unless set).
    void set_output_limit(std::chrono::milliseconds limit) { output_limit_ = limit; }

  private:
    [[nodiscard]] bool carrier();
    void flush();
    // One byte onto the line as it goes out (after the caller's charset).
    void queue(std::uint8_t byte);
    // Bytes that came in from the line, handed on in the program's charset.
    void take_input(const std::uint8_t* data, std::size_t n);
    // Reads what the caller has sent, waiting up to `timeout_ms`; true when bytes came.
    bool fill(int timeout_ms);
    // One read: true when bytes came (on a telnet connection: before its commands went).
    bool fill_once(int timeout_ms);
    void check_hangup();
    void hang_up();

    LinkEnds ends_;
    std::vector<std::uint8_t> out_;
    std::deque<std::uint8_t> in_;
    bool hung_up_ = false;
    LinkStats stats_;
    // On a telnet connection: the layer between the line and the caller's bytes.
    std::optional<TelnetLayer> telnet_;
    std::chrono::milliseconds output_limit_{std::chrono::minutes(2)};
    Utf8Encoder utf8_out_;  // with the utf8 option
    Utf8Decoder utf8_in_;
    std::vector<std::uint8_t> encoded_;
};

// Opening a port: the link, or why there is none.
struct LinkOpen {
    std::unique_ptr<Link> link;
    std::string error;
};

// FOSSIL function 0x04 for port `port`: TARN_KEL_PORT<port> names a serial device
// ("/dev/ttyS1"), opened raw at `baud` (0 keeps the device's speed), or a descriptor
// ("fd:3"; "fd:0" means standard input and output), followed by options in any order:
// ",telnet" and ",utf8" (see LinkOptions).
LinkOpen open_port(int port, int baud);
// The serial device at `path`.
LinkOpen open_serial_device(const std::string& path, int baud);
// A descriptor handed over by the BBS.
LinkOpen open_door_descriptor(int fd);

// How a TARN_KEL_PORT<n> value names its port: <serial device | fd:N>[,telnet][,utf8].
struct PortSpec {
    enum Kind { invalid, device, descriptor } kind = invalid;
    std::string path;  // device
    int fd = -1;       // descriptor
    LinkOptions options;
    std::string error;  // why the value is invalid
};
PortSpec parse_port_spec(const std::string& value);

// Standard input and output are a terminal (a sysop sits at the machine).
[[nodiscard]] bool local_terminal_present();

}  // namespace tk::host
