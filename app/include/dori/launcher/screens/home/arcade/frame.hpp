#pragma once
// The arcade's steps that the card drives: the frame tick, the resize, the
// skin hand-over, the save read on the first start, and where the player
// comes out of a dungeon.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "dori/launcher/screens/home/arcade/arcade.hpp"

namespace dori_launcher::screens::home::arcade {

// The frame tick at `now_ns`: records the time; while ticking, one step of
// dt (1/60 s on a first frame, else the time since the last, at most
// 0.05 s): the screen transition, the game, the idle wind-down, particles,
// effects, the autosave and the frame drawn.
void tick(Arcade& arcade, std::uint64_t now_ns);

// Where the player leaves dungeon `dungeon` when the saved overworld spot
// is unusable: x near the dungeon's entrance column, the same for a seed;
// y over the terrain value `terrain` at that x.
double exit_x(std::uint64_t seed, int dungeon);
double exit_y(double terrain, int dungeon);

// The surface follows the card's size in whole pixels (1 x 1 at least);
// the card's canvas size for a laid-out size.
std::pair<double, double> canvas_size(double width, double height);
// Records the size, resizes the surface when its whole-pixel size changed
// and draws at once when shown and idle.
void resize(Arcade& arcade, double width, double height);

// The skin the arcade gets: the loaded one, else the fallback with slim
// only for "dori.tourSlim" exactly "true"; none without either.
std::optional<SkinBytes> skin_to_use(std::optional<SkinBytes> loaded,
                                     const std::optional<std::vector<std::uint8_t>>& fallback,
                                     const std::optional<std::string>& tour_slim);
// Hands the skin over; one frame is drawn when shown and not ticking.
void hand_over_skin(Arcade& arcade, const SkinBytes& skin);

// The save's bytes; none when the file cannot be read (worker thread).
std::optional<std::string> read_save(const std::filesystem::path& data_dir);
// Applies a read save: volumes, world, best scores, game. The first failure
// stops and logs "Arcade save unreadable, starting fresh: {}".
void apply_save(Arcade& arcade, std::string_view bytes);

}  // namespace dori_launcher::screens::home::arcade
