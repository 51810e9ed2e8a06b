#include "dori/launcher/widgets/near_view.hpp"

#include <algorithm>
#include <utility>

#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::widgets {

using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

void on_view_change(Ui& ui, NodeId pane, NodeId content, std::function<void(Ui&)> again) {
  const auto handler = [again = std::move(again)](Ui& u, NodeId) { again(u); };
  for (const std::uint8_t kind : {dori_ui::event::kVScrollChanged, dori_ui::event::kHeightChanged,
                                  dori_ui::event::kWidthChanged, dori_ui::event::kSceneChanged}) {
    ui.on(pane, kind, handler);
  }
  ui.on(content, dori_ui::event::kHeightChanged, handler);
}

dori_ui::ui::Bounds viewport_in_window(const Ui& ui, NodeId pane) {
  const auto* data = ui.node(pane)->kind.get<dori_ui::node::ScrollPaneData>();
  return ui.bounds_in_window(data && ui.live(data->viewport) ? data->viewport : pane);
}

std::shared_ptr<NearView> NearView::make() { return std::make_shared<NearView>(); }

void NearView::watch(Ui& ui, NodeId pane, NodeId content) {
  pane_ = pane;
  on_view_change(ui, pane, content, [self = shared_from_this()](Ui& u) { self->check_soon(u); });
  check_soon(ui);
}

void NearView::add(Ui& ui, NodeId node, Step come, Step go) {
  cards_.push_back(Card{node, std::move(come), std::move(go)});
  // Checked once it is placed (a card placed where another stood changes
  // no height above it); the cards' handlers hold this too.
  ui.on(node, dori_ui::event::kHeightChanged, [self = shared_from_this()](Ui& u, NodeId) { self->check_soon(u); });
  check_soon(ui);
}

std::size_t NearView::near_count() const {
  return static_cast<std::size_t>(std::count_if(cards_.begin(), cards_.end(), [](const Card& c) { return c.near; }));
}

void NearView::check_soon(Ui& ui) {
  if (posted_) return;
  posted_ = true;
  // The task holds this until the check, which watches the pane above the
  // cards when none was named.
  ui.post_task(
      [self = shared_from_this()](Ui& u) {
        self->posted_ = false;
        self->check(u);
      },
      "dori_launcher::widgets::near_view");
  ui.wake();
}

std::optional<dori_ui::ui::Bounds> NearView::window_of_cards(const Ui& ui) const {
  for (const Card& card : cards_) {
    if (const std::optional<std::size_t> window = ui.window_of(card.node)) {
      const dori_ui::ui::Window& w = ui.windows()[*window];
      return dori_ui::ui::Bounds{0, 0, w.width, w.height};
    }
  }
  return std::nullopt;
}

void NearView::watch_pane_above(Ui& ui) {
  for (const Card& card : cards_) {
    const dori_ui::node::Node* n = ui.node(card.node);
    for (std::optional<NodeId> up = n ? n->parent : std::nullopt; up;) {
      const dori_ui::node::Node* above = ui.node(*up);
      if (!above) break;
      if (const auto* data = above->kind.get<dori_ui::node::ScrollPaneData>()) {
        const std::vector<NodeId> held = ui.children(data->content_holder);
        watch(ui, *up, held.empty() ? *up : held.front());
        return;
      }
      up = above->parent;
    }
  }
}

void NearView::check(Ui& ui) {
  std::erase_if(cards_, [&ui](const Card& c) { return !ui.live(c.node); });
  if (!pane_) watch_pane_above(ui);
  if (pane_ && (!ui.live(*pane_) || !ui.window_of(*pane_))) return;
  const std::optional<dori_ui::ui::Bounds> seen = pane_ ? viewport_in_window(ui, *pane_) : window_of_cards(ui);
  if (!seen || !(seen->height > 0)) return;
  const dori_ui::ui::Bounds view = *seen;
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
    if (near && !it->go) cards_.erase(it);  // it came to stay
    if (step) step(ui);
  }
}

}  // namespace dori_launcher::widgets
