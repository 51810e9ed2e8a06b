#pragma once
// The social client follows the launcher's signed-in account.

#include <memory>
#include <optional>

#include "dori/net/auth/session_types.hpp"

namespace dori_net::social {

class Social;

// Serves `account` from now on: nothing for the player already served;
// otherwise the previous player's social state goes and the presence loop
// runs for the new one. None: not signed in. Blocks: worker threads only.
void switch_account(const std::shared_ptr<Social>& social, const std::optional<auth::session::MinecraftSession>& account);

}  // namespace dori_net::social
