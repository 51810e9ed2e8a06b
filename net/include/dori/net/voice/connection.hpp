#pragma once
// One joined voice session: its socket to the relay, its sealing state and
// the cells its receive thread shares with the control loop; the receive
// loop "dori-voice-net", and the decoding of the other members' audio into
// their playback queues.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "dori/clock.hpp"
#include "dori/net/voice/crypto.hpp"
#include "dori/result.hpp"
#include "dori/unique_fd.hpp"

struct OpusDecoder;

namespace dori_net::voice::connection {

// The values the receive thread shares with the session's other users, each
// a cell of its own: the thread holds these and not the connection.
struct LinkCells {
  std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
  // Other members in voice, from the timing replies.
  std::shared_ptr<std::atomic<std::uint32_t>> others = std::make_shared<std::atomic<std::uint32_t>>(0);
  // Wall-clock milliseconds of the last state packet sent; 0: none.
  std::shared_ptr<std::atomic<std::int64_t>> last_state_sent_ms = std::make_shared<std::atomic<std::int64_t>>(0);
  // The round trip of the last timing reply; -1: none yet.
  std::shared_ptr<std::atomic<std::int64_t>> rtt_ms = std::make_shared<std::atomic<std::int64_t>>(-1);
  // Wall-clock milliseconds of the last timing reply; 0: never.
  std::shared_ptr<std::atomic<std::int64_t>> last_heard_ms = std::make_shared<std::atomic<std::int64_t>>(0);
};

// Waits for a thread started detached to have finished its work.
using JoinHandle = std::future<void>;

struct VoiceConnection {
  VoiceConnection(crypto::SendCipher sealer_state, std::uint64_t keepalive, LinkCells link, dori::UniqueFd udp)
      : sealer(std::move(sealer_state)), keepalive_ms(keepalive), cells(std::move(link)), socket(std::move(udp)) {}

  std::mutex sealer_mutex;
  crypto::SendCipher sealer;  // under sealer_mutex
  const std::uint64_t keepalive_ms;
  std::mutex net_thread_mutex;
  std::optional<JoinHandle> net_thread;  // under net_thread_mutex; taken out when leaving
  const LinkCells cells;
  const dori::UniqueFd socket;  // connected to the relay
};

// One datagram from the relay, as the decoder takes it.
struct Audio {
  std::string member;  // the 16 id bytes as 32 lower-case hex digits
  std::vector<std::uint8_t> opus;  // may be empty
  std::uint32_t frame = 0;
  bool end = false;      // the sender's last packet of a talk spurt
  bool passed_on = false;  // flag bit 1, carried but not used
};
struct Ended {
  std::string reason;
};
using Incoming = std::variant<Audio, Ended>;

namespace detail {
struct DecoderFree {
  void operator()(OpusDecoder* decoder) const;
};
}  // namespace detail
using DecoderPtr = std::unique_ptr<OpusDecoder, detail::DecoderFree>;

// One member heard: their decoder and the samples waiting to be played.
struct MemberPlayback {
  std::deque<float> queue;  // 48 kHz mono, oldest first
  std::optional<std::uint32_t> expected_frame;
  dori::clock::SteadyTime last_heard;
  DecoderPtr decoder;
  bool playing = false;
};

// The members heard in this session, by member id.
struct MemberTable {
  std::mutex mutex;
  std::unordered_map<std::string, MemberPlayback> members;  // under mutex
};

inline constexpr std::size_t kMaxMembers = 16;
inline constexpr std::size_t kMaxReasonCharacters = 200;

// What the decoder reaches of the launcher: the member table, whether the
// user is deafened, and the one-line voice status.
struct PlaybackHooks {
  std::shared_ptr<MemberTable> members;
  std::function<bool()> deafened;
  std::function<void(std::string)> set_status;
};

// Decodes one member-audio packet into its member's queue (concealing up to
// three lost frames, dropping late ones) or shows the end-of-session reason.
// At most kMaxMembers members are kept; a packet of a further new member is
// dropped. Runs on the receive thread.
void play_member_audio(const PlaybackHooks& hooks, Incoming incoming);

// The end-of-session reason as shown: control characters removed, cut at
// kMaxReasonCharacters characters.
std::string shown_reason(std::string_view utf8);

// The receive thread's body: until `alive` is cleared, takes the relay's
// datagrams, drops what is not a fresh authentic packet, and hands member
// audio and the end of the session to the decoder; timing replies update the
// cells. `socket` is the thread's own copy of the session's socket.
void recv_loop(dori::UniqueFd socket, crypto::RecvCipher opener, LinkCells cells, PlaybackHooks hooks);

// Starts recv_loop on the thread "dori-voice-net".
dori::Result<JoinHandle> start_recv_thread(dori::UniqueFd socket, crypto::RecvCipher opener, LinkCells cells,
                                           PlaybackHooks hooks);

// A UDP socket bound to the wildcard address of the relay's family and
// connected to the first IPv4 address of `host` (else its first address),
// with `receive_timeout` on receives. "Can't find the voice server" when the
// name gives no address; an operating-system failure otherwise.
dori::Result<dori::UniqueFd> connect_udp(const std::string& host, std::uint16_t port,
                                         std::chrono::milliseconds receive_timeout);

// A second descriptor of the same socket (close-on-exec).
dori::Result<dori::UniqueFd> duplicate(const dori::UniqueFd& socket);

}  // namespace dori_net::voice::connection
