#pragma once
// A signed-in player saved in a data folder before the launcher starts:
// "Steve" unless another player is named, with a game token valid until
// 2100.

#include <filesystem>
#include <string>

#include "dori/core/env.hpp"
#include "dori/net/auth/session.hpp"

namespace dori_launcher::testing {

inline void save_signed_in_player(const std::filesystem::path& data_dir,
                                  const std::string& uuid = "0123456789abcdef0123456789abcdef",
                                  const std::string& username = "Steve") {
  dori_core::Env env;
  env.data_dir = data_dir;
  dori_net::auth::session::AccountStore store(env);
  dori_net::auth::session::MinecraftSession account;
  account.uuid = uuid;
  account.username = username;
  account.minecraft_access_token = "access";
  account.access_token_expires_at_epoch_millis = 4'102'444'800'000;  // 2100
  dori_net::auth::session::remember_session(store, account);
}

}  // namespace dori_launcher::testing
