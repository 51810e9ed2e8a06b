// Mods the player switches on or off: the experimental mods switched inside
// the game, and (through the same steps) Distant Horizons.

#include "dori/ascii.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/log.hpp"
#include "dori/core/mods/performance_mods.hpp"
#include "dori/core/unicode_space.hpp"
#include "performance_mods_detail.hpp"

namespace dori_core::mods {

namespace {

constexpr const char* kSwitchFile = "config/dado-divovu/experimental-mods.properties";
// Far above any real switch file.
constexpr std::size_t kMaxSwitchBytes = 1 << 20;

// Nothing tells the caller to keep its record as it is; an empty RecordedJar tells it that the
// recorded file is gone. The two must not be mixed up.
std::optional<RecordedJar> changed_or_nothing(bool changed, const RecordedJar& jar) {
  if (!changed) return std::nullopt;
  return jar;
}

}  // namespace

// One matching line with the value "true" is enough, wherever it stands: "k=true" followed by
// "k=false" still counts as on. The key is compared exactly, the value without regard to case.
bool switched_on(std::string_view text, std::string_view key) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    // Only the first '=' divides the line: "a=b=true" has the key "a" and the value "b=true",
    // which is not on.
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view value = unicode_space::trim(line.substr(eq + 1));
    if (unicode_space::trim(line.substr(0, eq)) == key && dori::ascii::equal_ignoring_case(value, "true")) {
      return true;
    }
  }
  return false;
}

namespace detail {

std::optional<RecordedJar> apply_switched_mod(const Env& env, const SwitchedMod& mod, bool on,
                                              std::string_view off_reason, const fs::path& mods_dir,
                                              const launch::SupportedVersion& row, const RecordedJar& recorded) {
  const std::string& mc = row.mc_version;
  RecordedJar jar = recorded;
  bool changed = false;
  if (recorded.file) {
    const bool same = recorded.game_version == mc;
    // With the mod on and the version unchanged, a jar still in place needs no work. If it has
    // gone missing, the code goes on to install again with `changed` still false, so a failed
    // install leaves the old record standing.
    if (on && same) {
      if (is_jar_in(mods_dir, *recorded.file)) return std::nullopt;
    } else {
      // Reached when the mod is off or the game version differs. A jar recorded for 1.20 is
      // removed under 1.21 even while the mod stays on, and a new build is then looked for below.
      remove_mod_file(mods_dir, *recorded.file);
      log_info("Removed " + *recorded.file +
               (same ? std::string(off_reason) : std::string(" - the profile now runs another version")));
      jar = RecordedJar{};
      changed = true;
      if (!on) return jar;
    }
  } else if (!on) {
    return std::nullopt;
  }

  const std::string setup_failed = "Couldn't set up " + std::string(mod.name) + " - launching without changes: ";
  if (auto st = files::create_dirs(mods_dir); !st) {
    log_warn(setup_failed + st.error().full());
    return changed_or_nothing(changed, jar);
  }
  // Switched-off jars count too, so a copy that the folder already holds in either form keeps a
  // second one from being installed.
  ModIdSet ids = mod_ids(mods_dir, true);
  if (ids.contains(std::string(mod.id))) return changed_or_nothing(changed, jar);
  auto installed = install_performance_mods(env, mod.slug, mod.id, row, mods_dir, ids);
  if (!installed) {
    log_warn(setup_failed + installed.error().full());
  } else if (!*installed) {
    log_info("No " + std::string(mod.name) + " build for " + mc + " - launching without it");
  } else {
    // The game version is stored with the file name because the next call compares it to decide
    // whether the jar still belongs.
    return RecordedJar{**installed, mc};
  }
  return changed_or_nothing(changed, jar);
}

}  // namespace detail

std::optional<RecordedJar> apply_experimental_mod(const Env& env, const std::string& profile_id,
                                                  const ExperimentalMod& mod, const fs::path& mods_dir,
                                                  const launch::SupportedVersion& row, const RecordedJar& recorded) {
  // Off is the starting point: an invalid profile id, a switch file that cannot be read and a
  // missing key all leave the mod off, and a jar recorded for it is then removed.
  bool on = false;
  if (instance::is_valid_id(profile_id)) {
    // The game writes the switch file: no link in its folder is followed.
    auto text = folder_io::read_beneath(instance::dir(env.data_dir, profile_id), kSwitchFile, kMaxSwitchBytes);
    on = text && switched_on(*text, mod.key);
  }
  const std::string off_reason = " - " + std::string(mod.name) + " switched off in game";
  return detail::apply_switched_mod(env, {mod.slug, mod.id, mod.name}, on, off_reason, mods_dir, row, recorded);
}

}  // namespace dori_core::mods
