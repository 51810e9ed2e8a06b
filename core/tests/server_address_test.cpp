/*
 * Checks the two treatments of a server address, one lenient and one strict. parse_address
 * rewrites a SavedServer in place, splitting a port off the host and falling back to 25565 where
 * no usable port is given. playable_address changes nothing and answers whether a text is
 * acceptable exactly as it stands, so it refuses forms that parse_address would repair, such as
 * outer spaces or a scheme.
 */
#include "dori/core/server.hpp"

#include <gtest/gtest.h>

#include <string>

#include "dori/core/settings/servers.hpp"

namespace {

using dori_core::settings::SavedServer;

TEST(ServerAddress, NormalisesHostAndPort) {
  struct Case {
    const char* host;
    int port;
    const char* want_host;
    int want_port;
  } cases[] = {
      {"  tcp://10.0.0.5/vote ", 0, "10.0.0.5", 25565},
      {"10.0.0.5:25570", 0, "10.0.0.5", 25570},
      {"10.0.0.5:25570", 25565, "10.0.0.5", 25570},
      {"10.0.0.5:25570", 25580, "10.0.0.5", 25580},  // an explicit port stays in force
      {"[2001:db8::1]:25570", 0, "[2001:db8::1]", 25570},
      {"2001:db8::1", 0, "2001:db8::1", 25565},  // bare IPv6: several colons, no port
      {"10.0.0.5:99999", 0, "10.0.0.5", 25565},
      {"10.0.0.5:99999", 25600, "10.0.0.5", 25600},
      {"10.0.0.5:abc", 0, "10.0.0.5", 25565},
      {"10.0.0.5:0", 0, "10.0.0.5", 25565},
      {"10.0.0.5:", 25590, "10.0.0.5", 25590},
      {"10.0.0.5:", -1, "10.0.0.5", 25565},
      {":25570", 0, ":25570", 25565},
      {"10.0.0.5 :25570", 0, "10.0.0.5 ", 25570},  // the host is not trimmed again
      {"10.0.0.5: +25570 ", 0, "10.0.0.5", 25570},
      {"10.0.0.5:+-1", 0, "10.0.0.5", 25565},
      {"10.0.0.5:2147483648", 0, "10.0.0.5", 25565},
      {"mc.example.net", 70000, "mc.example.net", 25565},
      {"http://a.example:1/x/y:2", 0, "a.example", 1},
      {"", 0, "", 25565},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.host) + " port " + std::to_string(c.port));
    SavedServer s;
    s.host = c.host;
    s.port = c.port;
    dori_core::server::parse_address(s);
    EXPECT_EQ(s.host, c.want_host);
    EXPECT_EQ(s.port, c.want_port);
  }
}

// Ports need plain digits from 1 to 65535, without a sign. Names made of numbers must be full IPv4
// addresses, so "1.2.3" fails. A label may not be empty, start or end with '-', or exceed 63
// characters.
TEST(ServerAddress, PlayableAddresses) {
  // 63 + 1 + 63 + 1 + 63 + 1 + 61 + 2 = 255 bytes, with no label above 63. Adding "f" makes the
  // last label "ef", so just the total length is wrong then.
  const std::string longest = std::string(63, 'a') + "." + std::string(63, 'b') + "." + std::string(63, 'c') + "." +
                              std::string(61, 'd') + ".e";
  struct Case {
    std::string address;
    bool playable;
  } cases[] = {
      {"play.maple.net", true},
      {"play.maple.net:25570", true},
      {"localhost", true},
      {"mc-1.example", true},
      {"10.0.0.5", true},
      {"10.0.0.5:1", true},
      {"10.0.0.5:65535", true},
      {"[2001:db8::1]", true},
      {"[2001:db8::1]:25565", true},
      {longest, true},
      {longest + "f", false},  // 256 bytes
      {"", false},
      {"-play.net", false},
      {"--help", false},
      {"play.net:0", false},
      {"play.net:65536", false},
      {"play.net:+25565", false},
      {"play.net:", false},
      {"play.net:25565:1", false},
      {" play.net", false},
      {"play.net ", false},
      {"play .net", false},
      {"play\tnet", false},
      {"play.net\n", false},
      {"play\u00a0.net", false},
      {"play\x7f.net", false},
      {"2001:db8::1", false},  // IPv6 needs its brackets
      {"[2001:db8::1", false},
      {"[not-ip]:25565", false},
      {"[2001:db8::1]25565", false},
      {"999.1.1.1", false},
      {"1.2.3", false},
      {"play..net", false},
      {"play.net.", false},
      {"-.net", false},
      {"play-.net", false},
      {"pl_ay.net", false},
      {"play.net/path", false},
      {"tcp://play.net", false},
      {std::string(64, 'a') + ".net", false},
  };
  for (const auto& c : cases) EXPECT_EQ(dori_core::server::playable_address(c.address), c.playable) << c.address;
}

}  // namespace
