/*
 * Goes straight on to the launch step after the system check; the findings are not read.
 */
#include "dori/launcher/screens/system_check.hpp"

#include <utility>

namespace dori_launcher::screens::system_check {

void before_play(dori_ui::ui::Ui& ui, std::vector<dori_system::system_health::Finding>, launch::PlayContext context) {
  launch::after_system_check(std::move(context), ui, true);
}

}  // namespace dori_launcher::screens::system_check
