#pragma once
// The animated kill-effect card of the store page and the locker's stage:
// a dark victim figure stands at the kill spot and fades as the effect
// starts; the effect replays after a short pause once it has finished.
// Three stacked canvas layers (behind, figure, front) are painted at most
// about 30 times a second and only while the card is on screen: the frame's
// step runs on the UI thread, its layers are drawn by the render worker in
// the window's loop.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "dori/canvas/context.hpp"
#include "dori/core/env.hpp"
#include "dori/ui/aura_fx/layer.hpp"
#include "dori/ui/effects/kill.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::aura_fx {

struct KillFxCardSpec {
  effects::kill::Kind kind = 0;
  double width = 420;  // 340 x 420 in the locker
  double height = 480;
  // The colour choice, read on every drawn frame.
  std::function<std::int32_t()> color;
  // Set: the next frame drops the effect and starts a new one.
  std::shared_ptr<bool> restart = std::make_shared<bool>(false);
  // Set: the next effect that starts plays the sound (and clears it).
  std::shared_ptr<bool> sound = std::make_shared<bool>(false);
  std::function<void()> play_sound;
  // The resource folder whose atlas the sprites and faces are cut from;
  // without one they are not painted. A worker warms it when the card is
  // made, and until it is warm they are not painted either.
  std::optional<dori_core::Env> atlas;
};

struct KillFxCard : std::enable_shared_from_this<KillFxCard> {
  KillFxCardSpec spec;
  node::NodeId stage;
  node::NodeId behind;
  node::NodeId figure;
  node::NodeId front;
  dori_canvas::context::Context behind_ctx{0, 0};
  dori_canvas::context::Context figure_ctx{0, 0};
  dori_canvas::context::Context front_ctx{0, 0};
  std::optional<std::uint64_t> previous_ns;
  effects::kill::FxRef effect;
  double hold = 0.4;
  double hip_y = 0;
  double unit = 1;
  bool failed = false;  // the effect code failed: logged once, the card stopped
  // The layers' contexts are away with a frame being drawn.
  bool in_flight = false;
  // The effect layers were cleared since the last drawn frame.
  bool cleared = false;
  // The sprite atlas the card draws from, warmed by a worker when the card
  // is made.
  WarmAtlas atlas;
};

// The stage (a StackPane of the three layers) and its state; the frame
// step runs on the stage's paced render loop until the node is gone. A
// stage that leaves every window raises `sound_generation`, so its preview
// sound stops.
std::shared_ptr<KillFxCard> kill_fx_card(ui::Ui& ui, KillFxCardSpec spec);

// Sets the restart flag of the card kept as typed data on the node; a gone
// node or one without a card is left alone.
void raise_card_flag(ui::Ui& ui, node::NodeId node);

// The preview sound counter: a preview sound plays while the counter holds
// the value it had when the sound was asked for; raising it stops the sound
// (within 20 ms) and keeps a stale request from starting. Any thread.
std::atomic<std::uint64_t>& sound_generation();
// One frame step at `now` nanoseconds (what the render loop calls).
void card_frame(ui::Ui& ui, KillFxCard& card, std::uint64_t now_ns);

// The locker's saved colour choice as the card draws it: kept (to its low
// 25 bits) when custom or below 11, the kind's palette otherwise.
std::int32_t card_color_choice(std::int32_t saved);

}  // namespace dori_ui::aura_fx
