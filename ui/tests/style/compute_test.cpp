/*
 * Styles nodes from small sheets and checks the computed values: which source wins, what is
 * inherited, and how each value is read. Styled takes an author sheet and a base sheet, and a test
 * may also set values in code, which rank between the two. One covers a single node and restyles
 * it when its style is asked for. Tests of inheritance build a tree instead and restyle its top
 * node, which reaches the nodes below.
 */
#include "dori/ui/style/compute.hpp"

#include <gtest/gtest.h>

#include "css/styled_fixture.hpp"

namespace dori_ui::style {
namespace {

using node::NodeId;
using testing::Styled;

const color::Color kRed{1, 0, 0, 1};
const color::Color kBlue{0, 0, 1, 1};
const color::Color kBlack{0, 0, 0, 1};

// Throws std::bad_variant_access when the paint is no plain colour, which fails the test.
color::Color color_of(const css::Paint& p) { return std::get<color::Color>(p); }

// One node of type Region with class "n", styled by the sheets.
struct One : Styled {
  NodeId n;
  One(std::string_view author, std::string_view base = "", std::string_view type = "Region",
      node::Kind kind = node::Kind())
      : Styled(author, base), n(add(type, {"n"}, std::nullopt, std::move(kind))) {}
  // Restyles on each call, so values set in code have to be in place before it.
  const Style& computed() {
    restyle(n);
    return style(n);
  }
};

TEST(ComputeStyle, CodeSetValuesRankBetweenAuthorAndBase) {
  {
    // No author value here, so the code's 5 beats the base sheet's 1.
    One t("", ".n { -fx-padding: 1 }");
    t.ui.node(t.n)->style.edit().padding = css::Insets{5, 5, 5, 5};
    EXPECT_EQ(t.computed().padding, (css::Insets{5, 5, 5, 5}));
  }
  {
    One t(".n { -fx-padding: 2 }", ".n { -fx-padding: 1 }");
    // With all three present the author's 2 wins over the code's 5 and the base's 1.
    t.ui.node(t.n)->style.edit().padding = css::Insets{5, 5, 5, 5};
    EXPECT_EQ(t.computed().padding, (css::Insets{2, 2, 2, 2}));
  }
  {
    // A bad author value falls to the code-set one, never to the base.
    One t(".n { -fx-padding: bad }", ".n { -fx-padding: 1 }");
    t.ui.node(t.n)->style.edit().padding = css::Insets{5, 5, 5, 5};
    EXPECT_EQ(t.computed().padding, (css::Insets{5, 5, 5, 5}));
  }
  {
    // With no code value to fall to, the bad author value still hides the base's 1, and the
    // default of zero insets remains.
    One t(".n { -fx-padding: bad }", ".n { -fx-padding: 1 }");
    EXPECT_EQ(t.computed().padding, (css::Insets{}));
  }
}

TEST(ComputeStyle, LetterSpacingIsInheritedAndGoesWithTheFont) {
  Styled t(".outer { -fx-letter-spacing: 6px; } .em { -fx-letter-spacing: 0.5em; -fx-font-size: 20px; }");
  const NodeId outer = t.add("VBox", {"outer"});
  const NodeId inner = t.add("Label", {"inner"}, outer);
  const NodeId em = t.add("Label", {"em"}, outer);
  const NodeId plain = t.add("Label", {});
  // One call styles outer, inner and em; plain has no parent and needs its own.
  t.restyle(outer);
  t.restyle(plain);
  EXPECT_EQ(t.style(outer).letter_spacing, 6);
  EXPECT_EQ(t.style(inner).letter_spacing, 6) << "inherited";
  // The spacing must reach the font as well as the style field.
  EXPECT_EQ(t.style(inner).font().letter_spacing, 6);
  // 0.5em of the node's own 20px gives 10, although the size is declared after the spacing. The 6
  // of the parent is not used.
  EXPECT_EQ(t.style(em).letter_spacing, 10);
  EXPECT_EQ(t.style(plain).letter_spacing, 0);
}

TEST(ComputeStyle, TextFillNoneIsNoPaintSoTheCodeValueShows) {
  One t(".n { -fx-text-fill: none; -fx-fill: none; }");
  // Both properties get the same author word and a value from code, yet they end differently: text
  // fill lets the code's blue through, while fill stays empty and hides the code's red.
  t.ui.set_text_fill(t.n, kBlue);
  t.ui.node(t.n)->style.edit().fill = css::Paint{kRed};
  const Style& s = t.computed();
  EXPECT_EQ(color_of(*s.text_fill), kBlue);
  EXPECT_FALSE(s.fill.has_value());  // "none" is an explicit no paint
}

TEST(ComputeStyle, EffectNoneOverridesTheCodeEffect) {
  One t(".n { -fx-effect: none; }");
  t.ui.set_effect(t.n, std::make_shared<const css::Effect>(css::Effect{css::GaussianBlur{3}}));
  // A null pointer means no effect, so the author's "none" wins over the blur set in code.
  EXPECT_EQ(t.computed().effect, nullptr);
  One u(".n { -fx-effect: dropshadow(gaussian, red, 8, 0, 1, 2); }");
  const Style& s = u.computed();
  ASSERT_NE(s.effect, nullptr);
  // The last dropshadow argument is the vertical offset; the 1 before it is the horizontal one.
  EXPECT_EQ(std::get<css::Shadow>(s.effect->value).offset_y, 2);
  // With no declaration at all the code's blur stays, so it was "none" that removed it above.
  One v("");
  v.ui.set_effect(v.n, std::make_shared<const css::Effect>(css::Effect{css::GaussianBlur{3}}));
  ASSERT_NE(v.computed().effect, nullptr);
  EXPECT_EQ(std::get<css::GaussianBlur>(v.computed().effect->value).radius, 3);
}

TEST(ComputeStyle, BackgroundLayersPairPaintsWithInsetsAndRadii) {
  {
    // A null paint makes no layer but keeps its place in the list. Blue is the third item and so
    // takes the third inset, 2, though it ends up as the second layer.
    One t(".n { -fx-background-color: red, null, blue; -fx-background-insets: 0, 1, 2; "
          "-fx-background-radius: 4, bad; }");
    const Style& s = t.computed();
    ASSERT_EQ(s.backgrounds.size(), 2u);
    EXPECT_EQ(color_of(s.backgrounds[0].paint), kRed);
    EXPECT_EQ(s.backgrounds[0].insets, (css::Insets{}));
    EXPECT_EQ(color_of(s.backgrounds[1].paint), kBlue);
    EXPECT_EQ(s.backgrounds[1].insets, (css::Insets{2, 2, 2, 2}));
    // The failing radius item is dropped; the last item serves the rest.
    EXPECT_EQ(s.backgrounds[1].radii.corners[0].number, 4);
  }
  {
    // A name can also be looked up inside a list, here as its third item. The single inset 3
    // serves all three layers.
    One t(".n { -fx-background-color: red, blue, -c; -fx-background-insets: 3; -c: black; }");
    const Style& s = t.computed();
    ASSERT_EQ(s.backgrounds.size(), 3u);
    EXPECT_EQ(s.backgrounds[2].insets, (css::Insets{3, 3, 3, 3}));
    EXPECT_EQ(color_of(s.backgrounds[2].paint), kBlack);
  }
  {
    // A single looked-up name may stand for a whole list.
    One t(".n { -fx-background-color: -layers; -layers: red, blue; }");
    EXPECT_EQ(t.computed().backgrounds.size(), 2u);
  }
  {
    // The code's list replaces the base sheet's list and is not added to it, so one blue layer
    // remains.
    One t("", ".n { -fx-background-color: red; }");
    auto code = std::make_shared<const std::vector<BackgroundLayer>>(
        std::vector<BackgroundLayer>{{css::Paint{kBlue}, {}, {}}});
    t.ui.node(t.n)->style.edit().backgrounds = code;
    ASSERT_EQ(t.computed().backgrounds.size(), 1u);
    EXPECT_EQ(color_of(t.computed().backgrounds[0].paint), kBlue);
  }
}

TEST(ComputeStyle, BorderLayers) {
  struct Case {
    std::string author;
    std::string base;
    std::size_t layers;
    // The dashes and the placement describe the first layer and are not compared when no layer is
    // expected.
    std::vector<double> dashes;
    StrokePlacement placement;
  };
  // A style alone makes a border from the author sheet but not from the base sheet. An odd segment
  // list is doubled, so 5, 3, 1 becomes 5, 3, 1, 5, 3, 1 and dashes and gaps keep alternating;
  // with the bad x dropped, 5, 1 is even and stays. Hidden styles and null colours make no layer,
  // and a bad colour is dropped, which leaves two of three.
  const Case cases[] = {
      {".n { -fx-border-style: dashed; }", "", 1, {2, 1.4}, StrokePlacement::Inside},
      {"", ".n { -fx-border-style: dashed; }", 0, {}, StrokePlacement::Inside},
      {".n { -fx-border-style: none; }", "", 0, {}, StrokePlacement::Inside},
      {".n { -fx-border-color: red; -fx-border-width: 4 2; -fx-border-style: dotted; }", "", 1, {4, 4},
       StrokePlacement::Inside},
      {".n { -fx-border-color: red; -fx-border-style: segments(5, 3, 1) outside; }", "", 1, {5, 3, 1, 5, 3, 1},
       StrokePlacement::Outside},
      {".n { -fx-border-color: red; -fx-border-style: segments(5, x, 1) centered; }", "", 1, {5, 1},
       StrokePlacement::Centered},
      {".n { -fx-border-color: red, blue; -fx-border-style: solid, hidden; }", "", 1, {}, StrokePlacement::Inside},
      {".n { -fx-border-color: null; -fx-border-style: solid; }", "", 0, {}, StrokePlacement::Inside},
      {".n { -fx-border-color: red, bogus, blue; }", "", 2, {}, StrokePlacement::Inside},
  };
  for (const Case& c : cases) {
    One t(c.author, c.base);
    const Style& s = t.computed();
    // Has to stop the test on a mismatch, because the lines below index the first layer.
    ASSERT_EQ(s.borders.size(), c.layers) << c.author << c.base;
    if (c.layers == 0) continue;
    EXPECT_EQ(s.borders[0].dashes, c.dashes) << c.author;
    EXPECT_EQ(s.borders[0].placement, c.placement) << c.author;
  }
  // With a style and no colour or width, the layer gets black paint and a width of 1 on each side.
  One black(".n { -fx-border-style: dashed line-cap round; }");
  const BorderLayer& layer = black.computed().borders.at(0);
  EXPECT_EQ(color_of(layer.paints[0]), kBlack);
  EXPECT_EQ(layer.widths, (css::Insets{1, 1, 1, 1}));
  EXPECT_TRUE(layer.round_cap);
}

TEST(ComputeStyle, DottedBordersAndLineCapRoundHaveRoundCaps) {
  struct Case {
    std::string style;
    bool round_cap;
  };
  // "dotted" brings round caps by itself, while "dashed" needs the line-cap word. "line-cap butt"
  // names no dash style and must still leave a layer, as at(0) throws on an empty list.
  for (const Case& c : {Case{"dotted", true}, Case{"dotted outside", true}, Case{"dashed", false},
                        Case{"solid", false}, Case{"dashed line-cap round", true}, Case{"line-cap butt", false}}) {
    One t(".n { -fx-border-color: red; -fx-border-style: " + c.style + "; }");
    EXPECT_EQ(t.computed().borders.at(0).round_cap, c.round_cap) << c.style;
  }
}

TEST(ComputeStyle, FontsInheritAndScale) {
  Styled s(".p { -fx-font-size: 12px; -fx-font-family: \"Inter Display\", serif; -fx-font-weight: BOLD; }"
           ".pct { -fx-font-size: 150%; } .em { -fx-font-size: 2em; } .ob { -fx-font-style: oblique; }"
           ".it { -fx-font-style: italic; } .bad { -fx-font-weight: 0; -fx-font-size: big; }",
           ".base { -fx-font-size: 30px; }");
  const NodeId p = s.add("Region", {"p"});
  const NodeId pct = s.add("Region", {"pct"}, p);
  // The author's 2em competes here with both the base sheet's 30px and the code font's 20.
  const NodeId em = s.add("Region", {"em", "base"}, p);
  const NodeId ob = s.add("Region", {"ob"}, p);
  const NodeId bad = s.add("Region", {"bad"}, p);
  const NodeId coded = s.add("Region", {"base"}, p);
  // Code fonts go in before the restyle, which reads them along with the sheets.
  s.ui.set_font(em, css::Font::make("Code", 20));
  s.ui.set_font(coded, css::Font::make("Code", 20));
  s.restyle(p);
  // The first family of the list is kept, without its quotes.
  EXPECT_EQ(*s.style(p).font_family, "Inter Display");
  EXPECT_EQ(s.style(p).font_weight, 700u);
  // 150% of the parent's 12px.
  EXPECT_EQ(s.style(pct).font_size, 18);
  EXPECT_EQ(*s.style(pct).font_family, "Inter Display");  // inherited
  EXPECT_EQ(s.style(em).font_size, 24);                   // of the parent's size, not the code font's
  // The author's size replaces just the size; the family set in code stays.
  EXPECT_EQ(*s.style(em).font_family, "Code");
  EXPECT_EQ(s.style(coded).font_size, 20);  // base-sheet font values cannot touch a code font
  EXPECT_FALSE(s.style(ob).italic);  // only "italic" makes italic
  // A weight of 0 and a size of "big" are both refused, so the node inherits 700 and 12 as if it
  // had declared neither.
  EXPECT_EQ(s.style(bad).font_weight, 700u);
  EXPECT_EQ(s.style(bad).font_size, 12);
}

TEST(ComputeStyle, FontFamilyMayBeALookedUpName) {
  // The name is declared on the root and used by its child, and it stands for a whole family list,
  // of which the first is taken.
  Styled s(".root { -face: 'Mono Face', monospace; } .n { -fx-font-family: -face; }");
  const NodeId root = s.add("Region", {"root"});
  const NodeId n = s.add("Region", {"n"}, root);
  s.restyle(root);
  EXPECT_EQ(*s.style(n).font_family, "Mono Face");
}

TEST(ComputeStyle, InheritReadsTheNearestDeclaringAncestorForThisNode) {
  Styled s(".g { -fx-text-fill: red; -fx-spacing: 2em; -fx-font-size: 10px; } .p { -fx-spacing: inherit; }"
           ".c { -fx-text-fill: inherit; -fx-spacing: inherit; -fx-font-size: 20px; }"
           ".orphan { -fx-text-fill: inherit; } .pop { -fx-spacing: inherit; }");
  const NodeId g = s.add("Region", {"g"});
  const NodeId p = s.add("Region", {"p"}, g);
  // The parent p says "inherit" too, so the search for a spacing passes it and ends at g.
  const NodeId c = s.add("Region", {"c"}, p);
  const NodeId orphan = s.add("Region", {"orphan"});
  const NodeId pop = s.add("Region", {"pop"});
  // pop has no parent; its anchor stands in for one when values are inherited.
  s.ui.node(pop)->anchor = c;
  s.restyle(g);
  s.restyle(orphan);
  // Comes after g, so that c already has its 20px font when pop takes it over.
  s.restyle(pop);
  EXPECT_EQ(color_of(*s.style(c).text_fill), kRed);
  // What is inherited is the declared 2em and not a computed length: p has the 10px font of g and
  // gets 20, while c with 20px gets 40.
  EXPECT_EQ(s.style(p).spacing, 20);
  EXPECT_EQ(s.style(c).spacing, 40);  // 2em of the child's own font
  // With no ancestor to ask, "inherit" leaves the value unset.
  EXPECT_FALSE(s.style(orphan).text_fill.has_value());
  // Through the popup owner, whose 20 px font the popup root inherits too.
  EXPECT_EQ(s.style(pop).spacing, 40);
}

TEST(ComputeStyle, PropertyDefaults) {
  One region("");
  const Style& r = region.computed();
  EXPECT_FALSE(r.fill.has_value());
  EXPECT_FALSE(r.stroke.has_value());
  EXPECT_EQ(r.stroke_width, 1.0);
  EXPECT_EQ(r.graphic_text_gap, 4.0);
  EXPECT_EQ(r.stroke_line_cap, css::StrokeLineCap::Square);
  EXPECT_TRUE(r.scale_shape && r.position_shape);
  EXPECT_EQ(*r.font_family, "System");

  // The default paints depend on the node's kind: text is filled black, a line is stroked black
  // and has no fill, and a region has neither.
  One text("", "", "Text", node::Kind(node::TextData{}));
  EXPECT_EQ(color_of(*text.computed().fill), kBlack);
  One line("", "", "Line", node::Kind(node::Shape{node::Line{}}));
  EXPECT_FALSE(line.computed().fill.has_value());
  EXPECT_EQ(color_of(*line.computed().stroke), kBlack);
}

TEST(ComputeStyle, PropertyTableReaders) {
  One t(".n { -fx-opacity: 0.5px; -fx-text-overrun: LEADING-WORD-ELLIPSIS; -fx-stroke-type: sideways; "
        "visibility: HIDDEN; -fx-typo: 3; -fx-rotate: 45deg; -fx-scale-x: 2; -fx-cursor: hand; "
        "-fx-hbar-policy: NEVER; -fx-fit-to-width: true; -fx-alignment: center-right; -fx-wrap-text: True; "
        "-fx-stroke-dash-array: 4 2; -fx-bounds-type: logical_vertical_center; -fx-min-width: 3em; }");
  const Style& s = t.computed();
  // A px unit on a plain number is ignored, but the 50% further down gives no value at all.
  EXPECT_EQ(s.opacity, 0.5);
  EXPECT_EQ(s.text_overrun, text::OverrunStyle::WordEllipsis);
  // An unknown word leaves the default.
  EXPECT_EQ(s.stroke_type, StrokePlacement::Centered);
  // Case counts here, so "HIDDEN" does not hide, and "True" below does not wrap. The enum words
  // for overrun and scroll bar policy are accepted in capitals.
  EXPECT_FALSE(s.visibility_hidden);
  EXPECT_FALSE(s.rotate.has_value());
  EXPECT_EQ(s.scale_x, 2);
  EXPECT_EQ(s.cursor, css::Cursor::Hand);
  EXPECT_EQ(s.hbar_policy, css::ScrollBarPolicy::Never);
  EXPECT_EQ(s.fit_to_width, true);
  // Never declared, so it stays empty, which differs from false.
  EXPECT_FALSE(s.fit_to_height.has_value());
  EXPECT_EQ(s.alignment, css::Pos::CenterRight);
  EXPECT_FALSE(s.wrap_text);
  EXPECT_EQ(s.dash_array, (std::vector<double>{4, 2}));
  EXPECT_EQ(s.bounds_type, BoundsType::LogicalVerticalCenter);
  // 3em of the default 13px font.
  EXPECT_EQ(s.min_width, 39);
  // An unknown property sets no field, but its declared text can still be read.
  EXPECT_EQ(t.declared(t.n, "-fx-typo"), "3");

  One pct(".n { -fx-opacity: 50%; }");
  EXPECT_FALSE(pct.computed().opacity.has_value());
}

TEST(ComputeStyle, ShapeNullFromAnAuthorSheetBeatsABasePath) {
  // null is a valid value meaning no shape, so it wins, and the base sheet's path is not used.
  One t(".n { -fx-shape: null; }", ".n { -fx-shape: \"M0 0 L1 1\"; }");
  EXPECT_EQ(t.computed().shape, nullptr);
  One u("", ".n { -fx-shape: \"M0 0 L1 1\"; }");
  ASSERT_NE(u.computed().shape, nullptr);
  EXPECT_EQ(*u.computed().shape, "M0 0 L1 1");
}

}  // namespace
}  // namespace dori_ui::style
