#pragma once
// The account store: every signed-in account with its tokens in
// config/account.json, with a backup copy and an unreadable file set aside.

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/env.hpp"
#include "dori/net/auth/session_types.hpp"

namespace dori_net::auth::session {

// The content of account.json.
struct AccountsFile {
  std::vector<MinecraftSession> accounts;  // in stored order
  std::optional<std::string> active_uuid;  // `uuid` of the active account
};

// The one store of the process. Holds nothing but the launcher context and
// the flag that the last load found neither the file nor its backup usable.
class AccountStore {
 public:
  explicit AccountStore(dori_core::Env env) : env_(std::move(env)) {}
  AccountStore(const AccountStore&) = delete;
  AccountStore& operator=(const AccountStore&) = delete;

  const dori_core::Env& env() const { return env_; }
  // {data folder}/config/account.json
  std::filesystem::path file_path() const;

  std::atomic<bool> damaged{false};

 private:
  dori_core::Env env_;
};

// Reads the store; a missing or unusable file gives an empty store. Never fails.
AccountsFile load_accounts(AccountStore& store);
// Writes the store; failures go to the log only.
void save_accounts(AccountStore& store, const AccountsFile& file);

// The active account, else the first one; none when there are no accounts.
std::optional<MinecraftSession> active_session(AccountStore& store);
// Stores the account at the end of the list (replacing one with the same
// uuid) and makes it the active one.
void remember_session(AccountStore& store, const MinecraftSession& session);
// Puts a renewed copy of a stored account in its place (same uuid); the
// order and the active account stay. Writes nothing when the account is no
// longer stored.
void replace_account(AccountStore& store, const MinecraftSession& session);
// Removes the account; the first remaining one becomes active and is returned.
std::optional<MinecraftSession> forget_account(AccountStore& store, const std::string& uuid);
// Makes a stored account the active one; an unknown uuid writes nothing.
void switch_account(AccountStore& store, const std::string& uuid);

// The accounts as listed to the user: the active one first, the others in
// stored order.
std::vector<MinecraftSession> display_order(const AccountsFile& file);

// The reading rules of the file text; nothing when it is unreadable.
std::optional<AccountsFile> parse_accounts(std::string_view text);
// The file text as written (pretty, escaped, no final line break).
std::string accounts_text(const AccountsFile& file);

}  // namespace dori_net::auth::session
