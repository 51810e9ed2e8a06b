/*
 * Exercises the launcher's picture and font resources: fitting to a box, cache keys and budget,
 * embedded assets, files on disk, and image views filled in the background. The synchronous tests
 * call `image` or `file` and then read the cache through `cached` and `cache_use`. The view tests
 * go through `file_into` or `file_into_or`, whose results reach the view and the cache only when
 * `run_until` runs the Ui's posted tasks on the test's own thread. Most pictures are single-colour
 * PNGs written to a temporary folder, so one pixel is enough to tell which version of a file is
 * shown.
 */
#include "dori/launcher/common/res.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dori/canvas/font/font.hpp"
#include "dori/launcher/widgets/art_task.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::res {
namespace {

using dori_ui::image::Image;

// A picture of one colour, opaque red unless told otherwise. The cast makes the multiplication run
// in `size_t` rather than in 32 bits. The result of `from_argb` is dereferenced unchecked, so
// callers pass sizes it accepts.
Image picture(std::uint32_t width, std::uint32_t height, std::uint32_t argb = 0xFFFF0000u) {
  const std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, argb);
  return *Image::from_argb(width, height, pixels);
}

// Replaces any file already at the path. The stream is a temporary that closes at the end of its
// statement, so the whole PNG is written before a caller changes the file's time or reads it back.
void write_png(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height, std::uint32_t argb) {
  const auto png = picture(width, height, argb).encode_png();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png->data()),
                                              static_cast<std::streamsize>(png->size()));
}

// Each test starts from an empty cache; the cache is the thread's.
struct Res : ::testing::Test {
  Res() { clear_cache(); }
  // Clearing afterwards as well keeps these pictures out of tests on the same thread that do not
  // use this fixture.
  ~Res() override { clear_cache(); }
};

TEST_F(Res, FitsToTheBoxKeepingTheAspectUpAndDown) {
  struct Case {
    std::uint32_t width, height;
    double box_width, box_height;
    double fitted_width, fitted_height;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The smaller of the two ratios decides. For 1000x500 in 100x100 they are 0.1 and 0.2, so 0.1
  // gives 100x50; for 1000x1 in 10x10, 0.01 would give a height of 0.01, which is raised to 1.
  const Case cases[] = {
      {1000, 500, 100, 100, 100, 50},
      {10, 10, 100, 100, 100, 100},  // scaled up too
      {1000, 1, 10, 10, 10, 1},      // never below one pixel
      {500, 1000, 64, 64, 32, 64},
      {3, 2, 5, 5, 5, 3},            // 3.33 rounds down
      {2, 3, 100, 5, 3, 5},          // 3.33 by the height
      {4, 3, 6, 100, 6, 5},          // 4.5 rounds half away from zero
      {100, 100, 50, nan, 50, 50},   // no height ratio: the width's
  };
  for (const Case& c : cases) {
    const Image fitted = fit_image(picture(c.width, c.height), c.box_width, c.box_height);
    EXPECT_EQ(fitted.width(), c.fitted_width) << c.width << "x" << c.height << " in " << c.box_width;
    EXPECT_EQ(fitted.height(), c.fitted_height) << c.width << "x" << c.height << " in " << c.box_width;
  }
}

TEST_F(Res, AnEmptyPictureIsReturnedAsItIs) {
  const Image empty = Image::from_frames({});
  EXPECT_EQ(fit_image(empty, 100, 100), empty);
}

TEST_F(Res, FittingKeepsTheColoursOfALargePicture) {
  // A picture shrunk by 64 keeps its colour: no aliasing into black seams.
  const Image fitted = fit_image(picture(1024, 1024, 0xFF3366CCu), 16, 16);
  // The comparison is exact, so a drift of one step in any channel, alpha included, fails.
  for (const std::uint32_t p : fitted.to_argb()) EXPECT_EQ(p, 0xFF3366CCu);
}

TEST_F(Res, KeysHoldTheNameOrPathTimeAndBoxInShortNumbers) {
  EXPECT_EQ(image_key("logo.png", 64, 64), "res:logo.png@64x64");
  EXPECT_EQ(image_key("logo.png", 64.5, 64), "res:logo.png@64.5x64");
  // Numbers appear in their shortest form: 0.1 without trailing digits, 1e21 with an exponent, and
  // whole sizes without a decimal point.
  EXPECT_EQ(image_key("icons/star.png", 0.1, 1e21), "res:icons/star.png@0.1x1e+21");
  // A file whose time cannot be had still gets a key, with `none` where the time would stand.
  EXPECT_EQ(file_key("/no/such/picture.png", 40, 40), "file:/no/such/picture.png#none@40x40");

  dori::testsupport::TempDir dir;
  const std::filesystem::path file = dir.path() / "a.png";
  write_png(file, 2, 2, 0xFF00FF00u);
  const std::string before = file_key(file, 40, 40);
  // `rfind` with position 0 can match only at the start, which makes it a prefix test. The rest of
  // the key depends on the file's time and is not spelled out.
  EXPECT_EQ(before.rfind("file:" + file.string() + "#", 0), 0u);
  EXPECT_EQ(before.find("none"), std::string::npos);
  // The time is moved forward by hand because two writes in quick succession may get the same
  // timestamp, which would leave the key unchanged.
  std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(3));
  EXPECT_NE(file_key(file, 40, 40), before);
}

TEST_F(Res, EmbeddedPicturesByExactNameAtTheirSizes) {
  struct Case {
    const char* name;
    double width, height;
  };
  const Case cases[] = {
      {"logo.png", 500, 500},        {"logo-dev.png", 500, 500},   {"logo-256.png", 256, 256},
      {"logo-dev-256.png", 256, 256}, {"badge_og.png", 512, 256},
      {"badges/og.png", 512, 256},   {"badges/dori.png", 128, 128}, {"dori-coin.png", 96, 96},
      {"icons/star.png", 1024, 1024}, {"icons/book.png", 1024, 1024}, {"icons/sword.png", 1024, 1024},
      {"icons/flame.png", 1024, 1024}, {"icons/anvil.png", 1024, 1024}, {"icons/skull.png", 1024, 1024},
      {"icons/shield.png", 1024, 1024}, {"icons/potion.png", 1024, 1024}, {"icons/diamond.png", 1024, 1024},
      {"icons/compass.png", 1024, 1024},
  };
  for (const Case& c : cases) {
    const auto bytes = asset_bytes(c.name);
    // Has to be an ASSERT: the next step dereferences the bytes, which is undefined for an empty
    // result.
    ASSERT_TRUE(bytes) << c.name;
    const auto decoded = dori_ui::image::decode(*bytes, dori_canvas::codec::kOwnPicture);
    ASSERT_TRUE(decoded) << c.name;
    EXPECT_EQ(decoded->width(), c.width) << c.name;
    EXPECT_EQ(decoded->height(), c.height) << c.name;
  }
  // Near misses of real names: other case, no extension, no folder, nothing at all, a leading
  // slash. None is normalised into a match.
  for (const char* name : {"Logo.png", "logo", "star.png", "icons/Star.png", "", "/logo.png"}) {
    EXPECT_FALSE(asset_bytes(name)) << name;
    EXPECT_FALSE(image(name, 64, 64)) << name;
  }
  // The decodes above went through `asset_bytes` and `decode` directly, so they add no entries
  // either.
  EXPECT_EQ(cache_use().entries, 0u);  // misses are not cached
}

TEST_F(Res, EachBoxIsAnEntryAndAHitIsTheSamePicture) {
  const std::optional<Image> first = image("logo.png", 64, 64);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->width(), 64);
  EXPECT_EQ(image("logo.png", 64, 64), first);
  const std::optional<Image> wider = image("logo.png", 64.5, 64);
  ASSERT_TRUE(wider);
  // Both pictures are 64x64: for the 500x500 logo in 64.5x64 the height ratio 0.128 is the smaller
  // one. The difference seen here is therefore not one of size; the second box made a picture of
  // its own.
  EXPECT_NE(wider, first);
  EXPECT_EQ(cache_use().entries, 2u);
  // Four bytes a pixel: 16,384 for each picture, 32,768 together.
  EXPECT_EQ(cache_use().bytes, 2u * 64 * 64 * 4);
  EXPECT_TRUE(cached("res:logo.png@64.5x64"));
}

TEST_F(Res, TheBudgetEmptiesTheWholeCacheBeforeAnInsertionThatWouldPassIt) {
  dori::testsupport::TempDir dir;
  const std::filesystem::path file = dir.path() / "dot.png";
  write_png(file, 1, 1, 0xFFFFFFFFu);
  // 159 small entries, then the 160th: all stay.
  for (int i = 1; i <= 160; ++i) ASSERT_TRUE(res::file(file, i, i)) << i;
  // Together they take 4 x (1² + 2² + ... + 160²) = 5,512,640 bytes, far below 24 MiB, so what
  // empties the cache next is the number of entries and not their size.
  EXPECT_EQ(cache_use().entries, 160u);
  // 160 entries held: the next insertion starts afresh.
  ASSERT_TRUE(res::file(file, 161, 161));
  EXPECT_EQ(cache_use().entries, 1u);
  EXPECT_TRUE(cached(file_key(file, 161, 161)));
  // The newest picture is the only one left: the cache is dropped as a whole, not trimmed by its
  // oldest entry.
  EXPECT_FALSE(cached(file_key(file, 1, 1)));

  // An entry that alone passes 24 MiB (2600 x 2600 x 4) empties the cache,
  // is inserted, and leaves the counter above the budget until the next one.
  ASSERT_TRUE(res::file(file, 2600, 2600));
  EXPECT_EQ(cache_use().entries, 1u);
  // 27,040,000 bytes against a budget of 25,165,824.
  EXPECT_EQ(cache_use().bytes, 2600ull * 2600 * 4);
  ASSERT_TRUE(res::file(file, 3, 3));
  EXPECT_EQ(cache_use().entries, 1u);
  // 3 x 3 x 4: the counter starts again from zero when the cache is emptied, so the large picture
  // no longer weighs on it.
  EXPECT_EQ(cache_use().bytes, 36u);

  // Just within the budget is kept.
  clear_cache();
  // The 2x3 shape matches the box of 2048x3072 exactly, at a ratio of 1024 both ways. The square
  // dot would fit to 2048x2048 and stay well under the budget.
  const std::filesystem::path tall = dir.path() / "tall.png";
  write_png(tall, 2, 3, 0xFFFFFFFFu);
  ASSERT_TRUE(res::file(tall, 2048, 3072));  // exactly 24 MiB
  EXPECT_EQ(cache_use().entries, 1u);
  ASSERT_TRUE(res::file(file, 1, 1));  // four bytes over
  // One entry, not two: the tall picture was dropped to make room for the dot.
  EXPECT_EQ(cache_use().entries, 1u);
}

TEST_F(Res, ARewrittenFileIsDecodedAgainAndAnUnreadableOneGivesNone) {
  dori::testsupport::TempDir dir;
  const std::filesystem::path file = dir.path() / "p.png";
  write_png(file, 4, 2, 0xFF0000FFu);
  const std::optional<Image> old = res::file(file, 8, 8);
  ASSERT_TRUE(old);
  EXPECT_EQ(old->width(), 8);
  EXPECT_EQ(old->height(), 4);
  write_png(file, 2, 4, 0xFF0000FFu);
  // Without a new time the key would stay the same and the cached 8x4 picture would be returned
  // again.
  std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(2));
  const std::optional<Image> fresh = res::file(file, 8, 8);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->width(), 4);
  EXPECT_EQ(fresh->height(), 8);

  std::ofstream(dir.path() / "bad.png") << "not a picture";
  EXPECT_FALSE(res::file(dir.path() / "bad.png", 8, 8));
  EXPECT_FALSE(res::file(dir.path() / "missing.png", 8, 8));
  // A rewritten file gets a new key and its old entry stays until the cache is emptied. The two
  // failed reads add nothing.
  EXPECT_EQ(cache_use().entries, 2u);  // the two versions of p.png
}

TEST_F(Res, ALinkAFifoOrAHugeFileInThePicturesPlaceGivesNone) {
  dori::testsupport::TempDir dir;
  // The target is a valid PNG that would decode by itself, so only the link can be the reason for
  // the refusal.
  write_png(dir.path() / "elsewhere.png", 4, 4, 0xFF0000FFu);
  std::filesystem::create_symlink(dir.path() / "elsewhere.png", dir.path() / "linked.png");
  EXPECT_FALSE(res::file(dir.path() / "linked.png", 8, 8)) << "a link's target is not read";
  {
    std::ofstream huge(dir.path() / "huge.png", std::ios::binary);
  }
  std::filesystem::resize_file(dir.path() / "huge.png", 1ull << 30);
  EXPECT_FALSE(res::file(dir.path() / "huge.png", 8, 8)) << "a sparse 1 GiB file is refused before reading";
  // Opening a FIFO for reading normally blocks until a writer comes, and none ever does here; a
  // plain open would hang the test.
  ASSERT_EQ(::mkfifo((dir.path() / "pipe.png").c_str(), 0600), 0);
  EXPECT_FALSE(res::file(dir.path() / "pipe.png", 8, 8)) << "returns at once";
}

// Runs the Ui's posted tasks until `done` holds (a generous deadline).
template <class F>
bool run_until(dori_ui::ui::Ui& ui, F done) {
  // `done` is checked before any task runs, so a condition that already holds returns without
  // touching the Ui. The deadline turns a lost job into a failure instead of a hang.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    ui.run_posted_tasks();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// A new image view that shows the file in a box of w x h.
dori_ui::node::NodeId view_of_file(dori_ui::ui::Ui& ui, const std::filesystem::path& file, double w, double h) {
  // The view starts without a picture, so whatever it shows later came from `file_into`.
  const dori_ui::node::NodeId view = ui.image_view(std::nullopt);
  file_into(ui, view, file, w, h);
  return view;
}

TEST_F(Res, FileIntoShowsThePictureOnceDecodedAndFromTheCacheAtOnce) {
  dori::testsupport::TempDir dir;
  const std::filesystem::path file = dir.path() / "p.png";
  write_png(file, 20, 10, 0xFF112233u);
  dori_ui::ui::Ui ui;
  const dori_ui::node::NodeId view = view_of_file(ui, file, 10, 10);
  const auto shown = [&] {
    const auto* data = ui.node(view)->kind.get<dori_ui::node::ImageViewData>();
    return data && data->image.has_value();
  };
  ASSERT_TRUE(run_until(ui, shown));
  EXPECT_EQ(ui.node(view)->kind.get<dori_ui::node::ImageViewData>()->image->width(), 10);
  EXPECT_TRUE(cached(file_key(file, 10, 10)));

  const dori_ui::node::NodeId second = view_of_file(ui, file, 10, 10);
  // No posted task has run since the view was made, so the picture was set inside `file_into`
  // itself.
  EXPECT_TRUE(ui.node(second)->kind.get<dori_ui::node::ImageViewData>()->image);  // no job needed

  // A node removed before its picture arrives: nothing is shown, but the
  // picture is cached.
  const dori_ui::node::NodeId gone = view_of_file(ui, file, 12, 12);
  // The 12x12 box has a key of its own, so this view needs a job. It is destroyed before any
  // posted task runs, which makes the result arrive for a node that is gone.
  ui.destroy(gone);
  ASSERT_TRUE(run_until(ui, [&] { return cached(file_key(file, 12, 12)); }));
  EXPECT_FALSE(ui.live(gone));
}

// The first pixel a view shows; 0 for none.
std::uint32_t first_pixel(const dori_ui::ui::Ui& ui, dori_ui::node::NodeId view) {
  const auto& image = ui.node(view)->kind.get<dori_ui::node::ImageViewData>()->image;
  return image ? image->to_argb().front() : 0;
}

// Waits until every picture job queued before it has come back: the
// picture thread runs its jobs one after another.
bool picture_jobs_done(dori_ui::ui::Ui& ui) {
  // Shared with the callback, which may still run after `run_until` has given up and this function
  // has returned; a reference to a local would dangle.
  auto done = std::make_shared<bool>(false);
  widgets::art_task(
      ui, [] { return std::optional<Image>(); }, [done](dori_ui::ui::Ui&, std::optional<Image>) { *done = true; });
  return run_until(ui, [&] { return *done; });
}

TEST_F(Res, FileIntoShowsWhatWasLastReadAtOnceAndReadsAChangedFileAgainOffTheUiThread) {
  dori::testsupport::TempDir dir;
  const std::filesystem::path file = dir.path() / "p.png";
  write_png(file, 10, 10, 0xFF112233u);
  dori_ui::ui::Ui ui;
  const dori_ui::node::NodeId first = view_of_file(ui, file, 10, 10);
  EXPECT_EQ(first_pixel(ui, first), 0u) << "nothing of the file is read on this thread";
  ASSERT_TRUE(run_until(ui, [&] { return first_pixel(ui, first) == 0xFF112233u; }));

  // Rewritten: the picture read last shows at once, the new one once read.
  write_png(file, 10, 10, 0xFF445566u);
  std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(2));
  const dori_ui::node::NodeId second = view_of_file(ui, file, 10, 10);
  // The old picture appears although the file's time, and with it the key, has changed: what was
  // last read is found without looking at the file.
  EXPECT_EQ(first_pixel(ui, second), 0xFF112233u);
  ASSERT_TRUE(run_until(ui, [&] { return first_pixel(ui, second) == 0xFF445566u; }));
  EXPECT_TRUE(cached(file_key(file, 10, 10)));

  // Unchanged: shown at once, and the check after it changes nothing.
  const dori_ui::node::NodeId third = view_of_file(ui, file, 10, 10);
  EXPECT_EQ(first_pixel(ui, third), 0xFF445566u);
  // Waiting for the view's colour would prove nothing, since it is already right. This waits until
  // the check of the file has come back, so that a wrong change would show.
  ASSERT_TRUE(picture_jobs_done(ui));
  EXPECT_EQ(first_pixel(ui, third), 0xFF445566u);
}

TEST_F(Res, AFileThatGivesNoPictureShowsWhatStandsInForItAtOnceOnceKnown) {
  dori::testsupport::TempDir dir;
  const std::filesystem::path missing = dir.path() / "missing.png";
  dori_ui::ui::Ui ui;
  int stood_in = 0;
  // Counts the calls across all views below. Each view should add exactly one, whether the file is
  // found missing by the picture thread or was known to be missing beforehand.
  const NoPicture count = [&](dori_ui::ui::Ui&, dori_ui::node::NodeId) { ++stood_in; };
  file_into_or(ui, ui.image_view(std::nullopt), missing, 10, 10, count);
  EXPECT_EQ(stood_in, 0) << "not known before the picture thread looked";
  ASSERT_TRUE(run_until(ui, [&] { return stood_in == 1; }));
  file_into_or(ui, ui.image_view(std::nullopt), missing, 10, 10, count);
  EXPECT_EQ(stood_in, 2) << "known missing: at once";
  ASSERT_TRUE(picture_jobs_done(ui));
  EXPECT_EQ(stood_in, 2) << "still missing: not again";

  // The file appears: the view that stood in takes its picture.
  write_png(missing, 10, 10, 0xFF778899u);
  const dori_ui::node::NodeId found = ui.image_view(std::nullopt);
  file_into_or(ui, found, missing, 10, 10, count);
  EXPECT_EQ(stood_in, 3);
  ASSERT_TRUE(run_until(ui, [&] { return first_pixel(ui, found) == 0xFF778899u; }));

  // A named fallback picture stands in the same way.
  const dori_ui::node::NodeId fallback = ui.image_view(std::nullopt);
  file_into(ui, fallback, dir.path() / "none.png", 10, 10, "logo.png");
  const auto shown = [&](dori_ui::node::NodeId view) {
    return ui.node(view)->kind.get<dori_ui::node::ImageViewData>()->image.has_value();
  };
  // The first view has to wait, as the file is not yet known to be missing; the second one gets
  // the logo inside the call.
  ASSERT_TRUE(run_until(ui, [&] { return shown(fallback); }));
  const dori_ui::node::NodeId again = ui.image_view(std::nullopt);
  file_into(ui, again, dir.path() / "none.png", 10, 10, "logo.png");
  EXPECT_TRUE(shown(again));
}

}  // namespace
}  // namespace dori_launcher::res

namespace dori_launcher::res {
namespace {

TEST(ResFonts, ThePrivateFamiliesDrawTheirFaces) {
  register_fonts();
  // Registration must be repeatable, as the faces are looked up only after both calls.
  register_fonts();  // a second call finds it done
  const std::pair<const char*, const char*> cases[] = {
      {"dori-ns-1", "Sora"},          {"dori-ns-2", "Space Grotesk"}, {"dori-ns-3", "Poppins"},
      {"dori-ns-4", "IBM Plex Sans"}, {"dori-ns-5", "JetBrains Mono"}, {"dori-ns-6", "Audiowide"},
      {"dori-ns-7", "Inter"},
  };
  for (const auto& [family, face] : cases) {
    // The face's own name is compared, not just that something was resolved, so a substitute font
    // under a private family name would fail.
    const dori_canvas::font::SizedFont font = dori_canvas::font::resolve_typeface({family, 13, false});
    // Cut from a variable font, the Space Grotesk file still names itself
    // "Space Grotesk Light": the family's start is what counts.
    EXPECT_EQ(font.typeface.family().rfind(face, 0), 0u) << family << ": " << font.typeface.family();
  }
}

}  // namespace
}  // namespace dori_launcher::res
