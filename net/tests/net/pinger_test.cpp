/*
 * Exercises the server ping from name lookup to parsed status, using local servers that play back
 * fixed bytes. A ping may first ask a name server for an SRV record, then connects, sends a
 * handshake and a status request, and reads one framed reply. Tests compare the sent bytes exactly
 * and check that broken, slow or refused exchanges come back as error values. Later tests cover
 * which hosts may be looked up or contacted at all, counting queries and accepted connections to
 * prove that nothing was sent.
 */
#include "dori/net/net/pinger.hpp"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <string_view>

#include "dori/testsupport/deep_json.hpp"
#include "dori/testsupport/guarded_tree.hpp"
#include "dori/testsupport/raw_server.hpp"
#include "dori/testsupport/status_server.hpp"
#include "fake_name_server.hpp"

namespace {

using namespace std::string_literals;
using dori::testsupport::frame;
using dori::testsupport::RawServer;
using dori::testsupport::read_frame;
using dori::testsupport::status_reply;
using dori::testsupport::StatusServer;
using dori::testsupport::varint;
using dori_net::testing::Bytes;
using dori_net::testing::FakeNameServer;
namespace pinger = dori_net::net::pinger;

// Builds the expected handshake: packet id 0, protocol version -1 as a five-byte varint, the host
// with its length in bytes, the port high byte first, and 1 for the status state. Port 25565 gives
// 63 DD. The s suffix matters because a plain literal would end at the zero byte.
std::string handshake(const std::string& host, int port) {
  return frame("\x00"s + "\xFF\xFF\xFF\xFF\x0F"s + varint(static_cast<std::int32_t>(host.size())) + host +
               static_cast<char>(port >> 8) + static_cast<char>(port & 0xFF) + "\x01"s);
}

// The favicon has its data prefix here, while the ping returns just the part after the comma.
constexpr const char* kFullStatus = R"({
  "version": {"name": "Paper 1.20.4", "protocol": 765},
  "players": {"max": 100, "online": 7, "sample": []},
  "description": {"text": "§aHello", "extra": [{"text": " world", "bold": true}]},
  "favicon": "data:image/png;base64,iVBORw0KGgo="
})";

TEST(Ping, ReadsAFullStatusReply) {
  StatusServer server(status_reply(kFullStatus));
  const auto result = pinger::ping("127.0.0.1", server.port());
  ASSERT_TRUE(result.ok()) << result.error().full();

  EXPECT_EQ(result->version_name, "Paper 1.20.4");
  EXPECT_EQ(result->players_online, 7);
  EXPECT_EQ(result->players_max, 100);
  EXPECT_EQ(result->favicon, "iVBORw0KGgo=");
  // The description's own text and its extra entry give separate runs. The section code colours
  // the first one green and doesn't show up in its text.
  ASSERT_EQ(result->motd.size(), 2u);
  EXPECT_EQ(result->motd[0].text, "Hello");
  EXPECT_EQ(result->motd[0].style.color, 0xFF55FF55u);
  EXPECT_EQ(result->motd[1].text, " world");
  EXPECT_TRUE(result->motd[1].style.bold);
  // Only an upper bound is checked, since a loopback ping may well round down to 0 ms.
  EXPECT_LT(result->latency_ms, 4000u);

  const auto [hs, request] = server.received();
  EXPECT_EQ(hs, handshake("127.0.0.1", server.port()));
  // The status request is a frame of length 1 holding packet id 0.
  EXPECT_EQ(request, "\x01\x00"s);
}

TEST(Ping, HandshakeCarriesTheHostAsGiven) {
  // localhost may resolve to ::1 first; the IPv4 address is the one used.
  for (const std::string host : {"localhost", "[127.0.0.1]"}) {
    StatusServer server(status_reply("{}"));
    const auto result = pinger::ping(host, server.port());
    ASSERT_TRUE(result.ok()) << host << ": " << result.error().full();
    // The handshake repeats the host exactly as the caller wrote it, brackets included, although
    // the connection uses the resolved address.
    EXPECT_EQ(server.received().first, handshake(host, server.port())) << host;
  }
}

// One reply and the values read from it; fields missing from the reply fall back to "unknown", no
// favicon and 0.
struct FieldCase {
  const char* name;
  const char* json;
  std::string version;
  std::optional<std::string> favicon;
  std::int32_t online;
  std::int32_t max;
};

class PingFields : public ::testing::TestWithParam<FieldCase> {};

TEST_P(PingFields, AreReadLoosely) {
  StatusServer server(status_reply(GetParam().json));
  const auto result = pinger::ping("127.0.0.1", server.port());
  // Odd field values never fail the ping here; they only change what is read.
  ASSERT_TRUE(result.ok()) << result.error().full();
  EXPECT_EQ(result->version_name, GetParam().version);
  EXPECT_EQ(result->favicon, GetParam().favicon);
  EXPECT_EQ(result->players_online, GetParam().online);
  EXPECT_EQ(result->players_max, GetParam().max);
}

// Player counts keep their low 32 bits: 4294967297 is 2^32 + 1 and reads as 1. Numbers written as
// text are accepted and 20.9 is cut to 20. A numeric version name becomes text, and a favicon
// without a comma is taken whole. The last case shows that comments and a trailing comma in the
// JSON are tolerated.
INSTANTIATE_TEST_SUITE_P(
    Replies, PingFields,
    ::testing::Values(
        FieldCase{"empty", "{}", "unknown", std::nullopt, 0, 0},
        FieldCase{"favicon_without_comma", R"({"favicon":"abc"})", "unknown", "abc", 0, 0},
        FieldCase{"numbers_as_text_and_fractions", R"({"version":{"name":765},"players":{"online":"12","max":20.9}})",
                  "765", std::nullopt, 12, 20},
        FieldCase{"low_32_bits", R"({"players":{"online":4294967297,"max":-1}})", "unknown", std::nullopt, 1, -1},
        FieldCase{"null_and_odd_values", R"({"version":{"name":null},"players":{"online":[],"max":null}})", "unknown",
                  std::nullopt, 0, 0},
        FieldCase{"lenient_json", "{\"version\":{\"name\":\"x\"}, // note\n}", "x", std::nullopt, 0, 0}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The reply is sent as raw bytes, so a case can break the framing itself and not just the JSON.
struct FailureCase {
  const char* name;
  std::string reply;
  std::string message;
};

class PingFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(PingFailures, AreErrorValues) {
  StatusServer server(GetParam().reply);
  const auto result = pinger::ping("127.0.0.1", server.port());
  ASSERT_FALSE(result.ok());
  // Protocol errors and lost connections share one kind; the message tells them apart.
  EXPECT_EQ(result.error().kind, dori::ErrorKind::Io);
  EXPECT_EQ(result.error().message, GetParam().message);
}

// The two bad string lengths are rejected as soon as they are read: the frame announces 20 bytes
// that never come, yet the error isn't an end of file. The long varint has five bytes with the
// continuation bit set, one more than a 32-bit value can have. In "body_cut_short" the frame
// length is right for its contents (1 for the id, 1 for the length, 10 of text), but only two text
// bytes follow.
INSTANTIATE_TEST_SUITE_P(
    Replies, PingFailures,
    ::testing::Values(
        FailureCase{"other_packet_id", frame(varint(1) + varint(2) + "{}"), "Unexpected packet id 1"},
        FailureCase{"string_over_limit", varint(20) + varint(0) + varint(8 * 1024 * 1024 + 1), "Bad string length"},
        FailureCase{"negative_string_length", varint(20) + varint(0) + varint(-1), "Bad string length"},
        FailureCase{"six_byte_varint", "\x80\x80\x80\x80\x80\x01"s, "VarInt too big"},
        FailureCase{"not_json", status_reply("hello"), "Bad status answer"},
        FailureCase{"not_an_object", status_reply("[1,2]"), "Bad status answer"},
        FailureCase{"body_cut_short", varint(12) + varint(0) + varint(10) + "{}", "unexpected end of file"},
        FailureCase{"nothing", "", "unexpected end of file"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(Ping, DeeplyNestedStatusIsABadAnswer) {
  StatusServer server(status_reply(dori::testsupport::deep_member("description", dori::testsupport::kDeepLevels)));
  // The nested JSON is parsed on a worker thread, and the depth must end in an ordinary error, not
  // in an exhausted stack. A failed assertion leaves only the lambda.
  dori::testsupport::run_on_worker([&] {
    const auto result = pinger::ping("127.0.0.1", server.port());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message, "Bad status answer");
  });
}

TEST(Ping, InvalidDataCarriesABadMessageCode) {
  // A frame with nothing but packet id 3. Besides its message, such an error has a code that
  // callers can test without comparing text.
  StatusServer server(frame(varint(3)));
  const auto result = pinger::ping("127.0.0.1", server.port());
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().code, std::make_error_code(std::errc::bad_message));
}

TEST(Ping, TakesAReplyOfExactlyTheLimit) {
  const std::string object = R"({"version":{"name":"big"}})";
  // Trailing spaces are valid JSON whitespace, so the text reaches the limit exactly without
  // changing its meaning. The limit is therefore inclusive.
  const std::string json = object + std::string(pinger::kMaxReplyBytes - object.size(), ' ');
  StatusServer server(status_reply(json));
  const auto result = pinger::ping("127.0.0.1", server.port());
  ASSERT_TRUE(result.ok()) << result.error().full();
  EXPECT_EQ(result->version_name, "big");
}

TEST(Ping, AResetConnectionFails) {
  RawServer server([](RawServer::Session& s) {
    // Reading the handshake first makes sure the reset hits an established connection. Only the
    // error kind is checked, not the exact code.
    read_frame(s);
    s.reset();
  });
  const auto result = pinger::ping("127.0.0.1", static_cast<std::uint16_t>(server.port()));
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().kind, dori::ErrorKind::Io);
}

// One limit holds from the connection to the answer's last byte: a server
// that sends a byte now and then is cut off like one that stays silent.
TEST(Ping, ASilentOrTricklingServerTimesOutAtTheTimeLimit) {
  // At one byte every 50 ms this answer of over 4000 bytes would take more than 200 seconds. No
  // single gap comes near the 600 ms limit, so a timeout that restarted with each read would never
  // fire. The behaviour below captures the string by reference, so it must outlive the servers.
  const std::string long_answer = status_reply(R"({"description":")" + std::string(4000, 'x') + R"("})");
  const struct {
    const char* name;
    RawServer::Behaviour behaviour;
  } cases[] = {
      {"silent", [](RawServer::Session& s) { s.stay_silent(); }},
      {"trickling",
       [&long_answer](RawServer::Session& s) {
         // The handshake and the request are both read first, so the client is already waiting for
         // its answer when the trickle starts.
         read_frame(s);
         read_frame(s);
         s.trickle(long_answer, std::chrono::milliseconds(50));
       }},
  };
  const pinger::PingOptions limited{.time_limit = std::chrono::milliseconds(600)};
  for (const auto& c : cases) {
    RawServer server(c.behaviour);
    const auto started = std::chrono::steady_clock::now();
    const auto result = pinger::ping("127.0.0.1", static_cast<std::uint16_t>(server.port()), limited);
    const auto waited = std::chrono::steady_clock::now() - started;
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_EQ(result.error().code, std::error_code(ETIMEDOUT, std::generic_category())) << c.name;
    // The lower bound shows that the ping didn't give up early; the upper one leaves three seconds
    // of slack for a busy machine.
    EXPECT_GE(waited, std::chrono::milliseconds(600)) << c.name;
    EXPECT_LT(waited, std::chrono::milliseconds(3600)) << c.name;
  }
}

TEST(Ping, AClosedPortIsRefused) {
  std::uint16_t port = 0;
  {
    // The server exists just long enough to obtain a port. Once it is destroyed nothing listens
    // there, so the connection is refused at once.
    RawServer gone([](RawServer::Session&) {});
    port = static_cast<std::uint16_t>(gone.port());
  }
  const auto result = pinger::ping("127.0.0.1", port);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().code, std::error_code(ECONNREFUSED, std::generic_category()));
}

TEST(Ping, FollowsAnSrvRecordForTheDefaultPort) {
  StatusServer server(status_reply(kFullStatus));
  const auto srv_port = server.port();
  // The record leads from the default port to the status server's real one. The 300 ms delay makes
  // the lookup's share of the latency measurable.
  FakeNameServer ns(
      [srv_port](const Bytes& query) -> std::optional<Bytes> {
        return dori_net::testing::srv_answer(query, "127.0.0.1", srv_port);
      },
      std::chrono::milliseconds(300));
  const std::vector<dori_net::net::srv::NameServer> servers{ns.address()};

  const auto result = pinger::ping("mc.example.test", pinger::kDefaultPort, servers);
  ASSERT_TRUE(result.ok()) << result.error().full();
  EXPECT_EQ(ns.queries(), 1);
  EXPECT_GE(result->latency_ms, 300u);  // the DNS time counts
  // The handshake names the host the user typed but the port from the record, not the record's
  // target.
  EXPECT_EQ(server.received().first, handshake("mc.example.test", srv_port));
}

TEST(Ping, AnExplicitPortAsksNoNameServer) {
  StatusServer server(status_reply("{}"));
  // If this server were asked, its answer would send the ping to a name that can't resolve, so a
  // wrong lookup would also break the ping.
  FakeNameServer ns([](const Bytes& query) -> std::optional<Bytes> {
    return dori_net::testing::srv_answer(query, "elsewhere.invalid", 1);
  });
  const std::vector<dori_net::net::srv::NameServer> servers{ns.address()};
  const auto result = pinger::ping("127.0.0.1", server.port(), servers);
  ASSERT_TRUE(result.ok()) << result.error().full();
  EXPECT_EQ(ns.queries(), 0);
}

// Names under "localhost" are this machine: no name server hears of them,
// not even at the default port, and the ping reaches the loopback server.
// Nor is one asked about an empty host.
TEST(Ping, LocalhostNamesAndNoNameAskNoNameServer) {
  StatusServer server(status_reply(kFullStatus));
  FakeNameServer ns([&server](const Bytes& query) -> std::optional<Bytes> {
    return dori_net::testing::srv_answer(query, "127.0.0.1", server.port());
  });
  const std::vector<dori_net::net::srv::NameServer> servers{ns.address()};
  // The check for local names ignores case and covers subdomains, while the handshake below still
  // keeps the given spelling.
  for (const char* host : {"localhost", "hub.localhost", "PLAY.Maple.LocalHost"}) {
    const auto result = pinger::ping(host, server.port(), servers);
    ASSERT_TRUE(result.ok()) << host << ": " << result.error().full();
    EXPECT_EQ(server.received().first, handshake(host, server.port())) << host;
    // At the default port the record that would lead to the server is never asked for.
    (void)pinger::ping(host, pinger::kDefaultPort, servers);
  }
  EXPECT_EQ(ns.queries(), 0);
  // Three connections are the three pings with an explicit port; the default-port pings in the
  // loop never reached this server.
  EXPECT_EQ(server.accepted(), 3);
  // An empty host names no machine: it fails without a question.
  EXPECT_FALSE(pinger::ping("", pinger::kDefaultPort, servers).ok());
  EXPECT_EQ(ns.queries(), 0);
  // Names that only look alike are asked for.
  EXPECT_TRUE(pinger::ping("notlocalhost.localhost.example.test", pinger::kDefaultPort, servers).ok());
  // The name merely contains localhost as an inner label, so it is looked up, and the record then
  // leads to the local server.
  EXPECT_EQ(ns.queries(), 1);
}

// Addresses a remote party hands out: local and private targets are refused
// once resolved, before any connection.
TEST(Ping, PublicOnlyRefusesLocalAndPrivateTargetsBeforeConnecting) {
  StatusServer server(status_reply(kFullStatus));
  const pinger::PingOptions public_only{.public_only = true};
  // The list covers loopback, private, link-local and unspecified targets in both address
  // families. The last entry is IPv4 loopback mapped into IPv6, which a check of IPv6 ranges alone
  // would let through.
  for (const char* host : {"127.0.0.1", "10.0.0.1", "169.254.1.1", "192.168.1.20", "172.16.0.1", "0.0.0.0", "[::1]",
                           "::", "fe80::1", "fd00::1", "::ffff:127.0.0.1"}) {
    const auto started = std::chrono::steady_clock::now();
    const auto result = pinger::ping(host, server.port(), public_only);
    ASSERT_FALSE(result.ok()) << host;
    EXPECT_EQ(result.error().code, std::make_error_code(std::errc::permission_denied)) << host;
    // A refusal has to come from the address check itself; the time bound would expose one that
    // first waited on a connection.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1)) << host << ": no connect wait";
  }
  // Counted before the unrestricted ping below, which is expected to raise the number to 1.
  EXPECT_EQ(server.accepted(), 0);
  // Without the option the same server answers.
  EXPECT_TRUE(pinger::ping("127.0.0.1", server.port()).ok());
  EXPECT_EQ(server.accepted(), 1);
}

// In the test tree a ping never leaves this machine: one to another host
// fails the running test, naming the host, and is refused.
std::optional<decltype(pinger::ping(std::string_view(), 0))> g_ping;

TEST(Ping, AnotherHostFailsTheTestAndIsRefused) {
  // The refusal comes from a guard that isn't present in every build, so the test is skipped where
  // it is absent.
  DORI_SKIP_WITHOUT_GUARDS();
  // The macro expects exactly one non-fatal failure containing this text and keeps it from failing
  // the test. Storing the result in g_ping lets the refusal be checked afterwards.
  EXPECT_NONFATAL_FAILURE(g_ping.emplace(pinger::ping("example.invalid", 25566)), "\"example.invalid\" refused");
  // Makes sure a result was stored before it is read; each later emplace replaces it.
  ASSERT_TRUE(g_ping);
  EXPECT_FALSE(g_ping->ok());
  // A made-up server of a page's test data is no exception.
  EXPECT_NONFATAL_FAILURE(g_ping.emplace(pinger::ping("play.maple.net", 25566)),
                          "server ping to \"play.maple.net\" refused");
  EXPECT_FALSE(g_ping->ok());
  // Nor is a public-only ping, by name or by a public address.
  EXPECT_NONFATAL_FAILURE(
      g_ping.emplace(pinger::ping("example.invalid", 25566, pinger::PingOptions{.public_only = true})),
      "server ping to \"example.invalid\" refused");
  EXPECT_FALSE(g_ping->ok());
  // A literal address needs no name lookup, so this shows the guard also covers targets given by
  // number.
  EXPECT_NONFATAL_FAILURE(
      g_ping.emplace(pinger::ping("203.0.113.7", 25566, pinger::PingOptions{.public_only = true})),
      "server ping to \"203.0.113.7\" refused");
  EXPECT_FALSE(g_ping->ok());
}

}  // namespace
