#pragma once
// Picture work for pages with many pictures: the work runs on the one
// picture thread "dori-art", one job after another in the order started;
// the completion runs later on the UI thread with the result. A completion
// that is no longer registered drops its result; a job that throws is
// logged and dropped, and the thread goes on with the next one.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "dori/ui/app/mailbox.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::widgets {

namespace detail {

using Completion = std::function<void(dori_ui::ui::Ui&, std::shared_ptr<void>)>;

// Parks a completion in the UI thread's registry; its task id.
std::uint64_t park(Completion completion);
// Takes the completion of the id out of the registry and runs it; nothing
// when none is parked.
void deliver(dori_ui::ui::Ui& ui, std::uint64_t id, std::shared_ptr<void> result);
// Forgets a parked completion.
void forget(std::uint64_t id);
// Queues a job for the picture thread (started on first use).
void queue_art(std::function<void()> job);

}  // namespace detail

template <class R>
void art_task(dori_ui::ui::Ui& ui, std::function<R()> work, std::function<void(dori_ui::ui::Ui&, R)> done) {
  const std::uint64_t id = detail::park([done = std::move(done)](dori_ui::ui::Ui& u, std::shared_ptr<void> result) {
    done(u, std::move(*static_cast<R*>(result.get())));
  });
  detail::queue_art([wake = ui.waker(), work = std::move(work), id] {
    std::shared_ptr<void> result = std::make_shared<R>(work());
    wake.post(dori_ui::app::Task{
        [id, result = std::move(result)](dori_ui::ui::Ui& u) mutable { detail::deliver(u, id, std::move(result)); },
        "dori_launcher::widgets::art_task"});
  });
}

}  // namespace dori_launcher::widgets
