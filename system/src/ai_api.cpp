/*
 * Picks a loopback TCP port that can be listened on and supplies an access token kept in the
 * settings file. pick_port probes a port by really binding and listening, then closes the socket
 * again, so the result is a snapshot and the caller still opens its own. access_token returns the
 * stored token while it is long enough; otherwise it makes a random one and stores it.
 */
#include "dori/system/ai_api.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/random.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <mutex>

#include "dori/core/env.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/unique_fd.hpp"

namespace dori_system::ai_api {
namespace {

constexpr std::uint32_t kPortsTried = 40;
constexpr std::size_t kTokenBytes = 24;
constexpr std::size_t kMinTokenLength = 32;

bool can_listen(std::uint16_t port) {
  dori::UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket) return false;
  // As the game's own server socket does: a port whose old connections wait
  // out TIME_WAIT is still free to listen on.
  const int on = 1;
  if (::setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return ::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
         ::listen(socket.get(), 1) == 0;
}

// Loops because getrandom can be interrupted by a signal or deliver fewer bytes than asked for.
// Each byte becomes two hex digits (0xA7 gives "a7"), so 24 bytes make 48 characters, above
// kMinTokenLength.
dori::Result<std::string> random_token() {
  std::array<unsigned char, kTokenBytes> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t n = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      dori::Error failure = dori::Error::from_errno();
      failure.message = "no random numbers: " + failure.message;
      return failure;
    }
    filled += static_cast<std::size_t>(n);
  }
  constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (unsigned char b : bytes) {
    token += kHex[b >> 4];
    token += kHex[b & 0xF];
  }
  return token;
}

}  // namespace

// The bound itself is not tried: base 65520 probes 65520 to 65534. When no probe succeeds the
// first port is returned all the same, so a result is no proof that the port is free.
std::uint16_t pick_port(std::uint16_t base_port) {
  const std::uint32_t first = base_port == 0 ? kDefaultPort : base_port;
  const std::uint32_t bound = std::min<std::uint32_t>(first + kPortsTried, 65535);
  for (std::uint32_t port = first; port < bound; ++port) {
    if (can_listen(static_cast<std::uint16_t>(port))) return static_cast<std::uint16_t>(port);
  }
  return static_cast<std::uint16_t>(first);
}

dori::Result<std::string> access_token(const dori_core::Env& env) {
  static std::mutex token_lock;
  // Keeps two threads of this process from both finding no token and making one each.
  std::lock_guard lock(token_lock);
  auto settings = dori_core::settings::Settings::load(env.data_dir);
  if (settings.ai_token.size() >= kMinTokenLength) return settings.ai_token;
  auto fresh = random_token();
  if (!fresh) return fresh.error();
  std::string token;
  // Re-checked under the settings file's lock: another writer may have
  // stored one meanwhile.
  auto saved = dori_core::settings::Settings::modify(env.data_dir, [&](dori_core::settings::Settings& stored) {
    // The token handed out is the one that ends up stored, which may be another writer's and not
    // the fresh one.
    if (stored.ai_token.size() < kMinTokenLength) stored.ai_token = *fresh;
    token = stored.ai_token;
  });
  if (!saved) return saved.error();
  return token;
}

}  // namespace dori_system::ai_api
