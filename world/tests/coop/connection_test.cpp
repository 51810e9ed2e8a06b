/*
 * Runs a Connection, in the host's or the guest's role, over real sockets while the test plays the
 * peer at the far end. Outgoing messages pass through a member's writer thread; incoming lines
 * pass through link_reader into the inbox, which drain empties. A member that goes away shows up
 * twice, as a lower member count and as a `_leave` message, and the two need not come at the same
 * moment. Reader threads belong to the tests, which must end the stream before joining them. The
 * last tests cover line assembly and the ping loop.
 */
#include "dori/world/coop/connection.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

#include "dori/core/log.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/threads.hpp"
#include "dori/testsupport/wait.hpp"
#include "dori/world/coop/relay_client.hpp"

namespace dori_world::coop {
namespace {

using dori::testsupport::eventually;

// Both ends of a stream socket: a local pair, or a TCP connection on
// 127.0.0.1 (`over_tcp`).
struct SocketPair {
  // The near end is handed to the code under test, and the far end stays with the test as the
  // peer. Each UniqueFd closes its own descriptor.
  dori::UniqueFd near, far;
  SocketPair() {
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    near = dori::UniqueFd(fds[0]);
    far = dori::UniqueFd(fds[1]);
  }
  SocketPair(dori::UniqueFd near_end, dori::UniqueFd far_end) : near(std::move(near_end)), far(std::move(far_end)) {}
  static SocketPair over_tcp() {
    const dori::UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // The zeroed address leaves the port at 0, so the system picks a free one. getsockname then
    // reads it back into `at`, and that must happen before connect uses it.
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    EXPECT_EQ(::bind(listener.get(), reinterpret_cast<sockaddr*>(&at), size), 0);
    EXPECT_EQ(::listen(listener.get(), 1), 0);
    EXPECT_EQ(::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&at), &size), 0);
    dori::UniqueFd near_end(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    EXPECT_EQ(::connect(near_end.get(), reinterpret_cast<sockaddr*>(&at), size), 0);
    // The kernel completes the connection from the listen queue, so one thread can connect first
    // and accept afterwards. The listener closes on return and the accepted socket lives on.
    return {std::move(near_end), dori::UniqueFd(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC))};
  }
  // At least `n` bytes from the far end, or fewer when the near end shuts
  // down first.
  std::string read_far(std::size_t n = SIZE_MAX) {
    std::string out;
    char buffer[1 << 16];
    while (out.size() < n) {
      const ssize_t got = ::recv(far.get(), buffer, sizeof buffer, 0);
      // 0 is the end of the stream and a negative result an error. Both return what has arrived so
      // far, so an empty string means that nothing came before the end.
      if (got <= 0) break;
      out.append(buffer, static_cast<std::size_t>(got));
    }
    return out;
  }
};

gson::JsonObject message_of(std::string_view t) {
  gson::JsonObject m;
  m.add_str("t", t);
  return m;
}

// Writes the whole message as one line, so a comparison also catches extra fields and a changed
// field order.
std::string compact_text(const gson::JsonObject& message) {
  std::string out;
  gson::write_object(out, message);
  return out;
}

TEST(Inbox, DrainTakesEachMessageOnceInOrder) {
  Connection link(true);
  EXPECT_TRUE(link.drain().empty());
  // Pushes straight into the inbox that a reader thread would fill, so no socket is needed here.
  link.parts().inbox->push(message_of("a"));
  link.parts().inbox->push(message_of("b"));
  const std::vector<gson::JsonObject> first = link.drain();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(compact_text(first[0]), R"({"t":"a"})");
  EXPECT_EQ(compact_text(first[1]), R"({"t":"b"})");
  EXPECT_TRUE(link.drain().empty());
}

TEST(Inbox, KeepsTheNewestAndEveryMembershipEventWarningOnce) {
  dori::testsupport::TempDir dir;
  // Sends the log to a temporary file so the warnings can be counted. The path is reset before the
  // file is read, and later tests do not log there.
  dori_core::set_log_path(dir.path() / "launcher.log");
  Inbox inbox;
  inbox.push(message_of("_join"));
  for (int i = 0; i < 5000; ++i) {
    gson::JsonObject m = message_of("players");
    m.add_int("i", i);
    inbox.push(std::move(m));
  }
  dori_core::set_log_path({});
  const std::vector<gson::JsonObject> kept = inbox.take_all();
  ASSERT_EQ(kept.size(), kInboxLimit);
  EXPECT_EQ(compact_text(kept[0]), R"({"t":"_join"})");
  // The join and players 905 to 4999 make 4,096 messages. The join is the oldest of all, yet it
  // stays while 905 newer player messages are dropped.
  EXPECT_EQ(compact_text(kept[1]), R"({"t":"players","i":905})");
  EXPECT_EQ(compact_text(kept.back()), R"({"t":"players","i":4999})");
  const std::string log = dori::testsupport::read_file(dir.path() / "launcher.log");
  std::size_t warnings = 0;
  // Stepping one past each hit keeps find from returning the same one again. The 905 drops must
  // share a single warning.
  for (std::size_t at = 0; (at = log.find("[WARN]", at)) != std::string::npos; ++at) ++warnings;
  EXPECT_EQ(warnings, 1u);
}

TEST(Sending, ForwardSendToKickAndCloseReachExactlyTheRightMembers) {
  Connection link(true);
  SocketPair a, b;
  link.parts().members->insert(std::make_shared<Member>("a", std::move(a.near)));
  link.parts().members->insert(std::make_shared<Member>("b", std::move(b.near)));
  // The name given is the sender's, so "a" is skipped and "b" gets the line. Were "a" served as
  // well, its first line below would be "f" and not "s".
  link.forward("a", message_of("f"));
  link.send_to("a", message_of("s"));
  // A name that matches no member must be ignored by both sending and kicking, without touching
  // the others.
  link.send_to("zz", message_of("never"));
  link.kick("zz");
  EXPECT_EQ(b.read_far(8), "{\"t\":\"f\"}\n");
  EXPECT_EQ(a.read_far(8), "{\"t\":\"s\"}\n");

  link.kick("a");
  EXPECT_EQ(link.member_count(), 1u);
  EXPECT_EQ(a.read_far(1), "");  // shut down

  link.close();
  EXPECT_FALSE(link.is_open());
  EXPECT_EQ(link.member_count(), 0u);
  // Sending after close is allowed and does nothing: "b" sees the end of its stream and no late
  // line.
  link.send(message_of("late"));
  EXPECT_EQ(b.read_far(1), "");
}

TEST(Sending, AVanishedMembersSocketIsShutDownAndItsReaderReportsTheLeave) {
  Connection link(true);
  SocketPair pair;
  // The reader and the member each own a descriptor and close it on their own, but both refer to
  // one socket. Shutting it down through the member therefore also wakes the reader.
  dori::UniqueFd writer(::fcntl(pair.near.get(), F_DUPFD_CLOEXEC, 0));
  auto member = std::make_shared<Member>("gone", std::move(writer));
  link.parts().members->insert(member);
  std::thread reader([&] { (void)link_reader(std::move(pair.near), member, true, link.parts()); });
  pair.far.reset();
  // The first write may still be taken by the system; one fails.
  EXPECT_TRUE(eventually([&] {
    // Sends again on every poll, because a write to a closed peer may succeed at first and the
    // failure shows up on a later one.
    link.send(message_of("x"));
    return link.member_count() == 0;
  }));
  // The reader pushes the leave before it returns, so after the join the inbox is complete and can
  // be drained once.
  reader.join();
  const std::vector<gson::JsonObject> events = link.drain();
  // The failed write and the reader's end of stream are two signs of the same loss, but they must
  // yield one leave.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(compact_text(events[0]), R"({"t":"_leave","_from":"gone"})");
  EXPECT_TRUE(link.is_open());
}

// A host with one guest "g" at the launcher's end of a loopback connection,
// read by its own reader as a relay data link is.
struct OneGuest {
  Connection link{true};
  SocketPair pair = SocketPair::over_tcp();
  std::thread reader;
  OneGuest() {
    auto member = std::make_shared<Member>("g", dori::UniqueFd(::fcntl(pair.near.get(), F_DUPFD_CLOEXEC, 0)));
    link.parts().members->insert(member);
    // The member is captured by value because the local ends with the constructor, while the
    // thread runs on. `this` stays valid since the destructor joins the thread.
    reader = std::thread([this, member] { (void)link_reader(std::move(pair.near), member, true, link.parts()); });
  }
  ~OneGuest() {
    // Closing the link and then the far end makes the reader's blocking read return. Joining
    // before that could wait forever.
    link.close();
    pair.far.reset();
    reader.join();
  }
};

// What the UI thread does, on a thread of its own: a call that blocks
// shows as calls that never all return.
struct UiSide {
  std::atomic<bool> done{false};
  std::thread thread;
  template <class Call>
  UiSide(std::size_t calls, Call call) {
    thread = std::thread([this, calls, call] {
      for (std::size_t i = 0; i < calls; ++i) call(i);
      done = true;
    });
  }
  // Whether every call returned; when they did not, `unblock` lets the
  // blocked one end before the thread is joined.
  template <class Unblock>
  bool finished(Unblock unblock) {
    // The answer is taken before `unblock` runs, so calls that return just because they were freed
    // still count as blocked. Call this once for each UiSide: it is the only place that joins the
    // thread.
    const bool finished = eventually([&] { return done.load(); }, std::chrono::seconds(10));
    if (!finished) unblock();
    thread.join();
    return finished;
  }
};

// The members' writer threads running in this process.
std::size_t writers_running() { return dori::testsupport::threads_named("dori-arcade-sen"); }

TEST(Sending, APeerThatNeverReadsCostsTheSenderNothingAndIsLetGoPastTheBound) {
  // Counted before the guest exists, so the check at the end compares with the threads that were
  // already running.
  const std::size_t writers = writers_running();
  OneGuest guest;
  const std::string line(64U << 10U, 'x');  // 1,024 of them: 64 MiB
  UiSide ui(1024, [&](std::size_t) { guest.link.send_line_to("g", line); });
  EXPECT_TRUE(ui.finished([&] { guest.pair.far.reset(); })) << "a send call blocked";
  EXPECT_TRUE(eventually([&] { return guest.link.member_count() == 0; })) << "the member let go";
  std::vector<gson::JsonObject> events;
  // The member count can drop before the reader has pushed its leave, so the event is waited for
  // separately. drain empties the inbox, hence the results are gathered across polls.
  EXPECT_TRUE(eventually([&] {
    for (gson::JsonObject& m : guest.link.drain()) events.push_back(std::move(m));
    return !events.empty();
  }));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(compact_text(events[0]), R"({"t":"_leave","_from":"g"})");
  // Reads until the stream ends, which works because the member's socket was shut down. Of the 64
  // MiB sent, what went past the bound must not have been delivered.
  EXPECT_LT(guest.pair.read_far().size(), 3 * kOutgoingBytes) << "what reached the peer: the bound and the socket's buffers";
  EXPECT_TRUE(eventually([&] { return writers_running() <= writers; }, std::chrono::seconds(5))) << "its writer ended";
}

TEST(Sending, ClosingEndsAWriterStuckOnAPeerThatNeverReads) {
  const std::size_t writers = writers_running();
  OneGuest guest;
  const std::string line(64U << 10U, 'y');  // 6 MiB: within the bound, past the socket's buffers
  UiSide ui(96, [&](std::size_t) { guest.link.send_line_to("g", line); });
  EXPECT_TRUE(ui.finished([&] { guest.pair.far.reset(); })) << "a send call blocked";
  EXPECT_EQ(guest.link.member_count(), 1u) << "within the bound the member stays";
  // close runs on its own thread too, as it could wait for the writer that is stuck in its write.
  // A timeout then fails the test instead of hanging it.
  UiSide closing(1, [&](std::size_t) { guest.link.close(); });
  EXPECT_TRUE(closing.finished([&] { guest.pair.far.reset(); })) << "close waited for the stuck write";
  EXPECT_TRUE(eventually([&] { return writers_running() <= writers; }, std::chrono::seconds(5))) << "its writer ended";
  EXPECT_LT(guest.pair.read_far().size(), 96 * line.size()) << "what waited was dropped";
}

TEST(Sending, APeerThatReadsLateGetsEveryLineInOrder) {
  OneGuest guest;
  // 3,000 lines of 2 KB: within the bound, past the socket's buffers.
  std::vector<gson::JsonObject> messages(3000);
  std::string expected;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    messages[i] = message_of("n");
    messages[i].add_int("i", static_cast<std::int32_t>(i));
    messages[i].add_str("pad", std::string(2000, 'p'));
    // The sending calls add the line break themselves, so it is part of what the peer should read
    // but not of what is passed in.
    expected += compact_text(messages[i]) + "\n";
  }
  UiSide ui(messages.size(), [&](std::size_t i) {
    // Rotates through the three ways of sending: 0 goes to everyone, 1 to the guest as a message,
    // 2 to the guest as ready text. All must share one queue, or their lines could overtake each
    // other.
    if (i % 3 == 0) guest.link.send(messages[i]);
    if (i % 3 == 1) guest.link.send_to("g", messages[i]);
    if (i % 3 == 2) guest.link.send_line_to("g", compact_text(messages[i]));
  });
  // The peer starts reading once the sending is done, or to end a call
  // that blocked.
  std::string got;
  std::atomic<bool> read{false};
  std::thread peer;
  const auto start_reading = [&] {
    peer = std::thread([&] {
      got = guest.pair.read_far(expected.size());
      read = true;
    });
  };
  EXPECT_TRUE(ui.finished(start_reading)) << "a send call blocked";
  // If the sending blocked, `finished` has already started the peer. Assigning to a std::thread
  // that is still joinable would end the process.
  if (!peer.joinable()) start_reading();
  const bool all = eventually([&] { return read.load(); }, std::chrono::seconds(10));
  // Closing shuts the socket, so a peer still waiting for bytes gets the end of the stream and can
  // be joined.
  if (!all) guest.link.close();
  peer.join();
  EXPECT_TRUE(all) << "every line came";
  EXPECT_EQ(got.size(), expected.size());
  // Compared inside EXPECT_TRUE so that a failure does not print about 6 MB of text twice.
  EXPECT_TRUE(got == expected) << "in order";
}

TEST(DataLines, TheCharacterLimitHoldsAndAnEndlessLineKeepsLittle) {
  std::vector<std::string> lines;
  LineAssembler assembler;
  const auto take = [&](std::string_view line) { lines.emplace_back(line); };
  const std::string chunk(8192, 'a');
  for (int i = 0; i < 50 * 128; ++i) assembler.feed(chunk, take);  // 50 MB, no line break
  EXPECT_LE(assembler.kept_capacity(), 4u << 20);
  // The line break ends the endless line, which is dropped whole, and assembly starts afresh: the
  // next line arrives as "{}" with both carriage returns removed.
  assembler.feed("\n{}\r\r\n", take);
  EXPECT_EQ(lines, (std::vector<std::string>{"{}"}));

  // Two-byte characters count once each.
  lines.clear();
  std::string wide;
  // Each turn adds one character of two UTF-8 bytes, so the line is exactly at the character limit
  // but twice that in bytes. A limit counted in bytes would drop it.
  for (std::size_t i = 0; i < kDataLineLimit; ++i) wide += "\xC3\xA9";
  assembler.feed(wide + "\n", take);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), wide.size());
}

// A guest reads the host's lines of up to two million characters, the
// welcome among them; a host reads its guests' lines of up to a few
// thousand.
TEST(DataLines, ALineAtTheReadersLimitIsParsedOneMoreIsDropped) {
  const struct {
    bool host_role;
    std::size_t limit;
  } cases[] = {{false, kDataLineLimit}, {true, kGuestLineLimit}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host_role ? "a host" : "a guest");
    Connection link(c.host_role);
    SocketPair pair;
    auto member = std::make_shared<Member>("g", dori::UniqueFd(::fcntl(pair.near.get(), F_DUPFD_CLOEXEC, 0)));
    std::thread reader([&] { (void)link_reader(std::move(pair.near), member, c.host_role, link.parts()); });
    const auto line = [](std::size_t chars) {
      const std::string head = R"({"s":")", tail = R"("})";
      // `chars` covers the JSON without its line break. The head takes 6 characters and the tail
      // 2, which is why the parsed string below is 8 shorter than the limit.
      return head + std::string(chars - head.size() - tail.size(), 'z') + tail + "\n";
    };
    std::thread writer([&] {
      // The line that is too long goes first, so the one after it also shows that the reader
      // recovers after a drop.
      write_fully(pair.far.get(), line(c.limit + 1));
      write_fully(pair.far.get(), line(c.limit));
      pair.far.reset();
    });
    writer.join();
    reader.join();
    const std::vector<gson::JsonObject> got = link.drain();
    // The line at the limit and the leave caused by the closed far end: a third message would mean
    // that the longer line got through.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].get_str("s")->size(), c.limit - 8);
    EXPECT_EQ(compact_text(got[1]), R"({"t":"_leave","_from":"g"})");
  }
}

TEST(Ping, EveryHundredStepsOfConnectionTimeAndNeverBefore) {
  dori::testsupport::FakeClock clock;
  clock.set_yield(true);
  SocketPair pair;
  auto alive = std::make_shared<std::atomic<bool>>(true);
  auto control = std::make_shared<ControlWriter>();
  control->socket = std::move(pair.near);
  std::thread pinger([&] { ping_loop(alive, control); });
  // The id is taken while the thread runs, since join clears it and the clock's record of sleeps
  // is looked up by it.
  const std::thread::id by = pinger.get_id();
  // Two pings of 5 bytes each, so the loop has taken at least 200 steps by the time this returns.
  std::string pings = pair.read_far(10);
  alive->store(false);
  pinger.join();
  // Closes the writing end once the pinger is done, so that the next read collects the remaining
  // pings and then stops at the end of the stream.
  control->socket.reset();
  pings += pair.read_far(1 << 20);
  const std::vector<long long> steps = clock.sleeps_ms(by);
  for (long long ms : steps) EXPECT_EQ(ms, 250);
  ASSERT_GE(steps.size(), 200u);
  std::string expected;
  // Whole hundreds count: 250 steps of 250 ms give two pings, and the 50 steps left over give
  // none.
  for (std::size_t i = 0; i < steps.size() / 100; ++i) expected += "PING\n";
  EXPECT_EQ(pings, expected);
}

TEST(Ping, AFailedWriteEndsTheConnection) {
  dori::testsupport::FakeClock clock;
  clock.set_yield(true);
  SocketPair pair;
  pair.far.reset();
  auto alive = std::make_shared<std::atomic<bool>>(true);
  auto control = std::make_shared<ControlWriter>();
  control->socket = std::move(pair.near);
  std::thread pinger([&] { ping_loop(alive, control); });
  // Nothing here clears `alive`, so this join returns only if the loop ends itself when its first
  // ping cannot be written.
  pinger.join();
  EXPECT_FALSE(alive->load());
}

}  // namespace
}  // namespace dori_world::coop
