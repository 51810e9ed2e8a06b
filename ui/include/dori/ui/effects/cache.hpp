#pragma once
// The process-wide effect image cache (EffectImageCache): rendered effect
// pictures under text keys, behind one lock that is taken for each lookup
// and each insert and never held while rendering. Its pictures hold at most
// kCacheBoundBytes: past that the least recently used go first (a look
// saved anew makes new keys of every size, and the old ones stay unused).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dori/ui/aura_fx/settings.hpp"
#include "dori/ui/image.hpp"

namespace dori_ui::effects {

struct CachedPicture {
  image::Image picture;
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::uint64_t serial = 0;
};

// The bound: one look per kind of the store's card (220 x 170), the
// Locker's cell (150 x 104), the featured tile (70 x 70) and the Locker's
// icon (49.4 x 38, kept as 49 x 38) for 37 auras and 20 kill effects, in
// 32-bit pixels; about 13 MB. A picture larger than that alone is not kept.
inline constexpr std::uint64_t kCacheBoundBytes =
    std::uint64_t{37 + 20} * (220 * 170 + 150 * 104 + 70 * 70 + 49 * 38) * 4;

// The picture under the key, now the most recently used.
std::optional<CachedPicture> cache_get(const std::string& key);
// The key of an effect picture: "{name}@{settings}@{width}x{height}" with
// the settings' text form and the sizes cut to whole numbers (not a number
// counts as 0). The still and card keys of every kind are made with it.
std::string picture_key(std::string_view name, const aura_fx::Settings& look, double width, double height);
// Puts the record under the key as the most recently used, and lets go of
// the least recently used while the pictures hold more than the bound;
// returns the one it replaced.
std::optional<CachedPicture> cache_insert(std::string key, CachedPicture record);
// The bytes the cache's pictures hold (32-bit pixels).
std::uint64_t cache_bytes();

// The process-wide picture serial counter: 1 for the first picture made,
// one more for each after it.
std::uint64_t next_picture_serial();

}  // namespace dori_ui::effects
