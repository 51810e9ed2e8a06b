/*
 * Checks the table of named outlines and the nodes that ui.icon builds from it. The first test
 * reads the table alone; the later ones build icons in a Ui of their own and go from the returned
 * box through parts() down to the SVGPath. The path text and local style found there are compared
 * with icon_outline and with the arguments passed to ui.icon.
 */
#include <gtest/gtest.h>

#include <set>

#include "dori/canvas/gfx/path.hpp"
#include "ui/icon_table.hpp"
#include "ui_fixture.hpp"

namespace dori_ui::ui {
namespace {

using node::NodeId;

constexpr color::Color kInk{0.2, 0.4, 0.6, 1};

struct IconParts {
  NodeId box, group, outline;
};

// at() throws when a level has no child, so a changed tree ends the test instead of reading past
// the end.
IconParts parts(Ui& ui, NodeId box) {
  const NodeId group = ui.node(box)->children.at(0);
  return {box, group, ui.node(group)->children.at(0)};
}

std::string outline_text(Ui& ui, NodeId outline) {
  return *std::get<node::SvgPath>(ui.node(outline)->kind.get<node::Shape>()->geometry).path;
}

TEST(IconTable, HoldsTheNinetyFiveNamesOnceEachWithOutlinesThatParse) {
  const auto& table = icon_table();
  ASSERT_EQ(table.size(), 95u);
  EXPECT_EQ(table.front().first, "layers");
  EXPECT_EQ(table.back().first, "backpack");
  std::set<std::string_view> names;
  for (const auto& [name, outline] : table) {
    EXPECT_TRUE(names.insert(name).second) << name;
    const auto path = dori_canvas::gfx::Path::parse_svg(outline);
    ASSERT_TRUE(path && !path->empty()) << name;
    const auto b = path->bounds();
    // The outlines have to stay in a 24 by 24 square, the size that the scale factors below are
    // worked out from.
    EXPECT_TRUE(b.left >= 0 && b.top >= 0 && b.right <= 24 && b.bottom <= 24) << name;
  }
}

TEST(Icon, BuildsABoxOfTheSizeAroundAGroupAroundTheScaledOutline) {
  Ui ui;
  const IconParts p = parts(ui, ui.icon("check", kInk, 12, 2.2));
  const node::Node& box = *ui.node(p.box);
  EXPECT_EQ(box.type_name, "StackPane");
  EXPECT_EQ(box.classes, std::vector<std::string>{"vicon"});
  EXPECT_TRUE(box.mouse_transparent);
  EXPECT_EQ(box.style.get().alignment, css::Pos::Center);
  // Equal min, pref and max sizes leave a parent no room to stretch or shrink the box.
  for (double v : {box.min_width, box.min_height, box.pref_width, box.pref_height, box.max_width, box.max_height}) {
    EXPECT_EQ(v, 12);
  }
  EXPECT_EQ(ui.node(p.group)->type_name, "Group");
  const node::Node& outline = *ui.node(p.outline);
  EXPECT_EQ(outline.type_name, "SVGPath");
  // Size 12 over the 24 units of the outline gives 0.5. The stroke width is kept as given, not
  // multiplied by it.
  EXPECT_EQ(outline.scale_x, 0.5);
  EXPECT_EQ(outline.scale_y, 0.5);
  EXPECT_EQ(outline_text(ui, p.outline), icon_outline("check"));
  const node::LocalStyle& s = outline.style.get();
  EXPECT_EQ(s.stroke_width, 2.2);
  EXPECT_EQ(s.line_cap, css::StrokeLineCap::Round);
  EXPECT_EQ(s.line_join, css::StrokeLineJoin::Round);

  const IconParts same = parts(ui, ui.icon("check", kInk, 24, 2));
  EXPECT_EQ(ui.node(same.outline)->scale_x, 1.0);
  EXPECT_EQ(ui.node(same.box)->pref_width, 24);
}

TEST(Icon, OnlyThePlayerGlyphsAreFilled) {
  Ui ui;
  const std::pair<const char*, bool> cases[] = {{"play", true}, {"stop", true}, {"pause", true}, {"check", false}};
  for (const auto& [name, solid] : cases) {
    const NodeId outline = parts(ui, ui.icon(name, kInk, 16, 2)).outline;
    const node::LocalStyle& s = ui.node(outline)->style.get();
    ASSERT_TRUE(s.fill && *s.fill) << name;
    const color::Color clear{0, 0, 0, 0};
    // An icon that is not solid has a transparent fill set, not a missing one.
    EXPECT_EQ(std::get<color::Color>(**s.fill), solid ? kInk : clear) << name;
    EXPECT_EQ(std::get<color::Color>(**s.stroke), kInk) << name;
  }
}

TEST(Icon, AnUnknownNameShowsTheInfoOutline) {
  Ui ui;
  const NodeId outline = parts(ui, ui.icon("no-such-icon", kInk, 16, 2)).outline;
  EXPECT_EQ(outline_text(ui, outline), icon_outline("info"));
  // Without this the check above would also pass if both names gave the same outline.
  EXPECT_NE(icon_outline("info"), icon_outline("check"));
}

}  // namespace
}  // namespace dori_ui::ui
