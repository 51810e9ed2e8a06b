#pragma once
// What the sign-in forms and flows share inside the module: closing the
// window, the one-message channel from a flow's worker with its poller, and
// opening links on a background task.

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "dori/ui/app/mailbox.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::account::sign_in {

using dori_ui::node::NodeId;

struct BrowserDialog;

// Closes an open window and destroys its root in a posted task (the
// toolkit keeps a closed window's nodes).
void close_dialog_window(dori_ui::ui::Ui& ui, std::size_t window);
// In a posted task, after the close under way: destroys the root and drops
// the window's close handler while the slot still holds that root.
void release_root_later(dori_ui::ui::Ui& ui, std::size_t window, NodeId root);

// The browser form's Opening state (heading, subtitle and status of an
// attempt; the button box hidden, the status row and "Open the page again"
// shown), and its start state with the subtitle.
void show_opening(const BrowserDialog& dialog, dori_ui::ui::Ui& ui);
void show_start(const BrowserDialog& dialog, dori_ui::ui::Ui& ui, std::string_view subtitle);
// Once the window opened without see-through pixels, the root is painted
// square in its own colour ("signin-opaque").
void opaque_unless_see_through(dori_ui::ui::Ui& ui, std::size_t window, NodeId root);

// Messages from a worker to the UI thread; any thread sends, the UI thread
// takes them one at a time.
template <class T>
class Channel {
 public:
  void send(T message) {
    const std::lock_guard lock(mutex_);
    messages_.push_back(std::move(message));
  }
  std::optional<T> take() {
    const std::lock_guard lock(mutex_);
    if (messages_.empty()) return std::nullopt;
    T message = std::move(messages_.front());
    messages_.pop_front();
    return message;
  }

 private:
  std::mutex mutex_;
  std::deque<T> messages_;
};

// Sends on the channel, then wakes the event loop with an empty task.
template <class T>
void send_and_wake(Channel<T>& channel, const dori_ui::app::Wake& wake, T message) {
  channel.send(std::move(message));
  wake.post([](dori_ui::ui::Ui&) {});
}

// A timeline stepping every 100 ms without end: each step hands at most one
// message of the channel to `deliver`. Gives its index.
template <class T>
std::size_t poll_every_100ms(dori_ui::ui::Ui& ui, std::shared_ptr<Channel<T>> channel,
                             std::function<void(dori_ui::ui::Ui&, T)> deliver);
// Stops and frees a poller.
void stop_poller(dori_ui::ui::Ui& ui, std::size_t poller);
// The non-template part of the poller.
std::size_t start_poller(dori_ui::ui::Ui& ui, std::function<void(dori_ui::ui::Ui&)> step);

template <class T>
std::size_t poll_every_100ms(dori_ui::ui::Ui& ui, std::shared_ptr<Channel<T>> channel,
                             std::function<void(dori_ui::ui::Ui&, T)> deliver) {
  return start_poller(ui, [channel = std::move(channel), deliver = std::move(deliver)](dori_ui::ui::Ui& u) {
    if (std::optional<T> message = channel->take()) deliver(u, std::move(*message));
  });
}

// Opens a web address with the system on a background task; `done` gets
// whether it opened (false at once, without a task, for anything that is
// no web address). Nothing is logged: the address may carry a state.
void open_in_browser(dori_ui::ui::Ui& ui, const std::string& address, std::function<void(dori_ui::ui::Ui&, bool)> done);

}  // namespace dori_launcher::screens::account::sign_in
