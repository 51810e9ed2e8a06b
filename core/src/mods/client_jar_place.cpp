#include <sys/stat.h>

#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/log.hpp"
#include "dori/core/mods/client_jar.hpp"
#include "dori/core/mods/mods.hpp"

namespace dori_core::mods {
namespace {

// Versions after this table index ship only with the client mod.
constexpr std::uint64_t kLastOptionalIndex = 4;

bool is_client_jar_name(std::string_view name) { return name.starts_with("dado-divovu-") && name.ends_with(".jar"); }

// The target already is a regular file (not a link) with exactly these bytes.
bool holds_bytes(const fs::path& target, const std::string& bytes) {
  struct stat st{};
  if (::lstat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (static_cast<std::uint64_t>(st.st_size) != bytes.size()) return false;
  auto have = read_jar(target);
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

dori::Status place_client_jar(const Env& env, const fs::path& mods_dir, const launch::SupportedVersion& row) {
  if (auto st = files::create_dirs(mods_dir); !st) return st;
  const std::string& mc = row.mc_version;
  auto found = cached_client_jar(env, mc);
  if (!found) return found.error();
  if (!found->has_value()) return without_jar(env, mc, row.index);

  const std::string& bytes = **found;
  const fs::path target = mods_dir / client_jar_file_name(mc);
  if (holds_bytes(target, bytes)) return dori::ok();

  // The new jar replaces the target in one rename before the other copies
  // go, so a failed write leaves the copy in place. A locked jar never stops
  // a start.
  if (auto st = write_client_jar(mods_dir, mc, bytes); !st) {
    log_warn("Couldn't update " + target.string() + " (likely locked by another running instance of this profile): " +
             st.error().text());
  }
  for (const FolderEntry& entry : list_folder(mods_dir)) {
    if (!is_client_jar_name(entry.name) || entry.path == target) continue;
    if (!remove_file_or_link(entry.path)) {
      log_warn("Couldn't remove old mod jar " + entry.name +
               " (likely still open in another running instance of this profile) - leaving it in place");
    }
  }
  return dori::ok();
}

}  // namespace dori_core::mods
