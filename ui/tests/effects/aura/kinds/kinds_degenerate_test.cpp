// Every kind from void to hologram: degenerate looks give no NaN and keep
// the kind's shapes, and one state always draws the same shapes.

#include <gtest/gtest.h>

#include <cmath>

#include "effects/aura/kinds/shapes_fixture.hpp"

namespace dori_ui::effects::aura {
namespace {

using aura_test::shapes_of;

// A kind listed here must draw something even at size 0 and must spawn nothing at density 0, since
// the first test asserts both without exceptions.
constexpr AuraKind kBuiltKinds[] = {kVoid,  kInferno,   kStorm, kMatrix, kBloom,
                                     kHeartbeat, kAurora, kHologram};

TEST(AuraKindsDegenerate, SizeAndDensityZeroMakeNoNaNAndKeepTheShapes) {
  // Size 0 alone, density 0 alone and both together, so a division by either is met on its own as
  // well.
  const Settings looks[] = {aura_test::look(0, 1), aura_test::look(1, 0), aura_test::look(0, 0)};
  for (const AuraKind kind : kBuiltKinds) {
    for (const Settings& look : looks) {
      const AuraRef aura = aura_test::seeded(kind, 21);
      for (int i = 0; i < 45; ++i) aura->tick(look, aura_test::kFrame);
      const auto shapes = shapes_of(*aura, look);
      EXPECT_FALSE(shapes.empty()) << int{kind};
      EXPECT_FALSE(aura_test::any_nan(shapes)) << int{kind} << " size " << look.size << " density " << look.density;
      // NaN could also arise on the way to the screen, so the same state is drawn again into a
      // camera's command list.
      aura_test::CardCamera camera = aura_test::card_camera(160, 120);
      aura->draw(look, camera.list);
      for (const DrawCmd& c : camera.list.cmds) {
        for (const double v : {c.x, c.y, c.depth, c.size, c.alpha, c.param1, c.param2})
          EXPECT_FALSE(std::isnan(v)) << int{kind} << " size " << look.size;
      }
      if (look.density == 0) EXPECT_EQ(aura->spawned, 0) << int{kind};
    }
  }
}

TEST(AuraKindsDegenerate, TheSameStateDrawsTheSameShapes) {
  for (const AuraKind kind : kBuiltKinds) {
    const AuraRef aura = aura_test::seeded(kind, 22);
    const Settings look = aura_test::look(1.3f, 1.5f, 3);
    for (int i = 0; i < 40; ++i) aura->tick(look, aura_test::kFrame);
    // Drawing must not change the aura: a draw that took a random number or moved a phase would
    // make one of the two repeats below differ.
    const auto first = shapes_of(*aura, look);
    EXPECT_EQ(shapes_of(*aura, look), first) << int{kind};
    EXPECT_EQ(shapes_of(*aura, look), first) << int{kind};
  }
}

}  // namespace
}  // namespace dori_ui::effects::aura
