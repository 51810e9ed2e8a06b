#include "dori/launcher/app/free_in_steps.hpp"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <memory>
#include <utility>
#include <vector>

#include "dori/clock.hpp"
#include "dori/launcher/widgets/held_animations.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::app {
namespace {

using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

constexpr std::chrono::microseconds kStepBudget{2000};
// Nodes freed between two looks at the clock.
constexpr std::size_t kNodesPerLook = 32;

// One subtree on its way out: the walk's path from its root down to the
// node it looks at, each with the next of its children to visit.
struct Walk {
  std::vector<std::pair<NodeId, std::size_t>> path;
};

struct Freeing {
  std::uint64_t ui = 0;  // the serial of the Ui the walks are of
  std::deque<Walk> walks;
  std::optional<std::size_t> timer;
};

Freeing& freeing() {
  thread_local Freeing f;
  return f;
}

// Frees nodes of the walk, children before their parents, until `count`
// are freed or the walk ends; true when it ended.
bool advance(Ui& ui, Walk& walk, std::size_t count) {
  while (!walk.path.empty() && count > 0) {
    auto& [id, next] = walk.path.back();
    const dori_ui::node::Node* n = ui.node(id);
    if (n && next < n->children.size()) {
      const NodeId child = n->children[next++];
      if (ui.live(child)) walk.path.emplace_back(child, 0);
      continue;
    }
    // Its children are freed: the node goes, and with it what it holds
    // beside its children (a clip, a menu's items).
    if (n) ui.remove(id);
    walk.path.pop_back();
    --count;
  }
  return walk.path.empty();
}

void step(Ui& ui, std::size_t timer) {
  Freeing& f = freeing();
  // A timer left on a Ui whose walks an other Ui of the thread took over.
  if (f.ui != ui.serial() || f.timer != timer) {
    ui.free_frame_timer(timer);
    return;
  }
  const dori::clock::SteadyTime start = dori::clock::steady_now();
  bool ended = false;
  while (!f.walks.empty() && dori::clock::steady_now() - start < kStepBudget) {
    if (!advance(ui, f.walks.front(), kNodesPerLook)) continue;
    f.walks.pop_front();
    ended = true;
  }
  // The animations held for the freed nodes go with them.
  if (ended) widgets::free_gone(ui);
  if (f.walks.empty() && f.timer) ui.free_frame_timer(*std::exchange(f.timer, std::nullopt));
}

}  // namespace

void free_in_steps(Ui& ui, NodeId node) {
  if (!ui.live(node)) return;
  ui.detach(node);
  ui.let_go(node);
  Freeing& f = freeing();
  if (f.ui != ui.serial()) f = Freeing{ui.serial(), {}, std::nullopt};
  f.walks.push_back(Walk{{{node, 0}}});
  if (f.timer) return;
  const auto index = std::make_shared<std::size_t>(0);
  dori_ui::anim::FrameTimer timer;
  timer.name = "dori_launcher::app::free_in_steps";
  timer.handler = std::make_shared<const std::function<void(Ui&, std::uint64_t)>>(
      [index](Ui& u, std::uint64_t) { step(u, *index); });
  *index = ui.add_frame_timer(std::move(timer));
  f.timer = *index;
  ui.start_timer(*f.timer);
  ui.wake();
}

namespace {
thread_local bool t_free_replaced = false;
}  // namespace

void free_replaced_page_in_steps() { t_free_replaced = true; }

bool take_free_in_steps() { return std::exchange(t_free_replaced, false); }

std::size_t subtrees_to_free(const Ui& ui) {
  const Freeing& f = freeing();
  return f.ui == ui.serial() ? f.walks.size() : 0;
}

}  // namespace dori_launcher::app
