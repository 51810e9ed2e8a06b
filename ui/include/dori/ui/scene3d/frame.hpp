#pragma once
// One frame of a scene seen through its camera, reduced to clipped, culled,
// projected triangles whose vertices carry their texture coordinates, 1/z
// and their eye and light vectors in tangent space: all that the
// rasterisers draw.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "dori/ui/scene3d/corner_frames.hpp"
#include "dori/ui/scene3d/scene.hpp"

namespace dori_ui::scene3d {

struct ViewParams {
  double width = 0;   // layout units
  double height = 0;  // layout units
  double scale = 1;   // pixels per layout unit
  std::array<double, 4> fill{};  // red, green, blue, alpha; not premultiplied
  SceneNodeId camera = 0;
  bool antialias = false;  // four samples per pixel
};

struct FrameLight {
  Vec3 position{};
  Vec3 colour{};
  double constant = 1, linear = 0, quadratic = 0;
  double range = 0;
};

inline constexpr std::size_t kFrameLights = 3;

struct FrameVertex {
  double u = 0, v = 0;
  double x = 0, y = 0;  // pixels from the top-left corner
  double inv_z = 0;
  Vec3 eye{};  // towards the camera: tangent, bitangent and normal components
  std::array<Vec3, kFrameLights> lights{};  // towards each frame light, in the same frame
};

struct FrameTriangle {
  std::array<FrameVertex, 3> vertices;
  std::uint32_t material = 0;  // slot in the frame's materials
  float min_y = 0;
  float max_y = 0;
};

struct PreparedFrame {
  std::vector<FrameTriangle> triangles;  // in drawing order
  std::vector<std::shared_ptr<const PhongMaterial>> materials;
  std::vector<FrameLight> lights;  // at most three
  Vec3 ambient{};
  std::uint64_t pixel_width = 1;
  std::uint64_t pixel_height = 1;
  std::uint64_t samples = 1;  // per pixel: 1 or 4; 0 for a frame without a camera
  double near = 0;
  double depth_scale = 0;
  std::uint32_t fill = 0;  // premultiplied bytes R, G, B, A from the low byte up
};

// A mesh view met by the walk, with its world matrix.
struct Drawable {
  MeshView view;
  Affine world;
};

// Projected vertices further out than this drop their triangle.
inline constexpr double kLargestPixel = 2097152.0;

// The pixel count of a size in layout units: rounded, at least 1.
std::uint64_t pixel_size(double units, double scale);
// The distance in device pixels at which a camera with the vertical field
// of view (degrees) sees one unit as one pixel, for a picture that high.
double focal_length(std::uint64_t pixel_height, double field_of_view);
// Premultiplies the colour and packs it as bytes R, G, B, A.
std::uint32_t pack_fill(const std::array<double, 4>& rgba);

// Walks the visible subtree depth first: adds the switched-on ambient
// lights to the sum and lists the switched-on point lights and the mesh
// views with their world matrices.
void collect_drawables(const Scene3D& scene, SceneNodeId node, const Affine& parent_world, Vec3& ambient,
                       std::vector<FrameLight>& lights, std::vector<Drawable>& drawables);

// What a frame is prepared from: the view, the camera, the lights, and
// each mesh view met by the walk with its world matrix, material, mesh and
// tangent frames. A detached source holds shared copies of the meshes
// that later changes to the scene leave alone, so another thread may
// prepare it while the scene changes; the frames a copy lacks are built
// where the source is prepared and kept with the copy for the next frame.
// An attached one points into the scene and lives no longer than the
// scene stays unchanged.
struct FrameSource {
  struct Item {
    Affine world = kIdentity;
    std::uint8_t cull_face = 0;
    std::shared_ptr<const PhongMaterial> material;
    std::shared_ptr<const Mesh> mesh;
    std::shared_ptr<const mesh::CornerFrames> frames;  // none: built when prepared
    std::shared_ptr<const mesh::SharedMesh> copy;      // detached: the copy `mesh` is, which keeps them
  };
  ViewParams view;
  std::optional<Camera> camera;  // none: the view's camera node is not a camera
  Affine camera_world = kIdentity;
  Vec3 ambient{};
  std::vector<FrameLight> lights;  // at most three
  std::vector<Item> items;         // in drawing order
};

namespace mesh {
// The source of the subtree of root's frame seen through the view's
// camera. Attached, it fills the scene's frame cache; detached, it copies
// the meshes changed since the last and builds nothing. It changes
// nothing else. Cheap: a walk of the nodes and a matrix each.
FrameSource take_frame_source(Scene3D& scene, SceneNodeId root, const ViewParams& view, bool detached);
// The frame of the source without its triangles: its size, samples,
// lights, ambient, depth range, fill and a material slot per item in order.
PreparedFrame frame_settings(const FrameSource& source);
// The frame of the source: every triangle clipped, projected and culled.
PreparedFrame prepare_frame(const FrameSource& source);
// The frame of the subtree of root seen through the view's camera; fills
// the scene's frame cache and changes nothing else.
PreparedFrame prepare_frame(Scene3D& scene, SceneNodeId root, const ViewParams& view);
}  // namespace mesh

}  // namespace dori_ui::scene3d
