#pragma once
// A bare TCP server on 127.0.0.1 for behaviour an HTTP fixture cannot show:
// connections reset at once, peers that never answer, scripted bytes.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace dori::testsupport {

class RawServer {
 public:
  // Called on its own thread for every accepted connection; the server closes
  // the descriptor afterwards unless the session reset it.
  class Session {
   public:
    explicit Session(int fd, const std::function<bool()>& stopping) : fd_(fd), stopping_(stopping) {}
    int fd() const { return fd_; }
    // Reads up to `max` bytes, waiting at most `timeout_ms`; "" on end or timeout.
    std::string read_some(std::size_t max = 4096, int timeout_ms = 2000);
    // Reads until `n` bytes arrived or the peer closed.
    std::string read_exact(std::size_t n, int timeout_ms = 2000);
    void write(const std::string& bytes);
    // Aborts the connection with a TCP reset.
    void reset();
    // Waits until the server stops, answering nothing.
    void stay_silent();
    // Answers nothing and drops what the peer sends until the peer closes
    // (what it sent) or the server stops (none).
    std::optional<std::string> stay_silent_until_peer_leaves();
    // Sends the bytes one at a time, `every` apart, until all are out, the
    // peer is gone or the server stops.
    void trickle(const std::string& bytes, std::chrono::milliseconds every);

   private:
    int fd_;
    const std::function<bool()>& stopping_;
  };
  using Behaviour = std::function<void(Session&)>;

  explicit RawServer(Behaviour behaviour);
  ~RawServer();
  RawServer(const RawServer&) = delete;
  RawServer& operator=(const RawServer&) = delete;

  int port() const;
  int accepted() const;  // connections accepted so far
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace dori::testsupport
