#pragma once
// Textures of a known cloak layout brought to the standard one.

#include <cstdint>

#include "dori/launcher/screens/locker/cape_art/picture.hpp"

namespace dori_launcher::screens::locker::cape_art {

// A 64s x 32s texture (64s x 64s for StandardWithElytra) whose scale s is
// the picture's units rounded, at most max_width / 64 and at least 1; the
// picture is copied into its top-left corner by nearest pixels, the rest
// transparent. A standard texture already of that size comes back shared.
Picture normalize(const Picture& picture, Kind kind, std::uint64_t max_width);
// That scale s.
std::uint64_t normalized_scale(const Picture& picture, Kind kind, std::uint64_t max_width);

}  // namespace dori_launcher::screens::locker::cape_art
