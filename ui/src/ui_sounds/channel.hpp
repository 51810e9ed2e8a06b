#pragma once
// The unbounded channel of sound requests into the sound thread, the
// process-wide sending slot and the warm-up flag.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

#include "dori/ui/ui_sounds/sounds.hpp"

namespace dori_ui::ui_sounds {

class Channel {
 public:
  struct Timeout {};
  struct Closed {};
  using Received = std::variant<Message, Timeout, Closed>;

  // Never waits; false once the channel is closed.
  bool send(Message message);
  // The oldest message, waiting for one at most `limit` (none: no limit);
  // Closed once the channel is closed and empty.
  Received receive(std::optional<std::chrono::milliseconds> limit);
  // No more messages are accepted; the receiver sees Closed after the queued ones.
  void close();

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Message> queue_;
  bool closed_ = false;
};

// Puts the channel into the process-wide slot (null empties it) and clears
// the warm-up flag: a new sound thread has opened nothing yet.
void connect(std::shared_ptr<Channel> channel);
// Sends through the slot; false when it is empty or the channel is closed.
bool send(Message message);
bool connected();

// Set when a warm-up was sent or the thread opened the output, cleared
// when the thread closes it; relaxed, a late view only costs one warm-up.
std::atomic<bool>& warm_flag();

}  // namespace dori_ui::ui_sounds
