/*
 * Carries the party's messages as lines of JSON. Connection writes a message once and hands the
 * same text to the outbox of each member it is for, which a thread of its own empties into the
 * socket, so a slow peer holds up only its own thread. An outbox that overflows closes its member,
 * while Inbox makes room for arriving messages by dropping old ones. Outbox, Members and Inbox
 * each guard their state with their own mutex, and messages are queued after the lock of Members
 * is released.
 */
#include "dori/world/coop/connection.hpp"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>

#include "dori/core/log.hpp"
#include "dori/thread.hpp"

namespace dori_world::coop {
namespace {

std::shared_ptr<const std::string> message_line(const gson::JsonObject& message) {
  auto text = std::make_shared<std::string>();
  gson::write_object(*text, message);
  *text += '\n';
  return text;
}

bool is_membership_event(const gson::JsonObject& message) {
  const auto kind = message.get_str("t");
  return kind && (*kind == "_join" || *kind == "_leave");
}

void write_to_members(const std::vector<std::shared_ptr<Member>>& members, const gson::JsonObject& message) {
  if (members.empty()) return;
  const std::shared_ptr<const std::string> text = message_line(message);
  for (const auto& member : members) member->write_line(text);
}

}  // namespace

struct Outbox {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::shared_ptr<const std::string>> lines;  // the first one is being written
  std::size_t bytes = 0;
  bool closed = false;
  bool overflowed = false;
  dori::UniqueFd socket;  // closed with the last share, after the writer's last write

  // Queues the line; past the bound it closes the outbox instead.
  void push(std::shared_ptr<const std::string> line) {
    {
      const std::lock_guard lock(mutex);
      if (closed) return;
      // The line being written still counts, as it leaves the queue only after it is sent. A
      // single line larger than the bound closes the outbox even when it is empty.
      if (bytes + line->size() <= kOutgoingBytes) {
        bytes += line->size();
        lines.push_back(std::move(line));
        wake.notify_one();
        return;
      }
      overflowed = true;
    }
    // Called after the block because close() takes the same mutex, which cannot be locked twice by
    // one thread.
    close();
  }

  void close() {
    {
      const std::lock_guard lock(mutex);
      closed = true;
      lines.clear();
      bytes = 0;
    }
    wake.notify_all();
    // Wakes a writer blocked in send. The descriptor itself stays open until the last share goes,
    // so its number cannot be reused while the writer still holds it.
    coop::shut_down(socket.get());
  }

  // The writer thread's body: the lines in order until closed or a write fails.
  void drain() {
    for (;;) {
      std::shared_ptr<const std::string> line;
      {
        std::unique_lock lock(mutex);
        wake.wait(lock, [this] { return closed || !lines.empty(); });
        if (closed) break;
        // Copies the pointer, so the text outlives a close() that clears the queue during the
        // unlocked write.
        line = lines.front();
      }
      if (!write_fully(socket.get(), *line)) {
        close();
        break;
      }
      const std::lock_guard lock(mutex);
      // A close() during the write has already emptied the queue and zeroed bytes; going on would
      // pop from an empty deque and wrap the count below zero.
      if (closed) break;
      lines.pop_front();
      bytes -= line->size();
    }
    bool over = false;
    {
      const std::lock_guard lock(mutex);
      over = overflowed;
    }
    if (over) dori_core::log_warn("Arcade party: a member took its lines too slowly and was let go");
  }
};

bool write_fully(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a vanished peer
    // into an error here instead of a SIGPIPE that could end the process.
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void shut_down(int fd) {
  if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
}

Member::Member(std::string id, dori::UniqueFd writer) : id_(std::move(id)), outbox_(std::make_shared<Outbox>()) {
  outbox_->socket = std::move(writer);
  // The thread owns a share of the outbox and never touches the Member, which may be destroyed
  // first. If no thread starts, closing makes later pushes return at once instead of piling up.
  if (!dori::thread::spawn_detached("dori-arcade-send", [box = outbox_] { box->drain(); })) outbox_->close();
}

Member::~Member() { outbox_->close(); }

void Member::write_line(std::shared_ptr<const std::string> text) { outbox_->push(std::move(text)); }

void Member::shut_down() { outbox_->close(); }

std::shared_ptr<Member> Members::insert(std::shared_ptr<Member> member) {
  const std::lock_guard lock(mutex_);
  std::shared_ptr<Member>& slot = map_[member->id()];
  // Returns the member that held this id before, or null; it is not shut down here, so that is
  // left to the caller.
  return std::exchange(slot, std::move(member));
}

void Members::remove_if_same(const std::shared_ptr<Member>& member) {
  const std::lock_guard lock(mutex_);
  const auto it = map_.find(member->id());
  // Compares the member and not just the id, so the cleanup of an old connection cannot remove a
  // newer one that joined under the same id.
  if (it != map_.end() && it->second == member) map_.erase(it);
}

std::shared_ptr<Member> Members::take(std::string_view id) {
  const std::lock_guard lock(mutex_);
  const auto it = map_.find(id);
  if (it == map_.end()) return nullptr;
  std::shared_ptr<Member> member = std::move(it->second);
  map_.erase(it);
  return member;
}

std::shared_ptr<Member> Members::find(std::string_view id) const {
  const std::lock_guard lock(mutex_);
  const auto it = map_.find(id);
  return it == map_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<Member>> Members::all_but(std::optional<std::string_view> except) const {
  std::vector<std::shared_ptr<Member>> out;
  const std::lock_guard lock(mutex_);
  out.reserve(map_.size());
  for (const auto& [id, member] : map_)
    if (!except || id != *except) out.push_back(member);
  return out;
}

void Members::shut_all() {
  const std::lock_guard lock(mutex_);
  for (const auto& entry : map_) entry.second->shut_down();
  map_.clear();
}

std::size_t Members::size() const {
  const std::lock_guard lock(mutex_);
  return map_.size();
}

void Inbox::push(gson::JsonObject message, std::size_t bytes) {
  bool warn = false;
  {
    const std::lock_guard lock(mutex_);
    const auto full = [&] { return queue_.size() >= kInboxLimit || bytes_ + bytes > kInboxBytes; };
    // The membership events stay in front; what is dropped is the oldest
    // message behind them.
    auto oldest = queue_.begin();
    while (full()) {
      // Everything before oldest is a membership event, so each search resumes there. When only
      // such events are left, the message is added even past the limits.
      oldest = std::find_if(oldest, queue_.end(), [](const Entry& e) { return !is_membership_event(e.message); });
      if (oldest == queue_.end()) break;
      bytes_ -= oldest->bytes;
      oldest = queue_.erase(oldest);
      if (!std::exchange(warned_, true)) warn = true;
    }
    bytes_ += bytes;
    queue_.push_back({std::move(message), bytes});
  }
  if (warn) dori_core::log_warn("Arcade party: messages arrive faster than they are read; dropping the oldest");
}

std::vector<gson::JsonObject> Inbox::take_all() {
  std::deque<Entry> taken;
  {
    const std::lock_guard lock(mutex_);
    // Swapping keeps the lock short; bytes_ has to be reset under the same lock to match the
    // emptied queue.
    taken.swap(queue_);
    bytes_ = 0;
  }
  std::vector<gson::JsonObject> out;
  out.reserve(taken.size());
  for (Entry& e : taken) out.push_back(std::move(e.message));
  return out;
}

std::size_t Inbox::size() const {
  const std::lock_guard lock(mutex_);
  return queue_.size();
}

std::size_t Inbox::bytes() const {
  const std::lock_guard lock(mutex_);
  return bytes_;
}

void Connection::send(const gson::JsonObject& message) { write_to_members(parts_.members->all_but(std::nullopt), message); }

void Connection::send_to(std::string_view id, const gson::JsonObject& message) {
  if (std::shared_ptr<Member> member = parts_.members->find(id)) write_to_members({std::move(member)}, message);
}

void Connection::send_line_to(std::string_view id, std::string_view text) {
  if (std::shared_ptr<Member> member = parts_.members->find(id)) {
    auto line = std::make_shared<std::string>();
    line->reserve(text.size() + 1);
    *line += text;
    *line += '\n';
    member->write_line(std::move(line));
  }
}

void Connection::forward(std::string_view except, const gson::JsonObject& message) {
  write_to_members(parts_.members->all_but(except), message);
}

void Connection::kick(std::string_view id) {
  // Taken out of the map first, so no later send can find the member while it shuts down.
  if (const std::shared_ptr<Member> member = parts_.members->take(id)) member->shut_down();
}

void Connection::close() {
  // Cleared before the sockets go down, so that a thread woken by the shutdown can already see it.
  parts_.alive->store(false);
  if (relay_socket_) {
    coop::shut_down(relay_socket_.get());
    relay_socket_.reset();
  }
  parts_.members->shut_all();
}

}  // namespace dori_world::coop
