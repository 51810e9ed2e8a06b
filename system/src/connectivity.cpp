#include "dori/system/connectivity.hpp"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "dori/clock.hpp"
#include "dori/core/endpoints.hpp"
#include "dori/guards.hpp"
#include "dori/immortal.hpp"
#include "dori/regex.hpp"
#include "dori/system/log.hpp"
#include "dori/system/unique_fd.hpp"
#include "dori/thread.hpp"

namespace dori_system::connectivity {
namespace {

constexpr std::chrono::milliseconds kProbeTimeLimit{3000};
constexpr std::chrono::seconds kRecheckInterval{15};
constexpr int kMaxChain = 32;

std::atomic<bool> g_offline{false};
std::atomic<bool> g_recheck_started{false};

// Checks may overlap (the re-check thread's and a caller's): the state kept
// is the one of the check or call that started last, whichever ends last.
std::atomic<std::uint64_t> g_checks_started{0};
std::mutex g_answer_mutex;
std::uint64_t g_newest_answer = 0;  // guarded by g_answer_mutex

struct Callbacks {
  std::mutex mutex;
  std::vector<std::shared_ptr<const std::function<void()>>> list;
};

// Kept through the exit: the re-check thread may still run then.
Callbacks& callbacks() {
  static dori::Immortal<Callbacks> c;
  return *c;
}

struct Probe {
  std::string host;
  std::string port;
};

// "host" or "host:port" ("[v6]:port" for an IPv6 literal); port 443 by default.
Probe parse_probe(const std::string& text) {
  if (!text.empty() && text.front() == '[') {
    auto close = text.find(']');
    if (close != std::string::npos) {
      std::string host = text.substr(1, close - 1);
      if (close + 1 < text.size() && text[close + 1] == ':') return {host, text.substr(close + 2)};
      return {host, "443"};
    }
  }
  auto colon = text.find(':');
  if (colon != std::string::npos && text.find(':', colon + 1) == std::string::npos)
    return {text.substr(0, colon), text.substr(colon + 1)};
  return {text, "443"};
}

// A TCP connection to the first resolved address only, within the time limit.
bool reachable(const Probe& probe) {
  dori::thread::note_blocking("connectivity check", probe.host);
  if (!dori::guards::admit_host("connectivity probe", probe.host)) return false;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(probe.host.c_str(), probe.port.c_str(), &hints, &found) != 0 || found == nullptr) return false;
  std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> list(found, &::freeaddrinfo);

  const addrinfo& first = *list;
  UniqueFd sock(::socket(first.ai_family, first.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, first.ai_protocol));
  if (!sock) return false;
  if (::connect(sock.get(), first.ai_addr, first.ai_addrlen) == 0) return true;
  if (errno != EINPROGRESS && errno != EINTR) return false;

  const auto deadline = std::chrono::steady_clock::now() + kProbeTimeLimit;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{sock.get(), POLLOUT, 0};
    int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    int err = 0;
    socklen_t len = sizeof err;
    return ::getsockopt(sock.get(), SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
  }
}

void start_recheck() {
  bool expected = false;
  if (!g_recheck_started.compare_exchange_strong(expected, true)) return;
  auto started = dori::thread::spawn_detached("dori-connectivity", [] { recheck_loop(); });
  if (!started) {
    g_recheck_started.store(false);
    dori_system::log::warn("Couldn't start the connectivity re-check", started.error());
  }
}

bool network_code(const std::error_code& code) {
  return code == std::errc::connection_refused || code == std::errc::host_unreachable ||
         code == std::errc::network_unreachable || code == std::errc::timed_out;
}

bool is_network_failure(const dori::Error& e) {
  switch (e.kind) {
    case dori::ErrorKind::HttpTimeout:
    case dori::ErrorKind::HttpHostNotFound:
    case dori::ErrorKind::HttpConnect:
      return true;
    case dori::ErrorKind::HttpIo:
    case dori::ErrorKind::Io:
      if (network_code(e.code)) return true;
      break;
    default:
      break;
  }
  const std::string& text = e.text();
  if (text.rfind("Network error talking to", 0) == 0) return true;
  // The resolver's words when no name server can be reached (EAI_AGAIN and
  // the resolver library's TRY_AGAIN), besides the socket's own.
  for (const char* words : {"Connection reset", "Network is unreachable", "failed to lookup address information",
                            "Temporary failure in name resolution", "Host name lookup failure"}) {
    if (text.find(words) != std::string::npos) return true;
  }
  return false;
}

bool is_rejected_refresh(const dori::Error& e) {
  const std::string& text = e.text();
  if (text.find("Refresh token rejected") == std::string::npos) return false;
  return text.find("invalid_grant") != std::string::npos || text.find("interaction_required") != std::string::npos ||
         text.find("consent_required") != std::string::npos;
}

template <class Pred>
bool any_in_chain(const dori::Error& failure, Pred pred) {
  const dori::Error* e = &failure;
  for (int seen = 0; seen < kMaxChain && e != nullptr; ++seen, e = e->cause.get()) {
    if (pred(*e)) return true;
  }
  return false;
}

const dori::regex::Pattern& host_pattern() {
  static dori::Immortal<dori::regex::Pattern> pattern(R"(([a-z0-9-]+\.)+(com|net|org|io|gg))");
  return *pattern;
}

}  // namespace

namespace {

// Records the state; true when it changed.
bool store_offline(bool offline) {
  if (g_offline.exchange(offline) == offline) return false;
  if (offline) {
    dori_system::log::info("Connectivity: offline");
    start_recheck();
  } else {
    dori_system::log::info("Connectivity: back online");
  }
  return true;
}

void run_callbacks() {
  std::vector<std::shared_ptr<const std::function<void()>>> copy;
  {
    Callbacks& c = callbacks();
    std::lock_guard lock(c.mutex);
    copy = c.list;
  }
  // A failing callback must not end the caller (the re-check thread included).
  for (const auto& callback : copy) dori::thread::guard(*callback);
}

}  // namespace

namespace {

// Keeps the state a check or a caller found, unless a newer one was kept.
void record(std::uint64_t ticket, bool offline) {
  bool changed = false;
  {
    std::lock_guard lock(g_answer_mutex);
    if (ticket < g_newest_answer) return;
    g_newest_answer = ticket;
    changed = store_offline(offline);
  }
  if (changed) run_callbacks();
}

std::uint64_t next_ticket() { return g_checks_started.fetch_add(1) + 1; }

}  // namespace

bool check_now() {
  const std::uint64_t ticket = next_ticket();
  bool up = false;
  for (const std::string& target : dori_core::endpoints::current().connectivity_probes) {
    if (reachable(parse_probe(target))) {
      up = true;
      break;
    }
  }
  record(ticket, !up);
  return up;
}

void set_offline(bool offline) { record(next_ticket(), offline); }

bool is_offline() { return g_offline.load(); }

void on_change(std::function<void()> callback) {
  if (!callback) return;
  auto entry = std::make_shared<const std::function<void()>>(std::move(callback));
  Callbacks& c = callbacks();
  std::lock_guard lock(c.mutex);
  c.list.push_back(std::move(entry));
}

void recheck_loop() {
  for (;;) {
    while (g_offline.load()) {
      dori::clock::sleep(kRecheckInterval);
      check_now();
    }
    g_recheck_started.store(false);
    // Going offline again between the check above and the clear saw the flag
    // still set and started nothing: take the flag back and go on here.
    if (!g_offline.load()) return;
    bool expected = false;
    if (!g_recheck_started.compare_exchange_strong(expected, true)) return;
  }
}

bool looks_offline(const dori::Error& failure) { return any_in_chain(failure, is_network_failure); }

bool needs_new_sign_in(const dori::Error& failure) { return any_in_chain(failure, is_rejected_refresh); }

std::optional<std::string> host_in_text(std::string_view text) {
  const std::optional<dori::regex::Match> match = host_pattern().find(text);
  if (!match) return std::nullopt;
  return std::string(match->group(0));
}

}  // namespace dori_system::connectivity
