/*
 * Keeps finished pictures under string keys in one process-wide store, bounded by an estimate of
 * their pixel bytes. A map finds an entry and a list orders the keys by use; a hit moves its key
 * to the front, and an insert evicts from the back until the new picture fits. One lock guards
 * map, list and byte total together, because they must always agree.
 */
#include "dori/ui/effects/cache.hpp"

#include <atomic>
#include <list>
#include <mutex>
#include <unordered_map>

#include "dori/immortal.hpp"
#include "dori/ui/effects/java.hpp"

namespace dori_ui::effects {

namespace {

struct Entry {
  CachedPicture record;
  std::uint64_t bytes = 0;
  // Splicing a list node leaves its iterators valid, so a hit need not update this.
  std::list<std::string>::iterator use;  // its place in the order of use
};

struct Cache {
  std::mutex lock;
  std::unordered_map<std::string, Entry> pictures;
  std::list<std::string> uses;  // keys, the most recently used first
  std::uint64_t bytes = 0;

  // The caller holds the lock. The list node goes before the map entry, since it is reached
  // through that entry.
  void forget(std::unordered_map<std::string, Entry>::iterator it) {
    bytes -= it->second.bytes;
    uses.erase(it->second.use);
    pictures.erase(it);
  }
};

Cache& cache() {
  static dori::Immortal<Cache> instance;  // picture threads may outlive static destruction
  return *instance;
}

std::atomic<std::uint64_t> g_serial{1};

std::uint64_t bytes_of(const CachedPicture& record) {
  // A negative or NaN side counts as 0; 100.7 by 50 gives 100 * 50 * 4 = 20000 bytes.
  const auto side = [](double v) { return v > 0 ? static_cast<std::uint64_t>(v) : 0; };
  return side(record.picture.width()) * side(record.picture.height()) * 4;
}

}  // namespace

std::optional<CachedPicture> cache_get(const std::string& key) {
  Cache& c = cache();
  const std::lock_guard hold(c.lock);
  const auto it = c.pictures.find(key);
  if (it == c.pictures.end()) return std::nullopt;
  c.uses.splice(c.uses.begin(), c.uses, it->second.use);
  return it->second.record;
}

std::string picture_key(std::string_view name, const aura_fx::Settings& look, double width, double height) {
  std::string key(name);
  key += '@';
  key += aura_fx::to_text(look);
  key += '@';
  key += std::to_string(java::to_long(width));
  key += 'x';
  key += std::to_string(java::to_long(height));
  return key;
}

// Returns the record that was stored under the same key, or nothing.
std::optional<CachedPicture> cache_insert(std::string key, CachedPicture record) {
  Cache& c = cache();
  const std::uint64_t bytes = bytes_of(record);
  const std::lock_guard hold(c.lock);
  std::optional<CachedPicture> replaced;
  if (const auto it = c.pictures.find(key); it != c.pictures.end()) {
    replaced = std::move(it->second.record);
    c.forget(it);
  }
  // A picture above the whole bound is not stored, as it would evict everything else; the old one
  // under its key is gone by now.
  if (bytes > kCacheBoundBytes) return replaced;
  while (c.bytes + bytes > kCacheBoundBytes && !c.uses.empty()) c.forget(c.pictures.find(c.uses.back()));
  // The node must exist before the entry that stores its iterator, and the key is copied here
  // before the next line moves it.
  c.uses.push_front(key);
  c.pictures.emplace(std::move(key), Entry{std::move(record), bytes, c.uses.begin()});
  c.bytes += bytes;
  return replaced;
}

std::uint64_t cache_bytes() {
  Cache& c = cache();
  const std::lock_guard hold(c.lock);
  return c.bytes;
}

std::uint64_t next_picture_serial() { return g_serial.fetch_add(1); }

}  // namespace dori_ui::effects
