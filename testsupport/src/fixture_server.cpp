#include "dori/testsupport/fixture_server.hpp"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace dori::testsupport {

std::string RecordedRequest::header(const std::string& name) const {
  for (const auto& [k, v] : headers) {
    if (k.size() == name.size() &&
        std::equal(k.begin(), k.end(), name.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        }))
      return v;
  }
  return "";
}

Reply Reply::json(std::string body, int status) {
  Reply r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

Reply Reply::text(std::string body, int status) {
  Reply r = json(std::move(body), status);
  r.content_type = "text/plain";
  return r;
}

Reply Reply::redirect(int status, std::string location) {
  Reply r;
  r.status = status;
  r.content_type = "text/plain";
  r.headers.emplace_back("Location", std::move(location));
  return r;
}

// The library listens with a backlog of 5: a burst of connections from a
// pool of clients overflows it, and each dropped SYN costs its client a
// second. Listening again on the bound socket only widens the queue.
class LoopbackServer : public httplib::Server {
 public:
  bool widen_backlog() { return ::listen(svr_sock_, SOMAXCONN) == 0; }
};

namespace {

// A connection its client keeps open holds the library's worker in its
// keep-alive wait (5 s) after the server stops. Shutting down the server's
// end of each connection to the port ends them at once; the worker still
// closes the descriptor.
void end_connections(int port) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    int fd = -1;
    try {
      fd = std::stoi(entry.path().filename().string());
    } catch (const std::exception&) {
      continue;
    }
    sockaddr_in local{};
    sockaddr_in peer{};
    socklen_t local_len = sizeof local;
    socklen_t peer_len = sizeof peer;
    // The listening socket has no peer; a client's end has another local port.
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &local_len) != 0 || local.sin_family != AF_INET ||
        ntohs(local.sin_port) != port || ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_len) != 0) {
      continue;
    }
    ::shutdown(fd, SHUT_RDWR);
  }
}

}  // namespace

struct FixtureServer::Impl {
  LoopbackServer server;
  std::thread thread;
  mutable std::mutex mutex;
  std::map<std::pair<std::string, std::string>, Handler> routes;
  std::vector<RecordedRequest> log;
  std::condition_variable stopping_cv;
  bool stopping = false;

  void handle(const httplib::Request& req, httplib::Response& res) {
    RecordedRequest rec;
    rec.method = req.method;
    rec.path = req.path;
    auto q = req.target.find('?');
    if (q != std::string::npos) rec.query = req.target.substr(q + 1);
    for (const auto& [k, v] : req.headers) rec.headers.emplace(k, v);
    rec.body = req.body;
    Handler handler;
    {
      std::lock_guard lock(mutex);
      log.push_back(rec);
      auto it = routes.find({req.method, req.path});
      if (it != routes.end()) handler = it->second;
    }
    Reply reply = handler ? handler(rec) : Reply::text("no fixture for " + req.method + " " + req.path, 404);
    if (reply.silent) {
      std::unique_lock lock(mutex);
      stopping_cv.wait(lock, [&] { return stopping; });
      return;
    }
    if (reply.delay.count() > 0) {
      std::unique_lock lock(mutex);
      stopping_cv.wait_for(lock, reply.delay, [&] { return stopping; });
    }
    res.status = reply.status;
    for (const auto& [k, v] : reply.headers) res.set_header(k, v);
    res.set_content(reply.body, reply.content_type.c_str());
  }
};

FixtureServer::FixtureServer(std::size_t threads) : impl_(std::make_unique<Impl>()) {
  // The server takes ownership of the queue it is handed.
  impl_->server.new_task_queue = [threads] { return std::make_unique<httplib::ThreadPool>(threads).release(); };
  // Headers and body go out as separate writes: without this, each reply
  // waits on the client's delayed acknowledgement (about 40 ms).
  impl_->server.set_tcp_nodelay(true);
  auto handler = [this](const httplib::Request& req, httplib::Response& res) { impl_->handle(req, res); };
  for (const char* pattern : {".*"}) {
    impl_->server.Get(pattern, handler);
    impl_->server.Post(pattern, handler);
    impl_->server.Put(pattern, handler);
    impl_->server.Delete(pattern, handler);
    impl_->server.Patch(pattern, handler);
    impl_->server.Options(pattern, handler);
  }
  impl_->server.set_keep_alive_max_count(100);
  port_ = impl_->server.bind_to_any_port("127.0.0.1");
  if (port_ <= 0 || !impl_->server.widen_backlog()) throw std::runtime_error("fixture server could not bind");
  impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
  while (!impl_->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FixtureServer::~FixtureServer() { stop(); }

void FixtureServer::stop() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
  }
  impl_->stopping_cv.notify_all();
  impl_->server.stop();
  end_connections(port_);
  if (impl_->thread.joinable()) impl_->thread.join();
}

void FixtureServer::route(const std::string& method, const std::string& path, Reply reply) {
  route(method, path, [reply](const RecordedRequest&) { return reply; });
}

void FixtureServer::route(const std::string& method, const std::string& path, Handler handler) {
  std::lock_guard lock(impl_->mutex);
  impl_->routes[{method, path}] = std::move(handler);
}

void FixtureServer::sequence(const std::string& method, const std::string& path, std::vector<Reply> replies) {
  if (replies.empty()) throw std::invalid_argument("sequence needs a reply");
  auto next = std::make_shared<std::atomic<std::size_t>>(0);
  auto shared = std::make_shared<std::vector<Reply>>(std::move(replies));
  route(method, path, [next, shared](const RecordedRequest&) {
    std::size_t i = next->fetch_add(1);
    return (*shared)[std::min(i, shared->size() - 1)];
  });
}

std::string FixtureServer::base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<RecordedRequest> FixtureServer::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->log;
}

std::size_t FixtureServer::count(const std::string& method, const std::string& path) const {
  std::lock_guard lock(impl_->mutex);
  return static_cast<std::size_t>(std::count_if(impl_->log.begin(), impl_->log.end(), [&](const RecordedRequest& r) {
    return r.method == method && r.path == path;
  }));
}

void FixtureServer::clear_log() {
  std::lock_guard lock(impl_->mutex);
  impl_->log.clear();
}

}  // namespace dori::testsupport
