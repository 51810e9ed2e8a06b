/*
 * Sets up the UDP link to the voice server and runs the thread that listens on it. `connect_udp`
 * makes the socket, and `start_recv_thread` gives a socket and the receive cipher to a thread of
 * their own. There `recv_loop` opens each datagram and `dispatch` acts on it, passing audio to the
 * playback code and writing timings to the shared cells. The loop runs while the `alive` cell is
 * true; an end-of-session packet clears it, and so can any other holder of the cell.
 */
#include "dori/net/voice/connection.hpp"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <array>

#include "dori/thread.hpp"
#include "dori/utf8.hpp"

namespace dori_net::voice::connection {
namespace {

constexpr std::size_t kReceiveBuffer = 2048;
constexpr std::size_t kMemberIdSize = 16;

std::string hex_id(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0x0F]);
  }
  return out;
}

// Big-endian: the bytes 00 00 01 02 give 258.
std::uint32_t get_u32(const std::uint8_t* in) {
  return (std::uint32_t{in[0]} << 24) | (std::uint32_t{in[1]} << 16) | (std::uint32_t{in[2]} << 8) | in[3];
}

// Runs on the receive thread, with packets that `RecvCipher::open` has already authenticated.
// Unknown types are ignored.
void dispatch(const crypto::Opened& packet, const LinkCells& cells, const PlaybackHooks& hooks) {
  const std::vector<std::uint8_t>& plain = packet.payload;
  switch (packet.type) {
    case crypto::kMemberAudio: {
      // Id, frame number and flags come first; the Opus packet may be empty.
      if (plain.size() < kMemberIdSize + 5) return;
      // Bytes 0 to 15 are the member id, 16 to 19 the frame number, 20 the flags, and the rest is
      // Opus. A payload of exactly 21 bytes therefore has no Opus data.
      Audio audio;
      audio.member = hex_id({plain.data(), kMemberIdSize});
      audio.frame = get_u32(&plain[kMemberIdSize]);
      const std::uint8_t flags = plain[kMemberIdSize + 4];
      audio.end = (flags & 1u) != 0;
      audio.passed_on = (flags & 2u) != 0;
      audio.opus.assign(plain.begin() + kMemberIdSize + 5, plain.end());
      play_member_audio(hooks, std::move(audio));
      return;
    }
    case crypto::kTiming: {
      const std::int64_t now = dori::clock::now_millis();
      if (plain.size() > 16) cells.others->store(plain[16]);
      // `send_state` stores the send time. Sent at 1000 and answered at 1040 gives 40 ms; -1 means
      // that no state has been sent yet.
      const std::int64_t sent = cells.last_state_sent_ms->load();
      cells.rtt_ms->store(sent < 1 ? -1 : now - sent);
      cells.last_heard_ms->store(now);
      return;
    }
    case crypto::kEndOfSession:
      cells.alive->store(false);
      play_member_audio(hooks, Ended{shown_reason(dori::utf8::lossy(
                                   {reinterpret_cast<const char*>(plain.data()), plain.size()}))});
      return;
    default:
      return;
  }
}

}  // namespace

// Drops control characters: below 0x20, 0x7F, and U+0080 to U+009F, which UTF-8 writes as C2 80 to
// C2 9F. Only kept characters count towards the limit, and the cut falls between whole characters.
// "a", newline, "b" becomes "ab".
std::string shown_reason(std::string_view utf8) {
  std::string out;
  std::size_t characters = 0;
  std::size_t i = 0;
  while (i < utf8.size() && characters < kMaxReasonCharacters) {
    const std::size_t end = dori::utf8::char_end(utf8, i + 1);
    const std::string_view character = utf8.substr(i, end - i);
    const auto first = static_cast<unsigned char>(character[0]);
    const bool c0 = first < 0x20 || first == 0x7F;
    const bool c1 = character.size() == 2 && first == 0xC2 && static_cast<unsigned char>(character[1]) < 0xA0;
    if (!c0 && !c1) {
      out.append(character);
      ++characters;
    }
    i = end;
  }
  return out;
}

// Needs a socket with a receive time-out, or a cleared `alive` goes unnoticed until the next
// datagram. A datagram over 2048 bytes is cut short by `recv`, so its tag no longer matches and
// `open` refuses it.
void recv_loop(dori::UniqueFd socket, crypto::RecvCipher opener, LinkCells cells, PlaybackHooks hooks) {
  std::array<std::uint8_t, kReceiveBuffer> buffer{};
  while (cells.alive->load()) {
    const ssize_t got = ::recv(socket.get(), buffer.data(), buffer.size(), 0);
    if (got <= 0) continue;  // the time-out, or an error: look at `alive` again
    if (auto packet = opener.open({buffer.data(), static_cast<std::size_t>(got)})) dispatch(*packet, cells, hooks);
  }
}

// The returned handle becomes ready when the thread's work is over. The thread is detached, so
// dropping the handle doesn't wait for it.
dori::Result<JoinHandle> start_recv_thread(dori::UniqueFd socket, crypto::RecvCipher opener, LinkCells cells,
                                           PlaybackHooks hooks) {
  auto done = std::make_shared<std::promise<void>>();
  JoinHandle handle = done->get_future();
  // std::function needs a copyable body: the moved-in parts sit in a shared box.
  struct Parts {
    dori::UniqueFd socket;
    crypto::RecvCipher opener;
    LinkCells cells;
    PlaybackHooks hooks;
  };
  auto parts = std::make_shared<Parts>(Parts{std::move(socket), std::move(opener), std::move(cells), std::move(hooks)});
  auto started = dori::thread::spawn_detached("dori-voice-net", [parts, done] {
    // Declared before the loop is called, so its destructor runs after `recv_loop` has returned
    // and released its socket and cipher. Whoever waits on the handle can rely on that.
    struct Finish {
      std::shared_ptr<std::promise<void>> done;
      ~Finish() { done->set_value(); }
    } finish{done};
    recv_loop(std::move(parts->socket), std::move(parts->opener), std::move(parts->cells), std::move(parts->hooks));
  });
  if (!started) return started.error();
  return handle;
}

// Takes the first IPv4 address, or the first result if there is none. The name lookup blocks the
// caller.
dori::Result<dori::UniqueFd> connect_udp(const std::string& host, std::uint16_t port,
                                         std::chrono::milliseconds receive_timeout) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr) {
    return dori::Error("Can't find the voice server");
  }
  // `chosen` points into this list, which must therefore outlive the `connect` below.
  const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> list(found, &::freeaddrinfo);
  const addrinfo* chosen = found;
  for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
    if (a->ai_family == AF_INET) {
      chosen = a;
      break;
    }
  }

  dori::UniqueFd fd(::socket(chosen->ai_family, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!fd) return dori::Error::from_errno();
  // The zeroed storage leaves the port at 0, so the kernel picks a free one.
  sockaddr_storage local{};
  socklen_t local_size = 0;
  if (chosen->ai_family == AF_INET6) {
    auto* any = reinterpret_cast<sockaddr_in6*>(&local);
    any->sin6_family = AF_INET6;
    any->sin6_addr = in6addr_any;
    local_size = sizeof(sockaddr_in6);
  } else {
    auto* any = reinterpret_cast<sockaddr_in*>(&local);
    any->sin_family = AF_INET;
    any->sin_addr.s_addr = htonl(INADDR_ANY);
    local_size = sizeof(sockaddr_in);
  }
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&local), local_size) != 0) return dori::Error::from_errno();
  // On UDP this sends nothing. It fixes the peer, so `send` needs no address and the kernel passes
  // on only datagrams from that peer.
  if (::connect(fd.get(), chosen->ai_addr, chosen->ai_addrlen) != 0) return dori::Error::from_errno();
  // 1500 ms becomes 1 s and 500000 µs. Zero would mean no time-out at all.
  timeval limit{};
  limit.tv_sec = static_cast<time_t>(receive_timeout.count() / 1000);
  limit.tv_usec = static_cast<suseconds_t>((receive_timeout.count() % 1000) * 1000);
  if (::setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0) return dori::Error::from_errno();
  return fd;
}

// Both descriptors refer to one socket and share its peer and time-out; closing one leaves the
// other usable.
dori::Result<dori::UniqueFd> duplicate(const dori::UniqueFd& socket) {
  dori::UniqueFd copy(::fcntl(socket.get(), F_DUPFD_CLOEXEC, 0));
  if (!copy) return dori::Error::from_errno();
  return copy;
}

}  // namespace dori_net::voice::connection
