#pragma once
// How two frame sources' pictures differ: not at all, or only by where
// their meshes and the camera are placed, and then by how far the picture
// moves in device pixels.

#include <optional>

#include "dori/ui/scene3d/frame.hpp"

namespace dori_ui::scene3d {

// Whether two sources give the same picture: the same view, camera and
// lights, and item by item the same placement, culling, material values,
// mesh and tangent frames. The earlier source holds its meshes, frames and
// textures, so none of their addresses can come back for another.
bool same_picture(const FrameSource& a, const FrameSource& b);

// How far the second source's picture lands from the first's: the largest
// distance in device pixels between where a corner of an item's mesh box
// is seen in one and in the other. None when the sources differ in more
// than the items' and the camera's placements, or when a corner lies
// behind the camera's near plane in either.
//
// Every point of a mesh moves by an affine function of where it lies in
// its box, so in the scene none moves further than the box's farthest
// moving corner; seen through the camera the bound holds to the ratio of
// the box's depth to its distance (a figure at 90 units with boxes a few
// units deep: within a few per cent).
std::optional<double> picture_shift(const FrameSource& a, const FrameSource& b);

}  // namespace dori_ui::scene3d
