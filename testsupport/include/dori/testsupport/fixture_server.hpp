#pragma once
// A real HTTP server on 127.0.0.1 that serves fixture replies from a route
// table and logs every request it got.

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace dori::testsupport {

struct RecordedRequest {
  std::string method;
  std::string path;   // without the query
  std::string query;  // raw query text, without "?"
  std::multimap<std::string, std::string> headers;  // names as sent
  std::string body;
  std::string header(const std::string& name) const;  // first value, case-insensitive; "" when absent
};

struct Reply {
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
  std::vector<std::pair<std::string, std::string>> headers;
  std::chrono::milliseconds delay{0};  // wait before answering
  bool silent = false;                 // never answer (until the server stops)

  static Reply json(std::string body, int status = 200);
  static Reply text(std::string body, int status = 200);
  static Reply redirect(int status, std::string location);
};

using Handler = std::function<Reply(const RecordedRequest&)>;

class FixtureServer {
 public:
  // Serves up to `threads` requests at once (a delayed or silent reply holds
  // one); further connections wait in the queue.
  explicit FixtureServer(std::size_t threads = 8);
  ~FixtureServer();
  FixtureServer(const FixtureServer&) = delete;
  FixtureServer& operator=(const FixtureServer&) = delete;

  // Routes match method and exact path; later routes replace earlier ones.
  void route(const std::string& method, const std::string& path, Reply reply);
  void route(const std::string& method, const std::string& path, Handler handler);
  // Replies in turn; the last one repeats.
  void sequence(const std::string& method, const std::string& path, std::vector<Reply> replies);

  int port() const { return port_; }
  std::string base_url() const;  // "http://127.0.0.1:{port}"
  std::string url(const std::string& path) const { return base_url() + path; }

  std::vector<RecordedRequest> requests() const;
  std::size_t count(const std::string& method, const std::string& path) const;
  void clear_log();

  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
};

}  // namespace dori::testsupport
