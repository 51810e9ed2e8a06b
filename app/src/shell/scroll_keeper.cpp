/*
 * Keeps the scroll positions of a host's panes when its content is replaced. keep notes the
 * offsets under the host, swaps the content and has restore_for apply them from a posted task,
 * matching panes by their order in the tree. Each record carries a sequence number and a deadline,
 * so a restore that ends late can't remove the record of a newer swap.
 */
#include "dori/launcher/shell/scroll_keeper.hpp"

#include <algorithm>
#include <chrono>
#include <deque>
#include <unordered_map>
#include <memory>

#include "dori/clock.hpp"
#include "dori/launcher/widgets/scroll_hold.hpp"
#include "dori/ui/glass/glass.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::shell::scroll_keeper {
namespace {

namespace node = dori_ui::node;
using dori_ui::ui::Ui;

constexpr auto kKeepFor = std::chrono::seconds(3);
constexpr double kHoldMs = widgets::kScrollHoldMs;
constexpr std::size_t kLabelSearchLimit = 400;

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

// Offsets below one in both directions count as the start, where new content already is.
bool worth_restoring(const std::pair<double, double>& o) { return o.first >= 1.0 || o.second >= 1.0; }

}  // namespace

// Walks the tree depth first. Children are pushed in reverse so that the first is popped first,
// which gives document order; measure and restore_for rely on it to pair panes by index.
std::vector<NodeId> scroll_panes(const Ui& ui, NodeId root) {
  std::vector<NodeId> out;
  std::vector<NodeId> pending{root};
  while (!pending.empty()) {
    const NodeId id = pending.back();
    pending.pop_back();
    const node::Node* n = ui.node(id);
    if (!n) continue;
    if (n->kind.tag() == node::KindTag::ScrollPane) out.push_back(id);
    // Read in place: a page of thousands of rows is walked at each rebuild.
    pending.insert(pending.end(), n->children.rbegin(), n->children.rend());
  }
  return out;
}

// Searches level by level, so a label near the root wins over a deeper one. Blank labels are
// passed over, and the search gives up after 400 nodes.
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
  for (const NodeId pane : scroll_panes(ui, node)) out.push_back(widgets::scroll_offset(ui, pane));
  return out;
}

void forget(NodeId host, std::uint64_t seq) {
  auto& kept = records().kept;
  const auto it = kept.find(host);
  // The host may have been kept again since; then the number differs and the newer record stays.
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
        // Panes beyond the shorter of the two lists are left as they are.
        for (std::size_t i = 0; i < panes.size() && i < offsets.size(); ++i) {
          if (!worth_restoring(offsets[i])) continue;
          // Styled and laid out first, because the offset can only be applied once the pane knows
          // how tall its content is.
          u.apply_css(panes[i]);
          u.layout_node(panes[i]);
          widgets::hold_scroll(u, panes[i], offsets[i], kHoldMs, [key](Ui&) {
            if (key) forget(key->first, key->second);
          });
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
  // A second swap within three seconds may come before the first restore is done, when the panes
  // still stand at the top. The offsets kept then are used again instead of measuring zeros.
  if (it != r.kept.end() && it->second.deadline > now) {
    offsets = it->second.offsets;
  } else {
    offsets = measure(ui, host);
  }
  const std::uint64_t seq = ++r.counter;
  // Also ends the use of the iterator above, whose entry may be the one erased; the offsets were
  // copied out before.
  std::erase_if(r.kept, [&](const auto& entry) { return entry.second.deadline <= now; });
  r.kept[host] = Kept{offsets, now + kKeepFor, seq};
  ui.replace_children(host, {content});
  dori_ui::glass::refresh_glass(ui, content, 0);
  restore_for(ui, content, std::move(offsets), Key{host, seq});
}

// Sends the host's panes back to the start and drops its record, so the next keep measures afresh.
void restore(Ui& ui, NodeId host) {
  records().kept.erase(host);
  for (const NodeId pane : scroll_panes(ui, host)) {
    ui.set_vvalue(pane, 0);
    ui.set_hvalue(pane, 0);
  }
}

}  // namespace dori_launcher::shell::scroll_keeper
