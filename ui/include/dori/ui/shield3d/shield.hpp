#pragma once
// The shield viewer: one shield turning slowly in 3-D with its animated
// glow. A press or drag turns it by hand, the wheel moves the camera; 3 s
// after the last press or drag it turns again by itself.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "dori/ui/node/node_id.hpp"
#include "dori/ui/scene3d/mesh.hpp"
#include "dori/ui/scene3d/scene.hpp"
#include "dori/ui/scene3d/texture.hpp"

namespace dori_ui::ui {
class Ui;
}
namespace dori_ui::scene3d::view {
class SubScene;
}

namespace dori_ui::shield3d {

// A shield's loaded artwork (made by the store's art loader off the UI thread).
struct Art {
  scene3d::Mesh mesh;
  std::shared_ptr<const scene3d::texture::Texture> sheet;
  std::vector<std::shared_ptr<const scene3d::texture::Texture>> glow_frames;  // may be empty
  std::uint64_t glow_period_ms = 0;
};

struct SheetPixels {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  std::vector<std::uint32_t> argb;  // straight alpha, rows from the top
};

// The picture file's first frame; none when it cannot be read or decoded or
// its pixels do not fill its size. Off the UI thread.
std::optional<SheetPixels> load_sheet(const std::filesystem::path& file);
// A texture of the pixels, small sheets enlarged by whole pixels up to about
// 512 (at most 16 times) unless the size is kept.
std::shared_ptr<const scene3d::texture::Texture> sheet_texture(std::uint64_t width, std::uint64_t height,
                                                               const std::vector<std::uint32_t>& argb,
                                                               bool keep_size);

// What the frame callback and the pointer handlers share (UI thread).
struct ShieldSpin {
  std::shared_ptr<scene3d::view::SubScene> sub_scene;
  double angle = 152;  // degrees about the vertical axis
  double last_x = 0;   // x of the last press or drag
  bool interacted = false;
  bool started = false;
  std::uint64_t started_at = 0;  // ns, frame time of the last interaction seen
  std::uint64_t last_frame = 0;  // ns, 0 before the first
  std::vector<scene3d::MaterialId> materials;  // one per glow frame, at least one
  std::uint64_t frame_period_ms = 0;
  std::uint64_t current_frame = 0;
  scene3d::TransformId spin = 0;
  scene3d::SceneNodeId mesh_view = 0;
  scene3d::SceneNodeId camera = 0;
  double camera_z = 0;  // current, negative
  double start_z = 0;
  std::uint64_t frames = 0;  // frames that turned the shield or changed its glow

  void press(double x);
  void drag(ui::Ui& ui, double x);
  void scroll(ui::Ui& ui, double delta);
  // One paced frame at t ns.
  void frame(ui::Ui& ui, std::uint64_t t);
};

// Builds the viewer as the target's only child, whose typed data the spin
// is; none when the target is gone.
std::shared_ptr<ShieldSpin> create(ui::Ui& ui, node::NodeId target, Art art);

}  // namespace dori_ui::shield3d
