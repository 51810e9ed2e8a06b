#pragma once
// Wing models loaded ahead on the one thread "dori-prewarm", and the reset
// of the wing caches.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "dori/core/env.hpp"

namespace dori_ui::aura_fx {

// A mailbox of one job: the newest job replaces one still waiting, so a
// burst of requests loads one wing instead of all of them.
class PrewarmJob {
 public:
  struct Job {
    dori_core::Env env;
    std::string wing_id;
  };
  void post(Job job);
  // Waits for a job and empties the slot.
  Job take();

 private:
  std::mutex lock_;
  std::condition_variable wake_;
  std::optional<Job> slot_;
};

using WingLoad = std::function<void(const dori_core::Env&, std::string_view)>;
// The worker's body: forever takes the next job and loads it.
[[noreturn]] void prewarm_worker(PrewarmJob& jobs, const WingLoad& load);

// Hands the wing to "dori-prewarm" (started on first use; when it cannot
// start, jobs wait in the slot unloaded) and returns at once.
void prewarm(const dori_core::Env& env, std::string_view wing_id);

// Empties the wing living-texture cache and then the wing part cache, each
// under its own lock; models still held elsewhere stay alive. (Textures are
// shared through their materials: there is no texture cache to empty.)
void clear_model_caches();

}  // namespace dori_ui::aura_fx
