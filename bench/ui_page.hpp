/*
 * Generates the stylesheet text and builds the node tree that the style, layout and paint
 * measurements run on. The class list ties the two together: generated_sheet() turns each name
 * into rules and the tree puts the same names on its nodes, so a name changed on one side alone
 * stops matching. The benchmarks load the sheets into the page's Ui first and then call build()
 * once, which creates the root and hangs the rest below it, parents before children. The struct
 * keeps the ids and the node count that callers need for changing or reporting on the page.
 */
#pragma once
// A launcher page of about 2,000 nodes (nested boxes, labels, buttons,
// list cells, 6-10 classes each), built the way the screens build theirs;
// the style and layout benchmarks share it.

#include <string>
#include <string_view>
#include <vector>

#include "dori/ui/css/sheets.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_bench {

using dori_ui::node::Kind;
using dori_ui::node::KindTag;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

// The classes of the page; each gets a handful of rules in the sheet.
inline const std::vector<std::string> kPageClasses = {
    "root", "app-root", "shell-root", "theme-dark", "motion", "page-host", "shell", "shell-body", "glass", "row",
    "fill", "dori-shell", "nav-rail", "rail", "column", "glass-panel", "left", "rail-compact", "button", "nav-item",
    "rail-button", "icon-button", "tw-nav-item", "vicon", "icon", "nav-icon", "label", "nav-label", "page",
    "page-home", "content", "scroll-content", "section", "card-section", "spaced", "fade-in", "section-header",
    "section-title", "section-subtitle", "see-all", "link-button", "card-grid", "grid", "flow", "card",
    "profile-card", "glass-card", "hoverable", "motion-card", "shadowed", "card-art", "art", "cover", "rounded",
    "image-box", "image", "card-image", "card-title", "text-strong", "ellipsis", "title", "card-meta", "chip",
    "meta-chip", "small", "card-actions", "card-button", "primary", "secondary", "pill", "list-view", "mod-list",
    "cell", "indexed-cell", "list-cell", "mod-row", "mod-icon", "mod-name", "mod-version", "toggle-button",
    "mod-toggle", "top-bar", "search-field", "text-input", "coins-pill", "coins-pill-text", "avatar"};

// The launcher sheet plus about 1,700 generated rules of the page's and
// other screens' classes.
inline std::string generated_sheet() {
  std::string s;
  // Each name gives six blocks but seven selectors, as the .selected, :focused block has two. The
  // 87 names give 609 selectors, and the filler loop further down counts in selectors too.
  for (const std::string& c : kPageClasses) {
    s += "." + c + " { -fx-background-color: -dori-surface; -fx-background-radius: 10; -fx-padding: 6 10; "
         "-fx-text-fill: -dori-text; }\n";
    s += "." + c + ":hover { -fx-background-color: -dori-hover; -fx-cursor: hand; }\n";
    // Needs an ancestor with class page, so nodes in the rail, which is a sibling of the page
    // column, carry some of these classes without matching.
    s += ".page ." + c + " { -fx-border-color: -dori-hairline; -fx-border-width: 1; -fx-border-radius: 10; }\n";
    // The child combinator limits this to direct children of a section: its header, card grid and
    // list.
    s += ".section > ." + c + ":pressed { -fx-background-color: derive(-dori-accent, -10%); }\n";
    s += "." + c + ".selected, ." + c + ":focused { -fx-effect: dropshadow(gaussian, rgba(0, 0, 0, 0.35), 12, 0, 0, 4); }\n";
    s += ".root ." + c + " .label { -fx-font-size: 13px; -fx-font-weight: 600; }\n";
  }
  // Rules of the other screens, filed under classes this page never uses.
  const std::size_t page_rules = kPageClasses.size() * 7;
  // Fills up to about 1,700 whatever the length of the class list. With 609 from above, i = 272
  // still passes (609 + 1088 = 1697) and 273 does not, so the total ends at 1701. The factor 7
  // must follow any change to the blocks above.
  for (std::size_t i = 0; page_rules + i * 4 < 1700; ++i) {
    // Eight parts to a screen: i = 17 gives screen-2-part-1.
    const std::string c = "screen-" + std::to_string(i / 8) + "-part-" + std::to_string(i % 8);
    s += "." + c + " { -fx-background-color: linear-gradient(to right, -dori-accent-start, -dori-accent-end); }\n";
    s += "." + c + ":hover { -fx-opacity: 0.9; }\n";
    // Ends in .label, a class the page's labels do carry, so only the absent screen ancestor keeps
    // this rule from matching them.
    s += ".root ." + c + " > .label { -fx-text-fill: -dori-text-2; }\n";
    s += "." + c + ".compact { -fx-padding: 2 4; }\n";
  }
  return s;
}

// The base sheet, the launcher sheet and `extra`.
inline void add_page_sheets(Ui& ui, const std::string& extra) {
  ui.set_base_sheet(dori_ui::css::default_stylesheet());
  ui.add_stylesheet("launcher.css", dori_ui::css::embedded::launcher_css());
  // `extra` arrives as one text, so a caller can append rules of its own to the generated ones, as
  // the paint benchmark does with its shadow rule.
  ui.add_stylesheet("screens.css", extra);
}

// The ids mean nothing until build() has run. hovered_card and card_title both come from card
// number 40, so the page must keep more than 40 cards.
struct Page {
  Ui ui;
  NodeId root;
  NodeId hovered_card;
  NodeId card_title;  // the title label of the hovered card
  NodeId content;     // the page column beside the rail
  // Raised by hand wherever a node is made. build() ends at 33 for root, shell, rail and top bar
  // plus 9 sections of 214, which is 1959; the per-node memory figure divides by it.
  std::size_t nodes = 0;

  // Creates the node detached, then appends it as the last child of `parent`, so the order of
  // calls is the order of siblings.
  NodeId add(NodeId parent, Kind kind, std::string_view type, std::vector<std::string> classes) {
    const NodeId id = ui.create(std::move(kind), type, std::move(classes));
    ui.insert_child(parent, Ui::kEnd, id);
    ++nodes;
    return id;
  }
  NodeId box(NodeId parent, bool vertical, std::vector<std::string> classes) {
    return add(parent, vertical ? Kind::vbox(true) : Kind::hbox(true), vertical ? "VBox" : "HBox", std::move(classes));
  }
  // Text nodes come from ui.label() instead of ui.create(), so this cannot go through add() and
  // repeats its insert and count.
  NodeId label(NodeId parent, std::string text, std::vector<std::string> classes) {
    const NodeId id = ui.label(dori_ui::node::kLabel, "Label", std::move(classes), text);
    ui.insert_child(parent, Ui::kEnd, id);
    ++nodes;
    return id;
  }
  // Makes two nodes, the button and an icon pane inside it, and returns the button's id.
  NodeId button(NodeId parent, std::vector<std::string> classes) {
    const NodeId id = ui.label(dori_ui::node::kButton, "Button", std::move(classes), "Open");
    ui.insert_child(parent, Ui::kEnd, id);
    ++nodes;
    add(id, Kind::plain(KindTag::StackPane), "StackPane", {"vicon", "icon", "nav-icon", "small", "rounded", "fill"});
    return id;
  }

  // Adds 13 nodes: the card, its art and image, the title, a row of three chips, and a row of two
  // buttons with their icons.
  void card(NodeId grid, int n) {
    const NodeId c = box(grid, true, {"card", "profile-card", "glass-card", "hoverable", "motion-card", "shadowed",
                                      "card-" + std::to_string(n % 5)});
    // Section 3 makes this card at i = 4, since 3 * 12 + 4 = 40. Exactly one card gets the number,
    // so the hover and title changes hit a fixed place in the tree.
    if (n == 40) hovered_card = c;
    const NodeId art = add(c, Kind::plain(KindTag::StackPane), "StackPane",
                           {"card-art", "art", "cover", "rounded", "image-box", "fill"});
    add(art, Kind(dori_ui::node::ImageViewData{}), "ImageView", {"image", "card-image", "rounded", "fill", "cover", "art"});
    const NodeId title =
        label(c, "Profile " + std::to_string(n), {"card-title", "label", "text-strong", "ellipsis", "title", "small"});
    if (n == 40) card_title = title;
    const NodeId meta = box(c, false, {"card-meta", "row", "spaced", "small", "fill", "fade-in"});
    for (const char* chip : {"Fabric", "1.21.1", "42 mods"}) {
      label(meta, chip, {"chip", "meta-chip", "label", "small", "pill", "rounded"});
    }
    const NodeId actions = box(c, false, {"card-actions", "row", "spaced", "fill", "small", "fade-in"});
    button(actions, {"button", "card-button", "primary", "small", "pill", "icon-button"});
    button(actions, {"button", "card-button", "secondary", "small", "pill", "icon-button"});
  }

  // Adds 214 nodes: the section, 5 for the header, the grid with 12 cards of 13, and the list with
  // 10 rows of 5.
  void section(NodeId page, int s) {
    const NodeId sec = box(page, true, {"section", "card-section", "section-" + std::to_string(s), "column", "spaced",
                                        "fade-in"});
    const NodeId header = box(sec, false, {"section-header", "row", "spaced", "fill", "fade-in", "glass"});
    label(header, "Section", {"section-title", "label", "title", "text-strong", "ellipsis", "fill"});
    label(header, "All of them", {"section-subtitle", "label", "small", "ellipsis", "fade-in", "fill"});
    button(header, {"button", "see-all", "link-button", "small", "pill", "secondary"});
    const NodeId grid = add(sec, Kind(dori_ui::node::FlowPaneData{}), "FlowPane",
                            {"card-grid", "grid", "flow", "spaced", "fill", "fade-in"});
    // Numbers run on across sections, so nine sections give cards 0 to 107 and no two titles are
    // alike.
    for (int i = 0; i < 12; ++i) card(grid, s * 12 + i);
    const NodeId list = box(sec, true, {"list-view", "mod-list", "column", "glass", "rounded", "fill"});
    for (int i = 0; i < 10; ++i) {
      // Plain boxes stand in for list cells here: all ten rows exist at once, with no ListView
      // creating them on demand.
      const NodeId cell = box(list, false, {"cell", "indexed-cell", "list-cell", "mod-row", "row", "hoverable",
                                            i % 2 ? "odd" : "even", "fill"});
      add(cell, Kind(), "Region", {"mod-icon", "icon", "rounded", "image-box", "small", "art"});
      label(cell, "Sodium", {"mod-name", "label", "text-strong", "ellipsis", "fill", "title"});
      label(cell, "0.6.0", {"mod-version", "label", "small", "ellipsis", "chip", "fade-in"});
      // label() fixes the kind and type to a plain Label, so the toggle is created, inserted and
      // counted by hand.
      const NodeId toggle =
          ui.label(dori_ui::node::kToggleButton, "ToggleButton", {"toggle-button", "mod-toggle", "small", "pill",
                                                                  "hoverable", "rounded"}, "");
      ui.insert_child(cell, Ui::kEnd, toggle);
      ++nodes;
    }
  }

  // Meant for one call per Page: a second would make another root, overwrite the stored ids and
  // keep adding to `nodes`.
  void build() {
    // The root has no parent to be inserted into, so it skips add() and is counted separately. Its
    // class root is what the .root selectors in the sheet look for.
    root = ui.create(Kind::plain(KindTag::StackPane), "StackPane",
                     {"root", "app-root", "shell-root", "theme-dark", "motion", "page-host"});
    ++nodes;
    const NodeId shell = box(root, false, {"shell", "shell-body", "glass", "row", "fill", "dori-shell"});
    const NodeId rail = box(shell, true, {"nav-rail", "rail", "column", "glass-panel", "left", "rail-compact"});
    for (int i = 0; i < 12; ++i) {
      button(rail, {"button", "nav-item", "rail-button", "icon-button", "tw-nav-item", "nav-" + std::to_string(i)});
    }
    const NodeId page = box(shell, true, {"page", "page-home", "content", "scroll-content", "column", "fill"});
    // Kept so that callers can let this column grow into the width beside the rail before the
    // first layout.
    content = page;
    const NodeId top = box(page, false, {"top-bar", "row", "glass", "spaced", "fill", "fade-in"});
    add(top, Kind(dori_ui::node::TextInputData{}), "TextField",
        {"text-input", "search-field", "rounded", "fill", "small", "glass"});
    const NodeId coins = box(top, false, {"coins-pill", "pill", "row", "hoverable", "small", "rounded"});
    label(coins, "1,250", {"coins-pill-text", "label", "text-strong", "small", "ellipsis", "fill"});
    add(top, Kind(), "Region", {"avatar", "rounded", "image-box", "art", "hoverable", "small"});
    for (int s = 0; s < 9; ++s) section(page, s);
  }
};

}  // namespace dori_bench
