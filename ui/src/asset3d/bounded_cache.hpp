#pragma once
// A process-wide map behind one mutex that holds a bounded number of
// entries (the 3-D asset caches of wings and worn items): an insertion that
// finds it full empties it whole first. The mutex is held
// for a lookup or an insertion only; values dropped by an emptying are
// released after it is let go.

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace dori_ui::asset3d {

template <class Key, class Value, std::size_t Limit>
class BoundedCache {
 public:
  std::optional<Value> find(const Key& key) const {
    const std::lock_guard hold(mutex_);
    const auto it = map_.find(key);
    if (it == map_.end()) return std::nullopt;
    return it->second;
  }

  // Stores the value under the key, replacing one stored meanwhile.
  void insert(Key key, Value value) {
    std::map<Key, Value> dropped;
    const std::lock_guard hold(mutex_);
    if (map_.size() >= Limit) dropped.swap(map_);
    map_.insert_or_assign(std::move(key), std::move(value));
  }

  std::size_t size() const {
    const std::lock_guard hold(mutex_);
    return map_.size();
  }

  void clear() {
    std::map<Key, Value> dropped;
    const std::lock_guard hold(mutex_);
    dropped.swap(map_);
  }

 private:
  mutable std::mutex mutex_;
  std::map<Key, Value> map_;
};

}  // namespace dori_ui::asset3d
