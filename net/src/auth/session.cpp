#include "dori/net/auth/session.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <limits>

#include "dori/clock.hpp"
#include "dori/core/files/detail.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/gson.hpp"
#include "dori/core/log.hpp"
#include "dori/system/unique_fd.hpp"

namespace dori_net::auth::session {

namespace fs = std::filesystem;
using dori_core::Json;

namespace {

constexpr unsigned kOwnerOnly = 0600;

// Strict JSON in which no object holds a key twice.
std::optional<Json> parse_without_repeated_keys(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") return std::nullopt;
  dori_core::JsonKeysSeen keys;
  bool repeated = false;
  Json::parser_callback_t check = [&](int, Json::parse_event_t event, Json& parsed) {
    if (keys.again(event, parsed)) repeated = true;
    return true;
  };
  auto parsed = dori_core::parse_json(text, check);
  if (!parsed || repeated) return std::nullopt;
  return std::move(*parsed);
}

// A string, or nothing for null and absent; false for any other type.
bool read_optional_text(const Json& obj, const char* key, std::optional<std::string>& out) {
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

// A string when present, empty when absent; false for any other type.
bool read_text(const Json& obj, const char* key, std::string& out) {
  auto it = obj.find(key);
  if (it == obj.end()) return true;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

std::optional<MinecraftSession> read_account(const Json& obj) {
  if (!obj.is_object()) return std::nullopt;
  MinecraftSession s;
  if (!read_text(obj, "uuid", s.uuid) || !read_text(obj, "username", s.username) ||
      !read_optional_text(obj, "minecraftAccessToken", s.minecraft_access_token) ||
      !read_optional_text(obj, "microsoftRefreshToken", s.microsoft_refresh_token))
    return std::nullopt;
  if (auto it = obj.find("accessTokenExpiresAtEpochMillis"); it != obj.end()) {
    if (it->is_number_integer() && !it->is_number_unsigned()) {
      s.access_token_expires_at_epoch_millis = it->get<std::int64_t>();
    } else if (it->is_number_unsigned() &&
               it->get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      s.access_token_expires_at_epoch_millis = static_cast<std::int64_t>(it->get<std::uint64_t>());
    } else {
      return std::nullopt;
    }
  }
  return s;
}

// Creates or truncates `path` readable and writable by its owner only; a file
// left over under the name loses any wider bits before a byte is written.
// With `exclusive` an existing file is an error (EEXIST).
dori::Status write_owner_only(const fs::path& path, const std::string& bytes, bool exclusive = false) {
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (exclusive ? O_EXCL : O_TRUNC);
  dori_system::UniqueFd fd(::open(path.c_str(), flags, kOwnerOnly));
  if (!fd) return dori::Error::from_errno();
  if (::fchmod(fd.get(), kOwnerOnly) != 0) return dori::Error::from_errno();
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return dori::Error::from_errno();
    done += static_cast<std::size_t>(n);
  }
  // Synced, so closing cannot lose the bytes.
  if (::fsync(fd.get()) != 0) return dori::Error::from_errno();
  return dori::ok();
}

bool has_metadata(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

fs::path sibling(const fs::path& target, const std::string& suffix) {
  fs::path p = target;
  p += suffix;
  return p;
}

std::optional<AccountsFile> read_once(const fs::path& path) {
  auto bytes = dori_core::files::read_file(path);
  if (!bytes) return std::nullopt;
  return parse_accounts(*bytes);
}

dori::Status save_steps(AccountStore& store, const AccountsFile& file) {
  if (auto st = dori_core::files::ensure_data_dirs(store.env()); !st) return st;
  const fs::path target = store.file_path();
  if (auto st = dori_core::files::create_dirs(target.parent_path()); !st) return st;
  const fs::path tmp = sibling(target, ".tmp");

  if (has_metadata(target)) {
    if (store.damaged.load()) {
      fs::path aside = sibling(target, ".broken-" + std::to_string(dori::clock::now_millis()));
      if (!has_metadata(aside)) {
        auto bytes = dori_core::files::read_file(target);
        if (!bytes) return bytes.error();
        if (auto st = write_owner_only(aside, *bytes, true); !st) return st;
      }
      store.damaged.store(false);
    } else if (auto bytes = dori_core::files::read_file(target); bytes && parse_accounts(*bytes)) {
      if (auto st = write_owner_only(sibling(target, ".bak"), *bytes); !st) return st;
    }
  }

  // The temporary copy holds the tokens: no way out of here leaves it behind.
  const std::string text = accounts_text(file);
  if (auto st = write_owner_only(tmp, text); !st) {
    ::unlink(tmp.c_str());
    return st;
  }

  using std::chrono::milliseconds;
  const milliseconds waits[] = {milliseconds(0), milliseconds(60), milliseconds(120), milliseconds(180),
                                milliseconds(240)};
  const auto rename = dori_core::files::detail::current_rename();
  for (milliseconds wait : waits) {
    if (wait.count() > 0) dori::clock::sleep(wait);
    if (rename(tmp.c_str(), target.c_str()) == 0) return dori::ok();
  }

  // Last resort: write the target in place.
  dori::clock::sleep(milliseconds(300));
  ::unlink(tmp.c_str());
  return write_owner_only(target, text);
}

}  // namespace

fs::path AccountStore::file_path() const { return dori_core::files::data_dir(env_) / "config" / "account.json"; }

std::optional<AccountsFile> parse_accounts(std::string_view text) {
  auto value = parse_without_repeated_keys(text);
  if (!value) return std::nullopt;
  AccountsFile out;
  if (value->is_object() && value->contains("accounts")) {
    const Json& list = (*value)["accounts"];
    if (!list.is_array()) return std::nullopt;
    for (const Json& item : list) {
      auto account = read_account(item);
      if (!account) return std::nullopt;
      out.accounts.push_back(std::move(*account));
    }
    if (!read_optional_text(*value, "activeUuid", out.active_uuid)) return std::nullopt;
    return out;
  }
  // The older one-account form.
  auto account = read_account(*value);
  if (!account || account->uuid.empty()) return std::nullopt;
  out.active_uuid = account->uuid;
  out.accounts.push_back(std::move(*account));
  return out;
}

std::string accounts_text(const AccountsFile& file) {
  Json root = Json::object();
  Json list = Json::array();
  for (const auto& s : file.accounts) {
    Json obj = Json::object();
    if (s.minecraft_access_token) obj["minecraftAccessToken"] = *s.minecraft_access_token;
    obj["accessTokenExpiresAtEpochMillis"] = s.access_token_expires_at_epoch_millis;
    if (s.microsoft_refresh_token) obj["microsoftRefreshToken"] = *s.microsoft_refresh_token;
    obj["uuid"] = s.uuid;
    obj["username"] = s.username;
    list.push_back(std::move(obj));
  }
  root["accounts"] = std::move(list);
  if (file.active_uuid) root["activeUuid"] = *file.active_uuid;
  return dori_core::gson::to_file_text(root);
}

AccountsFile load_accounts(AccountStore& store) {
  const fs::path path = store.file_path();
  if (!has_metadata(path)) {
    store.damaged.store(false);
    return {};
  }
  for (int attempt = 1; attempt <= 3; ++attempt) {
    if (auto file = read_once(path)) {
      store.damaged.store(false);
      return std::move(*file);
    }
    dori::clock::sleep(std::chrono::milliseconds(80 * attempt));
  }
  if (auto backup = read_once(sibling(path, ".bak"))) {
    dori_core::log_line("INFO", "account.json couldn't be read - using the last good copy (account.json.bak)");
    store.damaged.store(false);
    return std::move(*backup);
  }
  dori_core::log_line("INFO", "account.json couldn't be read and has no good copy - it is kept aside on the next save");
  store.damaged.store(true);
  return {};
}

void save_accounts(AccountStore& store, const AccountsFile& file) {
  dori_core::files::PathLock lock(store.file_path());
  if (auto st = save_steps(store, file); !st)
    dori_core::log_line("WARN", "Failed to save account session: " + st.error().text());
}

std::optional<MinecraftSession> active_session(AccountStore& store) {
  AccountsFile file = load_accounts(store);
  if (file.accounts.empty()) return std::nullopt;
  if (file.active_uuid) {
    for (const auto& s : file.accounts)
      if (s.uuid == *file.active_uuid) return s.clone();
  }
  return file.accounts.front().clone();
}

void remember_session(AccountStore& store, const MinecraftSession& session) {
  dori_core::files::PathLock lock(store.file_path());
  AccountsFile file = load_accounts(store);
  std::erase_if(file.accounts, [&](const MinecraftSession& s) { return s.uuid == session.uuid; });
  file.accounts.push_back(session.clone());
  file.active_uuid = session.uuid;
  save_accounts(store, file);
}

void replace_account(AccountStore& store, const MinecraftSession& session) {
  dori_core::files::PathLock lock(store.file_path());
  AccountsFile file = load_accounts(store);
  bool found = false;
  for (MinecraftSession& stored : file.accounts) {
    if (stored.uuid != session.uuid) continue;
    stored = session.clone();
    found = true;
  }
  if (found) save_accounts(store, file);
}

std::optional<MinecraftSession> forget_account(AccountStore& store, const std::string& uuid) {
  dori_core::files::PathLock lock(store.file_path());
  AccountsFile file = load_accounts(store);
  std::erase_if(file.accounts, [&](const MinecraftSession& s) { return s.uuid == uuid; });
  std::optional<MinecraftSession> next;
  if (file.accounts.empty()) {
    file.active_uuid.reset();
  } else {
    file.active_uuid = file.accounts.front().uuid;
    next = file.accounts.front().clone();
  }
  save_accounts(store, file);
  return next;
}

void switch_account(AccountStore& store, const std::string& uuid) {
  dori_core::files::PathLock lock(store.file_path());
  AccountsFile file = load_accounts(store);
  bool known = std::any_of(file.accounts.begin(), file.accounts.end(),
                           [&](const MinecraftSession& s) { return s.uuid == uuid; });
  if (!known) return;
  file.active_uuid = uuid;
  save_accounts(store, file);
}

std::vector<MinecraftSession> display_order(const AccountsFile& file) {
  std::vector<MinecraftSession> out = file.accounts;
  auto is_active = [&](const MinecraftSession& s) { return file.active_uuid && s.uuid == *file.active_uuid; };
  std::stable_partition(out.begin(), out.end(), is_active);
  return out;
}

}  // namespace dori_net::auth::session
