#pragma once
// A stand-in for the service's arcade relay on 127.0.0.1: it records each
// connection's first line, answers the handshake with a scripted reply and
// keeps what the client writes afterwards; the test writes the relay's
// lines itself through `write`, or names the party's members (`member`)
// and the relay pairs their connections with the host's as the service's
// relay does.

#include <sys/socket.h>

#include <charconv>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dori/testsupport/raw_server.hpp"
#include "dori/testsupport/wait.hpp"
#include "dori/world/coop/connection.hpp"
#include "dori/world/coop/relay_client.hpp"

namespace dori_world::coop::testing {

class FakeRelay {
 public:
  struct Conn {
    std::string first;
    int fd = -1;
    std::string in;  // what the client wrote after its first line
    std::size_t passed = 0;  // how much of `in` went on to another connection
    bool ended = false;
    // Paired connections: a member's JOIN connection and the data link its
    // host opened for it (both kept in `conns_`).
    std::optional<std::pair<std::string, std::string>> joining;  // key, name
    bool announced = false;
    Conn* announced_to = nullptr;  // the host's control connection told of it
    Conn* partner = nullptr;
  };

  // `reply` answers HOST and JOIN lines ("" answers nothing; "close" ends
  // the connection at once); DATA lines get no answer.
  explicit FakeRelay(std::string reply = "OK\n") : reply_(std::move(reply)) {}
  ~FakeRelay() {
    {
      const std::lock_guard lock(mutex_);
      for (const auto& conn : conns_)
        if (!conn->ended) ::shutdown(conn->fd, SHUT_RDWR);
    }
    server_.stop();
  }

  // A JOIN line with `code` comes from the member `key` shown as `name`:
  // once a host's control connection is there, the relay writes it
  // "OPEN {n} {key} {name}" for that connection n; the host's
  // "ARCADE DATA {code} {n}" connection and connection n then carry each
  // other's bytes.
  void member(const std::string& code, const std::string& key, const std::string& name) {
    const std::lock_guard lock(mutex_);
    members_[code] = {key, name};
  }

  RelayAddress address() const { return {"127.0.0.1", static_cast<std::uint16_t>(server_.port())}; }

  // The n-th connection (0 = first), once it sent its first line.
  std::shared_ptr<Conn> conn(std::size_t n) {
    std::shared_ptr<Conn> out;
    dori::testsupport::eventually([&] {
      const std::lock_guard lock(mutex_);
      if (n < conns_.size()) out = conns_[n];
      return out != nullptr;
    });
    return out;
  }
  // The index of the first connection whose first line is `first`, once
  // there is one; none when it never comes.
  std::optional<std::size_t> find(const std::string& first) {
    std::optional<std::size_t> out;
    dori::testsupport::eventually([&] {
      const std::lock_guard lock(mutex_);
      for (std::size_t i = 0; i < conns_.size() && !out; ++i)
        if (conns_[i]->first == first) out = i;
      return out.has_value();
    });
    return out;
  }
  // Hands what connection `from` wrote since the last call on to
  // connection `to`, as the relay does between a guest and the data link
  // its host opened for it.
  void pass(std::size_t from, std::size_t to) {
    std::string bytes;
    {
      const std::lock_guard lock(mutex_);
      Conn& c = *conns_.at(from);
      bytes = c.in.substr(c.passed);
      c.passed = c.in.size();
    }
    if (!bytes.empty()) write_fully(conn(to)->fd, bytes);
  }
  std::size_t count() {
    const std::lock_guard lock(mutex_);
    return conns_.size();
  }
  // Waits until connection n received `text` among its bytes.
  bool received(std::size_t n, const std::string& text) {
    const std::shared_ptr<Conn> c = conn(n);
    return c && dori::testsupport::eventually([&] {
      const std::lock_guard lock(mutex_);
      return c->in.find(text) != std::string::npos;
    });
  }
  std::string in(std::size_t n) {
    const std::shared_ptr<Conn> c = conn(n);
    const std::lock_guard lock(mutex_);
    return c->in;
  }
  bool ended(std::size_t n) {
    const std::shared_ptr<Conn> c = conn(n);
    return dori::testsupport::eventually([&] {
      const std::lock_guard lock(mutex_);
      return c->ended;
    });
  }
  void write(std::size_t n, const std::string& bytes) { write_fully(conn(n)->fd, bytes); }
  void hang_up(std::size_t n) { ::shutdown(conn(n)->fd, SHUT_RDWR); }

 private:
  void serve(dori::testsupport::RawServer::Session& session) {
    auto c = std::make_shared<Conn>();
    c->fd = session.fd();
    char byte = 0;
    while (::recv(c->fd, &byte, 1, 0) == 1 && byte != '\n') c->first.push_back(byte);
    const bool data = c->first.rfind("ARCADE DATA", 0) == 0;
    if (!data && reply_ == "close") return;
    {
      const std::lock_guard lock(mutex_);
      conns_.push_back(c);
    }
    if (!data) write_fully(c->fd, reply_);
    pair(c);
    char buffer[4096];
    for (ssize_t n; (n = ::recv(c->fd, buffer, sizeof buffer, 0)) > 0;) {
      const std::lock_guard lock(mutex_);
      c->in.append(buffer, static_cast<std::size_t>(n));
      if (c->partner) carry(*c);
    }
    const std::lock_guard lock(mutex_);
    c->ended = true;
    // The relay ends the other side of a pair with it.
    if (c->partner && !c->partner->ended) ::shutdown(c->partner->fd, SHUT_RDWR);
    // A host gone before it opened the data link of a join it was told of:
    // that join has no host, and a host that comes later is never told of
    // it. The relay ends it, and the member joins again.
    for (const auto& other : conns_) {
      if (other->announced_to == c.get() && !other->partner && !other->ended) ::shutdown(other->fd, SHUT_RDWR);
    }
  }

  // After the handshake's reply: a host's control connection or a member's
  // JOIN announces the joins waiting for a host; a data link is paired with
  // the join it names.
  void pair(const std::shared_ptr<Conn>& c) {
    const std::lock_guard lock(mutex_);
    if (members_.empty()) return;
    const std::string join = "ARCADE JOIN ";
    const std::string data = "ARCADE DATA ";
    if (c->first.rfind(join, 0) == 0) {
      if (const auto found = members_.find(c->first.substr(join.size())); found != members_.end()) {
        c->joining = found->second;
      }
    } else if (c->first.rfind(data, 0) == 0) {
      const std::string_view id = std::string_view(c->first).substr(c->first.rfind(' ') + 1);
      std::size_t n = conns_.size();
      std::from_chars(id.data(), id.data() + id.size(), n);
      if (n < conns_.size() && conns_[n]->joining && !conns_[n]->partner) {
        c->partner = conns_[n].get();
        conns_[n]->partner = c.get();
        carry(*conns_[n]);
      }
      return;
    }
    std::shared_ptr<Conn> host;
    for (const auto& other : conns_)
      if (other->first.rfind("ARCADE HOST ", 0) == 0 && !other->ended) host = other;
    if (!host) return;
    for (std::size_t i = 0; i < conns_.size(); ++i) {
      Conn& other = *conns_[i];
      if (!other.joining || other.announced || other.ended) continue;
      other.announced = true;
      other.announced_to = host.get();
      const auto& [key, name] = *other.joining;
      write_fully(host->fd, "OPEN " + std::to_string(i) + " " + key + " " + name + "\n");
    }
  }
  // What `c` wrote and its partner has not had yet goes on to the partner.
  // Under the lock: one writer per socket at a time.
  static void carry(Conn& c) {
    if (c.passed < c.in.size()) write_fully(c.partner->fd, std::string_view(c.in).substr(c.passed));
    c.passed = c.in.size();
  }

  std::string reply_;
  std::mutex mutex_;
  std::map<std::string, std::pair<std::string, std::string>> members_;  // code to key and name
  std::vector<std::shared_ptr<Conn>> conns_;
  dori::testsupport::RawServer server_{[this](dori::testsupport::RawServer::Session& s) { serve(s); }};
};

}  // namespace dori_world::coop::testing
