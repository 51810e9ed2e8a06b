#pragma once
// The system check's dialog before a Play ("Before you play"). It comes
// with the crash report and doctor panel screens; until then the start
// passes on as if "Play anyway" was pressed.

#include <vector>

#include "dori/launcher/launch/launch.hpp"

namespace dori_launcher::screens::system_check {

// Shows the findings and ends in `launch::after_system_check`.
void before_play(dori_ui::ui::Ui& ui, std::vector<dori_system::system_health::Finding> findings,
                 launch::PlayContext context);

}  // namespace dori_launcher::screens::system_check
