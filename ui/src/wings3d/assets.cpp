/*
 * Gathers what is needed to show a wing (model, rigs, living textures, atlas) and keeps finished
 * sets in a size-bounded cache keyed by data folder, resource folder and wing id. load_assets does
 * the slow reading and stores its result, while cached_assets looks only in memory. A second cache
 * holds the performance setting per data folder and is refreshed when the settings file's stamp
 * changes. A cached set is handed out only if it was gathered under the last known setting, so
 * performance_mode must have run for that folder first.
 */
#include "dori/ui/wings3d/assets.hpp"

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <tuple>
#include <utility>

#include "dori/core/env.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/immortal.hpp"
#include "dori/thread.hpp"
#include "dori/ui/wings3d/atlas.hpp"
#include "dori/ui/wings3d/living.hpp"
#include "dori/ui/wings3d/model.hpp"
#include "dori/ui/wings3d/presets.hpp"
#include "dori/ui/wings3d/rigs.hpp"
#include "asset3d/bounded_cache.hpp"

namespace dori_ui::wings3d {

namespace {

namespace fs = std::filesystem;

// What identifies one state of the settings file.
struct FileStamp {
  bool exists = false;
  fs::file_time_type written{};
  std::uintmax_t size = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// A missing or unreadable file gives the default stamp, so repeated failures compare equal and the
// remembered setting stays in use until the file can be read.
FileStamp stamp_of(const fs::path& file) {
  std::error_code error;
  const fs::file_time_type written = fs::last_write_time(file, error);
  if (error) return {};
  // Size is compared as well as time, so a rewrite that leaves the same timestamp is still noticed
  // if the length differs.
  const std::uintmax_t size = fs::file_size(file, error);
  if (error) return {};
  return {true, written, size};
}

struct KnownSetting {
  FileStamp stamp;
  bool on = false;
};

struct SettingCache {
  std::mutex mutex;
  std::map<fs::path, KnownSetting> by_folder;
};

SettingCache& setting_cache() {
  static dori::Immortal<SettingCache> cache;
  return *cache;
}

using AssetsKey = std::tuple<fs::path, fs::path, std::string>;  // data folder, resource folder, id
using AssetsCache = asset3d::BoundedCache<AssetsKey, std::shared_ptr<const WingAssets>>;

AssetsCache& assets_cache() {
  static dori::Immortal<AssetsCache> cache(kAssetsCacheBytes);
  return *cache;
}

// What the assets hold, the parts other caches share with them included.
std::uint64_t assets_bytes(const WingAssets& assets) {
  std::uint64_t total = assets.model ? bytes_of(*assets.model) : 0;
  if (assets.rigs) total += bytes_of(*assets.rigs);
  if (assets.living) total += living_bytes(*assets.living);
  if (assets.atlas) total += asset3d::bytes_of(assets.atlas->pixels);
  return total;
}

AssetsKey key_of(const dori_core::Env& env, std::string_view wing_id) {
  return {env.data_dir, env.resources_dir, std::string(wing_id)};
}

struct Runner {
  std::mutex mutex;
  LoadRunner runner;
};

Runner& runner() {
  static dori::Immortal<Runner> r;
  return *r;
}

}  // namespace

// The stamp is taken before the settings are loaded. If the file is rewritten in between, the new
// value is stored under the old stamp and the next call loads it again.
bool performance_mode(const dori_core::Env& env) {
  const fs::path file = env.data_dir / "config" / "launcher-settings.json";
  const FileStamp stamp = stamp_of(file);
  SettingCache& cache = setting_cache();
  {
    // The lock covers only the lookup and is released during the load, so a slow read does not
    // block known_performance_mode. Two threads may both load, and the later one overwrites the
    // entry.
    const std::lock_guard hold(cache.mutex);
    const auto it = cache.by_folder.find(env.data_dir);
    if (it != cache.by_folder.end() && it->second.stamp == stamp) return it->second.on;
  }
  const bool on = dori_core::settings::Settings::load(env.data_dir).performance_mode;
  const std::lock_guard hold(cache.mutex);
  cache.by_folder.insert_or_assign(env.data_dir, KnownSetting{stamp, on});
  return on;
}

// Never touches the disk: it gives the value from the last performance_mode call for this folder,
// possibly outdated, or nullopt if there is none.
std::optional<bool> known_performance_mode(const dori_core::Env& env) {
  SettingCache& cache = setting_cache();
  const std::lock_guard hold(cache.mutex);
  const auto it = cache.by_folder.find(env.data_dir);
  if (it == cache.by_folder.end()) return std::nullopt;
  return it->second.on;
}

// The model must not be null, since its parts are read here.
WingAssets assets_for(const dori_core::Env& env, std::string_view wing_id, std::shared_ptr<const WingModel> model) {
  WingAssets out;
  out.performance = performance_mode(env);
  const std::optional<WingFxPreset> preset = out.performance ? std::nullopt : wing_fx_preset(wing_id);
  // The tentacle wing gets rigs of style 0 even without a preset; for any other id the condition
  // guarantees that preset is set before rig_style is read.
  if (!out.performance && (preset || wing_id == "tentacle")) {
    out.rigs = load_rigs(wing_id, model->parts, wing_id == "tentacle" ? 0 : preset->rig_style);
  }
  // A tint with pattern 255 counts as no tint, so such a wing can still get living textures.
  const bool tinted = preset && preset->tint && preset->tint->pattern != 255;
  if (!tinted && !out.rigs && !out.performance) out.living = load_living_textures(env, wing_id, model->parts);
  if (preset && !preset->layers.empty()) out.atlas = load_atlas(env);
  // Moved last because the rig and texture loaders above still read model->parts.
  out.model = std::move(model);
  return out;
}

// A model that fails to load returns null and caches nothing, so the next call tries again.
std::shared_ptr<const WingAssets> load_assets(const dori_core::Env& env, std::string_view wing_id) {
  std::shared_ptr<const WingModel> model = load_wings(env, wing_id);
  if (!model) return nullptr;
  auto shared = std::make_shared<const WingAssets>(assets_for(env, wing_id, std::move(model)));
  assets_cache().insert(key_of(env, wing_id), shared, assets_bytes(*shared));
  return shared;
}

std::shared_ptr<const WingAssets> cached_assets(const dori_core::Env& env, std::string_view wing_id) {
  const std::optional<bool> performance = known_performance_mode(env);
  if (!performance) return nullptr;
  std::optional<std::shared_ptr<const WingAssets>> found = assets_cache().find(key_of(env, wing_id));
  // The key does not include the performance flag, so a set gathered before the setting was
  // switched is found here and has to be rejected.
  if (!found || (*found)->performance != *performance) return nullptr;
  return std::move(*found);
}

// Forgetting the settings too makes cached_assets return null until performance_mode has run
// again.
void clear_assets_cache() {
  assets_cache().clear();
  SettingCache& cache = setting_cache();
  const std::lock_guard hold(cache.mutex);
  cache.by_folder.clear();
}

void set_load_runner_for_tests(LoadRunner r) {
  Runner& held = runner();
  const std::lock_guard hold(held.mutex);
  held.runner = std::move(r);
}

// Returns true whenever a runner is set; otherwise the result says whether the background thread
// could be started.
bool run_load(std::function<void()> job) {
  LoadRunner r;
  {
    Runner& held = runner();
    const std::lock_guard hold(held.mutex);
    // Copied so that the runner is called without the lock; a job run on the spot may then call
    // run_load again without deadlocking.
    r = held.runner;
  }
  if (r) {
    r(std::move(job));
    return true;
  }
  return dori::thread::spawn_behind("dori-wings", std::move(job)).ok();
}

}  // namespace dori_ui::wings3d
