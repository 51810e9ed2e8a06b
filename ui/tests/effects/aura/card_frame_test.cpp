// Aura card stills: one picture per kind, look and size in the effect
// image cache, and their camera.

#include <gtest/gtest.h>

#include <latch>
#include <thread>

#include "dori/core/data/auras.hpp"
#include "dori/ui/effects/aura.hpp"
#include "dori/ui/effects/aura/aura.hpp"
#include "effects/aura/aura_fixture.hpp"
#include "effects/effect_fixture.hpp"
#include "paint/paint_fixture.hpp"

namespace dori_ui::effects {
namespace {

using effects_test::shipped_atlas;

TEST(AuraCardFrames, OnePicturePerKindLookAndSize) {
  Settings look{1.0f, 1.0f, 1.0f, 4};
  const auto first = render_card_frame(shipped_atlas(), 0, look, 220, 170);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->width, 220);
  EXPECT_EQ(first->height, 170);
  const auto again = render_card_frame(shipped_atlas(), 0, look, 220.7, 170);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->serial, first->serial) << "the same key";
  EXPECT_TRUE(again->picture == first->picture);
  EXPECT_NE(render_card_frame(shipped_atlas(), 0, look, 221, 170)->serial, first->serial) << "another size";
  look.density = 1.5f;
  EXPECT_NE(render_card_frame(shipped_atlas(), 0, look, 220, 170)->serial, first->serial) << "another setting";
  EXPECT_FALSE(render_card_frame(shipped_atlas(), 0, look, 0, 0)) << "no surface, no picture";
  EXPECT_FALSE(cache_get(card_key(0, look, 0, 0))) << "and nothing cached";
  EXPECT_FALSE(render_card_frame(shipped_atlas(), kAuraKinds, look, 10, 10)) << "no such kind";
}

TEST(AuraCardFrames, TheCardCameraOfEachKind) {
  const DrawList plain = card_draw_list(0, 220, 300);
  EXPECT_DOUBLE_EQ(plain.focal, 150 / 0.2679491924311227);
  EXPECT_EQ(plain.centre_x, 110);
  EXPECT_EQ(plain.centre_y, 144);
  EXPECT_EQ(plain.distance, 95);
  EXPECT_EQ(plain.eye_y, 10);
  EXPECT_DOUBLE_EQ(plain.cos_yaw, std::cos(0.5));
  EXPECT_DOUBLE_EQ(plain.sin_yaw, std::sin(0.5));
  const DrawList pyjama = card_draw_list(27, 220, 300);
  EXPECT_NEAR(pyjama.centre_y, 177.0, 0.05);
  EXPECT_DOUBLE_EQ(pyjama.centre_y - plain.centre_y, 5.599999904632568 * plain.focal / 95);
  for (std::uint32_t kind = 29; kind < kAuraKinds; ++kind) {
    const DrawList close = card_draw_list(kind, 220, 300);
    EXPECT_DOUBLE_EQ(close.distance, 95 / 1.5) << kind;
    EXPECT_DOUBLE_EQ(close.centre_y, 150 - 10 + 5 * close.focal / close.distance) << kind;
  }
  EXPECT_EQ(card_draw_list(28, 220, 300).distance, 95);
}

// Two picture threads that miss one key both render; each gets its own
// picture and the cache keeps one of them.
TEST(AuraCardFrames, TwoThreadsMissingOneKeyBothRender) {
  const Settings look{1.0f, 1.0f, 0.75f, 0};
  std::optional<CachedPicture> a;
  std::optional<CachedPicture> b;
  std::latch start(2);
  std::thread one([&] {
    start.arrive_and_wait();
    a = render_card_frame(shipped_atlas(), 2, look, 120, 90);
  });
  std::thread two([&] {
    start.arrive_and_wait();
    b = render_card_frame(shipped_atlas(), 2, look, 120, 90);
  });
  one.join();
  two.join();
  ASSERT_TRUE(a && b);
  const auto kept = cache_get(card_key(2, look, 120, 90));
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->serial == a->serial || kept->serial == b->serial);
}

// An orbit three seconds in from a fixed seed, around the flat figure.
TEST(AuraCardFrames, TheOrbitStillAsTheGoldenPicture) {
  const aura::AuraRef orbit = aura_test::seeded(aura::kOrbit, 7);
  const auto still = card_frame_picture(shipped_atlas(), *orbit, Settings{}, 220, 170);
  ASSERT_TRUE(still);
  // The default tolerance, as the kinds' goldens: the additive sprites' bilinear
  // edges land a level apart at a few pixels in GCC's optimised trees.
  EXPECT_TRUE(testing::matches_golden(still->frames()[0].image, "aura_card_orbit_220x170"));
}

// Every aura the store sells has its look: each built-in id names its kind,
// and three seconds in its card frame shows something round the figure.
TEST(AuraCardFrames, EveryBuiltInAuraHasAStill) {
  for (std::uint32_t index = 0; index < kAuraKinds; ++index) {
    const auto id = dori_core::data::auras::builtin_id(index);
    ASSERT_TRUE(id) << index;
    ASSERT_EQ(effect_index(*id), index) << *id;
    EXPECT_FALSE(aura_kind_name(index).empty()) << *id;
    const aura::AuraRef fx = aura_test::seeded(static_cast<aura::AuraKind>(index), 11);
    for (int i = 0; i < 90; ++i) fx->tick(Settings{}, aura_test::kFrame);
    DrawList list = card_draw_list(index, 220, 170);
    fx->draw(Settings{}, list);
    cap_and_sort(list.cmds, 700);
    EXPECT_FALSE(list.cmds.empty()) << *id << " shows nothing";
    const aura::AuraRef again = aura_test::seeded(static_cast<aura::AuraKind>(index), 11);
    EXPECT_TRUE(card_frame_picture(shipped_atlas(), *again, Settings{}, 220, 170)) << *id;
  }
}

}  // namespace
}  // namespace dori_ui::effects
