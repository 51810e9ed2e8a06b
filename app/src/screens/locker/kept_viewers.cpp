// The Locker's kept 3-D viewers: the last four built, found again by what
// they show, so a rebuilt page shows a known look at once; showing one in a
// host without losing the others; the fade-in of a new one; and the join
// that builds a viewer once its skin, cloak frames and wings are all there.

#include <algorithm>

#include "dori/launcher/screens/locker/stage.hpp"
#include "dori/launcher/widgets/reduced_motion.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::locker::view {

using dori_ui::ui::Ui;

bool reuse_viewer(Ui& ui, NodeId host, const std::string& key) {
  NodeId node;
  {
    auto s = state();
    auto& kept = s->kept_viewers;
    const auto it = std::ranges::find_if(kept, [&](const KeptViewer& k) { return k.key == key; });
    if (it == kept.end()) return false;
    KeptViewer entry = std::move(*it);
    kept.erase(it);
    if (entry.wings) s->live_wings = entry.wings;
    if (entry.aura) s->live_aura = entry.aura;
    node = entry.node;
    kept.push_back(std::move(entry));
  }
  dori_ui::node::Node* n = ui.node(node);
  if (!n) return false;
  if (n->parent) ui.detach(node);
  if (ui.node(node)->opacity != 1.0) {
    ui.set_opacity(node, 1.0);
    ui.request_paint(node);
  }
  ui.replace_children(host, {node});
  return true;
}

void show_viewer(Ui& ui, NodeId host, NodeId node) {
  std::vector<NodeId> kept;
  {
    auto s = state();
    for (const KeptViewer& k : s->kept_viewers) kept.push_back(k.node);
  }
  if (ui.live(host)) {
    for (const NodeId child : ui.children(host)) {
      if (std::ranges::find(kept, child) != kept.end()) ui.detach_from(host, child);
    }
  }
  ui.replace_children(host, {node});
}

void remember_viewer(Ui& ui, const std::string& key, NodeId node) {
  std::optional<KeptViewer> evicted;
  {
    auto s = state();
    auto& kept = s->kept_viewers;
    std::erase_if(kept, [&](const KeptViewer& k) { return k.key == key; });
    const bool full = kept.size() >= kKeptViewers;
    kept.push_back(KeptViewer{key, node, s->live_wings, s->live_aura});
    if (full) {
      evicted = std::move(kept.front());
      kept.erase(kept.begin());
    }
  }
  if (!evicted) return;
  const dori_ui::node::Node* n = ui.node(evicted->node);
  if (n && !n->parent) ui.destroy(evicted->node);
}

void fade_in_viewer(Ui& ui, NodeId node) {
  if (widgets::reduced_motion()) return;
  const dori_ui::node::Node* n = ui.node(node);
  if (!n) return;
  if (n->opacity != 0.0) {
    ui.set_opacity(node, 0.0);
    ui.request_paint(node);
  }
  ui.play(ui.fade(node, std::nullopt, 1.0, 200));
}

void ViewerParts::set_cape(const Cell& parts, const Step& build, Ui& ui, std::optional<FrameList> frames) {
  parts->cape = std::move(frames);
  (*build)(ui);
}

void ViewerParts::set_skin(const Cell& parts, const Step& build, Ui& ui, std::optional<figure::Skin> skin) {
  parts->skin = std::move(skin);
  (*build)(ui);
}

void ViewerParts::set_wings_ready(const Cell& parts, const Step& build, Ui& ui) {
  parts->wings_ready = true;
  (*build)(ui);
}

}  // namespace dori_launcher::screens::locker::view
