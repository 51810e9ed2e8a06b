#pragma once
// Player heads: the face cut out of the player's skin, with the first
// letter of the name on a translucent tile until (or unless) it arrives.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dori/ui/image.hpp"

namespace dori_launcher::widgets {

// The first character of the name upper-cased by the full Unicode mapping
// ("ß" gives "SS"); "?" for an empty name.
std::string head_letter(std::string_view name);

// The n x n face (n the size rounded) of a skin given as ARGB rows `width`
// wide: the 8 x 8 face at (8, 8) scaled by nearest neighbour, with the hat
// at (40, 8) over it where a hat pixel's alpha is 13 or more. The hat is
// left off an old skin (at most 32 high) whose hat area is all opaque.
// None for a skin narrower than 64 or lower than 16.
std::optional<std::vector<std::uint32_t>> face_pixels(std::span<const std::uint32_t> skin, std::uint32_t width,
                                                      std::uint32_t height, double size);

}  // namespace dori_launcher::widgets
