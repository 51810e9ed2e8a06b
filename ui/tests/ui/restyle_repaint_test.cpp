// A restyle repaints what its new style draws differently, where it drew
// and where it draws now, and nothing else: a change that leaves every look
// as it was keeps the window's pixels and the pictures kept behind them.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "paint/paint_fixture.hpp"

namespace dori_ui::ui {
namespace {

using Box = dori_canvas::gfx::Rect;
using node::NodeId;
using testing::Scene;

constexpr const char* kSheet = R"(
.box { -fx-background-color: -surface; }
.box:hover { -fx-background-color: blue; }
.card { -fx-background-color: #222; }
.card:hover .title { -fx-text-fill: green; }
.title { -fx-text-fill: -ink; }
)";

constexpr const char* kVariables = "-surface: red; -ink: black;";

Box box_of(const Ui& ui, NodeId id) {
  const Bounds b = ui.bounds_in_window(id);
  return {b.x, b.y, b.x + b.width, b.y + b.height};
}

bool inside(const Box& outer, const Box& inner) {
  return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
         outer.bottom >= inner.bottom;
}

std::string text(const Box& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
         std::to_string(r.bottom) + ")";
}

// box, plain and a hyperlink side by side; a card holding a title; a
// shaded box with a shadow of radius 12 set inline.
struct Board : Scene {
  NodeId box, plain, link, card, title, shaded;

  Board() : Scene(400, 120) {
    ui.add_stylesheet("board.css", kSheet);
    ui.set_style(root, kVariables);
    box = put(ui.create(node::Kind(), "Region", {"box"}), root, 10, 10, 40, 30);
    plain = put(ui.create(node::Kind(), "Region", {"plain"}), root, 70, 10, 40, 30);
    link = put(ui.label(node::kHyperlink, "Hyperlink", {"hyperlink"}, "more"), root, 130, 10, 50, 20);
    card = put(ui.create(node::Kind(), "Region", {"card"}), root, 200, 10, 80, 60);
    title = put(ui.label(node::kLabel, "Label", {"title"}, "Title"), card, 5, 5, 60, 20);
    shaded = put(ui.create(node::Kind(), "Region"), root, 320, 50, 30, 30);
    ui.set_style(shaded, "-fx-background-color: white; -fx-effect: dropshadow(gaussian, black, 12, 0, 0, 0);");
  }

  NodeId put(NodeId id, NodeId parent, double x, double y, double w, double h) {
    ui.insert_child(parent, Ui::kEnd, id);
    ui.relocate(id, x, y);
    ui.set_pref_size(id, w, h);
    return id;
  }
};

TEST(RestyleRepaint, RepaintsOnlyWhatTheChangeDraws) {
  struct Case {
    const char* name;
    std::function<void(Board&)> change;
    // The nodes whose boxes the repaint covers and stays near; none: no
    // repaint at all.
    std::vector<NodeId Board::*> drawn;
    double grown = 0;  // how far past those boxes the repaint must reach
  };
  const Case cases[] = {
      {"a hover no rule draws", [](Board& b) { b.ui.set_pseudo_class(b.plain, "hover", true); }, {}},
      // The focus marks every ancestor up to the root :contains-focus.
      {"focus given where no rule reads it", [](Board& b) { b.ui.focus(b.plain); }, {}},
      {"a variable nobody reads",
       [](Board& b) { b.ui.set_style(b.root, std::string(kVariables) + " -unused: 2;"); },
       {}},
      {"the same variables in other words",
       [](Board& b) { b.ui.set_style(b.root, "-ink: black;  -surface: red;"); },
       {}},
      {"a hover its rule draws", [](Board& b) { b.ui.set_pseudo_class(b.box, "hover", true); }, {&Board::box}},
      {"a hover a rule draws below", [](Board& b) { b.ui.set_pseudo_class(b.card, "hover", true); },
       {&Board::title}},
      {"a variable one rule reads",
       [](Board& b) { b.ui.set_style(b.root, "-surface: yellow; -ink: black;"); },
       {&Board::box}},
      // Its underline is no style: its drawing reads the hover.
      {"a hovered hyperlink", [](Board& b) { b.ui.set_pseudo_class(b.link, "hover", true); }, {&Board::link}},
      {"a shadow taken away, where it drew",
       [](Board& b) { b.ui.set_style(b.shaded, "-fx-background-color: white;"); },
       {&Board::shaded},
       12},
  };
  for (const Case& c : cases) {
    Board b;
    b.ui.layout();
    auto surface = b.surface();
    ASSERT_EQ(b.ui.changed_area(b.window), std::nullopt) << c.name;
    c.change(b);
    b.ui.restyle_subtree(b.root, false);
    const std::optional<Box> area = b.ui.changed_area(b.window);
    if (c.drawn.empty()) {
      EXPECT_EQ(area, std::nullopt) << c.name << ": " << (area ? text(*area) : "");
      continue;
    }
    ASSERT_TRUE(area) << c.name;
    std::optional<Box> all;
    for (NodeId Board::*member : c.drawn) {
      const Box r = box_of(b.ui, b.*member).outset(c.grown, c.grown);
      EXPECT_TRUE(inside(*area, r)) << c.name << ": " << text(*area) << " misses " << text(r);
      all = all ? Box{std::min(all->left, r.left), std::min(all->top, r.top), std::max(all->right, r.right),
                       std::max(all->bottom, r.bottom)}
                : r;
    }
    // A little edge slack, and the blur's own reach past its radius.
    EXPECT_TRUE(inside(all->outset(4 + c.grown, 4 + c.grown), *area)) << c.name << ": " << text(*area);
  }
}

// Every property a sheet sets either repaints the node or lays it out when
// it changes; the same look written otherwise asks for neither.
TEST(RestyleRepaint, EachPropertyRepaintsOrLaysOut) {
  enum class Asks { Nothing, Paint, Layout };
  struct Case {
    const char* before;
    const char* after;
    Asks asks;
  };
  const Case cases[] = {
      {"-fx-background-color: red;", "-fx-background-color: blue;", Asks::Paint},
      {"-fx-background-color: red;", "-fx-background-color: red; -fx-background-radius: 6;", Asks::Paint},
      {"-fx-border-color: red; -fx-border-width: 2;", "-fx-border-color: blue; -fx-border-width: 2;", Asks::Paint},
      {"-fx-border-color: red; -fx-border-width: 2;", "-fx-border-color: red; -fx-border-width: 3;", Asks::Layout},
      {"", "-fx-text-fill: red;", Asks::Paint},
      {"", "-fx-opacity: 0.5;", Asks::Paint},
      {"", "-fx-translate-x: 4;", Asks::Paint},
      {"", "-fx-scale-x: 2;", Asks::Paint},
      {"", "-fx-rotate: 10;", Asks::Paint},
      {"", "-fx-effect: dropshadow(gaussian, black, 4, 0, 0, 0);", Asks::Paint},
      {"", "-fx-underline: true;", Asks::Paint},
      {"", "-fx-strikethrough: true;", Asks::Paint},
      {"", "-fx-text-alignment: center;", Asks::Paint},
      {"", "visibility: hidden;", Asks::Paint},
      {"", "-fx-highlight-fill: red;", Asks::Paint},
      {"", "-fx-highlight-text-fill: red;", Asks::Paint},
      {"", "-fx-prompt-text-fill: red;", Asks::Paint},
      {"", "-fx-fill: red;", Asks::Paint},
      {"", "-fx-stroke: red;", Asks::Paint},
      {"", "-fx-stroke-dash-array: 2 2;", Asks::Paint},
      {"", "-fx-stroke-line-cap: round;", Asks::Paint},
      {"", "-fx-stroke-line-join: bevel;", Asks::Paint},
      {"", "-fx-stroke-type: inside;", Asks::Paint},
      {"", "-fx-scale-shape: false;", Asks::Paint},
      {"", "-fx-arc-width: 6;", Asks::Paint},
      {"", "-fx-bounds-type: logical_vertical_center;", Asks::Paint},
      {"", "-fx-font-size: 20;", Asks::Layout},
      {"", "-fx-font-weight: bold;", Asks::Layout},
      {"", "-fx-padding: 4;", Asks::Layout},
      {"", "-fx-label-padding: 4;", Asks::Layout},
      {"", "-fx-pref-width: 120;", Asks::Layout},
      {"", "-fx-wrap-text: true;", Asks::Layout},
      {"", "-fx-content-display: top;", Asks::Layout},
      {"", "-fx-alignment: center;", Asks::Layout},
      {"", "-fx-graphic-text-gap: 9;", Asks::Layout},
      {"", "-fx-line-spacing: 3;", Asks::Layout},
      {"", "-fx-stroke-width: 3;", Asks::Layout},
      // Both change what the text measures.
      {"", "-fx-letter-spacing: 2;", Asks::Layout},
      {"", "-fx-text-overrun: clip;", Asks::Layout},
      {"-fx-text-fill: red;", "-fx-text-fill: #ff0000;", Asks::Nothing},
      {"", "-fx-cursor: hand;", Asks::Nothing},
  };
  for (const Case& c : cases) {
    Scene s(200, 80);
    const NodeId label = s.ui.label(node::kLabel, "Label", {}, "Some text");
    s.ui.insert_child(s.root, Ui::kEnd, label);
    s.ui.set_style(label, c.before);
    s.ui.relocate(label, 20, 20);
    s.ui.layout();
    auto surface = s.surface();
    ASSERT_EQ(s.ui.changed_area(s.window), std::nullopt) << c.after;
    ASSERT_FALSE(s.ui.needs_layout()) << c.after;
    s.ui.set_style(label, c.after);
    s.ui.restyle_subtree(s.root, false);
    const bool laid_out = s.ui.node(label)->layout_dirty && s.ui.needs_layout();
    const bool painted = s.ui.changed_area(s.window).has_value();
    switch (c.asks) {
      case Asks::Nothing:
        EXPECT_FALSE(painted || laid_out) << c.after;
        break;
      case Asks::Paint:
        EXPECT_TRUE(painted) << c.after;
        break;
      case Asks::Layout:
        EXPECT_TRUE(laid_out) << c.after;
        break;
    }
  }
}

// A popup looks the window's variables up through its anchor: a theme
// changed while it is open reaches it, and the window repaints it.
TEST(RestyleRepaint, AThemeChangeReachesAnOpenPopup) {
  Scene s(200, 120);
  s.ui.add_stylesheet("popup.css", ".menu { -fx-background-color: -surface; }");
  s.ui.set_style(s.root, "-surface: #ff0000;");
  const NodeId menu = s.ui.create(node::Kind(), "Region", {"menu"});
  s.ui.set_pref_size(menu, 60, 40);
  s.ui.show_popup(s.window, menu, {}, 20, 30);
  s.ui.node(menu)->anchor = s.root;
  s.ui.layout();
  auto surface = s.surface();
  ASSERT_EQ(testing::pixel(surface->snapshot(), 40, 50), 0xFFFF0000u);

  s.ui.set_style(s.root, "-surface: #0000ff;");
  s.ui.layout();
  const std::optional<Box> area = s.ui.changed_area(s.window);
  ASSERT_TRUE(area);
  EXPECT_TRUE(inside(*area, box_of(s.ui, menu))) << text(*area);
  s.ui.repaint_window(s.window, surface->canvas());
  EXPECT_EQ(testing::pixel(surface->snapshot(), 40, 50), 0xFF0000FFu);
}

}  // namespace
}  // namespace dori_ui::ui
