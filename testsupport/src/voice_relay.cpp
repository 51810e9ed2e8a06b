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
namespace voice_wire {
namespace {

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
  void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};

void put_be(std::uint8_t* out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * (bytes - 1 - i)));
}

std::uint64_t get_be(const std::uint8_t* in, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | in[i];
  return v;
}

// HKDF through the key-derivation interface of EVP_PKEY (the launcher
// uses EVP_KDF): both must give the same keys.
std::optional<Key> hkdf(const std::uint8_t* secret, std::size_t secret_size, const std::uint8_t* salt,
                        std::size_t salt_size, std::string_view label) {
  std::unique_ptr<EVP_PKEY_CTX, CtxFree> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr));
  Key out{};
  std::size_t size = out.size();
  if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 || EVP_PKEY_CTX_set_hkdf_md(ctx.get(), EVP_sha256()) != 1 ||
      EVP_PKEY_CTX_set1_hkdf_salt(ctx.get(), salt, static_cast<int>(salt_size)) != 1 ||
      EVP_PKEY_CTX_set1_hkdf_key(ctx.get(), secret, static_cast<int>(secret_size)) != 1 ||
      EVP_PKEY_CTX_add1_hkdf_info(ctx.get(), reinterpret_cast<const unsigned char*>(label.data()),
                                  static_cast<int>(label.size())) != 1 ||
      EVP_PKEY_derive(ctx.get(), out.data(), &size) != 1 || size != out.size()) {
    return std::nullopt;
  }
  return out;
}

}  // namespace

std::array<std::uint8_t, 12> nonce(std::uint32_t prefix, std::uint64_t counter) {
  std::array<std::uint8_t, 12> n{};
  put_be(n.data(), prefix, 4);
  put_be(n.data() + 4, counter, 8);
  return n;
}

Bytes header(std::uint8_t type, std::uint64_t session, std::uint64_t counter, std::uint8_t magic,
             std::uint8_t version) {
  Bytes h(20);
  h[0] = magic;
  h[1] = version;
  h[2] = type;
  h[3] = 0;
  put_be(&h[4], session, 8);
  put_be(&h[12], counter, 8);
  return h;
}

Bytes seal(const Key& key, std::uint32_t prefix, const Bytes& head, const Bytes& payload) {
  const std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
  const auto iv = nonce(prefix, get_be(&head[12], 8));
  Bytes out = head;
  out.resize(head.size() + payload.size() + 16);
  int len = 0;
  if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), iv.data()) != 1 ||
      EVP_EncryptUpdate(ctx.get(), nullptr, &len, head.data(), static_cast<int>(head.size())) != 1 ||
      (!payload.empty() && EVP_EncryptUpdate(ctx.get(), out.data() + head.size(), &len, payload.data(),
                                             static_cast<int>(payload.size())) != 1) ||
      EVP_EncryptFinal_ex(ctx.get(), out.data(), &len) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, 16, out.data() + out.size() - 16) != 1) {
    throw std::runtime_error("the cipher library failed to seal");
  }
  return out;
}

std::optional<Bytes> open_with_nonce(const Key& key, const std::array<std::uint8_t, 12>& iv, const Bytes& packet) {
  if (packet.size() < 36) return std::nullopt;
  const std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
  Bytes plain(packet.size() - 36);
  Bytes tag(packet.end() - 16, packet.end());
  int len = 0;
  EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), iv.data());
  EVP_DecryptUpdate(ctx.get(), nullptr, &len, packet.data(), 20);
  if (!plain.empty()) {
    EVP_DecryptUpdate(ctx.get(), plain.data(), &len, packet.data() + 20, static_cast<int>(plain.size()));
  }
  EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, 16, tag.data());
  std::uint8_t scratch[16];
  if (EVP_DecryptFinal_ex(ctx.get(), scratch, &len) != 1) return std::nullopt;
  return plain;
}

std::optional<Bytes> open(const Key& key, std::uint32_t prefix, const Bytes& packet) {
  if (packet.size() < 36) return std::nullopt;
  return open_with_nonce(key, nonce(prefix, get_be(&packet[12], 8)), packet);
}

std::optional<Keys> derive(const Key& relay_private, const Bytes& client_public, std::uint64_t session) {
  if (client_public.size() != 32) return std::nullopt;
  const std::unique_ptr<EVP_PKEY, CtxFree> own(
      EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, relay_private.data(), relay_private.size()));
  const std::unique_ptr<EVP_PKEY, CtxFree> peer(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, client_public.data(), client_public.size()));
  if (!own || !peer) return std::nullopt;
  const std::unique_ptr<EVP_PKEY_CTX, CtxFree> ctx(EVP_PKEY_CTX_new(own.get(), nullptr));
  Key secret{};
  std::size_t size = secret.size();
  if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 || EVP_PKEY_derive_set_peer(ctx.get(), peer.get()) != 1 ||
      EVP_PKEY_derive(ctx.get(), secret.data(), &size) != 1) {
    return std::nullopt;
  }
  std::uint8_t salt[8];
  put_be(salt, session, 8);
  auto c2s = hkdf(secret.data(), secret.size(), salt, sizeof salt, "dori-voice c2s v1");
  auto s2c = hkdf(secret.data(), secret.size(), salt, sizeof salt, "dori-voice s2c v1");
  if (!c2s || !s2c) return std::nullopt;
  return Keys{*c2s, *s2c};
}

std::string base64(const Bytes& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

}  // namespace voice_wire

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
  limit.tv_sec = static_cast<time_t>(receive_timeout.count() / 1000);
  limit.tv_usec = static_cast<suseconds_t>(receive_timeout.count() % 1000 * 1000);
  ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
}

LoopbackUdp::~LoopbackUdp() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<Bytes> LoopbackUdp::receive(void* from) const {
  Bytes buffer(2048);
  sockaddr_in sender{};
  socklen_t size = sizeof sender;
  const ssize_t got =
      ::recvfrom(fd_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&sender), &size);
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
  for (std::size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) --size;
  out.resize(size);
  return out;
}

std::string bearer_of(const RecordedRequest& request) {
  const std::string auth = request.header("Authorization");
  return auth.rfind("Bearer ", 0) == 0 ? auth.substr(7) : auth;
}

}  // namespace

struct VoiceRelay::Impl {
  struct Session {
    std::uint64_t number = 0;
    voice_wire::Keys keys;
    std::array<std::uint8_t, 16> member{};
    std::optional<sockaddr_in> address;
    std::uint64_t sent = 0;  // counter of the last packet sealed for it
    bool left = false;
    std::chrono::steady_clock::time_point spoke{};
  };

  FixtureServer& server;
  std::uint64_t keepalive_ms;
  voice_wire::Key private_key{};
  Bytes public_key;
  LoopbackUdp socket{std::chrono::milliseconds(20)};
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

    thread = std::thread([this] { serve(); });
  }

  ~Impl() { halt(); }

  void halt() {
    running = false;
    if (thread.joinable()) thread.join();
  }

  Reply join(const RecordedRequest& request) {
    const auto body = nlohmann::json::parse(request.body, nullptr, false);
    const auto key = body.is_object() && body.contains("key") && body["key"].is_string()
                         ? decode_base64(body["key"].get<std::string>())
                         : std::nullopt;
    const std::lock_guard lock(mutex);
    const std::uint64_t number = kFirstSession + sessions.size() + 1;
    joins.push_back({request.body, bearer_of(request), number, dori::clock::steady_now()});
    std::optional<voice_wire::Keys> keys = key ? voice_wire::derive(private_key, *key, number) : std::nullopt;
    if (!keys) return Reply::json(R"({"error":"Bad key"})", 400);
    Session session;
    session.number = number;
    session.keys = *keys;
    for (std::size_t i = 0; i < 8; ++i) session.member[i] = static_cast<std::uint8_t>(0xA0 + i);
    for (std::size_t i = 0; i < 8; ++i) session.member[8 + i] = static_cast<std::uint8_t>(number >> (56 - 8 * i));
    sessions.push_back(session);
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
      if (!sessions[i].left && now - sessions[i].spoke < kSpeakingWindow) ids.push_back(member_hex(i));
    }
    return Reply::json(nlohmann::json{{"speaking", ids}}.dump());
  }

  std::string member_hex(std::size_t index) const {
    std::string out;
    char digits[3];
    for (std::uint8_t b : sessions.at(index).member) {
      std::snprintf(digits, sizeof digits, "%02x", b);
      out += digits;
    }
    return out;
  }

  Session* find(std::uint64_t number) {
    for (Session& s : sessions)
      if (s.number == number) return &s;
    return nullptr;
  }

  void transmit(const sockaddr_in& to, const Bytes& datagram) { socket.send_to(&to, datagram); }

  // Seals and sends under the lock, with the fault waiting for it.
  void send_locked(Session& session, std::uint8_t type, const Bytes& payload) {
    if (!session.address) return;
    Bytes packet = voice_wire::seal(session.keys.server_to_client, voice_wire::kServerToClientPrefix,
                                    voice_wire::header(type, session.number, ++session.sent), payload);
    const sockaddr_in to = *session.address;
    std::optional<Fault> fault;
    if (!faults.empty()) {
      fault = faults.front();
      faults.pop_front();
    }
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
        case Fault::Reorder:
          held.emplace_back(to, packet);
          break;
        case Fault::Replay:
          transmit(to, packet);
          held.emplace_back(to, packet);
          break;
        case Fault::FlipHeaderBit:
          packet[4] ^= 0x01;
          transmit(to, packet);
          break;
      }
    }
    for (const auto& [address, datagram] : earlier) transmit(address, datagram);
  }

  void handle(const Bytes& datagram, const sockaddr_in& from) {
    const std::lock_guard lock(mutex);
    Session* session = datagram.size() >= 36 ? find(voice_wire::get_be(&datagram[4], 8)) : nullptr;
    std::optional<Bytes> plain =
        session ? voice_wire::open(session->keys.client_to_server, voice_wire::kClientToServerPrefix, datagram)
                : std::nullopt;
    if (!plain) {
      ++rejected;
      return;
    }
    session->address = from;
    packets.push_back({session->number, datagram[2], voice_wire::get_be(&datagram[12], 8), datagram.size(), *plain});
    if (silent) return;
    switch (datagram[2]) {
      case 1: {
        session->spoke = std::chrono::steady_clock::now();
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
          for (const Session& other : sessions) count += (&other != session && !other.left && other.address) ? 1 : 0;
        }
        Bytes timing(17, 0);
        timing[16] = count;
        send_locked(*session, 130, timing);
        break;
      }
      case 3:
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
  impl_->faults.insert(impl_->faults.end(), packets, fault);
}

void VoiceRelay::send(std::size_t index, std::uint8_t type, const Bytes& payload) {
  const std::lock_guard lock(impl_->mutex);
  impl_->send_locked(impl_->sessions.at(index), type, payload);
}

void VoiceRelay::end_session(std::size_t index, const std::string& reason) {
  send(index, 131, Bytes(reason.begin(), reason.end()));
}

void VoiceRelay::stop() { impl_->halt(); }

}  // namespace dori::testsupport
