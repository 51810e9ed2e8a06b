#include "dori/launcher/widgets/scroll_hold.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "dori/ui/anim/animation.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::widgets {
namespace {

namespace node = dori_ui::node;
using dori_ui::ui::Ui;

struct Hold {
  NodeId pane;
  ScrollOffset offset;
  std::function<void(Ui&)> on_end;
  std::vector<std::pair<NodeId, std::uint64_t>> listeners;
  std::optional<std::size_t> timer;
  // The pane's scroll values as the hold last left them.
  double v_value = 0, h_value = 0;
  bool applying = false;
  bool ended = false;
};

std::unordered_map<NodeId, std::weak_ptr<Hold>>& holds() {
  thread_local std::unordered_map<NodeId, std::weak_ptr<Hold>> by_pane;
  return by_pane;
}

std::shared_ptr<Hold> hold_of(NodeId pane) {
  const auto it = holds().find(pane);
  return it == holds().end() ? nullptr : it->second.lock();
}

const node::ScrollPaneData* data_of(const Ui& ui, NodeId pane) {
  const node::Node* n = ui.node(pane);
  return n ? n->kind.get<node::ScrollPaneData>() : nullptr;
}

double extent(double content, double viewport) { return std::max(0.0, content - viewport); }

double to_pixels(double value, double min, double max, double range) {
  return max > min ? (value - min) / (max - min) * range : 0.0;
}

void end(Ui& ui, const std::shared_ptr<Hold>& hold) {
  if (hold->ended) return;
  hold->ended = true;
  for (const auto& [at, id] : hold->listeners) ui.remove_handlers(at, id);
  hold->listeners.clear();
  if (hold->timer && ui.animation(*hold->timer)) ui.remove_animation(*hold->timer);
  hold->timer.reset();
  const auto it = holds().find(hold->pane);
  if (it != holds().end() && it->second.lock() == hold) holds().erase(it);
  if (auto on_end = std::exchange(hold->on_end, {})) on_end(ui);
}

void put(Ui& ui, Hold& hold) {
  if (hold.ended) return;
  hold.applying = true;
  apply_scroll_offset(ui, hold.pane, hold.offset);
  hold.applying = false;
  if (const node::ScrollPaneData* d = data_of(ui, hold.pane)) {
    hold.v_value = d->v_value;
    hold.h_value = d->h_value;
  }
}

}  // namespace

ScrollOffset scroll_offset(const Ui& ui, NodeId pane) {
  const node::ScrollPaneData* d = data_of(ui, pane);
  if (!d || !d->content) return {0.0, 0.0};
  return {to_pixels(d->v_value, d->v_min, d->v_max, extent(d->content_height, d->viewport_height)),
          to_pixels(d->h_value, d->h_min, d->h_max, extent(d->content_width, d->viewport_width))};
}

ScrollOffset scroll_target(const Ui& ui, NodeId pane) {
  const std::shared_ptr<Hold> hold = hold_of(pane);
  const node::ScrollPaneData* d = data_of(ui, pane);
  if (hold && !hold->ended && d && d->v_value == hold->v_value && d->h_value == hold->h_value) return hold->offset;
  return scroll_offset(ui, pane);
}

void apply_scroll_offset(Ui& ui, NodeId pane, ScrollOffset offset) {
  const node::ScrollPaneData* d = data_of(ui, pane);
  if (!d || !d->content) return;
  const double v_extent = extent(d->content_height, d->viewport_height);
  const double h_extent = extent(d->content_width, d->viewport_width);
  const double v_min = d->v_min, v_max = d->v_max, h_min = d->h_min, h_max = d->h_max;
  if (v_extent > 0) ui.set_vvalue(pane, v_min + std::min(offset.first / v_extent, 1.0) * (v_max - v_min));
  if (h_extent > 0) ui.set_hvalue(pane, h_min + std::min(offset.second / h_extent, 1.0) * (h_max - h_min));
}

bool scroll_held(NodeId pane) {
  const std::shared_ptr<Hold> hold = hold_of(pane);
  return hold && !hold->ended;
}

void hold_scroll(Ui& ui, NodeId pane, ScrollOffset offset, double quiet_ms, std::function<void(Ui&)> on_end) {
  if (const std::shared_ptr<Hold> earlier = hold_of(pane)) end(ui, earlier);
  std::erase_if(holds(), [](const auto& entry) { return entry.second.expired(); });
  const node::ScrollPaneData* d = data_of(ui, pane);
  if (!d || !(offset.first >= 1.0 || offset.second >= 1.0)) {
    if (on_end) on_end(ui);
    return;
  }
  const std::optional<NodeId> content = d->content;
  auto hold = std::make_shared<Hold>();
  hold->pane = pane;
  hold->offset = offset;
  hold->on_end = std::move(on_end);
  hold->v_value = d->v_value;
  hold->h_value = d->h_value;
  holds()[pane] = hold;
  const std::weak_ptr<Hold> weak = hold;

  const std::size_t timer = ui.add_animation(dori_ui::anim::AnimationKind::Pause, {}, {}, quiet_ms);
  hold->timer = timer;
  // The hold may be gone with its pane; the finished timer frees its slot.
  ui.animation(timer)->set_on_finished(dori_ui::anim::make_action([weak, timer](Ui& u) {
    if (const std::shared_ptr<Hold> h = weak.lock()) {
      end(u, h);
    } else if (u.animation(timer)) {
      u.remove_animation(timer);
    }
  }));
  const auto resized = [hold](Ui& u, NodeId) {
    if (hold->ended) return;
    if (hold->timer && u.animation(*hold->timer)) {
      u.reset_animation(*hold->timer);
      u.play(*hold->timer);
    }
    put(u, *hold);
  };
  const auto moved = [hold](Ui& u, NodeId) {
    if (!hold->applying) end(u, hold);
  };
  hold->listeners = {{pane, ui.on(pane, dori_ui::event::kVScrollChanged, moved)},
                     {pane, ui.on(pane, dori_ui::event::kHScrollChanged, moved)},
                     {pane, ui.on(pane, dori_ui::event::kLayoutBoundsChanged, resized)}};
  if (content) hold->listeners.emplace_back(*content, ui.on(*content, dori_ui::event::kLayoutBoundsChanged, resized));
  put(ui, *hold);
  ui.post_task(
      [weak](Ui& u) {
        if (const std::shared_ptr<Hold> h = weak.lock()) put(u, *h);
      },
      "dori_launcher::widgets::hold_scroll::{{closure}}");
  ui.play(timer);
  ui.wake();
}

}  // namespace dori_launcher::widgets
