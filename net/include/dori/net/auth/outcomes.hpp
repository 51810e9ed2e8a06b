#pragma once
// What a token refresh on the launcher's behalf came to: before an action
// (ForGame) and at start-up (Restored). Every failure is one of these.

#include <optional>
#include <string>
#include <variant>

#include "dori/net/auth/session_types.hpp"

namespace dori_net::auth::flow {

namespace for_game {
// The refreshed account.
struct Refreshed {
  session::MinecraftSession session;
};
// The refresh failed for another reason than an expired sign-in; the saved
// account is used unchanged after the notice.
struct SavedAccount {
  std::string notice;
};
// The sign-in expired and the account was removed; the account now active.
struct Expired {
  std::optional<session::MinecraftSession> active;
};
}  // namespace for_game
using ForGame = std::variant<for_game::Refreshed, for_game::SavedAccount, for_game::Expired>;

namespace restored {
// The store has no active account.
struct NoAccount {};
// The active account, refreshed or still fresh enough.
struct Ready {
  session::MinecraftSession session;
};
// The active account unchanged after a refresh that failed for another
// reason than an expired sign-in.
struct Kept {
  session::MinecraftSession session;
};
// The sign-in expired and the account was removed; the account now active.
struct Expired {
  std::optional<session::MinecraftSession> active;
};
}  // namespace restored
using Restored = std::variant<restored::NoAccount, restored::Ready, restored::Kept, restored::Expired>;

}  // namespace dori_net::auth::flow
