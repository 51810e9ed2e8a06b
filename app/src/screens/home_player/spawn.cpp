/*
 * Plays no entrance, and the seed is 7 on every call.
 */
#include "dori/launcher/screens/home_player/spawn.hpp"

namespace dori_launcher::screens::home_player {

void play_entrance(dori_ui::ui::Ui&, NodeId, const StageContext&, std::uint64_t) {}

std::uint64_t entrance_seed() { return 7; }

}  // namespace dori_launcher::screens::home_player
