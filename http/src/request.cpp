/*
 * Sends HTTP requests through libcurl, with one easy handle per send. request and request_to both
 * go to detail::send, which loops over redirect hops; each hop passes send_with_resend, which
 * checks the URL and host, and then send_once, which sets up the handle and turns the result into
 * an Outcome. A Transfer local to send_once carries state between libcurl's callbacks, while
 * Agent::State holds what the sends of one agent share. Whether a redirect is followed is settled
 * when its headers end, so the body of a followed one never reaches the sink.
 */
#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <mutex>
#include <set>

#include "body_cap.hpp"
#include "dori/guards.hpp"
#include "dori/immortal.hpp"
#include "dori/net/http.hpp"
#include "failure.hpp"
#include "openssl_start.hpp"
#include "send.hpp"
#include "url.hpp"

namespace dori_net::http {
namespace {

constexpr const char* kDefaultUserAgent = "Java-http-client/25";

std::mutex g_user_agent_mutex;
// Requests on background threads may still read it while the process exits.
dori::Immortal<std::optional<std::string>> g_user_agent;

void global_init() {
  // libcurl starts OpenSSL too, with the exit handler unless it was started before.
  detail::start_openssl();
  // The static makes this run once per process; threads that arrive meanwhile wait until it is
  // done.
  static const CURLcode init = curl_global_init(CURL_GLOBAL_DEFAULT);
  (void)init;
  (void)detail::process_proxy_env();
}

struct EasyCleanup {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct SlistFree {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using Easy = std::unique_ptr<CURL, EasyCleanup>;
using Slist = std::unique_ptr<curl_slist, SlistFree>;

bool has_header(const Headers& headers, std::string_view name) {
  return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return detail::equals_ignore_case(h.first, name); });
}

void remove_header(Headers& headers, std::string_view name) {
  // Removes every entry of that name, duplicates included.
  std::erase_if(headers, [&](const auto& h) { return detail::equals_ignore_case(h.first, name); });
}

// RFC 9110 token characters: what a method or header name may hold.
bool is_token(std::string_view text) {
  static constexpr std::string_view kExtra = "!#$%&'*+-.^_`|~";
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           kExtra.find(c) != std::string_view::npos;
  });
}

bool is_header_value(std::string_view value) {
  // A line break would end the header line early, and a NUL would cut the C string given to
  // libcurl. The explicit length 3 keeps the NUL in the search set.
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

HttpError bad_uri(std::string message) { return HttpError{HttpErrorKind::BadUri, std::move(message), std::nullopt}; }

}  // namespace

// Named, not anonymous: the agent's state (a type with linkage) holds one.
namespace detail {
struct ShareCleanup {
  void operator()(CURLSH* h) const { curl_share_cleanup(h); }
};
}  // namespace detail

// State shared by the sends of one agent, possibly on several threads. libcurl keeps its address
// as callback data, so it can't be copied.
struct Agent::State {
  explicit State(const AgentOptions& o) : options(o) {
    global_init();
    share.reset(curl_share_init());
    if (share) {
      // The lock callbacks and their data are set before any cache is shared, so libcurl has them
      // from the first use.
      curl_share_setopt(share.get(), CURLSHOPT_LOCKFUNC, &State::lock);
      curl_share_setopt(share.get(), CURLSHOPT_UNLOCKFUNC, &State::unlock);
      curl_share_setopt(share.get(), CURLSHOPT_USERDATA, this);
      curl_share_setopt(share.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
      curl_share_setopt(share.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
      curl_share_setopt(share.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    }
  }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  bool answered(std::string_view origin) {
    std::lock_guard lock(origins_mutex);
    return origins.find(origin) != origins.end();
  }
  // Keeps only the latest result: a failure without headers forgets the origin, so the next
  // failure there is not sent again until some request gets an answer.
  void note(std::string_view origin, bool answered_now) {
    std::lock_guard lock(origins_mutex);
    if (answered_now) {
      origins.emplace(origin);
    } else if (auto it = origins.find(origin); it != origins.end()) {
      origins.erase(it);
    }
  }

  const AgentOptions options;

 private:
  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    // One mutex for each kind of shared data, so a DNS lookup does not wait for the TLS session
    // cache.
    static_cast<State*>(self)->share_locks.at(static_cast<std::size_t>(data)).lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* self) {
    static_cast<State*>(self)->share_locks.at(static_cast<std::size_t>(data)).unlock();
  }

  std::mutex origins_mutex;
  // The transparent comparator lets a string_view be looked up without building a string.
  std::set<std::string, std::less<>> origins;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> share_locks;

 public:
  // Declared last: cleaned up before the locks it uses.
  std::unique_ptr<CURLSH, detail::ShareCleanup> share;
};

Agent::Agent() : Agent(make_agent(AgentOptions{})) {}

std::chrono::milliseconds Agent::connect_limit() const { return state_->options.connect_limit; }
RedirectPolicy Agent::policy() const { return state_->options.policy; }

Agent make_agent(const AgentOptions& options) { return Agent(std::make_shared<Agent::State>(options)); }

Agent agent_with_timeouts(std::chrono::milliseconds connect_limit, RedirectPolicy policy) {
  AgentOptions options;
  options.connect_limit = connect_limit;
  options.policy = policy;
  return make_agent(options);
}

void set_user_agent(std::string value) {
  std::lock_guard lock(g_user_agent_mutex);
  // The first value set stays; later calls change nothing.
  if (!*g_user_agent) *g_user_agent = std::move(value);
}

std::string user_agent() {
  std::lock_guard lock(g_user_agent_mutex);
  // Reading fixes the default as the value, so set_user_agent has no effect after the first
  // request that needed it.
  if (!*g_user_agent) *g_user_agent = kDefaultUserAgent;
  return **g_user_agent;
}

namespace {

// Decides, once a response's headers are in, where a followed redirect goes;
// nothing when this response is the one the caller gets.
using NextHop = std::function<std::optional<std::string>(const Response&)>;

// One transfer's state, shared with libcurl's callbacks.
struct Transfer {
  // Both pointers are borrowed from the caller of send_once and must stay valid until the transfer
  // ends.
  const NextHop* next_hop = nullptr;
  const BodySink* sink = nullptr;
  Response response;
  bool headers_done = false;
  std::optional<std::string> redirect_to;
  // The body to send: bytes, or the first `file_size` bytes of a file read
  // from its start.
  std::string_view bytes;
  std::size_t sent = 0;
  int file = -1;
  std::uint64_t file_size = 0;
  // The errno of a failed file read, kept because libcurl itself reports only that a callback
  // aborted.
  int read_errno = 0;
  // A stop request ends the transfer, even while no bytes move.
  std::stop_token stop;

  // libcurl calls this once for each header line, status line and closing blank line included.
  static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* self) {
    auto& t = *static_cast<Transfer*>(self);
    std::string_view line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
      // A new status line starts a new response, so headers of an interim answer such as 100 are
      // dropped.
      t.response.headers.clear();
      t.headers_done = false;
      // "HTTP/1.1 200 OK" or "HTTP/2 200": the status follows the first space.
      auto space = line.find(' ');
      // Takes at most three digits: in "HTTP/1.1 200 OK" the space is at 8, so positions 9 to 11
      // give 200. A line without a space leaves 0.
      int status = 0;
      for (auto i = space == std::string_view::npos ? line.size() : space + 1;
           i < line.size() && i <= space + 3 && line[i] >= '0' && line[i] <= '9'; ++i) {
        status = status * 10 + (line[i] - '0');
      }
      t.response.status = static_cast<std::uint16_t>(status);
    } else if (line.empty()) {
      if (t.response.status >= 200) {  // not an interim 1xx answer
        t.headers_done = true;
        // Decided here, before any body block arrives, because on_body needs to know whether to
        // pass the body on.
        t.redirect_to = (*t.next_hop)(t.response);
      }
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
      auto value = line.substr(colon + 1);
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
      while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
      t.response.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
    }
    return size * count;
  }

  static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* self) {
    auto& t = *static_cast<Transfer*>(self);
    std::size_t n = size * count;
    if (t.redirect_to) return n;  // a redirect's body nobody reads
    // Returning 0 for a block that isn't empty makes libcurl fail the transfer with a write error;
    // this is how the sink stops it.
    return (*t.sink)(t.response, std::string_view(data, n)) ? n : 0;
  }

  static int on_progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // Any value but 0 makes libcurl abort the transfer.
    return static_cast<Transfer*>(self)->stop.stop_requested() ? 1 : 0;
  }

  static std::size_t on_read(char* buffer, std::size_t size, std::size_t count, void* self) {
    auto& t = *static_cast<Transfer*>(self);
    std::size_t room = size * count;
    if (t.file >= 0) {
      // Never reads past the size taken at the start, even if the file has grown: with file_size
      // 10, sent 8 and room for 100, it asks for 2.
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(room, t.file_size - t.sent));
      ssize_t n = 0;
      do {
        // pread takes its own offset, so a descriptor lent by the caller keeps its position and a
        // resend starts again at byte 0.
        n = ::pread(t.file, buffer, want, static_cast<off_t>(t.sent));
      } while (n < 0 && errno == EINTR);
      if (n < 0) {
        t.read_errno = errno;
        return CURL_READFUNC_ABORT;
      }
      t.sent += static_cast<std::size_t>(n);
      return static_cast<std::size_t>(n);
    }
    std::size_t n = std::min(room, t.bytes.size() - t.sent);
    std::copy_n(t.bytes.data() + t.sent, n, buffer);
    t.sent += n;
    return n;
  }
};

struct Outcome {
  std::optional<HttpError> error;
  Response response;
  std::optional<std::string> redirect_to;
  bool answered = false;  // response headers arrived
};

Outcome fail(HttpError e) {
  Outcome out;
  out.error = std::move(e);
  return out;
}

// The shorter of the two limits when both are set, else the one that is. It applies to one send,
// so each redirect hop starts it afresh.
std::optional<std::chrono::milliseconds> time_limit(const AgentOptions& options, const Request& req) {
  if (options.total_limit && req.time_limit) return std::min(*options.total_limit, *req.time_limit);
  return req.time_limit ? req.time_limit : options.total_limit;
}

// Builds the header list; an invalid name or value fails as BadUri.
HttpResult<Slist> header_list(const Request& req) {
  Slist list;
  auto add = [&](const std::string& line) {
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (grown == nullptr) return false;
    // Appending to a list that isn't empty returns the same head, so the old pointer must be
    // released first; reset alone would free the list just grown. On failure the old list stays
    // owned.
    static_cast<void>(list.release());
    list.reset(grown);
    return true;
  };
  std::vector<std::string> lines;
  for (const auto& [name, value] : req.headers) {
    if (!is_token(name)) return bad_uri("invalid header name: \"" + name + "\"");
    if (!is_header_value(value)) return bad_uri("invalid header value for header \"" + name + "\"");
    // "Name;" is how libcurl sends a header with an empty value.
    lines.push_back(value.empty() ? name + ";" : name + ": " + value);
  }
  if (!has_header(req.headers, "User-Agent")) lines.push_back("User-Agent: " + user_agent());
  // Headers libcurl would add on its own: none of them unless the caller asks.
  for (const char* own : {"Accept", "Expect", "Content-Type"}) {
    // A name with nothing after the colon tells libcurl to leave out its own header of that name.
    if (!has_header(req.headers, own)) lines.push_back(std::string(own) + ":");
  }
  for (const auto& line : lines) {
    if (!add(line)) return bad_uri("out of memory building the request headers");
  }
  return list;
}

// Names the step reached when time ran out. Bytes count as sent once libcurl has taken them from
// on_read, not when the peer has them.
std::string_view timed_out_phase(CURL* h, const Transfer& t, bool has_body, curl_off_t body_size) {
  curl_off_t connected = 0;
  curl_easy_getinfo(h, CURLINFO_PRETRANSFER_TIME_T, &connected);
  if (connected == 0 && !t.headers_done) return "connect";
  if (has_body && static_cast<curl_off_t>(t.sent) < body_size) return "send body";
  return "receive response";
}

// One request and one answer, with no redirect followed. The header list, Transfer and opened file
// are declared before the easy handle, so they are destroyed after it.
Outcome send_once(const Agent::State& agent, const Request& req, const NextHop& next_hop, const BodySink& sink,
                  const std::stop_token& stop) {
  auto headers = header_list(req);
  if (!headers) return fail(headers.error());

  Transfer t;
  t.next_hop = &next_hop;
  t.sink = &sink;
  t.stop = stop;
  t.response.url = req.url;
  bool has_body = !std::holds_alternative<std::monostate>(req.body);
  curl_off_t body_size = 0;
  dori::UniqueFd opened;
  if (const auto* bytes = std::get_if<std::string>(&req.body)) {
    t.bytes = *bytes;
    body_size = static_cast<curl_off_t>(bytes->size());
  } else if (const auto* path = std::get_if<std::filesystem::path>(&req.body)) {
    opened = dori::UniqueFd(::open(path->c_str(), O_RDONLY | O_CLOEXEC));
    if (!opened) return fail(detail::system_failure(errno));
    t.file = opened.get();
  } else if (const auto* given = std::get_if<FileBody>(&req.body)) {
    // The descriptor of a FileBody stays the caller's; only a file opened here from a path is
    // closed at the end.
    if (!given->fd || !*given->fd) return fail(detail::system_failure(EBADF));
    t.file = given->fd->get();
  }
  if (t.file >= 0) {
    struct stat st {};
    if (::fstat(t.file, &st) != 0) return fail(detail::system_failure(errno));
    // The size is fixed here and announced as the body's length, so on_read keeps to it.
    t.file_size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    body_size = static_cast<curl_off_t>(t.file_size);
  }

  Easy easy(curl_easy_init());
  if (!easy) return fail(HttpError{HttpErrorKind::Other, "couldn't create an HTTP transfer", std::nullopt});
  CURL* h = easy.get();
  std::array<char, CURL_ERROR_SIZE> error_text{};
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_text.data());
  curl_easy_setopt(h, CURLOPT_URL, req.url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  // Keeps libcurl from using signals for its time limits, which would disturb other threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  // detail::send follows redirects itself, since it changes method, body and headers between hops.
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  // Both set, so that libcurl reads no proxy variable itself (an empty
  // proxy is none, an empty list skips no host).
  const detail::ProxyEnv& proxies = detail::process_proxy_env();
  const std::string proxy = detail::proxy_for(proxies, req.url);
  curl_easy_setopt(h, CURLOPT_PROXY, proxy.c_str());
  curl_easy_setopt(h, CURLOPT_NOPROXY, proxies.no_proxy ? proxies.no_proxy->c_str() : "");
  if (agent.share) curl_easy_setopt(h, CURLOPT_SHARE, agent.share.get());
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(agent.options.connect_limit.count()));
  if (auto limit = time_limit(agent.options, req)) {
    // libcurl takes 0 as no limit at all, so a limit of 0 ms is raised to 1 ms.
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<std::int64_t>(limit->count(), 1)));
  }
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers->get());
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &Transfer::on_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Transfer::on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
  // Without a stop source there is nothing to poll, and libcurl's progress calls stay off.
  if (stop.stop_possible()) {
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Transfer::on_progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  }

  // POST, PUT and PATCH announce a length even without a body, which is then 0.
  bool sends_length = has_body || req.method == "POST" || req.method == "PUT" || req.method == "PATCH";
  if (req.method == "GET" && !has_body) {
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  } else if (req.method == "HEAD" && !has_body) {
    // Tells libcurl to expect no body; with only the method's name changed it would wait for one.
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  } else {
    if (sends_length) {
      // POST mode is what makes libcurl send a body through on_read; CURLOPT_CUSTOMREQUEST below
      // then replaces just the method word, so a PUT goes out as PUT.
      curl_easy_setopt(h, CURLOPT_POST, 1L);
      curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, body_size);
      curl_easy_setopt(h, CURLOPT_READFUNCTION, &Transfer::on_read);
      curl_easy_setopt(h, CURLOPT_READDATA, &t);
    }
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, req.method.c_str());
  }

  CURLcode code = curl_easy_perform(h);
  Outcome out;
  out.answered = t.headers_done;
  if (code != CURLE_OK) {
    // Comes first, so that the file's own error is reported and not libcurl's general abort code.
    if (t.read_errno != 0) {
      out.error = detail::system_failure(t.read_errno);
      return out;
    }
    long os_errno = 0;
    curl_easy_getinfo(h, CURLINFO_OS_ERRNO, &os_errno);
    // libcurl may leave the buffer empty for some errors; the code's general text stands in.
    std::string_view client_text = error_text[0] != '\0' ? error_text.data() : curl_easy_strerror(code);
    out.error = detail::transfer_failure(code, os_errno, client_text, timed_out_phase(h, t, has_body, body_size));
    return out;
  }
  out.response = std::move(t.response);
  out.redirect_to = std::move(t.redirect_to);
  return out;
}

bool is_redirect_status(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Sends once, and once more for a GET to an origin that answered before when
// the connection turned out stale (reset, or closed without an answer).
Outcome send_with_resend(Agent::State& agent, const Request& req, const NextHop& next_hop, const BodySink& sink,
                         const std::stop_token& stop) {
  if (!detail::acceptable_url(req.url)) return fail(bad_uri("Illegal character or scheme in URI: " + req.url));
  auto origin = detail::origin(req.url);
  if (!dori::guards::admit_host("HTTP request", dori::guards::authority_host(origin.substr(origin.find("://") + 3)))) {
    return fail(HttpError{HttpErrorKind::Other, "refused to leave this machine: " + req.url, std::nullopt});
  }
  // Read before the send, because note changes the record afterwards.
  bool known = agent.answered(origin);
  Outcome out = send_once(agent, req, next_hop, sink, stop);
  // Without complete headers the sink has seen nothing, so a second send can't deliver a body
  // twice. A stopped transfer also ends as Other, hence the check of the stop token.
  if (out.error && !out.answered && known && req.method == "GET" && !stop.stop_requested() &&
      (out.error->kind == HttpErrorKind::Reset || out.error->kind == HttpErrorKind::Other)) {
    out = send_once(agent, req, next_hop, sink, stop);
  }
  agent.note(origin, out.answered);
  return out;
}

}  // namespace

HttpResult<Response> detail::send(const Agent& agent, Request req, const BodySink& sink, const std::stop_token& stop) {
  auto& state = *agent.state();
  const bool follows = state.options.policy == RedirectPolicy::Normal;
  // max_redirects of 2 allows 3 sends; a negative value counts as 0, which leaves one send.
  const int max_sends = follows ? std::max(state.options.max_redirects, 0) + 1 : 1;
  for (int sends = 1;; ++sends) {
    NextHop next_hop = [&](const Response& r) -> std::optional<std::string> {
      // On the last allowed send a redirect is returned as an ordinary response, with its body
      // given to the sink. The same holds without a Location or when redirect_target refuses.
      if (sends >= max_sends || !is_redirect_status(r.status)) return std::nullopt;
      auto location = r.header("Location");
      return location ? detail::redirect_target(req.url, *location) : std::nullopt;
    };
    Outcome out = send_with_resend(state, req, next_hop, sink, stop);
    if (out.error) return std::move(*out.error);
    if (!out.redirect_to) return std::move(out.response);

    int status = out.response.status;
    // 303 turns other methods into GET, while 301 and 302 do so for POST only. A 307 or 308 sends
    // the same method and body again.
    if ((status == 303 && req.method != "GET") || ((status == 301 || status == 302) && req.method == "POST")) {
      req.method = "GET";
      req.body = std::monostate{};
      remove_header(req.headers, "Content-Type");
    }
    if (detail::origin(*out.redirect_to) != detail::origin(req.url)) remove_header(req.headers, "Authorization");
    req.url = std::move(*out.redirect_to);
  }
}

HttpResult<Response> request(const Agent& agent, Request req) {
  dori::thread::note_blocking("http::request", req.url);
  // Taken before req is moved into the send.
  detail::BodyCap cap(req.body_limit);
  std::string body;
  auto result = detail::send(agent, std::move(req), [&](const Response& head, std::string_view block) {
    if (!cap.admit(head, block.size())) return false;
    body.append(block);
    return true;
  });
  // Checked before the result, because a refused block otherwise shows only as a general write
  // failure.
  if (cap.exceeded()) return cap.error();
  if (result) result->body = std::move(body);
  return result;
}

HttpResult<Response> request_to(const Agent& agent, Request req, const BodySink& sink) {
  dori::thread::note_blocking("http::request_to", req.url);
  return detail::send(agent, std::move(req), sink);
}

}  // namespace dori_net::http
