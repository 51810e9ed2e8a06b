#pragma once
// Wings in a 3-D scene: the viewer record, the build that turns a wing's
// model into meshes, materials and transforms under the viewer's root, the
// clear that takes them out again, and the step that moves everything by
// one frame. UI thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dori/core/data/wings/wing.hpp"
#include "dori/core/data/wings/wings.hpp"
#include "dori/core/env.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/node/node_id.hpp"
#include "dori/ui/scene3d/scene.hpp"
#include "dori/ui/wings3d/assets.hpp"
#include "dori/ui/wings3d/living.hpp"
#include "dori/ui/wings3d/model.hpp"
#include "dori/ui/wings3d/presets.hpp"
#include "dori/ui/wings3d/rigs.hpp"

namespace dori_ui::ui {
class Ui;
}
namespace dori_ui::scene3d::view {
class SubScene;
}

namespace dori_ui::wings3d {

// How a wing moves, by its id: the factors of its frequency, amplitude and
// sweep, offsets of its spread (radians) and lift, a slow twist and the
// twist that follows the flap.
struct MotionProfile {
  float frequency = 1, amplitude = 1, sweep = 1, spread = 0, lift = 0, twist = 0, twist_hz = 0, flap_twist = 0;
};

// A mesh whose points the step rewrites from the part's rest positions.
struct MeshLayer {
  std::optional<std::vector<std::uint32_t>> vertex_map;  // source vertex per mesh point; none: the same
  std::size_t part = 0;
  scene3d::MeshId mesh = 0;
  bool shell = false;  // points scaled by 1.004
};

// An energy mesh whose corners show the living strip.
struct LivingLayer {
  std::vector<std::uint32_t> corners;  // the vertex of each triangle corner, in face order
  std::size_t part = 0;
  scene3d::MeshId mesh = 0;
};

struct Particle {
  std::uint64_t part = 0;
  std::uint32_t index = 0;  // within its layer
  scene3d::TransformId transform = 0;
  std::uint32_t colour = 0;
  std::uint32_t count = 0;  // of its layer
  std::uint8_t sprite = 0;
};

struct Gear {
  float pivot_x = 0, pivot_y = 0;
  scene3d::TransformId transform = 0;
  float speed = 0, side = 1;
};

// A picture the step paints each frame: the pixels of the texture the
// material shows, the ones painted now, and how many textures were made
// since the build (a frame that paints the same pixels makes none).
struct PaintedPicture {
  std::vector<std::uint32_t> shown;
  std::vector<std::uint32_t> next;
  std::uint64_t textures = 0;
};

// Everything a build put into the scene and what the step needs of it.
struct WingsBuild {
  std::vector<scene3d::TransformId> part_transforms;
  std::vector<std::vector<std::optional<scene3d::TransformId>>> joint_tables;  // per part, 8 per branch
  std::vector<std::vector<float>> joint_matrices;                              // per part, 96 per branch
  std::vector<Particle> particles;
  std::vector<std::vector<std::uint32_t>> spawn_lists;  // per part
  std::vector<Gear> gears;
  std::vector<MeshLayer> mesh_layers;
  std::vector<scene3d::SceneNodeId> nodes;
  std::vector<scene3d::MeshId> meshes;
  std::vector<scene3d::MaterialId> materials;
  std::vector<scene3d::TransformId> transforms;  // every transform entry the build took
  std::shared_ptr<const LivingSet> living;
  std::vector<LivingLayer> living_layers;
  std::optional<scene3d::MaterialId> glow;
  FxTint tint{.pattern = 255};
  std::shared_ptr<const WingModel> model;
  std::shared_ptr<const RigList> rigs;
  std::optional<scene3d::MaterialId> trim;
  std::uint32_t trim_colour = 0;
  MotionProfile profile;
  std::uint8_t curve = 0;
  scene3d::MaterialId base = 0;
  bool neon = false;
  bool metallic = false;
  PaintedPicture glow_picture;   // 256 x 16
  PaintedPicture sheen_picture;  // 256 x 1
};

// The six clocks, seconds (the phases in their own units).
struct WingClocks {
  double living = 0, rig_phase = 0, wall = 0, sheen = 0, gear = 0, flap = 0;
};

struct Smoothed {
  float spread = 0.45f, amplitude = 0.24f, frequency = 0.28f, lift = 0.05f;
};

struct Wings3D {
  std::optional<std::uint64_t> last_tick;  // ns of the last animated frame
  std::optional<dori_core::data::wings::Wing> wing;
  WingsBuild build;
  dori_core::Env data;
  WingClocks clocks;
  scene3d::SceneNodeId root = 0;
  dori_core::data::wings::WingLook look;
  std::int32_t applied_tint = -2;
  Smoothed smoothed;
  std::uint8_t mode = 0;  // 0 idle, 1 walk, 2 fly, 3 glide, 4 sneak, 5 swim
  std::optional<std::string> loading;  // the wing whose files a background load is reading for it
  // Transform entries of cleared builds: the scene keeps its entries, so the
  // next build takes these before it adds any.
  std::vector<scene3d::TransformId> spare_transforms;
};

// The viewer record in the cell its owner and its frames share: one borrow
// at a time; taking it while it is taken is a programming error and throws.
class WingsCell {
 public:
  class Borrow {
   public:
    explicit Borrow(WingsCell& cell);
    ~Borrow();
    Borrow(const Borrow&) = delete;
    Borrow& operator=(const Borrow&) = delete;
    Wings3D* operator->() const { return &cell_.wings_; }
    Wings3D& operator*() const { return cell_.wings_; }

   private:
    WingsCell& cell_;
  };

  Borrow borrow() { return Borrow(*this); }
  bool borrowed() const { return borrowed_; }

 private:
  Wings3D wings_;
  bool borrowed_ = false;
};

// The part's chosen triangles with their vertices renumbered in order of
// first use, and the source vertex of each new one.
std::pair<scene3d::Mesh, std::vector<std::uint32_t>> sub_mesh(std::span<const float> positions,
                                                              std::span<const float> uvs,
                                                              std::span<const std::uint32_t> indices,
                                                              std::span<const std::uint32_t> triangles);
// A mesh whose corners use one number for point and texture coordinate.
scene3d::Mesh mesh_from_indexed(std::span<const float> positions, std::span<const float> uvs,
                                std::span<const std::uint32_t> indices);

// Corners of their own per triangle, for the clockwork gears.
struct GearMesh {
  std::vector<std::array<double, 3>> corners;
  std::vector<std::array<double, 2>> uvs;
  std::array<std::array<double, 2>, 3> fixed_uvs{};  // caps, walls, hub
};
// The outline (x, y) extruded between the two depths: two fan caps, a wall
// per edge facing away from the centroid; caps and walls take the hub's
// texture coordinate with the flag.
void extrude_polygon(GearMesh& mesh, std::span<const std::array<double, 2>> outline, double z0, double z1, bool hub);
// Three corners, the second and third swapped when they wind against the normal.
void push_triangle(GearMesh& mesh, std::array<std::array<double, 3>, 3> corners, const std::array<double, 3>& normal,
                   const std::array<double, 2>& uv);

// Fills the record's build and the scene below its root; only after clear.
// With the model alone it loads the rest of what the wing uses first
// (blocking); with the loaded assets it touches no file.
void build(scene3d::Scene3D& scene, Wings3D& wings, const dori_core::data::wings::Wing& wing,
           std::shared_ptr<const WingModel> model);
void build(scene3d::Scene3D& scene, Wings3D& wings, const dori_core::data::wings::Wing& wing,
           const WingAssets& assets);
// Takes the wing and everything its build added out of the record and the
// scene; the transform entries stay in the scene's arena.
void clear(scene3d::Scene3D& scene, Wings3D& wings);

// The flap curve of the kind (0 to 5) at the phase (cycles) and time (s).
float flap_curve(std::uint8_t kind, float phase, float t);
// Moves the shown wing by dt seconds (0 ... 0.1).
void animate(Wings3D& wings, scene3d::Scene3D& scene, float dt);

using WingsHandle = std::shared_ptr<WingsCell>;
using SubSceneHandle = std::shared_ptr<scene3d::view::SubScene>;

// A viewer under the parent node of the SubScene's scene, animated while the
// SubScene's node is on screen.
std::pair<SubSceneHandle, WingsHandle> create(ui::Ui& ui, const dori_core::Env& data, SubSceneHandle sub,
                                              scene3d::SceneNodeId parent);
// Shows the wing: an unknown id clears the viewer, the id shown already
// changes nothing, a model that cannot be loaded keeps what is shown.
// Files not loaded yet are read by a background load; what is shown stays
// until the wing is built when it is done (unless another id was asked for
// meanwhile).
void set_look(const SubSceneHandle& sub, const WingsHandle& wings, ui::Ui& ui, std::string_view wing_id);
// The viewer's frame at t ns.
void frame(const SubSceneHandle& sub, WingsCell& wings, ui::Ui& ui, std::uint64_t t);

// A store wing card's 3-D stage, made once when the hover warm-up ends.
struct HoverStage {
  std::string wing_id;
  node::NodeId host;
  node::NodeId card;
  node::NodeId placeholder;
  std::shared_ptr<std::optional<node::NodeId>> made;
};
// Makes the stage when the warm-up task ends, if it still may.
void hover_stage(ui::Ui& ui, const dori_core::Env& data, const HoverStage& stage);
// The warm-up picture task's completion that does so (its picture is not used).
std::function<void(ui::Ui&, std::optional<image::Image>)> hover_stage_done(dori_core::Env data, HoverStage stage);
// The camera's z for a framed subtree of that radius and height range.
double stage_camera_z(double radius, double min_y, double max_y);

// The hover stage's scene: the wings' parent turned to show their back,
// a camera and the viewer lights under the root.
struct StageScene {
  scene3d::Scene3D scene;
  scene3d::SceneNodeId wings_parent = 0;
  scene3d::SceneNodeId turned = 0;
  scene3d::SceneNodeId camera = 0;
  scene3d::SceneNodeId root = 0;
};
StageScene stage_scene();
// Puts the stage's camera where it frames what the turned group holds.
void frame_stage(scene3d::Scene3D& scene, scene3d::SceneNodeId turned, scene3d::SceneNodeId camera);

// Wings with the default look under a figure's node.
std::pair<SubSceneHandle, WingsHandle> attach_default(ui::Ui& ui, const dori_core::Env& data, SubSceneHandle sub,
                                                      scene3d::SceneNodeId figure, std::string_view wing_id);

}  // namespace dori_ui::wings3d
