#pragma once
// What the card drives besides the arcade's own calls: the frame tick, the
// canvas size, the skin it hands over and the save read on the first
// start.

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

// The largest arcade.json read: the world's edits fit many times over.
inline constexpr std::size_t kSaveCap = 16U << 20U;
// The save's bytes; none when the file cannot be read or is larger than
// the cap (worker thread).
std::optional<std::string> read_save(const std::filesystem::path& data_dir);
// Applies a read save: volumes, world, best scores, game (the arcade logs
// a save it cannot read and starts fresh).
void apply_save(Arcade& arcade, std::string_view bytes);

}  // namespace dori_launcher::screens::home::arcade
