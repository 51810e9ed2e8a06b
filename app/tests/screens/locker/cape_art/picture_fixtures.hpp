#pragma once
// Pictures the cloak painter's tests make in code.

#include <cstdint>
#include <vector>

#include "dori/launcher/screens/locker/cape_art/picture.hpp"

namespace dori_launcher::screens::locker::cape_art::testing {

// w x h pixels of one colour.
inline Picture filled(std::uint32_t w, std::uint32_t h, std::uint32_t argb) {
  return Picture::from_pixels(w, h, std::vector<std::uint32_t>(std::size_t{w} * h, argb));
}

}  // namespace dori_launcher::screens::locker::cape_art::testing
