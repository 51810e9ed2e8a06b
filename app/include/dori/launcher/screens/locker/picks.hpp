#pragma once
// Which item the Locker's stage shows for the kinds with a showcase of their
// own: the item last picked in the section, else the equipped one, else the
// first owned one. The picks live in the page's state record; the empty
// text is the player's "None", no value means no pick yet. UI thread.

#include <optional>
#include <string>
#include <vector>

namespace dori_core {
struct Env;
}

namespace dori_launcher::screens::locker::view {

// The id to show for a pick, the equipped id and the owned ids in order;
// the pick is updated where the rules say so.
std::string resolve_pick(std::optional<std::string>& pick, const std::optional<std::string>& equipped,
                         const std::vector<std::string>& owned);

// The ids of the owned wings and auras, in list order.
std::vector<std::string> owned_wing_ids(const dori_core::Env& env);
std::vector<std::string> owned_aura_ids(const dori_core::Env& env);

std::string wings_pick();
std::string aura_pick();
std::string emote_pick();
std::string pet_pick();
std::string shield_pick();
std::string kill_fx_pick();

}  // namespace dori_launcher::screens::locker::view
