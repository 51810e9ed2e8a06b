// Translucent borders drawn from kept coverage: a grid of cards with the
// Library's hairline or the glass panels' four-colour light edge gives the
// pixels of its borders stroked in place at scales 1 to 2, whole or between
// pixels, and strokes each look once for every card; a border that moves
// every frame, an opaque one, one the clip cuts, one under a clip between
// pixels, a dashed one and a hairline make no coverage, one under a clip
// of whole-pixel boxes holding it does; the byte budget and the sweep.

#include "dori/ui/paint/stroke_cache.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/ui/paint/fill_cache.hpp"
#include "paint_fixture.hpp"

namespace dori_ui::testing {
namespace {

constexpr const char* kHairlineCard =
    "-fx-background-color: rgba(26, 24, 29, 0.62); -fx-background-radius: 22; "
    "-fx-border-color: rgba(255, 255, 255, 0.12); -fx-border-radius: 22;";
constexpr const char* kLightEdge =
    "-fx-background-color: linear-gradient(to bottom, rgba(255,255,255,0.07) 0%, rgba(255,255,255,0) 18%); "
    "-fx-border-color: rgba(255,255,255,0.15) rgba(255,255,255,0.10) rgba(255,255,255,0.08) rgba(255,255,255,0.10); "
    "-fx-border-width: 1; -fx-border-radius: 22;";
constexpr const char* kWideBorder =
    "-fx-border-color: rgba(120, 200, 255, 0.3); -fx-border-width: 2; -fx-border-radius: 12 4 12 4;";

struct BorderLook {
  const char* name;
  const char* style;
  std::uint64_t strokes;  // the coverages one card's look makes
};

const BorderLook kBorderLooks[] = {
    {"the Library's hairline", kHairlineCard, 1},
    {"the light edge's four colours", kLightEdge, 4},
    {"a wider border with two radii", kWideBorder, 1},
};

// Three cards of one look in a row, 160 units apart, over a page whose
// gradient makes every pixel different.
struct CardRow : Scene {
  std::vector<NodeId> cards;
  CardRow(const char* style, double scale, double x, double y) : Scene(520, 220, scale) {
    place("-fx-background-color: linear-gradient(to bottom right, #3a2b55, #122a1e);", 0, 0, 520, 220);
    for (int i = 0; i < 3; ++i) cards.push_back(place(style, x + 160 * i, y, 140, 120));
  }
  paint::StrokeCache& strokes() { return ui.fill_cache().strokes(); }
};

TEST(StrokeCache, ARowOfCardsStrokesEachBorderOnceWithThePixelsOfAStrokeInPlace) {
  struct Place {
    double scale, x, y;
  };
  const Place places[] = {{1, 20, 16}, {1, 20.5, 16.25}, {1.25, 20, 16}, {1.5, 20.25, 16}, {2, 20.5, 16.5}};
  for (const BorderLook& look : kBorderLooks) {
    for (const Place& p : places) {
      SCOPED_TRACE(std::string(look.name) + " at scale " + std::to_string(p.scale) + ", x " + std::to_string(p.x));
      CardRow direct(look.style, p.scale, p.x, p.y);
      direct.strokes().set_budget(0);  // never a coverage: stroked in place
      const dori_canvas::gfx::Image reference = direct.paint();
      EXPECT_EQ(direct.strokes().coverages_made(), 0u);

      CardRow kept(look.style, p.scale, p.x, p.y);
      for (int paint = 0; paint < 3; ++paint) {
        EXPECT_TRUE(same_pixels(kept.paint(), reference)) << "paint " << paint;
      }
      // The first card notes each look, the second makes its coverage, the
      // third and every later paint draw through it.
      EXPECT_EQ(kept.strokes().coverages_made(), look.strokes);
      EXPECT_GT(kept.strokes().bytes(), 0u);
      EXPECT_GE(kept.ui.fill_cache().bytes(), kept.strokes().bytes());
    }
  }
}

TEST(StrokeCache, AMovingBorderAnOpaqueOneAndADashedOneMakeNoCoverage) {
  {
    // Between other pixels every frame, as an entrance slides the cards in.
    CardRow scene(kHairlineCard, 1, 20, 16);
    scene.ui.destroy(scene.cards[1]);
    scene.ui.destroy(scene.cards[2]);
    for (int paint = 0; paint < 4; ++paint) {
      scene.ui.relocate(scene.cards[0], 20 + 0.1 * paint, 16);
      scene.paint();
    }
    EXPECT_EQ(scene.strokes().coverages_made(), 0u);
    scene.paint();  // held still for a paint: now kept
    EXPECT_EQ(scene.strokes().coverages_made(), 1u);
  }
  {
    // The third card runs past the window's edge: the clip cuts it, and
    // Cairo strokes a cut border with other edge pixels. It is stroked in
    // place; the second card still makes the look's coverage.
    for (const double scale : {1.0, 1.25, 1.5, 2.0}) {
      for (const double x : {100.0, 120.0, 150.5}) {
        SCOPED_TRACE("scale " + std::to_string(scale) + ", x " + std::to_string(x));
        CardRow direct(kHairlineCard, scale, x, 16);
        direct.strokes().set_budget(0);
        CardRow scene(kHairlineCard, scale, x, 16);
        for (int paint = 0; paint < 2; ++paint) EXPECT_TRUE(same_pixels(scene.paint(), direct.paint()));
        EXPECT_EQ(scene.strokes().coverages_made(), 1u);
      }
    }
  }
  const char* const others[] = {
      "-fx-border-color: #ffffff; -fx-border-radius: 22;",
      "-fx-border-color: rgba(255, 255, 255, 0.5); -fx-border-radius: 22; -fx-border-style: dashed;",
  };
  for (const char* style : others) {
    SCOPED_TRACE(style);
    CardRow direct(style, 1.25, 20, 16);
    direct.strokes().set_budget(0);
    CardRow scene(style, 1.25, 20, 16);
    for (int paint = 0; paint < 2; ++paint) EXPECT_TRUE(same_pixels(scene.paint(), direct.paint()));
    EXPECT_EQ(scene.strokes().coverages_made(), 0u);
  }
}

TEST(StrokeCache, AClipBetweenPixelsTheBudgetAndTheSweep) {
  paint::StrokeCache cache;
  dori_canvas::gfx::Path path;
  path.add_rrect(dori_canvas::gfx::RRect::make({0.5, 0.5, 139.5, 119.5}, 22, 22));
  dori_canvas::gfx::Paint paint;
  paint.color = {1, 1, 1, 0.12f};
  paint.style = dori_canvas::gfx::Paint::Style::Stroke;
  auto direct = dori_canvas::gfx::Surface::make(200, 160);
  auto kept = dori_canvas::gfx::Surface::make(200, 160);
  for (auto* s : {direct.get(), kept.get()}) {
    s->canvas().clip_rect({10.5, 10, 190, 150}, dori_canvas::gfx::ClipOp::Intersect, true);
    s->canvas().translate(20, 16);
  }
  direct->canvas().draw_path(path, paint);
  EXPECT_FALSE(cache.draw(kept->canvas(), path, paint, 1)) << "noted";
  EXPECT_FALSE(cache.draw(kept->canvas(), path, paint, 2)) << "a clip between pixels: stroked in place";
  kept->canvas().draw_path(path, paint);
  EXPECT_TRUE(same_pixels(direct->snapshot(), kept->snapshot()));
  EXPECT_EQ(cache.coverages_made(), 0u);

  auto whole = dori_canvas::gfx::Surface::make(200, 160);
  whole->canvas().translate(20, 16);
  EXPECT_TRUE(cache.draw(whole->canvas(), path, paint, 3)) << "the key noted, the clip whole";
  EXPECT_EQ(cache.coverages_made(), 1u);
  const std::size_t one = cache.bytes();
  EXPECT_GT(one, 0u);

  // A clip of whole-pixel boxes that holds the border's box: through the
  // coverage, the pixels of a stroke under the same clip.
  {
    auto boxed_direct = dori_canvas::gfx::Surface::make(200, 160);
    auto boxed_kept = dori_canvas::gfx::Surface::make(200, 160);
    const dori_canvas::gfx::Rect boxes[] = {{10, 10, 190, 40}, {10, 90, 190, 150}};
    for (auto* s : {boxed_direct.get(), boxed_kept.get()}) {
      s->canvas().clip_boxes(boxes);
      s->canvas().translate(20, 16);
    }
    boxed_direct->canvas().draw_path(path, paint);
    EXPECT_TRUE(cache.draw(boxed_kept->canvas(), path, paint, 3));
    EXPECT_TRUE(same_pixels(boxed_direct->snapshot(), boxed_kept->snapshot()));
  }

  // Another radius: its own coverage; a budget of one lets the older go.
  dori_canvas::gfx::Path other;
  other.add_rrect(dori_canvas::gfx::RRect::make({0.5, 0.5, 139.5, 119.5}, 12, 12));
  EXPECT_FALSE(cache.draw(whole->canvas(), other, paint, 4));
  EXPECT_TRUE(cache.draw(whole->canvas(), other, paint, 5));
  EXPECT_EQ(cache.coverages_made(), 2u);
  cache.set_budget(one);
  EXPECT_LE(cache.bytes(), one);
  EXPECT_GT(cache.bytes(), 0u) << "the coverage drawn last stays";
  EXPECT_EQ(cache.size(), 2u) << "both keys stay noted";

  // A hairline (width 0) follows the device pixels: drawn in place.
  paint.stroke.width = 0;
  EXPECT_FALSE(cache.draw(whole->canvas(), path, paint, 6));
  EXPECT_FALSE(cache.draw(whole->canvas(), path, paint, 7));

  cache.sweep(5 + 240);
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_EQ(cache.bytes(), 0u);
}

}  // namespace
}  // namespace dori_ui::testing
