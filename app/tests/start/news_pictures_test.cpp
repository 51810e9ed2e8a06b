// News pictures from the loopback service: the cache's full rule and the
// editors' remembered pictures, wide pictures narrowed before they are
// kept, covers that fade in also from the cache, square clips, the fill
// and fit of covers and body pictures, and the article with every block
// type described and pictured (DORI_UPDATE_GOLDEN=1 writes them anew).

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dori/launcher/screens/news/news_ui/article.hpp"
#include "dori/launcher/screens/news/news_ui/cover.hpp"
#include "dori/launcher/screens/news/news_ui/pictures.hpp"
#include "dori/testsupport/threads.hpp"
#include "dori/ui/image.hpp"
#include "screens/news/news_ui/news_stage.hpp"
#include "start/describe_fixture.hpp"
#include "start/start_fixture.hpp"
#include "zone_guard.hpp"

namespace dori_launcher::screens::news::news_ui {
namespace {

using dori::testsupport::Reply;
using dori_core::Json;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

// 2025-03-07 12:00 UTC: always a week or more ago.
constexpr std::int64_t kPostedAt = 1'741'348'800'000;

// Gives 32 copies of one character plus ".png", so 'a' to 'f' make names that look like hex
// digests. Each test uses its own letters.
std::string picture_name(char digit) { return std::string(32, digit) + ".png"; }

// A picture of its size as a PNG file: a dusk sky over a dark hill line.
std::string dusk_png(std::uint32_t width, std::uint32_t height) {
  // Row-major, one ARGB word per pixel. Widening to size_t before the product keeps it from being
  // computed in 32 bits.
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const double fy = static_cast<double>(y) / height;
      // The hill line swings between 0.58 and 0.74 of the height, in about one and a half waves
      // across the width.
      const double hill = 0.66 + 0.08 * std::sin(static_cast<double>(x) / width * 9.4);
      const bool sky = fy < hill;
      // Sky rows end at fy 0.74 at the latest, so red peaks near 186 and blue falls no lower than
      // about 90. Every channel thus fits its 8 bits and the shifts below cannot run into each
      // other.
      const auto r = static_cast<std::uint32_t>(sky ? 60 + 170 * fy : 24);
      const auto g = static_cast<std::uint32_t>(sky ? 40 + 60 * fy : 20);
      const auto b = static_cast<std::uint32_t>(sky ? 120 - 40 * fy : 34);
      pixels[static_cast<std::size_t>(y) * width + x] = 0xFF000000u | r << 16 | g << 8 | b;
    }
  }
  const auto png = dori_ui::image::Image::from_argb(width, height, pixels)->encode_png();
  // A PNG holds zero bytes, so the string is built from the iterator pair; a C string constructor
  // would stop at the first zero.
  return std::string(png->begin(), png->end());
}

Picture small_picture() {
  const std::vector<std::uint32_t> pixels(4 * 2, 0xFF336699u);
  return *Picture::from_argb(4, 2, pixels);
}

// Member order matters: the zone guard is in place before the world is built, and the stage, which
// works on world.ui, is destroyed before the app and the world. The picture cache is not a member
// but shared by the whole process, hence the forgetting at both ends, so that a test starts empty
// whatever ran before it.
struct PictureWorld {
  testing::ZoneGuard zone{"UTC0"};
  testing::StartWorld world;
  app::AppPtr app = world.set_up();
  testing::NewsStage stage{world.ui, 800, 1150};

  PictureWorld() { forget_pictures(); }
  ~PictureWorld() {
    // Settling comes before forgetting: a load still under way would otherwise put its picture
    // into the cache after it was emptied, and the next test would find it there.
    EXPECT_TRUE(world.settle());
    forget_pictures();
  }
  Ui& ui() { return world.ui; }
  void serve(const std::string& name, std::string png) {
    // The text reply only carries the bytes; the content type is overwritten afterwards so that
    // the client sees a PNG.
    Reply reply = Reply::text(std::move(png));
    reply.content_type = "image/png";
    world.server.route("GET", "/v1/news/image/" + name, reply);
  }
  // Counts requests on the same path that serve() registers. Zero means the picture never came
  // over the network, one that it was not asked for again.
  std::size_t fetched(const std::string& name) const { return world.server.count("GET", "/v1/news/image/" + name); }
  // The cover's picture view once it is there; null before.
  const dori_ui::node::Node* cover_picture(NodeId box) {
    // The picture is added as the last child, above the backdrop and the watermark. Until then the
    // last child is of another kind and the check on its kind gives null.
    const std::vector<NodeId> parts = ui().children(box);
    const dori_ui::node::Node* last = parts.empty() ? nullptr : ui().node(parts.back());
    return last && last->kind.get<dori_ui::node::ImageViewData>() ? last : nullptr;
  }
};

TEST(NewsPictures, AFullCacheIsEmptiedByTheNextLoadButNotByARememberedPicture) {
  PictureWorld w;
  for (int i = 0; i < 16; ++i) remember_picture("kept-" + std::to_string(i), small_picture());
  EXPECT_EQ(picture_cache().size(), 16u);
  w.serve(picture_name('a'), dusk_png(64, 32));
  const NodeId box = w.stage.show(cover(w.ui(), picture_name('a'), std::nullopt, std::nullopt, 14));
  ASSERT_TRUE(w.world.pulse_until([&] { return w.cover_picture(box) != nullptr; }));
  // The load found 16 entries, emptied the cache and then stored its own picture, so 1 is left
  // rather than 17.
  EXPECT_EQ(picture_cache().size(), 1u);
  EXPECT_NE(picture_cache().find(picture_name('a')), nullptr);

  // Starts at 1 because the loaded picture already holds one place: 15 more make 16 again.
  // Remembering one more then gives 17, as this path adds without emptying.
  for (int i = 1; i < 16; ++i) remember_picture("kept-" + std::to_string(i), small_picture());
  EXPECT_EQ(picture_cache().size(), 16u);
  remember_picture("uploaded", small_picture());
  EXPECT_EQ(picture_cache().size(), 17u);
  EXPECT_EQ(w.fetched(picture_name('a')), 1u);
}

// The feed asks for every card's cover at once: a few threads fetch them in
// turn, however many there are (a thread each before, 200 of them on a
// large feed, and the UI thread waited behind them on the heap's lock).
TEST(NewsPictures, FortyCoversAskedAtOnceAreFetchedByAFewThreads) {
  PictureWorld w;
  // Work from starting up must be over before the threads are counted, or the baseline would
  // include threads that are about to end.
  ASSERT_TRUE(w.world.settle());
  struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
  };
  // Shared, because the route handlers keep copies and the server inside w outlives this local.
  const auto gate = std::make_shared<Gate>();
  const std::string png = dusk_png(64, 32);
  constexpr int kCovers = 40;
  std::vector<std::string> names;
  for (int i = 0; i < kCovers; ++i) {
    // 32 hex digits and the terminating zero. Numbers 1 to 40 give 40 different names, the last
    // ending in 28, so no cover can be answered by another one's picture.
    char hex[33];
    std::snprintf(hex, sizeof hex, "%032x", i + 1);
    names.push_back(std::string(hex) + ".png");
    w.world.server.route("GET", "/v1/news/image/" + names.back(), [gate, png](const dori::testsupport::RecordedRequest&) {
      std::unique_lock lock(gate->mutex);
      // The predicate lets a handler that arrives after the opening pass straight through, which
      // the later covers rely on.
      gate->opened.wait(lock, [&] { return gate->open; });
      Reply reply = Reply::text(png);
      reply.content_type = "image/png";
      return reply;
    });
  }
  w.world.server.clear_log();
  const std::size_t before = dori::testsupport::thread_count();
  std::vector<NodeId> boxes;
  // Building a cover is enough to start its load; it need not be on the stage yet.
  for (const std::string& name : names) boxes.push_back(cover(w.ui(), name, std::nullopt, std::nullopt, 14));
  w.stage.show(w.ui().vbox(boxes, 0));
  // Every fetch waits for the gate: the threads asked for are all there.
  ASSERT_TRUE(dori::testsupport::eventually([&] { return w.world.server.requests().size() >= kPictureLoaders; }));
  EXPECT_LE(dori::testsupport::thread_count(), before + kPictureLoaders);
  EXPECT_LE(loader_threads(), kPictureLoaders);
  {
    // The flag changes under the mutex, so a handler cannot check it, miss the notification and
    // then sleep for good.
    const std::lock_guard lock(gate->mutex);
    gate->open = true;
  }
  gate->opened.notify_all();
  ASSERT_TRUE(w.world.pulse_until([&] {
    for (const NodeId box : boxes) {
      if (!w.cover_picture(box)) return false;
    }
    return true;
  })) << "every cover comes";
}

TEST(NewsPictures, AWidePictureIsKeptNarrowedTo1280AndAPictureLeftBehindIsKeptToo) {
  PictureWorld w;
  w.serve(picture_name('b'), dusk_png(2560, 1440));
  const NodeId box = cover(w.ui(), picture_name('b'), std::nullopt, std::nullopt, 14);
  // The box is gone before its picture arrives. The load must still finish without touching the
  // destroyed node, and its result must reach the cache.
  w.ui().destroy(box);  // its completion runs on this thread, after this
  ASSERT_TRUE(w.world.settle());
  const Picture* kept = picture_cache().find(picture_name('b'));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->width(), 1280);
  EXPECT_EQ(kept->height(), 720);
  EXPECT_EQ(kept->frames().size(), 1u);
}

TEST(NewsPictures, AnyPictureOfTheBoundComesAndOthersDoNot) {
  PictureWorld w;
  // The bound is 4096 pixels on either side, inclusive: one more in width or in height is refused,
  // as are bytes that are no picture.
  const struct {
    std::string bytes;
    bool comes;
  } cases[] = {
      {dusk_png(4096, 8), true},
      {dusk_png(4097, 8), false},
      {dusk_png(8, 4097), false},
      {"not a picture", false},
  };
  for (const auto& c : cases) {
    const std::optional<Picture> picture =
        decode_picture({reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()});
    EXPECT_EQ(picture.has_value(), c.comes) << c.bytes.size();
    if (picture) {
      // Only the 4096 by 8 case gets here. Its height would scale to 2.5, so just the width is
      // checked.
      EXPECT_EQ(picture->width(), 1280);
    }
  }
}

TEST(NewsPictures, ACachedCoverStillFadesInOver260Milliseconds) {
  PictureWorld w;
  remember_picture(picture_name('c'), small_picture());
  const NodeId box = w.stage.show(cover(w.ui(), picture_name('c'), "#3a7bd5", std::nullopt, 22));
  const dori_ui::node::Node* view = w.cover_picture(box);
  ASSERT_NE(view, nullptr) << "there at once, from the cache";
  EXPECT_EQ(view->opacity, 0);
  EXPECT_FALSE(view->managed);
  int pulses = 0;
  // The node is looked up anew on each turn, and the cap of 100 ends the loop if the fade never
  // completes. 260 / 16 is 16.25, so about 17 pulses are expected.
  while (w.cover_picture(box)->opacity < 1.0 && pulses < 100) {
    w.world.pulse();
    ++pulses;
  }
  EXPECT_EQ(w.cover_picture(box)->opacity, 1.0);
  EXPECT_GE(pulses, 15) << "260 ms at 16 ms a pulse";
  EXPECT_LE(pulses, 18);
  EXPECT_EQ(w.fetched(picture_name('c')), 0u);
}

TEST(NewsPictures, TheCoverClipHasTheRadiusForCorners) {
  PictureWorld w;
  for (const double radius : {0.0, 14.0, 20.0}) {
    const NodeId box = w.stage.show(cover(w.ui(), std::nullopt, std::nullopt, std::nullopt, radius));
    const dori_ui::node::Rectangle* shape = w.stage.clip_of(box);
    ASSERT_NE(shape, nullptr);
    // An arc size is the full diameter of the corner: radius 14 gives 28, and 0 leaves square
    // corners.
    EXPECT_EQ(shape->arc_width, 2 * radius);
    EXPECT_EQ(shape->arc_height, 2 * radius);
    EXPECT_EQ(shape->width, 800) << "it follows the cover";
  }
}

TEST(NewsPictures, TheCoverFillKeepsThePictureCentreAtTheBoxAspect) {
  PictureWorld w;
  // The scale is the larger of the two side ratios. For 400 by 240 over 64 by 32 these are 6.25
  // and 7.5, so 7.5 wins: 400 / 7.5 = 53.33 picture pixels are visible across, starting at (64 -
  // 53.33) / 2 = 5.33, with the full height of 32. The last case crops top and bottom instead:
  // scale 10 shows 32 of 64 rows, from row 16.
  const struct {
    double box_w, box_h;
    std::uint32_t pic_w, pic_h;
    dori_ui::node::Viewport viewport;
  } cases[] = {
      {400, 240, 64, 32, {(64 - 400.0 / 7.5) / 2, 0, 400.0 / 7.5, 32}},
      {200, 400, 64, 32, {24, 0, 16, 32}},
      {64, 32, 64, 32, {0, 0, 64, 32}},
      {320, 320, 32, 64, {0, 16, 32, 32}},
  };
  for (const auto& c : cases) {
    const NodeId view = w.ui().image_view(std::nullopt);
    const std::vector<std::uint32_t> pixels(static_cast<std::size_t>(c.pic_w) * c.pic_h, 0xFF808080u);
    w.ui().set_image(view, Picture::from_argb(c.pic_w, c.pic_h, pixels));
    w.ui().set_managed(view, false);
    const NodeId box = w.ui().stack_pane({view});
    // Preferred and maximum size together hold the box at the case's size, so that the wider stage
    // does not stretch it.
    w.ui().set_max_size(box, c.box_w, c.box_h);
    w.ui().set_pref_size(box, c.box_w, c.box_h);
    w.stage.show(box);
    fill_cover_picture(w.ui(), box, view);
    const dori_ui::node::Node* n = w.ui().node(view);
    const auto* data = n->kind.get<dori_ui::node::ImageViewData>();
    ASSERT_TRUE(data->viewport) << c.box_w;
    EXPECT_NEAR(data->viewport->x, c.viewport.x, 1e-9) << c.box_w;
    EXPECT_NEAR(data->viewport->y, c.viewport.y, 1e-9) << c.box_w;
    EXPECT_NEAR(data->viewport->width, c.viewport.width, 1e-9) << c.box_w;
    EXPECT_NEAR(data->viewport->height, c.viewport.height, 1e-9) << c.box_w;
    // The viewport has the box's aspect, so fitting it to both box sides fills the box without
    // distortion.
    EXPECT_EQ(data->fit_width, c.box_w);
    EXPECT_EQ(data->fit_height, c.box_h);
    EXPECT_EQ(n->layout_x, 0);
    EXPECT_EQ(n->layout_y, 0);
  }
  // A box of no size, or a view without a picture, only takes the fit.
  const NodeId bare = w.ui().image_view(std::nullopt);
  const NodeId empty_box = w.ui().stack_pane({});
  fill_cover_picture(w.ui(), empty_box, bare);
  EXPECT_FALSE(w.ui().node(bare)->kind.get<dori_ui::node::ImageViewData>()->viewport);
  // The view was never made a child of the box, so each is destroyed by itself.
  w.ui().destroy(bare);
  w.ui().destroy(empty_box);
}

TEST(NewsPictures, ABodyPictureTakesItsFrameWidthLessTwoAndTheHeightThatGives) {
  PictureWorld w;
  w.serve(picture_name('d'), dusk_png(64, 32));
  const NodeId view = w.stage.show(article(w.ui(), Json{{"blocks", {{{"type", "image"}, {"image", picture_name('d')}}}}}));
  // Down from the article: its second child, the body in that, the first block, and the frame
  // inside the block.
  const NodeId frame = w.stage.child(w.stage.child(w.stage.child(w.stage.child(view, 1), 1), 0), 0);
  const NodeId picture = w.stage.child(frame, 0);
  ASSERT_TRUE(w.world.pulse_until([&] {
    const auto* data = w.ui().node(picture)->kind.get<dori_ui::node::ImageViewData>();
    return data && data->image;
  }));
  w.ui().layout();
  // Read afresh on each call, since the clip changes with the layout after the window is resized.
  const auto clip = [&] { return *w.stage.clip_of(picture); };
  EXPECT_EQ(w.ui().node(frame)->width, 744);
  EXPECT_EQ(w.ui().node(picture)->kind.get<dori_ui::node::ImageViewData>()->fit_width, 742);
  // 742 wide at the picture's 2 to 1 gives 371. After the resize below, 400 less two is 398, which
  // gives 199.
  EXPECT_EQ(w.ui().node(frame)->height, 371);
  EXPECT_EQ(clip().width, 742);
  EXPECT_EQ(clip().height, 371);

  w.ui().set_window_size(w.stage.window, 416, 1150);  // the column 416 wide, 400 inside
  w.ui().layout();
  EXPECT_EQ(w.ui().node(frame)->width, 400);
  EXPECT_EQ(clip().width, 398);
  EXPECT_EQ(clip().height, 199);
  EXPECT_EQ(w.ui().node(frame)->min_height, 199);
}

TEST(NewsPictures, AnArticleWithEveryBlockType) {
  PictureWorld w;
  w.serve(picture_name('e'), dusk_png(640, 360));
  // At 1600 wide the cover also goes through the narrowing to 1280, while the 640 wide body
  // picture stays under that limit.
  w.serve(picture_name('f'), dusk_png(1600, 900));
  const Json post = Json::parse(R"({
    "id": "spring", "published": true, "publishedAt": )" + std::to_string(kPostedAt) + R"(,
    "author": "Mia", "tag": "Update", "accent": "#3a7bd5", "cover": ")" + picture_name('f') + R"(",
    "title": "The spring drop is live",
    "summary": "Twelve new capes, a calmer Home and faster starts.",
    "blocks": [
      {"type": "heading", "text": "What's new"},
      {"type": "text", "text": "Capes now **shimmer** in *daylight*; run `/dori capes` or read [the notes](https://example.com/notes)."},
      {"type": "image", "image": ")" + picture_name('e') + R"(", "caption": "The new spawn at dusk"},
      {"type": "callout", "style": "warning", "text": "Restart the launcher once after updating."},
      {"type": "list", "items": ["Twelve capes", "A quieter **Home**", 4]},
      {"type": "divider"},
      {"type": "button", "text": "Open the store", "url": "https://example.com/store"},
      {"type": "Heading", "text": "skipped"}
    ]})");
  const NodeId view = w.stage.show(article(w.ui(), post));
  ASSERT_TRUE(w.world.settle());
  // Fades must have run out before the description and the painting, or both would depend on how
  // far the pictures had faded in.
  ASSERT_TRUE(w.world.pulse_until([&] { return !testing::any_finite_motion(w.ui()); }));
  w.ui().layout();
  const NodeId body = w.stage.child(w.stage.child(view, 1), 1);
  // Eight blocks go in and seven come out: type names are matched by case, so "Heading" is dropped
  // without disturbing the others.
  EXPECT_EQ(w.ui().children(body).size(), 7u);
  EXPECT_EQ(w.ui().children(w.stage.child(view, 0)).size(), 3u) << "backdrop, watermark, picture";
  testing::expect_description(testing::describe_subtree(w.ui(), view), "news_article");
  EXPECT_TRUE(dori_ui::testing::matches_golden(w.stage.paint(), "news_article_x1"));
}

}  // namespace
}  // namespace dori_launcher::screens::news::news_ui
