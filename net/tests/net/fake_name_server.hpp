/*
 * Answers DNS queries over loopback UDP from a background thread, so lookups can be tested without
 * a real resolver. The test supplies a function that maps each received datagram to a reply or to
 * silence, and the packet helpers build a matching SRV reply from the query. The serving thread
 * records each query before it answers, and tests read the count and the last query from their own
 * thread.
 */
#pragma once
// A UDP "name server" on 127.0.0.1 for the SRV lookup tests, and a builder of
// SRV answers to a query.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "dori/net/net/srv.hpp"
#include "dori/system/unique_fd.hpp"

namespace dori_net::testing {

using Bytes = std::vector<std::uint8_t>;

// High byte first, as DNS requires: 25565 is written as 63 DD.
inline void put_u16(Bytes& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

// Writes each label after its length and ends with a zero byte, without compression: "a.bc"
// becomes 1 a 2 b c 0. An empty name gives just the zero.
inline void put_name(Bytes& out, const std::string& dotted) {
  std::size_t start = 0;
  while (start < dotted.size()) {
    std::size_t dot = dotted.find('.', start);
    if (dot == std::string::npos) dot = dotted.size();
    out.push_back(static_cast<std::uint8_t>(dot - start));
    out.insert(out.end(), dotted.begin() + static_cast<long>(start), dotted.begin() + static_cast<long>(dot));
    start = dot + 1;
  }
  out.push_back(0);
}

// A reply to `query` (same id and question) with the response code `rcode`
// and, when `target` is given, one SRV record whose owner points at the question.
inline Bytes srv_answer(const Bytes& query, std::optional<std::string> target, std::uint16_t port,
                        std::uint8_t rcode = 0) {
  // The query must hold at least the 12-byte header, since the copies here and below use fixed
  // offsets without a check.
  Bytes out(query.begin(), query.begin() + 2);
  // These two flag bytes mark a response with recursion desired and available. The response code
  // shares the second byte and must fit its low four bits.
  out.push_back(0x81);
  out.push_back(static_cast<std::uint8_t>(0x80 | rcode));
  // The counts are one question, one or no answer, and none in the last two sections. Everything
  // after the query's header is copied as the question, so the query may carry no further records.
  put_u16(out, 1);
  put_u16(out, target ? 1 : 0);
  put_u16(out, 0);
  put_u16(out, 0);
  out.insert(out.end(), query.begin() + 12, query.end());
  if (target) {
    Bytes name;
    put_name(name, *target);
    // The owner is a pointer to offset 12, where the question's name starts. Type 33 (SRV), class
    // IN and a lifetime of 0x0E10, or 3600 seconds, follow.
    out.insert(out.end(), {0xC0, 0x0C, 0x00, 0x21, 0x00, 0x01, 0x00, 0x00, 0x0E, 0x10});
    // The data length covers three 16-bit fields (priority 0, weight 5 and the port) plus the
    // encoded target name.
    put_u16(out, static_cast<std::uint16_t>(6 + name.size()));
    out.insert(out.end(), {0x00, 0x00, 0x00, 0x05});
    put_u16(out, port);
    out.insert(out.end(), name.begin(), name.end());
  }
  return out;
}

// The answer function runs on the server's thread, so whatever it captures must outlive this
// object and be usable from there.
class FakeNameServer {
 public:
  // Gives the datagram to send back for a query, or nothing to stay silent.
  using Answer = std::function<std::optional<Bytes>(const Bytes& query)>;

  explicit FakeNameServer(Answer answer, std::chrono::milliseconds delay = {})
      : answer_(std::move(answer)), delay_(delay), fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    // The port is left at zero so that the system picks a free one; getsockname then reads it back
    // for address().
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (!fd_ || ::bind(fd_.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd_.get(), reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
      throw std::runtime_error("fake name server: bind failed");
    }
    port_ = ntohs(addr.sin_port);
    // Started last, once the socket is bound, so a failed constructor leaves no running thread
    // behind.
    thread_ = std::thread([this] { serve(); });
  }
  // The thread uses the other members, so it must be joined before they are destroyed. The wait is
  // at most one poll interval plus a query in progress with its delay.
  ~FakeNameServer() {
    stop_ = true;
    thread_.join();
  }
  FakeNameServer(const FakeNameServer&) = delete;
  FakeNameServer& operator=(const FakeNameServer&) = delete;

  dori_net::net::srv::NameServer address() const { return {"127.0.0.1", port_}; }
  int queries() const { return queries_.load(); }
  Bytes last_query() const {
    std::lock_guard lock(mutex_);
    return last_query_;
  }

 private:
  void serve() {
    while (!stop_) {
      pollfd p{fd_.get(), POLLIN, 0};
      // The 20 ms timeout brings the loop back to check the stop flag even when no query arrives.
      if (::poll(&p, 1, 20) <= 0) continue;
      Bytes buf(4096);
      sockaddr_storage from{};
      socklen_t from_len = sizeof from;
      const ssize_t n =
          ::recvfrom(fd_.get(), buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&from), &from_len);
      if (n <= 0) continue;
      buf.resize(static_cast<std::size_t>(n));
      {
        // Recorded before the delay and the reply, so a client that has its answer can already see
        // its query here and in the count.
        std::lock_guard lock(mutex_);
        last_query_ = buf;
      }
      ++queries_;
      // One thread serves all queries, so the delay of one also holds up those queued behind it.
      std::this_thread::sleep_for(delay_);
      if (auto reply = answer_(buf)) {
        ::sendto(fd_.get(), reply->data(), reply->size(), 0, reinterpret_cast<sockaddr*>(&from), from_len);
      }
    }
  }

  Answer answer_;
  std::chrono::milliseconds delay_;
  dori_system::UniqueFd fd_;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> queries_{0};
  mutable std::mutex mutex_;
  Bytes last_query_;
  std::thread thread_;
};

}  // namespace dori_net::testing
