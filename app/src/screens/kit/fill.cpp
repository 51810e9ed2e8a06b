#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "dori/clock.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/borrow_cell.hpp"
#include "dori/launcher/screens/kit/kit.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui_motion/entrance.hpp"

namespace dori_launcher::screens::kit {
namespace {

using dori::clock::SteadyTime;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

constexpr std::chrono::milliseconds kFrameBudget{10};
constexpr std::chrono::milliseconds kPumpBudget{5};
constexpr std::size_t kAnimatedRows = 24;
// The rows a fill builds before the frame's layout shows where its list
// stands; the layout adds the others that frame shows.
constexpr std::size_t kRowsBeforeLayout = 4;
constexpr double kRowGapMs = 25;
// Until a share has been measured, a row's layout and paint are taken to
// cost this many times its building (a settings card about that): a
// process's first fill brings no more rows into its first frame than that
// frame can lay out and paint.
constexpr double kUnmeasuredPerBuilt = 4;

using Nanos = std::chrono::nanoseconds;

struct Job {
  std::deque<RowBuilder> builders;
  SteadyTime start;
  NodeId list;
  Entrance entrance = Entrance::staggered;
  RowPlacer place;
  std::size_t added = 0;
  std::optional<NodeId> last_built;
  bool all_shown = false;  // the first frame builds every row it shows
};

// What the rows a share built went on to cost in restyling, layout and
// paint: the layout passes and repaints that ran after a share, against the
// time its builders took. A budget counts the rows' layout and paint as well
// as their building. Until a share has been measured, the rows a fill by
// the budget builds in its first frame count them at kUnmeasuredPerBuilt;
// a fill of the rows shown, and the later steps, count the clock alone (the
// layout that shows rows has run by then; a list never laid out costs its
// building).
struct LayoutCost {
  double per_built = 0;    // layout and paint time per unit of building time
  bool measured = false;   // per_built was taken from a share
  Nanos layout_before{0};  // the Ui's layout and paint time when the share began
  Nanos built{0};          // the share's building time so far
  bool measuring = false;
};

struct FillState {
  std::uint64_t ui = 0;  // the serial of the Ui the state is of
  std::optional<SteadyTime> frame_start;
  std::size_t deferred = 0;
  bool pump_scheduled = false;
  LayoutCost cost;
  // The lists filled this frame whose shown rows its layout completes, and
  // the layout listeners on the windows' roots that do it.
  std::vector<NodeId> shown_first;
  std::vector<std::pair<NodeId, std::uint64_t>> listeners;
  bool completing = false;
};

FillState& state() {
  thread_local FillState s;
  return s;
}

app::BorrowCell<std::deque<Job>>& pending() {
  thread_local app::BorrowCell<std::deque<Job>> jobs;
  return jobs;
}

// The thread's state, for `ui`: what an earlier Ui of the thread left (rows
// still to build, a step it never ran, its measures) is dropped, so that its
// unrun step holds up no fill of this one.
void own_state(const Ui& ui) {
  if (state().ui == ui.serial()) return;
  state() = FillState{};
  state().ui = ui.serial();
  pending().borrow_mut()->clear();
}

// A new share of building: the last share's rows have been laid out and
// painted when the layout and paint time moved since it began; their cost is
// taken from it. While neither has run since, the share goes on.
void begin_share(const Ui& ui) {
  LayoutCost& c = state().cost;
  const Nanos layout = ui.layout_time() + ui.paint_time();
  if (layout < c.layout_before) c = LayoutCost{};
  if (c.measuring && layout == c.layout_before) return;
  if (c.measuring && c.built.count() > 0) {
    c.per_built = static_cast<double>((layout - c.layout_before).count()) / static_cast<double>(c.built.count());
    c.measured = true;
  }
  c.measuring = true;
  c.layout_before = layout;
  c.built = Nanos{0};
}

// The share's time since `from` with the layout its rows are expected to
// cost, at `unmeasured` per unit of building while no share has been
// measured; a clock gone backwards counts no time.
Nanos used_since(SteadyTime from, double unmeasured = 0) {
  const Nanos since = std::max(std::chrono::duration_cast<Nanos>(dori::clock::steady_now() - from), Nanos{0});
  const LayoutCost& c = state().cost;
  const double per_built = c.measured ? c.per_built : unmeasured;
  return since + Nanos{static_cast<Nanos::rep>(per_built * static_cast<double>(c.built.count()))};
}

bool motion_reduced() { return app::app()->scripted(); }

bool add_row(Ui& ui, Job& job) {
  while (!job.builders.empty()) {
    RowBuilder builder = std::move(job.builders.front());
    job.builders.pop_front();
    const SteadyTime began = dori::clock::steady_now();
    const std::optional<NodeId> row = builder(ui);
    if (row && job.place) {
      job.place(ui, *row);
    } else if (row) {
      ui.insert_child(job.list, Ui::kEnd, *row);
    }
    const auto took = dori::clock::steady_now() - began;
    if (took.count() > 0) state().cost.built += std::chrono::duration_cast<Nanos>(took);
    if (!row) continue;
    job.last_built = *row;
    if (job.entrance == Entrance::staggered && job.added < kAnimatedRows && !motion_reduced()) {
      const auto since = dori::clock::steady_now() - job.start;
      const double elapsed = since.count() < 0 ? 0.0 : std::chrono::duration<double, std::milli>(since).count();
      dori_ui::ui_motion::enter_after(ui, *row, static_cast<double>(job.added) * kRowGapMs - elapsed);
    }
    ++job.added;
    return true;
  }
  return false;
}

// The rows the list's last layout shows may not be all: the row built last
// is where the frame shows it (the next one may be too).
bool shows_more(const Ui& ui, NodeId list) {
  std::optional<NodeId> last;
  {
    const auto jobs = pending().borrow();
    const auto it = std::find_if(jobs->begin(), jobs->end(), [&](const Job& j) { return j.list == list; });
    if (it != jobs->end()) last = it->last_built;
  }
  if (!last || !ui.live(*last)) return true;
  return dori_ui::render_gate::node_in_view(ui, *last);
}

// Builds rows of the list's waiting job, as many again as it holds; false
// when it has none waiting or the frame's budget is used up.
bool build_more(Ui& ui, NodeId list) {
  std::optional<Job> job;
  std::size_t at = 0;
  {
    auto jobs = pending().borrow_mut();
    const auto it = std::find_if(jobs->begin(), jobs->end(), [&](const Job& j) { return j.list == list; });
    if (it == jobs->end() || it->builders.empty()) return false;
    at = static_cast<std::size_t>(it - jobs->begin());
    job.emplace(std::move(*it));
    jobs->erase(it);
  }
  bool built = false;
  for (std::size_t n = std::max<std::size_t>(ui.children(list).size(), 1); n > 0; --n) {
    if ((!job->all_shown && used_since(*state().frame_start) >= kFrameBudget) || !add_row(ui, *job)) break;
    built = true;
  }
  auto jobs = pending().borrow_mut();
  jobs->insert(jobs->begin() + static_cast<std::ptrdiff_t>(std::min(at, jobs->size())), std::move(*job));
  return built;
}

// At the end of the frame's layout: the lists filled this frame that show
// more than their rows get the rows the frame shows, and the layout runs
// again, while the frame's budget lasts.
void complete_shown(Ui& ui) {
  FillState& s = state();
  if (s.completing || !s.frame_start) return;
  s.completing = true;
  // The building done inside the layout counts as building, not layout.
  const Nanos built_before = s.cost.built;
  for (bool built = true; built;) {
    built = false;
    for (const NodeId list : std::vector<NodeId>(s.shown_first)) {
      if (ui.live(list) && ui.window_of(list) && shows_more(ui, list)) built = build_more(ui, list) || built;
    }
    if (built) ui.layout();
  }
  LayoutCost& cost = state().cost;
  if (cost.measuring) cost.layout_before += cost.built - built_before;
  state().completing = false;
}

void watch_first_layout(Ui& ui, NodeId list) {
  FillState& s = state();
  s.shown_first.push_back(list);
  if (!s.listeners.empty()) return;
  for (const dori_ui::ui::Window& w : ui.windows()) {
    if (!w.open) continue;
    s.listeners.emplace_back(w.root, ui.on(w.root, dori_ui::event::kLayoutFinished,
                                           [](Ui& u, NodeId) { complete_shown(u); }));
  }
}

void end_first_frame(Ui& ui) {
  FillState& s = state();
  s.frame_start.reset();
  s.deferred = 0;
  s.shown_first.clear();
  for (const auto& [root, id] : std::exchange(s.listeners, {})) ui.remove_handlers(root, id);
}

// The first step waits for a frame showing what the call built.
void schedule_pump(Ui& ui) {
  dori_ui::anim::after_first_frame(ui, fill_pump);
  ui.wake();
}

// A later step runs at the next pulse: its share counts the layout of the
// rows it builds, so it may take every frame.
void pump_next_pulse(Ui& ui) {
  const auto timer = std::make_shared<std::size_t>(0);
  dori_ui::anim::FrameTimer pump;
  pump.name = "dori_launcher::screens::kit::fill_pump";
  pump.handler = std::make_shared<const std::function<void(Ui&, std::uint64_t)>>([timer](Ui& u, std::uint64_t) {
    u.free_frame_timer(*timer);
    fill_pump(u);
  });
  *timer = ui.add_frame_timer(std::move(pump));
  ui.start_timer(*timer);
}

}  // namespace

RowPlacer above_earlier_rows(NodeId list) {
  return [list](Ui& ui, NodeId row) { ui.insert_child(list, 0, row); };
}

void fill(Ui& ui, NodeId list, std::vector<RowBuilder> rows, Entrance entrance, FirstRows first_rows,
          RowPlacer place) {
  Job job{std::deque<RowBuilder>(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end())),
          dori::clock::steady_now(), list, entrance, std::move(place), 0, std::nullopt,
          first_rows == FirstRows::all_shown};
  if (motion_reduced()) {
    while (add_row(ui, job)) {
    }
    return;
  }
  own_state(ui);
  FillState& s = state();
  if (!s.frame_start) {
    begin_share(ui);
    s.frame_start = job.start;
    dori_ui::anim::after_first_frame(ui, end_first_frame);
    ui.wake();
  }
  const bool shown = first_rows != FirstRows::budget;
  const double unmeasured = shown ? 0 : kUnmeasuredPerBuilt;
  for (std::size_t built = 0;; ++built) {
    if (built > 0 && ((shown && built >= kRowsBeforeLayout) ||
                      (!job.all_shown && used_since(*state().frame_start, unmeasured) >= kFrameBudget))) {
      break;
    }
    if (!add_row(ui, job)) return;
  }
  if (shown) watch_first_layout(ui, job.list);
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

std::size_t rows_waiting(const Ui& ui) {
  if (state().ui != ui.serial()) return 0;
  std::size_t rows = 0;
  const auto jobs = pending().borrow();
  for (const Job& job : *jobs) rows += ui.live(job.list) ? job.builders.size() : 0;
  return rows;
}

void fill_pump(Ui& ui) {
  const SteadyTime start = dori::clock::steady_now();
  own_state(ui);
  begin_share(ui);
  // Each step builds a row before it weighs the budget: rows built into a
  // list no window lays out never move the layout time their share waits
  // for, so a share's estimate alone could pass the budget at every step
  // and nothing would be built again.
  bool built = false;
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
      if (built && used_since(start) > kPumpBudget) {
        pending().borrow_mut()->push_front(std::move(*job));
        pump_next_pulse(ui);
        return;
      }
      if (!add_row(ui, *job)) break;
      built = true;
    }
  }
}

}  // namespace dori_launcher::screens::kit
