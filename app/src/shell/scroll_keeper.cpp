#include "dori/launcher/shell/scroll_keeper.hpp"

#include <algorithm>

#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::shell::scroll_keeper {
namespace {

namespace node = dori_ui::node;
using dori_ui::ui::Ui;

// The scroll panes of the subtree in document order, their contents included.
std::vector<node::NodeId> scroll_panes(const Ui& ui, node::NodeId root) {
  std::vector<node::NodeId> out;
  std::vector<node::NodeId> pending{root};
  while (!pending.empty()) {
    const node::NodeId id = pending.back();
    pending.pop_back();
    const node::Node* n = ui.node(id);
    if (!n) continue;
    if (n->kind.tag() == node::KindTag::ScrollPane) out.push_back(id);
    const std::vector<node::NodeId> children = dori_ui::ui::children_in(ui.slots(), id);
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  return out;
}

const node::ScrollPaneData* data_of(const Ui& ui, node::NodeId pane) {
  const node::Node* n = ui.node(pane);
  return n ? n->kind.get<node::ScrollPaneData>() : nullptr;
}

double extent(double content, double viewport) { return std::max(0.0, content - viewport); }

double to_pixels(double value, double min, double max, double range) {
  return max > min ? (value - min) / (max - min) * range : 0.0;
}

double to_value(double pixels, double min, double max, double range) {
  return range > 0 ? min + pixels / range * (max - min) : min;
}

}  // namespace

ScrollOffsets capture(Ui& ui, node::NodeId page) {
  ScrollOffsets out;
  for (const node::NodeId pane : scroll_panes(ui, page)) {
    const node::ScrollPaneData* d = data_of(ui, pane);
    if (!d) continue;
    out.emplace_back(to_pixels(d->h_value, d->h_min, d->h_max, extent(d->content_width, d->viewport_width)),
                     to_pixels(d->v_value, d->v_min, d->v_max, extent(d->content_height, d->viewport_height)));
  }
  return out;
}

void restore_for(Ui& ui, node::NodeId page, ScrollOffsets offsets) {
  if (std::all_of(offsets.begin(), offsets.end(), [](const auto& o) { return o.first == 0 && o.second == 0; })) return;
  dori_ui::anim::after_first_frame(ui, [page, offsets = std::move(offsets)](Ui& u) {
    const std::vector<node::NodeId> panes = scroll_panes(u, page);
    for (std::size_t i = 0; i < panes.size() && i < offsets.size(); ++i) {
      const node::ScrollPaneData* d = data_of(u, panes[i]);
      if (!d) continue;
      const double h = to_value(offsets[i].first, d->h_min, d->h_max, extent(d->content_width, d->viewport_width));
      const double v = to_value(offsets[i].second, d->v_min, d->v_max, extent(d->content_height, d->viewport_height));
      u.set_hvalue(panes[i], h);
      u.set_vvalue(panes[i], v);
    }
  });
}

}  // namespace dori_launcher::shell::scroll_keeper
