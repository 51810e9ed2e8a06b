#pragma once
// The system check's findings: the dialog before a Play ("Before you
// play"), the rows both dialogs list, and the "System check" summary the
// settings page shows. UI thread.

#include <optional>
#include <span>
#include <vector>

#include "dori/launcher/launch/launch.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_launcher::screens::system_check {

// Shows the findings and ends in `launch::after_system_check`: "Play
// anyway" goes on (a ticked "Don't warn me" silences the shown titles),
// anything else stops the start. Without a start (the scripted dialog) the
// answer only silences.
void before_play(dori_ui::ui::Ui& ui, std::vector<dori_system::system_health::Finding> findings,
                 std::optional<launch::PlayContext> context);

// One row per finding: a dot in the severity's colour, the title and the
// detail.
dori_ui::node::NodeId finding_row(dori_ui::ui::Ui& ui, std::span<const dori_system::system_health::Finding> findings);

// The "System check" summary of every finding; closing only closes.
void show_all(dori_ui::ui::Ui& ui, std::vector<dori_system::system_health::Finding> findings);

}  // namespace dori_launcher::screens::system_check
