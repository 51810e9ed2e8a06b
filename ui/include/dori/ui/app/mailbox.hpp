#pragma once
// The way into the UI thread: other threads post tasks (closures that the
// UI thread runs with the Ui) on an unbounded channel and wake the event
// loop; the UI thread stages them in a local queue and runs them in
// arrival order.

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeinfo>
#include <utility>

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::app {

// One posted unit of work; an empty closure is skipped.
struct Task {
  std::function<void(ui::Ui&)> run;
  const char* name = "";  // the closure's type, for the slow-task trace line
};

// A type's name as written in code ("dori_ui::app::Refresh"); the
// compiler's own when it cannot be read back.
std::string readable_type_name(const char* mangled);

// The readable name of F, made once per type and kept for the process.
template <class F>
const char* task_name() {
  static const std::string name = readable_type_name(typeid(F).name());
  return name.c_str();
}

// The channel shared by every sending end and the one receiver.
class Channel {
 public:
  // False when the receiver is gone; the task is then dropped.
  bool send(Task task);
  // Every task in the channel now, oldest first.
  std::deque<Task> take_all();
  void close();

 private:
  std::mutex mutex_;
  std::deque<Task> tasks_;
  bool closed_ = false;
};

// A sending end; cheap to copy, usable from any thread.
class Sender {
 public:
  explicit Sender(std::shared_ptr<Channel> channel) : channel_(std::move(channel)) {}
  bool send(Task task) const { return channel_->send(std::move(task)); }

 private:
  std::shared_ptr<Channel> channel_;
};

// The optional wake callback behind its lock. A callback that throws
// poisons the cell: it is never called again.
class WakerCell {
 public:
  // Replaces the callback (the old one is dropped).
  void set(std::function<void()> callback);
  // Calls the callback when there is one and the cell is not poisoned.
  void wake();
  bool poisoned() const;

 private:
  mutable std::mutex mutex_;
  std::function<void()> callback_;
  bool poisoned_ = false;
};

// The handle other threads keep to post tasks and wake the loop.
class Wake {
 public:
  Wake(Sender sender, std::shared_ptr<WakerCell> cell) : sender_(std::move(sender)), cell_(std::move(cell)) {}

  // Sends the task and wakes the loop; a task the channel refuses is dropped
  // and nothing is woken. Returns whether it was sent.
  bool post(Task task) const;
  template <class F>
  bool post(F closure) const {
    return post(Task{std::function<void(ui::Ui&)>(std::move(closure)), task_name<F>()});
  }
  void wake() const { cell_->wake(); }
  const Sender& sender() const { return sender_; }

 private:
  Sender sender_;
  std::shared_ptr<WakerCell> cell_;
};

// The name of the posted task whose run an exception left, taken (and
// cleared) by the call; empty when none did. The event loop's failure guard
// reads it to say where a failure happened. UI thread.
std::string take_interrupted_task();

// The process-wide sending end for worker code that has none of its own:
// the application's start fills it (replacing an earlier one); empty until
// then. Any thread.
void set_process_wake(Wake wake);
std::optional<Wake> process_wake();

// The receiving side kept by the Ui: the channel, one sending end and the
// local queue. Dropping it closes the channel.
class Mailbox {
 public:
  Mailbox();
  ~Mailbox();
  Mailbox(const Mailbox&) = delete;
  Mailbox& operator=(const Mailbox&) = delete;

  Sender sender() const { return Sender(channel_); }
  // Moves what is in the channel to the end of the local queue.
  void drain();
  std::deque<Task>& local() { return local_; }

 private:
  std::shared_ptr<Channel> channel_;
  std::deque<Task> local_;
};

}  // namespace dori_ui::app
