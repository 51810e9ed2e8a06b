/*
 * Builds the minimize, maximize and close buttons for a window that draws its own frame, and
 * places them either at the end of an existing top bar or in a strip added to a splash root. Both
 * entry points get the buttons from one helper, which also wires their actions, and both return
 * the node ids to the caller. The maximized state is read from the Ui's window list each time it
 * is needed, so no copy here can go stale.
 */
#include "dori/launcher/app/window_frame.hpp"

#include <functional>
#include <limits>
#include <memory>

#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/chrome.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::app {

namespace {

using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

// An index past the end of the window list counts as not maximized.
bool maximized(const Ui& ui, std::size_t window) {
  return window < ui.windows().size() && ui.windows()[window].maximized;
}

NodeId line_glyph(Ui& ui, double x1, double y1, double x2, double y2) {
  return ui.create(dori_ui::node::Kind(dori_ui::node::Shape{dori_ui::node::Line{x1, y1, x2, y2}}), "Line",
                   {"window-glyph"});
}

// The three window buttons of `window` in their row, with their actions and
// the glyph swap.
WindowFrame window_buttons(Ui& ui, std::size_t window) {
  WindowFrame frame;
  frame.minimize = ui.window_button(line_glyph(ui, 0, 0, 10, 0), "Minimize", false);
  const bool is_maximized = maximized(ui, window);
  // The holder stays the button's child for good, so the glyph inside it can be swapped without
  // rebuilding the button.
  frame.glyph_holder = ui.create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::StackPane), "StackPane", {},
                                 {is_maximized ? ui.restore_glyph() : ui.maximize_glyph()});
  frame.maximize = ui.window_button(frame.glyph_holder, is_maximized ? "Restore" : "Maximize", false);
  const NodeId cross = ui.create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::StackPane), "StackPane", {},
                                 {line_glyph(ui, 0, 0, 10, 10), line_glyph(ui, 0, 10, 10, 0)});
  frame.close = ui.window_button(cross, "Close", true);
  dori_ui::ui::install_window_buttons(ui, window, frame.minimize, frame.maximize, frame.glyph_holder, frame.close);

  frame.buttons = ui.hbox({frame.minimize, frame.maximize, frame.close}, 2);
  ui.set_alignment(frame.buttons, dori_ui::css::Pos::Center);
  ui.set_min_width(frame.buttons, -std::numeric_limits<double>::infinity());
  return frame;
}

}  // namespace

WindowFrame install_window_frame(Ui& ui, std::size_t window, NodeId window_root, NodeId topbar) {
  dori_ui::ui::install_title_bar(ui, topbar);
  dori_ui::ui::install_edge_resize(ui, window_root);

  const NodeId separator = ui.region();
  ui.add_class(separator, "hairline-v");
  ui.set_min_height(separator, 22);
  ui.set_max_height(separator, 22);
  if (dori_ui::node::Node* n = ui.node(separator)) n->margin = dori_ui::css::Insets{0, 4, 0, 6};

  WindowFrame frame = window_buttons(ui, window);
  frame.separator = separator;
  // Appended in this order, so the separator stands between the bar's earlier content and the
  // buttons.
  ui.insert_child(topbar, Ui::kEnd, frame.separator);
  ui.insert_child(topbar, Ui::kEnd, frame.buttons);

  ui.add_class(window_root, "window-frame");
  // Sets the state once now, because the handler below runs only on later changes.
  ui.set_pseudo_class(window_root, "maximized", maximized(ui, window));
  if (window < ui.windows().size()) {
    ui.windows()[window].handlers.push_back(
        {dori_ui::event::kWindowMaximizedChanged,
         std::make_shared<const std::function<void(Ui&, std::size_t)>>([window_root](Ui& u, std::size_t w) {
           u.set_pseudo_class(window_root, "maximized", maximized(u, w));
         })});
  }
  return frame;
}

WindowFrame install_splash_title_bar(Ui& ui, std::size_t window, NodeId splash_root, NodeId topbar) {
  WindowFrame frame = window_buttons(ui, window);
  const NodeId grow = ui.region();
  // The growing region takes the free width and pushes the buttons to the far end of the strip.
  ui.set_hgrow(grow, 2);
  // The top bar's class and height put the buttons where the top bar's are.
  const NodeId strip = ui.hbox({grow, frame.buttons}, 0);
  ui.add_class(strip, "topbar");
  ui.set_max_height(strip, dori_ui::layout::kUsePref);
  ui.set_child_alignment(strip, dori_ui::css::Pos::TopCenter);
  // The handler needs its own id to remove itself, but `on` returns that id only after the lambda
  // is built; the shared cell is filled in afterwards.
  const auto listener = std::make_shared<std::uint64_t>(0);
  *listener = ui.on(topbar, dori_ui::event::kHeightChanged, [strip, listener](Ui& u, NodeId bar) {
    // The top bar can outlive the strip, so the first height change after the strip is gone
    // removes this handler.
    if (!u.live(strip)) {
      u.remove_handlers(bar, *listener);
      return;
    }
    if (const dori_ui::node::Node* n = u.node(bar)) {
      // Equal minimum and maximum pin the strip to the bar's height.
      u.set_min_height(strip, n->height);
      u.set_max_height(strip, n->height);
    }
  });
  dori_ui::ui::install_title_bar(ui, strip);
  ui.insert_child(splash_root, Ui::kEnd, strip);
  return frame;
}

}  // namespace dori_launcher::app
