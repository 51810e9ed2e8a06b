#pragma once
// A process-wide map behind one mutex, bounded in the bytes of its entries
// (the 3-D asset caches of wings and worn items): an insertion lets the
// least recently used entries go until the rest fit the budget. The mutex
// is held for a lookup or an insertion only; values let go are released
// after it is.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "dori/lru_bytes.hpp"
#include "dori/ui/scene3d/texture.hpp"

namespace dori_ui::asset3d {

template <class Key, class Value>
class BoundedCache {
 public:
  explicit BoundedCache(std::uint64_t budget) : entries_(budget) {}

  std::optional<Value> find(const Key& key) {
    const std::lock_guard hold(mutex_);
    const Value* value = entries_.find(key);
    if (!value) return std::nullopt;
    return *value;
  }

  // Stores the value, which holds `bytes`, under the key, replacing one
  // stored meanwhile.
  void insert(Key key, Value value, std::uint64_t bytes) {
    std::vector<Value> dropped;
    const std::lock_guard hold(mutex_);
    dropped = entries_.insert(std::move(key), std::move(value), bytes);
  }

  std::size_t size() const {
    const std::lock_guard hold(mutex_);
    return entries_.size();
  }
  std::uint64_t bytes() const {
    const std::lock_guard hold(mutex_);
    return entries_.bytes();
  }

  void clear() {
    std::vector<Value> dropped;
    const std::lock_guard hold(mutex_);
    dropped = entries_.clear();
  }

 private:
  mutable std::mutex mutex_;
  dori::LruBytes<Key, Value> entries_;
};

// What the cached assets hold: a vector's elements, a texture's levels.
template <class T>
std::uint64_t bytes_of(const std::vector<T>& values) {
  return values.size() * sizeof(T);
}
inline std::uint64_t bytes_of(const std::shared_ptr<const scene3d::texture::Texture>& texture) {
  std::uint64_t total = 0;
  if (texture) {
    for (const scene3d::texture::Level& level : texture->levels()) total += bytes_of(level.texels);
  }
  return total;
}

}  // namespace dori_ui::asset3d
