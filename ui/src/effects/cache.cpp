#include "dori/ui/effects/cache.hpp"

#include <atomic>
#include <mutex>
#include <unordered_map>

#include "dori/immortal.hpp"
#include "dori/ui/effects/java.hpp"

namespace dori_ui::effects {

namespace {

struct Cache {
  std::mutex lock;
  std::unordered_map<std::string, CachedPicture> pictures;
};

Cache& cache() {
  static dori::Immortal<Cache> instance;  // picture threads may outlive static destruction
  return *instance;
}

std::atomic<std::uint64_t> g_serial{1};

}  // namespace

std::optional<CachedPicture> cache_get(const std::string& key) {
  Cache& c = cache();
  const std::lock_guard hold(c.lock);
  const auto it = c.pictures.find(key);
  if (it == c.pictures.end()) return std::nullopt;
  return it->second;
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

std::optional<CachedPicture> cache_insert(std::string key, CachedPicture record) {
  Cache& c = cache();
  const std::lock_guard hold(c.lock);
  std::optional<CachedPicture> replaced;
  const auto [it, inserted] = c.pictures.try_emplace(std::move(key), record);
  if (!inserted) {
    replaced = std::move(it->second);
    it->second = std::move(record);
  }
  return replaced;
}

std::uint64_t next_picture_serial() { return g_serial.fetch_add(1); }

}  // namespace dori_ui::effects
