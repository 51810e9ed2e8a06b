#include "dori/launcher/app/window_frame.hpp"

#include <functional>
#include <limits>
#include <memory>

#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/chrome.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::app {

namespace {

using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

bool maximized(const Ui& ui, std::size_t window) {
  return window < ui.windows().size() && ui.windows()[window].maximized;
}

NodeId line_glyph(Ui& ui, double x1, double y1, double x2, double y2) {
  return ui.create(dori_ui::node::Kind(dori_ui::node::Shape{dori_ui::node::Line{x1, y1, x2, y2}}), "Line",
                   {"window-glyph"});
}

}  // namespace

WindowFrame install_window_frame(Ui& ui, std::size_t window, NodeId window_root, NodeId topbar) {
  dori_ui::ui::install_title_bar(ui, topbar);
  dori_ui::ui::install_edge_resize(ui, window_root);

  WindowFrame frame;
  frame.separator = ui.region();
  ui.add_class(frame.separator, "hairline-v");
  ui.set_min_height(frame.separator, 22);
  ui.set_max_height(frame.separator, 22);
  if (dori_ui::node::Node* n = ui.node(frame.separator)) n->margin = dori_ui::css::Insets{0, 4, 0, 6};

  frame.minimize = ui.window_button(line_glyph(ui, 0, 0, 10, 0), "Minimize", false);
  const bool is_maximized = maximized(ui, window);
  frame.glyph_holder = ui.create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::StackPane), "StackPane", {},
                                 {is_maximized ? ui.restore_glyph() : ui.maximize_glyph()});
  frame.maximize = ui.window_button(frame.glyph_holder, is_maximized ? "Restore" : "Maximize", false);
  const NodeId cross = ui.create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::StackPane), "StackPane", {},
                                 {line_glyph(ui, 0, 0, 10, 10), line_glyph(ui, 0, 10, 10, 0)});
  frame.close = ui.window_button(cross, "Close", true);
  // The glyph swap with the tooltip, and the buttons' actions.
  dori_ui::ui::install_window_buttons(ui, window, frame.minimize, frame.maximize, frame.glyph_holder, frame.close);

  frame.buttons = ui.hbox({frame.minimize, frame.maximize, frame.close}, 2);
  ui.set_alignment(frame.buttons, dori_ui::css::Pos::Center);
  ui.set_min_width(frame.buttons, -std::numeric_limits<double>::infinity());
  ui.insert_child(topbar, Ui::kEnd, frame.separator);
  ui.insert_child(topbar, Ui::kEnd, frame.buttons);

  ui.add_class(window_root, "window-frame");
  ui.set_pseudo_class(window_root, "maximized", is_maximized);
  if (window < ui.windows().size()) {
    ui.windows()[window].handlers.push_back(
        {dori_ui::event::kWindowMaximizedChanged,
         std::make_shared<const std::function<void(Ui&, std::size_t)>>([window_root](Ui& u, std::size_t w) {
           u.set_pseudo_class(window_root, "maximized", maximized(u, w));
         })});
  }
  return frame;
}

}  // namespace dori_launcher::app
