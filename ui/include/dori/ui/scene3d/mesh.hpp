#pragma once
// The triangle mesh the 3-D renderer draws, its bounds, and the box built
// in code.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace dori_ui::scene3d {

using Vec3 = std::array<double, 3>;

// An axis-aligned box.
struct Box {
  Vec3 min{};
  Vec3 max{};

  friend bool operator==(const Box&, const Box&) = default;
};

struct Mesh {
  std::vector<float> points;                    // x, y, z per vertex
  std::vector<float> tex_coords;                // u, v per entry
  std::vector<std::int32_t> faces;              // point and texture index for each corner of each triangle
  std::vector<std::uint32_t> smoothing_groups;  // one mask per triangle

  // The smallest box around the points, NaN coordinates left out per
  // component; none without points.
  std::optional<Box> bounds() const;
};

// A box centred on the origin, each side its own smoothing group.
Mesh box_mesh(float width, float height, float depth);

}  // namespace dori_ui::scene3d
