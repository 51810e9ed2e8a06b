/*
 * Checks the built-in icons: how a tile's background is written as a style, which glyph a name
 * gives, and how the glyph's picture reaches the icon. The first tests compare plain results. The
 * last one follows a glyph from an empty cache through a decode off the UI thread into the icon,
 * so it must clear the cache first and run the Ui's tasks until the picture lands.
 */
#include "dori/launcher/widgets/icons.hpp"

#include <gtest/gtest.h>

#include "dori/launcher/common/res.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"
#include "pump_tasks.hpp"

namespace dori_launcher::widgets {
namespace {

dori_canvas::color::Color bytes(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f}; }

TEST(TileBackground, GradientOfTheAccentAndItsShade) {
  const auto accent = bytes(88, 101, 242);
  // The shade is about 0.7 of each channel: 88 becomes 62, 101 becomes 71 and 242 becomes 169. A
  // white accent gives a flat colour instead, whatever shade is passed with it.
  EXPECT_EQ(tile_background(accent, shaded(accent)),
            "linear-gradient(to bottom right, rgba(88,101,242,1.000), rgba(62,71,169,1.000));");
  EXPECT_EQ(tile_background(bytes(255, 255, 255), shaded(bytes(255, 255, 255))), "#FFFFFF;");
  EXPECT_DOUBLE_EQ(luminance(bytes(255, 255, 255)), 1.0);
  EXPECT_DOUBLE_EQ(luminance(bytes(0, 0, 0)), 0.0);
  EXPECT_FALSE(is_light(0.65));  // exactly 0.65 is still a dark tile
  EXPECT_TRUE(is_light(0.6500001));
  // The top byte is alpha: 0x80 is 128, and 128 / 255 is written as 0.502. Two equal colours still
  // make a gradient here, unlike the white tile above.
  const auto see_through = argb_colour(static_cast<std::int32_t>(0x805865F2u));
  EXPECT_EQ(tile_background(see_through, see_through),
            "linear-gradient(to bottom right, rgba(88,101,242,0.502), rgba(88,101,242,0.502));");
}

TEST(GlyphName, TenNamesExactlyElseDiamond) {
  EXPECT_EQ(glyph_name("star"), "star");
  EXPECT_EQ(glyph_name("compass"), "compass");
  EXPECT_EQ(glyph_name("Star"), "diamond");
  EXPECT_EQ(glyph_name(""), "diamond");
}

// The glyph of an icon: decoded off the UI thread the first time (the
// glyphs are large pictures), from the cache at once after that.
const std::optional<dori_ui::image::Image>& glyph_of(const dori_ui::ui::Ui& ui, NodeId icon) {
  // Empty until the glyph has landed; the image view itself is there from the start.
  return ui.node(ui.children(icon).at(0))->kind.get<dori_ui::node::ImageViewData>()->image;
}

TEST(BuiltinIcon, RadiusGlyphBoxAndBlackGlyphOnALightTile) {
  dori_ui::ui::Ui ui;
  // An earlier test may have loaded the star, and it would then show at once and break the check
  // that it is not decoded here.
  res::clear_cache();
  const auto accent = bytes(88, 101, 242);
  const NodeId dark = builtin_icon(ui, "star", accent, shaded(accent), 50);
  EXPECT_EQ(ui.node(dark)->inline_style ? *ui.node(dark)->inline_style : "",
            "-fx-background-radius: 11; -fx-background-color: linear-gradient(to bottom right, "
            "rgba(88,101,242,1.000), rgba(62,71,169,1.000));");
  EXPECT_FALSE(glyph_of(ui, dark)) << "not decoded on the UI thread";
  ASSERT_TRUE(launcher_test::pump_until(ui, [&] { return glyph_of(ui, dark).has_value(); }));
  // The glyph's box is 34 for an icon of 50, and that size is part of the cache key.
  EXPECT_TRUE(res::cached(res::image_key("icons/star.png", 34, 34)));
  EXPECT_TRUE(glyph_of(ui, builtin_icon(ui, "star", accent, shaded(accent), 50))) << "from the cache at once";

  const NodeId lit = builtin_icon(ui, "nope", bytes(255, 255, 255), bytes(255, 255, 255), 50);
  ASSERT_EQ(ui.children(lit).size(), 1u);
  ASSERT_TRUE(launcher_test::pump_until(ui, [&] { return glyph_of(ui, lit).has_value(); }));
  bool any_visible = false;
  for (std::uint32_t p : glyph_of(ui, lit)->to_argb()) {
    // The colour bits must be black even where the pixel is transparent; the glyph's shape is in
    // the alpha alone. The visible flag keeps an entirely empty picture from passing.
    EXPECT_EQ(p & 0x00FFFFFFu, 0u);
    any_visible = any_visible || (p >> 24) != 0;
  }
  EXPECT_TRUE(any_visible);
  EXPECT_TRUE(res::cached(res::image_key("icons/diamond.png", 34, 34)));
  // A light tile's glyph from the cache is black too; the cache keeps the
  // picture as it was decoded.
  const NodeId again = builtin_icon(ui, "diamond", bytes(255, 255, 255), bytes(255, 255, 255), 50);
  ASSERT_TRUE(glyph_of(ui, again));
  EXPECT_EQ(glyph_of(ui, again)->to_argb(), glyph_of(ui, lit)->to_argb());
  // Blackening has to work on a copy: if it changed the cached picture, dark tiles would get black
  // glyphs too.
  EXPECT_NE(res::image("icons/diamond.png", 34, 34)->to_argb(), glyph_of(ui, lit)->to_argb());
  // An icon gone before its glyph lands takes nothing.
  res::clear_cache();
  const NodeId gone = builtin_icon(ui, "compass", accent, shaded(accent), 50);
  // Destroyed before any task runs, so the picture arrives for a node that no longer exists. The
  // wait therefore looks at the cache and not at the icon.
  ui.destroy(gone);
  ASSERT_TRUE(launcher_test::pump_until(ui, [] { return res::cached(res::image_key("icons/compass.png", 34, 34)); }));
  EXPECT_FALSE(ui.live(gone));
}

}  // namespace
}  // namespace dori_launcher::widgets
