/*
 * Keeps drawn layers, keyed by node and layer, and tells whether a stored one still fits what is
 * to be drawn. The three match tests build on each other, from content alone to content, scale and
 * placement, so a caller can tell how much of a picture still holds. Entries leave by node, by age
 * or, when the byte total exceeds the budget, least recently used first. That total, bytes_, must
 * change with every entry added or removed, or eviction goes wrong.
 */
#include "dori/ui/ui/layer_cache.hpp"

#include <algorithm>

#include "dori/ui/css/cascade.hpp"

namespace dori_ui::ui {

namespace {

// A restyle gives the node a new record each time, and asks for no paint
// when it draws as the old one did (a class or state no rule names, a
// class above it that reaches none of its values): the picture holds for
// that record too.
bool same_look(const std::shared_ptr<const style::Style>& a, const std::shared_ptr<const style::Style>& b) {
  return a == b || (a && b && css::draws_alike(*a, *b));
}

}  // namespace

bool LayerCacheEntry::matches_but_placement_and_scale(const LayerCacheEntry& key) const {
  return gpu == key.gpu && paint_requests == key.paint_requests && subtree_version == key.subtree_version &&
         layout_width == key.layout_width && layout_height == key.layout_height && same_look(style, key.style);
}

bool LayerCacheEntry::matches_but_placement(const LayerCacheEntry& key) const {
  return matches_but_placement_and_scale(key) && scale_x == key.scale_x && scale_y == key.scale_y;
}

bool LayerCacheEntry::matches(const LayerCacheEntry& key) const {
  return matches_but_placement(key) && translate_x == key.translate_x && translate_y == key.translate_y &&
         width == key.width && height == key.height;
}

std::size_t LayerCacheEntry::bytes() const {
  return image ? static_cast<std::size_t>(image.stride()) * static_cast<std::size_t>(image.height()) : 0;
}

const LayerCacheEntry* LayerCache::get(node::NodeId node, Layer layer) const {
  const auto it = entries_.find(Key{node, layer});
  return it == entries_.end() ? nullptr : &it->second;
}

// The byte total is not updated through this pointer, so the size of the entry's image must stay
// the same. A later insert may evict the entry and leave the pointer dangling.
LayerCacheEntry* LayerCache::get_mut(node::NodeId node, Layer layer) {
  const auto it = entries_.find(Key{node, layer});
  return it == entries_.end() ? nullptr : &it->second;
}

std::optional<LayerCacheEntry> LayerCache::insert(node::NodeId node, LayerCacheEntry entry, Layer layer) {
  const Key key{node, layer};
  bytes_ += entry.bytes();
  // try_emplace leaves entry unmoved when the key exists, so it can still be assigned below.
  auto [it, added] = entries_.try_emplace(key, std::move(entry));
  std::optional<LayerCacheEntry> old;
  if (!added) {
    bytes_ -= it->second.bytes();
    old = std::move(it->second);
    it->second = std::move(entry);
  }
  // The new entry is exempt, so it stays even if it alone exceeds the budget.
  fit(key);
  return old;
}

void LayerCache::forget(node::NodeId node) {
  for (const Layer layer : {Layer::Effect, Layer::WithChildren, Layer::Outline}) {
    if (const auto it = entries_.find(Key{node, layer}); it != entries_.end()) {
      bytes_ -= it->second.bytes();
      entries_.erase(it);
    }
  }
}

void LayerCache::sweep(std::uint64_t frame) {
  std::erase_if(entries_, [&](const auto& e) {
    // An entry last used in frame 100 stays through frame 339 and goes in frame 340.
    if (e.second.last_used + 240 > frame) return false;
    bytes_ -= e.second.bytes();
    return true;
  });
}

void LayerCache::set_budget(std::size_t bytes) {
  budget_ = bytes;
  fit(std::nullopt);
}

void LayerCache::fit(std::optional<Key> keep) {
  while (bytes_ > budget_) {
    auto oldest = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      // Entries without an image count zero bytes, so dropping them would free nothing.
      if (it->first == keep || !it->second.image) continue;
      if (oldest == entries_.end() || it->second.last_used < oldest->second.last_used) oldest = it;
    }
    if (oldest == entries_.end()) return;
    bytes_ -= oldest->second.bytes();
    entries_.erase(oldest);
  }
}

}  // namespace dori_ui::ui
