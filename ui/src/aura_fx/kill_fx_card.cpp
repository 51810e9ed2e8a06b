#include "dori/ui/aura_fx/kill_fx_card.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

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

const dori_core::Env* atlas_of(const KillFxCard& card) {
  return card.spec.atlas && card.atlas_ready->load(std::memory_order_acquire) ? &*card.spec.atlas : nullptr;
}

void start_effect(KillFxCard& card) {
  card.effect = kill::new_state(card.spec.kind);
  const double sn = std::sin(kYaw);
  const double cs = std::cos(kYaw);
  const double l = std::sqrt(cs * cs + sn * sn);
  if (l > 0.0001) {
    card.effect->face_x = static_cast<float>(sn / l);
    card.effect->face_z = static_cast<float>(-cs / l);
  }
  card.hold = 0;
  if (*card.spec.sound) {
    *card.spec.sound = false;
    if (card.spec.play_sound) card.spec.play_sound();
  }
}

}  // namespace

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
  card->unit = ((h / 2) / kTan15) / (190 * static_cast<double>(frame[1]));
  card->hip_y = (static_cast<double>(frame[0]) * 16 - 10) * card->unit + h / 2;
  if (card->spec.atlas) warm_atlas(*card->spec.atlas, card->atlas_ready);
  ui.on(card->stage, event::kSceneChanged, [](ui::Ui& u, node::NodeId node) {
    if (!u.window_of(node)) sound_generation().fetch_add(1);
  });
  // The loop holds the card; it ends with the stage node.
  scene3d::view::while_shown_paced(
      ui, card->stage, nullptr, [card](ui::Ui& u, std::uint64_t now) { card_frame(u, *card, now); },
      "dori_ui::aura_fx::kill_fx_card");
  return card;
}

void raise_card_flag(ui::Ui& ui, node::NodeId node) {
  if (const auto card = ui.data_of<KillFxCard>(node)) *card->spec.restart = true;
}

std::atomic<std::uint64_t>& sound_generation() {
  static std::atomic<std::uint64_t> generation{0};
  return generation;
}

void card_frame(ui::Ui& ui, KillFxCard& card, std::uint64_t now) {
  if (card.failed || !ui.node(card.stage) || !render_gate::node_on_screen(ui, card.stage)) return;
  if (*card.spec.restart) {
    *card.spec.restart = false;
    card.effect.reset();
    card.hold = 10;
  }
  if (card.previous_ns && now - *card.previous_ns < kFrameNs) return;
  const double dt =
      card.previous_ns ? std::min(static_cast<double>(now - *card.previous_ns) / 1e9, kLongestStep) : 0.0;
  card.previous_ns = now;

  auto clear_effect_layers = [&] {
    paint_card_layer(ui, card, card.behind, card.behind_ctx, [](auto&) {});
    paint_card_layer(ui, card, card.front, card.front_ctx, [](auto&) {});
  };
  if (!card.effect || kill::is_finished(*card.effect)) {
    const double limit = card.effect ? 0.8 : 0.4;
    card.hold += dt;
    if (card.hold < limit) {
      clear_effect_layers();
      return;
    }
    start_effect(card);
  }
  std::vector<effects::DrawCmd> cmds;
  try {
    kill::advance(*card.effect, static_cast<float>(dt));
    const std::int32_t choice = card.spec.color ? card.spec.color() : 0;
    cmds = kill::draw_frame(*card.effect, choice, card.spec.width, card.spec.height, kYaw);
  } catch (const effects::java::EffectFault& e) {
    std::fprintf(stderr, "[ui] kill effect %d stopped: %s\n", static_cast<int>(card.spec.kind), e.what());
    card.failed = true;
    card.effect.reset();
    clear_effect_layers();
    return;
  }
  const float time = card.effect->time;
  paint_card_layer(ui, card, card.figure, card.figure_ctx, [&](auto& canvas) {
    const double f = std::max(0.0, 1.0 - 5.0 * static_cast<double>(time));
    if (f <= 0) return;
    card.figure_ctx.state.global_alpha = std::min(1.0, f);
    draw_figure(canvas, card.figure_ctx.state, card.spec.width / 2, card.hip_y, card.unit);
    card.figure_ctx.state.global_alpha = 1.0;
  });
  const dori_core::Env* atlas = atlas_of(card);
  paint_card_layer(ui, card, card.behind, card.behind_ctx,
              [&](auto& canvas) { render_draw_list(atlas, canvas, card.behind_ctx.state, cmds, false, false); });
  paint_card_layer(ui, card, card.front, card.front_ctx,
              [&](auto& canvas) { render_draw_list(atlas, canvas, card.front_ctx.state, cmds, true, false); });
}

}  // namespace dori_ui::aura_fx
