// Size queries: content bias and the minimum, preferred and maximum sizes
// a parent's layout asks of a node.

#include <cmath>
#include <limits>

#include "dori/ui/ui/ui.hpp"

namespace dori_ui::ui {

namespace {

constexpr double kUnbounded = layout::kUnbounded;

double non_negative(double v) { return v >= 0 ? v : 0; }  // NaN gives 0

// The cache entries of a minimum or preferred size on an axis: one asked
// without the other dimension, then four asked with it, the latest first. A
// layout asks a node at several widths: a scroll pane its content at its
// width and at the width its bar leaves, a box its children at the width
// they are offered and, for their minimum height, at their maximum width;
// with fewer entries than the widths asked in turn, every one missed.
constexpr std::size_t kWithoutOther = 4;
constexpr std::size_t kWithOther = 4;
static_assert(std::tuple_size_v<decltype(node::Node::size_cache)> == kWithoutOther * (1 + kWithOther));
std::size_t cache_slot(int which, int axis, double other) {
  const auto size = static_cast<std::size_t>(axis * 2 + which);
  return other == -1 ? size : kWithoutOther + kWithOther * size;
}

const node::SizeCacheEntry* cached(const node::Node& n, std::size_t slot, double other) {
  const std::size_t entries = other == -1 ? 1 : kWithOther;
  for (std::size_t i = slot; i < slot + entries; ++i) {
    if (n.size_cache[i].key == other) return &n.size_cache[i];
  }
  return nullptr;
}

void remember(node::Node& n, std::size_t slot, double other, double value) {
  if (other != -1) {
    for (std::size_t i = slot + kWithOther - 1; i > slot; --i) n.size_cache[i] = n.size_cache[i - 1];
  }
  n.size_cache[slot] = {other, value};
}

// The bias from the node's kind and its managed children.
std::uint8_t own_content_bias(const Ui& ui, NodeId id) {
  const node::Node* n = ui.node(id);
  if (!n) return node::kBiasNone;
  switch (n->kind.tag()) {
    case node::KindTag::Region:
    case node::KindTag::Pane:
    case node::KindTag::HBox:
    case node::KindTag::VBox:
    case node::KindTag::StackPane:
    case node::KindTag::GridPane: {
      // Asked of every child by every layout that places it: the walk
      // allocates nothing.
      bool vertical = false;
      for (NodeId child : n->children) {
        const node::Node* c = ui.node(child);
        if (!c || !c->managed) continue;
        const std::uint8_t bias = ui.content_bias(child);
        if (bias == node::kBiasHorizontal) return bias;
        vertical = vertical || bias == node::kBiasVertical;
      }
      return vertical ? node::kBiasVertical : node::kBiasNone;
    }
    case node::KindTag::FlowPane:
      return n->kind.get<node::FlowPaneData>()->vertical ? node::kBiasVertical : node::kBiasHorizontal;
    case node::KindTag::BorderPane: {
      const auto& regions = *n->kind.get<node::BorderPaneData>();
      auto usable = [&](const std::optional<NodeId>& r) {
        const node::Node* c = r ? ui.node(*r) : nullptr;
        return c && c->managed;
      };
      if (usable(regions.center)) {
        const std::uint8_t bias = ui.content_bias(*regions.center);
        if (bias != node::kBiasNone) return bias;
      }
      for (const std::optional<NodeId>& side : {regions.right, regions.left}) {
        if (usable(side) && ui.content_bias(*side) == node::kBiasVertical) return node::kBiasVertical;
      }
      return node::kBiasNone;
    }
    case node::KindTag::Label: return n->computed->wrap_text ? node::kBiasHorizontal : node::kBiasNone;
    case node::KindTag::TextFlow: return node::kBiasHorizontal;
    case node::KindTag::Custom: return (*n->kind.custom())->content_bias();
    default: return node::kBiasNone;
  }
}

}  // namespace

std::uint8_t Ui::content_bias(NodeId id) const {
  const node::Node* n = node(id);
  if (!n) return node::kBiasNone;
  if (!n->bias_cache) n->bias_cache = own_content_bias(*this, id);
  return *n->bias_cache;
}

double Ui::compute_size(NodeId id, int which, int axis, double other) {
  const node::Node* n = node(id);
  if (!n || which < 0 || which > 2 || axis < 0 || axis > 1) return 0;
  if (!node::resizable(n->kind.tag())) {
    const Bounds b = bounds_in_local(id);
    return axis == 0 ? b.width : b.height;
  }
  // A size set in the style, else on the node.
  auto set_size = [&](int w) {
    const style::Style& s = *n->computed;
    const std::optional<double>& styled = axis == 0 ? (w == 0 ? s.min_width : w == 1 ? s.pref_width : s.max_width)
                                                    : (w == 0 ? s.min_height : w == 1 ? s.pref_height : s.max_height);
    const double field = axis == 0 ? (w == 0 ? n->min_width : w == 1 ? n->pref_width : n->max_width)
                                   : (w == 0 ? n->min_height : w == 1 ? n->pref_height : n->max_height);
    return styled.value_or(field);
  };
  int computed_which = which;
  const double v = set_size(which);
  if (v != -1) {
    if (which == 1 || v > -std::numeric_limits<double>::infinity()) return non_negative(v);
    const double p = set_size(1);
    if (p != -1) return non_negative(p);
    computed_which = 1;
  }
  if (computed_which < 2) {
    if (const node::SizeCacheEntry* entry = cached(*n, cache_slot(computed_which, axis, other), other)) {
      return entry->value;
    }
  }

  const bool minimum = computed_which == 0;
  const node::KindTag tag = n->kind.tag();
  double value = 0;
  switch (tag) {
    case node::KindTag::Region:
    case node::KindTag::Pane: value = region_size(id, computed_which, axis); break;
    case node::KindTag::HBox:
    case node::KindTag::VBox:
    case node::KindTag::StackPane:
    case node::KindTag::FlowPane:
    case node::KindTag::GridPane:
    case node::KindTag::BorderPane:
    case node::KindTag::TextFlow: {
      if (computed_which == 2) {
        value = kUnbounded;
      } else if (tag == node::KindTag::HBox || tag == node::KindTag::VBox) {
        const bool horizontal = tag == node::KindTag::HBox;
        const std::optional<css::Pos> alignment = n->computed->alignment;
        // An HBox fills its height only while it does not align on baselines.
        const bool fill = n->kind.box_fill() && !(horizontal && alignment && layout::is_baseline(*alignment));
        value = box_size(id, horizontal, fill, minimum, other, axis);
      } else if (tag == node::KindTag::StackPane) {
        value = stack_pane_size(id, minimum, axis, other);
      } else if (tag == node::KindTag::FlowPane) {
        value = flow_pane_size(id, minimum, axis, other);
      } else if (tag == node::KindTag::GridPane) {
        value = grid_pane_size(id, axis, minimum, other);
      } else if (tag == node::KindTag::BorderPane) {
        value = border_pane_size(id, axis, minimum, other);
      } else {
        value = text_flow_size(id, computed_which, axis, other);
      }
      break;
    }
    case node::KindTag::Custom: {
      // The behaviour stays alive while it is asked; it may change the Ui.
      const std::shared_ptr<node::Custom> custom = *n->kind.custom();
      std::optional<double> answer;
      if (computed_which == 0) answer = axis == 0 ? custom->min_width(*this, id, other) : custom->min_height(*this, id, other);
      if (computed_which == 1) answer = axis == 0 ? custom->pref_width(*this, id, other) : custom->pref_height(*this, id, other);
      value = answer ? *answer : region_size(id, computed_which, axis);
      break;
    }
    case node::KindTag::Glass: break;
    default: value = control_size(id, computed_which, axis, other); break;
  }
  value = non_negative(value);
  if (computed_which < 2) {
    if (node::Node* again = node(id)) remember(*again, cache_slot(computed_which, axis, other), other, value);
  }
  return value;
}

}  // namespace dori_ui::ui
