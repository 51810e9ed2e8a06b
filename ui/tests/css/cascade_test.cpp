#include "dori/ui/css/cascade.hpp"

#include <gtest/gtest.h>

#include "css/styled_fixture.hpp"
#include "dori/ui/css/declared.hpp"

namespace dori_ui::css {
namespace {

using node::NodeId;
using testing::Styled;

struct PrecedenceCase {
  std::string name;
  std::string author;
  std::string base;
  std::string inline_style;
  std::string want;
};

class PrecedenceTest : public ::testing::TestWithParam<PrecedenceCase> {};

// A Button with the classes "button" and "primary" and the id "ok".
TEST_P(PrecedenceTest, PicksTheWinningDeclaration) {
  const PrecedenceCase& c = GetParam();
  Styled s(c.author, c.base);
  const NodeId n = s.add("Button", {"button", "primary"});
  s.ui.set_id(n, "ok");
  s.ui.set_style(n, c.inline_style);
  s.restyle(n);
  EXPECT_EQ(s.declared(n, "a"), c.want);
}

// Origin is compared first, inline over author over base, then specificity, then order. That is
// why the author's "*" beats "#ok.button" in the base sheet, and why two classes beat a type with
// one class. "!important" adds nothing, so that case is a plain tie which the later rule wins. The
// name becomes part of the test's name, so it may hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cascade, PrecedenceTest,
    ::testing::Values(
        PrecedenceCase{"two_classes_beat_one", ".primary.button { a: 2 } .button { a: 1 }", "", "", "2"},
        PrecedenceCase{"id_beats_classes", "#ok { a: 3 } .primary.button { a: 2 }", "", "", "3"},
        PrecedenceCase{"inline_beats_author", "#ok { a: 3 }", "", "a: 4", "4"},
        PrecedenceCase{"type_counts_once", "Button.button { a: 5 } .button.primary { a: 6 }", "", "", "6"},
        PrecedenceCase{"later_rule_wins_a_tie", ".button { a: 1 } .primary { a: 2 }", "", "", "2"},
        PrecedenceCase{"author_beats_any_base", "* { a: 2 }", "#ok.button:hover, #ok.button { a: 1 }", "", "2"},
        PrecedenceCase{"base_alone", "", ".button { a: 7 }", "", "7"},
        PrecedenceCase{"important_does_nothing", ".button { a: 1 !important } .primary { a: 2 }", "", "", "2"},
        PrecedenceCase{"unmatched_class", ".other { a: 1 }", "", "", "<none>"},
        PrecedenceCase{"classless_rules_still_seen", "Button { a: 8 }", "", "", "8"}),
    [](const auto& test) { return test.param.name; });

// Order of registration decides between equal rules. Adding a sheet under a name already in use
// replaces it and moves it last, which is why there are still two sources at the end.
TEST(Cascade, TheLaterNamedSheetWinsATie) {
  Styled s(".a { b: 1 }");
  s.ui.add_stylesheet("second.css", ".a { b: 2 }");
  const NodeId n = s.add("Region", {"a"});
  s.restyle(n);
  EXPECT_EQ(s.declared(n, "b"), "2");
  // Registering the first again moves it to the end.
  s.ui.add_stylesheet("test.css", ".a { b: 3 }");
  s.restyle(n);
  EXPECT_EQ(s.declared(n, "b"), "3");
  EXPECT_EQ(s.ui.sheet_sources().size(), 2u);
}

// Both rules have the same single class, so each has to be reached through a class the node lists
// twice. The shorthand is read back through the property it sets, with bold as 700.
TEST(Cascade, ADuplicatedClassMatchesItsRulesOnce) {
  Styled s(".a { x: 1 } .a { -fx-font: bold 12px Sans }");
  const NodeId n = s.add("Region", {"a", "a"});
  s.restyle(n);
  EXPECT_EQ(s.declared(n, "x"), "1");
  EXPECT_EQ(s.declared(n, "-fx-font-weight"), "700");
}

// Cell sits below mid, so it matches the descendant rule but not the child rule; direct matches
// both. For ".a > .b .c" a matcher that settled for the nearest ".b" would miss the match.
TEST(Selectors, DescendantAndChildStepsBacktrack) {
  Styled s(".list .cell { d: 1 } .list > .cell { c: 1 } .a > .b .c { x: 1 }");
  const NodeId list = s.add("Region", {"list"});
  const NodeId mid = s.add("Region", {}, list);
  const NodeId cell = s.add("Region", {"cell"}, mid);
  const NodeId direct = s.add("Region", {"cell"}, list);
  // a > b > x > b > y > c: the nearest ".b" has no ".a" parent; the
  // higher one does.
  const NodeId a = s.add("Region", {"a"});
  const NodeId b1 = s.add("Region", {"b"}, a);
  const NodeId x = s.add("Region", {}, b1);
  const NodeId b2 = s.add("Region", {"b"}, x);
  const NodeId y = s.add("Region", {}, b2);
  const NodeId c = s.add("Region", {"c"}, y);
  s.restyle(list);
  s.restyle(a);
  EXPECT_EQ(s.declared(cell, "d"), "1");
  EXPECT_EQ(s.declared(cell, "c"), "<none>");
  EXPECT_EQ(s.declared(direct, "c"), "1");
  EXPECT_EQ(s.declared(c, "x"), "1");
}

TEST(Selectors, PopupContentMatchesThroughItsOwner) {
  Styled s(".combo-box .list-view { x: 1 }");
  const NodeId combo = s.add("ComboBox", {"combo-box"});
  const NodeId inside = s.add("Region", {}, combo);
  const NodeId popup = s.add("Region", {"list-view"});
  // The popup has no parent; its anchor is where matching goes on upwards, here through inside to
  // the combo box.
  s.ui.node(popup)->anchor = inside;
  s.restyle(combo);
  s.restyle(popup);
  EXPECT_EQ(s.declared(popup, "x"), "1");
}

// Names are case sensitive: setting "hover" must not switch on the rule for ":Hover", which
// applies once that exact name is set.
TEST(Selectors, PseudoClassesBuiltInAndCustom) {
  Styled s(".n:hover { h: 1 } .n:maximized { m: 1 } .n:Hover { c: 1 } .n:disabled { d: 1 }");
  const NodeId n = s.add("Region", {"n"});
  s.restyle(n);
  EXPECT_EQ(s.declared(n, "h"), "<none>");
  s.ui.set_pseudo_class(n, "hover", true);
  s.ui.set_pseudo_class(n, "maximized", true);
  s.restyle(n);
  EXPECT_EQ(s.declared(n, "h"), "1");
  EXPECT_EQ(s.declared(n, "m"), "1");
  EXPECT_EQ(s.declared(n, "c"), "<none>");  // ":Hover" is a custom name
  s.ui.set_pseudo_class(n, "Hover", true);
  s.restyle(n);
  EXPECT_EQ(s.declared(n, "c"), "1");
}

// Unlike selector matching, the disabled state does not cross from an anchor to its popup. It does
// pass from parent to child, and enabling the root again has to clear the bit on the grandchild,
// not just its style.
TEST(Selectors, DisabledComesThroughParentsOnly) {
  Styled s(":disabled { d: 1 }");
  const NodeId root = s.add("Region", {});
  const NodeId child = s.add("Region", {}, root);
  const NodeId grandchild = s.add("Region", {}, child);
  const NodeId popup = s.add("Region", {});
  s.ui.node(popup)->anchor = child;
  s.ui.set_disable(root, true);
  s.restyle(root);
  s.restyle(popup);
  EXPECT_EQ(s.declared(grandchild, "d"), "1");
  EXPECT_EQ(s.declared(popup, "d"), "<none>");
  s.ui.set_disable(root, false);
  s.restyle(root);
  EXPECT_EQ(s.declared(grandchild, "d"), "<none>");
  EXPECT_EQ(s.ui.node(grandchild)->state & node::kDisabled, 0u);
}

// With a size present the weight is always written, 400 if not named, while the style is written
// just when named. "bold" alone sets the weight and leaves the rest. A bare number counts as px,
// keywords ignore case, and of a family list the first name is kept without its quotes.
TEST(FontShorthand, ExpandsIntoTheFourProperties) {
  struct Case {
    std::string value;
    std::vector<std::pair<std::string, std::string>> want;
  };
  const Case cases[] = {
      {"bold 14px Geist", {{"-fx-font-weight", "700"}, {"-fx-font-size", "14px"}, {"-fx-font-family", "Geist"}}},
      {"italic 12px 'A B', serif",
       {{"-fx-font-style", "italic"}, {"-fx-font-weight", "400"}, {"-fx-font-size", "12px"}, {"-fx-font-family", "A B"}}},
      {"13px", {{"-fx-font-weight", "400"}, {"-fx-font-size", "13px"}}},
      {"bold", {{"-fx-font-weight", "700"}}},
      {"OBLIQUE 600 1.5em X", {{"-fx-font-style", "italic"}, {"-fx-font-weight", "600"}, {"-fx-font-size", "1.5em"},
                               {"-fx-font-family", "X"}}},
      {"12 Sans", {{"-fx-font-weight", "400"}, {"-fx-font-size", "12px"}, {"-fx-font-family", "Sans"}}},
      {"150% \"Q\"", {{"-fx-font-weight", "400"}, {"-fx-font-size", "150%"}, {"-fx-font-family", "Q"}}},
  };
  for (const Case& c : cases) {
    DeclaredMap map;
    put_declaration(map, "-fx-font", c.value, Origin::Author);
    // Comparing the count catches properties that were written but not expected, such as a font
    // style for "13px".
    EXPECT_EQ(map.size(), c.want.size()) << c.value;
    // The shorthand itself is not stored, so it cannot compete with the properties it was split
    // into.
    EXPECT_EQ(map.find("-fx-font"), nullptr);
    for (const auto& [name, value] : c.want) {
      const DeclaredMap::Entry* e = map.find(name);
      ASSERT_NE(e, nullptr) << c.value << " " << name;
      EXPECT_EQ(e->value, value) << c.value << " " << name;
      EXPECT_EQ(e->origin, Origin::Author);
    }
  }
}

// Asking for Author also accepts Inline, but asking for Base accepts nothing else: "author" is not
// found there. A second put under the same name replaces the first, hence "4" and three entries.
TEST(DeclaredMap, GettersByOrigin) {
  DeclaredMap map;
  map.put("base", "1", Origin::Base);
  map.put("author", "inherit", Origin::Author);
  map.put("inline", "3", Origin::Inline);
  map.put("inline", "4", Origin::Inline);
  EXPECT_EQ(map.get("base", Origin::Author), std::nullopt);
  EXPECT_EQ(map.get("base", Origin::Base), "1");
  EXPECT_EQ(map.get("author", Origin::Base), std::nullopt);
  EXPECT_EQ(map.get("inline", Origin::Author), "4");
  EXPECT_EQ(map.get_author("author"), "inherit");
  EXPECT_EQ(map.get_author("base"), std::nullopt);
  EXPECT_EQ(map.get_base("base"), "1");
  EXPECT_EQ(map.get_base("inline"), std::nullopt);
  EXPECT_EQ(map.size(), 3u);
}

// Each step is compared with the style left by the step before, so the order of the calls matters.
// Padding going from 8 to 9 moves things; the same 9 with a new opacity does not.
TEST(LayoutCheck, OnlyValuesThatMoveThingsRequestALayout) {
  Styled s(".n { -fx-padding: 8; -fx-background-color: red; }");
  const NodeId n = s.add("Region", {"n"});
  s.restyle(n);
  auto restyle_after = [&](std::string_view inline_style) {
    s.ui.set_style(n, inline_style);
    // Clears the node's flag and the Ui's, since setting the style or earlier work may have raised
    // them; what is returned then comes from the restyle alone.
    s.ui.node(n)->layout_dirty = false;
    s.ui.clear_needs_layout();
    s.ui.restyle_subtree(n, false);
    return s.ui.node(n)->layout_dirty;
  };
  EXPECT_FALSE(restyle_after("-fx-background-color: blue"));
  EXPECT_TRUE(restyle_after("-fx-padding: 9"));
  EXPECT_FALSE(restyle_after("-fx-padding: 9; -fx-opacity: 0.5"));
  EXPECT_TRUE(restyle_after("-fx-padding: 9; -fx-font-size: nan"));
  // The size is nan before and after, yet a layout is expected again, because nan compares unequal
  // even to itself.
  EXPECT_TRUE(restyle_after("-fx-padding: 9; -fx-font-size: nan; x: 1"));
}

TEST(LayoutCheck, RectangleArcsComeFromTheStyle) {
  Styled s("Rectangle { -fx-arc-width: 6; -fx-arc-height: 4; }");
  const NodeId r = s.ui.rectangle(10, 10);
  // Cleared first, so that the flag found set at the end was raised by the restyle and not by
  // making the rectangle.
  s.ui.node(r)->layout_dirty = false;
  s.restyle(r);
  const auto& rect = std::get<node::Rectangle>(s.ui.node(r)->kind.get<node::Shape>()->geometry);
  EXPECT_EQ(rect.arc_width, 6);
  EXPECT_EQ(rect.arc_height, 4);
  EXPECT_TRUE(s.ui.node(r)->layout_dirty);
}

// The nearest declaration wins: leaf gets the red of mid, not the blue of root, and the popup gets
// the same through its anchor.
TEST(Lookups, OwnMapFirstThenAncestorsThenPopupOwners) {
  Styled s(".root { -c: blue; -d: red; } .mid { -c: red; } .popup { -x: -c; }");
  const NodeId root = s.add("Region", {"root"});
  const NodeId mid = s.add("Region", {"mid"}, root);
  const NodeId leaf = s.add("Region", {}, mid);
  const NodeId popup = s.add("Region", {"popup"});
  s.ui.node(popup)->anchor = leaf;
  s.restyle(root);
  s.restyle(popup);
  auto seen = [&](NodeId id, std::string_view name) {
    const node::Node* n = s.ui.node(id);
    // The search goes through the node's own map first and then upwards from its parent, or from
    // its anchor for a popup without a parent.
    return lookup_value(s.ui, n->parent ? n->parent : n->anchor, n->computed->declared.get(), name)
        .value_or("<none>");
  };
  EXPECT_EQ(seen(mid, "-c"), "red");
  EXPECT_EQ(seen(leaf, "-c"), "red");
  EXPECT_EQ(seen(leaf, "-d"), "red");
  EXPECT_EQ(seen(popup, "-c"), "red");
  // A lookup gives the declared text as it stands; that the value is itself a name is not followed
  // here.
  EXPECT_EQ(seen(popup, "-x"), "-c");
  EXPECT_EQ(seen(leaf, "-C"), "<none>");
  // No own map is passed, so the search starts at mid. Spaces around the name are dropped, and a
  // name nobody declares comes back as its own text.
  EXPECT_EQ(resolve_lookup(s.ui, mid, nullptr, " -d "), "red");
  EXPECT_EQ(resolve_lookup(s.ui, mid, nullptr, " -zz "), "-zz");
  EXPECT_EQ(resolve_lookup(s.ui, mid, nullptr, "plain"), "plain");
}

}  // namespace
}  // namespace dori_ui::css
