#pragma once
// The account an item page's stage shows the player's own figure for: the
// App's signed-in Minecraft account, copied, or none.

#include <optional>

#include "dori/net/auth/session.hpp"

namespace dori_launcher::screens::store::item_pages {

using Account = std::optional<dori_net::auth::session::MinecraftSession>;

}  // namespace dori_launcher::screens::store::item_pages
