// The EMOTES section: the wheel's eight slot buttons, one of them the
// selected slot, and the owned emotes below; an emote clicked goes on the
// selected slot.

#include <memory>

#include "dori/core/data/emotes/emotes.hpp"
#include "dori/launcher/screens/locker/actions.hpp"
#include "dori/launcher/screens/locker/picks.hpp"
#include "dori/launcher/screens/locker/sections.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/emote_figure/figure.hpp"
#include "dori/ui/ui/ui.hpp"
#include "screens/locker/cosmetics.hpp"

namespace dori_launcher::screens::locker::view {
namespace {

using dori_ui::ui::Ui;
namespace emotes = dori_core::data::emotes;

// The name of an emote on the wheel: the owned record's, else its id.
std::string wheel_name(const std::vector<emotes::EmoteOffer>& owned, const std::string& id) {
  for (const emotes::EmoteOffer& offer : owned) {
    if (offer.id == id) return offer.name;
  }
  return id;
}

// The first slot holding the emote.
std::optional<std::size_t> first_slot(const emotes::Wheel& wheel, const std::string& id) {
  for (std::size_t i = 0; i < emotes::kWheelSlots; ++i) {
    if (wheel.slots[i] == id) return i;
  }
  return std::nullopt;
}

NodeId slot_row(Ui& ui, NodeId page, const emotes::Wheel& wheel, const std::vector<emotes::EmoteOffer>& owned,
                std::uint32_t selected) {
  const NodeId row = ui.flow_pane({}, 8, 8);
  for (std::uint32_t i = 0; i < emotes::kWheelSlots; ++i) {
    const std::optional<std::string>& id = wheel.slots[i];
    const NodeId button = ui.button(std::to_string(i + 1) + "  " + (id ? wheel_name(owned, *id) : "Empty"));
    ui.set_classes(button, {"button", "button-sm", i == selected ? "primary-button" : "ghost-button"});
    ui.set_min_width(button, 112);
    widgets::set_action(ui, button, wheel_slot(page, i, id.value_or("")));
    ui.insert_child(row, Ui::kEnd, button);
  }
  return row;
}

}  // namespace

NodeId emotes_section(Ui& ui, NodeId page) {
  (void)emote_pick();
  const std::vector<emotes::EmoteOffer> owned = owned_emotes();
  const std::filesystem::path& dir = cosmetics().data_dir;
  const NodeId panel = section_panel(ui, "Emotes", static_cast<std::uint32_t>(owned.size()), {get_more_button(ui)});
  if (owned.empty()) {
    section_scroll(ui, panel, {empty_state(ui, "No emotes yet",
                                           "Wave, dance, flex and celebrate - each emote with its own particles and "
                                           "sounds.",
                                           "Browse emotes")});
    return panel;
  }
  // The last read of the wheel serves the buttons and the cells.
  emotes::Wheel wheel;
  const auto& kept = worn_kept().wheel_slots;
  for (std::size_t i = 0; i < emotes::kWheelSlots && i < kept.size(); ++i) wheel.slots[i] = kept[i];
  const std::uint32_t selected = state()->chosen_wheel_slot;
  // The cells the first frame shows with it, the rest over the next frames.
  const NodeId grid = tile_grid(ui);
  const auto offers = std::make_shared<const std::vector<emotes::EmoteOffer>>(owned);
  fill_cells(ui, grid, offers->size(), [offers, wheel, dir, grid, page](Ui& u, std::size_t i) {
    const emotes::EmoteOffer& offer = (*offers)[i];
    const std::optional<std::size_t> on = first_slot(wheel, offer.id);
    const std::string name = on ? std::to_string(*on + 1) + " \u00B7 " + offer.name : offer.name;
    const NodeId figure = dori_ui::emote_figure::create_with(u, dir, offer, false, 150, 104);
    u.insert_child(grid, Ui::kEnd, item_cell(u, figure, CellLook{std::nullopt, offer.accent, name, on.has_value()},
                                             emote_to_slot(page, offer.id, offer.name)));
  });
  const NodeId hint = widgets::text_label(ui, "t-muted",
                                          "Your emote wheel (hold B in game) - pick a slot, then an emote.", true);
  section_scroll(ui, panel, {hint, slot_row(ui, page, wheel, owned, selected), grid});
  if (selected < emotes::kWheelSlots && wheel.slots[selected]) {
    const std::string text = "Slot " + std::to_string(selected + 1) + ": " + wheel_name(owned, *wheel.slots[selected]);
    ui.insert_child(panel, Ui::kEnd, action_bar_with(ui, page, text, true, emote_clear(page), nullptr, {}));
  }
  return panel;
}

}  // namespace dori_launcher::screens::locker::view
