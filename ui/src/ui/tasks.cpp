// Posted tasks and waking the event loop.

#include <chrono>
#include <string>
#include <utility>

#include "dori/clock.hpp"
#include "dori/guards.hpp"
#include "dori/ui/app/mailbox.hpp"
#include "dori/ui/perf.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::app {
namespace {
// Null means no task is running; an unnamed task is held as an empty string.
thread_local const char* t_running_task = nullptr;
}

std::string take_interrupted_task() {
  // Reading also clears the name, so one interrupted task is reported once.
  const char* name = std::exchange(t_running_task, nullptr);
  return name ? std::string(name) : std::string();
}

}  // namespace dori_ui::app

namespace dori_ui::ui {
namespace {

// Runs the task, remembering its name until it returns: a task left by an
// exception stays named for the failure guard.
void run_named(app::Task& task, Ui& ui) {
  const auto on_ui = dori::thread::mark_ui_thread();
  app::t_running_task = task.name ? task.name : "";
  task.run(ui);
  // Reached only on a normal return; an exception skips it and leaves the name set.
  app::t_running_task = nullptr;
}

}  // namespace

app::Wake Ui::waker() const { return app::Wake(mailbox_->sender(), waker_cell_); }

void Ui::wake() const { waker_cell_->wake(); }

void Ui::set_wake_callback(std::function<void()> callback) { waker_cell_->set(std::move(callback)); }

std::size_t Ui::local_task_count() const { return mailbox_->local().size(); }

void Ui::post_task(std::function<void(Ui&)> task, const char* type_name) {
  // Queued before the wake, so the loop finds the task when it runs.
  mailbox_->local().push_back(app::Task{std::move(task), type_name});
  wake();
}

void Ui::stage_posted_tasks() { mailbox_->drain(); }

void Ui::run_posted_tasks() {
  stage_posted_tasks();
  // The count is fixed up front: tasks posted by these tasks wait for the next call, so one that
  // posts itself again cannot hold the loop. The queue is still checked each time, as a task may
  // empty it.
  const std::size_t n = mailbox_->local().size();
  for (std::size_t i = 0; i < n && !mailbox_->local().empty(); ++i) {
    // Taken off the queue before it runs, so an exception does not leave it there to run twice.
    app::Task task = std::move(mailbox_->local().front());
    mailbox_->local().pop_front();
    if (!task.run) continue;
    if (!perf::open()) {
      run_named(task, *this);
      continue;
    }
    const auto start = dori::clock::steady_now();
    run_named(task, *this);
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(dori::clock::steady_now() - start).count();
    if (us >= 3001) perf::write_line("slow_task " + std::to_string(us) + " " + task.name);
  }
}

}  // namespace dori_ui::ui
