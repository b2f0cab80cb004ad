#include "host/link/link.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>

namespace tk::host {
namespace {

// How much output is queued before it is written without waiting for a status call.
constexpr std::size_t OUTPUT_ROOM = 4096;
// How long one wait lasts before the modem lines are looked at again.
constexpr int LINE_CHECK_MS = 100;
// Purging input reads at most this many times what the caller has sent meanwhile.
constexpr int PURGE_READS = 64;
// Reads of a telnet connection that may bring only negotiation before a fill gives up.
constexpr int TELNET_READS = 64;

constexpr short HANGUP_EVENTS = POLLHUP | POLLERR | POLLNVAL | POLLRDHUP;

int poll_one(int fd, short events, int timeout_ms, short& revents) {
    pollfd p{fd, events, 0};
    int n;
    do {
        n = ::poll(&p, 1, timeout_ms);
    } while (n < 0 && errno == EINTR);
    revents = n > 0 ? p.revents : 0;
    return n;
}

}  // namespace

Link::Link(LinkEnds ends) : ends_(std::move(ends)) {
    // A caller who goes away is a lost carrier, noticed by the next status call, not a
    // signal that ends the program on the spot.
    std::signal(SIGPIPE, SIG_IGN);
    set_options(ends_.options);
}

void Link::set_options(const LinkOptions& options) {
    ends_.options = options;
    if (options.telnet && !telnet_) {
        telnet_.emplace();
        const std::vector<std::uint8_t> offers = TelnetLayer::opening();
        out_.insert(out_.end(), offers.begin(), offers.end());
        flush();
    }
}

Link::~Link() {
    release();
    if (ends_.owned) {
        ::close(ends_.in_fd);
        if (ends_.out_fd != ends_.in_fd) ::close(ends_.out_fd);
    }
}

void Link::send(std::uint8_t byte) {
    if (hung_up_) return;
    if (!ends_.options.utf8) return queue(byte);
    encoded_.clear();
    utf8_out_.encode(byte, encoded_);
    for (std::uint8_t b : encoded_)
        queue(b);
}

// The telnet layer is the outermost: it doubles a 0xFF of the caller's charset's bytes.
void Link::queue(std::uint8_t byte) {
    if (telnet_)
        TelnetLayer::put(byte, out_);
    else
        out_.push_back(byte);
    if (out_.size() >= OUTPUT_ROOM) flush();
}

void Link::take_input(const std::uint8_t* data, std::size_t n) {
    if (ends_.options.utf8)
        utf8_in_.decode(data, n, in_);
    else
        in_.insert(in_.end(), data, data + n);
}

int Link::receive() {
    while (in_.empty()) {
        if (!carrier()) return -1;
        fill(LINE_CHECK_MS);
    }
    int byte = in_.front();
    in_.pop_front();
    return byte;
}

std::uint16_t Link::status() {
    flush();
    std::uint16_t word = 0;
    if (carrier()) word |= LINK_CARRIER;
    if (!in_.empty() || fill(0)) word |= LINK_DATA_WAITING;
    if (out_.empty()) word |= LINK_OUTPUT_EMPTY;
    return word;
}

void Link::release() {
    if (ends_.saved) {
        ::tcsetattr(ends_.in_fd, TCSANOW, &*ends_.saved);
        ends_.saved.reset();
    }
}

void Link::set_dtr(bool raise) {
    if (ends_.modem) ends_.modem->set_dtr(raise);
}

void Link::purge_output() {
    out_.clear();
    if (ends_.serial) ::tcflush(ends_.out_fd, TCOFLUSH);
}

void Link::purge_input() {
    in_.clear();
    if (ends_.serial) {
        ::tcflush(ends_.in_fd, TCIFLUSH);
        return;
    }
    for (int i = 0; i < PURGE_READS && fill(0); ++i)
        in_.clear();
}

std::uint16_t Link::peek() {
    if (in_.empty()) fill(0);
    return in_.empty() ? LINK_NOTHING_WAITING : in_.front();
}

void Link::wait_input(int timeout_ms, int also_fd) {
    if (!in_.empty() || hung_up_) return;
    pollfd p[2] = {{ends_.in_fd, POLLIN, 0}, {also_fd, POLLIN, 0}};
    int n;
    do {
        n = ::poll(p, also_fd >= 0 ? 2 : 1, timeout_ms);
    } while (n < 0 && errno == EINTR);
    if (n > 0 && p[0].revents) fill(0);
}

bool Link::carrier() {
    if (hung_up_) return false;
    check_hangup();
    if (hung_up_) return false;
    return ends_.modem ? ends_.modem->carrier() : true;
}

// The peer closing its end shows as a hang-up on either descriptor.
void Link::check_hangup() {
    short revents;
    if (poll_one(ends_.in_fd, POLLIN | POLLRDHUP, 0, revents) > 0 && (revents & HANGUP_EVENTS))
        hang_up();
    if (ends_.out_fd != ends_.in_fd && poll_one(ends_.out_fd, POLLOUT, 0, revents) > 0 &&
        (revents & HANGUP_EVENTS))
        hang_up();
}

void Link::hang_up() {
    hung_up_ = true;
    out_.clear();
}

void Link::flush() {
    std::size_t done = 0;
    auto last_taken = std::chrono::steady_clock::now();
    while (done < out_.size() && !hung_up_) {
        short revents;
        int n = poll_one(ends_.out_fd, POLLOUT, LINE_CHECK_MS, revents);
        if (n == 0) {
            // The line does not take more: give up when its carrier has gone, or when the
            // caller has taken nothing for the output limit (a lost carrier too).
            if (ends_.modem && !ends_.modem->carrier()) break;
            if (std::chrono::steady_clock::now() - last_taken >= output_limit_) {
                hang_up();
                break;
            }
            continue;
        }
        if (n < 0 || (revents & (POLLERR | POLLNVAL | POLLHUP))) {
            hang_up();
            break;
        }
        ssize_t w = ::write(ends_.out_fd, out_.data() + done, out_.size() - done);
        if (w < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            hang_up();
            break;
        }
        done += static_cast<std::size_t>(w);
        last_taken = std::chrono::steady_clock::now();
        stats_.bytes_sent += static_cast<std::uint64_t>(w);
        ++stats_.writes;
    }
    bool wrote = done > 0 && !hung_up_;
    out_.clear();
    if (wrote && ends_.serial) ::tcdrain(ends_.out_fd);
}

bool Link::fill(int timeout_ms) {
    // On a telnet connection a read may bring negotiation only: what follows it may already
    // be there (a bounded number of reads, so that a flood of commands cannot hold the run).
    for (int reads = 0; reads < TELNET_READS; ++reads) {
        const std::size_t before = in_.size();
        if (!fill_once(reads == 0 ? timeout_ms : 0)) return false;
        if (!telnet_ || in_.size() > before) return true;
    }
    return false;
}

bool Link::fill_once(int timeout_ms) {
    if (hung_up_) return false;
    short revents;
    if (poll_one(ends_.in_fd, POLLIN, timeout_ms, revents) <= 0) return false;
    if (!(revents & POLLIN)) {
        if (revents & HANGUP_EVENTS) hang_up();
        return false;
    }
    std::uint8_t buffer[4096];
    ssize_t n = ::read(ends_.in_fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
    if (n <= 0) {  // end of input, or EIO from a terminal whose other side went away
        hang_up();
        return false;
    }
    if (!telnet_) {
        take_input(buffer, static_cast<std::size_t>(n));
        return true;
    }
    // Only the caller's keys go on; the answers to its negotiation go out at once.
    std::vector<std::uint8_t> keys, replies;
    telnet_->take(buffer, static_cast<std::size_t>(n), keys, replies);
    take_input(keys.data(), keys.size());
    if (!replies.empty()) {
        out_.insert(out_.end(), replies.begin(), replies.end());
        flush();
    }
    return true;
}

}  // namespace tk::host
