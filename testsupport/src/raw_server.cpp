/*
 * Runs a TCP server on a free loopback port and hands each accepted connection to a behaviour the
 * caller supplies. An acceptor thread polls the listening socket and starts a thread per
 * connection, whose behaviour reads, writes, stalls or resets through a Session. All of them share
 * one stopping flag. Stopping joins the acceptor and then the sessions, so a behaviour that never
 * returns holds it up.
 */
#include "dori/testsupport/raw_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include <mutex>

namespace dori::testsupport {

// A timeout, a close and an error all give an empty string, so callers can't tell them apart.
std::string RawServer::Session::read_some(std::size_t max, int timeout_ms) {
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, timeout_ms) <= 0) return "";
  std::string buf(max, '\0');
  ssize_t n = ::recv(fd_, buf.data(), max, 0);
  if (n <= 0) return "";
  buf.resize(static_cast<std::size_t>(n));
  return buf;
}

// The timeout applies to each read, not to the total, and the result is short if the peer stops
// early.
std::string RawServer::Session::read_exact(std::size_t n, int timeout_ms) {
  std::string out;
  while (out.size() < n) {
    std::string part = read_some(n - out.size(), timeout_ms);
    if (part.empty()) break;
    out += part;
  }
  return out;
}

void RawServer::Session::write(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // MSG_NOSIGNAL makes a write to a closed peer fail here instead of raising SIGPIPE, which
    // would end the process.
    ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

void RawServer::Session::reset() {
  // Lingering for zero seconds makes the close send a reset and discard unsent data.
  linger l{1, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  ::close(fd_);
  // Tells the session thread not to close the descriptor again, since its number may be in use
  // elsewhere by then.
  fd_ = -1;
}

void RawServer::Session::stay_silent() {
  while (!stopping_()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Returns what the peer sent before leaving, or nullopt if the server stopped first.
std::optional<std::string> RawServer::Session::stay_silent_until_peer_leaves() {
  std::string sent;
  while (!stopping_()) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 10) <= 0) continue;
    char buf[4096];
    const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) return sent;  // closed or reset
    sent.append(buf, static_cast<std::size_t>(n));
  }
  return std::nullopt;
}

void RawServer::Session::trickle(const std::string& bytes, std::chrono::milliseconds every) {
  for (const char byte : bytes) {
    if (::send(fd_, &byte, 1, MSG_NOSIGNAL) != 1) return;
    const auto next = std::chrono::steady_clock::now() + every;
    // The pause is slept in short steps so that a long interval doesn't delay a stop.
    while (std::chrono::steady_clock::now() < next) {
      if (stopping_()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
}

struct RawServer::Impl {
  int listen_fd = -1;
  int port = 0;
  std::atomic<bool> stopping{false};
  std::atomic<int> accepted{0};
  std::thread acceptor;
  std::mutex mutex;
  // Each session with the flag it sets when it ends; ended ones are joined
  // as new ones come, so a long run keeps no finished threads.
  struct Running {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<Running> sessions;
  Behaviour behaviour;
  std::function<bool()> is_stopping = [this] { return stopping.load(); };
};

RawServer::RawServer(Behaviour behaviour) : impl_(std::make_unique<Impl>()) {
  impl_->behaviour = std::move(behaviour);
  impl_->listen_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (impl_->listen_fd < 0) throw std::runtime_error("socket failed");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // The port stays 0, so the system picks a free one, which getsockname reads back.
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(impl_->listen_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(impl_->listen_fd, 16) != 0)
    throw std::runtime_error("bind/listen failed");
  socklen_t len = sizeof addr;
  ::getsockname(impl_->listen_fd, reinterpret_cast<sockaddr*>(&addr), &len);
  impl_->port = ntohs(addr.sin_port);
  impl_->acceptor = std::thread([impl = impl_.get()] {
    while (!impl->stopping) {
      pollfd p{impl->listen_fd, POLLIN, 0};
      // The short timeout lets the loop notice a stop without a new connection arriving.
      if (::poll(&p, 1, 20) <= 0) continue;
      int fd = ::accept4(impl->listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      impl->accepted++;
      std::lock_guard lock(impl->mutex);
      std::erase_if(impl->sessions, [](Impl::Running& r) {
        if (!r.done->load()) return false;
        r.thread.join();
        return true;
      });
      auto done = std::make_shared<std::atomic<bool>>(false);
      impl->sessions.push_back({std::thread([impl, fd, done] {
                                  Session s(fd, impl->is_stopping);
                                  impl->behaviour(s);
                                  if (s.fd() >= 0) ::close(s.fd());
                                  done->store(true);
                                }),
                                done});
    }
  });
}

RawServer::~RawServer() { stop(); }

void RawServer::stop() {
  // Only the first call does the work, so the destructor may follow an explicit stop.
  if (impl_->stopping.exchange(true)) return;
  if (impl_->acceptor.joinable()) impl_->acceptor.join();
  std::vector<Impl::Running> sessions;
  {
    // The acceptor has ended by now, so no session can be added after the swap.
    std::lock_guard lock(impl_->mutex);
    sessions.swap(impl_->sessions);
  }
  for (auto& r : sessions) r.thread.join();
  ::close(impl_->listen_fd);
}

int RawServer::port() const { return impl_->port; }
int RawServer::accepted() const { return impl_->accepted.load(); }

}  // namespace dori::testsupport
