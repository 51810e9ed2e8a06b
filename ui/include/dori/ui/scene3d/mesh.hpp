#pragma once
// The triangle mesh the 3-D renderer draws, and the box built in code.

#include <cstdint>
#include <vector>

namespace dori_ui::scene3d {

struct TriangleMesh {
  std::vector<float> points;                  // x, y, z per vertex
  std::vector<float> tex_coords;              // u, v per entry
  std::vector<std::int32_t> faces;            // point and texture index for each corner of each triangle
  std::vector<std::int32_t> smoothing_groups;  // one mask per triangle
};

// A box centred on the origin, each side its own smoothing group.
TriangleMesh box_mesh(float width, float height, float depth);

}  // namespace dori_ui::scene3d
