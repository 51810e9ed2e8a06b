/*
 * Renders a scene subtree to a picture and checks that picture pixel by pixel against a stored
 * PNG. A test passes the optional result of picture_of straight to matches_exactly, which turns an
 * empty one into a failed assertion.
 */
#pragma once
// 3-D pictures drawn on the CPU and compared exactly with their goldens,
// both unpremultiplied as the PNG holds them (premultiplying the golden
// again would round); DORI_UPDATE_GOLDEN=1 writes them anew.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "dori/canvas/codec/codec.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/scene3d/blocks.hpp"
#include "paint/paint_fixture.hpp"

namespace dori_ui::testing {

inline ::testing::AssertionResult matches_exactly(const std::optional<image::Image>& picture, const std::string& name) {
  if (!picture) return ::testing::AssertionFailure() << "no picture";
  const char* update = std::getenv("DORI_UPDATE_GOLDEN");
  // Only the exact text 1 selects updating; any other value, even an empty one, still compares.
  if (update != nullptr && std::strcmp(update, "1") == 0) {
    return dori_ui::testing::matches_golden(picture->frames()[0].image, name, 0);
  }
  // Opening is not checked here: an unreadable file yields no bytes, and the outcome is left to
  // decode.
  std::ifstream in(std::string(DORI_UI_GOLDEN_DIR) + "/" + name + ".png", std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto expected = dori_canvas::codec::decode(bytes, dori_canvas::codec::kOwnPicture);
  if (!expected) return ::testing::AssertionFailure() << name << ": " << expected.error().message;
  const std::vector<std::uint32_t> got = picture->to_argb();
  // Equal width and equal pixel count imply equal height, and the count also bounds the loop's
  // indexing below. 40 x 30 and 30 x 40 both hold 1200 pixels, so the count alone would not do.
  if (expected->width != static_cast<std::uint32_t>(picture->width()) || got.size() != expected->argb.size()) {
    return ::testing::AssertionFailure() << name << ": size differs from the golden image";
  }
  for (std::size_t i = 0; i < got.size(); ++i) {
    // Whole words are compared, so colour under zero alpha counts too.
    if (got[i] != expected->argb[i]) {
      // Pixels run row by row: at width 40, index 620 is reported as (20, 15).
      return ::testing::AssertionFailure() << name << " differs at (" << i % expected->width << ", "
                                           << i / expected->width << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

// The subtree seen through the camera at that size, antialiased.
inline std::optional<image::Image> picture_of(scene3d::Scene3D& scene, scene3d::SceneNodeId root,
                                              scene3d::SceneNodeId camera, double w, double h) {
  scene3d::ViewParams params;
  params.width = w;
  params.height = h;
  params.camera = camera;
  params.antialias = true;
  return scene3d::render_scene_picture(scene, root, params);
}

}  // namespace dori_ui::testing
