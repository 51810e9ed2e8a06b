#pragma once
// The wings page's stage: the wings' picture first, then the signed-in
// player's figure wearing them, and the motion bar that switches how the
// wings move. UI thread.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/data/wings/wing.hpp"
#include "dori/core/env.hpp"
#include "dori/launcher/screens/cosmetics/figure_maker.hpp"
#include "dori/ui/node/node_id.hpp"
#include "dori/ui/wings3d/wings.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::store::item_pages {

using dori_ui::node::NodeId;

// The motion bar's segments in order; a segment's index is the wings'
// motion (0 idle ... 5 swim).
inline constexpr std::array<std::string_view, 6> kWingMotions = {"Idle", "Walk", "Fly", "Glide", "Sneak", "Swim"};
inline constexpr std::uint8_t kFlyMotion = 2;

// What the stage keeps as its node's data: the wings on the figure once it
// stands, the figure's viewer and the motion bar's buttons in bar order.
struct WingsStage {
  std::string wing_id;
  std::optional<std::pair<dori_ui::wings3d::SubSceneHandle, dori_ui::wings3d::WingsHandle>> wings;
  std::optional<NodeId> viewer;
  std::vector<NodeId> buttons;
};

// The line of a wing's model family, by the exact lower-case word:
// "tentacle", "crystal", "bat", anything else feathers.
std::string_view wing_style_line(std::string_view style);
// "Wings", or "Wings  ·  {name}" of the wing's collection when the
// catalogue has it.
std::string wings_kicker(const dori_core::Env& env, const dori_core::data::wings::Wing& wing);

// Puts the player's figure wearing the stage's wings in place of the
// picture; without a skin, or once the stage is gone, nothing changes.
void wings_on_skin(dori_ui::ui::Ui& ui, NodeId stage, const std::optional<figure::Skin>& skin);

// The motion bar: six segmented buttons, "Fly" lit; a press lights its
// segment and, once the figure stands, sets the wings' motion.
NodeId wings_motion_bar(dori_ui::ui::Ui& ui, const std::shared_ptr<WingsStage>& stage);

}  // namespace dori_launcher::screens::store::item_pages
