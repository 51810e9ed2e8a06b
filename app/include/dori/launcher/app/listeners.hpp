#pragma once
// Change notifications from any thread, each turned into one task on the UI
// thread.

#include <cstdint>
#include <functional>

#include "dori/launcher/app/app.hpp"

namespace dori_launcher::app {

// A handler run on the UI thread with the App.
using ListenerHandler = void (*)(const AppPtr& app, dori_ui::ui::Ui& ui);

// A listener any thread may call: every call posts one task named
// `task_name` that runs the handler; dropped when the UI side is gone.
std::function<void()> posting_listener(dori_ui::ui::Ui& ui, ListenerHandler handler, const char* task_name);

// The App's callbacks of `entries` whose node still exists, dropping the
// others from the list. UI thread.
std::vector<UiAction> live_callbacks(const dori_ui::ui::Ui& ui, std::vector<std::pair<NodeId, UiAction>>& entries);
// Appends the node's callback, first dropping the entries whose node is
// gone: pages built again and again leave no callbacks behind. UI thread.
void add_listener(const dori_ui::ui::Ui& ui, std::vector<std::pair<NodeId, UiAction>>& entries, NodeId node,
                  UiAction callback);

// From the start-up's finishing step: the cape library's frames listener (a
// replaced animation refreshes what shows it) and one listener on each
// cosmetics change signal (Home and the locker show the new look), which
// post to the UI of the latest call.
void install_cosmetics_listeners(const AppPtr& app, dori_ui::ui::Ui& ui);
// How many cosmetics changes those signals have notified in this process: a
// page built when the count was n shows the first n already. Any thread.
std::uint64_t cosmetics_changes();

}  // namespace dori_launcher::app
