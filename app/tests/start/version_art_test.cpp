// The version picture tiles over the built shell: their size, the "Newest"
// pill, the placeholder of a version without a picture, the decode off the
// UI thread and its fade, the cache, the same decode without the fade when
// motion is reduced, and one tile painted (DORI_UPDATE_GOLDEN=1 writes it anew).
// The decodes are jobs of the one picture thread, in its queue's order.

#include "dori/launcher/screens/settings/version_art.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/guards.hpp"
#include "dori/launcher/widgets/art_task.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/refuse_allowances.hpp"
#include "dori/testsupport/threads.hpp"
#include "paint/paint_fixture.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::screens::version_art {
namespace {

using dori_ui::node::NodeId;

// The nine versions that ship a picture, oldest first. The picture test below walks this list, so
// a version that is added without its picture fails there.
const std::vector<std::string> kVersions{"1.8.9",   "1.9.4", "1.21.1", "1.21.4", "1.21.10",
                                         "1.21.11", "26.1",  "26.2",   "26.3"};

// A tile's parts in their order.
struct Parts {
  // parts() fills these by position from the tile's children, so a child that is added or moved in
  // the tile has to be mirrored in this order.
  NodeId placeholder, picture, shade, row;
};

// The picture cache outlives a single test. It is emptied before and after each one, because a
// picture left over from an earlier test would make a tile show it at once and start no decode.
struct VersionTiles : ::testing::Test {
  explicit VersionTiles(bool scripted = false) : w(scripted) { cache().clear(); }
  ~VersionTiles() override { cache().clear(); }

  testing::BuiltShell w;

  // Builds the tile, appends it as the last child of the window root and runs a layout, so that
  // sizes and bounds can be read on return. No frame is pulsed here, so a started decode has not
  // been delivered yet.
  NodeId shown_tile(std::string_view version, double width, bool newest) {
    const NodeId node = tile(w.ui(), version, width, newest);
    w.ui().insert_child(w.handles.window_root, dori_ui::ui::Ui::kEnd, node);
    w.ui().layout();
    return node;
  }
  // The count check alone would let the test go on. The at() calls throw on a missing child, so a
  // shorter tile ends the test instead of reading past the vector.
  Parts parts(NodeId node) {
    const std::vector<NodeId> c = w.ui().children(node);
    EXPECT_EQ(c.size(), 4u);
    return {c.at(0), c.at(1), c.at(2), c.at(3)};
  }
  // False both for a node that is not an image view and for an image view that holds no image.
  bool has_picture(NodeId view) {
    const auto* data = w.ui().node(view)->kind.get<dori_ui::node::ImageViewData>();
    return data && data->image.has_value();
  }
  double opacity(NodeId node) { return w.ui().node(node)->opacity; }
  bool visible(NodeId node) { return w.ui().node(node)->visible; }
};

// Passes true for the shell's scripted flag. The tests on this fixture expect a delivered picture
// at opacity 1 straight away, where the plain fixture starts it at 0.
struct ReducedMotionTiles : VersionTiles {
  ReducedMotionTiles() : VersionTiles(true) {}
};

TEST(VersionTileSize, HeightIsWidthTimes396Over704HalvesAwayFromZero) {
  // 172 x 396 / 704 is 96.75 and becomes 97. 200 gives exactly 112.5 and must become 113, where
  // rounding halves to even would give 112.
  const std::pair<double, double> cases[] = {{704, 396}, {352, 198}, {172, 97}, {200, 113}, {1408, 792}, {0, 0}};
  for (const auto& [width, height] : cases) EXPECT_EQ(tile_height(width), height) << width;
}

TEST(VersionPictures, EveryOfferedVersionHasAPictureOfFullSizeAndNoOtherTextHasOne) {
  for (const std::string& version : kVersions) {
    const auto bytes = picture_bytes(version);
    ASSERT_TRUE(bytes) << version;
    const auto picture = dori_ui::image::decode(*bytes, dori_ui::image::kOwnPicture);
    ASSERT_TRUE(picture) << version;
    EXPECT_EQ(picture->width(), kPictureWidth) << version;
    EXPECT_EQ(picture->height(), kPictureHeight) << version;
  }
  // Near misses: an unlisted version, a trailing space, a mere prefix of listed versions, and
  // texts that look like resource paths. The lookup has to match the whole version text and must
  // not treat its argument as a path.
  for (const char* other : {"1.20.1", "", "26.3 ", "1.21", "versions/26.3.png", "logo.png"}) {
    EXPECT_FALSE(picture_bytes(other)) << '"' << other << '"';
  }
}

TEST_F(VersionTiles, PartsSizesAndTheNewestPill) {
  for (const bool newest : {true, false}) {
    const NodeId node = shown_tile("26.3", 352, newest);
    const Parts p = parts(node);
    const dori_ui::node::Node* n = w.ui().node(node);
    EXPECT_EQ(n->width, 352);
    EXPECT_EQ(n->height, 198);
    // The maximum equals the size itself, so a roomier parent cannot stretch the tile out of the
    // picture's proportions.
    EXPECT_EQ(n->max_width, 352);
    EXPECT_EQ(n->max_height, 198);
    // The shade and the row lie over the picture. Being transparent to the mouse, they let hover
    // and clicks reach the tile beneath.
    EXPECT_TRUE(w.ui().node(p.shade)->mouse_transparent);
    EXPECT_TRUE(w.ui().node(p.row)->mouse_transparent);
    const std::vector<std::string> want =
        newest ? std::vector<std::string>{"26.3", "Newest"} : std::vector<std::string>{"26.3"};
    EXPECT_EQ(w.texts_under(p.row), want);
    if (newest) {
      // The pill follows the version label, so it is the last child of the row.
      const NodeId pill = w.ui().children(p.row).back();
      EXPECT_TRUE(w.ui().has_class(pill, "version-tag-pill"));
      EXPECT_TRUE(w.ui().has_class(pill, "version-tag-newest"));
    }
  }
}

TEST_F(VersionTiles, AVersionWithoutAPictureKeepsItsPlaceholderAndStartsNoDecode) {
  // A started background task would take a new id, so an unchanged last id shows that none was
  // started.
  const std::uint64_t before = widgets::completions::last_id();
  const NodeId node = shown_tile("1.20.1", 352, false);
  EXPECT_EQ(widgets::completions::last_id(), before) << "no background task";
  const Parts p = parts(node);
  EXPECT_TRUE(visible(p.placeholder));
  EXPECT_FALSE(has_picture(p.picture));
  EXPECT_EQ(opacity(p.picture), 0);
  EXPECT_TRUE(visible(p.shade));
  EXPECT_EQ(w.texts_under(node), std::vector<std::string>{"1.20.1"});
  EXPECT_TRUE(cache().empty());
}

TEST_F(VersionTiles, ThePictureIsDecodedInTheBackgroundAndASecondTileShowsItAtOnceWithTheFade) {
  const NodeId first = shown_tile("1.21.4", 352, false);
  const Parts a = parts(first);
  EXPECT_FALSE(has_picture(a.picture)) << "nothing decoded on the UI thread";
  EXPECT_TRUE(visible(a.placeholder));
  ASSERT_TRUE(w.world.pulse_until([&] { return has_picture(a.picture); }));
  ASSERT_EQ(cache().count("1.21.4"), 1u);
  EXPECT_FALSE(visible(a.placeholder));
  ASSERT_TRUE(w.settle_motion());
  EXPECT_EQ(opacity(a.picture), 1);

  // The cache is keyed by version alone, so a tile twice as wide as the first finds the same
  // picture.
  const NodeId second = shown_tile("1.21.4", 704, false);
  const Parts b = parts(second);
  EXPECT_TRUE(has_picture(b.picture)) << "from the cache, at once";
  EXPECT_FALSE(visible(b.placeholder));
  EXPECT_EQ(opacity(b.picture), 0) << "the fade starts";
  // One pulse is 16 ms: 8 pulses make 128 ms, and with the 10 below 18 pulses make 288 ms. The
  // fade has to end between those two points.
  w.world.pulses(8);
  EXPECT_GT(opacity(b.picture), 0);
  EXPECT_LT(opacity(b.picture), 1) << "still fading after 128 ms";
  w.world.pulses(10);
  EXPECT_EQ(opacity(b.picture), 1) << "done after 288 ms";
}

// A job that holds the picture thread until the holder goes.
struct HeldPictureThread {
  // Queues a job that blocks until let_go(). The shared flag is captured by copy, so the
  // completion can still set it after this holder is gone.
  explicit HeldPictureThread(dori_ui::ui::Ui& ui) {
    widgets::art_task(
        ui, [until = release.get_future().share()]() -> std::optional<dori_ui::image::Image> {
          until.wait();
          return std::nullopt;
        },
        [done = done](dori_ui::ui::Ui&, std::optional<dori_ui::image::Image>) { *done = true; });
  }
  // Also runs when an assertion ends the test early, so the picture thread is not left blocked for
  // the tests that follow.
  ~HeldPictureThread() { let_go(); }
  void let_go() {
    // A promise takes its value once and throws on a second set_value(). The flag lets the
    // destructor run after an explicit let_go().
    if (!released) release.set_value();
    released = true;
  }
  std::promise<void> release;
  bool released = false;
  std::shared_ptr<bool> done = std::make_shared<bool>(false);
};

TEST_F(VersionTiles, TheDecodesQueueOnThePictureThreadBehindItsEarlierJobs) {
  // Background threads of earlier tests of the process still running are
  // counted before the tiles: in a whole run some outlast this test.
  const std::size_t before = dori::testsupport::threads_named("dori-background");
  // Has to come before the two tiles: the queue runs in order, and only an earlier job can hold
  // their decodes back.
  HeldPictureThread held(w.ui());
  const Parts a = parts(shown_tile("26.3", 352, true));
  const Parts b = parts(shown_tile("26.2", 352, false));
  // No decode of a thread of its own: none is left to end and deliver.
  ASSERT_TRUE(w.world.wait_for([before] { return dori::testsupport::threads_named("dori-background") <= before; }));
  w.world.pulses(3);
  // With the one thread held, pulsing more frames can deliver nothing. A picture here would mean
  // that a decode ran somewhere else.
  EXPECT_FALSE(has_picture(a.picture) || has_picture(b.picture)) << "queued behind the held job";
  EXPECT_TRUE(visible(a.placeholder));
  held.let_go();
  ASSERT_TRUE(w.world.pulse_until([&] { return has_picture(a.picture) && has_picture(b.picture); }));
  EXPECT_TRUE(*held.done) << "the earlier job's completion ran first";
  EXPECT_EQ(cache().size(), 2u);
}

TEST_F(VersionTiles, ATileGoneBeforeItsPictureArrivesLeavesThePictureCached) {
  const NodeId node = shown_tile("26.1", 352, false);
  // No frame has been pulsed since the tile was built, so the delivery finds its node already
  // destroyed. It still has to store the picture for later tiles.
  w.ui().destroy(node);
  ASSERT_TRUE(w.world.settle());
  EXPECT_EQ(cache().count("26.1"), 1u);
}

TEST_F(VersionTiles, AFailedDecodeKeepsTheCachedPictureAndTheTileAsItIs) {
  // A single pixel, unlike any real picture, so the equality check below would notice if the entry
  // had been replaced.
  const auto picture = dori_ui::image::Image::from_argb(1, 1, std::vector<std::uint32_t>{0xFF336699});
  ASSERT_TRUE(picture);
  cache().emplace("26.2", *picture);
  // This version has no picture, so the tile starts no decode of its own that could mix with the
  // delivery made by hand.
  const NodeId node = tile(w.ui(), "1.20.1", 352, false);
  // An empty result stands for a failed decode. It must neither overwrite the entry for "26.2" nor
  // touch the tile.
  delivered(w.ui(), "26.2", std::nullopt, node);
  ASSERT_EQ(cache().count("26.2"), 1u);
  EXPECT_TRUE(cache().at("26.2") == *picture);
  EXPECT_FALSE(has_picture(parts(node).picture));
  EXPECT_TRUE(visible(parts(node).placeholder));
}

// The guard refuses a decode on the UI thread, allowances or not: reduced
// motion only leaves out the fade.
TEST_F(ReducedMotionTiles, ThePictureIsDecodedOnThePictureThreadAndShowsAtFullOpacity) {
  NodeId node;
  {
    // Both guards end with this block, so they cover the building of the tile but not the frames
    // pulsed afterwards.
    const dori::thread::RefuseAllowances strict;
    const auto on_ui = dori::thread::mark_ui_thread();
    node = shown_tile("1.8.9", 352, true);
  }
  const Parts p = parts(node);
  EXPECT_FALSE(has_picture(p.picture)) << "nothing decoded on the UI thread";
  EXPECT_TRUE(visible(p.placeholder));
  ASSERT_TRUE(w.world.pulse_until([&] { return has_picture(p.picture); }));
  EXPECT_EQ(opacity(p.picture), 1) << "no fade";
  EXPECT_FALSE(visible(p.placeholder));
  EXPECT_EQ(cache().count("1.8.9"), 1u);

  const Parts again = parts(shown_tile("1.8.9", 704, false));
  EXPECT_TRUE(has_picture(again.picture)) << "from the cache, at once";
  EXPECT_EQ(opacity(again.picture), 1);
}

TEST_F(ReducedMotionTiles, TheNewestTilePainted) {
  const NodeId node = shown_tile("26.3", 352, true);
  // Without this wait the tile would be painted with its placeholder.
  ASSERT_TRUE(w.world.pulse_until([&] { return has_picture(parts(node).picture); }));
  const dori_ui::ui::Bounds box = w.ui().bounds_in_scene(node);
  const auto window = dori_ui::testing::paint_surface(w.ui(), w.handles.window)->snapshot();
  auto crop = dori_canvas::gfx::Surface::make(static_cast<int>(box.width), static_cast<int>(box.height));
  // Drawing the whole window shifted by the tile's negative origin puts the tile's corner at 0,0,
  // and the small surface cuts off the rest. Nearest sampling keeps the pixels from being blended.
  crop->canvas().draw_image(window, -box.x, -box.y, dori_canvas::gfx::Sampling::Nearest, dori_canvas::gfx::Paint{});
  EXPECT_TRUE(dori_ui::testing::matches_golden(crop->snapshot(), "version_art_tile_newest"));
}

}  // namespace
}  // namespace dori_launcher::screens::version_art
