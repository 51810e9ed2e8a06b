/*
 * These tests cover the work behind cosmetic cards and viewers: cloak frames read from a library
 * bundle, the equipped cloak, wings and aura, the account's skin, and the aura canvases laid on a
 * viewer. A load that has to be made answers later, so a test pumps the ui until the answer
 * arrives, while a cached value comes back within the call. The fixture points the library at a
 * temporary data folder and empties the shared cache around a test. Bundles are made through the
 * library itself, so loading reads real files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/data/auras.hpp"
#include "dori/core/data/cape_library/bundle.hpp"
#include "dori/core/data/cape_library/library.hpp"
#include "dori/core/data/wings/wings.hpp"
#include "dori/launcher/screens/cosmetics/cosmetic_ui.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/net/auth/session_types.hpp"
#include "dori/testsupport/large_pictures.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/ui/ui.hpp"
#include "installed_app.hpp"
#include "memory_peak.hpp"
#include "pump_tasks.hpp"

namespace dori_launcher::screens::cosmetic_ui {
namespace {

using dori_core::data::cape_library::LibraryCape;

// A 64 x 32 cloak texture of one colour.
dori_core::data::gif_frames::RgbaImage texture() {
  // The buffer is 64 * 32 * 4 = 8192 bytes, four per pixel. Zeroing it first leaves green and blue
  // at 0; the loop then sets red and an opaque alpha.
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
  // On failure the test is marked failed but goes on with a blank cloak; error() is read in that
  // case alone.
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
  // The flag changes in this record alone, and its bundle still has just a texture. An empty list
  // must come back, rather than the still texture passed off as an animation.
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
  // Waiters are grouped by load: "a" and "b" share the card key and "v" has the "hd:" key, so
  // three requests make two loads. These checks must come before the pump, which delivers the
  // answers and empties the map.
  EXPECT_EQ(cache().frame_waiters.size(), 2u) << "a card load and a viewer load of one cloak";
  EXPECT_EQ(cache().frame_waiters.at("lib:" + cape.id).size(), 2u) << "the second card request waits";
  EXPECT_TRUE(cache().frame_waiters.contains("hd:lib:" + cape.id));
  ASSERT_TRUE(launcher_test::pump_until(ui, [&] { return seen.size() == 3; }));
  EXPECT_TRUE(cache().frame_waiters.empty());
  frames_async(ui, cape, record("c"));
  EXPECT_EQ(seen.back(), "c1") << "a loaded list answers at once";
  // The card load and the viewer load may finish in either order, so the answers are counted, not
  // compared in sequence.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "a1") + std::count(seen.begin(), seen.end(), "b1"), 2);

  forget_card("lib:" + cape.id);
  EXPECT_TRUE(cache().frame_lists.cards.empty());
  EXPECT_TRUE(cache().frame_lists.viewers.empty());
}

TEST_F(Tasks, AnEmptyListReachesTheWaitersButIsNotKept) {
  std::vector<std::size_t> sizes;
  // The waiter gets a list with nothing in it, not a null pointer, so it can read the size. As no
  // empty list is kept, a cloak added later under that id is not hidden by an old answer.
  item_frames_async(ui, "no-such-cloak", [&](dori_ui::ui::Ui&, FrameList frames) { sizes.push_back(frames->size()); });
  ASSERT_TRUE(launcher_test::pump_until(ui, [&] { return sizes.size() == 1; }));
  EXPECT_EQ(sizes[0], 0u);
  EXPECT_TRUE(cache().frame_lists.cards.empty());
}

// Lists are kept by the bytes of their frames, not their number.
TEST_F(Tasks, FrameListsAreKeptByTheirBytes) {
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
  EXPECT_EQ(cache().frame_lists.viewers.size(), 3u) << "three small lists are far within the budget";
  // A frame weighs width * height * 4, so a list here is 8192 bytes and the three make 24576.
  EXPECT_EQ(cache().frame_lists.viewers.bytes(), 3u * 64 * 32 * 4);
  EXPECT_LE(cache().frame_lists.viewers.bytes(), kViewerListBytes);
}

// A still texture is weighed by its header before it is decoded, and kept
// no wider than its scale asks: a 2K texture is 512 wide on a card.
TEST_F(Tasks, AStillTextureIsBoundedByItsHeaderAndShrunkToItsScale) {
  const auto bundle_of = [&](const std::string& png) {
    auto made = dori_core::data::cape_library::create_bundle(env, "Big", {{"texture.png", png}}, {}, std::nullopt, true);
    EXPECT_TRUE(made);
    LibraryCape cape;
    if (made) cape.id = made->id, cape.path = made->path;
    return cape;
  };
  const LibraryCape huge = bundle_of(dori::testsupport::large_png(8192, 8192));
  dori_bench::PeakAbove peak;
  // Measuring starts after the PNG is built and stored, so the peak covers the load alone and not
  // the making of the test's own data.
  peak.start();
  EXPECT_TRUE(bundle_frames(env, huge, kCardScale).empty());
  peak.stop();
  EXPECT_LT(peak.kib(), 32 * 1024) << "KiB held: its 256 MiB of pixels were never decoded";
  const LibraryCape two_k = bundle_of(dori::testsupport::large_png(2048, 1024));
  // The height shrinks with the width: 2048 by 1024 becomes 512 by 256 on a card, 524288 bytes,
  // and 1024 by 512 in a viewer, 2097152 bytes.
  for (const auto& [scale, width] : {std::pair{kCardScale, 512u}, std::pair{kViewerScale, 1024u}}) {
    const std::vector<Frame> frames = bundle_frames(env, two_k, scale);
    ASSERT_EQ(frames.size(), 1u) << scale;
    EXPECT_EQ(frames[0].image.width, width) << scale;
    EXPECT_EQ(frames[0].image.height, width / 2) << scale;
    EXPECT_EQ(list_bytes(frames), std::uint64_t{width} * (width / 2) * 4) << scale;
  }
}

TEST_F(Tasks, TheDressedPlayerWearsOnlyAWearableEquippedCloak) {
  EXPECT_FALSE(dressed_player_work(env).cape) << "nothing equipped";
  // set_equipped succeeds for an id that names no cloak, so the check falls to the dressing of the
  // player. The result is then no value at all, which a caller can tell from a cloak whose list
  // has no frames.
  ASSERT_TRUE(dori_core::data::cape_library::set_equipped(env, "no-such-cloak"));
  EXPECT_FALSE(dressed_player_work(env).cape) << "not among the wearable cloaks: nothing, not an empty list";
  const LibraryCape cape = still();
  ASSERT_TRUE(dori_core::data::cape_library::set_equipped(env, cape.id));
  const std::optional<std::vector<Frame>> worn = dressed_player_work(env).cape;
  ASSERT_TRUE(worn);
  ASSERT_EQ(worn->size(), 1u);
  const std::optional<dori_ui::image::Image> picture = cape_picture(*worn);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->frames().size(), 1u);
  EXPECT_EQ(picture->frames()[0].duration_ms, 100u);
  EXPECT_FALSE(cape_picture({}));
}

TEST_F(Tasks, EquippedWingsCountOnlyWhenAWingRecordHasTheirId) {
  env.resources_dir = dir / "resources";
  std::filesystem::create_directories(env.resources_dir / "wings");
  dori::testsupport::write_file(env.resources_dir / "wings" / "wings.json", R"([{"id": "aurora", "name": "Aurora"}])");
  ASSERT_TRUE(dori_core::data::auras::set_equipped(env, std::string("embers")));
  // "gone" is stored as readily as "aurora"; equipped_wear is what drops it, as wings.json has no
  // such record. The aura must come through unchanged in both turns.
  for (const auto& [worn, seen] : {std::pair<const char*, const char*>{"aurora", "aurora"}, {"gone", nullptr}}) {
    ASSERT_TRUE(dori_core::data::wings::set_equipped(env, std::string(worn)));
    const Wear wear = equipped_wear(env);
    EXPECT_EQ(wear.wings, seen ? std::optional<std::string>(seen) : std::nullopt) << worn;
    EXPECT_EQ(wear.aura, "embers") << worn;
  }
}

TEST_F(Tasks, TheCachedAccountsSkinComesAtOnceAndARefreshNeverShowsTheOldOne) {
  dori_net::auth::session::MinecraftSession first;
  first.uuid = "0f0f";
  dori_net::auth::session::MinecraftSession second;
  second.uuid = "1e1e";
  // Three bytes of 7 are no real picture, which is enough here: the test asks whether a skin is
  // there, not what it shows.
  set_cached_skin(first.uuid, figure::Skin{std::make_shared<const std::vector<std::uint8_t>>(3, 7), true});
  std::vector<std::string> got;
  const auto record = [&](std::string who) {
    return [&got, who](dori_ui::ui::Ui&, std::optional<figure::Skin> s) { got.push_back(who + (s ? "skin" : "none")); };
  };
  skin(ui, first, record("first:"));
  EXPECT_EQ(got, std::vector<std::string>{"first:skin"}) << "answered at once";
  skin(ui, second, record("second:"));
  EXPECT_EQ(got.size(), 1u) << "another account's skin is fetched";
  ASSERT_TRUE(launcher_test::pump_until(ui, [&] { return got.size() == 2; }));
  EXPECT_EQ(got[1], "second:none") << "no services here: the fetch gives nothing";
  EXPECT_TRUE(cached_skin(first.uuid)) << "and nothing replaced the cache";

  // The old skin is dropped before the fetch answers, so a failed refresh leaves the account
  // without a skin rather than with an outdated one.
  refresh_account_skin(ui, first, record("refreshed:"));
  EXPECT_EQ(got.size(), 2u) << "not from the cache";
  EXPECT_FALSE(cached_skin(first.uuid));
  ASSERT_TRUE(launcher_test::pump_until(ui, [&] { return got.size() == 3; }));
  EXPECT_EQ(got[2], "refreshed:none");
}

TEST_F(Tasks, DressingAViewerAddsTheAurasCanvasesOnlyWhenItCan) {
  const struct {
    const char* what;
    std::optional<std::string> aura;
    bool performance;
    bool viewer;
    bool canvases;
  } cases[] = {{"an aura on a viewer", "embers", false, true, true},
               {"no aura", std::nullopt, false, true, false},
               {"the performance setting", "embers", true, true, false},
               {"a node without a viewer", "embers", false, false, false}};
  for (const auto& c : cases) {
    std::filesystem::create_directories(dir / "config");
    dori::testsupport::write_file(dir / "config" / "launcher-settings.json",
                                  c.performance ? R"({"performanceMode":true})" : "{}");
    const NodeId player = ui.stack_pane({});
    const NodeId host = ui.stack_pane({player});
    ui.resize(host, 200, 300);
    // The viewer state in the node's data is what makes host a viewer to dress; its size and its
    // player child are not enough.
    if (c.viewer) ui.set_data(host, std::make_shared<dori_ui::scene3d::view::ViewerState>());
    const std::size_t timers = ui.frame_timers().size();
    dress(ui, env, host, c.aura);
    if (c.aura) {
      // The id is read right after dress, before pumping can start other work. The wait matters
      // most where no canvases are expected: checked too early, those cases would pass just
      // because the answer had not arrived.
      const std::uint64_t job = widgets::completions::last_id();
      ASSERT_TRUE(launcher_test::pump_until(ui, [&] { return !widgets::completions::parked(job); })) << c.what;
    }
    const std::vector<NodeId> children = ui.children(host);
    if (!c.canvases) {
      EXPECT_EQ(children, std::vector<NodeId>{player}) << c.what;
      EXPECT_EQ(ui.frame_timers().size(), timers) << c.what;
      continue;
    }
    ASSERT_EQ(children.size(), 3u) << c.what;
    EXPECT_EQ(children[1], player) << "one canvas behind the player, one in front";
    const auto size = [&](NodeId canvas) {
      const auto* data = ui.node(canvas)->kind.get<dori_ui::node::CanvasData>();
      return data ? std::make_pair(data->width, data->height) : std::make_pair(-1.0, -1.0);
    };
    EXPECT_EQ(size(children[0]), std::make_pair(200.0, 300.0));
    ui.resize(host, 250, 310);
    // The canvases take both sides from the host, so the new height of 310 must arrive along with
    // the width.
    ui.fire(host, dori_ui::event::kWidthChanged);
    EXPECT_EQ(size(children[0]), std::make_pair(250.0, 310.0)) << "the canvases follow the viewer";
    EXPECT_EQ(size(children[2]), std::make_pair(250.0, 310.0));
    // The two canvases share one frame timer, so the count grows by one and not by two.
    EXPECT_EQ(ui.frame_timers().size(), timers + 1) << "its paced loop";
  }
}

}  // namespace
}  // namespace dori_launcher::screens::cosmetic_ui
