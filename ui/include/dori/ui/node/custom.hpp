#pragma once
// The behaviour of a Custom node.

#include <cstdint>
#include <optional>
#include <typeindex>

#include "dori/ui/node/node_id.hpp"

namespace dori_canvas::gfx {
class Canvas;
}

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::node {

// A content bias: 0 the height depends on the width, 1 the reverse, 2 none.
inline constexpr std::uint8_t kBiasHorizontal = 0;
inline constexpr std::uint8_t kBiasVertical = 1;
inline constexpr std::uint8_t kBiasNone = 2;

class Custom {
 public:
  virtual ~Custom() = default;

  // Tells implementations apart (for downcasts).
  virtual std::type_index type_identity() const = 0;
  // Lays out the node's children in place of a container rule.
  virtual void layout_children(ui::Ui& ui, NodeId node) = 0;
  // Sizes; nothing means computed as for a Region.
  virtual std::optional<double> min_width(ui::Ui& /*ui*/, NodeId /*node*/, double /*height*/) { return std::nullopt; }
  virtual std::optional<double> min_height(ui::Ui& /*ui*/, NodeId /*node*/, double /*width*/) { return std::nullopt; }
  virtual std::optional<double> pref_width(ui::Ui& /*ui*/, NodeId /*node*/, double /*height*/) { return std::nullopt; }
  virtual std::optional<double> pref_height(ui::Ui& /*ui*/, NodeId /*node*/, double /*width*/) { return std::nullopt; }
  virtual std::uint8_t content_bias() const { return kBiasNone; }
  // Paints the node's own content into its box.
  virtual void paint(dori_canvas::gfx::Canvas& /*canvas*/, double /*width*/, double /*height*/) {}
  // Whether what paint() draws may change without a paint request of the
  // node (with time, or with state read while painting): then every paint
  // draws it afresh and nothing holding it is kept as a picture. A kind
  // whose drawing changes only with a request says false.
  virtual bool draws_with_time() const { return true; }
};

}  // namespace dori_ui::node
