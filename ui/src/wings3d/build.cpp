// Turning a wing's model into scene content under the viewer's root, and
// taking it out again.

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "dori/ui/scene3d/texture.hpp"
#include "dori/ui/scene3d/vec.hpp"
#include "dori/ui/wings3d/atlas.hpp"
#include "dori/ui/wings3d/wings.hpp"
#include "wing_math.hpp"

namespace dori_ui::wings3d {

namespace {

using math::fract;
using math::kHidden;
using math::smooth01;
using scene3d::MaterialId;
using scene3d::MeshId;
using scene3d::Rgba;
using scene3d::Scene3D;
using scene3d::SceneNodeId;
using scene3d::TransformId;


// All three run from 0 to 1; h is a fraction of a full turn, not degrees.
struct Hsv {
  double h = 0, s = 0, v = 0;
};

// Alpha is ignored. Pure blue, 0x0000FF, has its maximum in b, so h is 0 / 1 + 4 = 4, then 4 / 6 =
// 0.667. Greys keep hue 0, and black also keeps saturation 0, which avoids dividing by zero.
Hsv hsv_of(std::uint32_t argb) {
  const double r = ((argb >> 16) & 0xFF) / 255.0;
  const double g = ((argb >> 8) & 0xFF) / 255.0;
  const double b = (argb & 0xFF) / 255.0;
  const double mx = std::max({r, g, b});
  const double mn = std::min({r, g, b});
  const double d = mx - mn;
  Hsv out;
  out.v = mx;
  out.s = mx > 0 ? d / mx : 0;
  if (d > 0) {
    double h = 0;
    if (mx == r) {
      h = std::fmod((g - b) / d, 6.0);
    } else if (mx == g) {
      h = (b - r) / d + 2;
    } else {
      h = (r - g) / d + 4;
    }
    h /= 6;
    // fmod keeps the sign, so reds leaning to blue come out negative: r 1, g 0, b 0.5 gives -0.5 /
    // 6 = -0.083, which wraps to 0.917.
    if (h < 0) h += 1;
    out.h = h;
  }
  return out;
}


// The part's largest vertex distance from its origin, at least 0.0001.
double reach_of(const WingPart& part) {
  // The floor lets glow_coords divide by the result even when every vertex sits at the origin.
  double r = 0.0001;
  for (std::size_t v = 0; v < part.vertex_count(); ++v) {
    const double x = part.positions[3 * v], y = part.positions[3 * v + 1], z = part.positions[3 * v + 2];
    r = std::max(r, std::sqrt(x * x + y * y + z * z));
  }
  return r;
}

// Takes the nearest texel without blending. Coordinates outside 0 to 1 stick to the edge rather
// than wrap: u = 1 gives column width, which is clamped to width - 1. An empty or too short
// picture reads as 0.
std::uint32_t texel(const WingModel& model, float u, float v) {
  if (model.width == 0 || model.height == 0) return 0;
  const auto col = std::clamp<std::int64_t>(static_cast<std::int64_t>(u * static_cast<double>(model.width)), 0,
                                            static_cast<std::int64_t>(model.width) - 1);
  const auto row = std::clamp<std::int64_t>(static_cast<std::int64_t>(v * static_cast<double>(model.height)), 0,
                                            static_cast<std::int64_t>(model.height) - 1);
  const std::uint64_t at = static_cast<std::uint64_t>(row) * model.width + static_cast<std::uint64_t>(col);
  return at < model.pixels.size() ? model.pixels[at] : 0;
}

// The glow ramp coordinates (u, v per vertex) of one part.
std::vector<float> glow_coords(const WingModel& model, const WingPart& part, const FxTint& tint) {
  const double reach = reach_of(part);
  std::vector<float> out;
  out.reserve(part.vertex_count() * 2);
  for (std::size_t v = 0; v < part.vertex_count(); ++v) {
    const Hsv c = hsv_of(texel(model, part.uvs[2 * v], part.uvs[2 * v + 1]));
    // The mask is a product of four soft limits, so failing one is enough to darken the vertex.
    // Each argument runs from 0 to 1 over a band 0.08 wide centred on its limit: a value 0.04
    // inside the limit gives 1, one exactly on it 0.5, and one 0.04 outside 0.
    double mask = smooth01((tint.value_max - c.v) / 0.08 + 0.5) * smooth01((c.v - tint.value_min) / 0.08 + 0.5) *
                  smooth01((c.s - tint.saturation_min) / 0.08 + 0.5) *
                  smooth01((tint.saturation_max - c.s) / 0.08 + 0.5);
    // A negative hue switches the hue test off.
    if (tint.hue >= 0) {
      const double d0 = std::abs(c.h - tint.hue);
      // Hue is circular, so the shorter way round counts: 0.95 and 0.05 differ by 0.9 directly but
      // only by 0.1 across the wrap.
      mask *= smooth01((tint.hue_range - std::min(d0, 1 - d0)) / 0.03 + 0.5);
    }
    const double x = part.positions[3 * v], y = part.positions[3 * v + 1], z = part.positions[3 * v + 2];
    const double s = part.side;
    const double dist = std::sqrt(x * x + y * y + z * z) / reach;
    double p = 0;
    // p is the position along the ramp: distance from the origin, a slanted sweep, a spiral, or a
    // scatter value hashed from the position. Multiplying x by the side mirrors the sweep and
    // spiral on a part with negative side. The hash rounds coordinates to steps of 1/997, so
    // vertices at the same place get the same value.
    switch (tint.pattern) {
      case 1: case 2: case 7: case 9: p = dist; break;
      case 3: p = std::clamp((-0.6 * y + 0.8 * x * s + 0.35) / 1.45, 0.0, 1.0); break;
      case 5: p = fract(std::atan2(y, x * s) / (2 * std::numbers::pi) + 0.8 * dist); break;
      default:
        p = fract(std::sin(std::round(z * 997) * 37.719 + std::round(y * 997) * 78.233 +
                           std::round(x * 997) * 12.9898) *
                  43758.5453);
    }
    // Aims at the centre of one of 256 steps, so sampling stays off the borders: p = 0 gives 0.5 /
    // 256 and p = 1 gives 255.5 / 256. The mask is packed the same way into 16 rows, and build
    // unpacks it again when choosing spawn vertices.
    out.push_back(static_cast<float>((p * 255 + 0.5) / 256));
    out.push_back(static_cast<float>((mask * 15 + 0.5) / 16));
  }
  return out;
}

// Scales about the part's origin. build uses a factor of 1.004 to lift glow and trim shells just
// off the surface they cover, so the two do not lie in the same place.
std::vector<float> scaled(std::span<const float> positions, float by) {
  std::vector<float> out(positions.begin(), positions.end());
  for (float& p : out) p *= by;
  return out;
}

using math::rgb;

struct ProfileRow {
  std::string_view id;
  MotionProfile profile;
  std::uint8_t curve;
};
// build copies the row whose id matches; a wing without a row keeps the profile and curve that
// WingsBuild starts with.
constexpr ProfileRow kProfiles[] = {
    {"solar", {0.45f, 0.7f, 0.8f, -0.12f, 0.1f, 0.03f, 0.2f, 0.0f}, 0},
    {"umbra", {0.55f, 0.8f, 1.5f, 0.18f, -0.08f, 0.02f, 0.14f, 0.22f}, 0},
    {"azure", {1.75f, 0.55f, 0.7f, 0.04f, 0.04f, 0.01f, 0.6f, 0.08f}, 0},
    {"eclipse", {0.55f, 1.1f, 0.5f, 0.06f, -0.02f, 0.012f, 0.15f, 0.0f}, 0},
    {"crimson", {1.3f, 1.05f, 1.2f, 0.05f, -0.02f, 0.0f, 0.0f, 0.06f}, 1},
    {"blossom", {1.1f, 0.75f, 1.1f, -0.02f, 0.07f, 0.05f, 0.42f, 0.03f}, 2},
    {"verdant", {0.85f, 0.9f, 1.3f, 0.0f, 0.0f, 0.045f, 0.33f, 0.12f}, 5},
    {"amethyst", {0.8f, 1.15f, 0.15f, 0.03f, 0.03f, 0.0f, 0.0f, 0.0f}, 3},
    {"hellblade", {0.7f, 1.15f, 0.6f, -0.04f, 0.05f, 0.015f, 0.2f, 0.0f}, 0},
    {"frostblade", {0.72f, 1.2f, 0.6f, -0.06f, 0.07f, 0.015f, 0.21f, 0.0f}, 0},
    {"voidcleaver", {0.6f, 1.25f, 0.7f, -0.02f, 0.04f, 0.02f, 0.17f, 0.0f}, 0},
    {"pale_dragon", {0.6f, 1.1f, 1.4f, -0.04f, 0.05f, 0.06f, 0.17f, 0.02f}, 2},
    {"emerald_reaper", {0.78f, 1.0f, 0.9f, 0.0f, 0.06f, 0.02f, 0.23f, 0.03f}, 0},
    {"obsidian_dragon", {0.72f, 1.45f, 1.9f, 0.02f, 0.02f, 0.015f, 0.21f, 0.05f}, 1},
};

// The metal wings' specular colours.
std::optional<std::uint32_t> metal_colour(std::string_view id) {
  // An empty result also tells build that the wing is not metallic, which decides the trim shell
  // and the metallic flag.
  if (id == "silver") return 0xE8F2FF;
  if (id == "katana") return 0xF4F8FF;
  if (id == "gold") return 0xFFF0C4;
  return std::nullopt;
}

// The atlas cell of a sprite number.
constexpr std::uint32_t kSpriteCells[] = {0, 27, 0, 24, 28, 28};

// Resamples one atlas cell to 64 by 64 and takes only its alpha; the colour comes from the layer.
// An atlas narrower than 8 pixels has no whole cell and gives a fully transparent picture.
std::vector<std::uint32_t> sprite_pixels(const Atlas& atlas, std::uint8_t sprite, std::uint32_t colour) {
  std::vector<std::uint32_t> out(64 * 64, 0);
  const std::uint64_t cell_size = atlas.width / 8;
  if (cell_size == 0) return out;
  // Sprite numbers above 5 use the last entry. Cells are counted row by row, eight to a row, so
  // cell 27 is column 3 of row 3.
  const std::uint32_t cell = kSpriteCells[std::min<std::size_t>(sprite, 5)];
  const std::uint64_t cx = (cell % 8) * cell_size, cy = (cell / 8) * cell_size;
  for (std::uint32_t j = 0; j < 64; ++j) {
    for (std::uint32_t i = 0; i < 64; ++i) {
      // Picks the nearest source pixel: with cells of 128 pixels, i = 10 reads column 20 of the
      // cell. Positions past the end of the pixels become transparent.
      const std::uint64_t at = (cy + cell_size * j / 64) * atlas.width + cx + cell_size * i / 64;
      const std::uint32_t a = at < atlas.pixels.size() ? atlas.pixels[at] >> 24 : 0;
      // Straight alpha of the layer colour: the texture premultiplies.
      out[j * 64 + i] = (a << 24) | (colour & 0xFFFFFF);
    }
  }
  return out;
}

// Lengths are multiplied by the wing's scale, and gear_mesh negates y and z when placing the gear.
struct GearDef {
  double x, y, z, radius;
  int teeth;
  double speed;
};
// The two gears turn in opposite directions at speeds in the ratio 14 / 12 = 1.1666666, the
// inverse of their tooth counts, so that their teeth keep pace.
constexpr GearDef kGears[] = {{0.18, 0.053, -0.075, 0.17, 14, 1.0}, {0.39, 0.255, -0.07, 0.148, 12, -1.1666666}};

std::array<double, 2> polar(double r, double a) { return {r * std::cos(a), r * std::sin(a)}; }

// Assembles the gear from separate prisms that overlap instead of sharing edges: teeth start at
// 0.776 inside the ring's outer 0.8, and spokes run from 0.224 to 0.618, into both the hub (0.28)
// and the ring (from 0.6). Changing one radius can open a gap.
GearMesh gear_pieces(double big_r, double depth, int teeth) {
  GearMesh m;
  // Must be filled before the first extrude_polygon call, which reads its texture coordinates from
  // here.
  m.fixed_uvs = {{{0.2015, 0.6265}, {0.1373, 0.1441}, {0.7188, 0.6328}}};
  const double pi = std::numbers::pi;
  const double step = pi / teeth;
  // The ring has two segments per tooth, so 14 teeth make 28 segments of pi / 14 each.
  for (int i = 0; i < 2 * teeth; ++i) {
    const std::array<std::array<double, 2>, 4> quad{polar(0.6 * big_r, i * step), polar(0.8 * big_r, i * step),
                                                    polar(0.8 * big_r, (i + 1) * step),
                                                    polar(0.6 * big_r, (i + 1) * step)};
    extrude_polygon(m, quad, -0.5 * depth, 0.5 * depth, false);
  }
  for (int k = 0; k < teeth; ++k) {
    const double t = 2 * pi * k / teeth;
    // A tooth tapers from 1.1 steps wide at the root to 0.6 at the tip; with teeth two steps
    // apart, gaps remain between them.
    const std::array<std::array<double, 2>, 4> tooth{polar(0.776 * big_r, t - 0.55 * step),
                                                     polar(0.776 * big_r, t + 0.55 * step),
                                                     polar(big_r, t + 0.3 * step), polar(big_r, t - 0.3 * step)};
    extrude_polygon(m, tooth, -0.5 * depth, 0.5 * depth, false);
  }
  for (int k = 0; k < 4; ++k) {
    const double a = pi / 4 + k * pi / 2;
    const double c = std::cos(a), s = std::sin(a), w = 0.07 * big_r;
    const double r0 = 0.224 * big_r, r1 = 0.618 * big_r;
    // (s, -c) is perpendicular to the spoke's direction (c, s), so w is half the spoke's width.
    const std::array<std::array<double, 2>, 4> spoke{{{r0 * c + w * s, r0 * s - w * c},
                                                      {r1 * c + w * s, r1 * s - w * c},
                                                      {r1 * c - w * s, r1 * s + w * c},
                                                      {r0 * c - w * s, r0 * s + w * c}}};
    extrude_polygon(m, spoke, -0.4 * depth, 0.4 * depth, false);
  }
  std::array<std::array<double, 2>, 10> hub{};
  for (int k = 0; k < 10; ++k) hub[k] = polar(0.28 * big_r, k * pi / 5);
  // The hub reaches beyond the ring's half depth on both sides, further towards positive z, so it
  // stands out from the face.
  extrude_polygon(m, hub, -0.7 * depth, 1.2 * depth, true);
  return m;
}

// The gear's pieces placed in the part's frame as a mesh.
scene3d::Mesh gear_mesh(const GearDef& def, double scale, double side) {
  const GearMesh g = gear_pieces(def.radius * scale, 0.018 * scale, def.teeth);
  scene3d::Mesh mesh;
  const std::array<double, 3> centre{side * def.x * scale, -def.y * scale, -def.z * scale};
  static constexpr std::array<int, 3> kForward{0, 1, 2};
  static constexpr std::array<int, 3> kTurned{0, 2, 1};
  // A negative side mirrors x, which would turn every triangle inside out; swapping two corners
  // restores the facing.
  const auto& order = side < 0 ? kTurned : kForward;
  for (std::size_t t = 0; t + 2 < g.corners.size(); t += 3) {
    for (const int k : order) {
      const auto& c = g.corners[t + k];
      // Every corner becomes a point of its own, so neighbouring faces share no vertices and point
      // and texture index are the same number.
      const auto n = static_cast<std::int32_t>(mesh.points.size() / 3);
      mesh.points.insert(mesh.points.end(), {static_cast<float>(c[0] * side + centre[0]),
                                             static_cast<float>(c[1] + centre[1]), static_cast<float>(c[2] + centre[2])});
      mesh.tex_coords.insert(mesh.tex_coords.end(),
                             {static_cast<float>(g.uvs[t + k][0]), static_cast<float>(g.uvs[t + k][1])});
      mesh.faces.insert(mesh.faces.end(), {n, n});
    }
  }
  return mesh;
}

const Rgba kDimSpecular = rgb(0x282828);

}  // namespace

// Copies just the vertices that the chosen triangles use and numbers them by first use. A lone
// triangle on vertices 7, 2, 9 becomes 0, 1, 2 and the returned map is {7, 2, 9}, leading from new
// numbers back to the part's. Indices are not checked, so they must lie within positions and uvs.
std::pair<scene3d::Mesh, std::vector<std::uint32_t>> sub_mesh(std::span<const float> positions,
                                                              std::span<const float> uvs,
                                                              std::span<const std::uint32_t> indices,
                                                              std::span<const std::uint32_t> triangles) {
  scene3d::Mesh mesh;
  std::vector<std::uint32_t> map;
  std::vector<std::int32_t> renumbered(positions.size() / 3, -1);
  for (const std::uint32_t t : triangles) {
    for (std::size_t k = 0; k < 3; ++k) {
      const std::uint32_t v = indices[3 * t + k];
      // -1 marks a vertex not copied yet; one shared by several triangles is added once.
      if (renumbered[v] < 0) {
        renumbered[v] = static_cast<std::int32_t>(map.size());
        map.push_back(v);
        mesh.points.insert(mesh.points.end(), {positions[3 * v], positions[3 * v + 1], positions[3 * v + 2]});
        mesh.tex_coords.insert(mesh.tex_coords.end(), {uvs[2 * v], uvs[2 * v + 1]});
      }
      mesh.faces.insert(mesh.faces.end(), {renumbered[v], renumbered[v]});
    }
  }
  return {std::move(mesh), std::move(map)};
}

// Keeps the vertex numbering unchanged, unlike sub_mesh, so build records these meshes without a
// map. Each face corner is stored as a pair, point index then texture index.
scene3d::Mesh mesh_from_indexed(std::span<const float> positions, std::span<const float> uvs,
                                std::span<const std::uint32_t> indices) {
  scene3d::Mesh mesh;
  mesh.points.assign(positions.begin(), positions.end());
  mesh.tex_coords.assign(uvs.begin(), uvs.end());
  for (const std::uint32_t i : indices) {
    mesh.faces.insert(mesh.faces.end(), {static_cast<std::int32_t>(i), static_cast<std::int32_t>(i)});
  }
  return mesh;
}

void push_triangle(GearMesh& mesh, std::array<std::array<double, 3>, 3> corners, const std::array<double, 3>& normal,
                   const std::array<double, 2>& uv) {
  const scene3d::Vec3 e1 = scene3d::operator-(corners[1], corners[0]);
  const scene3d::Vec3 e2 = scene3d::operator-(corners[2], corners[0]);
  // Corner order decides which way the triangle faces, so it is turned to agree with the wanted
  // normal. Only the sign matters; the normal need not have unit length. Corners (0,0), (0,1),
  // (1,0) with normal +z give a cross product of -1 in z, so the last two are swapped.
  if (scene3d::dot(scene3d::cross(e1, e2), normal) < 0) std::swap(corners[1], corners[2]);
  for (const auto& c : corners) {
    mesh.corners.push_back(c);
    mesh.uvs.push_back(uv);
  }
}

// Makes a closed prism from a convex outline in either direction, with z0 below z1. The caps are
// fans from point 0 and the walls are faced away from the centroid, and neither holds for a
// concave outline. Four points give 4 cap and 8 wall triangles. Outlines of fewer than three
// points add nothing.
void extrude_polygon(GearMesh& mesh, std::span<const std::array<double, 2>> outline, double z0, double z1, bool hub) {
  if (outline.size() < 3) return;
  const auto& cap_uv = hub ? mesh.fixed_uvs[2] : mesh.fixed_uvs[0];
  const auto& wall_uv = hub ? mesh.fixed_uvs[2] : mesh.fixed_uvs[1];
  const auto at = [&](std::size_t i, double z) { return std::array<double, 3>{outline[i][0], outline[i][1], z}; };
  for (std::size_t i = 1; i + 1 < outline.size(); ++i) {
    push_triangle(mesh, {at(0, z1), at(i, z1), at(i + 1, z1)}, {0, 0, 1}, cap_uv);
    push_triangle(mesh, {at(0, z0), at(i, z0), at(i + 1, z0)}, {0, 0, -1}, cap_uv);
  }
  double cx = 0, cy = 0;
  for (const auto& p : outline) {
    cx += p[0];
    cy += p[1];
  }
  cx /= static_cast<double>(outline.size());
  cy /= static_cast<double>(outline.size());
  for (std::size_t i = 0; i < outline.size(); ++i) {
    const std::size_t j = (i + 1) % outline.size();
    const double ex = outline[j][0] - outline[i][0], ey = outline[j][1] - outline[i][1];
    // Coinciding neighbours have no usable edge direction, so that wall is left out.
    if (std::sqrt(ex * ex + ey * ey) < 1e-7) continue;
    std::array<double, 3> normal{ey, -ex, 0};
    const double mx = (outline[i][0] + outline[j][0]) / 2 - cx, my = (outline[i][1] + outline[j][1]) / 2 - cy;
    // Points the normal away from the centroid, whichever way round the outline runs.
    if (normal[0] * mx + normal[1] * my < 0) normal = {-ey, ex, 0};
    push_triangle(mesh, {at(i, z0), at(j, z0), at(j, z1)}, normal, wall_uv);
    push_triangle(mesh, {at(i, z0), at(j, z1), at(i, z1)}, normal, wall_uv);
  }
}

// Gathers the assets on the spot, without looking in or filling the assets cache, so this call may
// read files.
void build(Scene3D& scene, Wings3D& wings, const dori_core::data::wings::Wing& wing,
           std::shared_ptr<const WingModel> model) {
  build(scene, wings, wing, assets_for(wings.data, wing.id, std::move(model)));
}

// Expects assets.model to be set. The old build record is overwritten, not released, so a wing
// already shown has to go through clear first or its scene items can no longer be found.
void build(Scene3D& scene, Wings3D& wings, const dori_core::data::wings::Wing& wing, const WingAssets& assets) {
  WingsBuild& b = wings.build;
  b = WingsBuild{};
  const std::string& id = wing.id;
  std::shared_ptr<const WingModel> model = assets.model;
  // Taken from the assets rather than from the current setting, so the preset chosen here matches
  // the rigs and textures that were gathered.
  const bool performance = assets.performance;
  const std::optional<WingFxPreset> preset = performance ? std::nullopt : wing_fx_preset(id);
  b.rigs = assets.rigs;
  if (preset && preset->tint && preset->tint->pattern != 255) b.tint = *preset->tint;
  const bool tinted = b.tint.pattern != 255;
  // Holds one entry per part when tinted and is empty otherwise, so glow_uvs[p] may be read only
  // behind a tinted or b.glow check.
  std::vector<std::vector<float>> glow_uvs;
  if (tinted) {
    for (const WingPart& part : model->parts) glow_uvs.push_back(glow_coords(*model, part, b.tint));
  }

  // This helper and the three below note each id they create in b; clear releases what is listed
  // there, so anything added to the scene directly would stay behind.
  const auto material = [&](scene3d::PhongMaterial m) {
    const MaterialId added = scene.add_material(std::move(m));
    b.materials.push_back(added);
    return added;
  };
  const std::optional<std::uint32_t> metal = metal_colour(id);
  b.base = material({.specular = metal ? rgb(*metal) : kDimSpecular,
                     .diffuse_map = model->texture,
                     .specular_power = metal ? 22.0 : 32.0});
  // Performance mode keeps the metal's specular colour but drops the extra trim shell.
  if (metal && !performance) {
    b.trim = material({.specular = std::nullopt});
    b.trim_colour = *metal;
  }
  std::optional<MaterialId> energy, crown;
  // Living textures give way to a tint or rigs, the same rule assets_for follows when loading
  // them.
  if (!tinted && !b.rigs && !performance) b.living = assets.living;
  if (b.living) {
    energy = material({.specular = kDimSpecular, .diffuse_map = b.living->energy_texture});
    crown = material({.specular = rgb(0xAAAAB4), .diffuse_map = b.living->crown_texture, .specular_power = 24});
  } else if (tinted) {
    b.glow = material({.specular = std::nullopt});
  }

  const auto add_mesh = [&](scene3d::Mesh mesh) {
    const MeshId added = scene.add_mesh(std::move(mesh));
    b.meshes.push_back(added);
    return added;
  };
  const auto view = [&](MeshId mesh, MaterialId mat, std::vector<TransformId> transforms) {
    const SceneNodeId node = scene.add_node(scene3d::MeshView{2, mesh, mat});
    scene.node(node).transforms = std::move(transforms);
    b.nodes.push_back(node);
    return node;
  };
  // Reuses slots that clear left in spare_transforms before growing scene.transforms. A transform
  // id is an index into that list, so slots are recycled instead of erased.
  const auto identity = [&](const scene3d::Affine& m = scene3d::kIdentity) {
    TransformId transform = 0;
    if (wings.spare_transforms.empty()) {
      scene.transforms.push_back(scene3d::NodeTransform::affine(m));
      transform = static_cast<TransformId>(scene.transforms.size() - 1);
    } else {
      transform = wings.spare_transforms.back();
      wings.spare_transforms.pop_back();
      scene.transforms.at(transform) = scene3d::NodeTransform::affine(m);
    }
    b.transforms.push_back(transform);
    return transform;
  };

  for (std::size_t p = 0; p < model->parts.size(); ++p) {
    const WingPart& part = model->parts[p];
    const TransformId part_t = identity();
    b.part_transforms.push_back(part_t);
    // Stays null when there are no rigs, the list is shorter than the parts, or this part has no
    // rig; the part is then built as a rigid one.
    const std::optional<rigs::Rig>* rig =
        b.rigs && p < b.rigs->size() && (*b.rigs)[p] ? &(*b.rigs)[p] : nullptr;
    // Each branch has 8 joint slots, and its 96 floats are 12 per slot. Parts without a rig still
    // add empty entries, so both lists can be indexed by part number.
    b.joint_tables.emplace_back(rig ? std::size_t{8} * (*rig)->branch_count : 0);
    b.joint_matrices.emplace_back(rig ? std::size_t{96} * (*rig)->branch_count : 0, 0.0f);
    const std::size_t triangles = part.indices.size() / 3;
    if (rig) {
      const rigs::Rig& r = **rig;
      std::map<std::int64_t, std::vector<std::uint32_t>> groups;
      for (std::uint32_t t = 0; t < triangles; ++t) {
        // The first vertex decides for the whole triangle, so each triangle moves with exactly one
        // joint.
        const std::uint32_t v = part.indices[3 * t];
        const std::int64_t branch = r.vertex_branch[v];
        // Cuts each branch into 8 stretches along vertex_t: branch 2 at t = 0.5 gives 2 * 8 + 4 =
        // 20, while t = 1 would give 8 and is held at 7, so bucket 23. A negative branch goes to
        // -1, which has no joint and follows only the part.
        const std::int64_t bucket =
            branch < 0 ? -1 : branch * 8 + std::min<std::int64_t>(static_cast<std::int64_t>(r.vertex_t[v] * 8), 7);
        groups[bucket].push_back(t);
      }
      const std::vector<float> shell_points = tinted ? scaled(part.positions, 1.004f) : std::vector<float>{};
      for (const auto& [bucket, tris] : groups) {
        std::vector<TransformId> list{part_t};
        if (bucket >= 0) {
          const TransformId joint = identity();
          b.joint_tables[p][static_cast<std::size_t>(bucket)] = joint;
          list.push_back(joint);
        }
        view(add_mesh(sub_mesh(part.positions, part.uvs, part.indices, tris).first), b.base, list);
        // The shell uses the same transform list as the base mesh, so both bend together.
        if (b.glow) view(add_mesh(sub_mesh(shell_points, glow_uvs[p], part.indices, tris).first), *b.glow, list);
      }
    } else if (b.living) {
      std::vector<std::uint32_t> crown_tris, energy_tris;
      for (std::uint32_t t = 0; t < triangles; ++t) (b.living->crown[p][t] ? crown_tris : energy_tris).push_back(t);
      // The crown mesh is renumbered, so its map is kept in mesh_layers to lead back to the part's
      // vertices.
      auto [crown_mesh, map] = sub_mesh(part.positions, part.uvs, part.indices, crown_tris);
      const MeshId cm = add_mesh(std::move(crown_mesh));
      view(cm, *crown, {part_t});
      b.mesh_layers.push_back({std::move(map), p, cm, false});
      scene3d::Mesh energy_mesh;
      // Keeps all of the part's points in their own numbering but gives each triangle corner its
      // own texture coordinate, so triangles sharing a vertex can show different places in the
      // texture. The coordinates start at zero, and layer.corners tells which vertex each one
      // belongs to.
      energy_mesh.points = part.positions;
      LivingLayer layer{{}, p, 0};
      for (const std::uint32_t t : energy_tris) {
        for (std::size_t k = 0; k < 3; ++k) {
          const std::uint32_t v = part.indices[3 * t + k];
          const auto corner = static_cast<std::int32_t>(layer.corners.size());
          layer.corners.push_back(v);
          energy_mesh.tex_coords.insert(energy_mesh.tex_coords.end(), {0.0f, 0.0f});
          energy_mesh.faces.insert(energy_mesh.faces.end(), {static_cast<std::int32_t>(v), corner});
        }
      }
      // The layer was created with mesh 0 as a placeholder; the real id is known only now and must
      // be set before the layer is stored.
      layer.mesh = add_mesh(std::move(energy_mesh));
      view(layer.mesh, *energy, {part_t});
      b.mesh_layers.push_back({std::nullopt, p, layer.mesh, false});
      b.living_layers.push_back(std::move(layer));
    } else {
      const MeshId base = add_mesh(mesh_from_indexed(part.positions, part.uvs, part.indices));
      view(base, b.base, {part_t});
      b.mesh_layers.push_back({std::nullopt, p, base, false});
      if (b.glow) {
        const MeshId shell = add_mesh(mesh_from_indexed(scaled(part.positions, 1.004f), glow_uvs[p], part.indices));
        view(shell, *b.glow, {part_t});
        b.mesh_layers.push_back({std::nullopt, p, shell, true});
      }
    }
    if (!rig && b.trim) {
      std::vector<float> trim_uvs;
      for (std::size_t v = 0; v < part.vertex_count(); ++v) {
        const double x = part.positions[3 * v], y = part.positions[3 * v + 1];
        // The same slanted sweep as glow pattern 3, clamped to 0 to 1. A vertex at the origin
        // gives 0.35 / 1.45 = 0.241.
        const double q = std::clamp((-0.6 * y + 0.8 * x * part.side + 0.35) / 1.45, 0.0, 1.0);
        trim_uvs.insert(trim_uvs.end(), {static_cast<float>((q * 255 + 0.5) / 256), 0.5f});
      }
      const MeshId shell = add_mesh(mesh_from_indexed(scaled(part.positions, 1.004f), trim_uvs, part.indices));
      view(shell, *b.trim, {part_t});
      b.mesh_layers.push_back({std::nullopt, p, shell, true});
    }
    if (id == "clockwork") {
      const double s = wing.scale;
      const double side = part.side;
      for (const GearDef& def : kGears) {
        const TransformId gear_t = identity();
        view(add_mesh(gear_mesh(def, s, side)), b.base, {part_t, gear_t});
        // Records the same x and y that gear_mesh uses as the gear's centre; the two must stay
        // equal for a turn about this point to leave the gear in place.
        b.gears.push_back({static_cast<float>(side * def.x * s), static_cast<float>(-def.y * s), gear_t,
                           static_cast<float>(def.speed), static_cast<float>(side)});
      }
    }
  }

  if (preset && !preset->layers.empty()) {
    for (std::size_t p = 0; p < model->parts.size(); ++p) {
      const WingPart& part = model->parts[p];
      const double reach = reach_of(part);
      std::vector<std::uint32_t> spawn;
      for (std::uint32_t v = 0; v < part.vertex_count(); ++v) {
        bool chosen = true;
        if (preset->emitter == 1) {
          // Undoes the packing in glow_coords: mask 1 was stored as 15.5 / 16, and (15.5 - 0.5) /
          // 15 gives 1 again. Vertices more than half lit are kept; an untinted wing selects none
          // and falls through to the full list below.
          chosen = tinted && (glow_uvs[p][2 * v + 1] * 16 - 0.5) / 15 > 0.5;
        } else if (preset->emitter == 2) {
          const double x = part.positions[3 * v], y = part.positions[3 * v + 1], z = part.positions[3 * v + 2];
          // Keeps only the outer vertices, beyond 60 percent of the part's reach.
          chosen = std::sqrt(x * x + y * y + z * z) > 0.6 * reach;
        }
        if (chosen) spawn.push_back(v);
      }
      // With fewer than 8 chosen, all of the part's vertices are used, so a strict filter does not
      // squeeze the particles into a few spots.
      if (spawn.size() < 8) {
        spawn.resize(part.vertex_count());
        for (std::uint32_t v = 0; v < spawn.size(); ++v) spawn[v] = v;
      }
      b.spawn_lists.push_back(std::move(spawn));
    }
    // One square of side 2 serves all particles; they differ only in material and transform.
    scene3d::Mesh quad;
    quad.points = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
    quad.tex_coords = {0, 0, 1, 0, 1, 1, 0, 1};
    quad.faces = {0, 0, 1, 1, 2, 2, 0, 0, 2, 2, 3, 3};
    const MeshId quad_id = add_mesh(std::move(quad));
    static const Atlas kNoAtlas;
    const Atlas& atlas = assets.atlas ? *assets.atlas : kNoAtlas;
        for (std::size_t p = 0; p < model->parts.size(); ++p) {
      for (const FxLayer& layer : preset->layers) {
        const auto sprite = scene3d::texture::from_image(64, 64, sprite_pixels(atlas, layer.sprite, layer.colour));
        // There is one material per part and layer, so two parts with three layers make six. The
        // sprite also serves as self-illumination, which keeps it visible without light.
        const MaterialId mat = material({.specular = std::nullopt, .diffuse_map = sprite, .self_illumination_map = sprite});
        for (std::uint32_t n = 0; n < layer.count; ++n) {
          // Particles start hidden, each with its own transform below the part's, so none shows
          // before it is first placed.
          const TransformId t = identity(kHidden);
          view(quad_id, mat, {b.part_transforms[p], t});
          b.particles.push_back({p, n, t, layer.colour, layer.count, layer.sprite});
        }
      }
    }
  }

  // Nodes are attached only now that every mesh, material and transform they use exists.
  for (const SceneNodeId node : b.nodes) scene.attach(wings.root, node);
  for (const ProfileRow& row : kProfiles) {
    if (row.id == id) {
      b.profile = row.profile;
      b.curve = row.curve;
    }
  }
  b.neon = id == "neon";
  b.metallic = metal.has_value();
  // Moved last because the parts are read all through the function.
  b.model = std::move(model);
  // Setting the wing marks the build as present; clear does nothing without it.
  wings.wing = wing;
}

void clear(Scene3D& scene, Wings3D& wings) {
  if (!wings.wing) return;
  wings.wing.reset();
  // Takes the record out first, so wings no longer lists ids that are about to be released.
  const WingsBuild b = std::exchange(wings.build, WingsBuild{});
  scene3d::SceneNode& root = scene.node(wings.root);
  // Detaches every child of the root, including any that build did not add; those nodes stay in
  // the scene without a parent.
  for (const SceneNodeId child : root.children) scene.node(child).parent.reset();
  root.children.clear();
  for (const SceneNodeId id : b.nodes) {
    // After the loop above, a node still has a parent only if it hangs somewhere other than the
    // root, and it must be removed there before its id is reused.
    if (const std::optional<SceneNodeId> parent = scene.node(id).parent) {
      std::erase(scene.node(*parent).children, id);
    }
    scene.node(id) = scene3d::SceneNode{};
    scene.free_nodes.push_back(id);
  }
  for (const MeshId id : b.meshes) scene.release_mesh(id);
  for (const MaterialId id : b.materials) scene.release_material(id);
  // Appended in reverse because build takes from the back: transforms 4, 5, 6 are stored as 6, 5,
  // 4, so the next build receives 4 first and keeps the same order.
  wings.spare_transforms.insert(wings.spare_transforms.end(), b.transforms.rbegin(), b.transforms.rend());
}

}  // namespace dori_ui::wings3d
