#include "scroll/input.hpp"

#include <memory>
#include <optional>

#include "dori/ui/scroll/arithmetic.hpp"
#include "dori/ui/scroll/glide.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::scroll {

namespace {

using event::EventType;
using node::NodeId;

// Quick smooth wheel turns add up from the running glide's targets.
Values wheel_base(const ui::Ui& ui, NodeId id, bool smooth, Values current) {
  const std::shared_ptr<Glide> glide = glide_state(ui, id);
  if (smooth && glide && glide->active) return {glide->target_h, glide->target_v};
  return current;
}

// Unconsumed when the pane cannot move, so an outer pane scrolls instead.
void pane_wheel(ui::Ui& ui, NodeId id, event::InputEvent& e) {
  const node::ScrollPaneData pane = *ui.node(id)->kind.get<node::ScrollPaneData>();
  const bool smooth = !e.precise && smooth_scroll_enabled();
  const Values base = wheel_base(ui, id, smooth, {pane.h_value, pane.v_value});
  const std::optional<Values> next = pane_wheel_target(pane, base, e.delta_x, e.delta_y, e.precise);
  if (!next) return;
  if (smooth) {
    ui.glide_to(id, next->h, next->v);
  } else {
    ui.stop_glide(id);
    ui.apply_hvalue(id, next->h);
    ui.apply_vvalue(id, next->v);
  }
  e.consumed = true;
}

}  // namespace

void pane_input(ui::Ui& ui, NodeId pane, event::InputEvent& e) {
  const node::Node* n = ui.node(pane);
  if (!n || !n->kind.get<node::ScrollPaneData>()) return;
  if (e.type == EventType::Scroll) pane_wheel(ui, pane, e);
}

void list_wheel(ui::Ui& ui, NodeId id, event::InputEvent& e) {
  const node::Node* n = ui.node(id);
  const auto* list = n ? n->kind.get<node::ListViewData>() : nullptr;
  if (!list) return;
  const css::Insets in = ui.insets(id);
  const double max = list_max_offset(*list, n->height, in.top, in.bottom);
  const bool smooth = !e.precise && smooth_scroll_enabled();
  const double base = wheel_base(ui, id, smooth, {0, list->scroll_offset}).v;
  const std::optional<double> next = list_wheel_target(base, max, e.delta_y, e.precise);
  if (!next) return;
  if (smooth) {
    ui.glide_to(id, 0, *next);
  } else {
    ui.stop_glide(id);
    set_list_offset(ui, id, *next);
  }
  e.consumed = true;
}

}  // namespace dori_ui::scroll
