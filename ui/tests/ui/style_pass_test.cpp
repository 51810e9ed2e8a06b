#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "css/styled_fixture.hpp"
#include "dori/ui/css/cascade.hpp"
#include "dori/ui/css/sheets.hpp"
#include "ui_fixture.hpp"

namespace dori_ui::ui {
namespace {

using node::NodeId;
using testing::Styled;

// root > {a > {a1, a2}, b > b1}; every node restyled once. A rule asks
// :hover of an ancestor, so a hover restyles what lies below.
struct Tree : Styled {
  NodeId root = add("Region", {"root"});
  NodeId a = add("Region", {"a"}, root);
  NodeId a1 = add("Region", {}, a);
  NodeId a2 = add("Region", {}, a);
  NodeId b = add("Region", {"b"}, root);
  NodeId b1 = add("Region", {}, b);
  std::vector<NodeId> all{root, a, a1, a2, b, b1};

  Tree() : Styled(".a { x: 1 } .a:hover .unused { x: 2 }") {
    ui.restyle_subtree(root, false);
    snapshot();
  }
  // The computed records as they are now.
  std::vector<const style::Style*> before;
  void snapshot() {
    before.clear();
    for (NodeId n : all) before.push_back(ui.node(n)->computed.get());
  }
  // Which nodes got a new computed record since the snapshot.
  std::vector<NodeId> restyled() const {
    std::vector<NodeId> out;
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (ui.node(all[i])->computed.get() != before[i]) out.push_back(all[i]);
    }
    return out;
  }
};

TEST(StylePass, ACleanTreeIsNotRestyled) {
  Tree t;
  t.ui.restyle_subtree(t.root, false);
  EXPECT_TRUE(t.restyled().empty());
}

TEST(StylePass, OnlyTheChangedNodeAndItsSubtreeAreRestyled) {
  Tree t;
  t.ui.set_pseudo_class(t.a, "hover", true);
  EXPECT_TRUE(t.ui.node(t.root)->css_subtree_dirty);
  EXPECT_FALSE(t.ui.node(t.b)->css_subtree_dirty);
  t.ui.restyle_subtree(t.root, false);
  EXPECT_EQ(t.restyled(), (std::vector<NodeId>{t.a, t.a1, t.a2}));
  for (NodeId n : t.all) EXPECT_FALSE(t.ui.node(n)->css_subtree_dirty || t.ui.node(n)->css_dirty);
}

// A padding set from code restyles the node and its subtree when it
// changes; the padding it already has restyles nothing (a page host given
// its padding on every page change would style every page under it anew).
TEST(StylePass, APaddingRestylesTheSubtreeOnlyWhenItChanges) {
  Tree t;
  const css::Insets padding{4, 8, 4, 8};
  t.ui.set_padding(t.a, padding);
  t.ui.restyle_subtree(t.root, false);
  EXPECT_EQ(t.restyled(), (std::vector<NodeId>{t.a, t.a1, t.a2}));
  EXPECT_EQ(t.ui.node(t.a)->computed->padding, padding);
  t.snapshot();
  t.ui.set_padding(t.a, padding);
  t.ui.restyle_subtree(t.root, false);
  EXPECT_TRUE(t.restyled().empty());
  t.ui.set_padding(t.a, {2, 2, 2, 2});
  t.ui.restyle_subtree(t.root, false);
  EXPECT_EQ(t.restyled(), (std::vector<NodeId>{t.a, t.a1, t.a2}));
  EXPECT_EQ(t.ui.node(t.a)->computed->padding, (css::Insets{2, 2, 2, 2}));
}

// A style depends on the node and the nodes above it, not on its place
// among its siblings: children put in another order are not styled again;
// a child new to the parent is.
// A class or id that no rule asks of an ancestor restyles the node alone
// (a panel given "glass-on" once it is laid out restyled all it held): the
// nodes below restyle only for what they take from it, a looked-up colour
// or the font. One that some rule asks of an ancestor restyles them all.
TEST(StylePass, ANameNoRuleAsksOfAnAncestorRestylesTheNodeAlone) {
  struct Case {
    const char* name;
    std::function<void(Tree&)> change;
    std::vector<const char*> restyled;  // of a, a1, a2
  };
  const std::vector<Case> cases = {
      {"a class no rule asks above", [](Tree& t) { t.ui.add_class(t.a, "plain"); }, {"a"}},
      {"the same class taken away", [](Tree& t) { t.ui.toggle_class(t.a, "plain", false); }, {"a"}},
      {"classes replaced", [](Tree& t) { t.ui.set_classes(t.a, {"a", "plain", "other"}); }, {"a"}},
      {"an id no rule asks above", [](Tree& t) { t.ui.set_id(t.a, "alone"); }, {"a"}},
      {"a class asked above", [](Tree& t) { t.ui.add_class(t.a, "asked"); }, {"a", "a1", "a2"}},
      {"classes replaced by one asked above", [](Tree& t) { t.ui.set_classes(t.a, {"a", "plain", "asked"}); },
       {"a", "a1", "a2"}},
      {"an id asked above", [](Tree& t) { t.ui.set_id(t.a, "top"); }, {"a", "a1", "a2"}},
      {"a colour the children look up", [](Tree& t) { t.ui.add_class(t.a, "lit"); }, {"a", "a1"}},
      {"a font the children inherit", [](Tree& t) { t.ui.add_class(t.a, "large"); }, {"a", "a1", "a2"}},
  };
  for (const Case& c : cases) {
    Tree t;
    t.ui.add_stylesheet("names.css",
                        ".asked .x, #top .x { -fx-padding: 3; } .lit { -tint: #ff0000; } .large { -fx-font-size: 20; }");
    t.ui.toggle_class(t.a, "plain", true);
    t.ui.set_style(t.a1, "-fx-background-color: -tint;");
    t.ui.restyle_subtree(t.root, false);
    t.snapshot();
    c.change(t);
    t.ui.restyle_subtree(t.root, false);
    std::vector<NodeId> expected;
    for (const std::string_view n : c.restyled) expected.push_back(n == "a" ? t.a : n == "a1" ? t.a1 : t.a2);
    EXPECT_EQ(t.restyled(), expected) << c.name;
  }
  Tree t;
  t.ui.add_stylesheet("names.css", ".lit { -tint: #ff0000; }");
  t.ui.set_style(t.a1, "-fx-background-color: -tint;");
  t.ui.restyle_subtree(t.root, false);
  t.ui.add_class(t.a, "lit");
  t.ui.restyle_subtree(t.root, false);
  ASSERT_EQ(t.style(t.a1).backgrounds.size(), 1u) << "the child took the colour it looks up";
  EXPECT_EQ(std::get<color::Color>(t.style(t.a1).backgrounds[0].paint), (color::Color{1, 0, 0, 1}));
}

TEST(StylePass, ChildrenMovedWithinTheirParentKeepTheirStyles) {
  Tree t;
  t.ui.set_children(t.root, {t.b, t.a});
  EXPECT_EQ(t.ui.children(t.root), (std::vector<NodeId>{t.b, t.a}));
  t.ui.restyle_subtree(t.root, false);
  EXPECT_TRUE(t.restyled().empty());
  const NodeId c = t.add("Region", {"a"});
  t.ui.set_children(t.root, {c, t.a, t.b});
  t.ui.restyle_subtree(t.root, false);
  EXPECT_TRUE(t.restyled().empty()) << "the others moved";
  EXPECT_TRUE(t.ui.node(c)->computed->declared->find("x")) << "the new child is styled";
}

TEST(StylePass, ARestyledNodeForcesItsHiddenChildrenAndItsClip) {
  Tree t;
  const NodeId clip = t.ui.rectangle(1, 1);
  t.ui.set_clip(t.a, clip);
  t.ui.restyle_subtree(t.root, false);
  t.ui.set_visible(t.a2, false);
  for (NodeId n : {t.a1, t.a2, clip}) {
    t.ui.node(n)->css_dirty = false;
    t.ui.node(n)->css_subtree_dirty = false;
  }
  t.snapshot();
  t.ui.restyle(t.a);
  const style::Style* a1_before = t.ui.node(t.a1)->computed.get();
  const style::Style* clip_before = t.ui.node(clip)->computed.get();
  t.ui.restyle_subtree(t.root, false);
  EXPECT_EQ(t.restyled(), (std::vector<NodeId>{t.a, t.a1, t.a2}));
  EXPECT_NE(t.ui.node(t.a1)->computed.get(), a1_before);
  EXPECT_NE(t.ui.node(clip)->computed.get(), clip_before);
}

TEST(StylePass, ApplyCssRestylesDirtyAncestorsAndLeavesTheirOtherChildrenMarked) {
  Tree t;
  t.ui.restyle(t.root);
  t.snapshot();
  t.ui.apply_css(t.a1);
  // root and a are restyled top-down; a's subtree is walked from a1.
  const std::vector<NodeId> got = t.restyled();
  EXPECT_EQ(got, (std::vector<NodeId>{t.root, t.a, t.a1}));
  EXPECT_TRUE(t.ui.node(t.a2)->css_dirty);
  EXPECT_TRUE(t.ui.node(t.b)->css_dirty);
  // The ancestors keep their subtree marks, so a later walk finds them.
  EXPECT_TRUE(t.ui.node(t.root)->css_subtree_dirty);
  t.ui.restyle_subtree(t.root, false);
  EXPECT_EQ(t.restyled().size(), t.all.size());
}

TEST(StylePass, ApplyCssOnARootIsTheSubtreeWalk) {
  Tree t;
  t.ui.restyle(t.b1);
  t.ui.apply_css(t.root);
  EXPECT_EQ(t.restyled(), std::vector<NodeId>{t.b1});
}

TEST(StylePass, StaleHandlesChangeNothing) {
  Tree t;
  const NodeId gone = t.ui.region();
  t.ui.remove(gone);
  t.ui.apply_css(gone);
  t.ui.restyle_subtree(gone, true);
  EXPECT_TRUE(t.restyled().empty());
}

// A grid of tiles, each a box with a title and a price, under an author
// sheet whose rules reach the parts through the tiles' classes.
struct Grid : Styled {
  struct Tile {
    NodeId box, title, price;
  };
  NodeId grid = add("FlowPane", {"grid"});
  std::vector<Tile> tiles;

  explicit Grid(int count = 4)
      : Styled(".tile { -fx-padding: 4; } .tile .title { -fx-text-fill: #102030; -fx-font-size: 1.5em; }"
               ".tile.hot .title { -fx-text-fill: #ff0000; } .tile:hover .price { -fx-text-fill: #00ff00; }"
               ".price { -fx-text-fill: #0000ff; }") {
    for (int i = 0; i < count; ++i) {
      const NodeId box = add("VBox", {"tile"}, grid);
      tiles.push_back({box, add("Label", {"title"}, box, node::Kind(node::LabelData{})),
                       add("Label", {"price"}, box, node::Kind(node::LabelData{}))});
    }
  }
  const style::Style* of(NodeId id) const { return ui.node(id)->computed.get(); }
  std::string fill(NodeId id) const { return declared(id, "-fx-text-fill"); }
};

TEST(StylePass, TilesOfTheSameClassesShareOneStylePerPart) {
  Grid g;
  g.ui.restyle_subtree(g.grid, false);
  for (const Grid::Tile& t : g.tiles) {
    EXPECT_EQ(g.of(t.box), g.of(g.tiles[0].box));
    EXPECT_EQ(g.of(t.title), g.of(g.tiles[0].title));
    EXPECT_EQ(g.of(t.price), g.of(g.tiles[0].price));
  }
  EXPECT_NE(g.of(g.tiles[0].title), g.of(g.tiles[0].price)) << "parts of other classes compute their own";
  EXPECT_EQ(g.fill(g.tiles[2].title), "#102030");
  EXPECT_EQ(g.style(g.tiles[2].title).font_size, 19.5) << "1.5em of the inherited 13";
  EXPECT_EQ(g.style(g.tiles[3].box).padding.top, 4);
}

TEST(StylePass, ATileThatChangesIsRestyledAloneAndTheOthersKeepTheirStyle) {
  Grid g;
  g.ui.restyle_subtree(g.grid, false);
  const style::Style* shared_title = g.of(g.tiles[0].title);
  g.ui.toggle_class(g.tiles[1].box, "hot", true);
  g.ui.set_pseudo_class(g.tiles[2].box, "hover", true);
  g.ui.restyle_subtree(g.grid, false);
  EXPECT_EQ(g.fill(g.tiles[1].title), "#ff0000") << "its ancestor's new class reaches the title";
  EXPECT_EQ(g.fill(g.tiles[1].price), "#0000ff");
  EXPECT_EQ(g.fill(g.tiles[2].price), "#00ff00") << "its ancestor's hover reaches the price";
  EXPECT_EQ(g.fill(g.tiles[2].title), "#102030");
  for (const std::size_t i : {0u, 3u}) {
    EXPECT_EQ(g.of(g.tiles[i].title), shared_title) << i << " was not restyled";
    EXPECT_EQ(g.fill(g.tiles[i].price), "#0000ff");
  }

  // Back as they were: all of one look again, the changed ones sharing anew.
  g.ui.toggle_class(g.tiles[1].box, "hot", false);
  g.ui.set_pseudo_class(g.tiles[2].box, "hover", false);
  g.ui.restyle_subtree(g.grid, false);
  EXPECT_EQ(g.of(g.tiles[1].title), g.of(g.tiles[2].title));
  for (const Grid::Tile& t : g.tiles) EXPECT_EQ(g.fill(t.price), "#0000ff");
}

TEST(StylePass, InlineStylesAndValuesSetFromCodeAreNotShared) {
  Grid g;
  g.ui.set_style(g.tiles[1].price, "-fx-text-fill: #abcdef;");
  g.ui.set_style(g.tiles[2].price, "-fx-text-fill: #abcdef;");
  g.ui.set_spacing(g.tiles[3].box, 9);
  g.ui.restyle_subtree(g.grid, true);
  EXPECT_EQ(g.fill(g.tiles[0].price), "#0000ff");
  EXPECT_EQ(g.fill(g.tiles[1].price), "#abcdef");
  EXPECT_EQ(g.of(g.tiles[1].price), g.of(g.tiles[2].price)) << "the same inline text shares";
  EXPECT_NE(g.of(g.tiles[0].price), g.of(g.tiles[1].price));
  EXPECT_EQ(g.style(g.tiles[3].box).spacing, 9);
  EXPECT_EQ(g.style(g.tiles[0].box).spacing, 0);
  EXPECT_NE(g.of(g.tiles[3].title), g.of(g.tiles[0].title)) << "a parent of its own style: the parts compute theirs";
  EXPECT_EQ(g.fill(g.tiles[3].title), "#102030");
}

// Two tiles given values from code: equal values share one style for the
// tile and, below it, for each part; different ones (or one set against
// none) compute their own, each with its own values.
TEST(StylePass, TilesGivenEqualValuesFromCodeShareAndOtherValuesDoNot) {
  using Set = std::function<void(Ui&, const Grid::Tile&)>;
  const color::Color teal = color::Color::parse("#008080");
  const color::Color plum = color::Color::parse("#800080");
  struct Case {
    const char* name;
    Set first, second;
    bool box_shared, title_shared;
  };
  const auto spacing = [](double v) { return [v](Ui& u, const Grid::Tile& t) { u.set_spacing(t.box, v); }; };
  const auto aligned = [](css::Pos p) { return [p](Ui& u, const Grid::Tile& t) { u.set_alignment(t.box, p); }; };
  const auto fill = [](color::Color c) { return [c](Ui& u, const Grid::Tile& t) { u.set_text_fill(t.title, c); }; };
  const auto faded = [](double v) { return [v](Ui& u, const Grid::Tile& t) { u.set_opacity(t.box, v); }; };
  const auto gap = [](double v) { return [v](Ui& u, const Grid::Tile& t) { u.set_graphic_text_gap(t.title, v); }; };
  const Set none = [](Ui&, const Grid::Tile&) {};
  const std::vector<Case> cases{
      {"equal spacing", spacing(9), spacing(9), true, true},
      {"other spacing", spacing(9), spacing(10), false, false},
      {"spacing set against none", spacing(0), none, false, false},
      {"equal alignment", aligned(css::Pos::CenterLeft), aligned(css::Pos::CenterLeft), true, true},
      {"other alignment", aligned(css::Pos::CenterLeft), aligned(css::Pos::TopRight), false, false},
      {"equal opacity", faded(0.5), faded(0.5), true, true},
      {"other opacity", faded(0.5), faded(1), false, false},
      {"equal title fill", fill(teal), fill(teal), true, true},
      {"other title fill", fill(teal), fill(plum), true, false},
      {"equal title gap", gap(7), gap(7), true, true},
      {"other title gap", gap(7), gap(8), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Grid g;
    c.first(g.ui, g.tiles[1]);
    c.second(g.ui, g.tiles[2]);
    g.ui.restyle_subtree(g.grid, true);
    const Grid::Tile& one = g.tiles[1];
    const Grid::Tile& two = g.tiles[2];
    EXPECT_EQ(g.of(one.box) == g.of(two.box), c.box_shared);
    EXPECT_EQ(g.of(one.title) == g.of(two.title), c.title_shared);
    EXPECT_EQ(g.of(one.price) == g.of(two.price), c.box_shared) << "the parts share under a shared tile";
    // Each tile keeps its own values, shared or not.
    for (const Grid::Tile* t : {&one, &two}) {
      const node::LocalStyle& code = g.ui.node(t->box)->style.get();
      EXPECT_EQ(g.style(t->box).spacing, code.spacing.value_or(0));
      EXPECT_EQ(g.style(t->box).alignment, code.alignment);
      EXPECT_EQ(g.style(t->box).padding.top, 4);
      EXPECT_EQ(g.style(t->title).graphic_text_gap, g.ui.node(t->title)->style.get().graphic_text_gap.value_or(4));
      EXPECT_EQ(g.fill(t->title), "#102030") << "the author's rule ranks above a fill set from code";
    }
  }
}

// Many tiles, each value from code given to two of them: every tile keeps
// its own value, however many other values the walk met before it.
TEST(StylePass, TilesGivenManyValuesFromCodeEachKeepTheirOwn) {
  constexpr int kValues = 12;
  Grid g(2 * kValues);
  for (int i = 0; i < 2 * kValues; ++i) g.ui.set_spacing(g.tiles[i].box, i % kValues);
  g.ui.restyle_subtree(g.grid, true);
  for (int i = 0; i < 2 * kValues; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(g.style(g.tiles[i].box).spacing, i % kValues);
    EXPECT_EQ(g.fill(g.tiles[i].title), "#102030");
  }
  EXPECT_EQ(g.of(g.tiles[0].box), g.of(g.tiles[kValues].box)) << "an early value's tiles share";
}

TEST(Sheets, RegistrationReplacesByNameAndMarksEveryNode) {
  Styled s;
  const NodeId shown = s.add("Region", {"a"});
  const NodeId hidden = s.add("Region", {"a"});
  s.ui.set_visible(hidden, false);
  s.restyle(shown);
  s.restyle(hidden);
  s.ui.clear_needs_restyle();
  s.ui.add_stylesheet("a", ".a { x: A }");
  s.ui.add_stylesheet("b", ".a { x: B }");
  s.ui.add_stylesheet("a", ".a { x: A2 }");
  ASSERT_EQ(s.ui.sheet_sources().size(), 2u);
  EXPECT_EQ(s.ui.sheet_sources()[0].name, "b");
  EXPECT_TRUE(s.ui.needs_restyle());
  EXPECT_TRUE(s.ui.node(hidden)->css_dirty);
  s.ui.restyle_subtree(shown, false);
  s.ui.restyle_subtree(hidden, false);
  EXPECT_EQ(s.declared(shown, "x"), "A2");
  EXPECT_EQ(s.declared(hidden, "x"), "A2");

  // Withdrawing a sheet takes its rules away at the next restyle.
  std::erase_if(s.ui.sheet_sources(), [](const css::SheetSource& src) { return src.name == "a"; });
  s.ui.reload_stylesheets();
  s.ui.restyle_subtree(shown, false);
  EXPECT_EQ(s.declared(shown, "x"), "B");
}

TEST(Sheets, TheBaseSheetIsParsedOncePerThread) {
  const auto first = css::default_stylesheet();
  EXPECT_EQ(first, css::default_stylesheet());
  EXPECT_FALSE(first->rules.empty());
  std::shared_ptr<const css::Stylesheet> other;
  std::thread([&] { other = css::default_stylesheet(); }).join();
  EXPECT_NE(other, first);
  EXPECT_EQ(other->rules.size(), first->rules.size());
}

TEST(Sheets, EmbeddedSheetsParseWhole) {
  // Every selector of the compiled-in sheets is valid: each rule block
  // yields as many rules as its selector list has entries.
  for (std::string_view text : {css::embedded::base_css(), css::embedded::launcher_css()}) {
    css::Stylesheet sheet;
    css::parse_stylesheet(sheet, text);
    std::size_t selectors = 0;
    std::size_t blocks = 0;
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text.substr(i, 2) == "/*") {
        i = text.find("*/", i) + 1;
        continue;
      }
      plain += text[i];
    }
    for (std::size_t pos = 0; (pos = plain.find('{', pos)) != std::string::npos; ++pos) {
      const std::size_t start = plain.rfind('}', pos);
      const std::string list = plain.substr(start == std::string::npos ? 0 : start + 1, pos - start - 1);
      selectors += static_cast<std::size_t>(std::count(list.begin(), list.end(), ',')) + 1;
      ++blocks;
    }
    EXPECT_EQ(sheet.rules.size(), selectors);
    EXPECT_EQ(sheet.blocks.size(), blocks);
  }
}

TEST(Sheets, TheLauncherPaletteReachesEveryNodeAndAThemeOverridesIt) {
  Styled s;
  s.ui.add_stylesheet("launcher.css", css::embedded::launcher_css());
  const NodeId root = s.add("StackPane", {"root"});
  const NodeId deep = s.add("Region", {}, s.add("Region", {}, root));
  s.restyle(root);
  const style::Style& r = s.style(root);
  EXPECT_EQ(*r.font_family, "Geist");
  EXPECT_EQ(r.font_size, 13);
  ASSERT_EQ(r.backgrounds.size(), 1u);
  EXPECT_EQ(std::get<color::Color>(r.backgrounds[0].paint), (color::Color{12 / 255.0, 10 / 255.0, 10 / 255.0, 1}));
  auto accent = [&](NodeId n) {
    const node::Node* x = s.ui.node(n);
    return css::lookup_value(s.ui, x->parent, x->computed->declared.get(), "-dori-accent").value_or("");
  };
  EXPECT_EQ(accent(deep), "#d7262d");
  s.ui.set_style(root, "-dori-accent: #123456;");
  s.restyle(root);
  EXPECT_EQ(accent(deep), "#123456");
}

}  // namespace
}  // namespace dori_ui::ui
