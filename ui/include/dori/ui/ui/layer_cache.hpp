#pragma once
// Device-space pictures of childless effect nodes, redrawn while their key
// (style record, paint requests, device placement and size) holds.

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

#include "dori/canvas/gfx/image.hpp"
#include "dori/ui/node/node_id.hpp"
#include "dori/ui/style/style.hpp"

namespace dori_ui::ui {

struct LayerCacheEntry {
  dori_canvas::gfx::Image image;
  // Held, so its identity cannot pass to a later record.
  std::shared_ptr<const style::Style> style;
  float scale_x = 1, scale_y = 1;
  float translate_x = 0, translate_y = 0;  // from the image's whole-pixel origin
  std::int32_t width = 0, height = 0;      // device pixels
  double layout_width = 0, layout_height = 0;
  std::uint64_t last_used = 0;  // paint frame counter
  std::uint32_t paint_requests = 0;
  bool gpu = false;

  // Every key value equal (numbers compared exactly).
  bool matches(const LayerCacheEntry& key) const;
};

class LayerCache {
 public:
  const LayerCacheEntry* get(node::NodeId node) const;
  LayerCacheEntry* get_mut(node::NodeId node);
  // Stores the entry; returns the one it replaced.
  std::optional<LayerCacheEntry> insert(node::NodeId node, LayerCacheEntry entry);
  // Drops the entries whose last use plus 240 is not above `frame`.
  void sweep(std::uint64_t frame);
  void clear() { entries_.clear(); }
  std::size_t size() const { return entries_.size(); }

 private:
  std::unordered_map<node::NodeId, LayerCacheEntry> entries_;
};

}  // namespace dori_ui::ui
