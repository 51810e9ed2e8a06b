/*
 * Drives the relay client over real connections against a fake relay, from the first line sent to
 * the shutdown of both roles. Connection 0 is the one the client opens first: a guest's whole
 * stream, or a host's control connection. On the latter, each valid "OPEN" line makes the host
 * dial a further data connection for one guest. Messages are received on background threads and
 * picked up with `drain`, so the tests wait for results, and sort them where several connections
 * race.
 */
#include "dori/world/coop/relay_client.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>
#include <thread>

#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/threads.hpp"
#include "dori/testsupport/wait.hpp"
#include "fake_relay.hpp"

namespace dori_world::coop {
namespace {

using dori::testsupport::eventually;
using testing::FakeRelay;

// Writes members in the order they were added, so the texts compared below also fix where "_from"
// stands: in its old place when it replaces one, at the end when it is new.
std::string relay_text(const gson::JsonObject& message) {
  std::string out;
  gson::write_object(out, message);
  return out;
}

// Waits for `count` messages in the link's inbox, draining as they come.
std::vector<std::string> drained_texts(Link& link, std::size_t count) {
  std::vector<std::string> out;
  eventually([&] {
    for (const gson::JsonObject& m : link.drain()) out.push_back(relay_text(m));
    return out.size() >= count;
  });
  return out;
}

bool has_thread(const std::string& name) { return dori::testsupport::threads_named(name) > 0; }

struct HandshakeCase {
  std::string relay_says;
  std::string error;  // empty: the link opens
};

// Anything that begins with "OK" opens the link, "OKAY" included, and any other reply becomes the
// error. The longest reply taken is 513 characters before the line break; at 514 the error is
// about the length and not the text. "close" is an order to the fake relay to hang up without
// replying.
TEST(RelayHandshake, RepliesDecideTheOutcome) {
  const std::string ok_513 = "OK" + std::string(511, 'x');
  const HandshakeCase cases[] = {
      {"OKAY\n", ""},
      {"OK welcome\n", ""},
      {ok_513 + "\n", ""},
      {"ERR full\n", "ERR full"},
      {std::string(514, 'x') + "\n", "line too long"},
      {"close", "relay closed"},
  };
  for (const HandshakeCase& c : cases) {
    SCOPED_TRACE(c.relay_says.substr(0, 20));
    FakeRelay relay(c.relay_says);
    Outcome<std::shared_ptr<Link>> link = relay_client(relay.address(), false, "tok");
    if (c.error.empty()) {
      ASSERT_TRUE(link) << link.error();
      // The role and the token go out as one line before the reply is read.
      EXPECT_EQ(relay.conn(0)->first, "ARCADE JOIN tok");
      (*link)->close();
    } else {
      ASSERT_FALSE(link);
      EXPECT_EQ(link.error(), c.error);
    }
  }
}

// An empty reply makes the fake stay silent. The wait for a reply then ends as a socket's receive
// timeout does, with EAGAIN, and the expected text comes from the system because its wording
// differs between platforms.
TEST(RelayHandshake, SilenceTimesOutAndUnresolvableHostHasNoAddress) {
  FakeRelay relay("");
  Timeouts quick;
  quick.reply = std::chrono::milliseconds(100);
  Outcome<std::shared_ptr<Link>> link = relay_client(relay.address(), true, "tok", quick);
  ASSERT_FALSE(link);
  EXPECT_EQ(link.error(), std::system_category().message(EAGAIN));
  EXPECT_EQ(relay.conn(0)->first, "ARCADE HOST tok");

  // Brackets belong to an address in a URL and not to a host name, so the lookup finds nothing and
  // no connection is tried.
  Outcome<dori::UniqueFd> nowhere = dial({"[::1]", 1});
  ASSERT_FALSE(nowhere);
  EXPECT_EQ(nowhere.error(), "no address");
}

TEST(RelayGuest, TheHostIsItsOnlyMemberAndItsStreamEndingEndsTheLink) {
  FakeRelay relay("OK\n");
  Outcome<std::shared_ptr<Link>> opened = relay_client(relay.address(), false, "tok");
  ASSERT_TRUE(opened) << opened.error();
  Link& link = **opened;
  EXPECT_FALSE(link.is_host());
  EXPECT_EQ(link.member_count(), 1u);
  EXPECT_TRUE(eventually([] { return has_thread("dori-arcade-gue"); }));

  // Four lines, two messages: "\r\n" ends a line as well as "\n", text that is not JSON is
  // skipped, and so is "[1]", which is JSON but no object. The "_from" becomes "host", the only
  // peer a guest's stream can carry.
  relay.write(0, "{\"t\":\"hi\",\"_from\":\"mallory\",\"n\":1}\r\nnot json\n[1]\n{\"t\":\"two\"}\n");
  EXPECT_EQ(drained_texts(link, 2), (std::vector<std::string>{R"({"t":"hi","_from":"host","n":1})",
                                                        R"({"t":"two","_from":"host"})"}));

  gson::JsonObject me;
  me.add_str("t", "me");
  link.send_to("host", me);
  link.send_to("nobody", me);
  EXPECT_TRUE(relay.received(0, "{\"t\":\"me\"}\n"));

  // The relay sends no notice of this. The client makes the "_leave" itself when the stream ends,
  // and then the link closes.
  relay.hang_up(0);
  EXPECT_EQ(drained_texts(link, 1), (std::vector<std::string>{R"({"t":"_leave","_from":"host"})"}));
  EXPECT_TRUE(eventually([&] { return !link.is_open(); }));
  EXPECT_EQ(link.member_count(), 0u);
}

TEST(RelayHost, OpenLinesMakeDataLinksAndGuestsComeAndGo) {
  FakeRelay relay("OK\n");
  Outcome<std::shared_ptr<Link>> opened = relay_client(relay.address(), true, "code");
  ASSERT_TRUE(opened) << opened.error();
  Link& link = **opened;
  EXPECT_TRUE(link.is_host());

  // Ignored: two pieces, another first word.
  relay.write(0, "OPEN 5\nHELLO 6 k n\nOPEN 7 key\nOPEN 8 ann Ann extra\n");
  const std::vector<std::string> joins = drained_texts(link, 2);
  ASSERT_EQ(joins.size(), 2u);
  ASSERT_TRUE(relay.conn(2));
  std::vector<std::string> firsts = {relay.conn(1)->first, relay.conn(2)->first};
  std::sort(firsts.begin(), firsts.end());
  EXPECT_EQ(firsts, (std::vector<std::string>{"ARCADE DATA code 7", "ARCADE DATA code 8"}));
  std::vector<std::string> sorted = joins;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<std::string>{R"({"t":"_join","_from":"ann","name":"Ann"})",
                                              R"({"t":"_join","_from":"key","name":"key"})"}));
  // The host dials its data connections side by side, so either guest may be number 1. The id at
  // the end of the first line tells which, and as the two numbers add up to 3, the other follows.
  const std::size_t key_link = relay.conn(1)->first.ends_with(" 7") ? 1 : 2;
  const std::size_t ann_link = 3 - key_link;
  EXPECT_EQ(link.member_count(), 2u);

  relay.write(key_link, "{\"_from\":\"ann\",\"t\":\"me\"}\n");
  EXPECT_EQ(drained_texts(link, 1), (std::vector<std::string>{R"({"_from":"key","t":"me"})"}));

  gson::JsonObject players;
  players.add_str("t", "players");
  // `forward` reaches everyone but the guest named, `send` reaches all. So "ann" gets two lines
  // and "key" one.
  link.forward("key", players);
  link.send(players);
  EXPECT_TRUE(relay.received(ann_link, "{\"t\":\"players\"}\n{\"t\":\"players\"}\n"));
  EXPECT_TRUE(relay.received(key_link, "{\"t\":\"players\"}\n"));
  EXPECT_EQ(relay.in(key_link), "{\"t\":\"players\"}\n");

  // The guest "key" reconnects: its old link is shut down and still reports
  // its departure, the new one stays.
  relay.write(0, "OPEN 9 key Kay\n");
  EXPECT_TRUE(relay.ended(key_link));
  std::vector<std::string> events = drained_texts(link, 2);
  std::sort(events.begin(), events.end());
  EXPECT_EQ(events, (std::vector<std::string>{R"({"t":"_join","_from":"key","name":"Kay"})",
                                              R"({"t":"_leave","_from":"key"})"}));
  EXPECT_EQ(link.member_count(), 2u);

  // A guest leaving keeps the session open.
  relay.hang_up(ann_link);
  EXPECT_EQ(drained_texts(link, 1), (std::vector<std::string>{R"({"t":"_leave","_from":"ann"})"}));
  EXPECT_TRUE(link.is_open());
  EXPECT_EQ(link.member_count(), 1u);

  // The control connection dropping ends it all.
  relay.hang_up(0);
  EXPECT_TRUE(eventually([&] { return !link.is_open() && link.member_count() == 0; }));
  link.close();
}

// Asks for one data link more than the limit and expects exactly the limit in joins.
TEST(RelayHost, AtMostSixteenDataLinksAtOnce) {
  FakeRelay relay("OK\n");
  Outcome<std::shared_ptr<Link>> opened = relay_client(relay.address(), true, "code");
  ASSERT_TRUE(opened) << opened.error();
  Link& link = **opened;
  std::string opens;
  for (int i = 1; i <= kDataLinkLimit + 1; ++i) opens += "OPEN " + std::to_string(i) + " k" + std::to_string(i) + "\n";
  relay.write(0, opens);
  std::vector<std::string> joins = drained_texts(link, kDataLinkLimit);
  relay.hang_up(0);
  // Counting waits until the link has closed, so that a join too many would already be in the
  // inbox.
  EXPECT_TRUE(eventually([&] { return !link.is_open(); }));
  for (const gson::JsonObject& m : link.drain()) joins.push_back(relay_text(m));
  const auto joined = std::count_if(joins.begin(), joins.end(),
                                    [](const std::string& m) { return m.find("_join") != std::string::npos; });
  EXPECT_EQ(joined, kDataLinkLimit);
  ASSERT_TRUE(relay.conn(kDataLinkLimit));
  // The control connection makes up the one more; the refused "OPEN" was not even dialled.
  EXPECT_EQ(relay.count(), static_cast<std::size_t>(kDataLinkLimit) + 1);
  link.close();
}

// `close` takes effect at once on the caller's side, so the state is checked without waiting. Both
// sockets end at the relay, and a message sent afterwards goes nowhere.
TEST(RelayHost, CloseShutsEverythingDown) {
  FakeRelay relay("OK\n");
  Outcome<std::shared_ptr<Link>> opened = relay_client(relay.address(), true, "code");
  ASSERT_TRUE(opened) << opened.error();
  Link& link = **opened;
  relay.write(0, "OPEN 1 a\n");
  ASSERT_EQ(drained_texts(link, 1).size(), 1u);
  // The system cuts names to 15 bytes.
  EXPECT_TRUE(eventually([] { return has_thread("dori-arcade-hos"); }));
  EXPECT_TRUE(eventually([] { return has_thread("dori-arcade-pin"); }));
  link.close();
  EXPECT_FALSE(link.is_open());
  EXPECT_EQ(link.member_count(), 0u);
  EXPECT_TRUE(relay.ended(0));
  EXPECT_TRUE(relay.ended(1));
  gson::JsonObject late;
  late.add_str("t", "late");
  link.send(late);
  EXPECT_EQ(relay.in(1), "");
}

}  // namespace
}  // namespace dori_world::coop

namespace dori_world::coop {
namespace {

// Run by hand: round trips of a line from a guest's data link through the
// host and back, and the threads of a host with three guests.
TEST(RelayPerformance, DISABLED_RoundTripAndThreadsAtRest) {
  FakeRelay relay("OK\n");
  // Counted after the fake relay is built, so that threads it started by then are not charged to
  // the host.
  const std::size_t before = dori::testsupport::thread_ids().size();
  Outcome<std::shared_ptr<Link>> opened = relay_client(relay.address(), true, "code");
  ASSERT_TRUE(opened);
  Link& link = **opened;
  relay.write(0, "OPEN 1 a\nOPEN 2 b\nOPEN 3 c\n");
  ASSERT_EQ(drained_texts(link, 3).size(), 3u);
  std::printf("threads of the host with three guests: %zu\n", dori::testsupport::thread_ids().size() - before);
  const std::size_t guest = relay.conn(1)->first.ends_with(" 1") ? 1 : (relay.conn(2)->first.ends_with(" 1") ? 2 : 3);
  std::vector<double> micros;
  gson::JsonObject pong;
  pong.add_str("t", "pong");
  for (int i = 0; i < 500; ++i) {
    const auto start = std::chrono::steady_clock::now();
    relay.write(guest, "{\"t\":\"ping\"}\n");
    // Spins and does not use `eventually`, so that no pause between polls is added to the measured
    // time.
    std::vector<gson::JsonObject> got;
    while (got.empty()) got = link.drain();
    link.send_to("a", pong);
    // A pong with its line break is 13 bytes, and the fake keeps all it received, so round `i` is
    // over at (i + 1) * 13 bytes: 13 after the first, 6,500 after the last. Only the length of
    // this string is used.
    const std::string want = std::string(static_cast<std::size_t>(i + 1) * 13, ' ');
    while (relay.in(guest).size() < want.size()) {
    }
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  // Sorted so that the percentiles can be read by index: of 500 values, number 250 is the median
  // and number 475 the 95th percentile.
  std::sort(micros.begin(), micros.end());
  std::printf("round trip: median %.0f us, 95th percentile %.0f us\n", micros[micros.size() / 2],
              micros[micros.size() * 95 / 100]);
  link.close();
}

}  // namespace
}  // namespace dori_world::coop
