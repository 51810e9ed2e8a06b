// Glyph runs and decorations: alignment, bars under and through each line,
// a Text node on its baseline, label text with its fill, clip and the
// hovered hyperlink's underline.

#include "dori/ui/paint/glyphs.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <utility>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/controls/labelled.hpp"
#include "dori/ui/text/font.hpp"
#include "dori/ui/text/layout.hpp"
#include "paint/paint_fixture.hpp"

namespace dori_ui::paint {
namespace {

using dori_canvas::gfx::Surface;
using node::NodeId;
using testing::alpha;
using testing::pixel;
using testing::Scene;

// The rows of the column range with a pixel at least half opaque.
std::vector<int> inked_rows(const dori_canvas::gfx::Image& image, int x0, int x1) {
  std::vector<int> rows;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = x0; x < x1; ++x) {
      if (alpha(pixel(image, x, y)) >= 128) {
        rows.push_back(y);
        break;
      }
    }
  }
  return rows;
}

bool blank(const dori_canvas::gfx::Image& image) { return inked_rows(image, 0, image.width()).empty(); }

dori_canvas::gfx::Paint red() {
  dori_canvas::gfx::Paint paint;
  paint.color = {1, 0, 0, 1};
  return paint;
}

TEST(AlignOffset, LeftCentreAndRightWithOverhang) {
  struct Case {
    double line, width;
    css::TextAlignment alignment;
    double offset;
  };
  for (const Case& c : {Case{20, 30, css::TextAlignment::Left, 0}, Case{20, 30, css::TextAlignment::Center, 5},
                        Case{20, 30, css::TextAlignment::Right, 10}, Case{40, 30, css::TextAlignment::Center, -5},
                        Case{40, 30, css::TextAlignment::Right, -10}}) {
    EXPECT_EQ(align_offset(c.line, c.width, c.alignment), c.offset) << c.line << " in " << c.width;
  }
}

// Two lines (visible widths 20 and 10) of a face whose bars scale to
// 0.3 and 0.6 units: each bar is one row, on its line's baseline offset.
TEST(Decorations, BarsFollowEachAlignedLineAtLeastOneUnitHigh) {
  auto face = std::make_shared<text::Face>();
  face->units_per_em = 1000;
  face->underline_position = 100;
  face->underline_thickness = 30;
  face->strikeout_position = -300;
  face->strikeout_size = 60;
  text::TextLayout layout;
  layout.face = face;
  layout.size = 10;
  layout.ascent = 8;
  layout.line_advance = 12;
  layout.line_spacing = 3;
  layout.lines.resize(2);
  layout.lines[0].visible_width = 20;
  layout.lines[1].visible_width = 10;

  struct Case {
    bool underline, strikethrough;
    std::vector<int> rows;
  };
  // Baselines at 10 and 25; underline tops 11 and 26, strikethrough tops 7 and 22.
  for (const Case& c : {Case{true, false, {11, 26}}, Case{false, true, {7, 22}}, Case{true, true, {7, 11, 22, 26}},
                        Case{false, false, {}}}) {
    auto surface = Surface::make(40, 40);
    draw_decorations(surface->canvas(), layout, css::TextAlignment::Center, red(), c.underline, c.strikethrough, 5, 2,
                     30);
    const auto image = surface->snapshot();
    EXPECT_EQ(inked_rows(image, 0, 40), c.rows) << c.underline << c.strikethrough;
    if (c.rows.empty()) continue;
    // Centred in 30 from x 5: the first line spans 10..30, the second 15..25.
    EXPECT_EQ(alpha(pixel(image, 10, c.rows.back() - 15)), 255);
    EXPECT_EQ(alpha(pixel(image, 9, c.rows.back() - 15)), 0);
    EXPECT_EQ(alpha(pixel(image, 30, c.rows.back() - 15)), 0);
    EXPECT_EQ(alpha(pixel(image, 15, c.rows.back())), 255);
    EXPECT_EQ(alpha(pixel(image, 25, c.rows.back())), 0);
  }
}

TEST(Glyphs, AnEmptyLayoutDrawsNothing) {
  const text::TextLayoutPtr empty = text::layout_text(css::Font::make("Geist", 13), "", true, 0, 0);
  auto surface = Surface::make(30, 30);
  draw_glyphs(*empty, surface->canvas(), 0, 0, 30, css::TextAlignment::Left, red(), true);
  draw_decorations(surface->canvas(), *empty, css::TextAlignment::Left, red(), true, true, 0, 0, 30);
  EXPECT_TRUE(blank(surface->snapshot()));
}

TEST(Glyphs, AlignmentMovesTheInk) {
  const text::TextLayoutPtr layout = text::layout_text(css::Font::make("Geist", 13), "HH", true, 0, 0);
  const auto ink_columns = [&](css::TextAlignment alignment) {
    auto surface = Surface::make(100, 20);
    draw_glyphs(*layout, surface->canvas(), 0, 0, 100, alignment, red(), false);
    const auto image = surface->snapshot();
    std::pair<int, int> span{100, -1};
    for (int x = 0; x < 100; ++x) {
      for (int y = 0; y < 20; ++y) {
        if (alpha(pixel(image, x, y)) >= 128) span = {std::min(span.first, x), std::max(span.second, x)};
      }
    }
    return span;
  };
  const auto left = ink_columns(css::TextAlignment::Left);
  const auto right = ink_columns(css::TextAlignment::Right);
  const int shift = static_cast<int>(std::lround(100 - layout->lines[0].visible_width));
  EXPECT_LT(left.first, 3);
  EXPECT_NEAR(right.first - left.first, shift, 1);
  EXPECT_NEAR(right.second - left.second, shift, 1);
}

TEST(TextNode, ItsFirstBaselineIsAtYZero) {
  Scene s(80, 50);
  const NodeId text = s.ui.text_node("HHH");
  s.ui.insert_child(s.root, ui::Ui::kEnd, text);
  s.ui.set_style(text, "-fx-font-family: Geist; -fx-font-size: 13; -fx-fill: black;");
  // relocate puts the top of the text's bounds at y: one ascent above the baseline.
  s.ui.restyle_subtree(s.root, false);
  s.ui.relocate(text, 5, 30 + s.ui.bounds_in_local(text).y);
  ASSERT_EQ(s.ui.node(text)->layout_y, 30);
  const auto rows = inked_rows(s.paint(), 0, 80);
  ASSERT_FALSE(rows.empty());
  // Capitals stand on the baseline and reach about 9 px above it.
  EXPECT_EQ(rows.back(), 29);
  EXPECT_GE(rows.front(), 18);

  s.ui.set_style(text, "-fx-font-family: Geist; -fx-font-size: 13; -fx-fill: null;");
  EXPECT_TRUE(blank(s.paint())) << "no fill, no stroke: nothing";
  s.ui.set_style(text, "-fx-font-family: Geist; -fx-font-size: 40; -fx-fill: null; -fx-stroke: black; "
                       "-fx-stroke-width: 1;");
  const auto outlined = s.paint();
  EXPECT_FALSE(blank(outlined));
  // The middle of the H's left stem is inside the outline, left unpainted.
  const text::TextLayoutPtr big = text::layout_text(css::Font::make("Geist", 40), "H", true, 0, 0);
  int stem_inside = 0;
  for (int x = 5; x < 5 + static_cast<int>(big->lines[0].visible_width) / 3; ++x) {
    if (alpha(pixel(outlined, x, 20)) < 64) ++stem_inside;
  }
  EXPECT_GT(stem_inside, 0);
}

// The middle of the ink of one row; -1 for a row without ink.
double ink_middle(const dori_canvas::gfx::Image& image, int y) {
  int first = -1, last = -1;
  for (int x = 0; x < image.width(); ++x) {
    if (alpha(pixel(image, x, y)) < 128) continue;
    if (first < 0) first = x;
    last = x;
  }
  return first < 0 ? -1 : (first + last) / 2.0;
}

// How far right the top of a tall letter's ink stands of its foot.
double lean_of(std::string_view style) {
  Scene s(60, 60);
  const NodeId text = s.ui.text_node("I");
  s.ui.insert_child(s.root, ui::Ui::kEnd, text);
  s.ui.set_style(text, std::string("-fx-font-family: Geist; -fx-font-size: 40; -fx-fill: black; ") + std::string(style));
  s.ui.restyle_subtree(s.root, false);
  s.ui.relocate(text, 20, 50 + s.ui.bounds_in_local(text).y);
  const dori_canvas::gfx::Image image = s.paint();
  const std::vector<int> rows = inked_rows(image, 0, 60);
  if (rows.size() < 20) return -100;
  return ink_middle(image, rows.front() + 2) - ink_middle(image, rows.back() - 2);
}

// Italic asked of a face that ships no italic (the bundled Geist): the
// letter leans right, its top about a fifth of its height right of its
// foot; upright it stands straight.
TEST(TextNode, ItalicWithoutAnItalicFaceIsDrawnSlanted) {
  const double upright = lean_of("");
  const double italic = lean_of("-fx-font-style: italic;");
  EXPECT_NEAR(upright, 0, 1);
  EXPECT_GE(italic - upright, 4);
  EXPECT_LE(italic - upright, 8);
  EXPECT_FALSE(text::resolve_font(css::Font::make("Geist", 40)).value()->italic) << "Geist ships upright only";
}

struct LabelScene : Scene {
  NodeId label;

  LabelScene(std::uint8_t flavour, std::string_view style, double width, double height) : Scene(120, 40) {
    label = ui.label(flavour, "Label", {"label"}, "ooo ooo");
    ui.insert_child(root, ui::Ui::kEnd, label);
    ui.set_style(label, style);
    ui.relocate(label, 10, 5);
    ui.resize(label, width, height);
  }
  dori_canvas::gfx::Image paint_laid_out() {
    restyle(root);
    ui.layout_labelled(label, css::Pos::TopLeft, 0, 0, ui.node(label)->width, ui.node(label)->height);
    return paint();
  }
  const controls::LabelledLayout& placed() const { return *ui.data_of<controls::LabelledLayout>(label); }
};

TEST(LabelText, WithoutATextFillOnlyTheBackgroundShows) {
  LabelScene s(node::kLabel, "-fx-font-family: Geist; -fx-background-color: white;", 80, 20);
  const auto image = s.paint_laid_out();
  for (int y = 5; y < 25; ++y) {
    for (int x = 10; x < 90; ++x) ASSERT_EQ(pixel(image, x, y), 0xFFFFFFFFu) << x << ", " << y;
  }
}

TEST(LabelText, TheClipFlagCutsTheTextAtTheArea) {
  // 10 px high for a 17 px line: clipped at the area's bottom.
  LabelScene s(node::kLabel, "-fx-font-family: Geist; -fx-font-size: 20; -fx-text-fill: black;", 80, 10);
  const auto rows = inked_rows(s.paint_laid_out(), 0, 120);
  ASSERT_TRUE(s.placed().clipped);
  ASSERT_FALSE(rows.empty());
  EXPECT_LE(rows.back(), 5 + 10);
}

TEST(LabelText, AHyperlinkIsUnderlinedWhileHovered) {
  const std::string style = "-fx-font-family: Geist; -fx-text-fill: black;";
  for (const std::uint8_t flavour : {node::kHyperlink, node::kLabel}) {
    for (const bool hovered : {false, true}) {
      LabelScene s(flavour, style, 100, 20);
      if (hovered) s.ui.node(s.label)->state |= node::kHover;
      const auto image = s.paint_laid_out();
      const int baseline = 5 + static_cast<int>(s.placed().text_y + s.placed().text_layout->ascent);
      const auto rows = inked_rows(image, 0, 120);
      const bool underlined = std::any_of(rows.begin(), rows.end(), [&](int y) { return y > baseline; });
      EXPECT_EQ(underlined, hovered && flavour == node::kHyperlink) << int{flavour} << " hovered " << hovered;
    }
  }
  LabelScene s(node::kLabel, style + " -fx-underline: true;", 100, 20);
  const auto rows = inked_rows(s.paint_laid_out(), 0, 120);
  EXPECT_GT(rows.back(), 5 + static_cast<int>(s.placed().text_y + s.placed().text_layout->ascent));
}


// A panel of one line of text, its scale set and, when `growing`, driven
// to 1 by a running animation (as an entrance grows a page).
struct GrowingScene : Scene {
  NodeId panel;
  NodeId label;

  GrowingScene() : Scene(220, 60) {
    panel = place("", 10, 5, 190, 44, std::nullopt, node::Kind::plain(node::KindTag::Pane), "Pane");
    label = ui.label(node::kLabel, "Label", {"label"}, "Profiles grow in");
    ui.insert_child(panel, ui::Ui::kEnd, label);
    ui.set_style(label, "-fx-font-family: Geist; -fx-font-size: 17; -fx-text-fill: black;");
    ui.relocate(label, 12, 9);
    ui.resize(label, 170, 24);
  }
  dori_canvas::gfx::Image paint_at(double scale, bool growing) {
    ui.set_transform_field(panel, &node::Node::scale_x, scale);
    ui.set_transform_field(panel, &node::Node::scale_y, scale);
    if (growing && animation == 0) {
      const anim::KeyValue x{1.0, anim::Interpolator::linear(), anim::Target::of(anim::Target::Kind::ScaleX, panel)};
      const anim::KeyValue y{1.0, anim::Interpolator::linear(), anim::Target::of(anim::Target::Kind::ScaleY, panel)};
      animation = ui.add_animation(anim::AnimationKind::Timeline, {}, {{10'000, {x, y}, nullptr}}, 10'000);
      ui.play(animation);
    }
    restyle(root);
    ui.layout_labelled(label, css::Pos::TopLeft, 0, 0, ui.node(label)->width, ui.node(label)->height);
    return paint();
  }
  std::size_t animation = 0;
};

// The whole-pixel move within `reach` that takes `from` onto `to` exactly
// (every pixel, the ones moved in from outside clear); none if there is none.
std::optional<std::pair<int, int>> whole_pixel_move(const dori_canvas::gfx::Image& from,
                                                    const dori_canvas::gfx::Image& to, int reach) {
  for (int dy = -reach; dy <= reach; ++dy) {
    for (int dx = -reach; dx <= reach; ++dx) {
      bool same = true;
      for (int y = 0; y < to.height() && same; ++y) {
        for (int x = 0; x < to.width() && same; ++x) {
          const int fx = x - dx, fy = y - dy;
          const bool inside = fx >= 0 && fy >= 0 && fx < from.width() && fy < from.height();
          same = inside ? pixel(to, x, y) == pixel(from, fx, fy) : alpha(pixel(to, x, y)) == 0;
        }
      }
      if (same) return std::pair{dx, dy};
    }
  }
  return std::nullopt;
}

// While an entrance grows a panel to its size, its text is its text at
// rest moved by whole pixels: the same glyphs at the same places within the
// pixel, which the glyph cache holds, not glyphs of a new size and place
// each frame. A panel scaled and held there draws its text at that scale;
// once the growth ends the text is exactly as before it.
TEST(GrowingText, IsItsTextAtRestMovedByWholePixelsWhileAnEntranceGrowsIt) {
  GrowingScene s;
  const dori_canvas::gfx::Image rest = s.paint_at(1, false);
  ASSERT_FALSE(blank(rest));
  struct Case {
    double scale;
    bool growing;
    bool moved_whole;
  };
  for (const Case c : {Case{0.985, true, true}, Case{0.992, true, true}, Case{0.9971, true, true},
                       Case{0.985, false, false}, Case{0.992, false, false}, Case{0.95, true, false}}) {
    GrowingScene g;
    const dori_canvas::gfx::Image image = g.paint_at(c.scale, c.growing);
    ASSERT_FALSE(blank(image));
    EXPECT_EQ(whole_pixel_move(rest, image, 3).has_value(), c.moved_whole)
        << "scale " << c.scale << (c.growing ? ", growing" : ", held");
    if (c.growing) {
      EXPECT_TRUE(testing::same_pixels(g.paint_at(1, false), rest)) << "at rest again after " << c.scale;
    }
  }
}

}  // namespace
}  // namespace dori_ui::paint
