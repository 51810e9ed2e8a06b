#pragma once
// Everything a wing build takes from disk, gathered in one blocking load
// off the UI thread and kept in a small process-wide cache, so that the UI
// thread only ever looks up what a load already brought.

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "dori/ui/wings3d/atlas.hpp"
#include "dori/ui/wings3d/living.hpp"
#include "dori/ui/wings3d/model.hpp"
#include "dori/ui/wings3d/rigs.hpp"

namespace dori_core {
struct Env;
}

namespace dori_ui::wings3d {

struct WingAssets {
  std::shared_ptr<const WingModel> model;
  bool performance = false;                 // the launcher's performance mode when they were loaded
  std::shared_ptr<const RigList> rigs;      // none without a preset (and for every wing in performance mode)
  std::shared_ptr<const LivingSet> living;  // only for a wing that may have one
  std::shared_ptr<const Atlas> atlas;       // only for a preset with sprite layers
};

// The launcher's performance mode: the settings file is read the first
// time and again only when it changed since. Blocking: worker threads.
bool performance_mode(const dori_core::Env& env);
// The value the last read found, without touching the disk; none before
// the first read. Any thread.
std::optional<bool> known_performance_mode(const dori_core::Env& env);

// Loads what the wing's build uses, with the given model; blocking.
WingAssets assets_for(const dori_core::Env& env, std::string_view wing_id, std::shared_ptr<const WingModel> model);
// Loads the wing's model and what its build uses, and keeps them for the
// UI thread (up to kAssetsCacheBytes, the least recently used out); none
// when the model cannot be had. Blocking: worker threads.
inline constexpr std::uint64_t kAssetsCacheBytes = std::uint64_t{192} << 20;
std::shared_ptr<const WingAssets> load_assets(const dori_core::Env& env, std::string_view wing_id);
// What a load kept for the wing under the performance mode known now; none
// when nothing was, or it was loaded under the other mode. Never blocks
// on the disk.
std::shared_ptr<const WingAssets> cached_assets(const dori_core::Env& env, std::string_view wing_id);
void clear_assets_cache();

// Runs a load job away from the UI thread: on a thread of its own unless
// a test put its own runner in place (an empty one restores that).
using LoadRunner = std::function<void(std::function<void()> job)>;
void set_load_runner_for_tests(LoadRunner runner);
// Hands the job to the runner; false when it could not be started.
bool run_load(std::function<void()> job);

}  // namespace dori_ui::wings3d
