#pragma once
// Worn items on 3-D player figures: hats, ears, masks, neck, wrist, feet
// and back pieces from the catalogue, each a small textured mesh hung on a
// body part (a second, mirrored one for pairs), tinted by the player's
// colour. A build worker reads the wear settings and try-on previews,
// fetches and decodes the items' files and posts the finished pieces; on
// the UI thread `install` replaces a viewer's earlier pieces with them, and
// `move_worn_item` moves an item's pieces in every viewer while its
// position sliders move.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dori/result.hpp"
#include "dori/ui/app/mailbox.hpp"
#include "dori/ui/scene3d/mesh.hpp"
#include "dori/ui/scene3d/scene.hpp"

namespace dori_core {
struct Env;
}
namespace dori_ui::ui {
class Ui;
}
namespace dori_ui::scene3d::view {
class SubScene;
}

namespace dori_ui::skin3d::wear3d {

// A wear mesh file (big-endian: 8 bytes, the vertex count, 32-byte vertices
// of x, y, z, 12 bytes, u, v; the index count, the indices) as a mesh in
// the body part's own frame: moved by the bone's shift, arm pieces
// squeezed to three quarters for slim arms. None for a cut or inconsistent
// file.
std::optional<scene3d::Mesh> parse_mesh(std::span<const std::uint8_t> bytes, std::string_view bone, bool slim);

// One mesh of a worn item, as the worker hands it to the UI thread.
struct WearPiece {
  std::string item;  // the item's key
  std::string bone;  // the body part it hangs on
  scene3d::Mesh mesh;
  std::shared_ptr<const scene3d::texture::Texture> texture;
  std::int32_t offset = 0;  // from the settings' offsets, quarter units down
  std::int32_t depth = 0;   // from the settings' depths, quarter units toward the viewer
};

// Wear textures and masks larger than this on a side skip their item.
inline constexpr std::uint32_t kMaxWearPicture = 2048;
// The process-wide mesh cache holds at most this many bytes of meshes, the
// least recently used out.
inline constexpr std::uint64_t kMeshCacheBytes = std::uint64_t{64} << 20;

// The pieces the player wears now, in slot order: each slot's try-on entry
// when it has one (an item, owned or not, or nothing), else the saved item
// when it is owned. Blocks on files and the network: worker threads only.
std::vector<WearPiece> build_pieces(const dori_core::Env& context, bool slim);
// The worker: builds the pieces and posts their install for the viewer;
// a closed mailbox drops them.
void build(const dori_core::Env& context, const app::Wake& wake, std::uint64_t viewer, bool slim);
// The worker on a detached thread of its own, "dori-wear".
dori::Status start_build(std::shared_ptr<const dori_core::Env> context, app::Wake wake, std::uint64_t viewer,
                         bool slim);

// How many meshes the cache holds now and their bytes; emptying it.
std::size_t mesh_cache_entries();
std::uint64_t mesh_cache_bytes();
void clear_mesh_cache();

// ---- Viewers that show worn items (UI thread) -----------------------------

// A piece in a viewer's scene.
struct WornNode {
  std::string item;
  scene3d::SceneNodeId node = 0;
};

// The anchors of a figure whose limbs move, in the part table's order.
enum Anchor : std::size_t { kHead = 0, kBody, kRightArm, kLeftArm, kRightLeg, kLeftLeg };
using LimbAnchors = std::array<scene3d::SceneNodeId, 6>;

// One registered viewer.
struct WearTarget {
  std::vector<WornNode> nodes;  // the pieces now in the scene
  std::shared_ptr<scene3d::view::SubScene> sub_scene;
  std::uint64_t id = 0;
  // None: every piece hangs on the group; else one group per body part.
  std::optional<LimbAnchors> limbs;
  scene3d::SceneNodeId group = 0;  // the worn-item group
  bool slim = false;
};

// Registers a viewer with its worn-item group (and its part anchors) and
// returns its id, the next of a process-wide count.
std::uint64_t add_target(std::shared_ptr<scene3d::view::SubScene> sub_scene, scene3d::SceneNodeId group,
                         std::optional<LimbAnchors> limbs, bool slim);
// The registered viewers in registration order; the registry is taken while
// `visit` runs (taking it again meanwhile throws).
void visit_targets(const std::function<void(std::vector<WearTarget>&)>& visit);

// The completion of a build: for a registered viewer whose node lives,
// removes its earlier pieces and hangs the new ones on their anchors, then
// asks for a frame; a viewer whose node is gone leaves the registry, its
// pieces dropped.
void install(ui::Ui& ui, std::uint64_t viewer, std::vector<WearPiece> pieces);

// Moves the item's pieces in every live viewer to the offset and depth
// (the units of the settings) and asks each for a frame, worn or not.
// Changes neither the registry nor the saved settings.
void move_worn_item(ui::Ui& ui, std::string_view item, std::int32_t offset, std::int32_t depth);

// Empties this thread's registry (tests start from none).
void reset_targets_for_tests();

}  // namespace dori_ui::skin3d::wear3d
