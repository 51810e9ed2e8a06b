// The file work of a version change: copying a profile for the target
// version or changing it in place, then the content steps. Everything below
// a profile folder goes through folder_io: links are never followed, so a
// link loop in the worlds ends like any folder.

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "dori/clock.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/launch/supported_versions.hpp"
#include "dori/core/mods/file_switch.hpp"
#include "dori/doctor/action.hpp"
#include "dori/launcher/screens/profile/install/install.hpp"
#include "dori/launcher/screens/settings/version_migration.hpp"

namespace dori_launcher::screens::version_migration {
namespace {

namespace fs = std::filesystem;
namespace folder_io = dori_core::folder_io;
namespace install = instance::install;
using dori_core::instance::ContentKind;
using dori_core::instance::Instance;

// The launcher's own client mod, Fabric API and the client mod's add-on: a
// changed profile gets the ones of its new version at the next start.
constexpr std::string_view kLauncherJars[] = {"dado-divovu-", "fabric-api-", "veru-rozoze-"};
// make_copy takes these over one at a time. A name the old profile doesn't have is passed over,
// since copy_file_if_present returns ok for it.
constexpr std::string_view kOptionFiles[] = {"options.txt", "servers.dat", "optionsof.txt", "optionsshaders.txt"};

// The last step of `path` without one trailing ".disabled".
std::string base_name(const fs::path& path) {
  // Only one suffix goes: "a.jar" and "a.jar.disabled" both give "a.jar", while
  // "a.jar.disabled.disabled" gives "a.jar.disabled".
  std::string name = path.filename().string();
  if (name.size() >= dori_core::mods::kDisabledSuffix.size() && name.ends_with(dori_core::mods::kDisabledSuffix)) {
    name.resize(name.size() - dori_core::mods::kDisabledSuffix.size());
  }
  return name;
}

// The status of `path` itself, a link not followed; none when it cannot be
// examined.
std::optional<struct stat> status_of(const fs::path& path) {
  // Opens the parent folder and asks for the last step from there. A link therefore reports as a
  // link, and fails both the S_ISREG and the S_ISDIR test of the callers.
  auto parent = folder_io::open(path.parent_path());
  if (!parent) return std::nullopt;
  return folder_io::stat_at(parent->get(), path.filename().string(), false);
}

dori::Status make_folder(const fs::path& folder) {
  auto made = folder_io::open_folder_beneath(folder, "", true);
  if (!made) return made.error();
  return dori::ok();
}

// Stands for "no earlier file gives way": used for dependencies and for downloads into a copy.
const std::optional<std::string> kNoReplaced;
// The installer's own progress is dropped, because the bar moves in whole steps through
// report_step.
void no_progress(double) {}

// One pass over a plan, in a profile that already exists. content() comes first; in change mode
// drop_launcher_jars() follows. The environment, plan and progress are held by reference and must
// outlive the object, and step_ is not reset, so each migration needs a new Run.
class Run {
 public:
  Run(const dori_core::Env& env, const Plan& plan, bool copy, const MigrationProgress& progress)
      : env_(env), plan_(plan), copy_(copy), progress_(progress),
        steps_(std::max<std::size_t>(plan.items.size() + plan.dependencies.size(), 1)) {}

  // Works through the items in plan order and stops at the first that fails, with the earlier ones
  // already done. The target must carry an id, as it is dereferenced unchecked.
  dori::Status content(const Instance& target) {
    const std::string& id = *target.id;
    for (const PlanItem& item : plan_.items) {
      if (auto done = move_item(id, item); !done) return done;
    }
    // Dependencies are installed as mods, after the items. The outcome of their downloads is not
    // read here, so it doesn't end the run.
    for (const dori_core::modrinth::ProjectVersion& dependency : plan_.dependencies) {
      report_step("Adding a dependency...");
      install::download_and_record_alert(env_, id, ContentKind::Mod, dori_core::instance::mods_dir(env_.data_dir, id),
                                         dependency, kNoReplaced, no_progress);
    }
    return dori::ok();
  }

  // Change mode's last step: the launcher's own jars leave the mods folder.
  dori::Status drop_launcher_jars(const std::string& id) {
    const fs::path mods = dori_core::instance::mods_dir(env_.data_dir, id);
    // Held until the function returns, so that the listing and the removals below happen under one
    // lock.
    const dori_core::instance::ModsLock lock(mods);
    auto folder = folder_io::open_last_step(mods, false);
    // A mods folder that doesn't open counts as having nothing to remove, not as a failure.
    if (!folder) return dori::ok();
    for (const std::string& name : folder_io::names(folder->get())) {
      const auto st = folder_io::stat_at(folder->get(), name, false);
      if (!st || !S_ISREG(st->st_mode)) continue;
      // Only the start of the name counts, so "fabric-api-1.jar" and "fabric-api-1.jar.disabled"
      // both go. "fabric-api.jar" stays, for want of the dash.
      const bool ours = std::any_of(std::begin(kLauncherJars), std::end(kLauncherJars),
                                    [&](std::string_view prefix) { return name.starts_with(prefix); });
      if (!ours) continue;
      if (auto removed = folder_io::remove_at(folder->get(), name); !removed) return removed;
    }
    return dori::ok();
  }

 private:
  // Spreads the steps over 0.1 to 0.98, above the set-up's figures and below migrate's final 1.0.
  // With 4 steps the first reports 0.32 and the last 0.98. The count goes up first, so a step
  // shows its end value when it begins.
  void report_step(const std::string& status) {
    ++step_;
    progress_.report(status, static_cast<double>(step_) * 0.88 / static_cast<double>(steps_) + 0.1);
  }

  dori::Status move_item(const std::string& id, const PlanItem& item) {
    // Brings a kind outside the range to the nearest end before the cast: -1 becomes 0 and 7
    // becomes 2.
    const auto kind = static_cast<ContentKind>(std::clamp(item.kind, 0, 2));
    const fs::path folder = dori_core::instance::content_dir(kind, env_.data_dir, id);
    // Made before the paths split, so that the download and both keep functions find the folder
    // there.
    if (auto made = make_folder(folder); !made) return made;
    report_step((item.target_version ? "Downloading " : "Keeping ") + item_name(item) + "...");
    const std::string base = base_name(item.file);
    // A target version means there is a build to fetch. Without one the item is kept, by rules
    // that differ for mods and packs.
    if (item.target_version) return download(id, kind, folder, item, base);
    dori::Status kept = kind == ContentKind::Mod ? keep_mod(folder, item, base) : keep_pack(folder, item, base);
    if (!kept) return kept;
    // Copied items and mods switched off in place get a record. A pack in change mode was not
    // touched, so none is written for it. A failed record doesn't undo the kept file.
    if (item.asset && (copy_ || kind == ContentKind::Mod)) {
      (void)dori_core::instance::record_installed_asset(env_.data_dir, id, kind, *item.asset);
    }
    return dori::ok();
  }

  dori::Status download(const std::string& id, ContentKind kind, const fs::path& folder, const PlanItem& item,
                        const std::string& base) {
    // The installer is told to replace `base`, the name without the suffix. An old
    // "a.jar.disabled" must first become "a.jar", or that name would match no file. The lock
    // covers just this rename and is released before the download.
    if (!copy_ && item.disabled) {
      const dori_core::instance::ModsLock lock(folder);
      if (auto on = dori_core::mods::switch_file(folder, item.file.filename().string(), true); !on) return on.error();
    }
    install::download_and_record_alert(env_, id, kind, folder, *item.target_version,
                                       copy_ ? kNoReplaced : std::optional<std::string>(base), no_progress);
    if (!item.disabled) return dori::ok();
    // The new file is switched off again, as the old one was. A name from
    // the catalogue that is not a plain name stays as the installer left it.
    const dori_core::modrinth::VersionFile* file = install::chosen_file(*item.target_version);
    // Without a chosen file, or with a name that could lead out of the folder, there is nothing to
    // switch off.
    if (file == nullptr || !dori_core::files::is_plain_name(file->filename)) return dori::ok();
    const dori_core::instance::ModsLock lock(folder);
    // The download's outcome isn't returned, so the file itself is looked up before it is switched
    // off.
    if (const auto st = status_of(folder / file->filename); st && S_ISREG(st->st_mode)) {
      (void)dori_core::mods::switch_file(folder, file->filename, false);
    }
    return dori::ok();
  }

  // A mod without a build: kept, switched off.
  dori::Status keep_mod(const fs::path& folder, const PlanItem& item, const std::string& base) {
    const dori_core::instance::ModsLock lock(folder);
    // The copy arrives switched off whatever the old state was: "a.jar" and "a.jar.disabled" both
    // become "a.jar.disabled". The old profile's file is only read.
    if (copy_) {
      return folder_io::copy_beneath(item.file.parent_path(), item.file.filename(), folder,
                                     base + std::string(dori_core::mods::kDisabledSuffix), false);
    }
    if (item.disabled) return dori::ok();
    auto off = dori_core::mods::switch_file(folder, item.file.filename().string(), false);
    if (!off) return off.error();
    return dori::ok();
  }

  // A pack without a build comes along as it is; a changed profile keeps it.
  dori::Status keep_pack(const fs::path& folder, const PlanItem& item, const std::string& base) {
    // In change mode the pack already lies in the right folder under the right name.
    if (!copy_) return dori::ok();
    const auto st = status_of(item.file);
    // A pack can be an unpacked folder, which needs the whole tree copied. Anything else goes
    // through the single-file copy.
    if (st && S_ISDIR(st->st_mode)) return copy_dir(item.file, folder / base);
    return folder_io::copy_beneath(item.file.parent_path(), item.file.filename(), folder, base, false);
  }

  const dori_core::Env& env_;
  const Plan& plan_;
  const bool copy_;
  const MigrationProgress& progress_;
  const std::size_t steps_;
  std::size_t step_ = 0;
};

// Copy mode's set-up: the new profile with the old one's settings, and
// its worlds when asked.
dori::Result<Instance> make_copy(const fs::path& root, const Instance& profile, const std::string& target,
                                 bool copy_worlds, const MigrationProgress& progress) {
  progress.report("Creating the profile...", 0.02);
  auto made = Instance::create(root, profile.name.value_or("") + " (" + target + ")", target,
                               profile.icon.value_or(dori_core::instance::Icon{}));
  if (!made) return made.error();
  Instance copy = std::move(*made);
  copy.ram_min_mb = profile.ram_min_mb;
  copy.ram_max_mb = profile.ram_max_mb;
  copy.extra_jvm_args = profile.extra_jvm_args;
  // The memory limits and JVM arguments were set on the object after create(), so they need a save
  // of their own.
  if (auto saved = Instance::save(root, copy); !saved) return saved.error();
  const fs::path from = dori_core::instance::dir(root, *profile.id);
  const fs::path to = dori_core::instance::dir(root, *copy.id);
  progress.report("Copying settings, servers and keybinds...", 0.05);
  // A profile without a config folder is fine: copy_dir returns ok when the source is no folder.
  if (auto st = copy_dir(from / "config", to / "config"); !st) return st.error();
  for (const std::string_view name : kOptionFiles) {
    if (auto st = copy_file_if_present(from / name, to / name); !st) return st.error();
  }
  if (copy_worlds) {
    progress.report("Copying worlds...", 0.08);
    if (auto st = copy_dir(dori_core::instance::saves_dir(root, *profile.id), dori_core::instance::saves_dir(root, *copy.id));
        !st) {
      return st.error();
    }
  }
  if (auto st = copy_file_if_present(dori_core::instance::icon_path(root, *profile.id),
                                     dori_core::instance::icon_path(root, *copy.id));
      !st) {
    return st.error();
  }
  return copy;
}

}  // namespace

// Gives -1 for a version the table doesn't list, so a caller can compare results without a
// separate check.
int version_index(const std::string& version) {
  const auto row = dori_core::launch::SupportedVersion::lookup(version);
  return row ? static_cast<int>(row->index) : -1;
}

// The asset's title wins over the file name; the file name is used only for an item without an
// asset.
std::string item_name(const PlanItem& item) {
  if (item.asset) return item.asset->title.value_or("");
  return dori_doctor::stripped_file_name(item.file);
}

// A missing source, a link or a folder counts as done. Only a failed copy of a regular file is an
// error.
dori::Status copy_file_if_present(const fs::path& source, const fs::path& target) {
  const auto st = status_of(source);
  if (!st || !S_ISREG(st->st_mode)) return dori::ok();
  return folder_io::copy_beneath(source.parent_path(), source.filename(), target.parent_path(), target.filename(),
                                 true);
}

// Walks the tree with a list of folders still to visit, not by recursion, so depth costs no call
// stack. Paths are kept relative to the source, so the same path serves both sides. For "a/b.txt"
// the empty path is visited first and adds "a"; visiting "a" then copies "a/b.txt". The first
// error ends the walk and leaves what was copied.
dori::Status copy_dir(const fs::path& source, const fs::path& target) {
  const auto st = status_of(source);
  if (!st || !S_ISDIR(st->st_mode)) return dori::ok();
  std::vector<fs::path> pending{fs::path()};
  while (!pending.empty()) {
    const fs::path relative = std::move(pending.back());
    pending.pop_back();
    auto folder = folder_io::open_folder_beneath(source, relative, false);
    if (!folder) return folder.error();
    for (const std::string& name : folder_io::names(folder->get())) {
      const auto entry = folder_io::stat_at(folder->get(), name, false);
      // An entry that can't be examined, for example one deleted since the listing, is passed
      // over.
      if (!entry) continue;
      if (S_ISDIR(entry->st_mode)) {
        pending.push_back(relative / name);
      } else if (S_ISREG(entry->st_mode)) {
        // Only regular files are copied; links, sockets and the like are left out.
        if (auto copied = folder_io::copy_beneath(source, relative / name, target); !copied) return copied;
      }
    }
  }
  return dori::ok();
}

dori::Result<Instance> migrate(const dori_core::Env& env, const Instance& profile, const Plan& plan, bool copy,
                               bool copy_worlds, const MigrationProgress& progress) {
  // Checked before any path is built from the id.
  if (!profile.id || !dori_core::instance::is_valid_id(*profile.id)) return dori::Error("profile without id");
  const fs::path& root = env.data_dir;
  Instance target;
  if (copy) {
    auto made = make_copy(root, profile, plan.target, copy_worlds, progress);
    if (!made) return made.error();
    target = std::move(*made);
  } else {
    target = profile;
    // Changed in memory only. The record on disk keeps the old version until the save at the end,
    // so a failure on the way doesn't mark the profile as changed.
    target.mc_version = plan.target;
    const std::string old = profile.mc_version.value_or("");
    // Worlds are backed up only on the way down the version table: from index 5 to 3 they are,
    // from 3 to 5 they aren't.
    if (version_index(plan.target) < version_index(old)) {
      progress.report("Backing up worlds...", 0.05);
      // The time in milliseconds gives repeated changes from the same version folders of their
      // own.
      const std::string folder = "saves-" + old + "-" + std::to_string(dori::clock::now_millis());
      // Runs before any content is touched, so a failed backup stops the change with the mods as
      // they were.
      if (auto st = copy_dir(dori_core::instance::saves_dir(root, *profile.id), root / "backups" / folder); !st) {
        return st.error();
      }
    }
  }
  Run run(env, plan, copy, progress);
  if (auto st = run.content(target); !st) return st.error();
  if (!copy) {
    // Comes after the content steps, so that a matching jar they put in the folder goes too. The
    // new version is saved only once this has worked.
    if (auto st = run.drop_launcher_jars(*target.id); !st) return st.error();
    if (auto st = Instance::save(root, target); !st) return st.error();
  }
  progress.report("Done", 1.0);
  return target;
}

}  // namespace dori_launcher::screens::version_migration
