/*
 * Keeps the Ui's frame timers in reusable slots, spaces paced picture loops on a time grid, and
 * runs one-shot payloads after a frame. A timer is added inactive and then started, which leaves
 * room to store its index first. For paced loops, picture_loop_due decides, mark_picture_frame
 * moves the grid on, and picture_wait_ms tells how long to sleep.
 */
#include "dori/ui/anim/frame_timer.hpp"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <utility>

#include "dori/ui/ui/ui.hpp"

namespace dori_ui::ui {

// The first free slot is taken before the list grows, so an index may name another timer once its
// own has been freed.
std::size_t Ui::add_frame_timer(anim::FrameTimer timer) {
  timer.active = false;
  for (std::size_t i = 0; i < frame_timers_.size(); ++i) {
    if (frame_timers_[i].slot == anim::kTimerFree) {
      frame_timers_[i] = std::move(timer);
      return i;
    }
  }
  frame_timers_.push_back(std::move(timer));
  return frame_timers_.size() - 1;
}

void Ui::start_timer(std::size_t index) {
  if (index < frame_timers_.size() && frame_timers_[index].slot != anim::kTimerFree) frame_timers_[index].active = true;
  for (Window& w : windows_) w.needs_repaint = true;
  wake();
}

void Ui::free_frame_timer(std::size_t index) {
  if (index >= frame_timers_.size()) return;
  frame_timers_[index] = anim::FrameTimer{};
  // The slot is marked, not erased, so the indexes of the other timers stay valid.
  frame_timers_[index].slot = anim::kTimerFree;
}

}  // namespace dori_ui::ui

namespace dori_ui::anim {

namespace {

std::chrono::steady_clock::duration pace_of(const FrameTimer& timer) {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double, std::milli>(picture_pace_ms(timer)));
}

}  // namespace

double picture_pace_ms(const FrameTimer& timer) { return timer.pace ? *timer.pace : 16.0; }

bool picture_loop_due(const FrameTimer& timer, dori::clock::SteadyTime now) {
  if (!timer.last_frame_due) return true;
  // A quarter of the pace early still counts: at 16 ms a frame is due from 12 ms on.
  return now >= *timer.last_frame_due + pace_of(timer) - pace_of(timer) / 4;
}

void mark_picture_frame(FrameTimer& timer, dori::clock::SteadyTime now) {
  const auto pace = pace_of(timer);
  // Stepping from the due time, not from now, keeps small delays from adding up. At pace 16 with
  // the last due time 100, a frame at 113 sets 116. One at 140 is two paces late or more, so the
  // grid restarts at 140.
  const bool on_grid = timer.last_frame_due && now < *timer.last_frame_due + 2 * pace;
  timer.last_frame_due = on_grid ? *timer.last_frame_due + pace : now;
}

double picture_wait_ms(const FrameTimer& timer, dori::clock::SteadyTime now) {
  const double pace = picture_pace_ms(timer);
  if (timer.slot != kTimerGated || !timer.last_frame_due) return pace;
  const std::chrono::duration<double, std::milli> left = *timer.last_frame_due + pace_of(timer) - now;
  // An overdue loop still waits 1 ms.
  return std::max(1.0, left.count());
}

namespace {

// Runs the payload once, in the first pulse for which `due` holds, given
// the Ui and the pulse's number from 1 on.
void run_once_when(ui::Ui& ui, const char* name, std::function<bool(ui::Ui&, std::uint32_t)> due,
                   std::function<void(ui::Ui&)> payload) {
  struct Cell {
    std::size_t timer = 0;
    std::uint32_t calls = 0;
    std::function<bool(ui::Ui&, std::uint32_t)> due;
    std::function<void(ui::Ui&)> payload;
  };
  const auto cell = std::make_shared<Cell>(Cell{0, 0, std::move(due), std::move(payload)});
  FrameTimer timer;
  timer.name = name;
  timer.handler = std::make_shared<const std::function<void(ui::Ui&, std::uint64_t)>>(
      [cell](ui::Ui& u, std::uint64_t) {
        if (!cell->due(u, ++cell->calls)) return;
        // Freed before the payload runs, so the payload may take the slot for a timer of its own.
        // The pulse holds its own reference to this handler during the call.
        u.free_frame_timer(cell->timer);
        // Taken out first: it runs once even if the timer were called again.
        std::function<void(ui::Ui&)> run = std::exchange(cell->payload, nullptr);
        if (run) run(u);
      });
  // The index must be in the cell before the timer starts, because the handler frees by it.
  cell->timer = ui.add_frame_timer(std::move(timer));
  ui.start_timer(cell->timer);
}

}  // namespace

void after_first_frame(ui::Ui& ui, std::function<void(ui::Ui&)> payload) {
  run_once_when(
      ui, "dori_ui::anim::after_first_frame", [](ui::Ui&, std::uint32_t calls) { return calls >= 2; },
      std::move(payload));
}

void after_painted(ui::Ui& ui, std::function<void(ui::Ui&)> payload) {
  run_once_when(
      ui, "dori_ui::anim::after_painted",
      [paints = ui.paint_frames()](ui::Ui& u, std::uint32_t calls) { return calls >= 2 || u.paint_frames() != paints; },
      std::move(payload));
}

}  // namespace dori_ui::anim
