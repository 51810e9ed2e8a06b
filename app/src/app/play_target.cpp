#include "dori/launcher/app/app.hpp"

namespace dori_launcher::app {

std::optional<PlayTarget> App::sync_play_target() {
  // The list is oldest first: the newest profile is the last one.
  const auto profiles = dori_core::instance::load_all(env_.data_dir);
  std::optional<PlayTarget> target;
  if (!profiles.empty()) target = PlayTarget{profiles.back(), std::nullopt};
  state_.borrow_mut()->selected_target = target;
  return target;
}

}  // namespace dori_launcher::app
