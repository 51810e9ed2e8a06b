// Posted tasks and waking the event loop.

#include <chrono>
#include <string>

#include "dori/clock.hpp"
#include "dori/ui/app/mailbox.hpp"
#include "dori/ui/perf.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::ui {

app::Wake Ui::waker() const { return app::Wake(mailbox_->sender(), waker_cell_); }

void Ui::wake() const { waker_cell_->wake(); }

void Ui::set_wake_callback(std::function<void()> callback) { waker_cell_->set(std::move(callback)); }

std::size_t Ui::local_task_count() const { return mailbox_->local().size(); }

void Ui::post_task(std::function<void(Ui&)> task, const char* type_name) {
  mailbox_->local().push_back(app::Task{std::move(task), type_name});
  wake();
}

void Ui::stage_posted_tasks() { mailbox_->drain(); }

void Ui::run_posted_tasks() {
  stage_posted_tasks();
  const std::size_t n = mailbox_->local().size();
  for (std::size_t i = 0; i < n && !mailbox_->local().empty(); ++i) {
    app::Task task = std::move(mailbox_->local().front());
    mailbox_->local().pop_front();
    if (!task.run) continue;
    if (!perf::open()) {
      task.run(*this);
      continue;
    }
    const auto start = dori::clock::steady_now();
    task.run(*this);
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(dori::clock::steady_now() - start).count();
    if (us >= 3001) perf::write_line("slow_task " + std::to_string(us) + " " + task.name);
  }
}

}  // namespace dori_ui::ui
