#pragma once
// The service session: signing in to the launcher's own service with the
// Minecraft account (the service's challenge joined at the Mojang session
// server, then verified), the refresh of the game session it needs, and the
// end-of-game notice. Sign-in runs on the presence thread only.

#include <cstdint>
#include <string>

#include "dori/net/auth/session_types.hpp"
#include "dori/net/social/errors.hpp"

namespace dori_net::social {

class Social;

// Challenge, join, verify; stores the session token while the generation is
// still current, else Stopped.
ServiceResult<void> login(Social& social, std::uint64_t generation, const auth::session::MinecraftSession& session);

// The installed refresher's copy of the session, stored in place of the held
// one of the same account; "access token expired" when there is none.
ServiceResult<auth::session::MinecraftSession> refresh_game_session(Social& social,
                                                                     const auth::session::MinecraftSession& session);

// POST /v1/session/end-game {"sessionToken"}; the outcome is dropped.
void end_game(Social& social, const std::string& token);

// The launcher is closing: stops the presence loop and, while signed in to
// the service, POST /v1/session/end {"sessionToken"}; the outcome is dropped.
void end_session(Social& social);

}  // namespace dori_net::social
