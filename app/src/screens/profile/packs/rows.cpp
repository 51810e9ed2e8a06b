// What the two kinds of installed entries share: chip text, title, remove
// button, placement, and the statistics tables of the cards.
#include "dori/launcher/screens/profile/packs/rows.hpp"

#include <limits>

#include "dori/launcher/screens/profile/packs/row_pieces.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::instance::packs {

using dori_ui::ui::Ui;

namespace {

// Counted in code points and before the "v" is added, so a chip can be 15 characters long.
constexpr std::size_t kChipChars = 14;

// The first `count` characters of UTF-8 text.
std::string rows_first_chars(std::string_view text, std::size_t count) {
  // Cutting at a code point boundary keeps multi-byte characters whole; without a cut position the
  // whole text is taken.
  return std::string(text.substr(0, dori::utf8::code_point_cut(text, count).value_or(text.size())));
}

}  // namespace

// Shortens a version number for a chip: "mc1.20.1-0.5.8-fabric+build.3" loses "+build.3", then
// "-fabric", then "mc1.20.1-", and ends as "v0.5.8". The part from the plus must go first, because
// a loader is recognised only at the end of the text. A missing version gives an empty chip.
std::string chip_text(const std::optional<std::string>& version_number) {
  std::string_view text = version_number ? std::string_view(*version_number) : std::string_view();
  if (const auto plus = text.find('+'); plus != std::string_view::npos) text = text.substr(0, plus);
  for (const std::string_view loader : {"-fabric", "-neoforge", "-forge", "-quilt"}) {
    if (text.ends_with(loader)) text.remove_suffix(loader.size());
  }
  if (text.starts_with("mc")) {
    if (const auto dash = text.find('-', 2); dash != std::string_view::npos) text = text.substr(dash + 1);
  }
  std::string shown = rows_first_chars(text, kChipChars);
  // Only a leading digit gets the "v", so "v2.1" or "release-3" stays as it is.
  if (!shown.empty() && shown[0] >= '0' && shown[0] <= '9') shown.insert(0, "v");
  return shown;
}

NodeId row_title(Ui& ui, std::string_view text) {
  const NodeId title = ui.label(dori_ui::node::kLabel, "Label", {"label"}, text);
  auto font = dori_ui::css::Font::make("Geist", 13);
  font.weight = 700;
  ui.set_font(title, font);
  theme_text_fill(ui, title);
  ui.set_min_width(title, 0);
  if (dori_ui::node::Node* n = ui.node(title)) n->style.edit().text_overrun = dori_ui::text::OverrunStyle::Ellipsis;
  return title;
}

// The colour is copied at the time of the call; a later theme change does not reach the node by
// itself.
void theme_text_fill(Ui& ui, NodeId node) {
  const dori_canvas::color::Color c = text_color();
  ui.set_text_fill(node, dori_ui::color::Color{c.red, c.green, c.blue, c.opacity});
}

NodeId remove_button(Ui& ui, const UiAction& action) {
  const NodeId button = ui.button("");
  ui.set_graphic(button, ui.icon("trash", dori_ui::color::Color::parse("#A9A9B3"), 16, 1.9));
  ui.set_classes(button, {"button", "icon-button", "icon-button-flat", "row-remove"});
  auto tip = dori_ui::ui::Tooltip::make("Remove");
  tip.show_delay_ms = 1000;
  tip.hide_delay_ms = 200;
  ui.set_tooltip(button, std::move(tip));
  widgets::set_action(ui, button, action);
  return button;
}

NodeId fitted_label(Ui& ui, std::string_view cls, std::string_view text) {
  const NodeId label = ui.label(dori_ui::node::kLabel, "Label", {"label", std::string(cls)}, text);
  ui.set_min_width(label, -std::numeric_limits<double>::infinity());  // its preferred width
  return label;
}

// Adds the selection check and applies the filter before the insertion, so an entry that does not
// match the search is already hidden when it joins the list. The second node matters only for
// cards; rows pass their root twice.
void place_entry(Ui& ui, const RowPlace& place, NodeId root, NodeId second, const std::filesystem::path& path,
                 bool selectable, const UiAction& action) {
  if (place.selection) {
    if (place.grid) {
      selection::add_card_check(place.selection, ui, root, second, path, selectable, action);
    } else {
      selection::add_list_check(place.selection, ui, root, path, selectable, action);
    }
  }
  if (place.entries) {
    ui.set_visible(root, place.entries->matches(place.text));
    // Kept with its search text, so the filter can be applied to this root again later.
    place.entries->entries.push_back({root, place.text});
  }
  ui.insert_child(place.grid ? place.grid_box : place.list, Ui::kEnd, root);
}

// One map per thread, so entries stored on a worker thread would not be seen by the UI thread.
std::map<std::string, ProjectStats>& stats_cache() {
  thread_local std::map<std::string, ProjectStats> cache;
  return cache;
}

// A list rather than a map, so several nodes can wait under the same key.
std::vector<std::pair<std::string, NodeId>>& pending_stats() {
  thread_local std::vector<std::pair<std::string, NodeId>> pending;
  return pending;
}

}  // namespace dori_launcher::screens::instance::packs
