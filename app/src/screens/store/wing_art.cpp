// Wings card pictures: the preview picture (cached by wing id until a
// changed catalogue drops it), its gentle float, and the live 3-D wings a
// card shows while the pointer rests on it.

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "dori/core/data/catalog/item_files.hpp"
#include "dori/core/data/wings/wings.hpp"
#include "dori/core/java_hash.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/store/card_art.hpp"
#include "dori/launcher/screens/store/catalog_refresh.hpp"
#include "dori/launcher/screens/store/view/pictures.hpp"
#include "dori/launcher/widgets/art_task.hpp"
#include "dori/launcher/widgets/held_animations.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/builders.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/wings3d/picture.hpp"
#include "dori/ui/wings3d/rigs.hpp"
#include "dori/ui/wings3d/still.hpp"
#include "dori/ui/wings3d/wings.hpp"

namespace dori_launcher::screens::store {

namespace {

using dori_ui::node::NodeId;
using dori_ui::ui::Ui;
using widgets::AnimationSlot;

// A wing still's size when the wing has no preview picture.
constexpr double kStillWidth = 320;
constexpr double kStillHeight = 240;

// The float: 3 px down to 4 px up and back, 2600 ms each way.
constexpr double kFloatFrom = 3;
constexpr double kFloatTo = -4;
constexpr double kFloatMs = 2600;

// Plays the slot's animation while the node hangs in a window; outside one
// stops and resets it, and frees what is held for nodes gone meanwhile.
void follow_window(Ui& ui, NodeId node, const AnimationSlot& slot) {
  if (!*slot || !ui.animation(**slot)) return;
  if (ui.window_of(node)) {
    ui.play(**slot);
    dori_ui::render_gate::register_animation(ui, **slot);
  } else {
    ui.stop_animation(**slot);
    widgets::free_gone_later(ui);
  }
}

}  // namespace

namespace art {

double float_phase_ms(std::string_view wing_id) {
  return static_cast<double>(static_cast<std::uint32_t>(dori_core::java_hash::string_hash(wing_id)) & 1023u);
}

std::optional<dori_ui::image::Image> wing_preview(const dori_core::Env& env, const std::string& wing_id) {
  const std::string png = dori_core::data::wings::preview_image(env, wing_id);
  if (png != dori_core::data::catalog::PLACEHOLDER_PNG) {
    if (auto picture = dori_ui::wings3d::decode_picture({reinterpret_cast<const std::uint8_t*>(png.data()), png.size()})) {
      return picture;
    }
  }
  // No preview here: the wings drawn from their model, else the picture of
  // wings.
  if (auto still = dori_ui::wings3d::render_wing_picture(env, wing_id, kStillWidth, kStillHeight)) return still;
  return kind_picture("wings", kStillWidth, kStillHeight);
}

NodeId wing_image_view(Ui& ui, std::string_view wing_id, double height) {
  const dori_ui::image::Image* hit = wing_pictures().find(std::string(wing_id));
  const NodeId view = ui.image_view(hit ? std::optional(*hit) : std::nullopt);
  ui.set_fit_height(view, height);
  ui.set_preserve_ratio(view, true);
  if (hit) return view;
  widgets::art_task(
      ui, [env = app::app()->env(), id = std::string(wing_id)] { return wing_preview(env, id); },
      [view, id = std::string(wing_id)](Ui& u, std::optional<dori_ui::image::Image> picture) {
        if (!picture) return;
        wing_pictures().insert(id, *picture, picture->bytes());
        if (u.live(view)) u.set_image(view, std::move(*picture));
      });
  return view;
}

void wings_on_hover(Ui& ui, NodeId holder, NodeId still, NodeId card, std::string_view wing_id) {
  if (!ui.live(card)) return;
  const dori_ui::wings3d::HoverStage stage{std::string(wing_id), holder, card, still,
                                           std::make_shared<std::optional<NodeId>>()};
  const AnimationSlot delay = std::make_shared<std::optional<std::size_t>>();
  const auto hovered = [card](const Ui& u) {
    const dori_ui::node::Node* n = u.node(card);
    return n && (n->state & dori_ui::node::kHover) != 0;
  };
  // The delay's end: the model loads while the card is still hovered; the
  // live view is made when it is loaded, if it still may be.
  auto delay_ended = [stage, delay, hovered](Ui& u) {
    widgets::free_slot(u, *delay);
    if (*stage.made || !u.live(stage.host) || !hovered(u)) return;
    const dori_core::Env env = app::app()->env();
    widgets::art_task(
        u,
        [env, id = stage.wing_id]() -> std::optional<dori_ui::image::Image> {
          dori_ui::wings3d::load_wing_model(env, id);
          return std::nullopt;
        },
        dori_ui::wings3d::hover_stage_done(env, stage));
  };
  ui.set_event_handler(card, dori_ui::event::EventType::Entered,
                       [stage, delay, delay_ended](Ui& u, dori_ui::event::InputEvent&) {
                         if (*stage.made || *delay) return;
                         const std::size_t a = u.add_animation(dori_ui::anim::AnimationKind::Pause, {}, {}, kLiveWingsDelayMs);
                         u.animation(a)->set_on_finished(dori_ui::anim::make_action(delay_ended));
                         *delay = a;
                         u.play(a);
                         dori_ui::render_gate::register_animation(u, a);
                       });
  ui.set_event_handler(card, dori_ui::event::EventType::Exited, [stage](Ui& u, dori_ui::event::InputEvent&) {
    if (const std::optional<NodeId> live = *stage.made) {
      stage.made->reset();
      u.detach_from(stage.host, *live);
      u.remove(*live);
    }
    if (u.live(stage.placeholder)) u.set_opacity(stage.placeholder, 1);
  });
  // A card gone, or out of its window, drops its delay.
  ui.on(card, dori_ui::event::kSceneChanged, [delay](Ui& u, NodeId n) {
    if (!u.window_of(n)) widgets::free_slot(u, *delay);
  });
  widgets::hold_for(ui, card, {delay});
}

}  // namespace art

namespace view {

NodeId wing_card_view(Ui& ui, std::string_view wing_id, double height) {
  const NodeId view = art::wing_image_view(ui, wing_id, height);
  const AnimationSlot float_slot = std::make_shared<std::optional<std::size_t>>(
      ui.translate_to(view, {std::nullopt, kFloatFrom}, {std::nullopt, kFloatTo}, kFloatMs));
  dori_ui::anim::Animation* motion = ui.animation(**float_slot);
  motion->set_auto_reverse(true);
  motion->set_cycle_count(-1);
  motion->set_delay(art::float_phase_ms(wing_id));
  dori_ui::render_gate::register_animation(ui, **float_slot);
  ui.on(view, dori_ui::event::kSceneChanged,
        [float_slot](Ui& u, NodeId n) { follow_window(u, n, float_slot); });
  widgets::hold_for(ui, view, {float_slot});
  return view;
}

}  // namespace view

}  // namespace dori_launcher::screens::store
