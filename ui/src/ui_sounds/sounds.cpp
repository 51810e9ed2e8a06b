/*
 * The public side of the interface sounds. Requests pass through request(), which drops them while
 * no channel is connected or the sounds are switched off, and otherwise queues them for the sound
 * thread. install() hangs the filters on a root and starts the thread if no channel is connected
 * yet.
 */
#include "dori/ui/ui_sounds/sounds.hpp"

#include <atomic>
#include <cstdlib>
#include <memory>

#include "dori/thread.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/ui/ui.hpp"
#include "ui_sounds/channel.hpp"
#include "ui_sounds/filters.hpp"
#include "ui_sounds/sound_thread.hpp"

namespace dori_ui::ui_sounds {

namespace {

// The player's switch, kept here so a request never reads a file. On until
// the launcher tells otherwise.
std::atomic<bool> g_enabled{true};
// Counts calls of set_enabled, including those that leave the value as it was.
std::atomic<std::uint64_t> g_enabled_changes{0};

void request(Message message) {
  if (connected() && enabled()) send(message);
}

}  // namespace

void set_enabled(bool on) {
  g_enabled.store(on, std::memory_order_relaxed);
  g_enabled_changes.fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t enabled_changes() { return g_enabled_changes.load(std::memory_order_relaxed); }

bool enabled() { return g_enabled.load(std::memory_order_relaxed); }

void play(std::string_view family) { request({Message::Kind::Play, family}); }

void play_click() { play("click"); }

void play_launcher_start() { request({Message::Kind::LauncherStart, {}}); }

void warm_up() {
  if (warm_flag().load(std::memory_order_relaxed) || !connected() || !enabled()) return;
  // Set before sending, so that the moves that follow stop at the test above instead of queueing a
  // warm-up each while the device opens.
  warm_flag().store(true, std::memory_order_relaxed);
  send({Message::Kind::WarmUp, {}});
}

void install(ui::Ui& ui, node::NodeId root) {
  using event::EventType;
  using event::InputEvent;
  // Owned jointly by the three handlers that capture it; press and action must get the same state,
  // as they share a debounce.
  auto state = std::make_shared<FilterState>();
  ui.add_event_handler(root, EventType::Moved, [](ui::Ui& u, InputEvent& e) { on_move(u, e); }, true);
  ui.add_event_handler(root, EventType::EnteredTarget, [state](ui::Ui& u, InputEvent& e) { on_hover(*state, u, e); },
                       true);
  ui.add_event_handler(root, EventType::Action, [state](ui::Ui& u, InputEvent& e) { on_action(*state, u, e); }, true);
  ui.add_event_handler(root, EventType::Pressed, [state](ui::Ui& u, InputEvent& e) { on_press(*state, u, e); }, true);
  // Scripted and headless runs play nothing: their filters find no channel.
  if (std::getenv("DORI_UI_HEADLESS") || connected()) return;
  auto channel = std::make_shared<Channel>();
  const dori::Status started = dori::thread::spawn_detached("dori-ui-sounds", [channel] { start(channel); });
  // The slot is filled only once the thread runs. After a failed start connected() stays false,
  // and requests are dropped rather than piling up in a queue nobody reads.
  if (started.ok()) connect(channel);
}

}  // namespace dori_ui::ui_sounds
