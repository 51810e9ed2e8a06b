/*
 * Tests the SRV code piece by piece and then as a whole: parse_reply on hand-built bytes,
 * build_query and name_servers alone, and lookup against FakeNameServer. Replies are joined by cat
 * from a header, kQuestion and a record; compression pointers in them are absolute offsets, so the
 * pieces fit only in that order and at those lengths. Several lookup tests also check how many
 * queries a server received, which shows who was asked as well as what came back.
 */
#include "dori/net/net/srv.hpp"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <string_view>

#include "dori/testsupport/guarded_tree.hpp"
#include "fake_name_server.hpp"

namespace {

using namespace std::string_view_literals;
using dori_net::net::srv::NameServer;
using dori_net::net::srv::Target;
using dori_net::testing::Bytes;
using dori_net::testing::FakeNameServer;
namespace srv = dori_net::net::srv;

// The parts carry their own lengths, so zero bytes inside the sv literals are copied and do not
// end a part.
Bytes cat(std::initializer_list<std::string_view> parts) {
  Bytes out;
  for (auto p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Header with the given flags, answer count and one question.
std::string_view header(std::string_view which) {
  // Twelve bytes: the id 0x1234, the flags, then four 16-bit counts, questions first and answers
  // second. The counts are not derived from what follows, so a case can claim more than it
  // supplies.
  if (which == "ok") return "\x12\x34\x81\x80\x00\x01\x00\x01\x00\x00\x00\x00"sv;
  if (which == "two") return "\x12\x34\x81\x80\x00\x01\x00\x02\x00\x00\x00\x00"sv;
  if (which == "none") return "\x12\x34\x81\x80\x00\x01\x00\x00\x00\x00\x00\x00"sv;
  // Flags 0x8183 carry response code 3 in the low four bits. One answer is still counted, so the
  // code alone has to cause the refusal.
  if (which == "nxdomain") return "\x12\x34\x81\x83\x00\x01\x00\x01\x00\x00\x00\x00"sv;
  if (which == "two-questions") return "\x12\x34\x81\x80\x00\x02\x00\x01\x00\x00\x00\x00"sv;
  // An unknown name gives no header, and the parts after it would then start at offset 0.
  return {};
}

// _minecraft._tcp.example.org, type SRV, class IN; "example" starts at 28.
constexpr auto kQuestion = "\x0a_minecraft\x04_tcp\x07" "example\x03org\x00" "\x00\x21\x00\x01"sv;
// Owner points at the question; target play + pointer to example.org; port 25570.
constexpr auto kSrv = "\xc0\x0c\x00\x21\x00\x01\x00\x00\x0e\x10\x00\x0d" "\x00\x00\x00\x05\x63\xe2\x04play\xc0\x1c"sv;
// Both names are spelled out, so no pointer is involved. The data length 0x18 is 24: 6 fixed
// bytes, then 5 + 8 + 4 + 1 for the target. The literal is split before "example" because its "e"
// is a hex digit and would join the escape.
constexpr auto kSrvUncompressed =
    "\x0a_minecraft\x04_tcp\x07" "example\x03org\x00" "\x00\x21\x00\x01\x00\x00\x0e\x10\x00\x18"
    "\x00\x00\x00\x05\x63\xe2\x04play\x07" "example\x03org\x00"sv;
// Differs from kPlay in both target and port, so taking the last record instead of the first would
// show.
constexpr auto kSrvOther = "\xc0\x0c\x00\x21\x00\x01\x00\x00\x0e\x10\x00\x0d" "\x00\x00\x00\x05\x00\x01\x05other\x00"sv;
constexpr auto kCname = "\xc0\x0c\x00\x05\x00\x01\x00\x00\x0e\x10\x00\x02\xc0\x1c"sv;
// Claims 0xFF00 (65280) bytes of data where two are present, so it runs past the end even with
// kSrv behind it.
constexpr auto kCnameLong = "\xc0\x0c\x00\x05\x00\x01\x00\x00\x0e\x10\xff\x00\xc0\x1c"sv;
// Stops where the target name begins; each case appends its own. That name starts at 12 (header) +
// 33 (question) + 18 (this) = 63, or 0x3F, which is why the bytes C0 3F make a pointer to itself.
constexpr auto kSrvFixed = "\xc0\x0c\x00\x21\x00\x01\x00\x00\x0e\x10\x00\x08\x00\x00\x00\x05\x63\xe2"sv;

const Target kPlay{"play.example.org", 25570};

// The name becomes the test's suffix, so it must be unique and hold only letters, digits and
// underscores.
struct ReplyCase {
  const char* name;
  Bytes reply;
  std::optional<Target> expected;
};

class ParseReply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ParseReply, GivesTheFirstSrvRecordOrNothing) {
  EXPECT_EQ(srv::parse_reply(GetParam().reply), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ParseReply,
    ::testing::Values(
        ReplyCase{"compressed", cat({header("ok"), kQuestion, kSrv}), kPlay},
        ReplyCase{"uncompressed", cat({header("ok"), kQuestion, kSrvUncompressed}), kPlay},
        ReplyCase{"other_type_skipped", cat({header("two"), kQuestion, kCname, kSrv}), kPlay},
        ReplyCase{"first_srv_wins", cat({header("two"), kQuestion, kSrv, kSrvOther}), kPlay},
        ReplyCase{"error_code", cat({header("nxdomain"), kQuestion, kSrv}), std::nullopt},
        ReplyCase{"no_answers", cat({header("none"), kQuestion}), std::nullopt},
        ReplyCase{"empty_target", cat({header("ok"), kQuestion, kSrvFixed, "\x00"sv}), std::nullopt},
        ReplyCase{"pointer_to_itself", cat({header("ok"), kQuestion, kSrvFixed, "\xc0\x3f"sv}), std::nullopt},
        ReplyCase{"pointer_past_end", cat({header("ok"), kQuestion, kSrvFixed, "\xc0\xff"sv}), std::nullopt},
        ReplyCase{"label_past_end", cat({header("ok"), kQuestion, kSrvFixed, "\x3f" "ab\x00"sv}), std::nullopt},
        ReplyCase{"more_answers_than_present", cat({header("two"), kQuestion, kCname}), std::nullopt},
        ReplyCase{"data_length_past_end", cat({header("two"), kQuestion, kCnameLong, kSrv}), std::nullopt},
        ReplyCase{"more_questions_than_present", cat({header("two-questions"), kQuestion, kSrv}), std::nullopt},
        ReplyCase{"header_only", cat({header("ok")}), std::nullopt},
        ReplyCase{"empty", Bytes{}, std::nullopt}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ParseReply, EveryTruncationOfAGoodReplyIsRefused) {
  for (const Bytes& good : {cat({header("ok"), kQuestion, kSrv}), cat({header("ok"), kQuestion, kSrvUncompressed})}) {
    // The whole reply has to parse first; otherwise the refusals below would say nothing about the
    // cut.
    ASSERT_EQ(srv::parse_reply(good), kPlay);
    for (std::size_t n = 0; n < good.size(); ++n) {
      EXPECT_EQ(srv::parse_reply(std::span(good).first(n)), std::nullopt) << "cut at " << n;
    }
  }
}

TEST(ParseReply, FollowsAtMostSixteenPointersInOneName) {
  // The target is a chain of pointers ending in the name "host".
  const auto with_chain = [](int pointers) {
    Bytes reply = cat({header("ok"), kQuestion, kSrvFixed});
    const std::size_t chain_start = reply.size();
    // Pointer i lies at chain_start + 2 * (i - 1) and leads to the two bytes right after itself.
    // With chain_start 63 the first is 0xC041, offset 65, and the last of 16 leads to 95, where
    // "host" begins. All of them point forward, so a rule allowing only backward pointers would
    // break this test.
    for (int i = 1; i <= pointers; ++i) {
      dori_net::testing::put_u16(reply, static_cast<std::uint16_t>(0xC000 | (chain_start + 2 * i)));
    }
    reply.insert(reply.end(), {4, 'h', 'o', 's', 't', 0});
    return reply;
  };
  EXPECT_EQ(srv::parse_reply(with_chain(16)), (Target{"host", 25570}));
  // One pointer over the limit refuses the whole reply, although the chain does end in a valid
  // name.
  EXPECT_EQ(srv::parse_reply(with_chain(17)), std::nullopt);
}

TEST(BuildQuery, WritesTheSrvQuestionForTheHost) {
  const Bytes expected = cat({"\xab\xcd\x01\x00\x00\x01\x00\x00\x00\x00\x00\x00"sv,
                              "\x0a_minecraft\x04_tcp\x02mc\x07" "example\x03org\x00\x00\x21\x00\x01"sv});
  EXPECT_EQ(srv::build_query("mc.example.org", 0xABCD), expected);
  // Trailing dots are dropped, even two of them, while an empty label before the last name is an
  // error, as the next test shows.
  EXPECT_EQ(srv::build_query("mc.example.org..", 0xABCD), expected);
}

TEST(BuildQuery, RefusesEmptyAndOverlongLabels) {
  // 63 is the longest label the length byte can state, since its top two bits mark a pointer. The
  // 64-character label below is one too many.
  const std::string label63(63, 'a');
  EXPECT_TRUE(srv::build_query(label63 + ".org", 1));
  for (const std::string& host : std::vector<std::string>{"a..org", ".org", label63 + "a.org"}) {
    EXPECT_EQ(srv::build_query(host, 1), std::nullopt) << host;
  }
}

TEST(NameServers, TakesNameserverLinesWithAnAddress) {
  const auto servers = srv::name_servers(
      "# generated\n"
      "search lan\n"
      "nameserver 192.0.2.1\n"
      "nameserver\tfe80::1 extra words\n"
      "nameserver dns.example\n"
      "nameservers 192.0.2.9\n"
      "  nameserver 198.51.100.7\n"
      "nameserver\n"
      "; nameserver 192.0.2.8\n");
  // File order is kept and port 53 is added. The keyword may be indented and must match as a whole
  // word; text after the address is ignored, and a host name in its place drops the line.
  EXPECT_EQ(servers, (std::vector<NameServer>{{"192.0.2.1", 53}, {"fe80::1", 53}, {"198.51.100.7", 53}}));
}

// --- lookups against a loopback name server ---

std::optional<Bytes> answer_play(const Bytes& query) {
  // Same target and port as kPlay, so a lookup that reaches this server compares equal to it.
  return dori_net::testing::srv_answer(query, "play.example.org", 25570);
}

TEST(Lookup, AsksForTheSrvRecordAndReadsTheAnswer) {
  FakeNameServer ns(answer_play);
  const std::vector<NameServer> servers{ns.address()};
  EXPECT_EQ(srv::lookup("mc.example.org", servers), kPlay);

  const Bytes query = ns.last_query();
  // Guards the begin() + 2 below, which would be out of range on a shorter query.
  ASSERT_GE(query.size(), 12u);
  // The comparison starts after the two id bytes, whose value the test does not know.
  const Bytes expected_rest = cat({"\x01\x00\x00\x01\x00\x00\x00\x00\x00\x00"sv,
                                   "\x0a_minecraft\x04_tcp\x02mc\x07" "example\x03org\x00\x00\x21\x00\x01"sv});
  EXPECT_EQ(Bytes(query.begin() + 2, query.end()), expected_rest);
}

// A closed UDP port: the query is refused by the system.
NameServer closed_port() {
  // The port is left at 0, so bind picks a free one and getsockname reports which. The socket
  // serves only to learn that number.
  dori_system::UniqueFd fd(::socket(AF_INET, SOCK_DGRAM, 0));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ::bind(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&addr), &len);
  return {"127.0.0.1", ntohs(addr.sin_port)};
}

struct FailingServerCase {
  const char* name;
  FakeNameServer::Answer answer;
};

class LookupSkips : public ::testing::TestWithParam<FailingServerCase> {};

// The bad server comes first and must be asked exactly once, without a retry, before the good one
// gets its single query.
TEST_P(LookupSkips, ToTheNextNameServer) {
  FakeNameServer bad(GetParam().answer);
  FakeNameServer good(answer_play);
  const std::vector<NameServer> servers{bad.address(), good.address()};
  EXPECT_EQ(srv::lookup("mc.example.org", servers), kPlay);
  EXPECT_EQ(bad.queries(), 1);
  EXPECT_EQ(good.queries(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, LookupSkips,
    ::testing::Values(
        FailingServerCase{"silent", [](const Bytes&) -> std::optional<Bytes> { return std::nullopt; }},
        FailingServerCase{"other_id",
                          [](const Bytes& q) -> std::optional<Bytes> {
                            Bytes reply = answer_play(q).value();
                            // Flips the low byte of the id, for example 0x1234 to 0x12CB. The rest
                            // stays a valid answer, so only the id check can reject it. The short
                            // reply below has 11 bytes, one less than a header.
                            reply[1] ^= 0xFF;
                            return reply;
                          }},
        FailingServerCase{"short_reply",
                          [](const Bytes& q) -> std::optional<Bytes> { return Bytes(q.begin(), q.begin() + 11); }}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(Lookup, SkipsARefusingNameServer) {
  FakeNameServer good(answer_play);
  const std::vector<NameServer> servers{closed_port(), good.address()};
  EXPECT_EQ(srv::lookup("mc.example.org", servers), kPlay);
}

// Unlike the failures in LookupSkips, a proper reply reporting an error is final: the second
// server holds a good answer and still must not be asked.
TEST(Lookup, AnErrorAnswerEndsTheLookup) {
  FakeNameServer failing([](const Bytes& q) -> std::optional<Bytes> {
    return dori_net::testing::srv_answer(q, std::nullopt, 0, 2);
  });
  FakeNameServer good(answer_play);
  const std::vector<NameServer> servers{failing.address(), good.address()};
  EXPECT_EQ(srv::lookup("mc.example.org", servers), std::nullopt);
  EXPECT_EQ(good.queries(), 0);
}

TEST(Lookup, ABadNameAsksNoOne) {
  FakeNameServer ns(answer_play);
  const std::vector<NameServer> servers{ns.address()};
  // The empty label makes build_query fail, so there is nothing to send. The next call has a good
  // name but no servers, and gives the same result.
  EXPECT_EQ(srv::lookup("a..b", servers), std::nullopt);
  EXPECT_EQ(srv::lookup("mc.example.org", {}), std::nullopt);
  EXPECT_EQ(ns.queries(), 0);
}

// In the test tree a question never leaves this machine: one to a name
// server elsewhere fails the running test, naming it, and is not sent.
std::optional<Target> g_found;

TEST(Lookup, ANameServerElsewhereFailsTheTestAndIsNotAsked) {
  DORI_SKIP_WITHOUT_GUARDS();
  // Passes only if the call raises exactly one non-fatal failure containing this text, and keeps
  // that failure from counting against the test itself.
  EXPECT_NONFATAL_FAILURE(g_found = srv::lookup("play.maple.net", (std::vector<NameServer>{{"192.0.2.1", 53}})),
                          "name server query to \"192.0.2.1\" refused");
  EXPECT_EQ(g_found, std::nullopt);
}

}  // namespace
