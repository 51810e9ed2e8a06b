/*
 * Carries messages between threads through a locked queue, with a process-wide slot holding the
 * channel that the free send function uses. Receivers sleep until a message arrives, the channel
 * closes or their limit passes. Connecting replaces the slot's channel and clears the warm flag.
 */
#include "ui_sounds/channel.hpp"

namespace dori_ui::ui_sounds {

namespace {

struct SenderSlot {
  std::mutex mutex;
  std::shared_ptr<Channel> channel;
};

SenderSlot& sender_slot() {
  static SenderSlot s;
  return s;
}

// Returns a shared copy, so the channel outlives a concurrent connect and sending doesn't hold the
// slot's lock.
std::shared_ptr<Channel> connected_channel() {
  SenderSlot& s = sender_slot();
  std::lock_guard lock(s.mutex);
  return s.channel;
}

}  // namespace

bool Channel::send(Message message) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    queue_.push_back(message);
  }
  ready_.notify_one();
  return true;
}

Channel::Received Channel::receive(std::optional<std::chrono::milliseconds> limit) {
  std::unique_lock lock(mutex_);
  const auto has_news = [this] { return !queue_.empty() || closed_; };
  if (limit) {
    if (!ready_.wait_for(lock, *limit, has_news)) return Timeout{};
  } else {
    ready_.wait(lock, has_news);
  }
  // Checked before reporting closure: messages queued before close are still delivered, and Closed
  // follows once the queue is empty.
  if (queue_.empty()) return Closed{};
  const Message message = queue_.front();
  queue_.pop_front();
  return message;
}

void Channel::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  ready_.notify_all();
}

void connect(std::shared_ptr<Channel> channel) {
  {
    SenderSlot& s = sender_slot();
    std::lock_guard lock(s.mutex);
    s.channel = std::move(channel);
  }
  warm_flag().store(false, std::memory_order_relaxed);
}

bool send(Message message) {
  const std::shared_ptr<Channel> channel = connected_channel();
  return channel && channel->send(message);
}

bool connected() { return connected_channel() != nullptr; }

std::atomic<bool>& warm_flag() {
  static std::atomic<bool> flag{false};
  return flag;
}

}  // namespace dori_ui::ui_sounds
