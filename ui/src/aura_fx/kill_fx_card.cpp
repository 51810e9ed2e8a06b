/*
 * Plays a kill effect over and over on a card of three layers: effect behind, figure, effect in
 * front. `card_frame` waits out a pause, starts the effect, advances it and packs the commands
 * with the three drawing contexts into a `CardLayers`. That is drawn away from this thread, and
 * `layers_drawn` gives the contexts back and shows the pictures. Meanwhile `in_flight` keeps the
 * card from touching the contexts it has lent out. The effect's start, a restart and the sound are
 * steered by flags shared through the spec.
 */
#include "dori/ui/aura_fx/kill_fx_card.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

#include "dori/ui/aura_fx/layer.hpp"
#include "dori/ui/aura_fx/render.hpp"
#include "dori/ui/aura_fx/settings.hpp"
#include "dori/ui/effects/draw_list.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/ui/canvas_handle.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::aura_fx {

namespace {

using dori_canvas::context::Context;
namespace kill = effects::kill;

// In radians, about 26 degrees; the effect's facing and its drawing both use it.
constexpr double kYaw = 0.45;
constexpr std::uint64_t kFrameNs = 33000000;
constexpr double kLongestStep = 0.1;
constexpr double kTan15 = 0.2679491924311227;

// Paints one layer of the card's size.
template <class Draw>
void paint_card_layer(ui::Ui& ui, const KillFxCard& card, node::NodeId node, Context& ctx, Draw&& draw) {
  paint_layer(ui, node, ctx, card.spec.width, card.spec.height,
              [&](dori_canvas::context::Canvas& canvas, dori_canvas::context::State&) { draw(canvas); });
}

// One frame's three layers, drawn away from the card: the commands, the
// figure's strength, the sizes and the layers' contexts, which go with the
// drawing and come back with its pictures.
struct CardLayers {
  // Everything here is a copy or moved in, so that `draw` needs nothing from the card or the ui.
  std::vector<effects::DrawCmd> cmds;
  std::optional<dori_core::Env> atlas;
  double width = 0, height = 0, scale = 1;
  double figure_alpha = 0, hip_y = 0, unit = 1;
  Context behind{0, 0}, figure{0, 0}, front{0, 0};
  dori_canvas::gfx::Image behind_picture, figure_picture, front_picture;

  // Any thread.
  void draw() {
    // Null when the atlas wasn't ready as the frame was packed; the commands are then rendered
    // without it.
    const dori_core::Env* cells = atlas ? &*atlas : nullptr;
    figure_picture = draw_layer(figure, width, height, scale, [&](auto& canvas, auto& state) {
      // The layer is still drawn, but empty, which takes the faded figure off the card.
      if (figure_alpha <= 0) return;
      // Put back to 1 afterwards, because the context is used again for later frames.
      state.global_alpha = std::min(1.0, figure_alpha);
      draw_figure(canvas, state, width / 2, hip_y, unit);
      state.global_alpha = 1.0;
    });
    // Both effect layers go through the same commands; the flag before the last tells behind
    // (false) from front (true).
    behind_picture = draw_layer(behind, width, height, scale,
                                [&](auto& canvas, auto& state) { render_draw_list(cells, canvas, state, cmds, false, false); });
    front_picture = draw_layer(front, width, height, scale,
                               [&](auto& canvas, auto& state) { render_draw_list(cells, canvas, state, cmds, true, false); });
  }
};

// The drawn layers come back: the card takes its contexts again and shows them.
void layers_drawn(ui::Ui& ui, const std::weak_ptr<KillFxCard>& weak, CardLayers& layers) {
  const std::shared_ptr<KillFxCard> card = weak.lock();
  if (!card) return;
  card->in_flight = false;
  // The contexts return before the stage is checked, so that the card is whole again even when
  // there is nothing to show.
  card->behind_ctx = std::move(layers.behind);
  card->figure_ctx = std::move(layers.figure);
  card->front_ctx = std::move(layers.front);
  if (!ui.node(card->stage)) return;
  show_layer(ui, card->figure, std::move(layers.figure_picture));
  show_layer(ui, card->behind, std::move(layers.behind_picture));
  show_layer(ui, card->front, std::move(layers.front_picture));
}

void start_effect(KillFxCard& card) {
  card.effect = kill::new_state(card.spec.kind);
  const double sn = std::sin(kYaw);
  const double cs = std::cos(kYaw);
  const double l = std::sqrt(cs * cs + sn * sn);
  // Guards the division. With this yaw the length is 1 and the facing about (0.435, -0.900).
  if (l > 0.0001) {
    card.effect->face_x = static_cast<float>(sn / l);
    card.effect->face_z = static_cast<float>(-cs / l);
  }
  card.hold = 0;
  // A raised flag is lowered before the sound plays, so one raise gives one sound, with the first
  // effect that starts after it.
  if (*card.spec.sound) {
    *card.spec.sound = false;
    if (card.spec.play_sound) card.spec.play_sound();
  }
}

}  // namespace

// A custom colour keeps its low 25 bits and a choice below 11 stays as it is; any other falls back
// to 0. So 7 stays 7, and 12 without the custom bit becomes 0.
std::int32_t card_color_choice(std::int32_t saved) {
  if ((saved & kCustomColour) || saved < 11) return saved & 0x1FFFFFF;
  return 0;
}

std::shared_ptr<KillFxCard> kill_fx_card(ui::Ui& ui, KillFxCardSpec spec) {
  auto card = std::make_shared<KillFxCard>();
  card->spec = std::move(spec);
  const double w = card->spec.width;
  const double h = card->spec.height;
  card->behind = ui.canvas(w, h).node;
  card->figure = ui.canvas(w, h).node;
  card->front = ui.canvas(w, h).node;
  card->stage = ui.stack_pane({card->behind, card->figure, card->front});
  const effects::java::FloatArray frame = kill::framing(card->spec.kind);
  // Focal length over the distance, 190 times the framing's second value. A height of 380 and a
  // value of 1 give about 3.73 pixels a unit.
  card->unit = ((h / 2) / kTan15) / (190 * static_cast<double>(frame[1]));
  // The framing's first value moves the figure from the card's middle: 1 puts the hip 6 units
  // below it, at about 212 for a height of 380.
  card->hip_y = (static_cast<double>(frame[0]) * 16 - 10) * card->unit + h / 2;
  card->atlas.env = card->spec.atlas;
  card->atlas.start();
  ui.on(card->stage, event::kSceneChanged, [](ui::Ui& u, node::NodeId node) {
    // Counts up when the stage has left its window, not when it enters one.
    if (!u.window_of(node)) sound_generation().fetch_add(1);
  });
  // The loop holds the card; it ends with the stage node.
  scene3d::view::while_shown_paced(
      ui, card->stage, nullptr, [card](ui::Ui& u, std::uint64_t now) { card_frame(u, *card, now); },
      "dori_ui::aura_fx::kill_fx_card");
  return card;
}

// Asks for a restart, which `card_frame` takes up at a later pulse; a node without a card is
// ignored. A card that has failed stays stopped.
void raise_card_flag(ui::Ui& ui, node::NodeId node) {
  if (const auto card = ui.data_of<KillFxCard>(node)) *card->spec.restart = true;
}

// One count for all cards, atomic so that any thread may read it.
std::atomic<std::uint64_t>& sound_generation() {
  static std::atomic<std::uint64_t> generation{0};
  return generation;
}

void card_frame(ui::Ui& ui, KillFxCard& card, std::uint64_t now) {
  if (card.failed || !ui.node(card.stage) || !render_gate::node_on_screen(ui, card.stage)) return;
  // The frame before is still being drawn: this pulse passes by.
  if (card.in_flight) return;
  // Looked at after the `in_flight` check, so a request made during a drawing stays raised until
  // that has come back.
  if (*card.spec.restart) {
    *card.spec.restart = false;
    card.effect.reset();
    // Longer than either pause below, so the new effect starts without one.
    card.hold = 10;
  }
  if (card.previous_ns && now - *card.previous_ns < kFrameNs) return;
  const double dt =
      card.previous_ns ? std::min(static_cast<double>(now - *card.previous_ns) / 1e9, kLongestStep) : 0.0;
  card.previous_ns = now;

  // Between effects the effect layers show nothing, cleared once.
  auto clear_effect_layers = [&] {
    // The next frame sent off lowers `cleared` again, so each pause paints the empty layers once.
    if (std::exchange(card.cleared, true)) return;
    paint_card_layer(ui, card, card.behind, card.behind_ctx, [](auto&) {});
    paint_card_layer(ui, card, card.front, card.front_ctx, [](auto&) {});
  };
  if (!card.effect || kill::is_finished(*card.effect)) {
    // The pause is 0.4 seconds before the first effect and 0.8 after a finished one; at 33 ms a
    // frame the latter ends with the 25th.
    const double limit = card.effect ? 0.8 : 0.4;
    card.hold += dt;
    if (card.hold < limit) {
      clear_effect_layers();
      return;
    }
    start_effect(card);
  }
  auto layers = std::make_shared<CardLayers>();
  // A fault ends the card for good, as `failed` turns away every later pulse. The layers can still
  // be cleared here because the contexts haven't been moved out yet.
  try {
    kill::advance(*card.effect, static_cast<float>(dt));
    const std::int32_t choice = card.spec.color ? card.spec.color() : 0;
    layers->cmds = kill::draw_frame(*card.effect, choice, card.spec.width, card.spec.height, kYaw);
  } catch (const effects::java::EffectFault& e) {
    std::fprintf(stderr, "[ui] kill effect %d stopped: %s\n", static_cast<int>(card.spec.kind), e.what());
    card.failed = true;
    card.effect.reset();
    clear_effect_layers();
    return;
  }
  if (const dori_core::Env* cells = card.atlas.get()) layers->atlas = *cells;
  layers->width = card.spec.width;
  layers->height = card.spec.height;
  layers->scale = ui.window_scale(card.stage);
  // The figure fades within the effect's first 0.2 seconds: at 0.1 it is at half strength.
  layers->figure_alpha = std::max(0.0, 1.0 - 5.0 * static_cast<double>(card.effect->time));
  layers->hip_y = card.hip_y;
  layers->unit = card.unit;
  // From here until `layers_drawn` the card's own contexts are moved from and must not be painted
  // with.
  layers->behind = std::move(card.behind_ctx);
  layers->figure = std::move(card.figure_ctx);
  layers->front = std::move(card.front_ctx);
  card.in_flight = true;
  card.cleared = false;
  // The completion holds the card weakly, so a drawing under way doesn't keep it alive.
  draw_away(
      ui, [layers] { layers->draw(); },
      [layers, weak = card.weak_from_this()](ui::Ui& u) { layers_drawn(u, weak, *layers); });
}

}  // namespace dori_ui::aura_fx
