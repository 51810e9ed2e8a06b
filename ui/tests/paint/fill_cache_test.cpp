// Large gradient fills drawn from kept pictures: the same pixels as the
// gradient drawn in place, one picture for a fill drawn again (also by a
// node built anew) or for a radial one at its first paint, another one after
// a size or colour change, none for a gradient that moves every frame, a
// small fill or a repaint of a small part, the byte budget, the keys' limit
// and the unused keys' sweep, a gradient under a node an entrance grows, and
// a card clipped to its own outline or by another clip; and a look made
// ahead off the thread for where the look shown lies.

#include "dori/ui/paint/fill_cache.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/ui/paint/background.hpp"
#include "dori/ui/paint/glyphs.hpp"
#include "dori/ui/style/style.hpp"
#include "dori/ui/value/paint.hpp"
#include "paint_fixture.hpp"

namespace dori_ui::testing {
namespace {

// The cover's backdrop: a radial glow over a diagonal linear gradient.
constexpr const char* kCover =
    "-fx-background-color: radial-gradient(center 80% 10%, radius 90%, derive(#3a7bd5, 10%) 0%, transparent 70%), "
    "linear-gradient(to bottom right, derive(#3a7bd5, -35%), derive(#3a7bd5, -82%)); -fx-background-radius: 22;";
constexpr const char* kShade =
    "-fx-background-color: linear-gradient(to top, rgba(8, 7, 9, 0.94) 0%, rgba(8, 7, 9, 0) 80%), "
    "linear-gradient(to right, rgba(8, 7, 9, 0.55) 0%, rgba(8, 7, 9, 0) 65%);";

struct Placement {
  const char* name;
  const char* style;
  double x, y, width, height;
  double scale;
};

// The fill over a light page, so that the gradients' alpha shows.
struct CoverScene : Scene {
  NodeId page;
  NodeId box;
  explicit CoverScene(const Placement& p) : Scene(420, 300, p.scale) {
    page = place("-fx-background-color: #d8e0ea;", 0, 0, 420, 300);
    box = place(p.style, p.x, p.y, p.width, p.height);
  }
};

const Placement kPlacements[] = {
    {"cover", kCover, 20, 16, 360, 240, 1},
    {"cover between pixels", kCover, 20.5, 16.25, 360, 240, 1},
    {"cover at twice the scale", kCover, 20.5, 16, 360, 240, 2},
    {"shade", kShade, 0, 0, 420, 300, 1},
};

TEST(FillCache, AGradientDrawnAgainComesFromOnePictureWithItsOwnPixels) {
  for (const Placement& p : kPlacements) {
    SCOPED_TRACE(p.name);
    CoverScene direct(p);
    direct.ui.fill_cache().set_budget(0);  // never a picture: drawn in place
    const dori_canvas::gfx::Image reference = direct.paint();
    EXPECT_EQ(direct.ui.fill_cache().pictures_made(), 0u);

    CoverScene cached(p);
    for (int paint = 0; paint < 3; ++paint) {
      EXPECT_TRUE(same_pixels(cached.paint(), reference)) << "paint " << paint;
    }
    // Each style holds two gradients: a picture each, the radial glow's made
    // at its first paint, a linear one's at its second.
    const std::size_t gradients = 2;
    EXPECT_EQ(cached.ui.fill_cache().pictures_made(), gradients);
    EXPECT_GT(cached.ui.fill_cache().bytes(), 0u);

    // A node built anew with the same look draws from the same pictures.
    cached.ui.destroy(cached.box);
    cached.box = cached.place(p.style, p.x, p.y, p.width, p.height);
    EXPECT_TRUE(same_pixels(cached.paint(), reference));
    EXPECT_EQ(cached.ui.fill_cache().pictures_made(), gradients);
  }
}

TEST(FillCache, ASizeOrColourChangeDrawsTheNewLookAndKeepsToItsBudget) {
  const Placement p = kPlacements[0];
  CoverScene scene(p);
  for (int paint = 0; paint < 2; ++paint) scene.paint();
  ASSERT_EQ(scene.ui.fill_cache().pictures_made(), 2u);
  const std::size_t one_look = scene.ui.fill_cache().bytes();

  // Another size: drawn as it is now, the old pictures no longer asked for.
  scene.ui.resize(scene.box, 300, 200);
  CoverScene resized({p.name, p.style, p.x, p.y, 300, 200, 1});
  resized.ui.fill_cache().set_budget(0);
  scene.paint();
  EXPECT_TRUE(same_pixels(scene.paint(), resized.paint()));
  EXPECT_EQ(scene.ui.fill_cache().pictures_made(), 4u);

  // Another accent (a theme change restyles the page the same way).
  const std::string green = "-fx-background-color: linear-gradient(to bottom right, #1f7a3a, #0a2412);";
  scene.ui.set_style(scene.box, green);
  CoverScene recoloured({p.name, green.c_str(), p.x, p.y, 300, 200, 1});
  recoloured.ui.fill_cache().set_budget(0);
  scene.paint();
  EXPECT_TRUE(same_pixels(scene.paint(), recoloured.paint()));
  EXPECT_EQ(scene.ui.fill_cache().pictures_made(), 5u);

  // The budget holds: a smaller one lets the least recently used go.
  scene.ui.fill_cache().set_budget(one_look);
  EXPECT_LE(scene.ui.fill_cache().bytes(), one_look);
  EXPECT_GT(scene.ui.fill_cache().bytes(), 0u) << "the picture drawn last stays";
  scene.ui.fill_cache().set_budget(paint::FillCache::kDefaultBudget);

  // Keys not drawn for 240 paint frames go with their pictures.
  scene.ui.fill_cache().sweep(scene.ui.paint_frames() + 240);
  EXPECT_EQ(scene.ui.fill_cache().size(), 0u);
  EXPECT_EQ(scene.ui.fill_cache().bytes(), 0u);
}

// A page that left takes the pictures only it drew along: what no paint
// since then drew goes, with its bytes; what the page in its place drew
// stays and is drawn from its picture again.
TEST(FillCache, ThePicturesNoPaintDrewSinceAFrameGoWhenAsked) {
  struct TwoCards : Scene {
    NodeId left, right;
    TwoCards() : Scene(420, 300) {
      left = place(kCover, 10, 10, 190, 280);
      right = place(kCover, 220, 10, 190, 260);
    }
  };
  TwoCards alone;
  alone.ui.destroy(alone.left);
  for (int paint = 0; paint < 2; ++paint) alone.paint();
  const std::size_t right_only = alone.ui.fill_cache().bytes();
  ASSERT_GT(right_only, 0u);

  TwoCards scene;
  for (int paint = 0; paint < 2; ++paint) scene.paint();
  const std::uint64_t made = scene.ui.fill_cache().pictures_made();
  ASSERT_EQ(made, 4u);  // two gradients each
  scene.ui.destroy(scene.left);
  scene.paint();
  const std::uint64_t gone_at = scene.ui.paint_frames();
  scene.ui.drop_paint_pictures_unused_since(gone_at);
  EXPECT_EQ(scene.ui.fill_cache().bytes(), right_only);
  EXPECT_TRUE(same_pixels(scene.paint(), alone.paint()));
  EXPECT_EQ(scene.ui.fill_cache().pictures_made(), made) << "the right card's pictures stayed";
}

TEST(FillCache, AMovingGradientASmallFillAndAPartlyShownOneMakeNoPicture) {
  {
    // Between other pixels every frame, as an entrance slides it in.
    CoverScene scene(kPlacements[0]);
    for (int paint = 0; paint < 4; ++paint) {
      scene.ui.relocate(scene.box, 20 + 0.25 * paint, 16);
      scene.paint();
    }
    EXPECT_EQ(scene.ui.fill_cache().pictures_made(), 1u) << "the glow's at its first paint, none while it moves";
    scene.paint();  // held still for a paint: now both are kept
    EXPECT_EQ(scene.ui.fill_cache().pictures_made(), 3u);
  }
  {
    CoverScene scene({"button", kCover, 20, 16, 120, 40, 1});
    for (int paint = 0; paint < 3; ++paint) scene.paint();
    EXPECT_EQ(scene.ui.fill_cache().pictures_made(), 0u) << "small fills are drawn in place";
  }
  {
    // A repaint of a corner of the box draws that corner in place.
    paint::FillCache cache;
    const css::Paint gradient = std::make_shared<const css::LinearGradient>(
        css::LinearGradient{{{color::Color::parse("#102030"), 0}, {color::Color::parse("#a0b0c0"), 1}}});
    const auto box = dori_canvas::gfx::RRect::make({0, 0, 400, 300}, 0, 0);
    auto surface = dori_canvas::gfx::Surface::make(400, 300);
    dori_canvas::gfx::Canvas& canvas = surface->canvas();
    canvas.save();
    canvas.clip_rect({0, 0, 100, 100});
    EXPECT_FALSE(cache.draw(canvas, gradient, box, 1)) << "noted";
    EXPECT_FALSE(cache.draw(canvas, gradient, box, 2)) << "a sixth of it shown";
    canvas.restore();
    EXPECT_EQ(cache.pictures_made(), 0u);
    EXPECT_TRUE(cache.draw(canvas, gradient, box, 3)) << "all of it shown";
    EXPECT_EQ(cache.pictures_made(), 1u);
    EXPECT_FALSE(cache.draw(canvas, css::Paint{color::Color::parse("#102030")}, box, 4)) << "a colour is drawn in place";
  }
}

TEST(FillCache, TheKeysLimitLetsPicturesGoWithTheirBytes) {
  // More boxes of one look than keys are held, each drawn twice: the oldest
  // keys go with their pictures, and once every key went no byte is
  // counted (bytes counted for pictures gone would leave the budget full).
  paint::FillCache cache;
  const css::Paint gradient = std::make_shared<const css::LinearGradient>(
      css::LinearGradient{{{color::Color::parse("#102030"), 0}, {color::Color::parse("#a0b0c0"), 1}}});
  auto surface = dori_canvas::gfx::Surface::make(400, 300);
  std::uint64_t frame = 1;
  for (std::size_t i = 0; i < paint::FillCache::kMaxKeys + 8; ++i, frame += 2) {
    const auto box = dori_canvas::gfx::RRect::make({0, 0, 100 + static_cast<double>(i), 100}, 12, 12);
    EXPECT_FALSE(cache.draw(surface->canvas(), gradient, box, frame)) << "box " << i << " noted";
    EXPECT_TRUE(cache.draw(surface->canvas(), gradient, box, frame + 1)) << "box " << i << " from its picture";
  }
  EXPECT_EQ(cache.size(), paint::FillCache::kMaxKeys);
  cache.sweep(frame + 240);
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_EQ(cache.bytes(), 0u);
}

// The cell glow of the Locker's grids and the stage's: a radial tint that
// fades out before the rounded box's edge.
css::Paint glow() {
  auto g = std::make_shared<css::RadialGradient>();
  color::Color tint = color::Color::parse("#bca6ff");
  color::Color clear = tint;
  tint.alpha = 0.25;
  clear.alpha = 0;
  g->stops = {{tint, 0}, {clear, 1}};
  g->focus_distance = 0.5;
  return std::shared_ptr<const css::RadialGradient>(g);
}

// A radial gradient (a square root a pixel) is drawn from its picture from
// its first paint on, with the pixels drawn in place; a linear one (about
// the cost of the copy) from its second; a radial one seen elsewhere within
// the pixel moves, and is drawn in place until it stands still.
TEST(FillCache, ARadialGradientIsKeptFromItsFirstPaintUnlessItMoves) {
  const css::Paint linear = std::make_shared<const css::LinearGradient>(
      css::LinearGradient{{{color::Color::parse("#102030"), 0}, {color::Color::parse("#a0b0c0"), 1}}});
  struct Step {
    double x;           // where the box lies, in device pixels
    bool from_picture;  // drawn from a kept picture
  };
  struct Case {
    const char* name;
    css::Paint paint;
    std::vector<Step> steps;
    std::uint64_t pictures;
  };
  const Case cases[] = {
      {"radial", glow(), {{20, true}, {20, true}}, 1},
      {"linear", linear, {{20, false}, {20, true}}, 1},
      {"radial sliding", glow(), {{20, true}, {20.25, false}, {20.5, false}, {20.5, true}}, 2},
      {"radial moved by whole pixels", glow(), {{20, true}, {21, true}, {35, true}}, 1},
  };
  const auto box = dori_canvas::gfx::RRect::make({0, 0, 300, 200}, 18, 18);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    paint::FillCache cache;
    std::uint64_t frame = 0;
    for (const Step& step : c.steps) {
      SCOPED_TRACE(step.x);
      const auto paint_at = [&](paint::FillCache* with) {
        auto surface = dori_canvas::gfx::Surface::make(360, 240);
        surface->canvas().clear({0.85, 0.88, 0.92, 1});
        surface->canvas().set_matrix(dori_canvas::gfx::Matrix::translate(step.x, 16));
        const bool kept = with && with->draw(surface->canvas(), c.paint, box, ++frame);
        if (with) {
          EXPECT_EQ(kept, step.from_picture);
        }
        if (!kept) surface->canvas().draw_rrect(box, paint::make_paint(c.paint, box.rect()));
        return surface->snapshot();
      };
      EXPECT_TRUE(same_pixels(paint_at(&cache), paint_at(nullptr)));
    }
    EXPECT_EQ(cache.pictures_made(), c.pictures);
  }
}

// A gradient card and its clip: none, the card's own rounded outline (a
// card clipping its content to its corners), a rounded clip inside the
// card that cuts it, or one around it that cuts nothing.
enum class Clip : std::uint8_t { None, Own, Inside, Around };

struct EdgeCase {
  const char* look;
  const char* style;  // the gradient; the radius is added
  double radius;
  Clip clip;
  int tolerance;  // levels a channel may be off
};

// The card on a light page, clipped as the case says.
struct CardScene : Scene {
  static constexpr double kWidth = 300, kHeight = 200;
  NodeId card;
  CardScene(const EdgeCase& c, double scale, double x, double y) : Scene(420, 300, scale) {
    place("-fx-background-color: #d8e0ea;", 0, 0, 420, 300);
    card = place(std::string(c.style) + " -fx-background-radius: " + std::to_string(c.radius) + ";", x, y, kWidth,
                 kHeight);
    if (c.clip == Clip::None) return;
    const double inset = c.clip == Clip::Inside ? 24 : c.clip == Clip::Around ? -6 : 0;
    const NodeId outline = ui.rectangle(kWidth - 2 * inset, kHeight - 2 * inset);
    ui.relocate(outline, inset, inset);
    ui.set_arc_size(outline, 2 * c.radius, 2 * c.radius);
    ui.set_clip(card, outline);
  }
};

// A card's pixels are the same at its first paint, at every later one
// (from the kept picture) and after a move, to whole device pixels or
// between them, as a fresh paint draws them in place. Where the clip is
// the card's own outline, the kept picture's anti-aliased edge is not cut
// by the clip a second time; a clip that is not the outline still cuts.
TEST(FillCache, AClippedCardShowsTheEdgeOfAPaintInPlaceAtEveryPaint) {
  constexpr const char* kLinear = "-fx-background-color: linear-gradient(to bottom right, #3a4fd5, #0b1233);";
  constexpr const char* kTranslucent =
      "-fx-background-color: linear-gradient(to right, rgba(20, 30, 60, 0.8), rgba(20, 30, 60, 0.3));";
  constexpr const char* kRadial =
      "-fx-background-color: radial-gradient(center 90% 0%, radius 80%, rgba(188, 166, 255, 0.9), "
      "rgba(188, 166, 255, 0.2));";
  // Cairo steps a gradient along each run of a row from the run's first
  // pixel: where a clip inside the card starts the runs elsewhere than the
  // card's own edge does, the kept picture's colours can be a level off.
  const EdgeCase cases[] = {
      {"linear", kLinear, 22, Clip::Own, 0},
      {"linear", kLinear, 8, Clip::Own, 0},
      {"linear", kLinear, 44, Clip::Own, 0},
      {"linear", kLinear, 22, Clip::None, 0},
      {"linear", kLinear, 22, Clip::Inside, 1},
      {"linear", kLinear, 22, Clip::Around, 0},
      {"translucent", kTranslucent, 22, Clip::Own, 0},
      {"translucent", kTranslucent, 22, Clip::Inside, 1},
      {"radial", kRadial, 22, Clip::Own, 0},
      {"radial", kRadial, 22, Clip::None, 0},
      {"radial", kRadial, 14, Clip::Around, 0},
  };
  struct Place {
    double x, y;
  };
  // The first place, then moves between pixels and by whole pixels.
  const Place places[] = {{20, 16}, {20.5, 16.25}, {52.5, 41.25}, {52.75, 41.5}};
  for (const EdgeCase& c : cases) {
    for (const double scale : {1.0, 1.25, 2.0}) {
      SCOPED_TRACE(std::string(c.look) + ", radius " + std::to_string(c.radius) + ", clip " +
                   std::to_string(static_cast<int>(c.clip)) + ", scale " + std::to_string(scale));
      CardScene cached(c, scale, places[0].x, places[0].y);
      for (const Place& at : places) {
        SCOPED_TRACE(std::to_string(at.x) + ", " + std::to_string(at.y));
        cached.ui.relocate(cached.card, at.x, at.y);
        CardScene direct(c, scale, at.x, at.y);
        direct.ui.fill_cache().set_budget(0);  // never a picture: drawn in place
        const dori_canvas::gfx::Image reference = direct.paint();
        for (int paint = 0; paint < 3; ++paint) {
          const dori_canvas::gfx::Image shown = cached.paint();
          ASSERT_TRUE(same_pixels(shown, reference, c.tolerance)) << "paint " << paint;
          // Within the card, outside a clip inside it: the page.
          if (c.clip == Clip::Inside) {
            EXPECT_EQ(pixel(shown, static_cast<int>((at.x + 12) * scale), static_cast<int>((at.y + 100) * scale)),
                      pixel(shown, 4, 4));
          }
        }
      }
      EXPECT_GT(cached.ui.fill_cache().pictures_made(), 0u) << "the card is drawn from a picture";
    }
  }
}

TEST(FillCache, UnderAGrowingNodeTheGradientIsItsPictureAtRestGrownWithIt) {
  using dori_canvas::gfx::Matrix;
  const css::Paint paint = glow();
  const auto box = dori_canvas::gfx::RRect::make({0, 0, 351, 531}, 24, 24);
  // The box at rest, between device pixels as a column's cell lies.
  const Matrix rest = Matrix::translate(20.25, 14.5);
  const auto direct = [&](const Matrix& m) {
    auto surface = dori_canvas::gfx::Surface::make(400, 580);
    surface->canvas().clear({0.85, 0.88, 0.92, 1});
    surface->canvas().set_matrix(m);
    surface->canvas().draw_rrect(box, paint::make_paint(paint, box.rect()));
    return surface->snapshot();
  };
  paint::FillCache cache;
  std::uint64_t frame = 0;
  const auto cached = [&](const Matrix& m, bool drawn_from_picture) {
    auto surface = dori_canvas::gfx::Surface::make(400, 580);
    surface->canvas().clear({0.85, 0.88, 0.92, 1});
    surface->canvas().set_matrix(m);
    const bool drawn = cache.draw(surface->canvas(), paint, box, ++frame);
    EXPECT_EQ(drawn, drawn_from_picture);
    if (!drawn) surface->canvas().draw_rrect(box, paint::make_paint(paint, box.rect()));
    return surface->snapshot();
  };
  // An entrance's grow from 0.985 about the box's centre, frame by frame.
  for (const double scale : {0.985, 0.99, 0.994, 0.998}) {
    SCOPED_TRACE(scale);
    const Matrix grown =
        rest * Matrix::translate(175.5, 265.5) * Matrix::scale(scale, scale) * Matrix::translate(-175.5, -265.5);
    const paint::GlyphsAtRest growing(paint::GrowingNode{grown, rest});
    // Its picture at rest made at the first frame and grown from then on;
    // a smooth tint looks the same resampled.
    EXPECT_TRUE(same_pixels(cached(grown, true), direct(grown), 1));
    EXPECT_EQ(cache.pictures_made(), 1u);
  }
  // At rest the same picture gives the pixels of the gradient drawn there.
  EXPECT_TRUE(same_pixels(cached(rest, true), direct(rest)));
  EXPECT_EQ(cache.pictures_made(), 1u);

  // A node scaled otherwise inside the growing one draws as before: a
  // key and a picture of its own.
  const Matrix half = rest * Matrix::scale(0.5, 0.5);
  const paint::GlyphsAtRest none(std::nullopt);
  EXPECT_TRUE(same_pixels(cached(half, true), direct(half)));
  EXPECT_EQ(cache.pictures_made(), 2u);
}

// A card's glow in one accent and then another, as a carousel swaps them.
std::string glow(const std::string& accent) {
  return "radial-gradient(center 72% 58%, radius 55%, " + accent + "55 0%, transparent 100%)";
}
std::string glow_card(const std::string& accent) {
  return "-fx-background-color: " + glow(accent) + ", #20242c; -fx-background-radius: 20;";
}
css::Paint paint_of(const std::string& text) {
  return *value::parse_paint(text, [](std::string_view) { return std::nullopt; });
}
css::Paint shown_paint(const Scene& scene, NodeId node) { return scene.ui.node(node)->computed->backgrounds[0].paint; }

TEST(FillCache, ALookMadeAheadIsCopiedAtItsFirstPaintWithThePixelsOfAPaintInPlace) {
  struct Case {
    const char* name;
    double x, y, scale;
  };
  for (const Case& c : {Case{"whole pixels", 10, 12, 1}, Case{"between pixels", 10.5, 12.25, 1},
                        Case{"at 1.25", 10.5, 12, 1.25}, Case{"at twice the scale", 10.25, 12.5, 2}}) {
    SCOPED_TRACE(c.name);
    Scene direct(420, 300, c.scale);
    direct.ui.fill_cache().set_budget(0);
    direct.place(glow_card("#3a7bd5"), c.x, c.y, 380, 240);
    const dori_canvas::gfx::Image reference = direct.paint();

    Scene scene(420, 300, c.scale);
    const NodeId card = scene.place(glow_card("#d53a7b"), c.x, c.y, 380, 240);
    (void)scene.paint();
    paint::FillCache& cache = scene.ui.fill_cache();
    ASSERT_EQ(cache.pictures_made(), 1u) << "the glow shown";
    const std::optional<paint::FillCache::Ahead> look = cache.ahead(shown_paint(scene, card), paint_of(glow("#3a7bd5")));
    ASSERT_TRUE(look);
    cache.keep(*look, look->make());
    EXPECT_EQ(cache.pictures_made(), 2u);
    scene.ui.set_style(card, glow_card("#3a7bd5"));
    for (int paint = 0; paint < 2; ++paint) {
      EXPECT_TRUE(same_pixels(scene.paint(), reference)) << "paint " << paint;
    }
    EXPECT_EQ(cache.pictures_made(), 2u) << "copied, not made again";
  }
}

TEST(FillCache, NothingIsMadeAheadThatWouldNotBeCopied) {
  Scene scene(420, 300);
  const NodeId card = scene.place(glow_card("#d53a7b"), 10, 12, 380, 240);
  paint::FillCache& cache = scene.ui.fill_cache();
  const css::Paint next = paint_of(glow("#3a7bd5"));
  EXPECT_FALSE(cache.ahead(paint_of(glow("#d53a7b")), next)) << "nothing painted yet";
  (void)scene.paint();
  const css::Paint shown = shown_paint(scene, card);
  EXPECT_FALSE(cache.ahead(shown, paint_of("linear-gradient(to right, #3a7bd5, #d53a7b)"))) << "a linear one";
  EXPECT_FALSE(cache.ahead(shown, shown)) << "the look kept already";

  // A picture of the look drawn meanwhile wins; one over the budget is not kept.
  const std::optional<paint::FillCache::Ahead> look = cache.ahead(shown, next);
  ASSERT_TRUE(look);
  paint::FillCache::Made made = look->make();
  scene.ui.set_style(card, glow_card("#3a7bd5"));
  (void)scene.paint();
  const std::size_t bytes = cache.bytes();
  const std::uint64_t pictures = cache.pictures_made();
  cache.keep(*look, std::move(made));
  EXPECT_EQ(cache.bytes(), bytes);
  EXPECT_EQ(cache.pictures_made(), pictures);

  const std::optional<paint::FillCache::Ahead> third = cache.ahead(shown_paint(scene, card), paint_of(glow("#7bd53a")));
  ASSERT_TRUE(third);
  paint::FillCache::Made large = third->make();
  cache.set_budget(static_cast<std::size_t>(large.image.stride()) * static_cast<std::size_t>(large.image.height()) - 1);
  cache.keep(*third, std::move(large));
  EXPECT_EQ(cache.pictures_made(), pictures);
  EXPECT_EQ(cache.bytes(), 0u) << "the smaller budget let the others go";
}

}  // namespace
}  // namespace dori_ui::testing
