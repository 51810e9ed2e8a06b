#pragma once
// Device-space pictures of effect nodes and their subtrees, redrawn while
// their key (style record, paint requests, subtree paint version, device
// placement and size) holds. A node has up to two: its effect's, and, for a
// box whose own background casts its shadow, that shadow with the children
// drawn over it; a frosted glass panel keeps its outline's shadow too. The
// pictures share a byte budget; the least recently used ones leave first.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

#include "dori/canvas/gfx/image.hpp"
#include "dori/ui/node/node_id.hpp"
#include "dori/ui/style/style.hpp"

namespace dori_ui::ui {

// Which of a node's pictures.
enum class Layer : std::uint8_t {
  // The node through its effect: with its subtree, or its own box alone
  // when that casts the shadow.
  Effect,
  // A box casting its shadow from its own box: that picture with the
  // children drawn over it.
  WithChildren,
  // The shadow a frosted glass panel's outline casts, alone: kept with the
  // panel's picture for the paints while its glass mixes two, it outlives
  // changes of the panel's colours and of what it holds.
  Outline,
};

struct LayerCacheEntry {
  // Empty while the subtree is painted live: it changed at its last paint,
  // or `live` is set.
  dori_canvas::gfx::Image image;
  // Held, so its identity cannot pass to a later record.
  std::shared_ptr<const style::Style> style;
  float scale_x = 1, scale_y = 1;
  float translate_x = 0, translate_y = 0;  // from the image's whole-pixel origin
  std::int32_t width = 0, height = 0;      // device pixels
  double layout_width = 0, layout_height = 0;
  std::uint64_t last_used = 0;  // paint frame counter
  std::uint64_t subtree_version = 0;
  std::uint32_t paint_requests = 0;
  bool gpu = false;
  // The picture changes with time: painted live while the key holds.
  bool live = false;
  // Set for a picture that shows what lies at its place in the window (a
  // glass frost): the device point its node's origin was at and the
  // published glass it shows. It holds there only, while that glass does.
  std::optional<std::pair<double, double>> placed_at;
  std::uint64_t glass_version = 0;

  // Set while the picture is drawn moved or scaled: the device point its
  // node's origin was last drawn at and the scale it was drawn at. A place
  // and scale that hold for a paint remake it.
  std::optional<std::pair<double, double>> moved_to;
  std::optional<std::pair<double, double>> moved_scale;

  // Every key value equal (numbers compared exactly).
  bool matches(const LayerCacheEntry& key) const;
  // Every key value equal but where the node's origin falls in device
  // pixels and the whole-pixel box that follows (the same picture, placed
  // elsewhere).
  bool matches_but_placement(const LayerCacheEntry& key) const;
  // Every key value equal but the placement and the scale (the same
  // picture, placed elsewhere at another size).
  bool matches_but_placement_and_scale(const LayerCacheEntry& key) const;
  // The bytes of its picture.
  std::size_t bytes() const;
};

class LayerCache {
 public:
  static constexpr std::size_t kDefaultBudget = std::size_t{64} << 20;

  const LayerCacheEntry* get(node::NodeId node, Layer layer = Layer::Effect) const;
  LayerCacheEntry* get_mut(node::NodeId node, Layer layer = Layer::Effect);
  // Stores the entry, then drops the least recently used others while the
  // pictures pass the budget; returns the entry it replaced.
  std::optional<LayerCacheEntry> insert(node::NodeId node, LayerCacheEntry entry, Layer layer = Layer::Effect);
  // Drops the node's pictures: a node gone never shows them again.
  void forget(node::NodeId node);
  // Drops the entries whose last use plus 240 is not above `frame`.
  void sweep(std::uint64_t frame);
  void clear() {
    entries_.clear();
    bytes_ = 0;
  }
  std::size_t size() const { return entries_.size(); }
  // The bytes of all pictures held.
  std::size_t bytes() const { return bytes_; }
  std::size_t budget() const { return budget_; }
  // A picture larger than the budget is never kept; a smaller budget drops
  // the least recently used pictures at once.
  void set_budget(std::size_t bytes);

 private:
  struct Key {
    node::NodeId node;
    Layer layer = Layer::Effect;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const noexcept {
      return std::hash<node::NodeId>{}(k.node) ^ static_cast<std::size_t>(k.layer);
    }
  };

  void fit(std::optional<Key> keep);

  std::unordered_map<Key, LayerCacheEntry, KeyHash> entries_;
  std::size_t bytes_ = 0;
  std::size_t budget_ = kDefaultBudget;
};

}  // namespace dori_ui::ui
