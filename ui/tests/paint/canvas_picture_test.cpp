// A canvas node's picture: one made at the node's device size lands pixel
// for pixel on whole device pixels (the node's origin rounded, kept inside
// the pixels the node touches), wherever the layout placed the node; any
// other picture is scaled into the node's box.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "dori/ui/image.hpp"
#include "dori/ui/ui/canvas_handle.hpp"
#include "paint_fixture.hpp"

namespace dori_ui::testing {
namespace {

// Opaque, and no two neighbours alike: any resampling or shift shows.
image::Image pattern(int width, int height) {
  std::vector<std::uint32_t> argb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      argb[static_cast<std::size_t>(y * width + x)] =
          0xFF000000u | static_cast<std::uint32_t>((x * 37) % 256) << 16 |
          static_cast<std::uint32_t>((y * 53) % 256) << 8 | static_cast<std::uint32_t>((x * y * 11 + 7) % 256);
    }
  }
  return *image::Image::from_argb(width, height, std::move(argb));
}

struct Placed {
  const char* name;
  double x, y, width, height, scale;
  int picture_width, picture_height;
  int at_x, at_y;  // where the copy lands, in device pixels
};

TEST(CanvasPicture, APictureAtTheNodesDeviceSizeIsCopiedOntoWholePixels) {
  const Placed cases[] = {
      {"between pixels", 20.4, 10.6, 40, 30, 1, 40, 30, 20, 11},
      {"at whole pixels", 20, 10, 40, 30, 1, 40, 30, 20, 10},
      {"on the half pixel", 20.5, 10.5, 40, 30, 1, 40, 30, 21, 11},
      {"at twice the scale", 20.25, 10.5, 40, 30, 2, 80, 60, 41, 21},
      {"at a scale of 1.5", 20.75, 10.25, 40, 30, 1.5, 60, 45, 31, 15},
      // Rounded out, the picture (11 x 11) would pass the right and lower
      // edges of the pixels the box touches (0 ... 11): it keeps inside them.
      {"a size of half pixels", 0.5, 0.5, 10.5, 10.5, 1, 11, 11, 0, 0},
  };
  for (const Placed& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene(120, 80, c.scale);
    scene.place("-fx-background-color: #204060;", 0, 0, 120, 80);
    const NodeId canvas = scene.ui.canvas(c.width, c.height).node;
    scene.ui.insert_child(scene.root, ui::Ui::kEnd, canvas);
    scene.ui.relocate(canvas, c.x, c.y);
    scene.ui.resize(canvas, c.width, c.height);
    const image::Image picture = pattern(c.picture_width, c.picture_height);
    scene.ui.set_canvas_image(canvas, picture);
    const dori_canvas::gfx::Image painted = scene.paint();
    const dori_canvas::gfx::Image& raster = picture.frames().front().image;
    EXPECT_TRUE(same_pixels(crop(painted, c.at_x, c.at_y, raster.width(), raster.height()), raster));
    // The backdrop right around it, untouched by a shaded edge.
    const std::uint32_t backdrop = 0xFF204060;
    if (c.at_x > 0) {
      EXPECT_EQ(pixel(painted, c.at_x - 1, c.at_y + 1), backdrop);
    }
    if (c.at_y > 0) {
      EXPECT_EQ(pixel(painted, c.at_x + 1, c.at_y - 1), backdrop);
    }
    EXPECT_EQ(pixel(painted, c.at_x + raster.width(), c.at_y + 1), backdrop);
    EXPECT_EQ(pixel(painted, c.at_x + 1, c.at_y + raster.height()), backdrop);
  }
}

TEST(CanvasPicture, APictureOfAnotherSizeIsScaledIntoTheBox) {
  Scene scene(120, 80);
  scene.place("-fx-background-color: #204060;", 0, 0, 120, 80);
  const NodeId canvas = scene.ui.canvas(40, 30).node;
  scene.ui.insert_child(scene.root, ui::Ui::kEnd, canvas);
  scene.ui.relocate(canvas, 20, 10);
  scene.ui.resize(canvas, 40, 30);
  // Two columns, red and blue, across the box's whole width.
  scene.ui.set_canvas_image(canvas, image::Image::from_argb(2, 1, std::vector<std::uint32_t>{0xFFFF0000, 0xFF0000FF}));
  const dori_canvas::gfx::Image painted = scene.paint();
  EXPECT_EQ(pixel(painted, 21, 20), 0xFFFF0000u);
  EXPECT_EQ(pixel(painted, 58, 20), 0xFF0000FFu) << "the right column reaches the box's right edge";
  EXPECT_EQ(pixel(painted, 61, 20), 0xFF204060u);
}

}  // namespace
}  // namespace dori_ui::testing
