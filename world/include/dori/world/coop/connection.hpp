#pragma once
// One open party connection: the members reachable through it, the queue of
// what their readers received, and the relay socket. The readers and the
// keep-alive hold their own shares of the parts and end once `alive` turns
// false or their socket ends.

#include <atomic>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/unique_fd.hpp"
#include "dori/world/coop/link.hpp"
#include "dori/world/gson.hpp"

namespace dori_world::coop {

// Writes all bytes, never raising SIGPIPE; false when the peer is gone.
bool write_fully(int fd, std::string_view bytes);
// Both directions; wakes the socket's reader with end of stream.
void shut_down(int fd);

// Bytes waiting for one member past which it is let go: several seconds of
// what a host sends, a welcome of the longest line a guest takes
// (kDataLineLimit characters) with the periodic state 12 times a second.
inline constexpr std::size_t kOutgoingBytes = 8U << 20U;

// The lines waiting for one member's socket, shared with its writer.
struct Outbox;

// Another player, and the socket whose writes reach it. Its lines wait in a
// queue of their own, bounded in bytes, which the member's writer thread
// ("dori-arcade-send") writes out in order; the thread ends when the member
// is shut down or dropped, or a write fails.
class Member {
 public:
  // Starts the writer; a member whose writer cannot start is shut down.
  Member(std::string id, dori::UniqueFd writer);
  ~Member();
  Member(const Member&) = delete;
  Member& operator=(const Member&) = delete;
  const std::string& id() const { return id_; }
  // Queues the whole text (ending in a line break) behind the ones before
  // it and returns at once. Past kOutgoingBytes, or after a failed write,
  // the socket is shut down and nothing more is written: the member's
  // reader ends and reports the departure.
  void write_line(std::shared_ptr<const std::string> text);
  // Drops what waits, ends the writer (a blocked write too) and shuts the
  // socket down, which wakes the member's reader with end of stream.
  void shut_down();

 private:
  std::string id_;
  std::shared_ptr<Outbox> outbox_;
};

// Member id to member, behind one lock.
class Members {
 public:
  // Puts the member in; hands back the one it replaces, if any.
  std::shared_ptr<Member> insert(std::shared_ptr<Member> member);
  // Takes out the member of that id only while it is still `member`.
  void remove_if_same(const std::shared_ptr<Member>& member);
  std::shared_ptr<Member> take(std::string_view id);
  std::shared_ptr<Member> find(std::string_view id) const;
  // The members whose id differs from `except` (all when none is given).
  std::vector<std::shared_ptr<Member>> all_but(std::optional<std::string_view> except) const;
  // Shuts every member's socket down and empties the map.
  void shut_all();
  std::size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Member>, std::less<>> map_;
};

// Received messages waiting for the game. Bounded in lines and in the
// bytes of the lines they were read from: past kInboxLimit lines or
// kInboxBytes the oldest messages are dropped (one warning per connection)
// until the new one fits or only membership events ("_join", "_leave",
// never dropped) are older.
inline constexpr std::size_t kInboxLimit = 4096;
inline constexpr std::size_t kInboxBytes = 8U << 20U;
class Inbox {
 public:
  // `bytes`: the length of the line the message was read from.
  void push(gson::JsonObject message, std::size_t bytes = 0);
  std::vector<gson::JsonObject> take_all();
  std::size_t size() const;
  std::size_t bytes() const;

 private:
  struct Entry {
    gson::JsonObject message;
    std::size_t bytes = 0;
  };
  mutable std::mutex mutex_;
  std::deque<Entry> queue_;
  std::size_t bytes_ = 0;
  bool warned_ = false;
};

// What the connection's threads share with it.
struct Parts {
  std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
  std::shared_ptr<Members> members = std::make_shared<Members>();
  std::shared_ptr<Inbox> inbox = std::make_shared<Inbox>();
};

class Connection final : public Link {
 public:
  explicit Connection(bool is_host) : is_host_(is_host) {}
  ~Connection() override = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  const Parts& parts() const { return parts_; }
  // The handle on the relay connection that `close` shuts down.
  void set_relay_socket(dori::UniqueFd socket) { relay_socket_ = std::move(socket); }

  bool is_host() const override { return is_host_; }
  bool is_open() const override { return parts_.alive->load(); }
  std::size_t member_count() const override { return parts_.members->size(); }
  void send(const gson::JsonObject& message) override;
  void send_to(std::string_view id, const gson::JsonObject& message) override;
  void forward(std::string_view except, const gson::JsonObject& message) override;
  void send_line_to(std::string_view id, std::string_view text) override;
  void kick(std::string_view id) override;
  std::vector<gson::JsonObject> drain() override { return parts_.inbox->take_all(); }
  void close() override;

 private:
  Parts parts_;
  dori::UniqueFd relay_socket_;
  bool is_host_;
};

}  // namespace dori_world::coop
