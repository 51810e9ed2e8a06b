/*
 * Answers for a screen with no arcade: nothing is open, there is no tile and on_key returns false
 * for every key; only the movement-key test compares anything, against WASD and the four arrows.
 */
#include "dori/launcher/screens/home_arcade.hpp"

namespace dori_launcher::screens::home::arcade {

namespace keys = dori_ui::event::key;

bool is_open() { return false; }

std::optional<app::NodeId> tile() { return std::nullopt; }

bool on_key(dori_ui::ui::Ui&, dori_ui::event::Key, Phase, bool) { return false; }

bool is_movement_key(dori_ui::event::Key k) {
  return k == keys::letter('w') || k == keys::letter('a') || k == keys::letter('s') || k == keys::letter('d') ||
         k == keys::kLeft || k == keys::kRight || k == keys::kUp || k == keys::kDown;
}

void ensure_node(const app::AppPtr&, dori_ui::ui::Ui&) {}

void save() {}

}  // namespace dori_launcher::screens::home::arcade
