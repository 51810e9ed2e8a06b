#include <gtest/gtest.h>

#include <fstream>

#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/glass/backdrop.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::glass::backdrop {
namespace {

TEST(BackdropPicture, EveryPathPostsOneTaskWithThePictureOrNone) {
  dori::testsupport::TempDir dir;
  const std::filesystem::path png = dir.path() / "wall.png";
  {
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
    load_picture(ui.waker(), c.path, [&](ui::Ui&, LoadedPicture loaded) {
      applied.emplace_back(loaded.path, loaded.image.has_value());
      if (loaded.image) {
        EXPECT_EQ(loaded.image->to_argb(), std::vector<std::uint32_t>(4, 0xFF336699));
        EXPECT_EQ(loaded.sample.width, 640u);
        EXPECT_EQ(loaded.sample.height, 640u);
        EXPECT_EQ(loaded.sample.pixels.size(), 640u * 640u);
        EXPECT_EQ(loaded.sample.pixels[320 * 640 + 320], 0xFF336699u) << "drawn, not darkened";
      }
    });
    EXPECT_TRUE(applied.empty()) << "on the UI thread only";
    ui.stage_posted_tasks();
    ui.run_posted_tasks();
    EXPECT_EQ(applied, (std::vector<std::pair<std::filesystem::path, bool>>{{c.path, c.picture}}));
  }
}

}  // namespace
}  // namespace dori_ui::glass::backdrop
