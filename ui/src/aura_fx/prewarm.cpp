/*
 * Loads wing models on one background thread ahead of their use. prewarm starts the thread on its
 * first call and then posts to a mailbox with a single slot, so a newer request replaces one still
 * waiting, while a load already begun runs to its end.
 */
#include "dori/ui/aura_fx/prewarm.hpp"

#include <memory>
#include <utility>

#include "dori/immortal.hpp"
#include "dori/thread.hpp"
#include "dori/ui/wings3d/living.hpp"
#include "dori/ui/wings3d/model.hpp"
#include "dori/ui/wings3d/rigs.hpp"

namespace dori_ui::aura_fx {

void PrewarmJob::post(Job job) {
  {
    const std::lock_guard hold(lock_);
    slot_ = std::move(job);  // a job not yet taken goes unloaded
  }
  wake_.notify_one();
}

PrewarmJob::Job PrewarmJob::take() {
  std::unique_lock hold(lock_);
  // The condition covers both a job posted before the wait began and a wake-up without a job.
  wake_.wait(hold, [this] { return slot_.has_value(); });
  Job job = std::move(*slot_);
  slot_.reset();
  return job;
}

void prewarm_worker(PrewarmJob& jobs, const WingLoad& load) {
  for (;;) {
    const PrewarmJob::Job job = jobs.take();
    try {
      load(job.env, job.wing_id);
    } catch (...) {
      dori::thread::report_caught("dori_ui::aura_fx::prewarm_worker");  // the worker goes on with the next
    }
  }
}

void prewarm(const dori_core::Env& env, std::string_view wing_id) {
  // The worker may outlive static destruction: the mailbox is never destroyed.
  static dori::Immortal<PrewarmJob> jobs;
  // Initialisation of a local static runs once even if several threads call together, so there is
  // one worker.
  static const bool started = [] {
    (void)dori::thread::spawn_behind("dori-prewarm", [] {
      prewarm_worker(*jobs, [](const dori_core::Env& e, std::string_view id) { wings3d::load_wing_model(e, id); });
    });
    return true;
  }();
  (void)started;
  jobs->post({env, std::string(wing_id)});
}

void clear_model_caches() {
  wings3d::clear_living_cache();
  wings3d::clear_model_cache();
}

}  // namespace dori_ui::aura_fx
