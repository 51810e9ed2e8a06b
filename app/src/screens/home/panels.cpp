/*
 * Builds the glass frame of Home's cards and the small icon buttons. A card starts out with only
 * its header, and callers append their rows to the box that is returned.
 */
#include "dori/launcher/screens/home/panels.hpp"

#include "dori/ui/color.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/glass/glass.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/tooltip.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::home::panels {

using dori_ui::ui::Ui;

NodeId card(Ui& ui, std::string_view title, std::optional<NodeId> note) {
  const NodeId title_label = ui.label(dori_ui::node::kLabel, "Label", {"label"}, title);
  ui.add_class(title_label, "home-card-title");
  // The stretching spacer takes all the spare width, which keeps the title at the left and pushes
  // the note to the right edge.
  const NodeId spacer = ui.region();
  ui.set_hgrow(spacer, static_cast<std::uint8_t>(dori_ui::css::Priority::Always));
  std::vector<NodeId> parts{title_label, spacer};
  if (note) {
    // The note is the caller's own node, not a copy, so text set on it later shows in the header;
    // the Running card updates its count this way.
    ui.add_class(*note, "home-card-note");
    parts.push_back(*note);
  }
  const NodeId header = ui.hbox(parts, 0);
  ui.set_alignment(header, dori_ui::css::Pos::CenterLeft);
  ui.set_padding(header, dori_ui::css::Insets{0, 2, 0, 2});
  const NodeId box = ui.vbox({header}, 10);
  ui.add_class(box, "home-card");
  ui.set_padding(box, dori_ui::css::Insets{14, 14, 14, 14});
  dori_ui::glass::glass_panel(ui, box, 22);
  return box;
}

NodeId run_icon_button(Ui& ui, std::string_view icon, std::string_view tooltip, bool danger) {
  const NodeId button = ui.button("");
  const double size = icon == "stop" ? 11 : 15;
  ui.set_graphic(button, ui.icon(icon, dori_ui::color::Color::parse(danger ? "#ffb3b6" : "#ffffff"), size, 2.1));
  ui.add_class(button, "run-icon");
  ui.add_class(button, danger ? "run-icon-danger" : "run-icon-plain");
  ui.set_tooltip(button, dori_ui::ui::Tooltip::make(std::string(tooltip)));
  // Marks the click as used, so that a clickable row around the button does not react to it as
  // well.
  ui.add_event_handler(button, dori_ui::event::EventType::Clicked,
                       [](Ui&, dori_ui::event::InputEvent& e) { e.consumed = true; });
  return button;
}

}  // namespace dori_launcher::screens::home::panels
