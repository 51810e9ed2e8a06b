// The catalogue check of a version change: the profile's content files
// listed through folder_io, each looked up for the target on six threads,
// then the new dependencies the moving mods need.

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <thread>
#include <vector>

#include "dori/core/env.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/modrinth/modrinth.hpp"
#include "dori/core/mods/file_switch.hpp"
#include "dori/launcher/screens/settings/version_migration.hpp"

namespace dori_launcher::screens::version_migration {
namespace {

namespace fs = std::filesystem;
using dori_core::instance::ContentKind;
using dori_core::modrinth::ProjectVersion;

// Indexed by PlanItem::kind, so the order must stay mod, pack, shader.
constexpr const char* kProjectTypes[] = {"mod", "resourcepack", "shader"};
// The launcher's own client mod and Fabric API: the launcher installs them.
constexpr std::string_view kLauncherMods[] = {"dado-divovu-", "fabric-api-"};
constexpr std::string_view kFabricApi = "P7dR8mSH";

// Newest first by publication date (as text), undated last.
std::optional<ProjectVersion> newest(std::vector<ProjectVersion> versions) {
  // Dates written year first compare correctly as text: of 2024-05-01, 2024-11-20 and an undated
  // build, 2024-11-20 comes first. Builds with equal dates, or with none, keep the order they came
  // in.
  std::stable_sort(versions.begin(), versions.end(), [](const ProjectVersion& a, const ProjectVersion& b) {
    if (!a.date_published || !b.date_published) return a.date_published.has_value() && !b.date_published;
    return *a.date_published > *b.date_published;
  });
  if (versions.empty()) return std::nullopt;
  return std::move(versions.front());
}

// The profile's entries of one kind, sorted by name, each with its record.
void collect(const fs::path& data, const std::string& id, int kind, std::vector<PlanItem>& out) {
  // One number serves as ContentKind here, as the index into kProjectTypes and as PlanItem::kind,
  // so the enum's values have to match.
  const auto content = static_cast<ContentKind>(kind);
  std::map<std::string, dori_core::instance::InstalledAsset> records;
  for (auto& asset : dori_core::instance::read_installed_assets(data, id, content)) {
    // If two records name the same file, the first is kept.
    if (asset.filename) records.emplace(*asset.filename, std::move(asset));
  }
  const fs::path folder = dori_core::instance::content_dir(content, data, id);
  auto opened = dori_core::folder_io::open_last_step(folder, false);
  // A folder that can't be opened adds no items of this kind and is not an error.
  if (!opened) return;
  std::vector<std::string> names = dori_core::folder_io::names(opened->get());
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    // The game's folder: a link in it is never followed, nor an item.
    const auto st = dori_core::folder_io::stat_at(opened->get(), name, false);
    if (!st) continue;
    // Packs and shaders may be unpacked folders; a mod counts only as a regular file.
    const bool wanted = S_ISREG(st->st_mode) || (kind != 0 && S_ISDIR(st->st_mode));
    if (!wanted) continue;
    PlanItem item;
    item.file = folder / name;
    item.kind = kind;
    // Records are looked up by the name without the disabled suffix, while item.file keeps the
    // name on disk.
    std::string key = name;
    if (key.ends_with(dori_core::mods::kDisabledSuffix)) {
      key.resize(key.size() - dori_core::mods::kDisabledSuffix.size());
      item.disabled = true;
    }
    // Tested on the stripped name, so a switched-off launcher mod is left out as well.
    if (kind == 0 && std::any_of(std::begin(kLauncherMods), std::end(kLauncherMods),
                                 [&](std::string_view prefix) { return key.starts_with(prefix); })) {
      continue;
    }
    // A file without a record stays in the plan with no asset, and look_up then leaves it
    // unchecked.
    if (const auto found = records.find(key); found != records.end()) item.asset = found->second;
    out.push_back(std::move(item));
  }
}

// The catalogue's build of the item for the target, when it has a project.
// Packs keep only builds that list the target: the catalogue does not
// narrow them by game version.
void look_up(PlanItem& item, const std::string& target) {
  // Leaves the item in one of three states, by which plan_groups sorts the mods: checked false
  // when there is no project or the request failed, checked true without target_version when the
  // catalogue has no fitting build, and target_version set when there is one.
  if (!item.asset || !item.asset->project_id) return;
  auto versions = dori_core::modrinth::project_versions(*item.asset->project_id, target,
                                                        kProjectTypes[item.kind], "fabric");
  if (!versions) return;
  item.checked = true;
  if (item.kind != 0) {
    std::erase_if(*versions, [&](const ProjectVersion& v) { return !dori_core::modrinth::lists(v.game_versions, target); });
  }
  item.target_version = newest(std::move(*versions));
}

// Starts from the projects that are already moving, then adds the required projects that the
// moving mods name and that aren't among them. Dependencies of the added builds are not followed.
std::vector<ProjectVersion> new_dependencies(const std::vector<PlanItem>& items, const std::string& target) {
  std::set<std::string> seen;
  for (const PlanItem& item : items) {
    if (item.target_version) seen.insert(item.target_version->project_id);
  }
  std::vector<ProjectVersion> added;
  for (const PlanItem& item : items) {
    if (item.kind != 0 || !item.target_version || !item.target_version->dependencies) continue;
    for (const dori_core::modrinth::Dependency& dependency : *item.target_version->dependencies) {
      if (dependency.dependency_type != "required" || !dependency.project_id) continue;
      // insert does the check and the marking in one: a library that two mods require is looked up
      // once, even if that lookup fails.
      if (!seen.insert(*dependency.project_id).second || *dependency.project_id == kFabricApi) continue;
      auto versions = dori_core::modrinth::project_versions(*dependency.project_id, target, "mod", "fabric");
      if (!versions) continue;
      if (auto chosen = newest(std::move(*versions))) added.push_back(std::move(*chosen));
    }
  }
  return added;
}

}  // namespace

// Lists the three kinds, looks the entries up on worker threads, then resolves the dependencies on
// the calling thread, which is blocked until the end. A missing or invalid profile id gives a plan
// with no items, not an error.
dori::Result<Plan> build_plan(const dori_core::Env& env, const dori_core::instance::Instance& profile,
                              const std::string& target, const std::function<void(double)>& finished,
                              int lookup_threads) {
  Plan plan;
  plan.target = target;
  if (!profile.id || !dori_core::instance::is_valid_id(*profile.id)) return plan;
  const fs::path& data = env.data_dir;
  std::vector<PlanItem> entries;
  for (int kind = 0; kind < 3; ++kind) collect(data, *profile.id, kind, entries);
  std::vector<std::mutex> slot_locks(entries.size());
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> done{0};
  // At least 1, so a profile without entries can't lead to a division by zero.
  const double total = static_cast<double>(std::max<std::size_t>(entries.size(), 1));
  {
    // The end of this block destroys the jthreads, which joins them; only after that may entries
    // be moved into the plan.
    std::vector<std::jthread> workers;
    workers.reserve(static_cast<std::size_t>(lookup_threads));
    for (int t = 0; t < lookup_threads; ++t) {
      workers.emplace_back([&] {
        // fetch_add gives each index to exactly one thread, and a free thread takes the next, so a
        // slow lookup holds up one worker only.
        for (std::size_t i = next.fetch_add(1); i < entries.size(); i = next.fetch_add(1)) {
          // The lookup works on a copy, so the slot's lock is held just for the move back and not
          // during the request.
          PlanItem item = entries[i];
          look_up(item, target);
          {
            const std::lock_guard<std::mutex> held(slot_locks[i]);
            entries[i] = std::move(item);
          }
          // Runs on the worker threads, so the callback has to stand parallel calls. With 4
          // entries the values are 0.25, 0.5, 0.75 and 1; with none it is never called.
          if (finished) finished(static_cast<double>(done.fetch_add(1) + 1) / total);
        }
      });
    }
  }
  plan.items = std::move(entries);
  plan.dependencies = new_dependencies(plan.items, target);
  return plan;
}

}  // namespace dori_launcher::screens::version_migration
