#pragma once
// Which account the launcher uses and whether its game token is fresh
// enough: the check in front of an action and the silent sign-in at start.
// The token refreshes run as background work; these are their bodies.

#include <cstdint>

#include "dori/launcher/app/app.hpp"
#include "dori/net/auth/outcomes.hpp"

namespace dori_launcher::app {

// Whether the token is fresh enough to act with: more than 6 hours left
// (epoch milliseconds).
bool fresh_for_action(const dori_net::auth::session::MinecraftSession& account, std::int64_t now_ms);

// Renews the account before an action. Blocks: background work only.
dori_net::auth::flow::ForGame refresh_for_game(dori_net::auth::session::AccountStore& store,
                                               const dori_net::auth::session::MinecraftSession& account);
// The store's active account, renewed when its token has 30 s or less left.
// Blocks: background work only.
dori_net::auth::flow::Restored restore_session(dori_net::auth::session::AccountStore& store);

// Renews the active account on a background task without a word; the
// account views follow the outcome.
void attempt_silent_sign_in(const AppPtr& app, dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::app
