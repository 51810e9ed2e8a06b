#pragma once
// Opening today's door: the door reference an opening carries, the 3-D
// present that holds the reward, its animated properties, the confetti
// burst and the reward reveal. UI thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dori/launcher/screens/advent/calendar.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/scene3d/scene.hpp"

namespace dori_ui::scene3d::view {
class SubScene;
}

namespace dori_launcher::screens::advent {

using Cell = std::shared_ptr<double>;
using Cell3 = std::shared_ptr<std::array<double, 3>>;

// The page and today's door of one opening: the door node that takes the
// clicks, the leaf that swings, and the door opening value (0 shut, 1 open).
struct DoorRef {
  PagePtr page;
  Cell value;
  NodeId cell;
  NodeId leaf;
  std::int64_t day = 0;  // the number on the door clicked
};

// Where the swing and the reply meet: the later of the two shows the present.
void show_present(const DoorRef& door, dori_ui::ui::Ui& ui, OpenResult reply);
// The door opening value as an animated property: its setter redraws the leaf.
dori_ui::anim::Target door_value(const Cell& value, NodeId leaf);

// The present's 3-D scene and the ids the animated properties write.
struct PresentScene {
  std::shared_ptr<dori_ui::scene3d::view::SubScene> scene;
  dori_ui::scene3d::SceneNodeId present = 0;
  dori_ui::scene3d::SceneNodeId lid = 0;
  dori_ui::scene3d::TransformId turn = 0;
  dori_ui::scene3d::TransformId tilt = 0;
  dori_ui::scene3d::TransformId hinge = 0;
};
using ScenePtr = std::shared_ptr<PresentScene>;

// The model: box, ribbons, the lid group with its bow, three lights and the
// fixed camera, the present group at rest (translate Y 0, turn -28).
ScenePtr present_scene(dori_ui::ui::Ui& ui);

// The animated properties of the model, each over its cell; every write
// asks the scene for one new frame.
dori_ui::anim::Target present_lift(const Cell& cell, const ScenePtr& scene);
dori_ui::anim::Target present_scale(const Cell3& cell, const ScenePtr& scene, std::size_t axis);
dori_ui::anim::Target present_tilt(const Cell& cell, const ScenePtr& scene);
dori_ui::anim::Target present_turn(const Cell& cell, const ScenePtr& scene);
dori_ui::anim::Target lid_pose(const Cell3& cell, const ScenePtr& scene, std::size_t axis);

// The overlay's nodes, kept for the opening and the reveal.
struct OverlayNodes {
  NodeId root;
  NodeId glow;
  NodeId rays;
  NodeId rays_holder;
  NodeId confetti;
  NodeId host;
  NodeId flash;
  NodeId label;
};

// What the present's open action shares with its triggers and the reveal.
struct PresentOpening {
  bool opened = false;
  bool closing = false;  // "Awesome!" was pressed
  dori_core::Json reward;
  std::int64_t door = 0;  // the number on the door clicked
  std::weak_ptr<PageState> page;  // the page holds the action that holds this
  ScenePtr scene;
  OverlayNodes nodes;
  Cell lift = std::make_shared<double>(-5.0);
  Cell3 scale = std::make_shared<std::array<double, 3>>(std::array<double, 3>{1, 1, 1});
  Cell tilt = std::make_shared<double>(0.0);
  Cell3 pose = std::make_shared<std::array<double, 3>>(std::array<double, 3>{0, 0, 0});
  Cell turn = std::make_shared<double>(-28.0);
  std::vector<std::size_t> spins;  // the rays and the idle turn
};
using OpeningPtr = std::shared_ptr<PresentOpening>;

// The present's open action: shakes it, blows the lid off, then reveals
// the reward. Only the first call does anything.
void open_present(dori_ui::ui::Ui& ui, const OpeningPtr& opening);
// The times (ms) of the shake's nine swings.
std::array<double, 9> shake_times();

// ---- Confetti ----------------------------------------------------------------
struct ConfettiPiece {
  NodeId node;
  double x = 0;
  double y = 0;
  double vx = 0;
  double vy = 0;
};
// The colours of the pieces, by index.
inline constexpr std::array<const char*, 6> kConfettiColours{"#FF4A4A", "#46F08A", "#FFD24A",
                                                             "#55B8FF", "#FFFFFF", "#FF7AD9"};
// A burst of 90 pieces into the layer from just above the origin node's
// middle, moved by a frame timer until they are gone after 2.7 s.
void confetti(dori_ui::ui::Ui& ui, NodeId layer, NodeId origin);

// ---- The reveal -----------------------------------------------------------------
// "Coins", "Cloak", "Kill effect", ... for a reward.
std::string kind_label(const dori_core::Json& reward);
// The reward's count: a number cut toward zero, 0 for another value, 1
// when missing.
std::int64_t reward_amount(const dori_core::Json& reward);
// The flash, the rays, the confetti and the reward panel.
void reveal_reward(dori_ui::ui::Ui& ui, const OpeningPtr& opening);

}  // namespace dori_launcher::screens::advent
