#include "host/link/telnet.h"

namespace tk::host {

namespace {

constexpr std::uint8_t CR = '\r', LF = '\n', NUL = 0;

bool offered(std::uint8_t option) {
    return option == TelnetLayer::OPT_BINARY || option == TelnetLayer::OPT_ECHO ||
           option == TelnetLayer::OPT_SGA;
}

// Options the peer may turn on at its side: binary and suppress-go-ahead (this side echoes).
bool accepted_from_peer(std::uint8_t option) {
    return option == TelnetLayer::OPT_BINARY || option == TelnetLayer::OPT_SGA;
}

void say(std::vector<std::uint8_t>& out, std::uint8_t verb, std::uint8_t option) {
    out.insert(out.end(), {TelnetLayer::IAC, verb, option});
}

}  // namespace

std::vector<std::uint8_t> TelnetLayer::opening() {
    return {IAC, WILL, OPT_ECHO, IAC, WILL, OPT_SGA, IAC, WILL, OPT_BINARY, IAC, DO, OPT_BINARY};
}

void TelnetLayer::put(std::uint8_t byte, std::vector<std::uint8_t>& out) {
    out.push_back(byte);
    if (byte == IAC) out.push_back(IAC);
}

void TelnetLayer::negotiate(std::uint8_t verb, std::uint8_t option,
                            std::vector<std::uint8_t>& replies) {
    switch (verb) {
        case DO:
            if (offered(option)) {
                if (!mine_[option]) say(replies, WILL, option);
                mine_[option] = true;
            } else {
                say(replies, WONT, option);
            }
            break;
        case DONT:
            if (mine_[option]) say(replies, WONT, option);
            mine_[option] = false;
            break;
        case WILL:
            if (accepted_from_peer(option)) {
                const bool asked = option == OPT_BINARY && asked_his_binary_;
                if (!his_[option] && !asked) say(replies, DO, option);
                his_[option] = true;
                if (option == OPT_BINARY) asked_his_binary_ = false;
            } else {
                say(replies, DONT, option);
            }
            break;
        case WONT:
            if (option == OPT_BINARY) asked_his_binary_ = false;
            if (his_[option]) say(replies, DONT, option);
            his_[option] = false;
            break;
    }
}

void TelnetLayer::take(const std::uint8_t* bytes, std::size_t n, std::vector<std::uint8_t>& keys,
                       std::vector<std::uint8_t>& replies) {
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t b = bytes[i];
        switch (state_) {
            case State::after_cr:
                state_ = State::data;
                if (b == NUL || b == LF) break;
                [[fallthrough]];
            case State::data:
                if (b == IAC) {
                    state_ = State::iac;
                } else {
                    keys.push_back(b);
                    if (b == CR && !his_[OPT_BINARY]) state_ = State::after_cr;
                }
                break;
            case State::iac:
                if (b == IAC) {
                    keys.push_back(IAC);
                    state_ = State::data;
                } else if (b >= WILL && b <= DONT) {
                    verb_ = b;
                    state_ = State::verb;
                } else if (b == SB) {
                    state_ = State::sub;
                } else {
                    state_ = State::data;  // NOP, GA, AYT and the like: no key
                }
                break;
            case State::verb:
                negotiate(verb_, b, replies);
                state_ = State::data;
                break;
            case State::sub:
                if (b == IAC) state_ = State::sub_iac;
                break;
            case State::sub_iac:
                state_ = b == SE ? State::data : State::sub;
                break;
        }
    }
}

}  // namespace tk::host
