// A caller's line in UTF-8: CP437 text out as UTF-8 with controls, ANSI and AVATAR numbers
// unchanged; typed UTF-8 in as CP437, also split over reads, with what CP437 lacks as '?'
// and bytes that are not UTF-8 kept as they came; and both ways through a door link.
#include "host/link/utf8_line.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "host/link/link.h"

namespace tk::host {
namespace {

std::string encoded(std::string_view cp437) {
    Utf8Encoder e;
    std::vector<std::uint8_t> out;
    for (char c : cp437)
        e.encode(static_cast<std::uint8_t>(c), out);
    return std::string(out.begin(), out.end());
}

std::string decoded(const std::vector<std::string>& reads) {
    Utf8Decoder d;
    std::deque<std::uint8_t> out;
    for (const std::string& r : reads)
        d.decode(reinterpret_cast<const std::uint8_t*>(r.data()), r.size(), out);
    return std::string(out.begin(), out.end());
}

TEST(Utf8Line, TextGoesOutAsUtf8) {
    const struct {
        std::string cp437, utf8;
    } cases[] = {
        {"plain ASCII\r\n", "plain ASCII\r\n"},
        {"\xC9\xCD\xBB caf\x82", "\u2554\u2550\u2557 caf\u00e9"},
        {"\033[1;33m\xB3\033[0m", "\033[1;33m\u2502\033[0m"},  // ANSI unchanged
        {"\x07\x08", "\x07\x08"},                              // controls unchanged
        // AVATAR: the attribute (blink bit set), a position, a repeated character and its count.
        {std::string("\x16\x01\x8F\xDB", 4), std::string("\x16\x01\x8F") + "\u2588"},
        {std::string("\x16\x08\x05\x82\xC4", 5), std::string("\x16\x08\x05\x82") + "\u2500"},
        {std::string("\x19\xC4\x85x", 4), std::string("\x19") + "\u2500" + "\x85" + "x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(encoded(c.cp437), c.utf8) << c.utf8;
}

TEST(Utf8Line, TypedUtf8ComesInAsCp437) {
    const struct {
        std::vector<std::string> reads;
        std::string cp437;
    } cases[] = {
        {{"Caf\u00e9 na\u00efve"}, "Caf\x82 na\x8Bve"},
        {{"\xE2\x95", "\x94x"}, "\xC9x"},      // a character split over two reads
        {{"\u20ac"}, "?"},                     // no CP437 glyph
        {{"\xE0\x80\x80"}, "?"},               // overlong
        {{"\xED\xA0\x80"}, "?"},               // a surrogate
        {{"\xFF\x80\x82z"}, "\xFF\x80\x82z"},  // not UTF-8: the bytes as they are
        {{"\xC3q"}, "\xC3q"},                  // a lead byte without its rest
        {{"\033[A\r"}, "\033[A\r"},            // keys unchanged
    };
    for (const auto& c : cases)
        EXPECT_EQ(decoded(c.reads), c.cp437) << c.reads[0];
}

TEST(Utf8Line, ADoorLinkWithTheOptionTranscodesBothWays) {
    for (const bool utf8 : {true, false}) {
        int fds[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        LinkOpen opened = open_door_descriptor(fds[0]);
        ASSERT_TRUE(opened.link);
        opened.link->set_options(LinkOptions{false, utf8});
        for (char c : std::string("\xC9\xCD caf\x82"))
            opened.link->send(static_cast<std::uint8_t>(c));
        opened.link->status();  // writes out what is queued
        char buf[64];
        const ssize_t n = ::read(fds[1], buf, sizeof buf);
        ASSERT_GT(n, 0);
        EXPECT_EQ(std::string(buf, static_cast<std::size_t>(n)),
                  utf8 ? "\u2554\u2550 caf\u00e9" : "\xC9\xCD caf\x82");
        const std::string typed = "\u00e9!";
        ASSERT_EQ(::write(fds[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
        std::string got;
        while (got.size() < (utf8 ? 2u : 3u))
            got += static_cast<char>(opened.link->receive());
        EXPECT_EQ(got, utf8 ? "\x82!" : typed);
        opened.link.reset();
        ::close(fds[0]);
        ::close(fds[1]);
    }
}

}  // namespace
}  // namespace tk::host
