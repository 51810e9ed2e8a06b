#pragma once
// The launcher's own arcade in a live window: W opening Home's card over
// the window, the game library's arcade inside the card, and waits on it.
// UI-thread parts say so.

#include <functional>
#include <optional>
#include <string>

#include "dori/launcher/screens/home/arcade/card.hpp"
#include "dori/launcher/screens/home/arcade/world_arcade.hpp"
#include "live/live_shell.hpp"

namespace dori_launcher::testing {

// Home's card open over the window. UI thread.
inline bool card_over_window(Ui& u) {
  namespace arcade = screens::home::arcade;
  const std::optional<dori_ui::node::NodeId> root = arcade::tile();
  const app::AppPtr a = app::app();
  return arcade::is_active() && root && u.node(*root) && u.node(*root)->parent == a->shell_handles().window_root;
}

// W typed into the window (the pointer over it: bare Xvfb gives keys to the
// window under the pointer).
inline void press_w(const std::string& window) {
  xdotool({"mousemove", "--window", window, "600", "400"});
  xdotool({"key", "w"});
}

// The game library's arcade, as the launcher installs it at start-up. UI
// thread.
inline dori_world::arcade::Arcade* real_arcade() {
  namespace arcade = screens::home::arcade;
  const arcade::SharedArcade cell = arcade::current();
  dori_world::arcade::Arcade* game = nullptr;
  if (cell) {
    cell->with([&](arcade::Arcade& a) {
      if (auto* world = dynamic_cast<arcade::WorldArcade*>(&a)) game = &world->game();
    });
  }
  return game;
}

// Waits until the launcher's arcade is there and `holds`.
inline bool until_arcade(const dori_ui::app::Wake& wake,
                         const std::function<bool(dori_world::arcade::Arcade&)>& holds) {
  return until_on_ui(wake, [&](Ui&) {
    dori_world::arcade::Arcade* game = real_arcade();
    return game && holds(*game);
  });
}

}  // namespace dori_launcher::testing
