/*
 * Loads a wing's per-part delays, codes and crown flags together with two textures, and remembers
 * the outcome per resources folder and wing id. A call goes from the cache to three files under
 * wings/textures/living, then through a parser that holds the block sizes against the caller's
 * parts, and back into the cache. All three files must be usable, or the result is null. A null is
 * stored as well, so a wing without these files is not sought on disk again while its entry lasts
 * and the part shapes stay the same.
 */
#include "dori/ui/wings3d/living.hpp"

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "dori/big_endian.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/immortal.hpp"
#include "dori/ui/wings3d/picture.hpp"
#include "asset3d/bounded_cache.hpp"
#include "asset3d/file_bytes.hpp"

namespace dori_ui::wings3d {

namespace {

using LivingKey = std::pair<std::filesystem::path, std::string>;

// A stored outcome, nothing included, with the parts it was made for.
struct StoredSet {
  // Compared with the caller's parts on a hit: the arrays in the set run parallel to those parts'
  // vertices and triangles, so a set made for other counts must not be handed out.
  std::vector<PartShape> shapes;
  std::shared_ptr<const LivingSet> set;
};
using LivingCache = asset3d::BoundedCache<LivingKey, StoredSet>;

LivingCache& living_cache() {
  static dori::Immortal<LivingCache> cache(kLivingCacheBytes);
  return *cache;
}


std::optional<std::string> living_file(const dori_core::Env& env, const std::string& name) {
  auto bytes = dori_core::folder_io::read_beneath(env.resources_dir / "wings" / "textures" / "living", name,
                                                  kLargestWingFile);
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

std::optional<image::Image> living_picture(const dori_core::Env& env, const std::string& name) {
  const auto bytes = living_file(env, name);
  if (!bytes) return std::nullopt;
  return decode_picture(asset3d::file_bytes(*bytes));
}

// The blocks of the living file, checked against the parts.
std::optional<LivingSet> parse_living(std::span<const std::uint8_t> bytes, std::span<const WingPart> parts) {
  // The size test has to come first, because memcmp reads four bytes whatever the span holds.
  if (bytes.size() < 4 || std::memcmp(bytes.data(), "DRW5", 4) != 0) return std::nullopt;
  dori::BigEndianReader in(bytes.subspan(4));
  const auto part_count = in.i32();
  if (!part_count || *part_count < 0 || static_cast<std::size_t>(*part_count) != parts.size()) return std::nullopt;
  LivingSet set;
  for (const WingPart& part : parts) {
    const auto vertices = in.count();
    const auto triangles = in.count();
    // Both counts must equal the mesh's own: a part with 300 indices needs a block of exactly 100
    // triangles.
    if (!vertices || !triangles || *vertices != part.vertex_count() ||
        std::size_t{*triangles} * 3 != part.indices.size()) {
      return std::nullopt;
    }
    // A block takes 12 bytes per vertex, in three runs of 4, and one byte per triangle: 100
    // vertices and 50 triangles need 1250. Dividing keeps the vertex test from overflowing, and
    // once it has passed, the subtraction cannot wrap below zero. The reads below open their
    // optionals unchecked, which rests on this test.
    if (in.left() / 12 < *vertices || in.left() - std::size_t{*vertices} * 12 < *triangles) return std::nullopt;
    auto& delays = set.delays.emplace_back();
    auto& codes = set.codes.emplace_back();
    auto& crown = set.crown.emplace_back();
    delays.reserve(*vertices);
    codes.reserve(*vertices);
    crown.reserve(*triangles);
    for (std::uint32_t v = 0; v < *vertices; ++v) delays.push_back(*in.f32());
    for (std::uint32_t v = 0; v < *vertices; ++v) codes.push_back(*in.u32());
    // The third run of 4 bytes per vertex is not kept, but it must be stepped over to reach the
    // triangle flags.
    in.take(std::size_t{*vertices} * 4);
    const std::span<const std::uint8_t> flags = *in.take(*triangles);
    for (const std::uint8_t flag : flags) crown.push_back(flag != 0 ? 1 : 0);
  }
  return set;
}

std::shared_ptr<const LivingSet> read_living(const dori_core::Env& env, const std::string& id,
                                             std::span<const WingPart> parts) {
  const auto file = living_file(env, id + "_living.bin");
  if (!file) return nullptr;
  const auto energy = living_picture(env, id + "_energy.png");
  if (!energy) return nullptr;
  const auto crown = living_picture(env, id + "_crown.png");
  if (!crown) return nullptr;
  auto set = parse_living(asset3d::file_bytes(*file), parts);
  if (!set) return nullptr;
  // Of each picture only the texture is kept; the ARGB pixels made along with it are dropped.
  set->energy_texture = living_texture(*energy).texture;
  set->crown_texture = living_texture(*crown).texture;
  return std::make_shared<const LivingSet>(std::move(*set));
}

}  // namespace

std::shared_ptr<const LivingSet> load_living_textures(const dori_core::Env& env, std::string_view wing_id,
                                                      std::span<const WingPart> parts) {
  // The id becomes part of file names, so one that is not a plain name is turned away before cache
  // or disk is touched.
  if (!dori_core::files::is_plain_name(wing_id)) return nullptr;
  LivingKey key{env.resources_dir, std::string(wing_id)};
  std::vector<PartShape> shapes = shapes_of(parts);
  if (auto cached = living_cache().find(key); cached && cached->shapes == shapes) return std::move(cached->set);
  auto set = read_living(env, key.second, parts);
  // Key and shapes are moved away here and must not be used afterwards. A null outcome is entered
  // at a cost of 0 bytes.
  living_cache().insert(std::move(key), StoredSet{std::move(shapes), set}, set ? living_bytes(*set) : 0);
  return set;
}

void clear_living_cache() { living_cache().clear(); }

std::uint64_t living_bytes(const LivingSet& set) {
  std::uint64_t total = asset3d::bytes_of(set.energy_texture) + asset3d::bytes_of(set.crown_texture);
  for (const auto& v : set.delays) total += asset3d::bytes_of(v);
  for (const auto& v : set.codes) total += asset3d::bytes_of(v);
  for (const auto& v : set.crown) total += asset3d::bytes_of(v);
  return total;
}

}  // namespace dori_ui::wings3d
