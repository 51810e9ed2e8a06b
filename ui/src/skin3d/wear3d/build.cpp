/*
 * Gathers the items worn now and turns their files into textured meshes, away from the viewer that
 * will show them. start_build runs build on a thread of its own; build calls build_pieces and
 * posts the result, and InstallPieces hands it to install on the UI thread. The viewer is known
 * here only by its number, so it may vanish during the build. Parsed meshes are kept in a bounded
 * cache between builds, while pictures are read afresh because their tint can differ.
 */
#include <fcntl.h>

#include <algorithm>
#include <tuple>

#include "asset3d/bounded_cache.hpp"
#include "asset3d/file_bytes.hpp"
#include "dori/core/data/catalog/item_files.hpp"
#include "dori/core/data/wear.hpp"
#include "dori/core/env.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/shared/wear_tint.hpp"
#include "dori/immortal.hpp"
#include "dori/thread.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/scene3d/texture.hpp"
#include "dori/ui/skin3d/wear3d.hpp"

namespace dori_ui::skin3d::wear3d {

namespace {

namespace wear = dori_core::data::wear;
namespace catalog = dori_core::data::catalog;
namespace wear_tint = dori_core::shared::wear_tint;

// An item file read whole is refused above this.
constexpr std::size_t kFileLimit = 64u << 20;

// One item with its user settings; 0 stands for no colour, offset or depth chosen.
struct Worn {
  std::string key;
  std::uint32_t color = 0;
  std::int32_t offset = 0;
  std::int32_t depth = 0;
};

struct Picture {
  std::vector<std::uint32_t> argb;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

using MeshKey = std::tuple<std::string, std::string, bool>;  // file id, bone, slim

using MeshCache = asset3d::BoundedCache<MeshKey, scene3d::Mesh>;

// One cache for the whole process, made on first use and limited by kMeshCacheBytes.
MeshCache& mesh_cache() {
  static dori::Immortal<MeshCache> cache(kMeshCacheBytes);
  return *cache;
}

// The size charged to the cache for a mesh, summed over its four arrays.
std::uint64_t bytes_of(const scene3d::Mesh& mesh) {
  return asset3d::bytes_of(mesh.points) + asset3d::bytes_of(mesh.tex_coords) + asset3d::bytes_of(mesh.faces) +
         asset3d::bytes_of(mesh.smoothing_groups);
}

// The entry of the key in an ordered map, none without one.
template <class V>
const std::pair<std::string, V>* entry_of(const wear::OrderedMap<V>& map, std::string_view key) {
  // A linear search that returns the first match. The pointer leads into the map itself, so the
  // map must stay alive and unchanged while it is used.
  const auto it = std::find_if(map.begin(), map.end(), [&](const auto& e) { return e.first == key; });
  return it == map.end() ? nullptr : &*it;
}

std::optional<std::string> file_of(const wear::WearItem& item, std::string_view role) {
  const auto* entry = entry_of(item.files, role);
  return entry ? std::optional<std::string>(entry->second) : std::nullopt;
}

std::optional<std::string> read_item_file(const dori_core::Env& context, const std::string& file_id, bool picture) {
  const auto path = catalog::fetch_file(context.data_dir, file_id, picture);
  // Two steps can fail: getting a path for the file and reading it whole. Both give none, so
  // callers treat an absent file and an unreadable one alike.
  if (!path) return std::nullopt;
  auto bytes = dori_core::folder_io::read_regular(AT_FDCWD, *path, kFileLimit);
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

// The picture of the role's file, none when it cannot be had, does not
// decode, is larger than a wear picture may be or yields too few pixels.
std::optional<Picture> read_picture(const dori_core::Env& context, const wear::WearItem& item, std::string_view role,
                                    bool accept_provisional) {
  const auto id = file_of(item, role);
  if (!id) return std::nullopt;
  const auto bytes = read_item_file(context, *id, accept_provisional);
  if (!bytes) return std::nullopt;
  const auto image = image::decode(asset3d::file_bytes(*bytes), {kMaxWearPicture, kMaxWearPicture, 1});
  if (!image) return std::nullopt;
  Picture out{image->to_argb(), static_cast<std::uint32_t>(image->width()), static_cast<std::uint32_t>(image->height())};
  // Later code takes width times height pixels from this array, so a shorter one is refused here.
  if (out.argb.size() < std::size_t{out.width} * out.height) return std::nullopt;
  return out;
}

std::optional<scene3d::Mesh> cached_mesh(const dori_core::Env& context, const std::string& file_id,
                                         const std::string& bone, bool slim) {
  // The bone and slim go into parsing, so they belong in the key: one file used on two bones gives
  // two entries.
  MeshKey key{file_id, bone, slim};
  // A hit saves both the file read and the parsing. The caller gets a mesh of its own, which it
  // may move from without touching the cache.
  if (std::optional<scene3d::Mesh> cached = mesh_cache().find(key)) return cached;
  const auto bytes = read_item_file(context, file_id, false);
  if (!bytes) return std::nullopt;
  std::optional<scene3d::Mesh> mesh = parse_mesh(asset3d::file_bytes(*bytes), bone, slim);
  // Failures are not stored, so the next build tries the file again.
  if (!mesh) return std::nullopt;
  mesh_cache().insert(std::move(key), *mesh, bytes_of(*mesh));
  return mesh;
}

// The items worn now, in slot order.
std::vector<Worn> worn_entries(const wear::WearSettings& settings) {
  const std::optional<wear::TryOn> try_on = wear::try_on();
  const auto number = [](const wear::OrderedMap<std::int32_t>& map, std::string_view key) {
    return wear::WearSettings::color_of(map, key).value_or(0);
  };
  std::vector<Worn> out;
  for (std::string_view slot : wear::kSlots) {
    std::optional<std::string> key;
    // A slot named in the try-on wins even when its item is none: the key then stays empty and the
    // saved item is not looked at. A slot the try-on does not name falls back to the saved item,
    // provided it is owned.
    if (const auto* tried = try_on ? entry_of(*try_on, slot) : nullptr) {
      key = tried->second;  // an item, owned or not; none shows the slot empty
    } else if (const auto* saved = entry_of(settings.slots, slot); saved && wear::is_owned(saved->second)) {
      key = saved->second;
    }
    if (!key) continue;
    // Colour, offset and depth are looked up by item key, not by slot, and default to 0 where
    // nothing was saved.
    out.push_back({*key, static_cast<std::uint32_t>(number(settings.colors, *key)), number(settings.offsets, *key),
                   number(settings.depths, *key)});
  }
  return out;
}

// Appends up to two pieces for an item. Without a usable texture nothing is added, whereas a
// missing mesh costs just its own piece.
void add_pieces(const dori_core::Env& context, const wear::WearItem& item, const Worn& worn, bool slim,
                std::vector<WearPiece>& out) {
  const bool has_mask = file_of(item, "mask").has_value();
  // A colour needs a mask to go through; an effect item without one is
  // shown in its own colours rather than not at all.
  const std::uint32_t color = has_mask && wear_tint::is_valid(worn.color) ? worn.color : 0;
  std::optional<Picture> texture = read_picture(context, item, "texture", true);
  if (!texture) return;
  // With a colour chosen, a mask that cannot be read drops the whole item instead of showing it
  // untinted. The mask is not asked for when the colour is 0.
  if (color >= 1) {
    const std::optional<Picture> mask = read_picture(context, item, "mask", false);
    if (!mask) return;
    wear_tint::tint(texture->argb, texture->width, texture->height, {mask->argb, mask->width, mask->height}, color);
  }
  // Made after tinting, and shared by the main and the mirrored piece.
  const auto shared = scene3d::texture::from_image(texture->width, texture->height, texture->argb);
  std::vector<std::pair<std::string_view, std::string>> meshes{{"mesh", item.bone}};
  // A mirrored item has a second mesh file for its other bone, such as one for each arm; both
  // pieces carry the same item key, so they are moved together later.
  if (item.mirror) meshes.emplace_back("mesh_l", *item.mirror);
  for (const auto& [role, bone] : meshes) {
    const auto id = file_of(item, role);
    if (!id) continue;
    std::optional<scene3d::Mesh> mesh = cached_mesh(context, *id, bone, slim);
    if (!mesh) continue;
    out.push_back({item.key, bone, std::move(*mesh), shared, worn.offset, worn.depth});
  }
}

// The posted completion: the pieces go to the viewer on the UI thread.
struct InstallPieces {
  // Copies of this object share one vector through the pointer. The call moves the pieces out of
  // it, so a second call would install an empty set.
  std::uint64_t viewer = 0;
  std::shared_ptr<std::vector<WearPiece>> pieces;
  void operator()(ui::Ui& ui) const { install(ui, viewer, std::move(*pieces)); }
};

}  // namespace

// Reads the catalog and settings anew on each call. Pieces come out in slot order, and a worn key
// that the catalog does not have is skipped.
std::vector<WearPiece> build_pieces(const dori_core::Env& context, bool slim) {
  const std::vector<wear::WearItem> items = wear::catalog_items(context);
  const wear::WearSettings settings = wear::load_settings(context.data_dir);
  std::vector<WearPiece> out;
  for (const Worn& worn : worn_entries(settings)) {
    const auto item = std::find_if(items.begin(), items.end(), [&](const auto& i) { return i.key == worn.key; });
    if (item != items.end()) add_pieces(context, *item, worn, slim, out);
  }
  return out;
}

// Does its work on the calling thread, which is why start_build wraps it. An empty result is
// posted as well, so that taking off the last item clears the viewer.
void build(const dori_core::Env& context, const app::Wake& wake, std::uint64_t viewer, bool slim) {
  auto pieces = std::make_shared<std::vector<WearPiece>>(build_pieces(context, slim));
  (void)wake.post(InstallPieces{viewer, std::move(pieces)});
}

// The thread owns its share of the context and its own wake, so the caller need not wait for it.
// The returned status tells of the start, not of the build.
dori::Status start_build(std::shared_ptr<const dori_core::Env> context, app::Wake wake, std::uint64_t viewer,
                         bool slim) {
  return dori::thread::spawn_behind("dori-wear", [context = std::move(context), wake = std::move(wake), viewer, slim] {
    build(*context, wake, viewer, slim);
  });
}

std::size_t mesh_cache_entries() { return mesh_cache().size(); }

std::uint64_t mesh_cache_bytes() { return mesh_cache().bytes(); }

void clear_mesh_cache() { mesh_cache().clear(); }

}  // namespace dori_ui::skin3d::wear3d
