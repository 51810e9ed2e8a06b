#pragma once
// The corners of one point while its tangent frames are made: their
// normals smoothed as the smoothing groups say, then welded into shared
// vertices where their frames agree. Linear in the corners.

#include <cstdint>
#include <vector>

#include "dori/ui/scene3d/corner_frames.hpp"

namespace dori_ui::scene3d::mesh::corners {

// A corner of the point, later triangles' first in a list.
struct Work {
  Frame frame;  // its triangle's, the normal smoothed
  Frame sum;    // of a corner that starts a vertex: its frame and those that join it
  std::uint32_t corner = 0;  // face corner
  std::uint32_t group = 0;
  std::int32_t tex = 0;
  std::uint32_t start = 0;  // the list position of the corner whose vertex it is
  bool joined = false;      // of a corner that starts a vertex: others join it
};

// Smooths the normals: over all corners when every triangle has the same
// group, else by groups merged where they share a bit.
void smooth(std::vector<Work>& list, bool one_group);

// Gives each corner the start of its vertex and each start its frame;
// `starts` is scratch kept between points.
void weld(std::vector<Work>& list, std::vector<std::uint32_t>& starts);

}  // namespace dori_ui::scene3d::mesh::corners
