/*
 * Turns a shield's box model and picture files into a textured 3D mesh and builds the pane that
 * shows it. shield_viewer puts a flat preview up first and leaves the fetching and decoding to a
 * background task. There shield_art joins the mesh from shield_mesh, the main texture and the
 * frames glow_strips cuts; the callback then adds the 3D view to the pane. A shield without a
 * model or a texture gets its catalogue sheet instead.
 */
#include "dori/launcher/screens/store/shield_viewer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>

#include "dori/core/data/catalog/item_files.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/store/art.hpp"
#include "dori/launcher/screens/store/pictures.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/ui/layout/fixed_size.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::art {

namespace {

namespace box_model = dori_core::data::box_model;
namespace shields = dori_core::data::shields;
using dori_ui::shield3d::SheetPixels;

// The corners of each side's quad, in side order: per corner whether x, y
// and z come from the box's `to` (1) or `from` (0).
constexpr std::array<std::array<std::array<int, 3>, 4>, 6> kCorners{{
    {{{0, 1, 1}, {1, 1, 1}, {1, 0, 1}, {0, 0, 1}}},  // south
    {{{1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}}},  // north
    {{{1, 1, 1}, {1, 1, 0}, {1, 0, 0}, {1, 0, 1}}},  // east
    {{{0, 1, 0}, {0, 1, 1}, {0, 0, 1}, {0, 0, 0}}},  // west
    {{{0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}}},  // up
    {{{0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {0, 0, 0}}},  // down
}};

constexpr double kRadians = M_PI / 180.0;

// The corner turned about the box's origin by its x, y and z angles.
box_model::Vec3 turned(const box_model::ModelBox& box, box_model::Vec3 p) {
  const double a = box.rotation[0] * kRadians;
  const double b = box.rotation[1] * kRadians;
  const double c = box.rotation[2] * kRadians;
  const double x = p[0] - box.origin[0];
  const double y = p[1] - box.origin[1];
  const double z = p[2] - box.origin[2];
  // The turns go about x, then y, then z, each working on the result of the one before, so their
  // order matters once two angles are set. With 90 degrees about x alone, an offset of (0, 1, 0)
  // becomes (0, 0, 1).
  const double y1 = y * std::cos(a) - z * std::sin(a);
  const double z1 = y * std::sin(a) + z * std::cos(a);
  const double x2 = x * std::cos(b) + z1 * std::sin(b);
  const double z2 = -x * std::sin(b) + z1 * std::cos(b);
  const double x3 = x2 * std::cos(c) - y1 * std::sin(c);
  const double y3 = x2 * std::sin(c) + y1 * std::cos(c);
  return {static_cast<float>(x3 + box.origin[0]), static_cast<float>(y3 + box.origin[1]),
          static_cast<float>(z2 + box.origin[2])};
}

bool rotated(const box_model::ModelBox& box) {
  return box.rotation[0] != 0 || box.rotation[1] != 0 || box.rotation[2] != 0;
}

std::optional<std::string> file_of(const shields::Shield& shield, std::string_view role) {
  return shields::file(shield, role);
}

// The catalogue file fetched and decoded; none on any failure. Off the UI
// thread.
std::optional<SheetPixels> fetched_pixels(const std::filesystem::path& data_dir, const std::string& file_id) {
  const auto path = dori_core::data::catalog::fetch_file(data_dir, file_id, true);
  if (!path) return std::nullopt;
  return dori_ui::shield3d::load_sheet(*path);
}

}  // namespace

// Each face becomes a quad of its own with four points, four texture coordinates and two
// triangles. Within a box the quads follow side order, whatever order the model lists its faces
// in. None when the texture size is not positive or no box has a face.
std::optional<dori_ui::scene3d::Mesh> shield_mesh(const box_model::BoxModel& model) {
  dori_ui::scene3d::Mesh mesh;
  if (model.texture_width <= 0 || model.texture_height <= 0) return std::nullopt;
  std::uint32_t quad = 0;
  for (const box_model::ModelBox& box : model.boxes) {
    const bool turn = rotated(box);
    for (std::size_t side = 0; side < kCorners.size(); ++side) {
      for (const box_model::ModelFace& face : box.faces) {
        if (static_cast<std::size_t>(face.side) != side) continue;
        // Index of the quad's first point: points holds three floats per point, so after one quad
        // it is 12 / 3 = 4.
        const auto n = static_cast<std::int32_t>(mesh.points.size() / 3);
        // Entry k belongs to corner k of kCorners: for the south side, entry 0 is the corner at
        // the low x and high y.
        const std::array<std::array<float, 2>, 4> uv{{{face.uv[0], face.uv[1]},
                                                       {face.uv[2], face.uv[1]},
                                                       {face.uv[2], face.uv[3]},
                                                       {face.uv[0], face.uv[3]}}};
        for (std::size_t k = 0; k < 4; ++k) {
          const auto& pick = kCorners[side][k];
          box_model::Vec3 p{pick[0] ? box.to[0] : box.from[0], pick[1] ? box.to[1] : box.from[1],
                            pick[2] ? box.to[2] : box.from[2]};
          if (turn) p = turned(box, p);
          // Negating both y and z is a half turn about x, not a mirroring, so the winding of the
          // triangles holds. It comes after turned, which works in the model's own axes.
          mesh.points.insert(mesh.points.end(), {p[0], -p[1], -p[2]});
          // Dividing by the model's declared size gives fractions, so a picture enlarged later
          // still fits: 8 on a width of 64 is 0.125.
          mesh.tex_coords.insert(mesh.tex_coords.end(),
                                 {uv[k][0] / model.texture_width, uv[k][1] / model.texture_height});
        }
        // Each corner is a pair, point index then texture coordinate index, equal here because
        // both lists grow together. With n at 4 the triangles are 4, 7, 6 and 4, 6, 5.
        mesh.faces.insert(mesh.faces.end(), {n, n, n + 3, n + 3, n + 2, n + 2, n, n, n + 2, n + 2, n + 1, n + 1});
        // The two triangles of a quad share a bit, while the next quad gets another. Quad 31 takes
        // the bit of quad 0 again, but the two have no points in common.
        const std::uint32_t group = 1u << (quad % 31);
        mesh.smoothing_groups.insert(mesh.smoothing_groups.end(), {group, group});
        ++quad;
      }
    }
  }
  if (mesh.smoothing_groups.empty()) return std::nullopt;
  return mesh;
}

std::vector<SheetPixels> glow_strips(const SheetPixels& glow, std::uint32_t frames) {
  std::vector<SheetPixels> out;
  // More frames than rows would make strips of no height, and a pixel count that differs from
  // width times height would break the ranges copied below.
  if (frames == 0 || frames > glow.height || glow.argb.size() != glow.width * glow.height) return out;
  // Rows left over at the bottom are dropped: 65 rows in 4 frames give strips of 16.
  const std::uint64_t rows = glow.height / frames;
  out.reserve(frames);
  for (std::uint32_t f = 0; f < frames; ++f) {
    SheetPixels strip;
    strip.width = glow.width;
    strip.height = rows;
    // Pixels lie row after row, so frame f starts f * rows full rows in.
    const auto first = glow.argb.begin() + static_cast<std::ptrdiff_t>(f * rows * glow.width);
    strip.argb.assign(first, first + static_cast<std::ptrdiff_t>(rows * glow.width));
    out.push_back(std::move(strip));
  }
  return out;
}

std::optional<dori_ui::shield3d::Art> shield_art(const box_model::BoxModel& model, const SheetPixels& texture,
                                                 const std::optional<SheetPixels>& glow) {
  std::optional<dori_ui::scene3d::Mesh> mesh = shield_mesh(model);
  if (!mesh) return std::nullopt;
  // A smooth model keeps its texture's size and is filtered; any other is
  // enlarged by whole pixels first so its pixels stay crisp.
  const auto texture_of = [&](const SheetPixels& p) {
    return dori_ui::shield3d::sheet_texture(p.width, p.height, p.argb, model.smooth);
  };
  dori_ui::shield3d::Art art;
  art.mesh = std::move(*mesh);
  art.sheet = texture_of(texture);
  if (glow) {
    for (const SheetPixels& strip : glow_strips(*glow, model.frames)) art.glow_frames.push_back(texture_of(strip));
  }
  // A shorter frame time is raised to 10 ms.
  art.glow_period_ms = std::max<std::uint64_t>(model.frame_ms, 10);
  return art;
}

bool has_3d_model(const shields::Shield& shield) { return shield.model && file_of(shield, "texture"); }

dori_ui::node::NodeId shield_viewer(dori_ui::ui::Ui& ui, const shields::Shield& shield, double width,
                                    double height) {
  const dori_ui::node::NodeId pane = ui.stack_pane({});
  dori_ui::layout::set_fixed_size(ui, pane, width, height);
  // Leaves 20 in all around the square: a pane of 300 by 400 gets a size of 280.
  const double size = std::min(width, height) - 20;
  // Past this branch both the model and the texture file are known to be there, which the
  // dereferences in the captures below rely on.
  if (!has_3d_model(shield)) {
    const PetSheet sheet = catalog_sheet(ui, "shield_" + shield.id, file_of(shield, "preview"),
                                         file_of(shield, "sheet"), size, true, "shield");
    ui.insert_child(pane, dori_ui::ui::Ui::kEnd, sheet.view);
    return pane;
  }
  const dori_ui::node::NodeId placeholder = ui.image_view(std::nullopt);
  ui.set_fit_width(placeholder, size);
  ui.set_preserve_ratio(placeholder, true);
  ui.set_smooth(placeholder, true);
  ui.node(placeholder)->mouse_transparent = true;
  load_catalog_image(ui, placeholder, file_of(shield, "preview"), "shield");
  ui.insert_child(pane, dori_ui::ui::Ui::kEnd, placeholder);
  // The task holds its own copies of the model, file ids and data folder, since it can outlive the
  // shield reference.
  widgets::background(
      ui,
      [model = *shield.model, texture = *file_of(shield, "texture"), glow = file_of(shield, "glow"),
       data_dir = app::app()->env().data_dir]() -> std::optional<dori_ui::shield3d::Art> {
        const std::optional<SheetPixels> pixels = fetched_pixels(data_dir, texture);
        if (!pixels) return std::nullopt;
        // A glow that cannot be fetched does not stop the shield; it is shown without glow frames.
        return shield_art(model, *pixels, glow ? fetched_pixels(data_dir, *glow) : std::nullopt);
      },
      [pane](dori_ui::ui::Ui& u, std::optional<dori_ui::shield3d::Art> art) {
        // Without art nothing is added and the preview stays.
        if (art) dori_ui::shield3d::create(u, pane, std::move(*art));
      });
  return pane;
}

}  // namespace dori_launcher::screens::store::art
