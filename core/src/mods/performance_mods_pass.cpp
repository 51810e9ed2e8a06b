// The pass over a profile's mods folder before every start.

#include <algorithm>
#include <cerrno>
#include <span>
#include <system_error>

#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/log.hpp"
#include "dori/core/mods/mod_scan.hpp"
#include "dori/core/mods/performance_mods.hpp"
#include "performance_mods_detail.hpp"

namespace dori_core::mods {

namespace {

constexpr detail::SwitchedMod kDistantHorizons{"distanthorizons", "distanthorizons", "Distant Horizons"};
constexpr const char* kRetiredSlugs[] = {"modmenu", "placeholder-api"};

// The jar recorded for a managed slug, when it is in the folder.
std::optional<fs::path> installed_jar(const State& state, const fs::path& mods_dir, std::string_view slug) {
  const std::string* file = state.installed.find(slug);
  if (file == nullptr) return std::nullopt;
  if (!detail::is_jar_in(mods_dir, *file)) return std::nullopt;
  return detail::mod_path(mods_dir, *file);
}

// The recorded jar of a managed slug as the folder's read found it: opened
// beneath the folder, a link never followed, so what is judged is the file
// itself and never read again by its path.
const modinfo::ModInfo* scanned_jar(const std::vector<modinfo::ModInfoPtr>& folder, const State& state,
                                    std::string_view slug) {
  const std::string* file = state.installed.find(slug);
  if (file == nullptr) return nullptr;
  const auto it = std::find_if(folder.begin(), folder.end(),
                               [&](const modinfo::ModInfoPtr& mod) { return mod->path.filename() == *file; });
  return it == folder.end() ? nullptr : it->get();
}

dori::Status delete_jar(const fs::path& mods_dir, const fs::path& path) {
  if (auto st = remove_from_mods(mods_dir, path.filename()); !st) return st.error().wrap("Couldn't delete " + path.string());
  return dori::ok();
}

void copy_default_zozidi_config(const Env& env, const fs::path& mods_dir) {
  const fs::path source = env.resources_dir / "modconfig" / "zozidi.json";
  const fs::path profile = mods_dir.has_parent_path() ? mods_dir.parent_path() : mods_dir;
  std::error_code ec;
  if (!fs::exists(source, ec)) return;
  auto config = folder_io::open_folder_beneath(profile, "config", true);
  if (config && folder_io::stat_at(config->get(), "zozidi.json", false)) return;
  auto st = config ? folder_io::copy_file_at(source, config->get(), "zozidi.json") : dori::Status(config.error());
  if (!st) log_warn("Couldn't write the default config for zozidi: " + st.error().full());
}

// Steps that run only while the profile has performance mods on.
dori::Status tidy_managed_mods(const Env& env, const fs::path& mods_dir, const launch::SupportedVersion& row,
                               State& state) {
  const std::string& mc = row.mc_version;
  if (state.game_version && *state.game_version != mc) {
    // Builds for the old version go; a slug seen before may be installed
    // again for the new one.
    for (const auto& [slug, file] : state.installed) {
      remove_mod_file(mods_dir, file);
      state.seen.erase(slug);
    }
    state.installed.clear();
  }
  state.game_version = mc;
  if (auto st = files::create_dirs(mods_dir); !st) {
    return st.error().wrap("Couldn't create the mods folder " + mods_dir.string());
  }

  const std::span<const ManagedMod> table =
      row.legacy ? std::span<const ManagedMod>(LEGACY_PERFORMANCE_MODS) : std::span<const ManagedMod>(PERFORMANCE_MODS);

  // One read of the folder serves every managed jar's check and gives its
  // version; a jar deleted here has it read again.
  std::vector<modinfo::ModInfoPtr> folder = scan_regular_mods(mods_dir);
  for (const ManagedMod& mod : table) {
    const modinfo::ModInfo* jar = scanned_jar(folder, state, mod.slug);
    if (jar == nullptr || !jar->version || version_suits(folder, mod.id, *jar->version)) continue;
    const std::string slug(mod.slug);
    log_info("Another mod needs a different " + slug + " than " + *jar->version + " - picking one that fits");
    if (auto st = delete_jar(mods_dir, jar->path); !st) return st;
    state.installed.erase(slug);
    state.seen.erase(slug);
    folder = scan_regular_mods(mods_dir);
  }

  for (const char* slug : kRetiredSlugs) {
    const std::string* recorded = state.installed.find(slug);
    if (recorded == nullptr || needed_by_other_mod(mods_dir, slug, *recorded)) continue;
    const std::string file = *recorded;
    remove_mod_file(mods_dir, file);
    state.installed.erase(slug);
    log_info("Removed " + file + " - Dori's Mods page does what it did");
  }

  FolderIds ids = folder_ids(mods_dir);
  ModIdSet all = std::move(ids.all);
  ModIdSet on = std::move(ids.on);

  for (const ModRule& rule : CONFLICTING_MODS) {
    const auto jar = installed_jar(state, mods_dir, rule.slug);
    if (!jar || !on.contains(std::string(rule.other_id))) continue;
    if (auto st = delete_jar(mods_dir, *jar); !st) return st;
    log_info("Removed " + jar->filename().string() + " - it can't run next to " + std::string(rule.other_id));
    on = mod_ids(mods_dir, false);
  }

  // Repeated until nothing more goes, so that no managed mod stays behind
  // without a mod it needs that this pass removed. A mod removed only for
  // want of another is not counted as seen: it comes back with that mod.
  bool removed_any = false;
  for (bool removed = true; removed;) {
    removed = false;
    for (const ModRule& rule : REQUIRED_MODS) {
      const auto jar = installed_jar(state, mods_dir, rule.slug);
      if (!jar || on.contains(std::string(rule.other_id))) continue;
      state.installed.erase(std::string(rule.slug));
      state.seen.erase(std::string(rule.slug));
      if (auto st = delete_jar(mods_dir, *jar); !st) return st;
      log_info("Removed " + jar->filename().string() + " - it needs " + std::string(rule.other_id) +
               ", which isn't installed any more");
      on = mod_ids(mods_dir, false);
      removed = removed_any = true;
    }
  }
  if (removed_any) all = mod_ids(mods_dir, true);

  for (const ManagedMod& mod : table) {
    const std::string slug(mod.slug);
    if (all.contains(std::string(mod.id))) {
      state.seen.insert(slug);
      continue;
    }
    if (state.installed.contains(slug) || state.seen.contains(slug)) continue;
    const bool conflicts = std::any_of(CONFLICTING_MODS.begin(), CONFLICTING_MODS.end(), [&](const ModRule& rule) {
      return rule.slug == mod.slug && all.contains(std::string(rule.other_id));
    });
    if (conflicts || slug == "windows-priority-boost") continue;
    auto installed = install_performance_mods(env, mod.slug, mod.id, row, mods_dir, all);
    if (!installed) {
      log_warn("Skipping performance mod " + slug + " for " + mc + ": " + installed.error().full());
      continue;
    }
    if (!*installed) continue;
    state.installed.put(slug, **installed);
    if (slug == "zozidi") copy_default_zozidi_config(env, mods_dir);
  }
  return dori::ok();
}

}  // namespace

bool put_back_parked(const fs::path& mods_dir, const std::string& file_name) {
  if (!detail::mod_path(mods_dir, file_name)) return false;  // can never be put back
  auto mods = folder_io::open_last_step(mods_dir, false);
  if (!mods) return false;
  const std::string parked = file_name + ".disabled";
  // Never over a jar of that name, one there before or one that appeared meanwhile.
  if (folder_io::rename_no_replace(mods->get(), parked.c_str(), mods->get(), file_name.c_str()) != 0) {
    if (errno == ENOENT || errno == EEXIST) return false;
    log_warn("Couldn't put " + file_name + " back: " + dori::Error::from_errno().message);
    return true;
  }
  log_info("Put " + file_name + " back - it was set aside for VulkanMod");
  return false;
}

bool needed_by_other_mod(const fs::path& mods_dir, std::string_view mod_id, const std::string& own_file) {
  return detail::has_dependent(scan_regular_mods(mods_dir), mod_id, own_file);
}

dori::Status tidy_profile_mods(const Env& env, const std::string& profile_id, const fs::path& mods_dir,
                               const launch::SupportedVersion& row) {
  State state = PerformanceMods::load(env.data_dir, profile_id);

  if (auto jar = detail::apply_switched_mod(env, kDistantHorizons, state.distant_horizons,
                                            " - Distant Horizons switched off", mods_dir, row,
                                            {state.distant_horizons_file, state.distant_horizons_game_version})) {
    state.distant_horizons_file = jar->file;
    state.distant_horizons_game_version = jar->game_version;
  }

  if (state.vulkan_mod_file) {
    remove_mod_file(mods_dir, *state.vulkan_mod_file);
    log_info("Removed " + *state.vulkan_mod_file + " - Dori doesn't use VulkanMod any more");
    state.vulkan_mod_file.reset();
    state.vulkan_mod_game_version.reset();
  }

  std::erase_if(state.vulkan_parked, [&](const std::string& name) { return !put_back_parked(mods_dir, name); });

  struct Recorded {
    const ExperimentalMod& mod;
    std::optional<std::string>& file;
    std::optional<std::string>& game_version;
  };
  for (const Recorded& r : {Recorded{EXPERIMENTAL_MODS[0], state.c2me_file, state.c2me_game_version},
                            Recorded{EXPERIMENTAL_MODS[1], state.alternate_current_file,
                                     state.alternate_current_game_version}}) {
    if (auto jar = apply_experimental_mod(env, profile_id, r.mod, mods_dir, row, {r.file, r.game_version})) {
      r.file = jar->file;
      r.game_version = jar->game_version;
    }
  }

  if (state.enabled) {
    if (auto st = tidy_managed_mods(env, mods_dir, row, state); !st) return st;
  }

  // The two switches belong to the profile settings page: a change it saved
  // while the pass ran is kept. A damaged file was reported when it was first
  // read above.
  detail::update_state(env.data_dir, profile_id, [&](State& stored) {
    const bool enabled = stored.enabled;
    const bool distant_horizons = stored.distant_horizons;
    stored = state;
    stored.enabled = enabled;
    stored.distant_horizons = distant_horizons;
  }, false);
  return dori::ok();
}

void apply_performance_mods(const Env& env, const std::string& profile_id, const fs::path& mods_dir,
                            const launch::SupportedVersion& row) {
  if (auto st = tidy_profile_mods(env, profile_id, mods_dir, row); !st) {
    log_warn("Performance mod install failed - launching without changes: " + st.error().full());
  }
}

}  // namespace dori_core::mods
