// The KILL EFFECT section: "None", the eight free effects and the owned
// ones, then a settings card with the volume, the colour (swatches for the
// two free colour effects, the store's panel for an owned effect) and when
// the effect plays.

#include <algorithm>
#include <array>
#include <utility>

#include "dori/core/data/kill_fx.hpp"
#include "dori/launcher/screens/locker/actions.hpp"
#include "dori/launcher/screens/locker/picks.hpp"
#include "dori/launcher/screens/locker/seams.hpp"
#include "dori/launcher/screens/store/card_art.hpp"
#include "dori/launcher/screens/locker/sections.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/screens/store/item_pages/look_panels.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/layout/fixed_size.hpp"
#include "dori/ui/ui/tooltip.hpp"
#include "dori/ui/ui/ui.hpp"
#include "screens/locker/cosmetics.hpp"

namespace dori_launcher::screens::locker::view {
namespace {

using dori_ui::color::Color;
using dori_ui::css::Pos;
using dori_ui::ui::Ui;
namespace kill_fx = dori_core::data::kill_fx;

// The effects every player has, in the order they are listed.
constexpr std::array<std::string_view, 8> kFree = {"free_lightning", "free_burst", "free_soul",  "free_totem",
                                                   "free_firework",  "free_void",  "free_surge", "free_confetti"};
// The free colour effects offer the store's preset colours.
constexpr auto& kSwatches = screens::store::item_pages::kEffectPresets;
constexpr double kSwatch = 22;

// Decides which free effects bring up the swatch row in the settings. The others, such as
// free_void, get no colour control.
bool colour_effect(std::string_view id) { return id == "free_burst" || id == "free_confetti"; }

NodeId free_picture(Ui& ui) {
  const NodeId free = widgets::classed_label(ui, {"label"}, "FREE");
  ui.set_style(free, "-fx-text-fill: #7be07b; -fx-font-weight: bold; -fx-font-size: 11px;");
  const NodeId picture = ui.vbox({ui.icon("skull", Color::parse("#C9C9D1"), 26, 1.9), free}, 6);
  ui.set_alignment(picture, Pos::Center);
  // The same 150 by 104 as the art of an owned effect, so free and owned tiles line up in one
  // grid.
  ui.set_min_width(picture, 150);
  ui.set_min_height(picture, 104);
  return picture;
}

// The swatch row; a click saves the colour and moves the white border.
NodeId swatch_row(Ui& ui) {
  // The saved value is cut to its low 24 bits, since any bits above the RGB would stop it matching
  // a swatch: 0xFF7BE07B becomes 0x7BE07B.
  const std::uint32_t chosen = static_cast<std::uint32_t>(worn_kept().kill_free_colour) & 0xFFFFFFu;
  // One list shared by the click handlers. Each handler is made while the list is still being
  // filled, so it needs the shared pointer and not a copy of the contents. By the first click the
  // whole row is in it, and the border can move from one swatch to another.
  auto swatches = std::make_shared<std::vector<Swatch>>();
  std::vector<NodeId> row;
  for (const auto& [name, colour] : kSwatches) {
    const NodeId swatch = ui.region();
    dori_ui::layout::set_fixed_size(ui, swatch, kSwatch, kSwatch);
    ui.set_style(swatch, swatch_style(colour, colour == chosen));
    ui.set_tooltip(swatch, dori_ui::ui::Tooltip::make(std::string(name)));
    ui.set_event_handler(swatch, dori_ui::event::EventType::Clicked,
                         [action = free_colour(colour, swatches)](Ui& u, dori_ui::event::InputEvent&) { (*action)(u); });
    swatches->push_back(Swatch{swatch, colour});
    row.push_back(swatch);
  }
  const NodeId title = widgets::text_label(ui, "page-subtitle", "Colour (Color Burst, Confetti Rain)");
  return ui.vbox({title, ui.hbox(row, 6)}, 6);
}

// `listed` tells whether the pick was found among kill_effects(). A pick that is not listed gets
// swatches if it is a colour effect, and a listed one gets the sound button and the store's colour
// panel. An empty pick or another free effect that is not listed gets just the heading, the volume
// and the hint.
NodeId kill_fx_settings(Ui& ui, const std::string& current, bool listed) {
  std::vector<NodeId> parts{widgets::text_label(ui, "t-heading", "Settings"), screens::store::item_pages::volume_row(ui)};
  if (!listed && colour_effect(current)) {
    parts.push_back(swatch_row(ui));
  } else if (listed) {
    const NodeId play = ui.button("Play with sound");
    ui.set_classes(play, {"button", "secondary-button"});
    widgets::set_action(ui, play, play_with_sound());
    parts.push_back(play);
    // A colour saved here reaches the card on the stage.
    parts.push_back(screens::store::item_pages::kill_fx_color_panel(
        ui, current, [](const dori_core::data::auras::AuraLook& look) {
          // The pointer is copied out first, so the state is not held during the write. When it is
          // null there is no shared colour to update, and the callback does nothing.
          if (const std::shared_ptr<std::int32_t> colour = state()->kill_fx_colour) *colour = look.color;
        }));
  }
  parts.push_back(widgets::text_label(
      ui, "stage-hint", "When it plays (only your kills, any player...) is the Kill Effects module's setting in game.",
      true));
  const NodeId card = ui.vbox(parts, 10);
  ui.add_class(card, "card");
  ui.set_padding(card, {16, 16, 16, 16});
  return card;
}

}  // namespace

NodeId kill_fx_section(Ui& ui, NodeId page) {
  const auto equipped = worn_kept().kill_effect;
  const std::string current = kill_fx_pick();
  std::vector<kill_fx::KillEffect> owned = kill_effects();
  // Looked up before the next step drops the effects that are not owned, so a picked effect the
  // player does not own still gets its settings.
  const bool listed =
      std::any_of(owned.begin(), owned.end(), [&](const kill_fx::KillEffect& fx) { return fx.id == current; });
  std::erase_if(owned, [](const kill_fx::KillEffect& fx) { return !kill_fx::is_owned(fx.id); });

  // The count adds the eight free effects to the owned ones and leaves out the None tile: three
  // owned effects show as 11.
  const NodeId panel =
      section_panel(ui, "Kill effects", static_cast<std::uint32_t>(owned.size() + kFree.size()), {get_more_button(ui)});
  const NodeId grid = tile_grid(ui);
  const CellMaker cell = kill_effect_cell_maker(equipped, grid, [page](const std::string& id) { return kill_fx_choice(page, id); });
  cell(ui, "", ui.icon("close", Color::parse("#5A5A63"), 26, 1.9), std::nullopt);
  for (const std::string_view id : kFree) cell(ui, std::string(id), free_picture(ui), std::nullopt);
  for (const kill_fx::KillEffect& fx : owned) cell(ui, fx.id, screens::store::art::kill_fx_art(ui, fx.id, 150, 104), 150);
  section_scroll(ui, panel, {grid, kill_fx_settings(ui, current, listed)});

  // A pick gets a bar for itself, marked worn when it is the equipped effect. With None picked
  // while an effect is equipped, the bar is for None and equips the empty id. With None picked and
  // nothing equipped there is no bar.
  if (!current.empty()) {
    // An absent `equipped` equals no string, so nothing counts as worn then.
    const bool worn = current == equipped;
    ui.insert_child(panel, Ui::kEnd,
                    action_bar_with(ui, page, kill_effect_name(current), worn,
                                    kill_fx_equip(page, current, worn), nullptr, {}));
  } else if (equipped) {
    ui.insert_child(panel, Ui::kEnd,
                    action_bar_with(ui, page, kill_fx::display_name(cosmetics(), std::nullopt), false,
                                    kill_fx_equip(page, "", true), nullptr, {}));
  }
  return panel;
}

}  // namespace dori_launcher::screens::locker::view
