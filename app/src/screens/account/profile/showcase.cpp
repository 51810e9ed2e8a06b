// The "Wearing" card: the cloak, wings and aura the player wears, each in a
// box over its caption. The equipped ids are read on a background task;
// the pictures and display names come with the cosmetics data, until then
// the boxes stay empty and a slot is captioned by its cosmetic's id.

#include "dori/launcher/screens/account/profile.hpp"
#include "dori/launcher/screens/cosmetics/wardrobe.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::account::profile {
namespace {

using dori_ui::ui::Ui;

using dori_ui::layout::kGrowAlways;

// The captions of the three slots, in order.
struct Wearing {
  std::string cloak = "No cloak";
  std::string wings = "No wings";
  std::string aura = "No aura";
};

// What the player wears, as far as the wardrobe knows it. Reads files.
Wearing read_wearing(const dori_core::Env& env) {
  Wearing out;
  const wardrobe::Equipped equipped = wardrobe::equipped(env.data_dir);
  wardrobe::Wardrobe& known = wardrobe::wardrobe();
  if (equipped.cape && known.wearable_cape(env, *equipped.cape, 1)) out.cloak = *equipped.cape;
  if (equipped.wings && known.knows_wings(env, *equipped.wings)) out.wings = *equipped.wings;
  if (equipped.aura && known.knows_aura(env, *equipped.aura)) out.aura = *equipped.aura;
  return out;
}

NodeId empty_content(Ui& ui) { return ui.stack_pane({}); }

}  // namespace

NodeId slot_tile(Ui& ui, NodeId content, std::string_view caption) {
  const NodeId box = ui.stack_pane({content});
  ui.set_min_size(box, 104, 90);
  ui.set_max_size(box, 104, 90);
  ui.set_style(box, "-fx-background-color: -dori-surface-2; -fx-background-radius: 10;");
  const NodeId label = ui.label(dori_ui::node::kLabel, "Label", {"label", "t-strong"}, caption);
  ui.set_style(label, "-fx-font-size: 12px;");
  ui.set_max_width(label, 104);
  return ui.vbox({box, label}, 6);
}

NodeId showcase(Ui& ui, const dori_core::Env& env) {
  const NodeId link = ui.label(dori_ui::node::kLabel, "Label", {"label", "t-link"}, "Locker");
  ui.set_event_handler(link, dori_ui::event::EventType::Clicked,
                       [](Ui& u, dori_ui::event::InputEvent&) { app::app()->navigate(u, "skins"); });
  const NodeId spacer = ui.region();
  ui.set_hgrow(spacer, kGrowAlways);
  const NodeId header =
      ui.hbox({ui.label(dori_ui::node::kLabel, "Label", {"label", "t-heading"}, "Wearing"), spacer, link}, 0);

  const Wearing shown;
  const std::vector<NodeId> slots = {slot_tile(ui, empty_content(ui), shown.cloak),
                                     slot_tile(ui, empty_content(ui), shown.wings),
                                     slot_tile(ui, empty_content(ui), shown.aura)};
  const NodeId card = ui.vbox({header, ui.hbox(slots, 10)}, 12);
  ui.add_class(card, "card");
  ui.set_padding(card, {18, 18, 18, 18});
  ui.set_min_width(card, 360);

  std::vector<NodeId> captions;
  for (const NodeId slot : slots) captions.push_back(ui.children(slot).back());
  widgets::background(
      ui, [env] { return read_wearing(env); },
      [captions](Ui& u, Wearing wearing) {
        u.set_text(captions[0], wearing.cloak);
        u.set_text(captions[1], wearing.wings);
        u.set_text(captions[2], wearing.aura);
      });
  return card;
}

}  // namespace dori_launcher::screens::account::profile
