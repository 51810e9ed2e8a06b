/*
 * Turns a wing's big-endian mesh file and its texture picture into one shared, read-only model,
 * cached per data folder and wing id. The bytes pass through a parser that checks counts against
 * the bytes left before it reserves memory, and that moves the vertices to a pivot-relative,
 * scaled space with y and z negated. A failure at any step gives null and is not cached, so the
 * next call tries again.
 */
#include "dori/ui/wings3d/model.hpp"

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>

#include "dori/big_endian.hpp"
#include "dori/core/data/wings/wings.hpp"
#include "dori/core/env.hpp"
#include "dori/immortal.hpp"
#include "dori/ui/wings3d/picture.hpp"
#include "asset3d/bounded_cache.hpp"
#include "asset3d/file_bytes.hpp"

namespace dori_ui::wings3d {

namespace {

// Three pivot floats, the span and the vertex count, 4 bytes each; also the least a part can take
// up in the file.
constexpr std::size_t kPartHeader = 20;
constexpr float kShortestSpan = 0.001f;

using ModelKey = std::pair<std::filesystem::path, std::string>;
using ModelCache = asset3d::BoundedCache<ModelKey, std::shared_ptr<const WingModel>>;

ModelCache& model_cache() {
  static dori::Immortal<ModelCache> cache(kModelCacheBytes);
  return *cache;
}

std::optional<WingPart> read_part(dori::BigEndianReader& in, float scale) {
  if (in.left() < kPartHeader) return std::nullopt;
  const float px = *in.f32();
  const float py = *in.f32();
  const float pz = *in.f32();
  // Used as a divisor for the weights below, hence the lower bound.
  const float span = std::fmax(*in.f32(), kShortestSpan);  // a span that is not a number is the shortest too
  const auto vertex_count = in.count();
  if (!vertex_count || !asset3d::vertices_fit(in, *vertex_count)) return std::nullopt;

  WingPart part;
  part.positions.reserve(std::size_t{*vertex_count} * 3);
  part.uvs.reserve(std::size_t{*vertex_count} * 2);
  part.weights.reserve(*vertex_count);
  float sum = 0.0f;
  for (std::uint32_t v = 0; v < *vertex_count; ++v) {
    const auto [x, y, z, u, w] = asset3d::read_vertex(in);
    const float dx = x - px;
    // Negating two axes is a half turn about x, not a mirroring, so it leaves the triangles'
    // winding as it was.
    part.positions.insert(part.positions.end(), {scale * dx, -(scale * (y - py)), -(scale * (z - pz))});
    part.uvs.insert(part.uvs.end(), {u, w});
    // The weight grows with the sideways distance from the pivot and stops at 1: with a span of 2,
    // a vertex 0.5 to either side weighs 0.25 and one 3 away weighs 1. It is taken before scaling,
    // in the file's own units.
    const float weight = std::fabs(dx) / span;
    part.weights.push_back(weight < 1.0f ? weight : 1.0f);  // a quotient that is not a number weighs 1
    sum += dx;
  }
  // The side follows from where the vertices lie on balance relative to the pivot. A sum of
  // exactly 0, as for a part without vertices, counts as side 1.
  part.side = sum < 0.0f ? -1 : 1;

  const auto index_count = in.count();
  if (!index_count || in.left() / 4 < *index_count) return std::nullopt;
  part.indices.reserve(*index_count);
  for (std::uint32_t i = 0; i < *index_count; ++i) {
    const std::uint32_t index = *in.u32();
    // One index out of range rejects the whole mesh, so the indices of a parsed part can be used
    // on its vertex arrays without another check.
    if (index >= *vertex_count) return std::nullopt;
    part.indices.push_back(index);
  }
  return part;
}

}  // namespace

// The caches of living sets and rigs keep this list to tell whether a stored result fits the parts
// at hand. Part order matters in that comparison, and it takes two counts per part however large
// the mesh is.
std::vector<PartShape> shapes_of(std::span<const WingPart> parts) {
  std::vector<PartShape> out;
  out.reserve(parts.size());
  for (const WingPart& p : parts) out.push_back({p.vertex_count(), p.indices.size()});
  return out;
}

std::optional<std::vector<WingPart>> parse_wing_mesh(std::span<const std::uint8_t> bytes, float scale) {
  if (bytes.size() < 12) return std::nullopt;
  // The first 8 bytes are skipped unread; the part count sits at offset 8, which is why 12 bytes
  // are the minimum.
  dori::BigEndianReader in(bytes.subspan(8));
  const auto part_count = in.count();
  // Bounds the reserve below by the file's real size: 100 bytes left allow at most 5 parts of 20
  // bytes.
  if (!part_count || in.left() / kPartHeader < *part_count) return std::nullopt;
  std::vector<WingPart> parts;
  parts.reserve(*part_count);
  for (std::uint32_t p = 0; p < *part_count; ++p) {
    auto part = read_part(in, scale);
    if (!part) return std::nullopt;
    parts.push_back(std::move(*part));
  }
  return parts;
}

std::shared_ptr<const WingModel> load_wings(const dori_core::Env& env, std::string_view wing_id) {
  ModelKey key{env.data_dir, std::string(wing_id)};
  if (auto cached = model_cache().find(key)) return std::move(*cached);

  const auto wing = dori_core::data::wings::find(env, wing_id);
  // An id that find does not know ends here, before it is put into a file name.
  if (!wing) return nullptr;
  const auto mesh = dori_core::data::wings::file(env, key.second + ".vmesh");
  if (!mesh) return nullptr;
  const auto texture = dori_core::data::wings::file(env, "textures/" + key.second + ".png");
  if (!texture) return nullptr;
  auto parts = parse_wing_mesh(asset3d::file_bytes(*mesh), wing->scale);
  if (!parts) return nullptr;
  const auto picture = decode_picture(asset3d::file_bytes(*texture));
  if (!picture) return nullptr;

  TexturePicture made = living_texture(*picture);
  auto model = std::make_shared<WingModel>();
  model->parts = std::move(*parts);
  model->pixels = std::move(made.pixels);
  model->texture = std::move(made.texture);
  model->width = made.width;
  model->height = made.height;
  // From here on the model is shared as const, since the cache and the callers hold the same
  // object.
  std::shared_ptr<const WingModel> shared = std::move(model);
  model_cache().insert(std::move(key), shared, bytes_of(*shared));
  return shared;
}

std::uint64_t bytes_of(const WingModel& model) {
  std::uint64_t total = asset3d::bytes_of(model.pixels) + asset3d::bytes_of(model.texture);
  for (const WingPart& part : model.parts) {
    total += asset3d::bytes_of(part.positions) + asset3d::bytes_of(part.uvs) + asset3d::bytes_of(part.weights) +
             asset3d::bytes_of(part.indices);
  }
  return total;
}

void clear_model_cache() { model_cache().clear(); }

}  // namespace dori_ui::wings3d
