#pragma once
// Blocking work of a start on a background task, the start's mark kept
// alive by the work while it runs: the completion takes a token of its own,
// so a work that never reports back leaves a mark that goes stale.

#include <utility>

#include "dori/clock.hpp"
#include "dori/launcher/launch/launch.hpp"
#include "dori/launcher/widgets/background.hpp"

namespace dori_launcher::launch::detail {

// `done(ui, result, context)` on the UI thread once `work()` returned.
template <class F, class G>
void carry_on_worker(dori_ui::ui::Ui& ui, PlayContext context, F work, G done) {
  StartToken token = std::exchange(context.token, nullptr);
  widgets::background(
      ui, [work = std::move(work), token = std::move(token)]() mutable { return work(); },
      [context = std::move(context), done = std::move(done)](dori_ui::ui::Ui& u, auto result) mutable {
        context.token = app::app()->starting().borrow_mut()->hold(context.id(), dori::clock::steady_now());
        done(u, std::move(result), std::move(context));
      });
}

}  // namespace dori_launcher::launch::detail
