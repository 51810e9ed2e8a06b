/*
 * Keeps per-thread marks that say whether blocking calls are acceptable, and decides whether a
 * host is the local machine. With DORI_GUARDS defined, `admit_host` and `note_blocking` test those
 * rules and report through `fail`. The marks are thread-local and changed by scope objects, so
 * each object must end on the thread that made it. The handler is shared by all threads and
 * therefore atomic.
 */
#include "dori/guards.hpp"

#include <arpa/inet.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "dori/ascii.hpp"
#include "dori/refuse_allowances.hpp"

namespace dori::thread {
namespace {

thread_local bool t_ui_thread = false;
thread_local int t_allowed = 0;
// Counters rather than flags, so that nested scopes work: an inner scope's end leaves the outer
// one in force.
thread_local int t_refused = 0;

}  // namespace

// The former value is restored at the end, so a nested mark does not unmark the thread early.
UiThreadMark::UiThreadMark() : was_(t_ui_thread) { t_ui_thread = true; }

UiThreadMark::~UiThreadMark() { t_ui_thread = was_; }

// The caller must keep the returned object: the mark lasts as long as it does.
UiThreadMark mark_ui_thread() { return UiThreadMark(); }

bool on_ui_thread() { return t_ui_thread; }

AllowBlocking::AllowBlocking() { ++t_allowed; }

AllowBlocking::~AllowBlocking() { --t_allowed; }

RefuseAllowances::RefuseAllowances() { ++t_refused; }

RefuseAllowances::~RefuseAllowances() { --t_refused; }

}  // namespace dori::thread

namespace dori::guards {
namespace {

std::atomic<Handler> g_handler{nullptr};

[[maybe_unused]] void fail(const std::string& message) {
  if (const Handler handler = g_handler.load()) {
    handler(message);
    return;
  }
  // The prefix is a string_view, which need not end in a null, so its length is passed to the
  // format.
  std::fprintf(stderr, "%.*s%s\n", static_cast<int>(kFailureLine.size()), kFailureLine.data(), message.c_str());
}

}  // namespace

void set_handler(Handler handler) { g_handler.store(handler); }

std::string_view authority_host(std::string_view authority) {
  // The last "@" counts, so one inside the user part does not shift the host.
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  if (authority.starts_with('[')) {
    const auto close = authority.find(']');
    return close == std::string_view::npos ? std::string_view() : authority.substr(1, close - 1);
  }
  // More than one colon without brackets: a bare IPv6 address.
  const auto colon = authority.find(':');
  if (colon != std::string_view::npos && authority.find(':', colon + 1) == std::string_view::npos) {
    return authority.substr(0, colon);
  }
  return authority;
}

// No name is looked up: besides "localhost", only literal addresses can pass.
bool is_loopback_host(std::string_view host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (ascii::equal_ignoring_case(host, "localhost")) return true;
  const std::string text(host);
  in_addr v4{};
  if (::inet_pton(AF_INET, text.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  return ::inet_pton(AF_INET6, text.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

#ifdef DORI_GUARDS
bool admit_host(std::string_view what, std::string_view host) {
  if (is_loopback_host(host)) return true;
  fail(std::string(what) + " to \"" + std::string(host) + "\" refused: only loopback hosts are reached here");
  return false;
}
#endif

}  // namespace dori::guards

#ifdef DORI_GUARDS
namespace dori::thread {
namespace {

thread_local bool t_reporting = false;

}  // namespace

// One active refusal outweighs any number of allowances: with `t_allowed` 2 and `t_refused` 1 the
// call is still reported.
void note_blocking(std::string_view what, std::string_view detail) {
  // The launcher program itself (no handler) stays quiet about these.
  if (!t_ui_thread || t_reporting || (t_allowed > 0 && t_refused == 0) || guards::g_handler.load() == nullptr) {
    return;
  }
  std::string message = "blocking call on the UI thread: " + std::string(what);
  if (!detail.empty()) message += " " + std::string(detail);
  // Quiet while the handler runs: reporting must not report itself.
  struct Reporting {
    // Cleared by the destructor, so a handler that throws does not leave the thread silent.
    Reporting() { t_reporting = true; }
    ~Reporting() { t_reporting = false; }
  } const reporting;
  guards::fail(message);
}

}  // namespace dori::thread
#endif
