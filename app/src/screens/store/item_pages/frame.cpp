/*
 * Lays out a store item's page and puts it on screen. The caller makes the item's own nodes first
 * and passes them in a PageSpec; page_frame sets them into a stage pane on the left and a
 * scrolling column on the right that ends in the purchase card. The finished frame then goes to
 * show_page, which also keeps the way to build it again. The stage helpers dress or undress the
 * node that the caller will pass as the spec's stage.
 */
#include "dori/launcher/screens/store/item_pages/frame.hpp"

#include <memory>
#include <string>
#include <utility>

#include "../view/parts.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/store/worn_state.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/layout/fixed_size.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::item_pages {

namespace {

using dori_ui::css::Pos;
using dori_ui::layout::kGrowAlways;
using dori_ui::ui::Ui;

dori_ui::color::Color colour(std::string_view text) { return dori_ui::color::Color::parse(text); }

// The accent's glow on the stage floor.
NodeId floor_shadow(Ui& ui, const std::string& accent) {
  const NodeId ellipse =
      ui.create(dori_ui::node::Kind(dori_ui::node::Shape{dori_ui::node::Ellipse{0, 0, 170, 26}}), "Ellipse");
  // Both stops keep the accent's own red, green and blue and differ only in alpha, so the glow
  // fades out without turning grey. An opaque accent starts at 0.35.
  dori_ui::color::Color inner = colour(accent);
  dori_ui::color::Color outer = inner;
  inner.alpha *= 0.35;
  outer.alpha = 0;
  auto gradient = std::make_shared<dori_ui::css::RadialGradient>();
  gradient->stops = {{inner, 0}, {outer, 1}};
  gradient->focus_distance = 0.5;
  ui.set_fill(ellipse, dori_ui::css::Paint(std::shared_ptr<const dori_ui::css::RadialGradient>(gradient)));
  // The glow is decoration, so the pointer passes through it.
  ui.node(ellipse)->mouse_transparent = true;
  ui.set_child_alignment(ellipse, Pos::BottomCenter);
  widgets::set_margin(ui, ellipse, 0, 0, 90, 0);
  return ellipse;
}

NodeId store_button(Ui& ui) {
  const NodeId button = ui.label(dori_ui::node::kButton, "Button", {"button", "button-sm"}, "Store");
  ui.set_graphic(button, ui.icon("arrow-left", colour("#E4E4E8"), 15, 2.2));
  ui.set_style(button, "-fx-background-color: rgba(11,11,14,0.6); -fx-background-radius: 999; -fx-border-radius: 999;");
  widgets::on_action(ui, button, back_to_store);
  ui.set_child_alignment(button, Pos::TopLeft);
  widgets::set_margin(ui, button, 18, 18, 18, 18);
  return button;
}

// Holds the optional extras above the optional hint; with neither it is an empty column, which the
// stage still takes as a child.
NodeId bottom_column(Ui& ui, const PageSpec& spec) {
  const NodeId column = ui.vbox({}, 10);
  ui.set_alignment(column, Pos::Center);
  // The column lies over the figure, so only its children take the pointer; a drag that starts in
  // the gaps between them still reaches the figure.
  ui.node(column)->pick_on_bounds = 0;
  // Without this limit the stack pane could stretch the column to its full height, and the bottom
  // alignment would have no effect.
  ui.set_max_height(column, dori_ui::layout::kUsePref);
  if (spec.extras) ui.insert_child(column, Ui::kEnd, *spec.extras);
  if (spec.hint) ui.insert_child(column, Ui::kEnd, widgets::classed_label(ui, {"label", "t-muted"}, *spec.hint));
  ui.set_child_alignment(column, Pos::BottomCenter);
  widgets::set_margin(ui, column, 0, 0, 20, 0);
  return column;
}

// Children are stacked in the order given: the glow at the back, the item's stage on it, the Store
// button and the bottom column in front. The accent must be a hex colour of six digits, because
// two alpha digits are appended to it: "#F7C04A" becomes "#F7C04A38", about 22% opaque.
NodeId stage(Ui& ui, const PageSpec& spec) {
  const NodeId pane = ui.stack_pane({floor_shadow(ui, spec.accent), spec.stage, store_button(ui), bottom_column(ui, spec)});
  // Lets the pane become narrower than its figure, so a small window shrinks the stage before it
  // squeezes the info column.
  ui.set_min_width(pane, 0);
  // Background layers paint in order, so the accent's glow comes after the
  // opaque base it tints.
  ui.set_style(pane, "-fx-background-color: derive(-dori-background, 3%), radial-gradient(center 50% 62%, radius 55%, " +
                         spec.accent + "38 0%, transparent 100%); -fx-background-radius: 20;");
  widgets::clip_to_bounds(ui, pane, 40);
  ui.set_hgrow(pane, kGrowAlways);
  return pane;
}

NodeId styled_label(Ui& ui, std::vector<std::string> classes, const std::string& text, const std::string& style,
                    bool wrap = false) {
  const NodeId label = widgets::classed_label(ui, std::move(classes), text, wrap);
  ui.set_style(label, style);
  return label;
}

NodeId feature_lines(Ui& ui, const std::vector<std::string>& features) {
  const NodeId box = ui.vbox({}, 8);
  ui.set_padding(box, {6, 0, 0, 0});
  for (const std::string& line : features) {
    const NodeId label = widgets::classed_label(ui, {"label", "t-body"}, line, true);
    ui.set_graphic(label, ui.icon("check", colour("#3DDC97"), 15, 2.5));
    ui.set_graphic_text_gap(label, 10);
    ui.insert_child(box, Ui::kEnd, label);
  }
  return box;
}

// The badge's colour is used twice, plain for the text and with "26" appended for a background
// about 15% opaque, so it too has to be a six-digit hex colour. Features and editor are left out
// when the spec has none.
NodeId info_column(Ui& ui, const PageSpec& spec, const PurchaseSpec& purchase) {
  const RarityBadge badge = rarity_badge(spec.rarity);
  const std::string tint(badge.colour);
  const NodeId column = ui.vbox(
      {styled_label(ui, {"label", "t-muted"}, spec.category, "-fx-font-size: 13px;"),
       styled_label(ui, {"label", "badge"}, badge.text, "-fx-text-fill: " + tint + "; -fx-background-color: " + tint + "26;"),
       styled_label(ui, {"label", "t-display"}, spec.name, "-fx-font-size: 36px;", true),
       styled_label(ui, {"label", "t-body"}, spec.description, "-fx-font-size: 14px;", true)},
      10);
  if (!spec.features.empty()) ui.insert_child(column, Ui::kEnd, feature_lines(ui, spec.features));
  if (spec.editor) {
    widgets::set_margin(ui, *spec.editor, 8, 0, 0, 0);
    ui.insert_child(column, Ui::kEnd, *spec.editor);
  }
  const NodeId card = purchase_card(ui, purchase);
  // An empty region that takes whatever spare height the column is given, which pushes the
  // purchase card to the bottom.
  const NodeId push = ui.region();
  ui.set_vgrow(push, kGrowAlways);
  ui.insert_child(column, Ui::kEnd, push);
  ui.insert_child(column, Ui::kEnd, card);
  ui.set_padding(column, {4, 4, 4, 4});
  return column;
}

}  // namespace

// The enum's value is the index into the table, so the rows must stay in the order of
// widgets::Rarity. A value past the end, such as 5, gives the COMMON badge.
RarityBadge rarity_badge(widgets::Rarity rarity) {
  static constexpr RarityBadge kBadges[] = {{"COMMON", "#C9CDD4"},
                                            {"RARE", "#7DBBFF"},
                                            {"EPIC", "#BCA6FF"},
                                            {"LEGENDARY", "#F7C04A"},
                                            {"MYTHIC", "#FF7A7E"}};
  const auto index = static_cast<std::size_t>(rarity);
  return index < std::size(kBadges) ? kBadges[index] : kBadges[0];
}

// The info column keeps between 380 and 460 with 440 preferred, and the growing stage takes the
// rest: of 1200 it gets 1200 - 28 - 440 = 732.
NodeId page_frame(Ui& ui, PageSpec spec, const PurchaseSpec& purchase) {
  const NodeId left = stage(ui, spec);
  const NodeId scroll = ui.scroll_pane(info_column(ui, spec, purchase));
  // Holds the column to the pane's width, so long names and descriptions wrap instead of running
  // out sideways.
  ui.set_fit_to_width(scroll);
  ui.set_hbar_policy(scroll);
  ui.set_min_width(scroll, 380);
  ui.set_pref_width(scroll, 440);
  ui.set_max_width(scroll, 460);
  const NodeId root = ui.hbox({left, scroll}, 28);
  ui.add_class(root, "page");
  ui.set_vgrow(root, kGrowAlways);
  return root;
}

void back_to_store(Ui& ui) { app::app()->navigate(ui, "store"); }

NodeId framed_stage(Ui& ui, double width, double height) {
  const NodeId stage = ui.stack_pane({});
  ui.add_class(stage, "cape-stage");
  ui.add_class(stage, "showcase-stage");
  dori_ui::layout::set_fixed_size(ui, stage, width, height);
  return stage;
}

std::string player_figure_hint(bool signed_in) {
  return signed_in ? "Drag to rotate  \u00b7  scroll to zoom" : "Sign in to see it on your own skin";
}

// Takes back the two classes framed_stage adds and clears background and border by style; the
// fixed size stays.
void unframed_stage(Ui& ui, NodeId stage) {
  ui.remove_class(stage, "cape-stage");
  ui.remove_class(stage, "showcase-stage");
  ui.set_style(stage, "-fx-background-color: transparent; -fx-border-color: transparent;");
}

void show_page(const app::AppPtr& app, Ui& ui, NodeId frame, std::function<void(Ui&)> reopen) {
  // A page built before any read of the equip files was kept (opened from
  // the search, say) is built again once the first lands.
  worn_state::read_again(ui, frame, [frame, reopen](Ui& u) {
    // The read may land after the player has moved on; the check keeps it from pulling them back
    // to this page.
    if (view::on_shown_page(u, frame)) reopen(u);
  });
  // `reopen` is moved only here, after the closure above has taken its own copy; the other way
  // round that closure would hold an empty function.
  app->set_page_action(std::make_shared<const std::function<void(Ui&)>>(std::move(reopen)));
  app->set_content(ui, frame);
  shell::nav_rail::set_active(app, ui, "store");
}

}  // namespace dori_launcher::screens::store::item_pages
