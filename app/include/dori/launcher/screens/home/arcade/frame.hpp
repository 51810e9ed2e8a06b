#pragma once
// What the card drives besides the arcade's own calls: the frame tick, the
// canvas size and the skin it hands over.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "dori/launcher/screens/home/arcade/arcade.hpp"

namespace dori_launcher::screens::home::arcade {

// The frame tick at `now_ns`: records the time and steps the arcade.
void tick(Arcade& arcade, std::uint64_t now_ns);

// The card's canvas size for a laid-out size: 1 x 1 at least.
std::pair<double, double> canvas_size(double width, double height);

// The skin the arcade gets: the loaded one, else the fallback with slim
// only for "dori.tourSlim" exactly "true"; none without either.
std::optional<SkinBytes> skin_to_use(std::optional<SkinBytes> loaded,
                                     const std::optional<std::vector<std::uint8_t>>& fallback,
                                     const std::optional<std::string>& tour_slim);
// The arcade's pictures of a skin (a decode: worker thread).
Sprites sprites_of(const SkinBytes& skin);

}  // namespace dori_launcher::screens::home::arcade
