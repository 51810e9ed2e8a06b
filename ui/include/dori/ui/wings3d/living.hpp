#pragma once
// Living wing textures: a wing's per-vertex timing and its split into a
// crown and an energy layer, from the resource folder's
// wings/textures/living/{id}_living.bin with its two pictures
// {id}_energy.png and {id}_crown.png, cached per resource folder and id
// (failures too) for the last three wings.
//
// The living file: the magic "DRW5", the part count (the model's), then
// per model part its vertex count V and triangle count T (the part's
// vertex count and a third of its index count), V delays (f32), V codes
// (u32), V values the reader skips and T crown flags of one byte (any
// non-zero byte is set). Every number is big-endian.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "dori/ui/scene3d/texture.hpp"
#include "dori/ui/wings3d/model.hpp"

namespace dori_core {
struct Env;
}

namespace dori_ui::wings3d {

struct LivingSet {
  std::vector<std::vector<float>> delays;         // per part, per vertex
  std::vector<std::vector<std::uint32_t>> codes;  // per part, per vertex
  std::vector<std::vector<std::uint8_t>> crown;   // per part, per triangle: 1 crown layer, 0 energy layer
  std::shared_ptr<const scene3d::texture::Texture> energy_texture;
  std::shared_ptr<const scene3d::texture::Texture> crown_texture;
};

// The living set of a wing for the parts of its loaded model; nothing when
// the id is not a plain file name, a file is missing, refused or does not
// match the parts. A cached set is used only while it fits the parts; sets
// are cached up to kLivingCacheBytes, the least recently used out. Any
// thread; blocking.
inline constexpr std::uint64_t kLivingCacheBytes = std::uint64_t{64} << 20;
std::shared_ptr<const LivingSet> load_living_textures(const dori_core::Env& env, std::string_view wing_id,
                                                      std::span<const WingPart> parts);
void clear_living_cache();
// The bytes a living set holds: what the caches weigh.
std::uint64_t living_bytes(const LivingSet& set);

}  // namespace dori_ui::wings3d
