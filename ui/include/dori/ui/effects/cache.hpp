#pragma once
// The process-wide effect image cache: rendered effect pictures under text
// keys, behind one lock that is taken for each lookup and each insert and
// never held while rendering. Entries live as long as the process.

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

std::optional<CachedPicture> cache_get(const std::string& key);
// The key of an effect picture: "{name}@{settings}@{width}x{height}" with
// the settings' text form and the sizes cut to whole numbers (not a number
// counts as 0). The still and card keys of every kind are made with it.
std::string picture_key(std::string_view name, const aura_fx::Settings& look, double width, double height);
// Puts the record under the key; returns the one it replaced.
std::optional<CachedPicture> cache_insert(std::string key, CachedPicture record);

// The process-wide picture serial counter: 1 for the first picture made,
// one more for each after it.
std::uint64_t next_picture_serial();

}  // namespace dori_ui::effects
