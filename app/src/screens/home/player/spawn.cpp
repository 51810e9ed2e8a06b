/*
 * Plays the figure's entrance on the home stage. The figure is first put in a hidden, smaller,
 * lowered pose; a glow and a ring go beneath it and a layer of sparks on top, and timelines then
 * bring everything to its end state. Layout has to run before the sparks are made, since their
 * places come from the stage's size. The delays are tuned to each other, and one late task
 * destroys the added nodes, so a longer animation may need a later clean-up. The spark pattern
 * follows from the seed and the stage's size.
 */
#include "dori/launcher/screens/home/player/spawn.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "dori/clock.hpp"
#include "dori/launcher/app/splash.hpp"
#include "dori/launcher/screens/cosmetics/emote_wheel.hpp"
#include "dori/system/properties.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/builders.hpp"
#include "dori/ui/anim/release.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/splitmix.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui_motion/motion.hpp"

namespace dori_launcher::screens::home_player {
namespace {

using dori_ui::ui::Ui;
namespace anim = dori_ui::anim;
namespace css = dori_ui::css;
using Kind = anim::Target::Kind;
using dori_ui::node::Node;

constexpr int kSparks = 22;
constexpr double kCleanUpMs = 2400;
constexpr double kWaveMs = 950;
constexpr double kTourMs = 1400;

anim::KeyValue value(double v, anim::Interpolator curve, Kind kind, NodeId node) {
  return {v, std::move(curve), anim::Target::of(kind, node)};
}

// A Region of the class that lets the pointer through.
NodeId region(Ui& ui, const char* style_class) {
  const NodeId node = ui.create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::Region), "Region", {style_class});
  ui.node(node)->mouse_transparent = true;
  return node;
}

// A glow or ring at the bottom of the stage, no larger than the bounds.
NodeId floor_piece(Ui& ui, const char* style_class, double max_width, double max_height) {
  const NodeId node = region(ui, style_class);
  ui.set_max_size(node, max_width, max_height);
  ui.set_child_alignment(node, css::Pos::BottomCenter);
  return node;
}

// Both axes are set together, so the node keeps its proportions.
void set_scale(Ui& ui, NodeId node, double scale) {
  ui.set_transform_field(node, &Node::scale_x, scale);
  ui.set_transform_field(node, &Node::scale_y, scale);
}

// Plays the record; it frees its slot when it ends.
void play_once(Ui& ui, std::size_t record) {
  ui.animation(record)->set_on_finished(anim::remove_animation_action(ui, record));
  ui.play(record);
}

// Plays the records together after the delay; all are freed when they end.
void play_together(Ui& ui, std::vector<std::size_t> parts, double delay_ms) {
  // The delay sits on the joint record, so the parts keep their timing relative to each other.
  const std::size_t together = ui.animate_together(parts);
  ui.animation(together)->set_delay(delay_ms);
  dori_ui::ui_motion::play_and_clean_up(ui, together, std::move(parts));
}

// Returns the record it was given, so a call can stand inside a list of parts.
std::size_t curved(Ui& ui, std::size_t record, const anim::Interpolator& curve) {
  ui.animation(record)->set_interpolator(curve);
  return record;
}

// Only opacity has a key at 0. The scale starts from what the node has by then, the 0.15 set in
// play_entrance, and grows to 1.7 while the ring fades out by 900 ms.
std::size_t ring_burst(Ui& ui, NodeId ring) {
  const anim::Interpolator burst = anim::Interpolator::spline_of(0.2, 0.8, 0.3, 1);
  return ui.timeline({
      {0, {value(1, anim::Interpolator::linear(), Kind::Opacity, ring)}, nullptr},
      {900,
       {value(1.7, burst, Kind::ScaleX, ring), value(1.7, burst, Kind::ScaleY, ring),
        value(0, anim::Interpolator::ease_in(), Kind::Opacity, ring)},
       nullptr},
  });
}

// Starts from the opacity of 0 set by the caller, peaks at 150 ms and is gone at 1300 ms.
std::size_t glow_swell(Ui& ui, NodeId glow) {
  return ui.timeline({
      {150, {value(1, anim::Interpolator::ease_out(), Kind::Opacity, glow)}, nullptr},
      {1300, {value(0, anim::Interpolator::ease_in(), Kind::Opacity, glow)}, nullptr},
  });
}

// The figure fades in while it grows to its size and rises into place.
void figure_pop(Ui& ui, NodeId figure) {
  // No start values are given, so the parts run from the pose play_entrance set: opacity 0, scale
  // 0.82, 46 below. With the delay the movement ends at 160 + 760 = 920 ms, just before the wave
  // at 950.
  const anim::Interpolator pop = anim::Interpolator::spline_of(0.2, 0.9, 0.25, 1);
  play_together(ui,
                {ui.fade(figure, std::nullopt, 1, 420), curved(ui, ui.scale_to(figure, {}, {1.0, 1.0}, 760), pop),
                 curved(ui, ui.translate_to(figure, {}, {std::nullopt, 0.0}, 760), pop)},
                160);
}

// One spark from seven draws: its size, place, rise, life, drift and delay.
std::size_t spark(Ui& ui, NodeId layer, int index, dori_ui::SplitMix64& random, double centre, double base,
                  double rise_range) {
  double r[7];
  // All seven are drawn up front in a fixed order; another draw here would change every later
  // spark for the same seed.
  for (double& d : r) d = random.next_double();
  // Indexes 0, 3, ... 21 are white: 8 of the 22.
  const NodeId node = region(ui, index % 3 == 0 ? "spawn-spark-white" : "spawn-spark");
  // Unmanaged, so that the layout leaves the size and place set below alone.
  ui.set_managed(node, false);
  ui.insert_child(layer, Ui::kEnd, node);
  // An odd size of 3, 5 or 7: a draw of 0.5 gives 2 * 1 + 3 = 5.
  const double size = 2 * std::floor(3 * r[0]) + 3;
  ui.resize(node, size, size);
  // Within 85 to either side of the centre and up to 18 above the base.
  ui.relocate(node, centre + (r[1] - 0.5) * 170, base - 18 * r[2]);
  ui.set_opacity(node, 0);
  // On a stage 400 high rise_range is 220, so a spark climbs between 120 and 340.
  const double rise = r[3] * rise_range + 120;
  const double life = std::floor(600 * r[4]) + 900;
  const double drift = (r[5] - 0.5) * 40;
  const std::size_t record = ui.timeline({
      {0, {value(0, anim::Interpolator::linear(), Kind::Opacity, node)}, nullptr},
      {120, {value(1, anim::Interpolator::linear(), Kind::Opacity, node)}, nullptr},
      {life,
       {value(-rise, anim::Interpolator::ease_out(), Kind::TranslateY, node),
        value(drift, anim::Interpolator::linear(), Kind::TranslateX, node),
        value(0, anim::Interpolator::ease_in(), Kind::Opacity, node)},
       nullptr},
  });
  // The delay is at most 459 ms and the life at most 1499, so the last spark ends by 1958 ms,
  // ahead of the clean-up at 2400.
  ui.animation(record)->set_delay(std::floor(380 * r[6]) + 80);
  return record;
}

// The name tag drops from 10 above into place and fades in.
void tag_drop(Ui& ui, NodeId tag) {
  // The start pose is set at once, so the tag doesn't show in place during the 620 ms before its
  // drop.
  ui.set_opacity(tag, 0);
  ui.set_transform_field(tag, &Node::translate_y, -10);
  play_together(ui,
                {ui.fade(tag, std::nullopt, 1, 320),
                 curved(ui, ui.translate_to(tag, {}, {std::nullopt, 0.0}, 420), app::back_out(0.9))},
                620);
}

// On the tour the wheel opens over the window, or the figure plays the
// emote the tour names.
void tour(Ui& ui, NodeId figure) {
  // The wheel wins when both properties are set; an empty emote name plays nothing.
  if (dori_system::properties::get("dori.tourWheel") == "true") {
    ui.after_delay(kTourMs, [](Ui& u) {
      const app::AppPtr owner = app::app();
      // Checked when the delay ends, not when it was set, as the shell is needed only then.
      if (!owner->has_shell()) return;
      emote_wheel::toggle(u, owner->shell_handles().window_root,
                          [](Ui& v, const std::string& emote) { emote_wheel::trigger(v, emote); });
    });
  } else if (const std::optional<std::string> emote = dori_system::properties::get("dori.tourEmote");
             emote && !emote->empty()) {
    ui.after_delay(kTourMs, [figure, name = *emote](Ui& u) { emote_wheel::play(u, figure, name); });
  }
}

}  // namespace

void play_entrance(Ui& ui, NodeId figure, const StageContext& stage, std::uint64_t seed) {
  ui.set_opacity(figure, 0);
  set_scale(ui, figure, 0.82);
  ui.set_transform_field(figure, &Node::translate_y, 46);

  const NodeId glow = floor_piece(ui, "spawn-glow", 320, 120);
  ui.set_opacity(glow, 0);
  const NodeId ring = floor_piece(ui, "spawn-ring", 260, 52);
  set_scale(ui, ring, 0.15);
  const NodeId layer = ui.create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::Pane), "Pane");
  ui.node(layer)->mouse_transparent = true;
  ui.node(layer)->pick_on_bounds = 0;
  // Index 0 puts the glow behind everything and index 1 the ring just over it, both under the
  // figure; the sparks' layer goes last, in front.
  ui.insert_child(stage.stage, 0, glow);
  ui.insert_child(stage.stage, 1, ring);
  ui.insert_child(stage.stage, Ui::kEnd, layer);

  const std::size_t burst = ring_burst(ui, ring);
  const std::size_t swell = glow_swell(ui, glow);
  ui.after_delay(kWaveMs, [figure](Ui& u) { figure::wave(u, figure); });

  dori_ui::SplitMix64 random(seed);
  // Gives the stage its current size before width and height are read for the sparks.
  ui.layout();
  const Node* laid_out = ui.node(stage.stage);
  const double width = laid_out ? laid_out->width : 0;
  const double height = laid_out ? laid_out->height : 0;
  const double base = height - 26;
  // Stages lower than about 109 get the floor of 60, so the sparks still differ in how far they
  // rise.
  const double rise_range = std::max(0.55 * height, 60.0);
  std::vector<std::size_t> sparks;
  for (int i = 0; i < kSparks; ++i) sparks.push_back(spark(ui, layer, i, random, width / 2, base, rise_range));

  play_once(ui, burst);
  play_once(ui, swell);
  figure_pop(ui, figure);
  for (const std::size_t s : sparks) play_once(ui, s);

  // The tag is optional and may have been destroyed since the context was filled.
  if (stage.name_tag && ui.live(*stage.name_tag)) tag_drop(ui, *stage.name_tag);

  ui.after_delay(kCleanUpMs, [glow, ring, layer](Ui& u) {
    for (const NodeId node : {glow, ring, layer}) {
      // The stage may have been torn down during the wait, taking these nodes with it.
      if (u.live(node)) u.destroy(node);
    }
  });
  tour(ui, figure);
}

std::uint64_t entrance_seed() {
  const auto since = dori::clock::wall_now().time_since_epoch();
  // A clock set before the epoch gives a negative count; a fixed seed stands in for it.
  if (since.count() < 0) return 7;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count());
}

}  // namespace dori_launcher::screens::home_player
