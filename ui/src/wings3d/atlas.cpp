/*
 * Reads the sprite atlas beneath a resource folder and keeps one decoded copy per folder, shared
 * by all callers until reset_atlas_cache. A file that is missing, too large or undecodable gives
 * an atlas without pixels, which is cached as well, so it is not tried again before a reset.
 */
#include "dori/ui/wings3d/atlas.hpp"

#include <filesystem>
#include <map>
#include <mutex>

#include "dori/core/env.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/immortal.hpp"
#include "dori/ui/wings3d/picture.hpp"
#include "asset3d/file_bytes.hpp"

namespace dori_ui::wings3d {

namespace {

constexpr std::size_t kLargestAtlasFile = std::size_t{32} << 20;

struct AtlasCache {
  std::mutex mutex;
  std::map<std::filesystem::path, std::shared_ptr<const Atlas>> atlases;
};

AtlasCache& atlas_cache() {
  static dori::Immortal<AtlasCache> cache;
  return *cache;
}

std::shared_ptr<const Atlas> read_atlas(const std::filesystem::path& resources) {
  auto atlas = std::make_shared<Atlas>();
  const auto bytes = dori_core::folder_io::read_beneath(resources, "aura/atlas.png", kLargestAtlasFile);
  if (!bytes) return atlas;
  const auto picture = decode_picture(asset3d::file_bytes(*bytes));
  if (!picture) return atlas;
  atlas->pixels = picture->to_argb();
  // The width is set only along with pixels, so a failed conversion leaves the atlas as
  // constructed.
  if (!atlas->pixels.empty()) atlas->width = pixel_count(picture->width());
  return atlas;
}

}  // namespace

std::shared_ptr<const Atlas> load_atlas(const dori_core::Env& env) {
  AtlasCache& cache = atlas_cache();
  // Held through the read, so callers arriving together decode the picture once and the others
  // wait.
  const std::lock_guard hold(cache.mutex);
  if (const auto it = cache.atlases.find(env.resources_dir); it != cache.atlases.end()) return it->second;
  auto atlas = read_atlas(env.resources_dir);
  cache.atlases.emplace(env.resources_dir, atlas);
  return atlas;
}

void reset_atlas_cache() {
  // Declared before the lock and so destroyed after it: the pixels are freed with the mutex
  // already released.
  std::map<std::filesystem::path, std::shared_ptr<const Atlas>> dropped;
  AtlasCache& cache = atlas_cache();
  const std::lock_guard hold(cache.mutex);
  dropped.swap(cache.atlases);
}

}  // namespace dori_ui::wings3d
