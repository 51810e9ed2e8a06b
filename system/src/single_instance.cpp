#include "dori/system/single_instance.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>

#include "dori/core/files/files.hpp"
#include "dori/thread.hpp"
#include "dori/utf8.hpp"

namespace dori_system::single_instance {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kSecretBytes = 32;
constexpr std::size_t kSecretHexLength = kSecretBytes * 2;
constexpr std::size_t kMaxRequestBytes = 512;
constexpr std::chrono::milliseconds kReadTimeLimit{2000};
constexpr std::string_view kLaunchPrefix = "launch ";

struct Handlers {
  std::mutex mutex;
  std::shared_ptr<const std::function<void()>> show;
  std::shared_ptr<const std::function<void(const std::string&)>> launch;
};

Handlers& handlers() {
  static Handlers h;
  return h;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

// An unsigned 16-bit decimal number; a leading "+" is the only extra allowed.
std::optional<std::uint16_t> parse_port(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    if (value > 0xFFFF) return std::nullopt;
  }
  return static_cast<std::uint16_t>(value);
}

// 32 bytes from the system's random source as lower-case hex.
std::optional<std::string> random_secret() {
  std::array<unsigned char, kSecretBytes> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    ssize_t n = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    filled += static_cast<std::size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(kSecretHexLength);
  for (unsigned char b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 0x0F];
  }
  return out;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Writes the secret through a sibling file that is created owner-only, so the
// secret is never readable by anyone else, then renames it into place.
bool write_secret_file(const fs::path& path, std::string_view secret) {
  fs::path tmp = path;
  tmp += "." + std::to_string(::getpid()) + ".tmp";
  ::unlink(tmp.c_str());
  UniqueFd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd) return false;
  std::string_view rest = secret;
  while (!rest.empty()) {
    ssize_t n = ::write(fd.get(), rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::unlink(tmp.c_str());
      return false;
    }
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  fd.reset();
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

bool same_secret(std::string_view given, std::string_view expected) {
  if (given.size() != expected.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < given.size(); ++i)
    diff |= static_cast<unsigned char>(given[i] ^ expected[i]);
  return diff == 0;
}

// The secret file's text: the listener's port and the secret, in one write.
std::string published_text(std::uint16_t port, std::string_view secret) {
  return std::to_string(port) + " " + std::string(secret);
}

// The secret of the instance listening on `port`: the secret file must name
// that port, so that a port file left by an earlier instance never receives
// the secret of a later one.
std::optional<std::string> secret_for(const fs::path& data_dir, std::uint16_t port) {
  auto text = dori_core::files::read_file(data_dir / "launcher.secret");
  if (!text) return std::nullopt;
  std::string_view published = trim(*text);
  const std::size_t blank = published.find(' ');
  if (blank == std::string_view::npos || parse_port(published.substr(0, blank)) != port) return std::nullopt;
  std::string_view secret = published.substr(blank + 1);
  if (secret.empty()) return std::nullopt;
  return std::string(secret);
}

// Hands the request to the instance named by the port file; true when the
// whole line was sent. Whatever fails, the caller stops.
bool send_request(const fs::path& data_dir, std::string_view request) {
  auto port_text = dori_core::files::read_file(data_dir / "launcher.port");
  if (!port_text) return false;
  auto port = parse_port(trim(*port_text));
  if (!port) return false;
  auto secret = secret_for(data_dir, *port);
  if (!secret) return false;

  UniqueFd sock(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!sock) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(*port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int rc;
  do {
    rc = ::connect(sock.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return false;

  std::string line = std::move(*secret);
  line += ' ';
  line += request;
  line += '\n';
  return write_all(sock.get(), line);
}

// Reads "{secret} {request}" up to a line end, the end of the stream, the
// byte limit or the time limit. Nothing when the read fails or times out
// before anything arrived.
std::optional<std::string> read_request_bytes(int fd, std::size_t limit) {
  const auto deadline = std::chrono::steady_clock::now() + kReadTimeLimit;
  std::string buf;
  while (buf.size() < limit) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fd, POLLIN, 0};
    int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char chunk[kMaxRequestBytes + kSecretHexLength + 1];
    std::size_t want = std::min(limit - buf.size(), sizeof chunk);
    ssize_t n = ::recv(fd, chunk, want, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    buf.append(chunk, static_cast<std::size_t>(n));
    if (buf.find('\n') != std::string::npos) break;
  }
  if (buf.empty()) return std::nullopt;
  return buf;
}

void dispatch(const std::string& request) {
  std::shared_ptr<const std::function<void()>> show;
  std::shared_ptr<const std::function<void(const std::string&)>> launch;
  {
    Handlers& h = handlers();
    std::lock_guard lock(h.mutex);
    show = h.show;
    launch = h.launch;
  }
  if (request.size() >= kLaunchPrefix.size() && request.compare(0, kLaunchPrefix.size(), kLaunchPrefix) == 0) {
    std::string target(trim(std::string_view(request).substr(kLaunchPrefix.size())));
    if (launch && *launch) dori::thread::guard([&] { (*launch)(target); });
  } else if (show && *show) {
    dori::thread::guard([&] { (*show)(); });
  }
}

void serve(int fd, const std::string& secret) {
  auto bytes = read_request_bytes(fd, secret.size() + 1 + kMaxRequestBytes);
  if (!bytes || bytes->size() < secret.size()) return;
  std::string_view view = *bytes;
  if (!same_secret(view.substr(0, secret.size()), secret)) return;
  std::string_view rest = view.substr(secret.size());
  // A blank separates the request; the secret alone asks to show, as an
  // empty request does.
  if (!rest.empty() && rest.front() != ' ' && !trim(rest).empty()) return;
  std::string request = dori::utf8::lossy(rest.substr(std::min<std::size_t>(rest.size(), 1), kMaxRequestBytes));
  dispatch(std::string(trim(request)));
}

}  // namespace

void on_show(std::function<void()> handler) {
  auto next = handler ? std::make_shared<const std::function<void()>>(std::move(handler)) : nullptr;
  Handlers& h = handlers();
  std::lock_guard lock(h.mutex);
  h.show = std::move(next);
}

void on_launch(std::function<void(const std::string& target)> handler) {
  auto next = handler ? std::make_shared<const std::function<void(const std::string&)>>(std::move(handler)) : nullptr;
  Handlers& h = handlers();
  std::lock_guard lock(h.mutex);
  h.launch = std::move(next);
}

void listen(UniqueFd listener, std::string secret) {
  for (;;) {
    UniqueFd conn(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!conn) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    serve(conn.get(), secret);
  }
}

Acquired acquire(const fs::path& data_dir, std::string_view request) {
  for (const fs::path& dir : {data_dir, data_dir / "config", data_dir / "profiles", data_dir / "capes", data_dir / "logs"}) {
    if (!dori_core::files::create_dirs(dir)) return {};
  }

  UniqueFd file(::open((data_dir / "launcher.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
  if (!file) return {};

  // An open-file-description lock: it belongs to this descriptor, so closing
  // some other descriptor of the same file in this process cannot drop it.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  if (::fcntl(file.get(), F_OFD_SETLK, &lock) != 0) {
    if (errno == EACCES || errno == EAGAIN) {
      const bool delivered = send_request(data_dir, request);
      return Acquired{Next::Stop, std::nullopt, delivered};
    }
    return {};
  }

  UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!listener) return {};
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = 0;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listener.get(), SOMAXCONN) != 0)
    return {};
  socklen_t len = sizeof addr;
  if (::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&addr), &len) != 0) return {};
  // Published once the listener accepts: the secret together with its port
  // in one rename, then the port file that later starts look at first.
  const std::uint16_t port = ntohs(addr.sin_port);
  auto secret = random_secret();
  if (!secret || !write_secret_file(data_dir / "launcher.secret", published_text(port, *secret))) return {};
  if (!dori_core::files::write_atomic(data_dir / "launcher.port", std::to_string(port))) return {};

  auto socket = std::make_shared<UniqueFd>(std::move(listener));
  auto started = dori::thread::spawn_detached("dori-single-instance", [socket, key = *secret] {
    listen(std::move(*socket), key);
  });
  if (!started) return {};
  return Acquired{Next::GoOn, LockHandle{std::move(file)}};
}

}  // namespace dori_system::single_instance
