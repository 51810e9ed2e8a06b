#pragma once
// The inverse of a placement: from the world to a camera's own frame.

#include "dori/ui/scene3d/scene.hpp"

namespace dori_ui::scene3d {

// The inverse of an invertible matrix; all zero for a singular one.
Affine inverse(const Affine& m);

}  // namespace dori_ui::scene3d
