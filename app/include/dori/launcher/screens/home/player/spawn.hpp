#pragma once
// The entrance of a newly built Home figure: glow, ring burst, 22 sparks,
// the figure's pop, the name tag's drop and a wave; nothing is left of it
// after 2.4 s.

#include <cstdint>

#include "dori/launcher/screens/home/player.hpp"

namespace dori_launcher::screens::home_player {

// The figure, just placed alone in the stage's holder, makes its entrance;
// `seed` starts the sparks' random numbers.
void play_entrance(dori_ui::ui::Ui& ui, NodeId figure, const StageContext& stage, std::uint64_t seed);
// The wall clock in nanoseconds since the epoch (7 before the epoch).
std::uint64_t entrance_seed();

}  // namespace dori_launcher::screens::home_player
