/*
 * Queues tasks under a lock and wakes whoever drains them. Wake::post puts a task into the shared
 * Channel and then calls the WakerCell's callback; Mailbox::drain moves what is queued into its
 * own local_ list. Destroying the Mailbox closes the channel, and from then on posting returns
 * false.
 */
#include "dori/ui/app/mailbox.hpp"

#include <cxxabi.h>

#include <cstdlib>

#include "dori/locked.hpp"

namespace dori_ui::app {

std::string readable_type_name(const char* mangled) {
  int status = 0;
  const std::unique_ptr<char, decltype(&std::free)> readable(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                             &std::free);
  return status == 0 && readable ? std::string(readable.get()) : std::string(mangled);
}

bool Channel::send(Task task) {
  const std::lock_guard guard(mutex_);
  if (closed_) return false;
  tasks_.push_back(std::move(task));
  return true;
}

std::deque<Task> Channel::take_all() {
  std::deque<Task> out;
  const std::lock_guard guard(mutex_);
  out.swap(tasks_);
  return out;
}

void Channel::close() {
  std::deque<Task> dropped;
  {
    const std::lock_guard guard(mutex_);
    closed_ = true;
    dropped.swap(tasks_);
  }
  // The closures are released outside the lock.
}

void WakerCell::set(std::function<void()> callback) {
  // Declared before the guard, so it is destroyed after the unlock: what the old callback owns is
  // released outside the lock.
  std::function<void()> old;
  const std::lock_guard guard(mutex_);
  old.swap(callback_);
  callback_ = std::move(callback);
}

void WakerCell::wake() {
  // The callback runs with the lock held, so once set() has returned, the callback it replaced is
  // no longer running.
  const std::lock_guard guard(mutex_);
  if (poisoned_ || !callback_) return;
  try {
    callback_();
  } catch (...) {
    poisoned_ = true;
  }
}

bool WakerCell::poisoned() const {
  const std::lock_guard guard(mutex_);
  return poisoned_;
}

bool Wake::post(Task task) const {
  if (!sender_.send(std::move(task))) return false;
  // The task is already queued here, so a receiver that wakes at once finds it.
  cell_->wake();
  return true;
}

namespace {

dori::Locked<std::optional<Wake>>& process_slot() {
  static dori::Locked<std::optional<Wake>> slot;
  return slot;
}

}  // namespace

void set_process_wake(Wake wake) { process_slot().set(std::move(wake)); }

std::optional<Wake> process_wake() { return process_slot().get(); }

Mailbox::Mailbox() : channel_(std::make_shared<Channel>()) {}

Mailbox::~Mailbox() { channel_->close(); }

void Mailbox::drain() {
  for (Task& task : channel_->take_all()) local_.push_back(std::move(task));
}

}  // namespace dori_ui::app
