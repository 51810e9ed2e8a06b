#include "dori/launcher/screens/tester/popups.hpp"

#include "dori/launcher/screens/tester/window.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui/window.hpp"

namespace dori_launcher::screens::tester::popups {

NodeId show_popup(const app::AppPtr& app, dori_ui::ui::Ui& ui, NodeId card, double max_width) {
  ui.add_class(card, "tester-popup");
  ui.set_max_width(card, max_width);
  ui.set_max_height(card, dori_ui::layout::kUsePref);
  const NodeId dim = ui.stack_pane({card});
  ui.add_class(dim, "tester-dim");
  ui.insert_child(app->shell_handles().window_root, dori_ui::ui::Ui::kEnd, dim);
  return dim;
}

void open_testing(const app::AppPtr& app, dori_ui::ui::Ui& ui, NodeId layer) {
  if (ui.live(layer)) {
    if (ui.node(layer)->parent) ui.detach(layer);
    ui.destroy(layer);
  }
  window::open(app, ui);
  if (const auto w = window::state().window) {
    ui.post_window_request(*w, dori_ui::ui::request::Show{});
    ui.post_window_request(*w, dori_ui::ui::request::ToFront{});
  }
}

}  // namespace dori_launcher::screens::tester::popups
