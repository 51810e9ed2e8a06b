// The card every schematic is shown as, the grid of the community and
// market results, and putting a loaded picture in place.
#include <algorithm>
#include <limits>

#include "dori/launcher/screens/profile/fit_tiles.hpp"
#include "dori/launcher/screens/profile/format_count.hpp"
#include "dori/launcher/screens/profile/schematics_tab/schematics_tab.hpp"
#include "dori/launcher/screens/profile/tabs.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::instance::schematics_tab {

namespace {

using dori_ui::ui::Ui;

// Passed to tile_grid for the results. The skeleton tiles that community and market show while
// loading are given 250 as a literal, so a change here needs the same change there.
constexpr double kCardWidth = 250;
constexpr double kPictureHeight = 150;

// With a minimum width of 0 the label may become narrower than its text, and the overrun style
// then ends the cut text in an ellipsis.
NodeId ellipsis_label(Ui& ui, std::string_view cls, std::string_view text) {
  const NodeId label = ui.label(dori_ui::node::kLabel, "Label", {"label", std::string(cls)}, text);
  ui.set_min_width(label, 0);
  if (dori_ui::node::Node* n = ui.node(label)) n->style.edit().text_overrun = dori_ui::text::OverrunStyle::Ellipsis;
  return label;
}

}  // namespace

// Builds the card with an empty picture and returns that node's id beside the root, so the caller
// can load an image later and hand it to set_picture. The trailing node is made by the caller and
// placed after the text.
Card card(Ui& ui, std::string_view title, std::string_view stat, NodeId trailing) {
  const NodeId picture = ui.image_view(std::nullopt);
  ui.set_preserve_ratio(picture, true);
  ui.set_fit_height(picture, kPictureFitHeight);
  ui.set_fit_width(picture, kPictureFitWidth);
  const NodeId placeholder = ui.icon("cube", dori_ui::color::Color::parse("#5d5963"), 34, 1.9);
  // The cube comes first and the picture after it, so a loaded picture lies over the cube, and a
  // card whose picture never comes keeps showing it.
  const NodeId box = ui.stack_pane({placeholder, picture});
  ui.add_class(box, "schem-picture");
  // Minimum, preferred and maximum are one value, so a card keeps its height when its picture
  // arrives.
  ui.set_min_height(box, kPictureHeight);
  ui.set_pref_height(box, kPictureHeight);
  ui.set_max_height(box, kPictureHeight);
  const NodeId text = ui.vbox({ellipsis_label(ui, "mod-card-title", title), ellipsis_label(ui, "mod-stat", stat)}, 2);
  // The text column may shrink to nothing, so a long title gives way before the trailing button
  // does.
  ui.set_min_width(text, 0);
  ui.set_hgrow(text, kGrowAlways);
  const NodeId info = ui.hbox({text}, 6);
  ui.insert_child(info, Ui::kEnd, trailing);
  ui.set_alignment(info, dori_ui::css::Pos::CenterLeft);
  const NodeId root = ui.vbox({box, info}, 10);
  ui.add_class(root, "mod-card");
  ui.set_style(root, "-fx-padding: 10;");
  return {root, picture};
}

// Clears whatever the list held, such as loading tiles or a message, and returns the new empty
// grid for the caller to fill.
NodeId results_grid(Ui& ui, const TabPtr& tab) {
  const NodeId grid = tile_grid(ui, tab->list, kCardWidth);
  ui.replace_children(tab->list, {grid});
  return grid;
}

// Pictures arrive from workers, often after their card has been replaced, hence the check. An
// empty image leaves the view as card() made it.
void set_picture(Ui& ui, NodeId picture, std::optional<dori_ui::image::Image> image) {
  if (ui.live(picture)) ui.set_image(picture, std::move(image));
}

NodeId small_button(Ui& ui, std::string_view text) {
  const NodeId button = ui.button(text);
  ui.add_class(button, "glass-button");
  ui.add_class(button, "button-sm");
  ui.set_min_width(button, kPreferredSize);
  return button;
}

void show_message(Ui& ui, const TabPtr& tab, std::string_view text) {
  const NodeId label = ui.label(dori_ui::node::kLabel, "Label", {"label", "empty-state"}, text);
  ui.set_wrap_text(label, true);
  ui.replace_children(tab->list, {label});
}

std::string by_line(std::string_view author, std::uint64_t downloads) {
  // format_count gets a signed number, so a larger unsigned count is capped first: 2^63 becomes
  // 2^63 - 1 instead of turning negative.
  const auto count = static_cast<std::int64_t>(std::min<std::uint64_t>(downloads, std::numeric_limits<std::int64_t>::max()));
  return "by " + std::string(author) + "  \u00b7  " + format_count(count) + " downloads";
}

}  // namespace dori_launcher::screens::instance::schematics_tab
