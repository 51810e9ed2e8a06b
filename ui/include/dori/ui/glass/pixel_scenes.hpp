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
// "space".
ScenePixels paint_scene(std::string_view id);

}  // namespace dori_ui::glass::pixel_scenes
