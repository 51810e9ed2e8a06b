#pragma once
// The flat front picture of a saved skin, as its library tile shows it: the
// head, body, arms and legs seen from the front, the outer layer on top,
// four times enlarged.

#include <optional>

#include "dori/canvas/codec/codec.hpp"
#include "dori/canvas/image/pixels.hpp"

namespace dori_canvas::image {

// A 64 x 128 picture of the skin's front (its 16 x 32 figure with every
// pixel a 4 x 4 block); none unless the skin is at least 64 wide and 32 or
// at least 64 high. A larger skin is read at the 64-pixel layout from its
// top-left corner; a 64 x 32 (old) skin shows its right arm and leg on both
// sides and no outer layer.
std::optional<Image> skin_front_picture(const codec::Pixels& skin, bool slim);

}  // namespace dori_canvas::image
