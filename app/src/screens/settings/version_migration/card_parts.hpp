#pragma once
// What the version change card's screens share: the title, a row of
// buttons at the right end, a button that closes the card, and putting a
// screen in the card.

#include <string>
#include <string_view>
#include <vector>

#include "dori/launcher/screens/settings/version_migration.hpp"

namespace dori_launcher::screens::version_migration::card_parts {

app::NodeId title_label(dori_ui::ui::Ui& ui, const std::string& text);
app::NodeId button_row(dori_ui::ui::Ui& ui, std::vector<app::NodeId> buttons);
// Closes the card; Escape presses it.
app::NodeId close_button(dori_ui::ui::Ui& ui, const StatePtr& state, std::string_view text);
// The screen's parts in the card, the focus on its default button (else on
// the card itself): the page under the card never keeps it.
void show_screen(dori_ui::ui::Ui& ui, const StatePtr& state, const std::vector<app::NodeId>& parts);

}  // namespace dori_launcher::screens::version_migration::card_parts
