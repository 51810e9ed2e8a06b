#include "dori/launcher/widgets/near_view.hpp"

#include <algorithm>
#include <utility>

#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::widgets {

namespace {

using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

// The pane's viewport in the window (its own, else the pane's box).
dori_ui::ui::Bounds viewport_of(const Ui& ui, NodeId pane) {
  const auto* data = ui.node(pane)->kind.get<dori_ui::node::ScrollPaneData>();
  return ui.bounds_in_window(data && ui.live(data->viewport) ? data->viewport : pane);
}

}  // namespace

std::shared_ptr<NearView> NearView::make() { return std::make_shared<NearView>(); }

void NearView::watch(Ui& ui, NodeId pane, NodeId content) {
  pane_ = pane;
  const auto again = [self = shared_from_this()](Ui& u, NodeId) { self->check_soon(u); };
  for (const std::uint8_t kind : {dori_ui::event::kVScrollChanged, dori_ui::event::kHeightChanged,
                                  dori_ui::event::kWidthChanged, dori_ui::event::kSceneChanged}) {
    ui.on(pane, kind, again);
  }
  ui.on(content, dori_ui::event::kHeightChanged, again);
  check_soon(ui);
}

void NearView::add(Ui& ui, NodeId node, Step come, Step go) {
  cards_.push_back(Card{node, std::move(come), std::move(go)});
  // Checked once it is placed (a card placed where another stood changes
  // no height above it).
  ui.on(node, dori_ui::event::kHeightChanged, [weak = weak_from_this()](Ui& u, NodeId) {
    if (const std::shared_ptr<NearView> self = weak.lock()) self->check_soon(u);
  });
  check_soon(ui);
}

std::size_t NearView::near_count() const {
  return static_cast<std::size_t>(std::count_if(cards_.begin(), cards_.end(), [](const Card& c) { return c.near; }));
}

void NearView::check_soon(Ui& ui) {
  if (posted_) return;
  posted_ = true;
  ui.post_task(
      [weak = weak_from_this()](Ui& u) {
        if (const std::shared_ptr<NearView> self = weak.lock()) {
          self->posted_ = false;
          self->check(u);
        }
      },
      "dori_launcher::widgets::near_view");
  ui.wake();
}

void NearView::check(Ui& ui) {
  std::erase_if(cards_, [&ui](const Card& c) { return !ui.live(c.node); });
  if (!pane_ || !ui.live(*pane_) || !ui.window_of(*pane_)) return;
  const dori_ui::ui::Bounds view = viewport_of(ui, *pane_);
  if (!(view.height > 0)) return;
  // The steps may build or drop nodes: the cards to change first, then
  // their steps, each card looked up again.
  std::vector<std::pair<NodeId, bool>> changes;
  for (const Card& card : cards_) {
    const dori_ui::ui::Bounds at = ui.bounds_in_window(card.node);
    if (!(at.height > 0) || !ui.window_of(card.node)) continue;  // not placed yet
    const double above = view.y - (at.y + at.height);             // how far it ends above the view
    const double below = at.y - (view.y + view.height);           // how far it starts below it
    const double away = std::max(above, below) / view.height;
    if (!card.near && away <= kNear) changes.emplace_back(card.node, true);
    if (card.near && away > kFar) changes.emplace_back(card.node, false);
  }
  for (const std::pair<NodeId, bool>& change : changes) {
    const NodeId node = change.first;
    const bool near = change.second;
    const auto it = std::find_if(cards_.begin(), cards_.end(), [node](const Card& c) { return c.node == node; });
    if (it == cards_.end() || it->near == near || !ui.live(node)) continue;
    it->near = near;
    const Step step = near ? it->come : it->go;
    if (step) step(ui);
  }
}

}  // namespace dori_launcher::widgets
