#pragma once
// The eight pixel-art backdrop scenes. A scene id gives a full 1280 x 800
// picture and up to four overlay layers that the backdrop animates; the same
// id always gives the same pixels, bit for bit. Painting takes a few million
// pixel operations: it runs on whatever worker thread calls it and shares
// nothing with any other painting.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace dori_ui::glass::pixel_scenes {

inline constexpr std::int32_t kSceneWidth = 1280;
inline constexpr std::int32_t kSceneHeight = 800;
inline constexpr std::size_t kScenePixels = std::size_t{kSceneWidth} * kSceneHeight;

// What a painter returns: the opaque base picture and overlays 1 to 4
// (overlays[0] is overlay 1), each 1280 x 800 0xAARRGGBB pixels in rows,
// the overlays with straight alpha and present only when something was
// painted on them.
struct ScenePixels {
  std::vector<std::uint32_t> base;
  std::array<std::optional<std::vector<std::uint32_t>>, 4> overlays;
};

// "nether", "amethyst", "snow", "aurora", "sakura", "sunset" and "ocean"
// paint their scenes (ids compared byte for byte); any other id paints
// "space". With a step (a divisor of 160: 1280 and 800 both), only every
// step-th pixel of every step-th row is painted: the base and overlays are
// (1280 / step) x (800 / step) pixels, each the one the whole picture has
// there, bit for bit, for about 1 / step^2 of the work. Any other step
// paints the whole picture.
ScenePixels paint_scene(std::string_view id, std::int32_t step = 1);

// The sampling step paint_scene uses for `step`: it, or 1.
std::int32_t sample_step(std::int32_t step);

}  // namespace dori_ui::glass::pixel_scenes
