// The catalogue tile's "Try on" hint.

#include "dori/launcher/screens/store/view/tile_actions.hpp"

#include <memory>
#include <optional>

#include "dori/launcher/widgets/held_animations.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::view {
namespace {

using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

constexpr double kFadeMs = 160;

// Shared by a tile's two closures: the hint once made, and its fade.
struct Hint {
  // Empty until the pointer first enters, so a tile never hovered carries no hint node.
  std::optional<NodeId> node;
  // The slot is shared and its content optional: holders of the pointer see whichever fade is in
  // it now, or none.
  widgets::AnimationSlot fade = std::make_shared<std::optional<std::size_t>>();
};

NodeId make_hint(Ui& ui, NodeId stage) {
  const NodeId hint = ui.label(dori_ui::node::kLabel, "Label", {"label"}, "Try on");
  ui.set_style(hint,
               "-fx-background-color: rgba(11,11,14,0.82); -fx-background-radius: 8; -fx-border-color: "
               "rgba(255,255,255,0.14); -fx-border-radius: 8; -fx-padding: 6 11 6 11; -fx-text-fill: white; "
               "-fx-font-family: 'Geist SemiBold'; -fx-font-size: 12px;");
  ui.set_graphic(hint, ui.icon("eye", dori_ui::color::Color::parse("#FFFFFF"), 13, 1.9));
  // Starts invisible, as the first fade_to brings it in.
  ui.set_opacity(hint, 0);
  // Keeps the hint from taking the pointer away from the tile beneath it.
  ui.node(hint)->mouse_transparent = true;
  ui.set_child_alignment(hint, dori_ui::css::Pos::TopRight);
  widgets::set_margin(ui, hint, 10, 10, 10, 10);
  ui.insert_child(stage, Ui::kEnd, hint);
  return hint;
}

// One fade at a time: a new one replaces the one still running. The gate
// holds it while the window rests.
void fade_to(Ui& ui, Hint& hint, double opacity) {
  // Has to come before the slot is overwritten: the slot holds the one id kept here of the earlier
  // fade.
  widgets::free_slot(ui, *hint.fade);
  *hint.fade = ui.fade(*hint.node, std::nullopt, opacity, kFadeMs);
  ui.play(**hint.fade);
  dori_ui::render_gate::register_animation(ui, **hint.fade);
}

}  // namespace

// Both handlers own the Hint through the shared pointer, so it lives as long as either of them.
void attach_try_on_hint(Ui& ui, NodeId tile, NodeId stage) {
  auto hint = std::make_shared<Hint>();
  // The slot is handed over while still empty; later fades go into this same slot, so it must not
  // be swapped for another.
  widgets::hold_for(ui, tile, {hint->fade});
  ui.set_event_handler(tile, dori_ui::event::EventType::Entered, [hint, stage](Ui& u, dori_ui::event::InputEvent&) {
    if (!hint->node) {
      // With the stage gone there is nothing to put a hint on, and node stays empty.
      if (!u.live(stage)) return;
      hint->node = make_hint(u, stage);
    }
    // Later entries reuse the node made first and only fade it.
    fade_to(u, *hint, 1);
  });
  ui.set_event_handler(tile, dori_ui::event::EventType::Exited, [hint](Ui& u, dori_ui::event::InputEvent&) {
    // Leaving does nothing if no hint was made or its node is gone; otherwise the hint fades out
    // but stays in the stage.
    if (hint->node && u.live(*hint->node)) fade_to(u, *hint, 0);
  });
}

}  // namespace dori_launcher::screens::store::view
