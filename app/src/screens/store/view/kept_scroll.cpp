#include "kept_scroll.hpp"

#include "dori/launcher/widgets/scroll_hold.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::view {
namespace {

using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

// The panes of the newest build: only they speak for the page state (a
// page that was left may still fade out).
struct Shown {
  NodeId pane, strip;
};
Shown& shown() {
  thread_local Shown panes;
  return panes;
}

void remember_place(const Ui& ui, NodeId pane, const Place& place) {
  if (shown().pane != pane) return;
  const double down = widgets::scroll_target(ui, pane).first;
  auto& scrolled = page_state().scrolled;
  if (down >= 1) {
    scrolled[place] = down;
  } else {
    scrolled.erase(place);
  }
}

void remember_strip(const Ui& ui, NodeId strip) {
  if (shown().strip == strip) page_state().strip_scrolled = widgets::scroll_target(ui, strip).second;
}

}  // namespace

void keep_scroll(Ui& ui, NodeId pane, NodeId strip, const Place& place) {
  shown() = Shown{pane, strip};
  const PageState& state = page_state();
  if (const auto it = state.scrolled.find(place); it != state.scrolled.end()) {
    widgets::hold_scroll(ui, pane, {it->second, 0});
  }
  widgets::hold_scroll(ui, strip, {0, state.strip_scrolled});

  // The content grows and the window changes size without a scroll event:
  // the distance in pixels moves with them.
  const auto on_pane = [pane, place](Ui& u, NodeId) { remember_place(u, pane, place); };
  ui.on(pane, dori_ui::event::kVScrollChanged, on_pane);
  ui.on(pane, dori_ui::event::kLayoutBoundsChanged, on_pane);
  const auto* data = ui.node(pane)->kind.get<dori_ui::node::ScrollPaneData>();
  if (data && data->content) ui.on(*data->content, dori_ui::event::kLayoutBoundsChanged, on_pane);
  const auto on_strip = [](Ui& u, NodeId s) { remember_strip(u, s); };
  ui.on(strip, dori_ui::event::kHScrollChanged, on_strip);
  ui.on(strip, dori_ui::event::kLayoutBoundsChanged, on_strip);
}

}  // namespace dori_launcher::screens::store::view
