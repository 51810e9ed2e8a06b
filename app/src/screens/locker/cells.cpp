// The Locker's item cells with their glow and "WORN" mark, the "None" cell,
// the wear and kill-effect cell makers, the small coloured tags, the filter
// chips and the pet and shield worn tests.

#include <algorithm>
#include <cmath>

#include "dori/core/data/kill_fx.hpp"
#include "dori/core/data/pets.hpp"
#include "dori/core/data/shields.hpp"
#include "dori/launcher/screens/locker/picks.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::locker::view {
namespace {

using dori_ui::css::Pos;
using dori_ui::event::MouseButton;
using dori_ui::layout::kGrowAlways;
using dori_ui::layout::kUnbounded;
using dori_ui::ui::Ui;
using widgets::classed_label;
namespace data = dori_core::data;

constexpr const char* kNoColour = "#8a8a95";
constexpr double kUnownedOpacity = 0.45;

// A primary click marks the cell clicked, a secondary one keeps the
// pointer's window point; both then run the action. Other buttons do
// nothing.
void on_cell_click(Ui& ui, const dori_ui::event::InputEvent& event, const Action& action) {
  if (event.button == MouseButton::Primary) {
    // The mark is set before the action runs, so the action can tell a primary click from a
    // secondary one.
    state()->cell_clicked = true;
  } else if (event.button == MouseButton::Secondary) {
    state()->pending_click = Point{event.scene_x, event.scene_y};
  } else {
    return;
  }
  if (action) (*action)(ui);
}

// The cell of an id: "None" for the empty one, worn when the id is the
// worn one (the empty id when nothing is worn).
CellLook look_of(const std::string& id, const std::optional<std::string>& worn, std::optional<double> fit_cap) {
  // An empty optional never equals a string, so with nothing worn no named cell is marked and
  // "None" is. With "a" worn, cell "a" is marked and "None" isn't.
  return CellLook{fit_cap, kNoColour, id.empty() ? "None" : id, id.empty() ? !worn : worn == id};
}

NodeId append_cell(Ui& ui, NodeId grid, NodeId picture, const CellLook& look, const ActionFor& action_for,
                   const std::string& id) {
  // A maker may be given no action_for at all; calling an empty std::function would throw, so the
  // cell then gets a null action and its clicks run nothing.
  const NodeId cell = item_cell(ui, picture, look, action_for ? action_for(id) : nullptr);
  ui.insert_child(grid, Ui::kEnd, cell);
  return cell;
}

}  // namespace

// The colour must be written as # and six hex digits, because two alpha digits are glued on:
// "#8a8a95" becomes "#8a8a9540", a glow of about 25 percent. A colour name would give a broken
// style.
std::string cell_glow(std::string_view colour) {
  return "-fx-background-color: radial-gradient(center 50% 65%, radius 70%, " + std::string(colour) +
         "40 0%, transparent 100%), #171213; -fx-background-radius: 10 10 0 0;";
}

// Leaves 10 pixels of the box free and never goes above the cap. With a cap of 90, a box 120 wide
// gives 90 and one 80 wide gives 70. A width that isn't known yet is NaN and gives the cap.
double cell_fit_width(double box_width, double cap) {
  if (std::isnan(box_width)) return cap;
  return std::min(box_width - 10, cap);
}

NodeId item_cell(Ui& ui, NodeId picture, const CellLook& look, Action action) {
  const NodeId box = ui.stack_pane({picture});
  ui.set_min_height(box, 104);
  ui.set_pref_height(box, 104);
  // A width of 0 for minimum and preference with no upper bound lets the grid decide how wide the
  // cell is; otherwise a wide picture would stretch its column.
  ui.set_min_width(box, 0);
  ui.set_pref_width(box, 0);
  ui.set_max_width(box, kUnbounded);
  const dori_ui::node::Node* p = ui.node(picture);
  if (look.fit_cap) {
    ui.set_preserve_ratio(picture, true);
    // The picture is fitted anew whenever the box changes width. The cap is copied because the
    // look passed in is gone by then.
    ui.on(box, dori_ui::event::kWidthChanged, [picture, cap = *look.fit_cap](Ui& u, NodeId b) {
      if (const dori_ui::node::Node* n = u.node(b)) u.set_fit_width(picture, cell_fit_width(n->width, cap));
    });
  } else if (p && p->type_name != "ImageView") {
    ui.set_min_width(picture, 0);
  }
  ui.set_style(box, cell_glow(look.colour));
  widgets::clip_to_bounds(ui, box);

  const NodeId name = classed_label(ui, {"label", "t-strong"}, look.name);
  ui.set_style(name, "-fx-font-size: 12px;");
  // A long name may shrink to nothing, so it gives way and leaves room for "WORN". As it also
  // takes up all spare width, the mark sits at the right edge.
  ui.set_min_width(name, 0);
  ui.set_max_width(name, kUnbounded);
  ui.set_hgrow(name, kGrowAlways);
  std::vector<NodeId> bar_items{name};
  if (look.worn) bar_items.push_back(classed_label(ui, {"label", "locker-worn"}, "WORN"));
  const NodeId bar = ui.hbox(bar_items, 6);
  ui.set_alignment(bar, Pos::CenterLeft);
  ui.set_padding(bar, {8, 10, 10, 10});

  const NodeId cell = ui.vbox({box, bar}, 0);
  ui.add_class(cell, look.worn ? "locker-cell-worn" : "locker-cell");
  ui.add_class(cell, "motion-card");
  ui.set_event_handler(cell, dori_ui::event::EventType::Clicked,
                       [action](Ui& u, dori_ui::event::InputEvent& event) { on_cell_click(u, event, action); });
  return cell;
}

NodeId none_cell(Ui& ui, bool worn, Action action) {
  const NodeId icon = ui.icon("close", dori_ui::color::Color::parse("#5A5A63"), 26, 1.9);
  return item_cell(ui, icon, CellLook{std::nullopt, kNoColour, "None", worn}, std::move(action));
}

// The maker owns copies of the records and the worn id, so it can outlive its caller. It is a
// snapshot: after the worn item changes, a new maker is needed for the marks to be right.
CellMaker wear_cell_maker(std::vector<data::wear::WearItem> records, std::optional<std::string> worn, NodeId grid,
                          ActionFor action_for) {
  return [records = std::move(records), worn = std::move(worn), grid, action_for = std::move(action_for)](
             Ui& ui, const std::string& id, NodeId picture, std::optional<double> fit_cap) {
    CellLook look = look_of(id, worn, fit_cap);
    const auto record = std::find_if(records.begin(), records.end(), [&](const auto& r) { return r.key == id; });
    // An id without a record still gets a cell, with the id as its name and the neutral grey from
    // look_of.
    if (!id.empty() && record != records.end()) {
      look.name = record->name;
      look.colour = record->accent;
    }
    const NodeId cell = append_cell(ui, grid, picture, look, action_for, id);
    // Items the player doesn't own are dimmed but keep their click action. The "None" cell has no
    // owner to ask about and stays at full strength.
    if (!id.empty() && !data::wear::is_owned(id)) ui.set_opacity(cell, kUnownedOpacity);
  };
}

// Works like wear_cell_maker, but the name comes from kill_effect_name even when there is no
// record; only the colour depends on one. No cell is dimmed here.
CellMaker kill_effect_cell_maker(std::optional<std::string> equipped, NodeId grid, ActionFor action_for) {
  return [equipped = std::move(equipped), grid, action_for = std::move(action_for)](
             Ui& ui, const std::string& id, NodeId picture, std::optional<double> fit_cap) {
    CellLook look = look_of(id, equipped, fit_cap);
    if (!id.empty()) {
      look.name = kill_effect_name(id);
      if (const auto record = find_kill_effect(id)) look.colour = record->accent;
    }
    append_cell(ui, grid, picture, look, action_for, id);
  };
}

NodeId pill_tag(Ui& ui, std::string_view text, std::string_view colour) {
  const NodeId tag = classed_label(ui, {"label"}, text);
  // As in cell_glow, alpha digits are added to the colour, so it needs the six-digit form: 26
  // tints the ground at about 15 percent and 80 draws the border at about 50.
  const std::string c(colour);
  // A dark ground under the tint, so the text reads over any picture.
  ui.set_style(tag, "-fx-font-size: 10px; -fx-font-weight: bold; -fx-text-fill: " + c +
                        "; -fx-background-color: #141011E6, " + c + "26; -fx-border-color: " + c +
                        "80; -fx-background-radius: 999; -fx-border-radius: 999; -fx-padding: 1 7 1 7;");
  return tag;
}

void tile_tags(Ui& ui, NodeId tile, const std::optional<std::pair<std::string, std::string>>& tag, bool animated) {
  const auto place = [&](NodeId node, Pos pos, double top, double right, double left) {
    // The tag goes in as the last child, after whatever the tile already holds, so call this once
    // the picture is in place.
    ui.insert_child(tile, ui.children(tile).size(), node);
    // The position is stored on the tag itself, so each corner is chosen without moving the tile's
    // other children. The text tag takes the left corner and the star the right, so both fit
    // together.
    if (dori_ui::node::Node* n = ui.node(node)) n->own_alignment = static_cast<std::uint8_t>(pos);
    widgets::set_margin(ui, node, top, right, 0, left);
  };
  if (tag) place(pill_tag(ui, tag->first, tag->second), Pos::TopLeft, 6, 0, 6);
  if (animated) place(pill_tag(ui, "\u2726", "#E9D27A"), Pos::TopRight, 6, 6, 0);
}

NodeId filter_chip(Ui& ui, std::string_view text, bool active, Action action) {
  const NodeId chip = ui.button(text);
  std::vector<std::string> classes{"button", "fchip"};
  if (active) classes.emplace_back("fchip-active");
  // set_classes is given the full list, with "button" named again beside the chip's own class.
  ui.set_classes(chip, std::move(classes));
  widgets::on_action(ui, chip, [action](Ui& u) {
    // A chip without an action can still be clicked; the click then does nothing.
    if (action) (*action)(u);
  });
  return chip;
}

bool pet_is_worn(std::string_view id) {
  // With no pet worn the kept value reads as an empty string, so an empty id, the "None" choice,
  // is the one that counts as worn. The shield test below follows the same rule.
  return id == worn_kept().pet.value_or("");
}

bool shield_is_worn(std::string_view id) {
  return id == worn_kept().shield.value_or("");
}

}  // namespace dori_launcher::screens::locker::view
