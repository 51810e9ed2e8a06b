#include "dori/ui/anim/frame_timer.hpp"

#include "dori/ui/ui/ui.hpp"

namespace dori_ui::ui {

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
  frame_timers_[index].slot = anim::kTimerFree;
}

}  // namespace dori_ui::ui

namespace dori_ui::anim {

void after_first_frame(ui::Ui& ui, std::function<void(ui::Ui&)> payload) {
  struct Cell {
    std::size_t timer = 0;
    std::uint32_t calls = 0;
    std::function<void(ui::Ui&)> payload;
  };
  const auto cell = std::make_shared<Cell>(Cell{0, 0, std::move(payload)});
  FrameTimer timer;
  timer.name = "dori_ui::anim::after_first_frame";
  timer.handler = std::make_shared<const std::function<void(ui::Ui&, std::uint64_t)>>(
      [cell](ui::Ui& u, std::uint64_t) {
        if (++cell->calls < 2) return;
        u.free_frame_timer(cell->timer);
        // Taken out first: it runs once even if the timer were called again.
        std::function<void(ui::Ui&)> run = std::exchange(cell->payload, nullptr);
        if (run) run(u);
      });
  cell->timer = ui.add_frame_timer(std::move(timer));
  ui.start_timer(cell->timer);
}

}  // namespace dori_ui::anim
