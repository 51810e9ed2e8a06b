/*
 * Runs a voice relay for tests: joins come in through routes on a FixtureServer, voice through a
 * loopback UDP socket. A join derives a session's keys and returns the relay's key and port; a
 * receiving thread then opens, records and forwards or answers datagrams. A session has no address
 * until its first valid packet, and nothing is sent to it before that. The routes, the thread and
 * the test share state under one mutex. The FixtureServer must outlive the relay, whose destructor
 * replaces two routes on it.
 */
#include "dori/testsupport/voice_relay.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>


namespace dori::testsupport {
using voice_wire::Bytes;

LoopbackUdp::LoopbackUdp(std::chrono::milliseconds receive_timeout)
    : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof local;
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &size) != 0) {
    throw std::runtime_error("no loopback UDP socket");
  }
  port_ = ntohs(local.sin_port);
  timeval limit{};
  // The timeout is split into seconds and microseconds: 1500 ms gives 1 and 500000. Zero would
  // make receive() wait without limit.
  limit.tv_sec = static_cast<time_t>(receive_timeout.count() / 1000);
  limit.tv_usec = static_cast<suseconds_t>(receive_timeout.count() % 1000 * 1000);
  ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
}

LoopbackUdp::~LoopbackUdp() {
  if (fd_ >= 0) ::close(fd_);
}

// A non-null from must point to a sockaddr_in; it is filled only when a datagram arrived.
std::optional<Bytes> LoopbackUdp::receive(void* from) const {
  // A longer datagram is cut to this size.
  Bytes buffer(2048);
  sockaddr_in sender{};
  socklen_t size = sizeof sender;
  const ssize_t got =
      ::recvfrom(fd_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&sender), &size);
  // Zero is a valid empty datagram, so only a negative result counts as a timeout or an error.
  if (got < 0) return std::nullopt;
  buffer.resize(static_cast<std::size_t>(got));
  if (from != nullptr) *static_cast<sockaddr_in*>(from) = sender;
  return buffer;
}

void LoopbackUdp::send_to(const void* to, const Bytes& datagram) const {
  ::sendto(fd_, datagram.data(), datagram.size(), 0, static_cast<const sockaddr*>(to), sizeof(sockaddr_in));
}

namespace {

constexpr std::uint64_t kFirstSession = 0xD0A1000000000000ULL;
constexpr auto kSpeakingWindow = std::chrono::milliseconds(500);

std::optional<Bytes> decode_base64(const std::string& text) {
  if (text.size() % 4 != 0) return std::nullopt;
  Bytes out(text.size() / 4 * 3);
  const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  std::size_t size = static_cast<std::size_t>(n);
  // EVP_DecodeBlock counts padding as zero bytes, so one byte is taken off for each '=': "AQ=="
  // decodes to 3 bytes, of which 1 is kept.
  for (std::size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) --size;
  out.resize(size);
  return out;
}

std::string bearer_of(const RecordedRequest& request) {
  const std::string auth = request.header("Authorization");
  // A value without the prefix is returned whole, so it still shows up in the recorded join.
  return auth.rfind("Bearer ", 0) == 0 ? auth.substr(7) : auth;
}

}  // namespace

struct VoiceRelay::Impl {
  struct Session {
    std::uint64_t number = 0;
    voice_wire::Keys keys;
    std::array<std::uint8_t, 16> member{};
    // Set from each packet that opens, so replies follow a client whose port changes.
    std::optional<sockaddr_in> address;
    std::uint64_t sent = 0;  // counter of the last packet sealed for it
    bool left = false;
    std::chrono::steady_clock::time_point spoke{};
  };

  FixtureServer& server;
  std::uint64_t keepalive_ms;
  voice_wire::Key private_key{};
  Bytes public_key;
  // The short timeout bounds how long the thread takes to notice that running is false.
  LoopbackUdp socket{std::chrono::milliseconds(20)};
  // Members are initialised in order of declaration, so this must stay below the socket.
  std::uint16_t port = socket.port();
  std::thread thread;
  std::atomic<bool> running{true};

  mutable std::mutex mutex;
  std::vector<Session> sessions;
  std::vector<Join> joins;
  std::vector<Packet> packets;
  std::size_t rejected = 0;
  bool silent = false;
  std::optional<std::uint8_t> others;
  std::deque<Fault> faults;
  std::vector<std::pair<sockaddr_in, Bytes>> held;  // sent after the next packet

  Impl(FixtureServer& s, std::uint64_t keepalive) : server(s), keepalive_ms(keepalive) {
    const std::unique_ptr<EVP_PKEY_CTX, voice_wire::CtxFree> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_X25519, nullptr));
    EVP_PKEY* raw = nullptr;
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &raw) != 1) {
      throw std::runtime_error("no X25519 key for the relay");
    }
    const std::unique_ptr<EVP_PKEY, voice_wire::CtxFree> key(raw);
    std::size_t size = private_key.size();
    EVP_PKEY_get_raw_private_key(key.get(), private_key.data(), &size);
    public_key.resize(32);
    size = public_key.size();
    EVP_PKEY_get_raw_public_key(key.get(), public_key.data(), &size);

    // Started in the body, when the keys and the members declared after the thread, such as the
    // mutex, are ready.
    thread = std::thread([this] { serve(); });
  }

  ~Impl() { halt(); }

  // Can be called twice: after stop(), the destructor finds nothing left to join. It must not be
  // called with the mutex held, since the thread may be waiting for it in handle().
  void halt() {
    running = false;
    if (thread.joinable()) thread.join();
  }

  Reply join(const RecordedRequest& request) {
    // With exceptions turned off, a malformed body gives a value that is not an object, so it ends
    // in the 400 below like a missing key.
    const auto body = nlohmann::json::parse(request.body, nullptr, false);
    const auto key = body.is_object() && body.contains("key") && body["key"].is_string()
                         ? decode_base64(body["key"].get<std::string>())
                         : std::nullopt;
    const std::lock_guard lock(mutex);
    // Sessions are never erased, so numbers stay unique. A refused join adds no session, so the
    // next join gets the same number.
    const std::uint64_t number = kFirstSession + sessions.size() + 1;
    // Recorded before the key is checked, so joins() includes refused ones.
    joins.push_back({request.body, bearer_of(request), number, dori::clock::steady_now()});
    std::optional<voice_wire::Keys> keys = key ? voice_wire::derive(private_key, *key, number) : std::nullopt;
    if (!keys) return Reply::json(R"({"error":"Bad key"})", 400);
    Session session;
    session.number = number;
    session.keys = *keys;
    // The member id is A0 to A7 followed by the session number, high byte first, so the first
    // session's id ends in 01.
    for (std::size_t i = 0; i < 8; ++i) session.member[i] = static_cast<std::uint8_t>(0xA0 + i);
    for (std::size_t i = 0; i < 8; ++i) session.member[8 + i] = static_cast<std::uint8_t>(number >> (56 - 8 * i));
    sessions.push_back(session);
    // Sixteen digits and the terminator fill this exactly.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(number));
    nlohmann::json reply = {{"session", hex},
                            {"key", voice_wire::base64(public_key)},
                            {"host", "127.0.0.1"},
                            {"port", port},
                            {"keepalive", keepalive_ms}};
    return Reply::json(reply.dump());
  }

  Reply speaking() {
    const std::lock_guard lock(mutex);
    nlohmann::json ids = nlohmann::json::array();
    const auto now = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < sessions.size(); ++i) {
      // Someone who has left is dropped at once, even if they spoke within the window.
      if (!sessions[i].left && now - sessions[i].spoke < kSpeakingWindow) ids.push_back(member_hex(i));
    }
    return Reply::json(nlohmann::json{{"speaking", ids}}.dump());
  }

  // Takes no lock itself: callers already hold the mutex, which can't be locked twice by one
  // thread. An index without a session throws.
  std::string member_hex(std::size_t index) const {
    std::string out;
    char digits[3];
    for (std::uint8_t b : sessions.at(index).member) {
      std::snprintf(digits, sizeof digits, "%02x", b);
      out += digits;
    }
    return out;
  }

  // The pointer is valid only while the lock is held, because a join can grow the vector and move
  // its sessions.
  Session* find(std::uint64_t number) {
    for (Session& s : sessions)
      if (s.number == number) return &s;
    return nullptr;
  }

  void transmit(const sockaddr_in& to, const Bytes& datagram) { socket.send_to(&to, datagram); }

  // Seals and sends under the lock, with the fault waiting for it.
  void send_locked(Session& session, std::uint8_t type, const Bytes& payload) {
    if (!session.address) return;
    // The counter goes up before sealing, so the first packet carries 1. A dropped packet uses up
    // its number too, leaving a gap as a real loss would.
    Bytes packet = voice_wire::seal(session.keys.server_to_client, voice_wire::kServerToClientPrefix,
                                    voice_wire::header(type, session.number, ++session.sent), payload);
    const sockaddr_in to = *session.address;
    std::optional<Fault> fault;
    // Each packet sent uses up one fault, whichever session it goes to.
    if (!faults.empty()) {
      fault = faults.front();
      faults.pop_front();
    }
    // Earlier held packets are taken out first, so one held during this call waits for the next
    // send instead of leaving at the end of this one.
    auto earlier = std::move(held);
    held.clear();
    if (!fault) {
      transmit(to, packet);
    } else {
      switch (*fault) {
        case Fault::Drop:
          break;
        case Fault::Duplicate:
          transmit(to, packet);
          transmit(to, packet);
          break;
        // If packet 1 is reordered and packet 2 has no fault, 2 arrives first and then 1.
        case Fault::Reorder:
          held.emplace_back(to, packet);
          break;
        // If packet 1 is replayed and packet 2 has no fault, the order is 1, 2, 1.
        case Fault::Replay:
          transmit(to, packet);
          held.emplace_back(to, packet);
          break;
        case Fault::FlipHeaderBit:
          // Flipped after sealing, so the packet differs from what was sealed.
          packet[4] ^= 0x01;
          transmit(to, packet);
          break;
      }
    }
    // Each held datagram goes to its own address, which may be another session's, and it goes even
    // if the current packet was dropped.
    for (const auto& [address, datagram] : earlier) transmit(address, datagram);
  }

  void handle(const Bytes& datagram, const sockaddr_in& from) {
    const std::lock_guard lock(mutex);
    // The type is at byte 2, the session number at bytes 4 to 11 and the counter at 12 to 19. The
    // length check comes first so that these reads stay inside the datagram.
    Session* session = datagram.size() >= 36 ? find(voice_wire::get_be(&datagram[4], 8)) : nullptr;
    std::optional<Bytes> plain =
        session ? voice_wire::open(session->keys.client_to_server, voice_wire::kClientToServerPrefix, datagram)
                : std::nullopt;
    // Too short, unknown session and failed opening are counted alike, and none of them touches a
    // session.
    if (!plain) {
      ++rejected;
      return;
    }
    // Taken only after the packet has opened, so a stray datagram doesn't divert the session's
    // replies.
    session->address = from;
    packets.push_back({session->number, datagram[2], voice_wire::get_be(&datagram[12], 8), datagram.size(), *plain});
    // A silent relay still records packets and learns addresses, but it neither answers nor
    // forwards, and it doesn't mark a session as left.
    if (silent) return;
    switch (datagram[2]) {
      case 1: {
        session->spoke = std::chrono::steady_clock::now();
        // The speaker's 16 id bytes go in front of the voice data, and the whole is sealed anew
        // with each receiver's own key.
        Bytes forwarded(session->member.begin(), session->member.end());
        forwarded.insert(forwarded.end(), plain->begin(), plain->end());
        for (Session& other : sessions) {
          if (&other != session && !other.left) send_locked(other, 129, forwarded);
        }
        break;
      }
      case 2: {
        std::uint8_t count = 0;
        if (others) {
          count = *others;
        } else {
          // Without an override, a session counts once it has sent a valid packet and until it
          // leaves.
          for (const Session& other : sessions) count += (&other != session && !other.left && other.address) ? 1 : 0;
        }
        // The first 16 bytes stay zero and the last one carries the count.
        Bytes timing(17, 0);
        timing[16] = count;
        send_locked(*session, 130, timing);
        break;
      }
      case 3:
        // The session stays in the list, because indexes and new session numbers depend on its
        // size and order.
        session->left = true;
        break;
      default:
        break;
    }
  }

  void serve() {
    while (running) {
      sockaddr_in from{};
      if (auto datagram = socket.receive(&from)) handle(*datagram, from);
    }
  }
};

VoiceRelay::VoiceRelay(FixtureServer& server, std::uint64_t keepalive_ms)
    : impl_(std::make_unique<Impl>(server, keepalive_ms)) {
  Impl* impl = impl_.get();
  // These handlers keep a bare pointer to the Impl, so the destructor must replace both routes
  // before the Impl goes. The leave answer holds no pointer and can stay.
  server.route("POST", "/v1/voice/join", [impl](const RecordedRequest& request) { return impl->join(request); });
  server.route("POST", "/v1/voice/leave", Reply::json(R"({"ok":true})"));
  server.route("GET", "/v1/voice/party", [impl](const RecordedRequest&) { return impl->speaking(); });
}

VoiceRelay::~VoiceRelay() {
  // The routes outlive the relay on its server: they answer as if it were gone.
  impl_->server.route("POST", "/v1/voice/join", Reply::json(R"({"error":"The voice relay is down"})", 503));
  impl_->server.route("GET", "/v1/voice/party", Reply::json(R"({"speaking":[]})"));
}

Reply VoiceRelay::join(const RecordedRequest& request) { return impl_->join(request); }

std::uint16_t VoiceRelay::udp_port() const { return impl_->port; }
// Filled in the constructor and not changed afterwards, so it is read without the lock.
const Bytes& VoiceRelay::public_key() const { return impl_->public_key; }

std::vector<VoiceRelay::Join> VoiceRelay::joins() const {
  const std::lock_guard lock(impl_->mutex);
  return impl_->joins;
}

std::vector<VoiceRelay::Packet> VoiceRelay::packets() const {
  const std::lock_guard lock(impl_->mutex);
  return impl_->packets;
}

std::size_t VoiceRelay::count(std::uint8_t type) const {
  const std::lock_guard lock(impl_->mutex);
  return static_cast<std::size_t>(
      std::count_if(impl_->packets.begin(), impl_->packets.end(), [type](const Packet& p) { return p.type == type; }));
}

std::size_t VoiceRelay::rejected() const {
  const std::lock_guard lock(impl_->mutex);
  return impl_->rejected;
}

std::string VoiceRelay::member_hex(std::size_t index) const {
  const std::lock_guard lock(impl_->mutex);
  return impl_->member_hex(index);
}

void VoiceRelay::set_silent(bool silent) {
  const std::lock_guard lock(impl_->mutex);
  impl_->silent = silent;
}

// Only later joins are told the new value.
void VoiceRelay::set_keepalive(std::uint64_t keepalive_ms) {
  const std::lock_guard lock(impl_->mutex);
  impl_->keepalive_ms = keepalive_ms;
}

void VoiceRelay::set_others(std::optional<std::uint8_t> others) {
  const std::lock_guard lock(impl_->mutex);
  impl_->others = others;
}

void VoiceRelay::fault_next(Fault fault, std::size_t packets) {
  const std::lock_guard lock(impl_->mutex);
  // Faults queue up in order: two drops followed by one replay affect the next three packets the
  // relay sends.
  impl_->faults.insert(impl_->faults.end(), packets, fault);
}

// Throws for an index without a session, and sends nothing if that session has no address yet.
void VoiceRelay::send(std::size_t index, std::uint8_t type, const Bytes& payload) {
  const std::lock_guard lock(impl_->mutex);
  impl_->send_locked(impl_->sessions.at(index), type, payload);
}

void VoiceRelay::end_session(std::size_t index, const std::string& reason) {
  // The session is not marked as left, so it still receives forwarded voice and counts among the
  // others.
  send(index, 131, Bytes(reason.begin(), reason.end()));
}

// Ends only the receiving thread: the routes still answer, and send() still works because the
// socket stays open.
void VoiceRelay::stop() { impl_->halt(); }

}  // namespace dori::testsupport
