#include "dori/core/settings/json_file.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <shared_mutex>

#include "dori/clock.hpp"
#include "dori/immortal.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/gson.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/settings/file_state.hpp"
#include "dori/guards.hpp"

namespace dori_core::settings {
namespace {

std::shared_mutex g_account_mutex;
// Writers on background threads may still read it while the process exits.
dori::Immortal<std::optional<std::string>> g_account;

bool is_dir(const std::filesystem::path& p) {
  struct stat st{};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool path_exists(const std::filesystem::path& p) {
  struct stat st{};
  return ::stat(p.c_str(), &st) == 0;
}

std::string trim_whitespace(const std::string& s) {
  auto b = s.find_first_not_of(" \t\r\n\f\v");
  if (b == std::string::npos) return "";
  auto e = s.find_last_not_of(" \t\r\n\f\v");
  return s.substr(b, e - b + 1);
}

}  // namespace

Json read_json_file(const std::filesystem::path& path) {
  // Small records of the launcher's own config folder, read where a page
  // needs them, the UI thread too.
  const dori::thread::AllowBlocking small_config_record;
  auto& reg = registry();
  FileStamp last_stamp;
  for (int attempt = 1;; ++attempt) {
    auto stamp = file_stamp(path);
    if (!stamp) return Json::object();
    last_stamp = *stamp;
    {
      std::lock_guard lock(reg.mutex);
      auto it = reg.unreadable.find(path);
      if (it != reg.unreadable.end() && it->second == *stamp) return Json::object();
    }
    auto bytes = files::read_file(path);
    Json value;
    if (bytes && gson::parse_strict(*bytes, value) && value.is_object()) {
      std::lock_guard lock(reg.mutex);
      reg.unreadable.erase(path);
      return value;
    }
    // A frame never waits for a writer to finish: the UI thread takes the
    // file as unreadable for now and leaves it unmarked, so that a worker
    // still retries this version and reads it once it is whole.
    if (dori::thread::on_ui_thread()) return Json::object();
    dori::clock::sleep(std::chrono::milliseconds(10 * attempt));
    if (attempt >= 6) break;
  }
  std::lock_guard lock(reg.mutex);
  reg.unreadable[path] = last_stamp;
  return Json::object();
}

dori::Status write_json_file(const std::filesystem::path& path, std::string_view text) {
  // As read_json_file: a small record of the config folder, read here to be
  // set aside when it does not read.
  const dori::thread::AllowBlocking small_config_record;
  const auto usable = [](const std::string& bytes) {
    Json value;
    return gson::parse_strict(bytes, value) && value.is_object();
  };
  if (auto kept = files::set_aside_if_unusable(path, usable); !kept) return kept;
  return files::write_atomic(path, std::string(text));
}

std::optional<std::string> active_account() {
  std::shared_lock lock(g_account_mutex);
  return *g_account;
}

std::filesystem::path account_config_path(const std::filesystem::path& data_dir, const std::string& file_name) {
  auto id = active_account();
  std::filesystem::path shared = data_dir / "config" / file_name;
  // An id that is not one plain folder name would lead outside the accounts
  // folder; it counts as no account.
  if (!id || !instance::is_valid_id(*id)) return shared;
  std::filesystem::path folder = data_dir / "config" / "accounts" / *id;
  if (!is_dir(folder)) (void)files::create_dirs(folder);
  std::filesystem::path result = folder / file_name;
  if (path_exists(result)) return result;
  if (!path_exists(shared)) return result;
  std::filesystem::path owner = data_dir / "config" / "accounts" / "legacy-owner.txt";
  if (!path_exists(owner)) {
    if (!files::write_creating_dirs(owner, *id)) return result;
  }
  auto text = files::read_file(owner);
  if (text && trim_whitespace(*text) == *id) (void)files::copy_entry(shared, result);
  return result;
}

void mark_locker_show(const std::filesystem::path& data_dir, const std::optional<std::string>& kind) {
  if (!kind) return;
  static std::mutex lock_mutex;
  std::lock_guard lock(lock_mutex);
  auto path = account_config_path(data_dir, "locker-show.json");
  Json obj = read_json_file(path);
  obj[*kind] = dori::clock::now_millis();
  (void)write_json_file(path, gson::to_json_string(obj));
}

}  // namespace dori_core::settings

namespace dori_core::data::cape_library {

void set_player(const std::optional<std::string>& uuid) {
  std::optional<std::string> id;
  if (uuid && uuid->find_first_not_of(" \t\r\n\f\v") != std::string::npos) {
    std::string s;
    for (char c : *uuid)
      if (c != '-') s += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    id = std::move(s);
  }
  std::unique_lock lock(dori_core::settings::g_account_mutex);
  *dori_core::settings::g_account = std::move(id);
}

}  // namespace dori_core::data::cape_library
