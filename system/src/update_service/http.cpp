/*
 * Performs the updater's GETs in three layers. secure_get sends the request and follows redirects
 * itself, testing each address with is_secure_url before contacting it. secure_get_text gathers
 * the body into a string with a size cap. BodyStream runs secure_get on a detached thread and
 * passes blocks to the reader through a bounded queue in a State both sides share, so either side
 * can finish first.
 */
#include "update_service/http.hpp"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <string_view>
#include <utility>

#include "dori/ascii.hpp"
#include "dori/system/update_service/update_service.hpp"
#include "dori/thread.hpp"

namespace dori_system::update_service {

namespace http = dori_net::http;

namespace {

// Names under "127." must be fully numeric, so "127.example.org" is refused although it starts
// like a loopback address.
bool is_loopback_host(std::string_view host) {
  if (dori::ascii::equal_ignoring_case(host, "localhost") || host == "[::1]") return true;
  if (!host.starts_with("127.")) return false;
  // A dotted IPv4 address: four decimal parts of at most three digits.
  int parts = 0;
  std::size_t digits = 0;
  for (char c : host) {
    if (c == '.') {
      if (digits == 0) return false;
      ++parts;
      digits = 0;
    } else if (c >= '0' && c <= '9' && digits < 3) {
      ++digits;
    } else {
      return false;
    }
  }
  // Three dots make four parts, and the last must have a digit, which rules out "127.0.0.".
  return parts == 3 && digits > 0;
}

bool is_redirect(std::uint16_t status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

bool is_secure_url(std::string_view url) {
  // These characters may not stand unescaped in a URL, and a line break could end the request line
  // early.
  if (url.find_first_of(" \"<>\\^`{|}\r\n\t") != std::string_view::npos) return false;
  if (dori::ascii::starts_with_ignoring_case(url, "https://")) return url.size() > 8;
  if (!dori::ascii::starts_with_ignoring_case(url, "http://")) return false;
  std::string_view authority = url.substr(7);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (authority.find('@') != std::string_view::npos) return false;
  std::string_view host = authority;
  if (host.starts_with("[")) {
    // Without a closing bracket, find gives npos and adding 1 wraps to 0. The host is then empty,
    // the whole authority is taken as the port, and the check below refuses it for not starting
    // with a colon.
    host = host.substr(0, host.find(']') + 1);
  } else {
    host = host.substr(0, host.find(':'));
  }
  const std::string_view port = authority.substr(host.size());
  if (!port.empty() && (port.front() != ':' || port.find_first_not_of("0123456789", 1) != std::string_view::npos)) {
    return false;
  }
  return is_loopback_host(host);
}

namespace detail {

std::string resolve_location(const std::string& current, const std::string& location) {
  const auto has_scheme = [](std::string_view s) {
    return dori::ascii::starts_with_ignoring_case(s, "http://") || dori::ascii::starts_with_ignoring_case(s, "https://");
  };
  // An address with another scheme is returned unchanged; secure_get refuses it when it tests the
  // next hop.
  if (has_scheme(location) || location.find("://") != std::string::npos) return location;
  const std::size_t scheme_end = current.find("://");
  const std::size_t host_start = scheme_end == std::string::npos ? 0 : scheme_end + 3;
  if (location.starts_with("//")) return current.substr(0, host_start - 2) + location;
  const std::size_t path_start = std::min(current.find_first_of("/?#", host_start), current.size());
  if (location.starts_with("/")) return current.substr(0, path_start) + location;
  const std::size_t path_end = std::min(current.find_first_of("?#", path_start), current.size());
  const std::size_t slash = current.rfind('/', path_end == 0 ? 0 : path_end - 1);
  if (slash == std::string::npos || slash < path_start) return current.substr(0, path_start) + "/" + location;
  return current.substr(0, slash + 1) + location;
}

dori::Result<http::Response> secure_get(http::Request request, std::chrono::milliseconds limit,
                                        const http::BodySink& sink) {
  http::AgentOptions options;
  options.connect_limit = std::min<std::chrono::milliseconds>(std::chrono::seconds(15), limit);
  // The agent must not follow redirects by itself, or a hop would go out without the address check
  // below.
  options.policy = http::RedirectPolicy::Never;
  options.total_limit = limit;
  const http::Agent agent = http::make_agent(options);
  for (int hops = 0;; ++hops) {
    if (!is_secure_url(request.url)) return dori::Error("refusing " + request.url + ": not an https address");
    auto response = http::request_to(agent, request, [&](const http::Response& head, std::string_view block) {
      // Returning true for a redirect lets its body run out without reaching the caller's sink.
      return is_redirect(head.status) || sink(head, block);
    });
    if (!response) return response.error().to_error();
    const auto location = response->header("Location");
    if (!is_redirect(response->status) || !location) return std::move(*response);
    // hops counts the redirects already followed, so the tenth is still followed and the eleventh
    // fails.
    if (hops == kMaxRedirects) return dori::Error("too many redirects from " + request.url);
    const std::string next = resolve_location(request.url, *location);
    // is_secure_url would accept http to a loopback host, so a step down from https needs its own
    // refusal. From loopback http to https is allowed.
    if (dori::ascii::starts_with_ignoring_case(request.url, "https:") &&
        !dori::ascii::starts_with_ignoring_case(next, "https:")) {
      return dori::Error("refusing the redirect from " + request.url + " to " + next);
    }
    // Only the address changes; headers such as Range go along to the next hop.
    request.url = next;
  }
}

dori::Result<TextResponse> secure_get_text(http::Request request, std::chrono::milliseconds time_limit,
                                           std::size_t limit) {
  TextResponse out;
  bool too_long = false;
  const std::string url = request.url;
  auto response = secure_get(std::move(request), time_limit, [&](const http::Response&, std::string_view block) {
    // Written as a subtraction so that it can't overflow; the body never exceeds the limit, so the
    // difference can't wrap either.
    if (block.size() > limit - out.body.size()) {
      too_long = true;
      return false;
    }
    out.body.append(block);
    return true;
  });
  // Tested before the response, so that a transfer stopped by the sink is reported as too long,
  // whatever secure_get made of the stop.
  if (too_long) return dori::Error("the answer of " + url + " is over " + std::to_string(limit >> 20) + " MiB");
  if (!response) return response.error();
  out.status = response->status;
  out.headers = std::move(response->headers);
  return out;
}

namespace {

// A transfer that nobody abandons still ends after this long.
constexpr std::chrono::hours kTransferLimit{1};
// Blocks received ahead of the reader, at most.
constexpr std::size_t kQueueLimit = 1 << 20;

}  // namespace

// Shared by the transfer thread and the reader, and kept alive by whichever lasts longer. The
// mutex guards all fields. Both sides wait on the one condition variable, hence notify_all after
// each change.
struct BodyStream::State {
  std::mutex mutex;
  std::condition_variable changed;
  bool answered = false;
  http::Response head;
  std::deque<std::string> blocks;
  // Bytes held in blocks, kept equal to the sum of their sizes.
  std::size_t queued = 0;
  bool done = false;
  std::optional<dori::Error> failure;
  bool abandoned = false;
};

BodyStream::BodyStream(std::shared_ptr<State> state, std::chrono::milliseconds stall_limit)
    : state_(std::move(state)), stall_limit_(stall_limit) {}
BodyStream::BodyStream(BodyStream&&) noexcept = default;
BodyStream& BodyStream::operator=(BodyStream&&) noexcept = default;

// Doesn't wait for the thread, only wakes it if it is held up by a full queue. A stream that was
// moved from has no state and does nothing.
BodyStream::~BodyStream() {
  if (!state_) return;
  std::lock_guard lock(state_->mutex);
  state_->abandoned = true;
  state_->changed.notify_all();
}

dori::Result<BodyStream> BodyStream::open(http::Request request, std::chrono::milliseconds answer_limit,
                                          std::chrono::milliseconds stall_limit) {
  auto state = std::make_shared<State>();
  auto transfer = [state, request = std::move(request)]() mutable {
    auto sink = [&state](const http::Response& head, std::string_view block) {
      std::unique_lock lock(state->mutex);
      // The status and headers become visible with the first block, so open can return long before
      // the body is complete.
      if (!state->answered) {
        state->answered = true;
        state->head.status = head.status;
        state->head.headers = head.headers;
        state->changed.notify_all();
      }
      // Holds the transfer back while the reader is behind. The block is added after the test, so
      // the queue can pass the limit by one block, and a block larger than the limit can't get
      // stuck.
      state->changed.wait(lock, [&] { return state->abandoned || state->queued < kQueueLimit; });
      if (state->abandoned) return false;
      state->blocks.emplace_back(block);
      state->queued += block.size();
      state->changed.notify_all();
      return true;
    };
    auto response = secure_get(std::move(request), kTransferLimit, sink);
    std::lock_guard lock(state->mutex);
    if (!response) {
      state->failure = response.error();
    } else if (!state->answered) {
      state->answered = true;
      state->head.status = response->status;
      state->head.headers = std::move(response->headers);
    }
    state->done = true;
    state->changed.notify_all();
  };
  if (auto started = dori::thread::spawn_detached("dori-update-http", std::move(transfer)); !started) {
    return started.error();
  }
  // Made before the wait, so that on a timeout its destructor abandons the transfer. The lock must
  // be declared after the stream: it is then released first, and the destructor can take the
  // mutex.
  BodyStream stream(state, stall_limit);
  std::unique_lock lock(state->mutex);
  if (!state->changed.wait_for(lock, answer_limit, [&] { return state->answered || state->done; })) {
    return dori::Error(dori::ErrorKind::HttpTimeout,
                       "no answer within " + std::to_string(answer_limit.count()) + " ms");
  }
  // Done without an answer happens only when secure_get failed, so the failure is set. A failure
  // after the first block is reported by next instead.
  if (!state->answered) return *state->failure;
  return stream;
}

std::uint16_t BodyStream::status() const {
  std::lock_guard lock(state_->mutex);
  return state_->head.status;
}

std::optional<std::string> BodyStream::header(std::string_view name) const {
  std::lock_guard lock(state_->mutex);
  return state_->head.header(name);
}

// The stall limit applies to each wait for a block, not to the whole body.
dori::Result<bool> BodyStream::next(std::string& out) {
  std::unique_lock lock(state_->mutex);
  if (!state_->changed.wait_for(lock, stall_limit_, [&] { return !state_->blocks.empty() || state_->done; })) {
    return dori::Error(dori::ErrorKind::HttpTimeout, "read timed out");
  }
  // Queued blocks are handed out before a failure is reported, so the reader still gets everything
  // that arrived before the connection broke.
  if (state_->blocks.empty()) {
    if (state_->failure) return *state_->failure;
    return false;
  }
  out = std::move(state_->blocks.front());
  state_->blocks.pop_front();
  state_->queued -= out.size();
  // Room in the queue may let a waiting sink go on.
  state_->changed.notify_all();
  return true;
}

}  // namespace detail
}  // namespace dori_system::update_service
