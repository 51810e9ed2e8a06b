// The catalogue tile's "Try on" chip.

#include "dori/launcher/screens/store/view/tile_actions.hpp"

#include <memory>
#include <optional>

#include "dori/launcher/widgets/held_animations.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::view {
namespace {

using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

constexpr double kFadeMs = 160;

// Shared by a tile's two closures: the chip once made, and its fade.
struct Chip {
  std::optional<NodeId> node;
  widgets::AnimationSlot fade = std::make_shared<std::optional<std::size_t>>();
};

NodeId make_chip(Ui& ui, NodeId stage) {
  const NodeId chip = ui.label(dori_ui::node::kLabel, "Label", {"label"}, "Try on");
  ui.set_style(chip,
               "-fx-background-color: rgba(11,11,14,0.82); -fx-background-radius: 8; -fx-border-color: "
               "rgba(255,255,255,0.14); -fx-border-radius: 8; -fx-padding: 6 11 6 11; -fx-text-fill: white; "
               "-fx-font-family: 'Geist SemiBold'; -fx-font-size: 12px;");
  ui.set_graphic(chip, ui.icon("eye", dori_ui::color::Color::parse("#FFFFFF"), 13, 1.9));
  ui.set_opacity(chip, 0);
  ui.node(chip)->mouse_transparent = true;
  ui.set_child_alignment(chip, dori_ui::css::Pos::TopRight);
  widgets::set_margin(ui, chip, 10, 10, 10, 10);
  ui.insert_child(stage, Ui::kEnd, chip);
  return chip;
}

// One fade at a time: a new one replaces the one still running.
void fade_to(Ui& ui, Chip& chip, double opacity) {
  widgets::free_slot(ui, *chip.fade);
  *chip.fade = ui.fade(*chip.node, std::nullopt, opacity, kFadeMs);
  ui.play(**chip.fade);
}

}  // namespace

void attach_try_on_chip(Ui& ui, NodeId tile, NodeId stage) {
  auto chip = std::make_shared<Chip>();
  widgets::hold_for(ui, tile, {chip->fade});
  ui.add_event_handler(
      tile, dori_ui::event::EventType::Entered,
      [chip, stage](Ui& u, dori_ui::event::InputEvent&) {
        if (!chip->node) {
          if (!u.live(stage)) return;
          chip->node = make_chip(u, stage);
        }
        fade_to(u, *chip, 1);
      },
      false);
  ui.add_event_handler(
      tile, dori_ui::event::EventType::Exited,
      [chip](Ui& u, dori_ui::event::InputEvent&) {
        if (chip->node && u.live(*chip->node)) fade_to(u, *chip, 0);
      },
      false);
}

}  // namespace dori_launcher::screens::store::view
