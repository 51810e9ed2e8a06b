#include "dori/ui/ui_sounds/sounds.hpp"

#include <cstdlib>
#include <memory>
#include <optional>

#include "dori/core/settings/interface_prefs.hpp"
#include "dori/thread.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/ui/ui.hpp"
#include "ui_sounds/channel.hpp"
#include "ui_sounds/filters.hpp"
#include "ui_sounds/sound_thread.hpp"

namespace dori_ui::ui_sounds {

namespace {

// The enabled switch as last read, UI thread only.
struct EnabledCache {
  std::optional<std::filesystem::path> folder;
  std::optional<dori::clock::SteadyTime> read_at;
  bool value = true;
};

EnabledCache& enabled_cache() {
  thread_local EnabledCache cache;
  return cache;
}

void request(Message message) {
  if (connected() && enabled()) send(message);
}

}  // namespace

void set_data_folder(const std::filesystem::path& folder) {
  EnabledCache& cache = enabled_cache();
  cache.folder = folder;
  cache.read_at.reset();
}

bool enabled() {
  EnabledCache& cache = enabled_cache();
  const dori::clock::SteadyTime now = dori::clock::steady_now();
  if (cache.read_at && now - *cache.read_at < std::chrono::milliseconds(1000)) return cache.value;
  cache.value = !cache.folder || dori_core::settings::InterfacePrefs::load(*cache.folder).sounds;
  cache.read_at = now;
  return cache.value;
}

void play(std::string_view family) { request({Message::Kind::Play, family}); }

void play_click() { play("click"); }

void play_launcher_start() { request({Message::Kind::LauncherStart, {}}); }

void warm_up() {
  if (warm_flag().load(std::memory_order_relaxed) || !connected() || !enabled()) return;
  warm_flag().store(true, std::memory_order_relaxed);
  send({Message::Kind::WarmUp, {}});
}

void install(ui::Ui& ui, node::NodeId root) {
  using event::EventType;
  using event::InputEvent;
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
  if (started.ok()) connect(channel);
}

}  // namespace dori_ui::ui_sounds
