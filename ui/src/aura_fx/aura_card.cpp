/*
 * Shows an aura turning around a still figure on a card of three stacked canvases. `card` paints
 * the figure at once and starts a paced loop; `card_frame` ticks the aura and draws its commands,
 * which are painted away from this thread and shown on the canvases below and above the figure. As
 * with the viewer's aura, `in_flight` holds back a new frame until the last one has returned.
 */
#include "dori/ui/aura_fx/aura_card.hpp"

#include <cmath>
#include <utility>

#include "dori/ui/aura_fx/layer.hpp"
#include "dori/ui/aura_fx/render.hpp"
#include "dori/ui/effects/aura.hpp"
#include "dori/ui/effects/draw_list.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::aura_fx {

namespace {

constexpr double kInset = 20;
constexpr double kTan15 = 0.2679491924311227;
constexpr std::size_t kMostCommands = 700;
constexpr double kTurnNs = 4000000000.0;  // a quarter radian a second

// Half the height over the tangent of half a 30 degree view: a height of 200 gives about 373. The
// figure and the aura both use it, so their sizes agree.
double focal_of(const CardState& state) { return 0.5 * state.height / kTan15; }

void paint_figure(ui::Ui& ui, CardState& state) {
  paint_layer(ui, state.figure_canvas.node, state.figure_canvas.context, state.width, state.height,
              [&](dori_canvas::context::Canvas& canvas, dori_canvas::context::State& s) {
                // Focal length over distance is the size of one unit at the figure's depth.
                draw_figure(canvas, s, 0.5 * state.width, state.ground_y, focal_of(state) / state.distance);
              });
}

}  // namespace

// Returns null for an unknown aura name, before any node is made.
std::shared_ptr<CardState> card(ui::Ui& ui, node::NodeId stage, CardSpec spec) {
  const std::optional<std::uint32_t> kind = effects::effect_index(spec.aura_name);
  if (!kind) return nullptr;
  auto state = std::make_shared<CardState>();
  state->width = spec.width - kInset;
  state->height = spec.height - kInset;
  state->lower_canvas = ui.canvas(state->width, state->height);
  state->figure_canvas = ui.canvas(state->width, state->height);
  state->upper_canvas = ui.canvas(state->width, state->height);
  // The order is the painting order: the figure stands between the two aura layers.
  state->card_node =
      ui.stack_pane({state->lower_canvas.node, state->figure_canvas.node, state->upper_canvas.node});
  ui.node(state->card_node)->mouse_transparent = true;
  // Read for its ground line and distance, which every later frame reuses.
  const effects::DrawList camera = effects::card_draw_list(*kind, state->width, state->height);
  state->ground_y = camera.centre_y;
  state->distance = camera.distance;
  state->figure_scale = ui.window_scale(state->figure_canvas.node);
  paint_figure(ui, *state);
  state->aura = effects::aura::Aura::create(static_cast<effects::aura::AuraKind>(*kind));
  state->look = std::move(spec.look);
  state->data_root.env = std::move(spec.data_root);
  state->data_root.start();
  scene3d::view::while_shown_paced(
      ui, state->card_node, nullptr, [state](ui::Ui& u, std::uint64_t now) { card_frame(u, *state, now); },
      "dori_ui::aura_fx::card");
  ui.insert_child(stage, ui::Ui::kEnd, state->card_node);
  return state;
}

void card_frame(ui::Ui& ui, CardState& state, std::uint64_t now) {
  if (!ui.live(state.card_node) || !render_gate::node_on_screen(ui, state.card_node) || state.in_use) return;
  // The frame before is still being drawn: this pulse passes by.
  if (state.in_flight) return;
  if (now - state.last_frame < kCardFrameNs) return;
  // Comes before `last_frame` is set, so a pulse held back here doesn't use up the interval, and
  // the next free one may draw at once.
  if (render_gate::is_active()) return;
  state.last_frame = now;
  const InUse in_use(state.in_use);

  const double s = ui.window_scale(state.card_node);
  // The figure is painted again when the window's scale differs from the one it was last painted
  // at, as its picture would no longer match the window's pixels.
  if (!(s == state.figure_scale)) {
    state.figure_scale = s;
    paint_figure(ui, state);
  }
  const Settings look = state.look ? state.look() : Settings{};
  state.aura->tick(look, attach_step(*state.aura, now));
  effects::DrawList list;
  // Taken from the clock and not added up, so skipped frames don't slow the turn; a full one takes
  // about 25 seconds.
  const double angle = static_cast<double>(now) / kTurnNs;
  list.cos_yaw = std::cos(angle);
  list.sin_yaw = std::sin(angle);
  list.centre_x = 0.5 * state.width;
  list.centre_y = state.ground_y;
  list.focal = focal_of(state);
  list.distance = state.distance;
  list.eye_y = 10.0;
  state.aura->draw(look, list);
  effects::cap_and_sort(list.cmds, kMostCommands);
  auto passes = std::make_shared<Passes>(
      passes_for(ui, state.data_root, state.lower_canvas, state.upper_canvas, std::move(list.cmds)));
  state.in_flight = true;
  draw_away(
      ui, [passes] { passes->draw(); },
      [passes, weak = state.weak_from_this()](ui::Ui& u) {
        const std::shared_ptr<CardState> held = weak.lock();
        if (!held) return;
        // Cleared even when the node is gone; the pictures are shown on a live node only.
        held->in_flight = false;
        if (u.live(held->card_node)) show_passes(u, held->lower_canvas, held->upper_canvas, *passes);
      });
}

}  // namespace dori_ui::aura_fx
