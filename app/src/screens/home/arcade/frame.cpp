/*
 * Helpers around a single arcade frame: they move the arcade's time on, keep the canvas size
 * usable and turn skin bytes into shared sprite parts.
 */
#include "dori/launcher/screens/home/arcade/frame.hpp"

#include <algorithm>
#include <memory>
#include <span>

#include "dori/canvas/image/skin.hpp"

namespace dori_launcher::screens::home::arcade {
void tick(Arcade& arcade, std::uint64_t now_ns) {
  // Set before the step, so code that reads the state during the step already sees this frame's
  // time.
  arcade.state.now_ns = now_ns;
  arcade.step(now_ns);
}

std::pair<double, double> canvas_size(double width, double height) {
  // A 0 by 300 box gives 1 by 300.
  return {std::max(width, 1.0), std::max(height, 1.0)};
}

std::optional<SkinBytes> skin_to_use(std::optional<SkinBytes> loaded,
                                     const std::optional<std::vector<std::uint8_t>>& fallback,
                                     const std::optional<std::string>& tour_slim) {
  if (loaded) return loaded;
  if (!fallback) return std::nullopt;
  // Only the exact text "true" means slim; a missing value or "True" does not.
  return SkinBytes{*fallback, tour_slim == "true"};
}

Sprites sprites_of(const SkinBytes& skin) {
  return std::make_shared<const dori_canvas::image::SkinParts>(
      dori_canvas::image::SkinParts::load(std::span<const std::uint8_t>(skin.png), skin.slim));
}

}  // namespace dori_launcher::screens::home::arcade
