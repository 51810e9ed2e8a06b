/*
 * Shows a textured mesh as a small 3-D view that turns by itself, follows the pointer when dragged
 * and zooms with the wheel. create builds the scene once, with a material for each glow frame, and
 * shares one ShieldSpin between the event handlers and the paced frame callback. press and drag
 * only raise a flag for the timing, which the next frame turns into the start of a rest. Whatever
 * changes the scene does so through a borrow of sub_scene and then invalidates the view.
 */
#include "dori/ui/shield3d/shield.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include "dori/ui/event/event.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/scene3d/blocks.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::shield3d {

namespace {

using scene3d::SceneNodeId;
using scene3d::view::SubScene;

// Sheets and glow strips are a few hundred kilobytes; larger files are not
// read.
constexpr std::uintmax_t kLargestSheet = 64u << 20;
// A sheet's largest sides; a larger one is refused by its header.
constexpr image::Bound kSheetBound{4096, 4096, 1};
// In nanoseconds: after the last press or drag the mesh stands still for three seconds before it
// turns by itself again.
constexpr std::uint64_t kRestNs = 3'000'000'000;

struct Extent {
  double min_x = -6, max_x = 6, min_y = -11, max_y = 11;
};

// The mesh's x and y range (NaN left out); 12 x 22 units without points.
Extent extent_of(const scene3d::Mesh& mesh) {
  const std::optional<scene3d::Box> box = mesh.bounds();
  if (!box) return {};
  return {box->min[0], box->max[0], box->min[1], box->max[1]};
}

scene3d::NodeTransform turn(double angle) { return scene3d::NodeTransform::rotation(angle, {0, 0, 0}, {0, 1, 0}); }

}  // namespace

std::optional<SheetPixels> load_sheet(const std::filesystem::path& file) {
  const std::optional<image::Image> picture = image::read_file(file, kLargestSheet, kSheetBound);
  if (!picture) return std::nullopt;
  SheetPixels out;
  out.width = static_cast<std::uint64_t>(picture->width());
  out.height = static_cast<std::uint64_t>(picture->height());
  out.argb = picture->to_argb();
  if (out.width * out.height != out.argb.size()) return std::nullopt;
  return out;
}

std::shared_ptr<const scene3d::texture::Texture> sheet_texture(std::uint64_t width, std::uint64_t height,
                                                               const std::vector<std::uint32_t>& argb,
                                                               bool keep_size) {
  // At least 1, so that an empty picture does not divide by zero below.
  const std::uint64_t m = std::max({width, height, std::uint64_t{1}});
  // The smallest whole factor that brings the longer side to 512 or more, but at most 16: a side
  // of 64 gives 8, 100 gives 6, 16 would need 32 and gets 16, and from 512 on the factor is 1.
  const std::uint64_t factor = keep_size ? 1 : std::min<std::uint64_t>((512 + m - 1) / m, 16);
  return scene3d::texture::from_image_enlarged(width, height, argb, factor);
}

void ShieldSpin::press(double x) {
  // Gives drag its starting point; without it the first drag would turn the mesh by the distance
  // from an old position.
  last_x = x;
  interacted = true;
}

void ShieldSpin::drag(ui::Ui& ui, double x) {
  // Half a unit of angle per pixel, so 40 pixels turn the mesh by 20.
  angle += (x - last_x) * 0.5;
  last_x = x;
  interacted = true;
  sub_scene->borrow()->scene.transforms.at(spin) = turn(angle);
  SubScene::invalidate(sub_scene, ui);
}

void ShieldSpin::scroll(ui::Ui& ui, double delta) {
  // start_z is negative, so 1.8 times it is the lower and farther bound and 0.45 times it the
  // nearer one, the order std::clamp needs. A start of -57.2 allows -102.96 to -25.74. The
  // interacted flag is left alone, so zooming does not pause the turning.
  camera_z = std::clamp(camera_z + 0.15 * delta, 1.8 * start_z, 0.45 * start_z);
  sub_scene->borrow()->scene.node(camera).translate[2] = camera_z;
  SubScene::invalidate(sub_scene, ui);
}

void ShieldSpin::frame(ui::Ui& ui, std::uint64_t t) {
  // Input handlers do not know the frame clock, so the rest is timed from the first frame after
  // the touch.
  if (interacted) {
    interacted = false;
    started = true;
    started_at = t;
  }
  const std::uint64_t d = last_frame;
  last_frame = t;
  const bool resting = started && t - started_at <= kRestNs;
  // The first frame has no earlier time and adds nothing. A step counts as 0.05 seconds at most,
  // so after a gap of two seconds the angle grows by 1.5 rather than jumping by 60.
  if (!resting && d != 0) angle += std::min(static_cast<double>(t - d) / 1e9, 0.05) * 30;
  // A period of 0 would divide by zero: such a glow shows its first frame.
  const std::uint64_t index =
      materials.size() >= 2 && frame_period_ms > 0 ? (t / 1'000'000 / frame_period_ms) % materials.size() : 0;
  // At rest only a new glow frame needs drawing here; a drag has already updated the angle and
  // invalidated the view itself.
  if (resting && index == current_frame) return;
  current_frame = index;
  ++frames;
  {
    const SubScene::Borrow state = sub_scene->borrow();
    state->scene.transforms.at(spin) = turn(angle);
    std::get<scene3d::MeshView>(state->scene.node(mesh_view).kind).material = materials[index];
  }
  SubScene::invalidate(sub_scene, ui);
}

std::shared_ptr<ShieldSpin> create(ui::Ui& ui, node::NodeId target, Art art) {
  if (!ui.live(target)) return nullptr;
  using namespace scene3d;
  // Has to be measured before the mesh is moved into the scene below.
  const Extent e = extent_of(art.mesh);
  auto spin = std::make_shared<ShieldSpin>();
  Scene3D scene;
  const MeshId mesh = scene.add_mesh(std::move(art.mesh));
  const auto material = [&](std::shared_ptr<const texture::Texture> glow) {
    PhongMaterial m;
    m.diffuse = {1, 1, 1, 1};
    m.diffuse_map = art.sheet;
    m.specular_power = 32;
    m.self_illumination_map = std::move(glow);
    m.opacity = 1;
    return scene.add_material(std::move(m));
  };
  for (const auto& glow : art.glow_frames) spin->materials.push_back(material(glow));
  // Without glow frames there is still one plain material, so that index 0 exists here and in
  // frame.
  if (spin->materials.empty()) spin->materials.push_back(material(nullptr));
  // With 100 ms and four materials, frame picks index 2 at 250 ms and index 0 again at 400 ms.
  spin->frame_period_ms = art.glow_period_ms;
  spin->mesh_view = scene.add_node(MeshView{2, mesh, spin->materials[0]});
  // Moves the middle of the mesh to the origin in x and y. The turn sits on the parent group, so
  // the mesh spins about its own centre line.
  scene.add_transform(spin->mesh_view,
                      NodeTransform::translation({-(e.min_x + e.max_x) / 2, -(e.min_y + e.max_y) / 2, 0}));
  const SceneNodeId group = scene.add_node(Group{});
  scene.attach(group, spin->mesh_view);
  spin->spin = scene.add_transform(group, turn(spin->angle));
  const double width = e.max_x - e.min_x;
  const double height = e.max_y - e.min_y;
  // std::max keeps its first argument when a NaN is compared, so a NaN width would hide a good
  // height and is replaced by it; a NaN height drops out by itself. If both are NaN, 16 remains.
  // The default 12 x 22 gives 22 and puts the camera at -57.2.
  const double span = std::max(16.0, std::isnan(width) ? height : std::max(width, height));
  spin->camera = scene.add_node(Camera{30, 0.1, 1000});
  spin->camera_z = spin->start_z = -2.6 * span;
  scene.node(spin->camera).translate = {0, 0, spin->camera_z};
  const SceneNodeId root = scene.add_node(Group{});
  scene.attach(root, group);
  scene.attach(root, spin->camera);
  add_viewer_lights(scene, root);
  spin->sub_scene = SubScene::create(ui, std::move(scene), root, spin->camera);
  const node::NodeId host = spin->sub_scene->host;
  ui.replace_children(target, {host});
  ui.set_data(host, spin);
  ui.set_event_handler(host, event::EventType::Pressed, [spin](ui::Ui&, event::InputEvent& ev) { spin->press(ev.x); });
  ui.set_event_handler(host, event::EventType::Dragged,
                       [spin](ui::Ui& u, event::InputEvent& ev) { spin->drag(u, ev.x); });
  ui.add_event_handler(host, event::EventType::Scroll, [spin](ui::Ui& u, event::InputEvent& ev) {
    spin->scroll(u, ev.delta_y);
    // Keeps the wheel from also scrolling a pane around the view.
    ev.consumed = true;
  });
  scene3d::view::while_shown_paced(ui, host, nullptr, [spin](ui::Ui& u, std::uint64_t t) { spin->frame(u, t); },
                                   "dori_ui::shield3d::create");
  return spin;
}

}  // namespace dori_ui::shield3d
