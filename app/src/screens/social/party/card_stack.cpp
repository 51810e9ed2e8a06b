/*
 * Lays out two cards, one above the other, as a custom node. The height is split in two passes:
 * the voice card is placed at a first height, the parts inside it are measured against its
 * viewport, and it is then shortened so that it ends above a part it would cut. The chat card is
 * placed last because it takes what the voice card gave up.
 */
#include "card_stack.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <typeindex>

#include "dori/ui/node/custom.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::social::party {
namespace {

using dori_ui::ui::Ui;

// The voice card's scrolled column, when it has one.
std::optional<NodeId> scrolled_column(const Ui& ui, NodeId pane) {
  const dori_ui::node::Node* n = ui.node(pane);
  const auto* data = n ? n->kind.get<dori_ui::node::ScrollPaneData>() : nullptr;
  if (!data || !data->content || !ui.live(*data->content)) return std::nullopt;
  return data->content;
}

class CardStack final : public dori_ui::node::Custom {
 public:
  CardStack(NodeId voice, NodeId chat) : voice_(voice), chat_(chat) {}

  std::type_index type_identity() const override { return typeid(CardStack); }
  bool draws_with_time() const override { return false; }  // nothing of its own
  // The heights below are computed for a given width, hence the horizontal bias.
  std::uint8_t content_bias() const override { return dori_ui::node::kBiasHorizontal; }

  void layout_children(Ui& ui, NodeId node) override {
    const dori_ui::node::Node* n = ui.node(node);
    if (!n) return;
    const double w = n->width;
    const double room = n->height - kStackSpacing;
    // With a room of 600, a chat preference of 250 and a voice preference of 500, this gives 350.
    // least_voice() never exceeds the voice preference, so the clamp's bounds stay in order.
    double voice = std::clamp(room - ui.compute_size(chat_, 1, 1, w), least_voice(ui, w), ui.compute_size(voice_, 1, 1, w));
    place(ui, voice_, w, voice, 0);
    // cut_off() reads the positions that the first placement produced, so it cannot run earlier. A
    // cut of 40 turns 350 into 310 and leaves 290 for the chat.
    voice -= cut_off(ui);
    place(ui, voice_, w, voice, 0);
    const double chat = std::max(ui.compute_size(chat_, 0, 1, w), room - voice);
    place(ui, chat_, w, chat, voice + kStackSpacing);
  }

  std::optional<double> min_width(Ui& ui, NodeId, double) override { return wider(ui, 0); }
  std::optional<double> pref_width(Ui& ui, NodeId, double) override { return wider(ui, 1); }
  std::optional<double> min_height(Ui& ui, NodeId, double width) override {
    return least_voice(ui, width) + kStackSpacing + ui.compute_size(chat_, 0, 1, width);
  }
  std::optional<double> pref_height(Ui& ui, NodeId, double width) override {
    return least_voice(ui, width) + kStackSpacing + ui.compute_size(chat_, 1, 1, width);
  }

 private:
  double wider(Ui& ui, int which) const {
    return std::max(ui.compute_size(voice_, which, 0, -1), ui.compute_size(chat_, which, 0, -1));
  }
  double least_voice(Ui& ui, double width) const {
    return std::min(kStackedVoiceHeight, ui.compute_size(voice_, 1, 1, width));
  }
  static void place(Ui& ui, NodeId child, double w, double h, double y) {
    ui.resize(child, w, h);
    ui.relocate(child, 0, y);
    ui.layout_node(child);
  }
  // How far the voice card's viewport reaches into the first part it cuts
  // at rest; 0 when it cuts none, or only its first part.
  double cut_off(const Ui& ui) const {
    const std::optional<NodeId> column = scrolled_column(ui, voice_);
    if (!column) return 0;
    const double view = ui.viewport_bounds(voice_).height;
    for (const NodeId part : ui.children(*column)) {
      const dori_ui::node::Node* p = ui.node(part);
      if (!p || !p->visible || !p->managed) continue;
      // With a viewport of 350, a part at 310 that is 80 high ends at 390, so 40 is returned. A
      // first part at 0 returns 0, since giving it up would leave nothing to show.
      if (p->layout_y < view && p->layout_y + p->height > view) return p->layout_y > 0 ? view - p->layout_y : 0;
    }
    return 0;
  }

  NodeId voice_;
  NodeId chat_;
};

}  // namespace

NodeId card_stack(Ui& ui, NodeId voice, NodeId chat) {
  return ui.create(dori_ui::node::Kind(std::make_shared<CardStack>(voice, chat)), "CardStack", {}, {voice, chat});
}

}  // namespace dori_launcher::screens::social::party
