#include "dori/launcher/widgets/progress_fill.hpp"

#include <algorithm>
#include <utility>

#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::widgets {

using dori_ui::node::NodeId;

double progress_fill_width(dori_ui::ui::Ui& ui, NodeId track, NodeId indicator) {
  const dori_ui::node::Node* t = ui.node(track);
  if (!t) return 0;
  const auto* canvas = t->kind.get<dori_ui::node::CanvasData>();
  const double width = canvas ? canvas->width : t->width;
  const dori_ui::node::Node* i = ui.node(indicator);
  const auto* progress = i ? i->kind.get<dori_ui::node::ProgressData>() : nullptr;
  if (!progress) return 0;
  const double value = progress->progress;
  return value > 0 ? width * std::min(value, 1.0) : 0;  // NaN counts as 0
}

dori_ui::node::ChangeCallback progress_fill_follower(NodeId track, NodeId indicator, NodeId fill) {
  return [track, indicator, fill](dori_ui::ui::Ui& ui, NodeId) {
    const double width = progress_fill_width(ui, track, indicator);
    const dori_ui::node::Node* f = ui.node(fill);
    if (!f) return;
    const bool max_differs = f->max_width != width;
    const bool pref_differs = f->pref_width != width;
    if (max_differs) {
      ui.set_max_width(fill, width);
      ui.request_layout(fill);
    }
    if (pref_differs) {
      ui.set_pref_width(fill, width);
      ui.request_layout(fill);
    }
  };
}

void follow_progress(dori_ui::ui::Ui& ui, NodeId track, NodeId indicator, NodeId fill) {
  auto follower = progress_fill_follower(track, indicator, fill);
  ui.on(track, dori_ui::event::kWidthChanged, follower);
  ui.on(indicator, dori_ui::event::kValueChanged, std::move(follower));
}

}  // namespace dori_launcher::widgets
