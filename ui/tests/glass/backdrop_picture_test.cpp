/*
 * Checks how a backdrop picture is loaded: load_picture takes a waker, a path and a size to cover,
 * and its result comes back as a task that the Ui runs. A missing, broken or oversized picture
 * yields no image. Each load gets a fresh Ui, whose tasks are staged and then run. The size test
 * also measures peak memory, to show that an oversized picture is refused before its pixels are
 * held.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "dori/testsupport/large_pictures.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/glass/backdrop.hpp"
#include "dori/ui/ui/ui.hpp"
#include "memory_peak.hpp"

namespace dori_ui::glass::backdrop {
namespace {

TEST(BackdropPicture, EveryPathPostsOneTaskWithThePictureOrNone) {
  dori::testsupport::TempDir dir;
  const std::filesystem::path png = dir.path() / "wall.png";
  {
    // All four pixels share one opaque colour and PNG is lossless, so the decoded picture and a
    // pixel of the scaled sample can be compared exactly.
    const auto bytes = image::Image::from_argb(2, 2, std::vector<std::uint32_t>(4, 0xFF336699))->encode_png();
    std::ofstream(png, std::ios::binary).write(reinterpret_cast<const char*>(bytes->data()),
                                                static_cast<std::streamsize>(bytes->size()));
    std::ofstream(dir.path() / "junk.png") << "no picture";
  }
  const struct {
    std::filesystem::path path;
    bool picture;
  } cases[] = {{png, true}, {dir.path() / "missing.png", false}, {dir.path() / "junk.png", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    ui::Ui ui;
    std::vector<std::pair<std::filesystem::path, bool>> applied;
    load_picture(ui.waker(), c.path, {1280, 800}, [&](ui::Ui&, LoadedPicture loaded) {
      applied.emplace_back(loaded.path, loaded.image.has_value());
      if (loaded.image) {
        EXPECT_EQ(loaded.image->to_argb(), std::vector<std::uint32_t>(4, 0xFF336699));
        EXPECT_EQ(loaded.sample.width, 640u);
        EXPECT_EQ(loaded.sample.height, 640u);
        EXPECT_EQ(loaded.sample.pixels.size(), 640u * 640u);
        EXPECT_EQ(loaded.sample.pixels[320 * 640 + 320], 0xFF336699u) << "drawn, not darkened";
      }
    });
    // Nothing waits between this check and the run below, so the task must already be posted when
    // load_picture returns.
    EXPECT_TRUE(applied.empty()) << "on the UI thread only";
    ui.stage_posted_tasks();
    ui.run_posted_tasks();
    EXPECT_EQ(applied, (std::vector<std::pair<std::filesystem::path, bool>>{{c.path, c.picture}}));
  }
}

// The picture one load gives, once the UI thread has run the task.
std::optional<image::Image> loaded_on_ui(const std::filesystem::path& path, dori_canvas::codec::Size cover) {
  ui::Ui ui;
  std::optional<image::Image> shown;
  // Capturing shown by reference works because the task runs before this function returns.
  load_picture(ui.waker(), path, cover, [&](ui::Ui&, LoadedPicture loaded) { shown = std::move(loaded.image); });
  ui.stage_posted_tasks();
  ui.run_posted_tasks();
  return shown;
}

// A picture is weighed by its header before it is decoded, and what is
// kept of it covers the window's device pixels, not the picture's own.
TEST(BackdropPicture, APictureIsBoundByItsHeaderAndKeptAtTheSizeThatCoversTheWindow) {
  dori::testsupport::TempDir dir;
  const auto file = [&dir](const std::string& name, std::uint32_t w, std::uint32_t h) {
    dori::testsupport::write_file(dir / name, dori::testsupport::large_png(w, h));
    return dir / name;
  };
  // The larger of the two side ratios decides the kept size. For 3000 x 2000 over 1280 x 800 these
  // are 0.427 and 0.4, so the width becomes 1280 and the height 853.3, rounded to 853. For 1000 x
  // 3000 the larger is 1.28, and a ratio above 1 leaves the picture as it is.
  const struct {
    const char* name;
    std::uint32_t width, height;
    dori_canvas::codec::Size cover;
    std::optional<dori_canvas::codec::Size> kept;
  } cases[] = {
      {"8192 x 8192 of a few KB: past an 8K screen's pixels", 8192, 8192, {1280, 800}, std::nullopt},
      {"16000 x 2200: past them in another shape", 16000, 2200, {1280, 800}, std::nullopt},
      {"3000 x 2000 over 1280 x 800", 3000, 2000, {1280, 800}, {{1280, 853}}},
      {"3000 x 2000 over 2560 x 1600", 3000, 2000, {2560, 1600}, {{2560, 1707}}},
      {"1000 x 3000, narrower than the window: never enlarged", 1000, 3000, {1280, 800}, {{1000, 3000}}},
  };
  for (const auto& c : cases) {
    const std::filesystem::path path = file("wall.png", c.width, c.height);
    // Measuring starts after the file is written, so making the PNG does not count.
    dori_bench::PeakAbove peak;
    peak.start();
    const std::optional<image::Image> shown = loaded_on_ui(path, c.cover);
    peak.stop();
    ASSERT_EQ(shown.has_value(), c.kept.has_value()) << c.name;
    if (!c.kept) {
      // Decoded at four bytes a pixel, 8192 x 8192 would take 256 MiB, so a peak below 16 MiB
      // shows that the pixels were never unpacked in full.
      EXPECT_LT(peak.kib(), 16 * 1024) << c.name << ": KiB held at most";
      continue;
    }
    EXPECT_EQ(shown->width(), c.kept->width) << c.name;
    EXPECT_EQ(shown->height(), c.kept->height) << c.name;
    EXPECT_EQ(shown->bytes(), std::uint64_t{c.kept->width} * c.kept->height * 4) << c.name;
  }
}

}  // namespace
}  // namespace dori_ui::glass::backdrop
