#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dori/core/data/cape_library/bundle.hpp"
#include "dori/launcher/screens/cosmetic_ui.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/ui/ui.hpp"
#include "installed_app.hpp"
#include "pump_tasks.hpp"

namespace dori_launcher::screens::cosmetic_ui {
namespace {

using dori_core::data::cape_library::LibraryCape;

// A 64 x 32 cloak texture of one colour.
dori_core::data::gif_frames::RgbaImage texture() {
  dori_core::data::gif_frames::RgbaImage image;
  image.width = 64;
  image.height = 32;
  image.pixels.assign(64 * 32 * 4, 0);
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
    image.pixels[i] = 180;
    image.pixels[i + 3] = 255;
  }
  return image;
}

struct Tasks : ::testing::Test {
  dori::testsupport::TempDir dir;
  launcher_test::InstalledApp installed{dir.path()};
  dori_core::Env env;
  dori_ui::ui::Ui ui;
  Tasks() {
    env.data_dir = dir.path();
    cache() = {};
  }
  ~Tasks() override { cache() = {}; }
  LibraryCape still() {
    auto made = dori_core::data::cape_library::create_from_texture(env, "Moss", texture(), {}, std::nullopt);
    EXPECT_TRUE(made) << (made ? "" : made.error().message);
    return made ? *made : LibraryCape{};
  }
};

TEST_F(Tasks, AStillBundleIsOneFrameOf100MsAndAnAnimatedOneWithoutItsGifNone) {
  LibraryCape cape = still();
  for (const std::uint32_t scale : {kCardScale, kViewerScale}) {
    const std::vector<Frame> frames = bundle_frames(env, cape, scale);
    ASSERT_EQ(frames.size(), 1u) << scale;
    EXPECT_EQ(frames[0].delay_ms, 100u);
    EXPECT_EQ(frames[0].image.width, 64u) << "the whole texture";
    EXPECT_EQ(frames[0].image.pixels.at(0), 180);
  }
  cape.animated = true;
  EXPECT_TRUE(bundle_frames(env, cape, kCardScale).empty());
  EXPECT_TRUE(item_frames(env, "no-such-cloak", kCardScale).empty());
}

TEST_F(Tasks, LoadsAreSharedCachedAndKeptApartForCardsAndViewers) {
  const LibraryCape cape = still();
  std::vector<std::string> seen;
  const auto record = [&](std::string who) {
    return [&seen, who](dori_ui::ui::Ui&, FrameList frames) { seen.push_back(who + std::to_string(frames->size())); };
  };
  frames_async(ui, cape, record("a"));
  frames_async(ui, cape, record("b"));
  viewer_frames_async(ui, cape, record("v"));
  EXPECT_EQ(cache().frame_waiters.size(), 2u) << "a card load and a viewer load of one cloak";
  EXPECT_EQ(cache().frame_waiters.at("lib:" + cape.id).size(), 2u) << "the second card request waits";
  EXPECT_TRUE(cache().frame_waiters.contains("hd:lib:" + cape.id));
  ASSERT_TRUE(launcher_test::pump_until(ui, [&] { return seen.size() == 3; }));
  EXPECT_TRUE(cache().frame_waiters.empty());
  frames_async(ui, cape, record("c"));
  EXPECT_EQ(seen.back(), "c1") << "a loaded list answers at once";
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "a1") + std::count(seen.begin(), seen.end(), "b1"), 2);

  forget_card("lib:" + cape.id);
  EXPECT_TRUE(cache().frame_lists.cards.empty());
  EXPECT_TRUE(cache().frame_lists.viewers.empty());
}

TEST_F(Tasks, AnEmptyListReachesTheWaitersButIsNotKept) {
  std::vector<std::size_t> sizes;
  item_frames_async(ui, "no-such-cloak", [&](dori_ui::ui::Ui&, FrameList frames) { sizes.push_back(frames->size()); });
  ASSERT_TRUE(launcher_test::pump_until(ui, [&] { return sizes.size() == 1; }));
  EXPECT_EQ(sizes[0], 0u);
  EXPECT_TRUE(cache().frame_lists.cards.empty());
}

TEST_F(Tasks, AFullFrameListMapIsEmptiedWholeBeforeANewCloak) {
  std::vector<LibraryCape> capes;
  for (int i = 0; i < 3; ++i) {
    auto made = dori_core::data::cape_library::create_from_texture(env, "Cape " + std::to_string(i), texture(), {},
                                                                   std::nullopt);
    ASSERT_TRUE(made);
    capes.push_back(*made);
  }
  int done = 0;
  for (const LibraryCape& cape : capes) {
    viewer_frames_async(ui, cape, [&](dori_ui::ui::Ui&, FrameList) { ++done; });
    ASSERT_TRUE(launcher_test::pump_until(ui, [&] { return cache().frame_waiters.empty(); }));
  }
  EXPECT_EQ(done, 3);
  ASSERT_EQ(cache().frame_lists.viewers.size(), 1u) << "two kept, then emptied for the third";
  EXPECT_TRUE(cache().frame_lists.viewers.contains("lib:" + capes[2].id));
}

}  // namespace
}  // namespace dori_launcher::screens::cosmetic_ui
