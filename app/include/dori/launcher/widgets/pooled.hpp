#pragma once
// Blocking lookups that come by the hundred (a list's icons, update checks,
// authors): the work queues for a few shared "dori-lookup" threads instead
// of a thread each; the completion runs on the UI thread as with
// `background`.

#include <cstddef>
#include <functional>
#include <utility>

#include "dori/launcher/widgets/background.hpp"

namespace dori_launcher::widgets {

namespace lookup_pool {

// At most this many lookup threads run; they are started as jobs wait and
// then stay for the process.
inline constexpr std::size_t kThreads = 4;

// Queues the job; jobs start in queue order. A job that throws is reported
// like a failed thread and ends only itself.
void submit(std::function<void()> job);

// How many lookup threads have been started.
std::size_t threads();

}  // namespace lookup_pool

// Runs `work` on a lookup thread and later `done(ui, result)` on the UI
// thread, never inside this call. A work that throws delivers nothing.
template <class F, class G>
void pooled(dori_ui::ui::Ui& ui, F work, G done) {
  lookup_pool::submit(completions::delivering(ui, std::move(work), std::move(done)));
}

}  // namespace dori_launcher::widgets
