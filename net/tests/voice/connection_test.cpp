// Sending through a joined session's socket, and the receive loop's checks
// and dispatch, against a relay socket on the loopback.

#include "dori/net/voice/connection.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <fcntl.h>

#include <set>
#include <thread>

#include "dori/testsupport/voice_relay.hpp"
#include "dori/testsupport/wait.hpp"

namespace dori_net::voice::connection {
namespace {

using namespace std::chrono_literals;
namespace voice_wire = dori::testsupport::voice_wire;
using Bytes = std::vector<std::uint8_t>;
using dori::testsupport::eventually;

constexpr std::uint64_t kSession = 0x0102030405060708ULL;

crypto::Key key_of(std::uint8_t fill) {
  crypto::Key k{};
  for (std::size_t i = 0; i < k.size(); ++i) k[i] = static_cast<std::uint8_t>(fill + i);
  return k;
}

const crypto::Key kUp = key_of(0x10);
const crypto::Key kDown = key_of(0x80);

// The relay's end: a UDP socket on 127.0.0.1 and a launcher socket
// connected to it.
class RelaySocket {
 public:
  std::uint16_t port() const { return udp_.port(); }

  // A launcher socket with a short receive time-out.
  dori::UniqueFd launcher_socket() {
    auto fd = connect_udp("127.0.0.1", udp_.port(), 50ms);
    EXPECT_TRUE(fd) << fd.error().text();
    socklen_t size = sizeof launcher_;
    ::getsockname(fd->get(), reinterpret_cast<sockaddr*>(&launcher_), &size);
    return std::move(*fd);
  }

  std::optional<Bytes> receive() { return udp_.receive(); }
  void send(const Bytes& datagram) { udp_.send_to(&launcher_, datagram); }
  // A sealed relay packet with the next counter.
  void send(std::uint8_t type, const Bytes& payload) {
    send(voice_wire::seal(kDown, voice_wire::kServerToClientPrefix, voice_wire::header(type, kSession, ++counter_),
                          payload));
  }

 private:
  dori::testsupport::LoopbackUdp udp_{2s};
  sockaddr_in launcher_{};
  std::uint64_t counter_ = 0;
};

std::shared_ptr<VoiceConnection> connection_to(RelaySocket& relay) {
  auto sealer = crypto::SendCipher::create(kUp, kSession);
  EXPECT_TRUE(sealer);
  return std::make_shared<VoiceConnection>(std::move(*sealer), 2000, LinkCells{}, relay.launcher_socket());
}

TEST(VoiceSend, PacketsOfEveryKindAsTheRelayOpensThem) {
  RelaySocket relay;
  const auto connection = connection_to(relay);
  const std::uint8_t opus[] = {0xAA, 0xBB, 0xCC};
  crypto::send_audio(*connection, 7, 1, opus);
  crypto::send_state(*connection, 5);
  crypto::seal_and_send(*connection, crypto::kLeave, {});

  struct Expected {
    std::uint8_t type;
    std::size_t size;
    Bytes payload;
  };
  const Expected expected[] = {
      {crypto::kAudio, 44, {0, 0, 0, 7, 1, 0xAA, 0xBB, 0xCC}},
      {crypto::kState, 37, {5}},
      {crypto::kLeave, 36, {}},
  };
  std::uint64_t counter = 0;
  for (const Expected& e : expected) {
    const auto datagram = relay.receive();
    ASSERT_TRUE(datagram);
    ++counter;
    EXPECT_EQ(datagram->size(), e.size);
    EXPECT_EQ(Bytes(datagram->begin(), datagram->begin() + 20), voice_wire::header(e.type, kSession, counter));
    EXPECT_EQ(voice_wire::open(kUp, voice_wire::kClientToServerPrefix, *datagram), e.payload) << int(e.type);
  }
  EXPECT_GT(connection->cells.last_state_sent_ms->load(), 0);
}

TEST(VoiceSend, NothingLeavesOnceTheSessionIsOver) {
  RelaySocket relay;
  const auto connection = connection_to(relay);
  connection->cells.alive->store(false);
  crypto::send_state(*connection, 0);
  crypto::seal_and_send(*connection, crypto::kLeave, {});
  EXPECT_EQ(connection->sealer.counter(), 0u);
  connection->cells.alive->store(true);
  crypto::seal_and_send(*connection, crypto::kLeave, {});
  const auto first = relay.receive();
  ASSERT_TRUE(first);
  EXPECT_EQ(voice_wire::header(crypto::kLeave, kSession, 1), Bytes(first->begin(), first->begin() + 20));
}

TEST(VoiceSend, ConcurrentSendersNeverShareACounter) {
  RelaySocket relay;
  const auto connection = connection_to(relay);
  std::vector<std::thread> senders;
  for (int t = 0; t < 4; ++t) {
    senders.emplace_back([&] {
      for (int i = 0; i < 25; ++i) crypto::send_state(*connection, 0);
    });
  }
  for (auto& s : senders) s.join();
  std::set<std::uint64_t> counters;
  for (int i = 0; i < 100; ++i) {
    const auto datagram = relay.receive();
    ASSERT_TRUE(datagram);
    ASSERT_TRUE(voice_wire::open(kUp, voice_wire::kClientToServerPrefix, *datagram));
    std::uint64_t c = 0;
    for (int b = 12; b < 20; ++b) c = (c << 8) | (*datagram)[static_cast<std::size_t>(b)];
    counters.insert(c);
  }
  EXPECT_EQ(counters.size(), 100u);
  EXPECT_EQ(*counters.rbegin(), 100u);
}

// A receive thread on a launcher socket, with what reached the decoder.
class Receiver {
 public:
  explicit Receiver(RelaySocket& relay) {
    hooks_.members = members_;
    hooks_.deafened = [] { return false; };
    hooks_.set_status = [this](std::string text) {
      const std::lock_guard lock(mutex_);
      statuses_.push_back(std::move(text));
    };
    auto opener = crypto::RecvCipher::create(kDown);
    auto started = start_recv_thread(relay.launcher_socket(), std::move(*opener), cells_, hooks_);
    EXPECT_TRUE(started);
    thread_ = std::move(*started);
  }
  ~Receiver() { finish(); }

  // Clears `alive` and waits for the thread, which ends within its receive
  // time-out.
  void finish() {
    cells_.alive->store(false);
    if (thread_.valid()) thread_.wait();
  }
  bool ended() { return thread_.wait_for(0s) == std::future_status::ready; }

  LinkCells& cells() { return cells_; }
  std::vector<std::string> statuses() {
    const std::lock_guard lock(mutex_);
    return statuses_;
  }
  std::optional<std::uint32_t> expected_frame(const std::string& member) {
    const std::lock_guard lock(members_->mutex);
    auto it = members_->members.find(member);
    if (it == members_->members.end()) return std::nullopt;
    return it->second.expected_frame;
  }
  std::size_t member_count() {
    const std::lock_guard lock(members_->mutex);
    return members_->members.size();
  }

 private:
  LinkCells cells_;
  std::shared_ptr<MemberTable> members_ = std::make_shared<MemberTable>();
  PlaybackHooks hooks_;
  std::mutex mutex_;
  std::vector<std::string> statuses_;
  JoinHandle thread_;
};

Bytes member_audio(std::uint8_t id_fill, std::uint32_t frame, std::uint8_t flags, std::size_t opus_bytes) {
  Bytes payload(16, id_fill);
  for (int i = 0; i < 4; ++i) payload.push_back(static_cast<std::uint8_t>(frame >> (24 - 8 * i)));
  payload.push_back(flags);
  payload.insert(payload.end(), opus_bytes, 0xF8);
  return payload;
}

TEST(VoiceReceive, TimingRepliesUpdateTheCells) {
  RelaySocket relay;
  Receiver receiver(relay);
  LinkCells& cells = receiver.cells();

  // Before any state packet: no round trip, but heard.
  relay.send(crypto::kTiming, Bytes(17, 3));
  ASSERT_TRUE(eventually([&] { return cells.last_heard_ms->load() > 0; }));
  EXPECT_EQ(cells.rtt_ms->load(), -1);
  EXPECT_EQ(cells.others->load(), 3u);

  // A 52-byte reply carries no count: heard, the count stays.
  cells.last_heard_ms->store(0);
  cells.last_state_sent_ms->store(dori::clock::now_millis() - 40);
  relay.send(crypto::kTiming, Bytes(16, 9));
  ASSERT_TRUE(eventually([&] { return cells.last_heard_ms->load() > 0; }));
  EXPECT_EQ(cells.others->load(), 3u);
  EXPECT_GE(cells.rtt_ms->load(), 40);
  EXPECT_LT(cells.rtt_ms->load(), 40000);
}

TEST(VoiceReceive, MemberAudioNeedsItsWholeHeader) {
  RelaySocket relay;
  Receiver receiver(relay);
  const std::string other = "abababababababababababababababab";
  const Bytes short_audio = member_audio(0xAA, 41, 0, 0);
  relay.send(crypto::kMemberAudio, Bytes(short_audio.begin(), short_audio.end() - 1));
  relay.send(crypto::kMemberAudio, member_audio(0xAB, 9, 2, 0));  // 57 bytes: an empty Opus packet
  ASSERT_TRUE(eventually([&] { return receiver.expected_frame(other).has_value(); }));
  EXPECT_EQ(receiver.expected_frame(other), 10u);
  EXPECT_EQ(receiver.member_count(), 1u) << "the 56-byte packet reached the decoder";
}

TEST(VoiceReceive, TheEndOfTheSessionEndsTheThread) {
  struct Case {
    const char* name;
    std::string reason;
    std::string shown;
  };
  const Case cases[] = {
      {"empty", "", "Removed from voice chat"},
      {"a reason", "Kicked", "Kicked"},
      {"control characters and bad UTF-8", "Kick\x1b[2Jed\n\xff", "Kick[2Jed\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    RelaySocket relay;
    Receiver receiver(relay);
    relay.send(crypto::kEndOfSession, Bytes(c.reason.begin(), c.reason.end()));
    ASSERT_TRUE(eventually([&] { return receiver.ended(); })) << c.name;
    EXPECT_FALSE(receiver.cells().alive->load());
    EXPECT_EQ(receiver.statuses(), std::vector<std::string>{c.shown}) << c.name;
  }
}

// Each datagram names a member of its own: the members heard at the end
// are the datagrams taken.
TEST(VoiceReceive, DropsWhatIsNotFreshAndAuthentic) {
  RelaySocket relay;
  Receiver receiver(relay);
  const auto audio = [](std::uint64_t counter, std::uint8_t member) {
    return voice_wire::seal(kDown, voice_wire::kServerToClientPrefix,
                            voice_wire::header(crypto::kMemberAudio, kSession, counter), member_audio(member, 1, 0, 0));
  };
  const auto id = [](std::uint8_t member) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02x", member);
    std::string out;
    for (int i = 0; i < 16; ++i) out += digits;
    return out;
  };
  Bytes flipped = audio(5, 0x01);
  flipped[2] ^= 0x01;
  Bytes wrong_magic = voice_wire::seal(kDown, voice_wire::kServerToClientPrefix,
                                       voice_wire::header(crypto::kMemberAudio, kSession, 9, 0x52),
                                       member_audio(0x03, 1, 0, 0));
  Bytes wrong_key = voice_wire::seal(kUp, voice_wire::kServerToClientPrefix,
                                     voice_wire::header(crypto::kMemberAudio, kSession, 9), member_audio(0x04, 1, 0, 0));
  relay.send(flipped);           // the header is the associated data
  relay.send(audio(0, 0x02));    // counter 0
  relay.send(wrong_magic);
  relay.send(wrong_key);
  relay.send(Bytes(35, 0x51));   // short
  relay.send(audio(5, 0x11));    // genuine, although a forgery of its counter came first
  relay.send(audio(5, 0x05));    // the counter again
  relay.send(audio(4, 0x12));    // late but new
  relay.send(audio(200, 0x13));
  relay.send(audio(72, 0x06));   // 128 behind: too old
  relay.send(audio(73, 0x14));   // 127 behind
  relay.send(audio(1000, 0x15));
  relay.send(audio(200, 0x07));  // now too old
  relay.send(audio(1001, 0x16));
  ASSERT_TRUE(eventually([&] { return receiver.expected_frame(id(0x16)).has_value(); }));
  EXPECT_EQ(receiver.member_count(), 6u);
  for (std::uint8_t taken : {0x11, 0x12, 0x13, 0x14, 0x15, 0x16}) {
    EXPECT_TRUE(receiver.expected_frame(id(taken))) << int(taken);
  }
}

TEST(VoiceEndReason, LosesControlCharactersAndStopsAt200Characters) {
  std::string accents;
  for (int i = 0; i < 60; ++i) accents += "\xC3\xA9";
  std::string fifty_accents;
  for (int i = 0; i < 50; ++i) fifty_accents += "\xC3\xA9";
  EXPECT_EQ(shown_reason(std::string(150, 'x') + accents), std::string(150, 'x') + fifty_accents);
  EXPECT_EQ(shown_reason(std::string(150, '\n') + "ok"), "ok");
  EXPECT_EQ(shown_reason("a\tb\x7f" "c\xC2\x85" "d\xC2\xA0"), "abcd\xC2\xA0");
  EXPECT_EQ(shown_reason(""), "");
}

TEST(VoiceSocket, ConnectsToTheRelaysFamily) {
  for (const char* host : {"127.0.0.1", "localhost"}) {
    RelaySocket relay;
    auto fd = connect_udp(host, relay.port(), 50ms);
    ASSERT_TRUE(fd) << host << ": " << fd.error().text();
    sockaddr_storage local{};
    socklen_t size = sizeof local;
    ::getsockname(fd->get(), reinterpret_cast<sockaddr*>(&local), &size);
    EXPECT_EQ(local.ss_family, AF_INET) << host;
    const std::uint8_t ping[] = {1};
    ASSERT_EQ(::send(fd->get(), ping, 1, 0), 1);
    EXPECT_TRUE(relay.receive()) << host;

    auto copy = duplicate(*fd);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->get(), fd->get());
    EXPECT_EQ(::fcntl(copy->get(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    EXPECT_EQ(::fcntl(fd->get(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
  }
}

}  // namespace
}  // namespace dori_net::voice::connection
