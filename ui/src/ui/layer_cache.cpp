#include "dori/ui/ui/layer_cache.hpp"

namespace dori_ui::ui {

bool LayerCacheEntry::matches(const LayerCacheEntry& key) const {
  return gpu == key.gpu && paint_requests == key.paint_requests && style == key.style && scale_x == key.scale_x &&
         scale_y == key.scale_y && translate_x == key.translate_x && translate_y == key.translate_y &&
         width == key.width && height == key.height && layout_width == key.layout_width &&
         layout_height == key.layout_height;
}

const LayerCacheEntry* LayerCache::get(node::NodeId node) const {
  const auto it = entries_.find(node);
  return it == entries_.end() ? nullptr : &it->second;
}

LayerCacheEntry* LayerCache::get_mut(node::NodeId node) {
  const auto it = entries_.find(node);
  return it == entries_.end() ? nullptr : &it->second;
}

std::optional<LayerCacheEntry> LayerCache::insert(node::NodeId node, LayerCacheEntry entry) {
  auto [it, added] = entries_.try_emplace(node, std::move(entry));
  if (added) return std::nullopt;
  std::optional<LayerCacheEntry> old = std::move(it->second);
  it->second = std::move(entry);
  return old;
}

void LayerCache::sweep(std::uint64_t frame) {
  std::erase_if(entries_, [frame](const auto& e) { return e.second.last_used + 240 <= frame; });
}

}  // namespace dori_ui::ui
