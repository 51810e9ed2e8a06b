#pragma once
// A 3-D viewer's frames timed as the window's loop runs them: the viewer
// keeps its own pace on the real clock (a frame sooner draws nothing new),
// and a frame drawn on the render worker shows its picture a frame later.

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "dori/ui/scene3d/view.hpp"
#include "start/shell_fixture.hpp"

namespace dori_bench {

// Outside the timing, the render worker's picture of the viewer's frame in
// flight posted, as the window's loop wakes for it: the frame after then
// shows a new picture instead of asking again while one is drawn.
inline void await_worker_picture(benchmark::State& state, dori_launcher::testing::BuiltShell& shell,
                                 dori_ui::scene3d::view::SubScene& sub) {
  if (!sub.borrow()->in_flight) return;
  state.PauseTiming();
  (void)shell.world.wait_for([&] {
    shell.ui().stage_posted_tasks();
    return shell.ui().local_task_count() > 0;
  });
  state.ResumeTiming();
}

// Outside the timing, the viewer's own interval waited on the real clock,
// and then its picture in flight, as above.
inline void await_viewer_pace(benchmark::State& state, dori_launcher::testing::BuiltShell& shell,
                              dori_ui::scene3d::view::SubScene& sub) {
  state.PauseTiming();
  std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(*sub.borrow()->interval));
  state.ResumeTiming();
  await_worker_picture(state, shell, sub);
}

// Runs the frame; whether it started a new picture of the viewer.
template <class Frame>
bool started_picture(dori_ui::scene3d::view::SubScene& sub, Frame frame) {
  const auto before = sub.borrow()->last_render_start;
  frame();
  return sub.borrow()->last_render_start != before;
}

}  // namespace dori_bench
