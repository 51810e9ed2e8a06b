/*
 * Wraps content in a scroll pane that fits it to the pane's width, so a long column scrolls down
 * rather than sideways.
 */
#include "dori/launcher/screens/news/news_ui/scroll.hpp"

#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::news::news_ui {

dori_ui::node::NodeId column_scroll(dori_ui::ui::Ui& ui, dori_ui::node::NodeId content) {
  const dori_ui::node::NodeId scroll = ui.scroll_pane(content);
  ui.set_fit_to_width(scroll);
  ui.set_hbar_policy(scroll);
  ui.add_class(scroll, "scroll-pane");
  return scroll;
}

}  // namespace dori_launcher::screens::news::news_ui
