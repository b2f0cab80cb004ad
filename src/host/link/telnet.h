// The telnet layer of a link that carries a telnet connection: the caller's bytes with
// every command and sub-negotiation taken out, the options this side offers (it echoes,
// suppresses go-ahead and sends and takes binary) negotiated, every other option refused,
// and 0xFF sent as IAC IAC. Outside binary input CR NUL and CR LF are one CR.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tk::host {

class TelnetLayer {
  public:
    // The offers that open the connection.
    static std::vector<std::uint8_t> opening();

    // Takes bytes from the line: data goes to `keys`, answers to the peer's negotiation to
    // `replies`.
    void take(const std::uint8_t* bytes, std::size_t n, std::vector<std::uint8_t>& keys,
              std::vector<std::uint8_t>& replies);

    // One byte for the line, escaped as the protocol needs.
    static void put(std::uint8_t byte, std::vector<std::uint8_t>& out);

    [[nodiscard]] bool binary_input() const { return his_[OPT_BINARY]; }

    static constexpr std::uint8_t IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250,
                                  SE = 240;
    static constexpr std::uint8_t OPT_BINARY = 0, OPT_ECHO = 1, OPT_SGA = 3;

  private:
    void negotiate(std::uint8_t verb, std::uint8_t option, std::vector<std::uint8_t>& replies);

    enum class State { data, iac, verb, sub, sub_iac, after_cr };
    State state_ = State::data;
    std::uint8_t verb_ = 0;
    // The options in force: this side's (WILL) and the peer's (DO from this side). This
    // side's offers count as in force from the start, so that the peer's agreement gets no
    // second answer.
    bool mine_[256] = {true, true, false, true};
    bool his_[256] = {};
    bool asked_his_binary_ = true;
};

}  // namespace tk::host
