/*
 * Draws one opaque square through a filter and reads pixels in it, along its edges and outside it.
 * `filtered` is the common path, while the filters come from colour adjustments, shadows or whole
 * effects. The square spans 4 to 16 on both axes, so (10, 10) is content, column 17 lies just
 * beyond the right edge and column 2 is clear unless a filter reaches it.
 */
#include "dori/ui/paint/effects.hpp"

#include <gtest/gtest.h>

#include "dori/canvas/gfx/surface.hpp"
#include "paint/paint_fixture.hpp"

namespace dori_ui::paint {
namespace {

using dori_canvas::gfx::FilterPtr;
using dori_canvas::gfx::Rect;
using testing::alpha;
using testing::blue;
using testing::green;
using testing::red;

// A 20 by 20 picture: an opaque square of `color` from (4, 4) to (16, 16)
// drawn through the filter.
dori_canvas::gfx::Image filtered(const FilterPtr& filter, dori_canvas::gfx::Rgba color) {
  auto s = dori_canvas::gfx::Surface::make(20, 20);
  // The filter works on the layer as a whole when restore closes it, so the snapshot has to come
  // after the restore.
  s->canvas().save_layer({1.0, filter});
  dori_canvas::gfx::Paint paint;
  paint.color = color;
  s->canvas().draw_rect({4, 4, 16, 16}, paint);
  s->canvas().restore();
  return s->snapshot();
}

TEST(ColorAdjust, UniformsFollowTheParameters) {
  // Hue is halved, while saturation and brightness are shifted by 1: (1, -1, 0.5) gives 0.5, 0 and
  // 1.5. Contrast is not a plain shift: -1, 0 and 1 give 0, 1 and 4.
  struct Case {
    double h, s, b, c;
    std::array<float, 4> expected;
  } const cases[] = {
      {0, 0, 0, 0, {0, 1, 1, 1}},
      {1, -1, 0.5, 1, {0.5f, 0, 1.5f, 4}},
      {-0.5, 1, -1, -1, {-0.25f, 2, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(color_adjust_uniforms(c.h, c.s, c.b, c.c), c.expected);
}

TEST(ColorAdjust, FilterChangesPixelsAsTheProgramSays) {
  // At saturation -1 the grey takes the brightest channel, 0.8 x 255 = 204, not an average of the
  // three. A grey has no hue of its own and counts as hue 0, so full saturation turns it red. At
  // contrast -1 every channel falls to one half, 127.5, shown as 128.
  struct Case {
    const char* what;
    double h, s, b, c;
    dori_canvas::gfx::Rgba in;
    int r, g, bl;
  } const cases[] = {
      {"no change", 0, 0, 0, 0, {0.2f, 0.4f, 0.8f, 1}, 51, 102, 204},
      {"contrast -1 is mid grey", 0, 0, 0, -1, {0.2f, 0.4f, 0.8f, 1}, 128, 128, 128},
      {"brightness -1 is black", 0, 0, -1, 0, {0.2f, 0.4f, 0.8f, 1}, 0, 0, 0},
      {"brightness 1 is white", 0, 0, 1, 0, {0.2f, 0.4f, 0.8f, 1}, 255, 255, 255},
      {"saturation -1 is grey", 0, -1, 0, 0, {0.2f, 0.4f, 0.8f, 1}, 204, 204, 204},
      {"saturation 1 turns grey red", 0, 1, 0, 0, {0.5f, 0.5f, 0.5f, 1}, 128, 0, 0},
  };
  for (const Case& c : cases) {
    const auto image = filtered(color_adjust_filter(c.h, c.s, c.b, c.c), c.in);
    const std::uint32_t p = testing::pixel(image, 10, 10);
    // Two levels are allowed for rounding in the filter's arithmetic; alpha is compared exactly,
    // as the adjustment must not touch it.
    EXPECT_NEAR(red(p), c.r, 2) << c.what;
    EXPECT_NEAR(green(p), c.g, 2) << c.what;
    EXPECT_NEAR(blue(p), c.bl, 2) << c.what;
    EXPECT_EQ(alpha(p), 255) << c.what;
    EXPECT_EQ(alpha(testing::pixel(image, 1, 1)), 0) << c.what << ": transparent stays transparent";
  }
}

TEST(ShadowFilter, DropShadowIsATruncatedTintOfTheContentUnderIt) {
  // Radius 0 and spread 0: an offset copy in the shadow colour.
  const css::Shadow shadow{{0.5, 0, 0, 1}, 0, 0, 3, 0, false};
  // The copy is moved 3 px right and spans 7 to 19, so column 17 shows the shadow alone. Its red
  // is 0.5 x 255 = 127.5, cut to 127 and not rounded up.
  const auto image = filtered(shadow_filter(shadow), {1, 1, 1, 1});
  const std::uint32_t beyond = testing::pixel(image, 17, 10);
  EXPECT_EQ(red(beyond), 127);
  EXPECT_EQ(alpha(beyond), 255);
  EXPECT_EQ(testing::pixel(image, 10, 10), 0xFFFFFFFFu) << "the content lies over its shadow";
  EXPECT_EQ(alpha(testing::pixel(image, 2, 10)), 0);
}

TEST(ShadowFilter, InnerShadowShowsOnlyAlongTheEdgesItIsPushedFrom) {
  // With no blur and no offset the shadow's shape matches the square exactly, so nothing shows
  // even in the corner pixel (4, 4).
  const css::Shadow still{{0, 0, 1, 1}, 0, 0, 0, 0, true};
  const auto plain = filtered(shadow_filter(still), {1, 1, 1, 1});
  EXPECT_EQ(testing::pixel(plain, 4, 4), 0xFFFFFFFFu);
  EXPECT_EQ(testing::pixel(plain, 10, 10), 0xFFFFFFFFu);

  // Pushed by (4, 4), the shape covers the square only from 8 on. The shadow fills what is left
  // uncovered: columns 4 to 7 and rows 4 to 7.
  const css::Shadow pushed{{0, 0, 1, 1}, 0, 0, 4, 4, true};
  const auto image = filtered(shadow_filter(pushed), {1, 1, 1, 1});
  EXPECT_EQ(testing::pixel(image, 5, 10), 0xFF0000FFu) << "left inside edge";
  EXPECT_EQ(testing::pixel(image, 10, 5), 0xFF0000FFu) << "top inside edge";
  EXPECT_EQ(testing::pixel(image, 14, 14), 0xFFFFFFFFu) << "bottom right stays";
  EXPECT_EQ(alpha(testing::pixel(image, 2, 2)), 0) << "nothing outside";
}

TEST(ShadowFilter, SpreadOfOneOrMoreGivesAHardEdge) {
  const css::Shadow soft{{0, 0, 0, 1}, 6, 0, 0, 0, false};
  const css::Shadow hard{{0, 0, 0, 1}, 6, 1.5, 0, 0, false};
  const css::Shadow negative{{0, 0, 0, 1}, 6, -1, 0, 0, false};
  // Column 17 lies in the soft falloff of the blur, where alpha is partial and a spread can still
  // raise it. A spread of -1 gives the same alpha as 0, so negative values count as none.
  const int soft_alpha = alpha(testing::pixel(filtered(shadow_filter(soft), {1, 1, 1, 1}), 17, 10));
  EXPECT_GT(alpha(testing::pixel(filtered(shadow_filter(hard), {1, 1, 1, 1}), 17, 10)), soft_alpha);
  EXPECT_EQ(alpha(testing::pixel(filtered(shadow_filter(negative), {1, 1, 1, 1}), 17, 10)), soft_alpha);
}

TEST(EffectFilter, PerspectiveUsesItsInnermostInput) {
  auto blur = std::make_shared<const css::Effect>(css::Effect{css::GaussianBlur{6}});
  css::PerspectiveTransform outer;
  // Two perspective transforms are nested around the blur, so the filter has to be looked for
  // through both. Column 2 is clear in the plain square and can only be reached by the blur.
  outer.input = std::make_shared<const css::Effect>(css::Effect{css::PerspectiveTransform{blur}});
  const auto image = filtered(effect_filter(css::Effect{outer}), {1, 1, 1, 1});
  EXPECT_GT(alpha(testing::pixel(image, 2, 10)), 0) << "blurred beyond the square";
  // A transform with no input has nothing to filter and gives a null pointer, which callers must
  // expect.
  EXPECT_EQ(effect_filter(css::Effect{css::PerspectiveTransform{}}), nullptr);
}

}  // namespace
}  // namespace dori_ui::paint
