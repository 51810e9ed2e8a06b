#include <algorithm>
#include <chrono>
#include <deque>

#include "dori/clock.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/borrow_cell.hpp"
#include "dori/launcher/screens/kit/kit.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui_motion/entrance.hpp"

namespace dori_launcher::screens::kit {
namespace {

using dori::clock::SteadyTime;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

constexpr std::int64_t kFrameBudgetMs = 10;
constexpr std::int64_t kPumpBudgetMs = 5;
constexpr std::size_t kAnimatedRows = 24;
constexpr double kRowGapMs = 25;

struct Job {
  std::deque<RowBuilder> builders;
  SteadyTime start;
  NodeId list;
  std::size_t added = 0;
};

struct FillState {
  std::optional<SteadyTime> frame_start;
  std::size_t deferred = 0;
  bool pump_scheduled = false;
};

FillState& state() {
  thread_local FillState s;
  return s;
}

app::BorrowCell<std::deque<Job>>& pending() {
  thread_local app::BorrowCell<std::deque<Job>> jobs;
  return jobs;
}

bool motion_reduced() { return app::app()->scripted(); }

// Whole milliseconds since `from`; a clock gone backwards gives 0.
std::int64_t ms_since(SteadyTime from) {
  const auto d = dori::clock::steady_now() - from;
  return d.count() < 0 ? 0 : std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

bool add_row(Ui& ui, Job& job) {
  while (!job.builders.empty()) {
    RowBuilder builder = std::move(job.builders.front());
    job.builders.pop_front();
    const std::optional<NodeId> row = builder(ui);
    if (!row) continue;
    ui.insert_child(job.list, Ui::kEnd, *row);
    if (job.added < kAnimatedRows && !motion_reduced()) {
      const auto since = dori::clock::steady_now() - job.start;
      const double elapsed = since.count() < 0 ? 0.0 : std::chrono::duration<double, std::milli>(since).count();
      dori_ui::ui_motion::enter_after(ui, *row, static_cast<double>(job.added) * kRowGapMs - elapsed);
    }
    ++job.added;
    return true;
  }
  return false;
}

void schedule_pump(Ui& ui) {
  dori_ui::anim::after_first_frame(ui, fill_pump);
  ui.wake();
}

}  // namespace

void fill(Ui& ui, NodeId list, std::vector<RowBuilder> rows) {
  Job job{std::deque<RowBuilder>(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end())),
          dori::clock::steady_now(), list};
  if (motion_reduced()) {
    while (add_row(ui, job)) {
    }
    return;
  }
  FillState& s = state();
  if (!s.frame_start) {
    s.frame_start = job.start;
    dori_ui::anim::after_first_frame(ui, [](Ui&) {
      state().frame_start.reset();
      state().deferred = 0;
    });
    ui.wake();
  }
  for (bool first = true;; first = false) {
    if (!first && ms_since(*state().frame_start) >= kFrameBudgetMs) break;
    if (!add_row(ui, job)) return;
  }
  {
    auto jobs = pending().borrow_mut();
    const std::size_t at = std::min(state().deferred++, jobs->size());
    jobs->insert(jobs->begin() + static_cast<std::ptrdiff_t>(at), std::move(job));
  }
  if (!state().pump_scheduled) {
    state().pump_scheduled = true;
    schedule_pump(ui);
  }
}

void fill_pump(Ui& ui) {
  const SteadyTime start = dori::clock::steady_now();
  for (;;) {
    std::optional<Job> job;
    {
      auto jobs = pending().borrow_mut();
      if (!jobs->empty()) {
        job.emplace(std::move(jobs->front()));
        jobs->pop_front();
      }
    }
    if (!job) {
      state().pump_scheduled = false;
      return;
    }
    if (!ui.live(job->list)) continue;
    for (;;) {
      if (ms_since(start) > kPumpBudgetMs) {
        pending().borrow_mut()->push_front(std::move(*job));
        schedule_pump(ui);
        return;
      }
      if (!add_row(ui, *job)) break;
    }
  }
}

}  // namespace dori_launcher::screens::kit
