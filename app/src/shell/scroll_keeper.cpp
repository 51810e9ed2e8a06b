#include "dori/launcher/shell/scroll_keeper.hpp"

#include <algorithm>
#include <chrono>
#include <deque>
#include <unordered_map>
#include <memory>

#include "dori/clock.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/glass/glass.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::shell::scroll_keeper {
namespace {

namespace node = dori_ui::node;
using dori_ui::ui::Ui;

constexpr auto kKeepFor = std::chrono::seconds(3);
constexpr double kHoldMs = 2500;
constexpr std::size_t kLabelSearchLimit = 400;
constexpr std::uint8_t kLayoutChanged = 2;

struct Kept {
  ScrollOffsets offsets;
  dori::clock::SteadyTime deadline;
  std::uint64_t seq = 0;
};

struct Records {
  std::unordered_map<NodeId, Kept> kept;
  std::uint64_t counter = 0;
};

Records& records() {
  thread_local Records r;
  return r;
}

// One restored pane held at its position while its content grows.
struct Hold {
  bool ended = false;
  bool registered = false;
  std::uint64_t layout_handler = 0, scroll_handler = 0, press_handler = 0;
  std::optional<std::size_t> timer;
  std::optional<Key> key;
  NodeId pane, content;
  std::pair<double, double> offset;
};

const node::ScrollPaneData* data_of(const Ui& ui, NodeId pane) {
  const node::Node* n = ui.node(pane);
  return n ? n->kind.get<node::ScrollPaneData>() : nullptr;
}

double extent(double content, double viewport) { return std::max(0.0, content - viewport); }

double to_pixels(double value, double min, double max, double range) {
  return max > min ? (value - min) / (max - min) * range : 0.0;
}

bool worth_restoring(const std::pair<double, double>& o) { return o.first >= 1.0 || o.second >= 1.0; }

void end_hold(Ui& ui, const std::shared_ptr<Hold>& hold) {
  if (hold->ended) return;
  hold->ended = true;
  if (hold->registered) {
    ui.remove_handlers(hold->content, hold->layout_handler);
    ui.remove_event_handler(hold->pane, hold->scroll_handler);
    ui.remove_event_handler(hold->pane, hold->press_handler);
  }
  if (hold->timer && ui.animation(*hold->timer)) ui.remove_animation(*hold->timer);
  hold->timer.reset();
  if (hold->key) forget(hold->key->first, hold->key->second);
}

void start_hold(Ui& ui, NodeId pane, NodeId content, std::pair<double, double> offset, std::optional<Key> key) {
  auto hold = std::make_shared<Hold>();
  hold->key = key;
  hold->pane = pane;
  hold->content = content;
  hold->offset = offset;
  const std::size_t timer = ui.add_animation(dori_ui::anim::AnimationKind::Pause, {}, {}, kHoldMs);
  hold->timer = timer;
  std::weak_ptr<Hold> weak = hold;
  // The hold may be gone with its page; the finished timer frees its slot.
  ui.animation(timer)->set_on_finished(dori_ui::anim::make_action([weak, timer](Ui& u) {
    if (const auto h = weak.lock()) {
      end_hold(u, h);
    } else if (u.animation(timer)) {
      u.remove_animation(timer);
    }
  }));
  hold->layout_handler = ui.on(content, kLayoutChanged, [hold](Ui& u, NodeId) {
    if (!hold->ended) apply_offset(u, hold->pane, hold->offset);
  });
  const auto by_user = [weak](Ui& u, dori_ui::event::InputEvent&) {
    if (const auto h = weak.lock()) end_hold(u, h);
  };
  hold->scroll_handler = ui.add_event_handler(pane, dori_ui::event::EventType::Scroll, by_user);
  hold->press_handler = ui.add_event_handler(pane, dori_ui::event::EventType::Pressed, by_user);
  hold->registered = true;
  ui.play(timer);
}

}  // namespace

std::vector<NodeId> scroll_panes(const Ui& ui, NodeId root) {
  std::vector<NodeId> out;
  std::vector<NodeId> pending{root};
  while (!pending.empty()) {
    const NodeId id = pending.back();
    pending.pop_back();
    const node::Node* n = ui.node(id);
    if (!n) continue;
    if (n->kind.tag() == node::KindTag::ScrollPane) out.push_back(id);
    const std::vector<NodeId> children = dori_ui::ui::children_in(ui.slots(), id);
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  return out;
}

std::optional<std::string> page_key(const Ui& ui, NodeId root) {
  std::deque<NodeId> queue{root};
  for (std::size_t visited = 0; !queue.empty() && visited < kLabelSearchLimit; ++visited) {
    const NodeId id = queue.front();
    queue.pop_front();
    const node::Node* n = ui.node(id);
    if (!n) continue;
    if (n->kind.tag() == node::KindTag::Label) {
      const std::string text = ui.text(id);
      if (text.find_first_not_of(" \t\r\n") != std::string::npos) return text;
    }
    for (const NodeId child : dori_ui::ui::children_in(ui.slots(), id)) queue.push_back(child);
  }
  return std::nullopt;
}

ScrollOffsets measure(Ui& ui, NodeId node) {
  ScrollOffsets out;
  for (const NodeId pane : scroll_panes(ui, node)) {
    const node::ScrollPaneData* d = data_of(ui, pane);
    if (!d || !d->content) {
      out.emplace_back(0.0, 0.0);
      continue;
    }
    out.emplace_back(to_pixels(d->v_value, d->v_min, d->v_max, extent(d->content_height, d->viewport_height)),
                     to_pixels(d->h_value, d->h_min, d->h_max, extent(d->content_width, d->viewport_width)));
  }
  return out;
}

void apply_offset(Ui& ui, NodeId pane, std::pair<double, double> offset) {
  const node::ScrollPaneData* d = data_of(ui, pane);
  if (!d || !d->content) return;
  const double v_extent = extent(d->content_height, d->viewport_height);
  const double h_extent = extent(d->content_width, d->viewport_width);
  const double v_min = d->v_min, v_max = d->v_max, h_min = d->h_min, h_max = d->h_max;
  if (v_extent > 0) ui.set_vvalue(pane, v_min + std::min(offset.first / v_extent, 1.0) * (v_max - v_min));
  if (h_extent > 0) ui.set_hvalue(pane, h_min + std::min(offset.second / h_extent, 1.0) * (h_max - h_min));
}

void forget(NodeId host, std::uint64_t seq) {
  auto& kept = records().kept;
  const auto it = kept.find(host);
  if (it != kept.end() && it->second.seq == seq) kept.erase(it);
}

void restore_for(Ui& ui, NodeId node, ScrollOffsets offsets, std::optional<Key> key) {
  if (std::none_of(offsets.begin(), offsets.end(), worth_restoring)) {
    if (key) forget(key->first, key->second);
    return;
  }
  ui.post_task(
      [node, offsets = std::move(offsets), key](Ui& u) {
        if (!u.live(node)) return;
        const std::vector<NodeId> panes = scroll_panes(u, node);
        for (std::size_t i = 0; i < panes.size() && i < offsets.size(); ++i) {
          if (!worth_restoring(offsets[i])) continue;
          u.apply_css(panes[i]);
          u.layout_node(panes[i]);
          apply_offset(u, panes[i], offsets[i]);
          const node::ScrollPaneData* d = data_of(u, panes[i]);
          if (d && d->content) start_hold(u, panes[i], *d->content, offsets[i], key);
        }
      },
      "dori_launcher::shell::scroll_keeper::restore_for::{{closure}}");
  ui.wake();
}

void keep(Ui& ui, NodeId host, NodeId content) {
  Records& r = records();
  const auto now = dori::clock::steady_now();
  ScrollOffsets offsets;
  const auto it = r.kept.find(host);
  if (it != r.kept.end() && it->second.deadline > now) {
    offsets = it->second.offsets;
  } else {
    offsets = measure(ui, host);
  }
  const std::uint64_t seq = ++r.counter;
  std::erase_if(r.kept, [&](const auto& entry) { return entry.second.deadline <= now; });
  r.kept[host] = Kept{offsets, now + kKeepFor, seq};
  ui.replace_children(host, {content});
  dori_ui::glass::refresh_glass(ui, content);
  restore_for(ui, content, std::move(offsets), Key{host, seq});
}

void restore(Ui& ui, NodeId host) {
  records().kept.erase(host);
  for (const NodeId pane : scroll_panes(ui, host)) {
    ui.set_vvalue(pane, 0);
    ui.set_hvalue(pane, 0);
  }
}

}  // namespace dori_launcher::shell::scroll_keeper
