/*
 * Makes the shared label, button and spacer nodes and returns their ids for the pages to place;
 * only show_failure changes a container itself, and it drops everything that was in it.
 */
#include "screens/tester/lists/nodes.hpp"

#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::tester::lists {

using dori_ui::ui::Ui;

NodeId styled_label(Ui& ui, std::string_view text, std::string_view style, bool wrap) {
  const NodeId n = widgets::classed_label(ui, {"label"}, text, wrap);
  ui.set_style(n, style);
  return n;
}

NodeId muted_line(Ui& ui, std::string_view text) { return styled_label(ui, text, kMutedStyle, true); }

NodeId title_label(Ui& ui, std::string_view text) { return widgets::text_label(ui, "tw-title", text); }

NodeId spacer(Ui& ui) {
  const NodeId n = ui.region();
  ui.set_hgrow(n, dori_ui::layout::kGrowAlways);
  return n;
}

NodeId classed_button(Ui& ui, std::string_view text, std::vector<std::string> classes) {
  const NodeId b = ui.button(text);
  // Replaces the class list instead of adding to it, so a caller that wants the general button
  // look has to pass "button" itself.
  ui.set_classes(b, std::move(classes));
  return b;
}

void show_failure(Ui& ui, NodeId container, std::string_view title, std::string_view error) {
  ui.replace_children(container, {title_label(ui, title), muted_line(ui, "Couldn't load: " + std::string(error))});
}

}  // namespace dori_launcher::screens::tester::lists
