// The layouts of the titled pane (title bar over a content that a
// collapse clips) and the tab pane (header over the content area).

#include <algorithm>

#include "controls/layout_steps.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::controls {

using node::NodeId;

void layout_titled_pane(ui::Ui& ui, NodeId id) {
  const auto data = *ui.node(id)->kind.get<node::TitledPaneData>();
  const layout::Area box = content_box(ui, id);
  const double e = data.expansion;
  const double title = pref(ui, id, data.title_bar, 1);
  ui.resize(data.title_bar, box.width, title);
  ui.relocate(data.title_bar, box.x, box.y);

  const NodeId content = data.content_pane;
  const double ph = ui.snap_to_pixels(id, ui.compute_size(content, 1, 1, box.width));
  ui.resize(content, box.width, e < 1 ? ph : std::max(box.height - title, 0.0));
  ui.relocate(content, box.x, box.y + title);
  if (node::Node* c = ui.node(content)) c->visible = e > 0;
  if (e < 1) {
    clip_to(ui, content, box.width, ph * e);
  } else if (const node::Node* c = ui.node(content); c && c->clip) {
    const NodeId old = *c->clip;
    ui.set_clip(content, std::nullopt);
    ui.destroy(old);
  }

  // Pointing right when collapsed, down when open.
  const node::Node* button = ui.node(data.arrow);
  node::Node* arrow = button && !button->children.empty() ? ui.node(button->children.front()) : nullptr;
  const double rotation = (1 - e) * -90;
  if (arrow && arrow->rotate != rotation) {
    arrow->rotate = rotation;
    ui.request_paint(button->children.front());
  }
}

void layout_tab_pane(ui::Ui& ui, NodeId id) {
  const auto data = *ui.node(id)->kind.get<node::ChoiceListData>();
  const layout::Area box = content_box(ui, id);
  const double header = pref(ui, id, data.header, 1);
  ui.resize(data.header, box.width, header);
  ui.relocate(data.header, box.x, box.y);
  ui.resize(data.holder, box.width, std::max(box.height - header, 0.0));
  ui.relocate(data.holder, box.x, box.y + header);
}

}  // namespace dori_ui::controls
