#pragma once
// The HTTP request core: agents, requests, responses and the one failure
// record. Every outbound HTTP call goes through `request`.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include "dori/result.hpp"
#include "dori/unique_fd.hpp"

namespace dori_net::http {

enum class RedirectPolicy { Never, Normal };

using Headers = std::vector<std::pair<std::string, std::string>>;

// The first value of `name` (ASCII case ignored), or nothing.
std::optional<std::string> find_header(const Headers& headers, std::string_view name);

// TlsConfig: TLS could not be set up (certificates, ciphers, engine);
// TlsLibrary: the TLS library failed in the handshake or at shutdown.
enum class HttpErrorKind { UnknownHost, Connect, Timeout, Reset, Interrupted, BadUri, TlsConfig, TlsLibrary, Other };

// The request core's one failure record.
struct HttpError {
  HttpErrorKind kind = HttpErrorKind::Other;
  std::string message;
  // Present for UnknownHost (host unreachable), Connect (connection refused)
  // and Timeout (timed out).
  std::optional<std::errc> cause;

  // "HttpError { kind: ..., message: ..., cause: ... }"
  std::string debug() const;
  // The same failure as a dori::Error, with a matching ErrorKind and the
  // cause as an Io error, for callers that classify failures.
  dori::Error to_error() const;
};

// A shared handle: copies share the connection pool, the limits and the set
// of origins that have answered.
struct AgentOptions;

class Agent {
 public:
  Agent();  // 10 s connect limit, RedirectPolicy::Never
  std::chrono::milliseconds connect_limit() const;
  RedirectPolicy policy() const;

  struct State;
  std::shared_ptr<State> state() const { return state_; }

 private:
  friend Agent make_agent(const AgentOptions&);
  explicit Agent(std::shared_ptr<State> s) : state_(std::move(s)) {}
  std::shared_ptr<State> state_;
};

Agent agent_with_timeouts(std::chrono::milliseconds connect_limit, RedirectPolicy policy);

// The general form, for agents that differ from the request core's usual
// ones (the download agent follows up to 10 redirects and bounds each whole
// request, body included).
struct AgentOptions {
  std::chrono::milliseconds connect_limit{10'000};
  RedirectPolicy policy = RedirectPolicy::Never;
  int max_redirects = 5;  // redirects followed under RedirectPolicy::Normal
  // Bounds each whole request from connecting to the end of the body; a
  // request's own time_limit still applies.
  std::optional<std::chrono::milliseconds> total_limit;
};
Agent make_agent(const AgentOptions& options);

// The largest response body a request takes in unless it sets its own limit.
inline constexpr std::uint64_t kDefaultBodyLimit = std::uint64_t{16} << 20;

// A file the caller opened, streamed as a body from its start to the size
// it has when the request is sent. Copies share the descriptor, so a
// redirect sends the file again from its start.
struct FileBody {
  std::shared_ptr<const dori::UniqueFd> fd;
};

struct Request {
  std::string method = "GET";
  std::string url;
  Headers headers;
  // No body, bytes in memory, a file opened by its path (links followed),
  // or an opened file, both streamed as the body.
  std::variant<std::monostate, std::string, std::filesystem::path, FileBody> body;
  // Bounds sending the body and receiving the response; none: no limit.
  std::optional<std::chrono::milliseconds> time_limit;
  // The largest response body `request` keeps in memory and `body_reader`
  // hands out; a longer one, or a declared length past it, fails with
  // "response body is larger than {}" (kind Other).
  std::uint64_t body_limit = kDefaultBodyLimit;

  Request& header(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
  }
  static Request get(std::string url);
  static Request post(std::string url, std::string body, std::string content_type);
};

struct Response {
  std::uint16_t status = 0;
  Headers headers;  // as received
  std::string body;  // the whole body (see `request_to` and `body_reader` for streaming)
  std::string url;   // the URL that gave this response, after redirects

  std::optional<std::string> header(std::string_view name) const { return find_header(headers, name); }
};

// Either a response or the transport failure.
template <class T>
using HttpResult = dori::Expected<T, HttpError>;

// Sends the request (following redirects under RedirectPolicy::Normal, with
// the one stale-connection resend of a GET) and returns the final response
// with its whole body, at most the request's body limit. Blocks; never call
// it on the UI thread.
HttpResult<Response> request(const Agent& agent, Request req);

// Like `request`, but the final response's body is handed to `sink` in
// blocks as it arrives instead of being kept (for downloads). A sink that
// returns false stops the transfer, which then fails with kind Other.
// The returned response has an empty body.
// The sink also sees the response's status and headers (its body is empty),
// so it can leave an error page out of a file.
using BodySink = std::function<bool(const Response& head, std::string_view block)>;
HttpResult<Response> request_to(const Agent& agent, Request req, const BodySink& sink);

// A response whose body is read as it arrives, at the reader's own pace: the
// transfer runs on a thread of its own and waits while a block is unread.
// Dropping the reader stops the transfer.
class BodyReader {
 public:
  BodyReader(BodyReader&&) noexcept;
  BodyReader& operator=(BodyReader&&) noexcept;
  ~BodyReader();

  // The final response's status, headers and URL; its body is read here.
  const Response& response() const;
  // Waits for the next bytes of the body and copies up to `room` of them to
  // `buffer`; 0 at the end of the body (or when `room` is 0). Fails with the
  // transfer's failure, or once the body passes the request's body limit.
  HttpResult<std::size_t> read(char* buffer, std::size_t room);

  struct Stream;

 private:
  friend HttpResult<BodyReader> body_reader(const Agent& agent, Request req);
  explicit BodyReader(std::unique_ptr<Stream> stream);
  std::unique_ptr<Stream> stream_;
};

// Sends the request as `request` does and returns as soon as the final
// response's head is in; its body is then read from the reader. A declared
// length past the request's body limit fails here. Blocks.
HttpResult<BodyReader> body_reader(const Agent& agent, Request req);

// Copies the rest of the body to the open file `fd` in blocks of at most
// 8 KiB, repeating a write the system interrupted; the number of bytes
// copied, or the first failure of the body or of the file.
HttpResult<std::uint64_t> copy_body_to_file(BodyReader& reader, int fd);

// The process-wide user agent: set once by start-up; the first request
// without one fixes it to "Java-http-client/25".
void set_user_agent(std::string value);
std::string user_agent();

// The whole body as text, invalid UTF-8 replaced.
std::string read_body_string(const Response& response);

}  // namespace dori_net::http
