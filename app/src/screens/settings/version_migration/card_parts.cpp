/*
 * Builds the small pieces the card's screens are made of and swaps a finished screen into the
 * card.
 */
#include "screens/settings/version_migration/card_parts.hpp"

#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/dialog/dialog.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::version_migration::card_parts {

using app::NodeId;
using dori_ui::ui::Ui;

NodeId title_label(Ui& ui, const std::string& text) { return widgets::text_label(ui, "migrate-title", text, true); }

// The growing spacer goes in first and takes the spare width, which pushes the buttons to the
// right.
NodeId button_row(Ui& ui, std::vector<NodeId> buttons) {
  const NodeId spacer = ui.region();
  ui.set_hgrow(spacer, 2);
  buttons.insert(buttons.begin(), spacer);
  const NodeId row = ui.hbox(buttons, 8);
  ui.set_alignment(row, dori_ui::css::Pos::CenterRight);
  return row;
}

NodeId close_button(Ui& ui, const StatePtr& state, std::string_view text) {
  const NodeId button = ui.button(text);
  // close is read at the click, through the shared state, so it may be set or emptied after the
  // button is made.
  widgets::on_action(ui, button, [state](Ui& u) {
    if (state->close) state->close(u);
  });
  dori_ui::dialog::mark_cancel(ui, button);
  return button;
}

void show_screen(Ui& ui, const StatePtr& state, const std::vector<NodeId>& parts) {
  // The children are replaced first, so the focus search sees the new screen.
  ui.set_children(state->card, parts);
  dori_ui::dialog::focus_first(ui, state->card);
}

}  // namespace dori_launcher::screens::version_migration::card_parts
