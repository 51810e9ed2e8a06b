// The pictures a name-style frame leaves: the presets at both scales, the
// shadow's offset and the glow's colour, the fit into the width, faux bold
// and the underline.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "dori/launcher/screens/locker/effects.hpp"
#include "dori/launcher/screens/locker/name_preview.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "screens/locker/name_style_fixture.hpp"

namespace dori_launcher::screens::locker::effects {
namespace {

using dori_ui::testing::alpha;
using dori_ui::testing::blue;
using dori_ui::testing::green;
using dori_ui::testing::red;
using testing::Box;
using testing::box_of;
using testing::Effect;
using testing::NameScene;
using testing::plain;
using testing::preset;
using testing::seen;
using testing::source_of;

// Renders name-style frames into images and checks them either against golden pictures or by
// measuring boxes of pixels that pass a colour test. A Preview is tied to a Canvas node of the
// scene, render draws one frame at the current clock time, and picture reads the result back.
// Where time matters, the fake clock is made first, then the preview, and only then is the clock
// advanced, so that the frame shows the intended moment. The measuring helpers work in image
// pixels, so distances grow with the scale.
TEST(NameStylePictures, PresetsHalfASecondIn) {
  struct Row {
    const char* preset;
    const char* file;
  };
  for (const double scale : {1.0, 2.0}) {
    for (const Row& row : {Row{"Dori", "dori"}, Row{"Neon Pink", "neon_pink"}, Row{"Matrix", "matrix"},
                           Row{"Ice & Fire", "ice_and_fire"}}) {
      dori::testsupport::FakeClock clock;
      NameScene scene(scale);
      Preview preview(scene.ui, "Aspen_21", source_of(preset(row.preset)), scene.canvas_node(220, 20), 220, 20);
      // Advancing after the preview is made puts the frame 500 ms into its life. The clock is new
      // for each row, so no time carries over from the preset before.
      clock.advance(std::chrono::milliseconds(500));
      render(preview, scene.ui);
      const dori_canvas::gfx::Image image = scene.picture(preview.node);
      ASSERT_EQ(image.width(), static_cast<int>(220 * scale)) << row.preset;
      // The node is 1.6 times the font size high, so a size of 20 gives 32 pixels at scale 1 and
      // 64 at scale 2.
      ASSERT_EQ(image.height(), static_cast<int>(32 * scale)) << row.preset;
      const std::string name = std::string("name_style_") + row.file + "_x" + (scale == 1.0 ? "1" : "2");
      EXPECT_TRUE(dori_ui::testing::matches_golden(image, name));
    }
  }
}

// Accepts only fully opaque pixels whose channels are each within 2 of the colour, which leaves
// out the soft edges and the translucent shadow and glow. The colour is given as 0xRRGGBB without
// alpha, and its parts are cast to int so that a difference can be negative before std::abs.
bool letter(std::uint32_t argb, std::uint32_t colour) {
  return alpha(argb) == 255 && std::abs(red(argb) - static_cast<int>(colour >> 16)) <= 2 &&
         std::abs(green(argb) - static_cast<int>((colour >> 8) & 0xFF)) <= 2 &&
         std::abs(blue(argb) - static_cast<int>(colour & 0xFF)) <= 2;
}

TEST(NameStylePictures, TheShadowFallsDownRightAndTheGlowIsTheLetterLightened) {
  for (const double scale : {1.0, 2.0}) {
    NameScene scene(scale);
    const auto image = scene.frame(plain(Effect::Solid, {0xffffff}), "l", 200, 50);
    const Box body = box_of(image, [](std::uint32_t p) { return letter(p, 0xffffff); });
    const Box shadow = box_of(image, [](std::uint32_t p) { return alpha(p) > 100 && red(p) < 60; });
    ASSERT_FALSE(body.empty());
    ASSERT_FALSE(shadow.empty());
    // The shadow moves by 0.08 of the font size: 4 pixels at scale 1 and 8 at scale 2. The large
    // size of 50 keeps this well above the tolerance of one pixel.
    const int offset = static_cast<int>(0.08 * 50 * scale);
    EXPECT_NEAR(shadow.right - body.right, offset, 1) << scale;
    EXPECT_NEAR(shadow.bottom - body.bottom, offset, 1) << scale;
    EXPECT_GT(shadow.left, body.left) << "nothing up or left of the letter";

    NameStyle glowing = plain(Effect::Solid, {0x204060});
    glowing.glow = true;
    const auto lit = scene.frame(glowing, "l", 200, 50);
    const Box core = box_of(lit, [](std::uint32_t p) { return letter(p, 0x204060); });
    ASSERT_FALSE(core.empty());
    // Beside the letter only the glow: 32, 64, 96 lightened to 65, 93, 120.
    const std::uint32_t beside = dori_ui::testing::pixel(lit, core.left - static_cast<int>(3 * scale),
                                                         (core.top + core.bottom) / 2);
    // The sample lies to the left of the letter because the shadow falls to the right. Its alpha
    // must be above zero, so that there is a glow, yet at most 230, so that it is not the letter
    // itself.
    EXPECT_GT(alpha(beside), 0);
    EXPECT_LE(alpha(beside), 230);
    // The expected values lie 15 percent of the way from the letter's colour to white: 32 + 0.15 ×
    // 223 is about 65, 64 + 0.15 × 191 about 93 and 96 + 0.15 × 159 about 120.
    EXPECT_NEAR(red(beside), 65, 3);
    EXPECT_NEAR(green(beside), 93, 3);
    EXPECT_NEAR(blue(beside), 120, 3);
  }
}

TEST(NameStylePictures, EveryStyleDrawsSomethingAndNoStyleNothing) {
  NameScene scene;
  for (const auto& p : dori_core::shared::name_style::presets()) {
    EXPECT_FALSE(box_of(scene.frame(p.style, "Aspen"), seen).empty()) << p.name;
  }
  for (int effect = 0; effect <= 20; ++effect) {
    NameStyle style = preset("Dori");
    style.effect = static_cast<Effect>(effect);
    EXPECT_FALSE(box_of(scene.frame(style, "Aspen"), seen).empty()) << effect;
  }
  EXPECT_TRUE(box_of(scene.frame(std::nullopt, "Aspen"), seen).empty());
  NameStyle no_icon = preset("Mint");
  no_icon.icon = 0;
  EXPECT_TRUE(box_of(scene.frame(no_icon, ""), seen).empty());
  EXPECT_FALSE(box_of(scene.frame(preset("Mint"), ""), seen).empty()) << "the icon and its space are drawn";
  // An empty box alone could also come from a Canvas with no image at all. The width tells the two
  // apart.
  EXPECT_EQ(scene.frame(std::nullopt, "Aspen").width(), 220) << "an empty picture is still handed over";
}

TEST(NameStylePictures, AWideTextIsScaledDownANarrowOneNeverUp) {
  NameScene scene;
  const NameStyle white = plain(Effect::Solid, {0xffffff});
  const auto is_white = [](std::uint32_t p) { return letter(p, 0xffffff); };
  // The long name has to fit between 2 and 98, a margin of 2 on each side of a width of 100. The
  // short one below must give the same edges at 100 and at 300, since spare room never enlarges
  // it.
  const Box wide = box_of(scene.frame(white, "Aspen_21 and a long tail after the name", 100), is_white);
  EXPECT_LE(wide.right, 98);
  EXPECT_GE(wide.left, 2);
  const Box narrow = box_of(scene.frame(white, "Ab", 100), is_white);
  const Box roomy = box_of(scene.frame(white, "Ab", 300), is_white);
  EXPECT_EQ(narrow.left, roomy.left);
  EXPECT_EQ(narrow.right, roomy.right);
  EXPECT_EQ(narrow.bottom, roomy.bottom);
}

// The underline's row: from x = 2 to 2 + the letters' advances.
Box underline(const dori_canvas::gfx::Image& image) {
  Box box;
  for (int x = 0; x < image.width(); ++x) {
    // Row 26 holds the underline for font size 20 at scale 1 only. The texts measured here have no
    // descenders, which could otherwise reach into the row and widen the box.
    if (alpha(dori_ui::testing::pixel(image, x, 26)) == 255) box.add(x, 26);
  }
  return box;
}

TEST(NameStylePictures, FauxBoldWidensEachLetterOnlyInItsFonts) {
  NameScene scene;
  for (const std::int32_t font : {3, 5, 0}) {
    NameStyle style = plain(Effect::Solid, {0xffffff});
    style.bold = true;
    style.underline = true;
    style.font = font;
    // Of the three fonts tried, only 3 gets the faux bold: the larger of 1.2 and 0.8, so 1.2 per
    // letter and 4.8 over the four letters. For 5 and 0 the line must be as long as the plain
    // advances.
    const double shift = font == 3 ? std::max(0.06 * 20, 0.8) : 0.0;
    const double advances = name_preview::measure("Abcd", font, 20) + 4 * shift;
    const Box line = underline(scene.frame(style, "Abcd"));
    EXPECT_EQ(line.left, 2) << font;
    // The right edge is the last covered pixel, so one is added to compare it with an end
    // position.
    EXPECT_NEAR(line.right + 1, 2 + advances, 1) << font;
  }
  // Each letter drawn twice reaches further right than once.
  NameStyle twice = plain(Effect::Solid, {0xffffff});
  twice.bold = true;
  twice.font = 3;
  NameStyle once = twice;
  once.bold = false;
  const auto is_white = [](std::uint32_t p) { return alpha(p) > 128 && red(p) > 128; };
  const Box doubled = box_of(scene.frame(twice, "l"), is_white);
  const Box single = box_of(scene.frame(once, "l"), is_white);
  // The second copy is 1.2 further right. With a tolerance of 1, a gain of one or two pixels
  // passes, while no gain at all fails.
  EXPECT_NEAR((doubled.right - doubled.left) - (single.right - single.left), 1.2, 1);
}

TEST(NameStylePictures, AGlitchedLetterKeepsTheRealLettersUnderline) {
  NameStyle glitch = preset("Glitch");
  glitch.underline = true;
  glitch.icon = 0;
  glitch.colors = {0xffffff};  // every letter white: only the shapes differ
  // The first moment a letter of eight is swapped.
  std::int64_t at_ns = -1;
  // Searches in steps of 5 ms through the first 20 seconds and stops at the first swap, so the
  // test does not depend on a fixed moment. The count of 8 has to match the length of the text
  // drawn below, or another frame would be examined than the one rendered.
  for (std::int64_t ns = 0; ns < 20'000'000'000 && at_ns < 0; ns += 5'000'000) {
    const FrameValues frame = frame_values(glitch, std::chrono::duration<double>(std::chrono::nanoseconds(ns)).count(), 8);
    for (std::size_t i = 0; i < 8; ++i) {
      if (glitch_glyph(glitch, frame, i)) at_ns = ns;
    }
  }
  ASSERT_GE(at_ns, 0);
  dori::testsupport::FakeClock clock;
  NameScene scene;
  Preview swapped(scene.ui, "Abcdefhk", source_of(glitch), scene.canvas_node(220, 20), 220, 20);
  NameStyle solid = glitch;
  solid.effect = Effect::Solid;
  Preview real(scene.ui, "Abcdefhk", source_of(solid), scene.canvas_node(220, 20), 220, 20);
  // Both previews exist before the clock moves, so they are drawn at the same moment and differ
  // only in their effect.
  clock.advance(std::chrono::nanoseconds(at_ns));
  render(swapped, scene.ui);
  render(real, scene.ui);
  const auto glitched = scene.picture(swapped.node);
  const auto plain_picture = scene.picture(real.node);
  // The swapped glyph may be wider or narrower than the real one, yet the underline must keep the
  // length of the real text. The last check makes sure that a swap did happen.
  const Box a = underline(glitched);
  const Box b = underline(plain_picture);
  EXPECT_EQ(a.left, b.left);
  EXPECT_EQ(a.right, b.right);
  EXPECT_FALSE(dori_ui::testing::same_pixels(glitched, plain_picture, 4)) << "a letter is swapped";
}

}  // namespace
}  // namespace dori_launcher::screens::locker::effects
