/*
 * Ends the launcher tour: it stores the finish time in a file under the data root's config folder
 * and fades the tour's nodes out.
 */
#include "dori/launcher/screens/launcher_tour.hpp"

#include <string>

#include "dori/clock.hpp"
#include "dori/core/files/files.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/fade_out.hpp"

namespace dori_launcher::screens::launcher_tour {

namespace {

constexpr double kFadeMs = 220;

}  // namespace

// The tour's steps come with the tour screen; until then nothing starts.
void Tour::show(const app::AppPtr&, dori_ui::ui::Ui&, std::size_t) {}

std::filesystem::path pending_path() { return app::data_root() / "config" / "launcher-tour-pending"; }
std::filesystem::path done_path() { return app::data_root() / "config" / "launcher-tour-done"; }

void finish(const std::shared_ptr<Tour>& tour, dori_ui::ui::Ui& ui) {
  // The marker is written on a worker, and the fade doesn't wait for it.
  widgets::background(
      ui,
      [path = done_path(), at = dori::clock::now_millis()] {
        if (path.has_parent_path() && !dori_core::files::create_dirs(path.parent_path())) return false;
        return dori_core::files::write_atomic(path, std::to_string(at)).ok();
      },
      [](dori_ui::ui::Ui&, bool) {});
  // The callback's copy of `tour` keeps it alive through the fade. The exchange empties `pulse`,
  // so a second finish has no animation left to remove.
  widgets::fade_out_and_remove(ui, tour->root, kFadeMs, [tour](dori_ui::ui::Ui& u) {
    if (const auto pulse = std::exchange(tour->pulse, std::nullopt)) u.remove_animation(*pulse);
  });
}

}  // namespace dori_launcher::screens::launcher_tour
