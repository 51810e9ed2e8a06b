// The WINGS and AURAS sections: the owned pairs and auras in a tile grid,
// and under it the picked one's look: the "How you wear them" card of the
// wings, the store's aura look panel of the aura.

#include <algorithm>
#include <array>
#include <memory>

#include "dori/core/data/auras.hpp"
#include "dori/core/data/wings/wings.hpp"
#include "dori/launcher/screens/locker/actions.hpp"
#include "dori/launcher/screens/locker/look_editing.hpp"
#include "dori/launcher/screens/locker/picks.hpp"
#include "dori/launcher/screens/locker/seams.hpp"
#include "dori/launcher/screens/store/card_art.hpp"
#include "dori/launcher/screens/locker/sections.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "screens/locker/cosmetics.hpp"

namespace dori_launcher::screens::locker::view {
namespace {

using dori_ui::css::Pos;
using dori_ui::layout::kGrowAlways;
using dori_ui::ui::Ui;
namespace data = dori_core::data;

// One slider of the wings' card: its range, and the way its value is written beside it.
struct LookRow {
  std::string_view label;
  double min, max;
  ValueText text;
};
// The position in this table is the row number that row_value and write_row take, so the order
// must match theirs: "Spread" is row 3.
constexpr std::array<LookRow, 6> kLookRows = {{{"Size", 0.4, 2.0, ValueText::Percent},
                                              {"Height", -0.5, 0.5, ValueText::Signed},
                                              {"Distance", -0.2, 0.5, ValueText::Signed},
                                              {"Spread", -30, 60, ValueText::Degrees},
                                              {"Flap speed", 0.25, 3.0, ValueText::Percent},
                                              {"Flap strength", 0, 2, ValueText::Percent}}};
// One past the table, so row 6. The colour has its own number because its slider is built
// separately and only for one pair of wings.
constexpr std::size_t kColourRow = kLookRows.size();

// A row's slider: each move writes the look and pushes it to the viewer,
// a release saves it.
NodeId look_slider(Ui& ui, std::size_t row, double min, double max, const std::string& wing_id, const LookCell& look) {
  // The slider starts from the look in the cell, so the cell must be filled before the slider is
  // made.
  const NodeId slider = ui.slider(min, max, row_value(*look, row));
  // The handler shares the cell with the other sliders of the card. Each move changes its own row
  // and pushes the whole look, so earlier changes to other rows stay in.
  ui.on(slider, dori_ui::event::kValueChanged, [row, look](Ui& u, NodeId s) {
    write_row(*look, row, u.slider_value(s));
    push_look(*look);
  });
  save_on_release(ui, slider, wing_id, look);
  return slider;
}

// Wraps any callable in the shared function type that the slider rows take, so that lambdas and
// plain functions can both be passed.
template <class F>
std::shared_ptr<const std::function<std::string(double)>> formatter(F f) {
  return std::make_shared<const std::function<std::string(double)>>(std::move(f));
}

NodeId look_card(Ui& ui, NodeId page, const std::string& wing_id) {
  // The saved look is read once for the card, and all its sliders work on this one cell. With a
  // cell each, moving one slider would push a look that lacks the changes of the others.
  const LookCell look = std::make_shared<WingLook>(saved_look(wing_id));
  const NodeId reset = ui.button("Reset");
  ui.set_classes(reset, {"button", "ghost-button", "button-sm"});
  widgets::set_action(ui, reset, reset_look(page, wing_id));
  // An empty region that takes all the spare width and so pushes the Reset button to the right
  // edge.
  const NodeId push = ui.region();
  ui.set_hgrow(push, kGrowAlways);
  const NodeId header = ui.hbox({widgets::text_label(ui, "t-strong", "How you wear them"), push, reset}, 0);
  ui.set_alignment(header, Pos::CenterLeft);

  std::vector<NodeId> rows{header};
  for (std::size_t i = 0; i < kLookRows.size(); ++i) {
    const LookRow& row = kLookRows[i];
    rows.push_back(slider_row(ui, row.label, look_slider(ui, i, row.min, row.max, wing_id, look),
                              formatter([mode = row.text](double v) { return value_text(v, mode); })));
  }
  // The colour row is offered for this one pair only; the other wings stop at the six rows of the
  // table.
  if (wing_id == "neon") {
    const NodeId slider = look_slider(ui, kColourRow, 1, 362, wing_id, look);
    if (auto* snap = ui.node(slider)->kind.get<dori_ui::node::SliderData>()) {
      // Ticks one apart with none between them make the slider rest on whole numbers from 1 to
      // 362: a drag to 120.4 ends on 120. The arrow step is 1 as well.
      snap->snap_to_ticks = true;
      snap->major_tick_unit = 1;
      snap->minor_tick_count = 0;
      snap->block_increment = 1;
    }
    rows.push_back(slider_row(ui, "Colour", slider, formatter(&colour_text)));
  }
  rows.push_back(widgets::text_label(ui, "t-muted", "Saved for the game - it picks them up the next time it starts.", true));
  const NodeId card = ui.vbox(rows, 10);
  ui.add_class(card, "card");
  ui.set_padding(card, {16, 16, 16, 16});
  return card;
}

// The texts of a kind's section and of its empty state.
struct LookTexts {
  std::string_view title, heading, body, button;
};

// The frame both kinds share: the panel, the grid of the owned records
// after "None" (or the empty state; the cells the first frame shows with
// it, the rest over the next frames), the picked record's card and its bar,
// which wears it or takes it off when it is worn. `cell` makes a record's
// cell in a later frame too: it keeps what it needs.
template <class Record, class Cell, class Card, class Equip>
NodeId look_section(Ui& ui, NodeId page, const LookTexts& texts, std::vector<Record> owned,
                    const std::optional<std::string>& equipped, const std::string& current, Action none, Cell cell,
                    Card card, Equip equip) {
  // The count is taken here, before the records are moved into shared storage below.
  const NodeId panel = section_panel(ui, texts.title, static_cast<std::uint32_t>(owned.size()), {get_more_button(ui)});
  // With nothing owned, the section ends with the empty state: no grid, no "None" cell, no card
  // and no action bar.
  if (owned.empty()) {
    section_scroll(ui, panel, {empty_state(ui, texts.heading, texts.body, texts.button)});
    return panel;
  }
  const NodeId grid = tile_grid(ui);
  // Put in directly, ahead of the cells that fill_cells adds, so that "None" stays first. It is
  // marked as the current one when nothing is equipped.
  ui.insert_child(grid, Ui::kEnd, none_cell(ui, !equipped, std::move(none)));
  // The records must outlive this function, as the remaining cells are made after it has returned.
  // From here on owned is moved from and must not be read.
  const auto records = std::make_shared<const std::vector<Record>>(std::move(owned));
  fill_cells(ui, grid, records->size(), [records, equipped, cell, grid](Ui& u, std::size_t i) {
    const Record& record = (*records)[i];
    // The cell goes in at the end of the grid. With nothing equipped the comparison with the empty
    // optional is false for every record, so no cell is marked as worn.
    u.insert_child(grid, Ui::kEnd, cell(u, record, record.id == equipped));
  });
  const std::vector<Record>& listed = *records;
  // The card and the bar follow the picked record, which need not be the worn one. A pick that
  // isn't among the owned records leaves just the grid.
  const auto picked = std::find_if(listed.begin(), listed.end(), [&](const Record& r) { return r.id == current; });
  std::vector<NodeId> column{grid};
  if (picked != listed.end()) column.push_back(card(picked->id));
  section_scroll(ui, panel, column);
  if (picked != listed.end()) {
    // The same flag goes to the bar and to equip, so the button's text and what it does agree.
    const bool worn = picked->id == equipped;
    ui.insert_child(panel, Ui::kEnd, action_bar_with(ui, page, picked->name, worn, equip(picked->id, worn), nullptr, {}));
  }
  return panel;
}

}  // namespace

// Narrows the catalogue to the owned pairs and leaves the layout to look_section.
NodeId wings_section(Ui& ui, NodeId page) {
  const std::vector<std::string> ids = owned_wing_ids(cosmetics());
  std::vector<data::wings::Wing> owned;
  const auto wings = data::wings::list(cosmetics());  // held: the catalogue may be read again meanwhile
  for (const data::wings::Wing& wing : *wings) {
    // Going through the catalogue rather than the ids keeps the catalogue's order and passes over
    // an owned id that it doesn't list.
    if (std::find(ids.begin(), ids.end(), wing.id) != ids.end()) owned.push_back(wing);
  }
  // Captures the page by value, since look_section keeps a copy of this lambda for cells made in
  // later frames.
  const auto cell = [page](Ui& u, const data::wings::Wing& wing, bool worn) {
    // The still picture sits in a pane of its own, and wings_on_hover gets both along with the
    // cell.
    const NodeId still = screens::store::art::wing_image_view(u, wing.id, 92);
    const NodeId picture = u.stack_pane({still});
    const NodeId made = item_cell(u, picture, CellLook{std::nullopt, wing.accent, wing.name, worn},
                                  wings_choice(page, wing.id));
    // The wings are warmed up as soon as the pointer enters the cell, ahead of a possible click.
    u.add_event_handler(made, dori_ui::event::EventType::Entered,
                        [id = wing.id](Ui&, dori_ui::event::InputEvent&) { prewarm_wings(id); });
    screens::store::art::wings_on_hover(u, picture, still, made, wing.id);
    return made;
  };
  const LookTexts texts{"Wings", "No wings yet", "Every pair is animated and everyone with Dori sees them.",
                        "Browse wings"};
  // What is worn and what is picked are passed separately: the first marks a cell, the second
  // chooses the card and the bar. The empty id makes the action of the "None" cell.
  return look_section(
      ui, page, texts, std::move(owned), worn_kept().wings_stored, wings_pick(),
      wings_choice(page, ""), cell,
      [&](const std::string& id) { return look_card(ui, page, id); },
      [page](const std::string& id, bool worn) { return wings_equip(page, id, worn); });
}

NodeId auras_section(Ui& ui, NodeId page) {
  std::vector<data::auras::Aura> owned = data::auras::all(cosmetics());
  // The list is a copy, so removing the auras that aren't owned leaves the catalogue as it was.
  std::erase_if(owned, [](const data::auras::Aura& aura) { return !data::auras::is_owned(aura.id); });
  const auto cell = [page](Ui& u, const data::auras::Aura& aura, bool worn) {
    return item_cell(u, screens::store::art::aura_art(u, aura.id, 150, 104), CellLook{150, aura.accent, aura.name, worn},
                     aura_choice(page, aura.id));
  };
  // Capturing by reference is enough here: look_section calls the card before it returns and
  // doesn't keep it, unlike the cell.
  const auto card = [&](const std::string& id) {
    // The panel is the store's own; push_aura_look is what it is given to bring changes to the
    // figure on this stage.
    const NodeId made = ui.vbox({screens::store::item_pages::aura_look_panel(ui, id, &push_aura_look)}, 0);
    ui.add_class(made, "card");
    ui.set_padding(made, {16, 16, 16, 16});
    return made;
  };
  const LookTexts texts{"Auras", "No auras yet", "Animated effects around you - your colour, size and speed.",
                        "Browse auras"};
  return look_section(ui, page, texts, std::move(owned), worn_kept().aura_stored, aura_pick(),
                      aura_choice(page, ""), cell, card,
                      [page](const std::string& id, bool worn) { return aura_equip(page, id, worn); });
}

}  // namespace dori_launcher::screens::locker::view
