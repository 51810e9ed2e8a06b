#include <sys/stat.h>

#include <algorithm>

#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/log.hpp"
#include "dori/core/mods/client_jar.hpp"
#include "dori/core/mods/file_switch.hpp"
#include "dori/core/mods/mods.hpp"
#include "dori/utf8.hpp"

namespace dori_core::mods {
namespace {

// Versions after this table index ship only with the client mod.
constexpr std::uint64_t kLastOptionalIndex = 4;

// The target already is a regular file (not a link) with exactly these bytes.
bool holds_bytes(int mods, const std::string& name, const std::string& bytes) {
  const auto st = folder_io::stat_at(mods, name, false);
  if (!st || !S_ISREG(st->st_mode) || static_cast<std::uint64_t>(st->st_size) != bytes.size()) return false;
  auto have = folder_io::read_regular(mods, name, kMaxJarBytes);
  return have && *have == bytes;
}

// No jar anywhere: older versions start without the client mod; newer ones
// need it, and Play downloads it unless the dev flag keeps to built-in jars.
dori::Status without_jar(const Env& env, const std::string& mc, std::uint64_t index) {
  if (index <= kLastOptionalIndex) {
    log_info("No dado-divovu jar for Minecraft " + mc + " yet - launching without it");
    return dori::ok();
  }
  if (!env.dev && !find_cached_client_jar(env, mc)) {
    log_info("No dado-divovu jar for Minecraft " + mc + " here yet - Play downloads it");
    return dori::ok();
  }
  return dori::Error("No bundled dado-divovu jar for Minecraft " + mc + " (was the launcher built with its game jars?)");
}

}  // namespace

std::vector<std::string> client_jar_names(int folder) {
  std::vector<std::string> names = folder_io::names(folder);
  std::erase_if(names,
                [](const std::string& name) { return !name.starts_with("dado-divovu-") || !name.ends_with(".jar"); });
  std::sort(names.begin(), names.end());
  return names;
}

bool is_player_mod_name(std::string_view name) {
  if (name.ends_with(kDisabledSuffix)) name.remove_suffix(kDisabledSuffix.size());
  return name.ends_with(".jar") && !is_launcher_jar_name(name);
}

std::size_t player_mod_count(const fs::path& mods_dir) {
  auto opened = folder_io::open_last_step(mods_dir, false);
  if (!opened) return 0;
  const int folder = opened->get();
  std::size_t count = 0;
  for (const std::string& name : folder_io::names(folder)) {
    const std::optional<struct stat> st = folder_io::stat_at(folder, name, false);
    if (st && S_ISREG(st->st_mode) && is_player_mod_name(name)) ++count;
  }
  return count;
}

dori::Status place_client_jar(const Env& env, const fs::path& mods_dir, const launch::SupportedVersion& row) {
  // The game may have put links in its mods folder: the folder is opened
  // once and nothing in it is followed.
  auto mods = folder_io::open_last_step(mods_dir, true);
  if (!mods) return mods.error();
  const std::string& mc = row.mc_version;
  auto found = cached_client_jar(env, mc);
  if (!found) return found.error();
  if (!found->has_value()) return without_jar(env, mc, row.index);

  const std::string& bytes = **found;
  const std::string target = client_jar_file_name(mc);
  if (holds_bytes(mods->get(), target, bytes)) return dori::ok();

  // The new jar replaces the target in one rename before the other copies
  // go, so a failed write leaves the copy in place. A locked jar never stops
  // a start.
  if (auto st = folder_io::write_at(mods->get(), target, bytes); !st) {
    log_warn("Couldn't update " + (mods_dir / target).string() +
             " (likely locked by another running instance of this profile): " + st.error().text());
  }
  for (const std::string& name : client_jar_names(mods->get())) {
    if (name == target) continue;
    if (!remove_file_or_link(mods->get(), name)) {
      log_warn("Couldn't remove old mod jar " + dori::utf8::lossy(name) +
               " (likely still open in another running instance of this profile) - leaving it in place");
    }
  }
  return dori::ok();
}

}  // namespace dori_core::mods
