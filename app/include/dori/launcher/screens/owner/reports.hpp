#pragma once
// The open player reports of the Reports section: one card per report with
// the attached chat lines, each settled by a dismissal or a ban.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::owner::reports {

using dori_ui::node::NodeId;

// A card's Dismiss and ban buttons and its status label: while a resolve of
// its report is on its way, from this card or one built before it, all of
// them are disabled and none sends another. UI thread.
struct CardButtons {
  std::vector<NodeId> buttons;
  NodeId status;
};

// Fetches the open reports into the container, in place of what it holds.
void load(dori_ui::ui::Ui& ui, NodeId container);
// Settles one report ("Working..." in its status label), then loads the
// list again; nothing while one for the report is on its way.
void resolve(dori_ui::ui::Ui& ui, NodeId container, const CardButtons& card, std::string id, bool ban,
             std::int32_t days);
// The body of a resolve.
dori_core::Json resolve_body(const std::string& id, bool ban, std::int32_t days);
// The report's card.
NodeId card(dori_ui::ui::Ui& ui, NodeId container, const dori_core::Json& report);
// "Mar 7, 18:05" of epoch milliseconds in the local time zone; empty when
// the local calendar cannot show it.
std::string when_text(std::int64_t at_millis);

}  // namespace dori_launcher::screens::owner::reports
