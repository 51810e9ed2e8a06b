// One frame of a wings viewer: the flap eases toward the owner's look and
// mode, the clocks run, and the transforms, materials and flexing meshes
// the build prepared are rewritten. Nothing is added to the scene.

#include <algorithm>
#include <cmath>
#include <bit>
#include <numbers>

#include "dori/ui/scene3d/texture.hpp"
#include "dori/ui/scene3d/vec.hpp"
#include "dori/ui/wings3d/wings.hpp"
#include "wing_math.hpp"

namespace dori_ui::wings3d {

namespace {

using math::fract;
using math::kHidden;
using math::smooth01;
using scene3d::Affine;
using scene3d::Scene3D;
using scene3d::Vec3;
using scene3d::operator+;
using scene3d::operator-;
using scene3d::operator*;

constexpr double kPi = std::numbers::pi;

// In animate, spread and lift are added to the profile's values, while amplitude and frequency are
// multiplied with theirs. rig_rate drives the rig clock directly and isn't eased.
struct ModeRow {
  float spread, amplitude, frequency, lift, rig_rate;
};
constexpr ModeRow kModes[6] = {{0.45f, 0.24f, 0.28f, 0.05f, 0.55f}, {0.33f, 0.43f, 0.68f, 0.05f, 0.85f},
                               {0.1f, 0.6f, 0.95f, 0.1f, 1.2f},     {-0.08f, 0.07f, 1.2f, 0.06f, 1.4f},
                               {0.95f, 0.08f, 0.3f, -0.2f, 0.4f},   {1.0f, 0.2f, 0.55f, -0.12f, 1.2f}};
// Seconds one particle life lasts, indexed by sprite kind; move_particles divides the wall clock
// by it.
constexpr float kLife[6] = {1.6f, 0.55f, 2.6f, 3.2f, 0.6f, 0.9f};

// A smooth hump of period 1: 0 at whole numbers, 1 halfway between.
double bump(double x) { return 0.5 - 0.5 * std::cos(2 * kPi * x); }

// 3 x 3 rotations as affines without translation.
Affine rot_z(double a) { return {std::cos(a), -std::sin(a), 0, 0, std::sin(a), std::cos(a), 0, 0, 0, 0, 1, 0}; }
Affine rot_y(double a) { return {std::cos(a), 0, std::sin(a), 0, 0, 1, 0, 0, -std::sin(a), 0, std::cos(a), 0}; }
// Rotation about the axis (x, y, 0), which is normalised first. An axis of no length gives the
// identity instead of a division by zero.
Affine rot_axis(double a, double x, double y) {
  const double len = std::sqrt(x * x + y * y);
  if (len < 1e-300) return scene3d::kIdentity;
  x /= len;
  y /= len;
  const double c = std::cos(a), s = std::sin(a), t = 1 - c;
  return {t * x * x + c, t * x * y, s * y, 0, t * x * y, t * y * y + c, -s * x, 0, -s * y, s * x, c, 0};
}
Vec3 place(const Affine& m, const Vec3& p) { return scene3d::transform_point(m, p); }
// Uses the 3 x 3 part alone, so a translation in m has no effect. That suits differences between
// points, which place() would shift.
Vec3 rotate(const Affine& m, const Vec3& p) {
  return {m[0] * p[0] + m[1] * p[1] + m[2] * p[2], m[4] * p[0] + m[5] * p[1] + m[6] * p[2],
          m[8] * p[0] + m[9] * p[1] + m[10] * p[2]};
}

void set_affine(Scene3D& scene, scene3d::TransformId id, const Affine& m) {
  scene.transforms.at(id) = scene3d::NodeTransform::affine(m);
}

// Bends every rigged part's joints and writes its segment matrices.
void move_joints(Wings3D& w, Scene3D& scene) {
  // Works branch by branch in three steps: sum the bend angles along eight segments, chain nine
  // joints from the root using them, then derive one matrix per segment. b.rigs is dereferenced
  // unchecked, so the caller must have tested it, as animate does.
  WingsBuild& b = w.build;
  const double P = w.clocks.rig_phase;
  for (std::size_t p = 0; p < b.rigs->size() && p < b.model->parts.size(); ++p) {
    const std::optional<rigs::Rig>& rig = (*b.rigs)[p];
    if (!rig) continue;
    const double s = b.model->parts[p].side;
    for (std::uint32_t i = 0; i < rig->branch_count; ++i) {
      const double bs = rig->branch_scale[i], o = rig->branch_phase[i], d = 0.45 * rig->branch_amp[i];
      const double r = rig->branch_rank[i];
      const double ax = rig->branch_axis[3 * i], ay = rig->branch_axis[3 * i + 1];
      const double f = 2 * kPi * bs * P + o;
      const double sP = std::sin(kPi * P - 2 * r), s1 = std::sin(f + 1), c2 = std::cos(f + 2);
      const double cP = std::cos(kPi * P - 0.6 * r), sO = std::sin(1.7 * o + kPi * P / 4);
      // A is the bend about the branch axis and B the turn about z, both running totals at the
      // nine joints. Entry 0 stays zero.
      std::array<double, 9> A{}, B{};
      double e = 0;
      for (int k = 1; k <= 8; ++k) {
        // m is the middle of segment k along the branch, from 0.0625 at k = 1 to 0.9375 at k = 8.
        // The weight u grows with it, so the outer segments bend more.
        const double m = (k - 0.5) / 8, u = m + 0.3;
        double dA = 0, dB = 0;
        switch (rig->rig_style) {
          case 1: {
            const double O = o + 6 * kPi * bs * P;
            dA = d * 0.0875 * (m + 0.2) * std::cos(-3 * m + O + 1);
            dB = d * 0.2 * (m + 0.2) * std::sin(-4 * m + O);
            // The stretch of the branch; the other styles leave it at zero. It doesn't depend on
            // m, so the value is the same after all eight rounds.
            e = d * 0.22 * std::sin(O + 0.7);
            break;
          }
          case 2: {
            const double O = o + 4 * kPi * bs * P;
            dA = d * 0.075 * u * std::sin(O + 1.3 - 2 * m);
            dB = d * 0.1125 * u * std::sin(O - 2 * m);
            break;
          }
          case 3:
            // Bending at the first segment is enough to turn the branch from there on as one stiff
            // piece, because the totals carry the angle outward. The factor r - 0.5 fans the
            // branches apart: rank 0.5 gets no turn about z, and ranks on either side of it turn
            // opposite ways.
            if (k == 1) {
              dA = d * 0.06 * (0.5 - 0.5 * cP);
              dB = d * 0.55 * (r - 0.5) * (0.5 - 0.5 * cP);
            }
            break;
          case 4:
            if (k == 1) {
              dA = d * 0.12 * c2;
              dB = d * 0.18 * s1;
            }
            break;
          case 5:
            dA = d * 0.0375 * std::sin(f - m);
            dB = d * 0.3 * m * (0.5 * sP + 0.5);
            break;
          case 6:
            dA = d * 0.225 * u * std::sin(-3.5 * m + f + 1);
            dB = d * 0.125 * u * std::sin(-3 * m + f);
            break;
          default:
            dA = d * 0.175 * u * std::sin(f + 1.9 - 2.2 * m);
            dB = d * 0.275 * u * std::sin(-2.8 * m + f) + d * 0.1 * sO;
        }
        A[k] = A[k - 1] + dA;
        // The side factor goes into the turn about z alone, so that parts with opposite sides
        // swing in mirror image.
        B[k] = B[k - 1] + s * dB;
      }
      // Nine joints of three floats make 27 per branch.
      const float* J = &rig->joints[i * 27];
      const auto rest = [&](int k) { return Vec3{J[3 * k], J[3 * k + 1], J[3 * k + 2]}; };
      std::array<Vec3, 9> moved{};
      // The root joint keeps its rest place, so the branch stays attached to the wing.
      moved[0] = rest(0);
      for (int k = 1; k <= 8; ++k) {
        const double m = (k - 0.5) / 8;
        // A segment turns by the mean of the angles at its two ends. The matrix loop below builds
        // the same rotation; change both together or joints and segments drift apart.
        const Affine R = scene3d::multiply(rot_z((B[k - 1] + B[k]) / 2), rot_axis((A[k - 1] + A[k]) / 2, ax, ay));
        // Each joint hangs on the moved one before it, which keeps the chain closed. The stretch
        // factor grows with m, so it is strongest near the tip.
        moved[k] = moved[k - 1] + rotate(R, rest(k) - rest(k - 1)) * (1 + e * m);
      }
      if (rig->rig_style == 4) {
        const Vec3 dir{rig->branch_dir[3 * i], rig->branch_dir[3 * i + 1], rig->branch_dir[3 * i + 2]};
        const double by = d * 0.18 * (0.5 * std::sin(f) + 0.5);
        // Slides joints 1 to 8 outward by up to 0.18 * d while the root stays.
        for (int k = 1; k <= 8; ++k) moved[k] = moved[k] + dir * by;
      }
      for (int n = 0; n < 8; ++n) {
        Affine R = scene3d::multiply(rot_z((B[n] + B[n + 1]) / 2), rot_axis((A[n] + A[n + 1]) / 2, ax, ay));
        // The translation that carries the middle of the rest segment to the middle of the moved
        // one, so the rotation acts about the segment's own centre.
        const Vec3 t = (moved[n] + moved[n + 1]) * 0.5 - rotate(R, (rest(n) + rest(n + 1)) * 0.5);
        R[3] = t[0];
        R[7] = t[1];
        R[11] = t[2];
        // Twelve floats per segment and eight segments make 96 per branch. The matrices are stored
        // even for segments without a scene node, since move_particles reads them later in the
        // frame.
        float* out = &b.joint_matrices[p][i * 96 + n * 12];
        for (std::size_t c = 0; c < 12; ++c) out[c] = static_cast<float>(R[c]);
        if (const auto& slot = b.joint_tables[p][i * 8 + n]) set_affine(scene, *slot, R);
      }
    }
  }
}

void move_living(Wings3D& w, Scene3D& scene) {
  const double L = w.clocks.living;
  // Time with an uneven pace. The sines change the rate by at most 0.385 + 0.276, so it stays
  // between about 0.94 and 2.26 and the pattern never runs backward while the clock climbs.
  const double Q = 1.6 * L + 0.35 * std::sin(1.1 * L) + 0.12 * std::sin(2.3 * L);
  for (const LivingLayer& layer : w.build.living_layers) {
    const auto& delays = w.build.living->delays[layer.part];
    const auto& codes = w.build.living->codes[layer.part];
    scene3d::Mesh& mesh = scene.mesh_mut(layer.mesh);
    for (std::size_t c = 0; c + 2 < layer.corners.size(); c += 3) {
      double lowest = Q - delays[layer.corners[c]];
      for (std::size_t k = 1; k < 3; ++k) lowest = std::min(lowest, Q - delays[layer.corners[c + k]]);
      // One whole number is taken off all three corners, so no triangle straddles the wrap. Phases
      // 5.9, 6.1 and 6.2 become 0.9, 1.1 and 1.2; wrapping each alone would give 0.9, 0.1 and 0.2,
      // and the texture would run backward across the face.
      const double n = std::floor(lowest);
      for (std::size_t k = 0; k < 3; ++k) {
        const std::uint32_t v = layer.corners[c + k];
        // The texture spans three units of phase, hence the division. The cap at 2.999 keeps the
        // coordinate below 1.
        mesh.tex_coords[2 * (c + k)] = static_cast<float>(std::min(Q - delays[v] - n, 2.999) / 3);
        // Carries the bits of the code, not its value as a number, so arithmetic on this
        // coordinate would destroy it.
        mesh.tex_coords[2 * (c + k) + 1] = std::bit_cast<float>(codes[v]);
      }
    }
  }
}

// The neon tint of the colour code: -1 for none.
std::int32_t neon_tint(std::int32_t code, double wall) {
  // Codes 1 to 360 are hues of code - 1 degrees, 361 is white, and 362 runs round the hues at 45
  // degrees a second, one turn in 8 seconds. The result is packed as 0xRRGGBB.
  if (code <= 0) return -1;
  if (code == 361) return 0xFFFFFF;
  const double h = code == 362 ? std::fmod(45 * wall, 360.0) : code - 1;
  const double x = h / 60;
  const auto sector = static_cast<int>(std::fmod(std::floor(x), 6.0));
  // Within a sector wv falls from 1 to 0.15 while k rises from 0.15 to 1. Code 121 gives h = 120,
  // sector 2, g = 0 and k = 0.15, so the colour is (0.15, 1, 0.15), packed as 0x26FF26.
  const double g = x - std::floor(x), wv = 1 - 0.85 * g, k = 1 - 0.85 * (1 - g);
  std::array<double, 3> c{};
  switch (sector) {
    case 0: c = {1, k, 0.15}; break;
    case 1: c = {wv, 1, 0.15}; break;
    case 2: c = {0.15, 1, k}; break;
    case 3: c = {0.15, wv, 1}; break;
    case 4: c = {k, 0.15, 1}; break;
    default: c = {1, 0.15, wv};
  }
  std::int32_t out = 0;
  for (const double ch : c) out = (out << 8) | static_cast<std::int32_t>(std::floor(ch * 255 + 0.5));
  return out;
}

// The glow ramp's brightness and mix of a pattern at x.
std::pair<double, double> ramp(std::uint8_t pattern, double x, double T) {
  // Both results may leave the range 0 to 1; paint_glow caps the brightness and clamps the mix.
  switch (pattern) {
    case 0: {
      const double q = (0.45 * std::sin(23 * x + 5.3 * T) + 0.55) * (0.5 * std::sin(40 * x + 9 * T) + 0.5);
      return {0.7 * q + 0.3, 1 - q};
    }
    case 1: {
      const double q = 0.5 * std::sin(-7 * x + 3.2 * T) + 0.5;
      return {0.7 * q * q + 0.3, 1 - q};
    }
    case 2: {
      const double c7 = std::sin(11.3 * T) * std::sin(37 * T) > 0.82 ? 0.35 : 1;
      // The bright head travels from -0.1 to 1.2 in 1.4 seconds, so it enters and leaves beyond
      // the ends of the strip. The decaying tail e exists only behind it, where z is negative.
      const double z = x - (1.3 * std::fmod(T, 1.4) / 1.4 - 0.1);
      const double g = std::exp(-(z / 0.05) * (z / 0.05));
      const double e = z < 0 ? 0.55 * std::exp(z / 0.18) : 0;
      return {(g + 0.3 + e) * c7, std::min(g, 1.0)};
    }
    case 3: {
      const double z = (x - (1.6 * std::fmod(T, 4.2) / 4.2 - 0.3)) / 0.14;
      return {std::exp(-z * z), x};
    }
    case 4: {
      const double q = 0.5 * std::sin(31 * x + 2.9 * T) * std::sin(50 * x + 1.7 * T) + 0.5;
      return {0.8 * q * q + 0.2, 1 - q};
    }
    case 5: {
      const double k = 0.5 * std::sin(6 * kPi * x - 1.4 * T) + 0.5;
      return {0.55 * k + 0.25, k};
    }
    case 6: {
      // Cells of a fixed grid against cells of a moving one: equal parity is bright, odd sums are
      // dim. The mix steps through 0, 0.5 and 1.
      const double a = std::floor(13 * x), c = std::floor(7 * x + 1.8 * T);
      return {std::fmod(a + c, 2.0) == 0 ? 1.0 : 0.12, std::fmod(c, 3.0) * 0.5};
    }
    case 7: {
      // Three pulses across the strip, each moving 0.3 of its length per second toward larger x.
      const double z = (fract(3 * x - 0.9 * T) - 0.5) / 0.05;
      const double k = std::exp(-z * z);
      return {k + 0.25, k};
    }
    case 8: {
      const double s = std::sin(60 * x + 2.1 * T);
      // The high power narrows the wave to short sparks. It is even, so without the sign test the
      // negative half would spark as well.
      const double k = s > 0 ? std::pow(s, 24) : 0;
      return {0.88 * k + 0.12, k};
    }
    default: {
      const double k = 0.5 * std::sin(-1.5 * x + 1.6 * T) + 0.5;
      return {0.5 * k + 0.35, k};
    }
  }
}

std::uint32_t channel(std::uint32_t c, int shift) { return (c >> shift) & 0xFF; }

// Makes a texture of the painted picture unless it equals the one the
// material shows already; both of the material's maps take it.
void show_painted(PaintedPicture& picture, Scene3D& scene, scene3d::MaterialId material, std::uint64_t width,
                  std::uint64_t height, bool full_size_only) {
  // The count makes the first call build a texture even if the two buffers happen to be equal.
  if (picture.textures > 0 && picture.next == picture.shown) return;
  // Swapping reuses both buffers. next now holds an older picture, so a painter has to refill it
  // completely, as both do with assign.
  std::swap(picture.shown, picture.next);
  std::shared_ptr<const scene3d::texture::Texture> made = scene3d::texture::from_image(width, height, picture.shown);
  // The glow ramp is read only at the texel centres the build chose per
  // vertex: a smaller level would mix the clear first row with the bright
  // ones (and, repeating, with the last row) over texels without glow.
  if (full_size_only && made->levels().size() > 1) {
    made = std::make_shared<const scene3d::texture::Texture>(std::vector<scene3d::texture::Level>{made->levels().front()});
  }
  ++picture.textures;
  scene3d::PhongMaterial& m = scene.material_mut(material);
  m.diffuse_map = made;
  m.self_illumination_map = std::move(made);
}

void paint_glow(Wings3D& w, Scene3D& scene, std::int32_t tint) {
  const FxTint& t = w.build.tint;
  const double T = w.clocks.wall;
  // A neon tint replaces the first colour only; the mix still runs toward colour_b.
  const std::uint32_t base = tint >= 0 ? static_cast<std::uint32_t>(tint) : t.colour_a;
  // The pattern depends on the column only: its brightness and colour once
  // per column, the opacity per row.
  std::array<std::pair<double, std::uint32_t>, 256> columns{};
  for (int i = 0; i < 256; ++i) {
    const auto [bright, mix] = ramp(t.pattern, i / 255.0, T);
    const double k = std::clamp(mix, 0.0, 1.0);
    std::uint32_t colour = 0;
    for (const int shift : {16, 8, 0}) {
      const double from = channel(base, shift), to = channel(t.colour_b, shift);
      colour |= static_cast<std::uint32_t>(std::floor(from + (to - from) * k + 0.5)) << shift;
    }
    columns[static_cast<std::size_t>(i)] = {std::min(bright, 1.0), colour};
  }
  std::vector<std::uint32_t>& pixels = w.build.glow_picture.next;
  // Pixels skipped below stay zero, which is fully transparent. That includes the whole first row,
  // where y is 0.
  pixels.assign(256 * 16, 0);
  for (int j = 0; j < 16; ++j) {
    const double y = j / 15.0;
    if (y <= 0.01) continue;
    for (int i = 0; i < 256; ++i) {
      const auto& [bright, colour] = columns[static_cast<std::size_t>(i)];
      // Opacity rises evenly from row to row up to 1 in the last. bright and y are at most 1, so
      // strength must not exceed 1 either if the alpha is to fit its eight bits.
      const double a = bright * y * t.strength;
      if (a < 0.01) continue;
      pixels[static_cast<std::size_t>(j * 256 + i)] = static_cast<std::uint32_t>(std::floor(a * 255 + 0.5)) << 24 | colour;
    }
  }
  show_painted(w.build.glow_picture, scene, *w.build.glow, 256, 16, true);
}

void paint_sheen(Wings3D& w, Scene3D& scene) {
  const double H = w.clocks.sheen;
  // The band's centre runs from -0.15 to about 2.74 in 3.2 seconds. It passes the strip's end at 1
  // after about 1.27 seconds, and the rest of the sweep is a pause.
  const double K = std::fmod(H, 3.2) / 3.2 * 1.3 / 0.45 - 0.15;
  std::vector<std::uint32_t>& pixels = w.build.sheen_picture.next;
  pixels.assign(256, 0);
  for (int i = 0; i < 256; ++i) {
    const double z = i / 255.0 - K;
    // A narrow main peak at the centre with a thinner one at 60 percent trailing 0.07 behind,
    // capped where they add up.
    const double g = std::min(std::exp(-(z / 0.022) * (z / 0.022)) + 0.6 * std::exp(-((z + 0.07) / 0.012) * ((z + 0.07) / 0.012)), 1.0);
    const double h = std::min(1.4 * g, 1.0);
    const double alpha = std::min(g + 0.45 * std::exp(-(z / 0.09) * (z / 0.09)), 1.0) * 235;
    std::uint32_t px = static_cast<std::uint32_t>(std::floor(alpha + 0.5)) << 24;
    for (const int shift : {16, 8, 0}) {
      const double c = channel(w.build.trim_colour, shift);
      // h pulls the trim colour toward white: 0 leaves it as it is, 1 gives 255.
      px |= static_cast<std::uint32_t>(std::floor(c + (255 - c) * h + 0.5)) << shift;
    }
    pixels[static_cast<std::size_t>(i)] = px;
  }
  // Once the band has passed the end of the strip the picture stays the
  // same until the next sweep starts: the texture made for it stays too.
  show_painted(w.build.sheen_picture, scene, *w.build.trim, 256, 1, false);
}


void move_particles(Wings3D& w, Scene3D& scene) {
  // Particles carry no state from frame to frame: place, size and turn follow from the wall clock
  // and the particle's own numbers.
  const WingsBuild& b = w.build;
  const double T = w.clocks.wall;
  for (const Particle& pt : b.particles) {
    const double p = static_cast<double>(pt.part), n = pt.index, kappa = pt.sprite;
    const std::uint8_t kind = std::min<std::uint8_t>(pt.sprite, 5);
    // The whole part of S numbers the current life and the fraction is its age. With four
    // particles the offsets are 0.125, 0.375, 0.625 and 0.875, so births are spread evenly;
    // pt.count must not be zero.
    const double S = 0.37 * p + (n + 0.5) / pt.count + T / kLife[kind];
    const double cycle = std::floor(S), lambda = S - cycle;
    // Pseudo-random values built from part, index and life number. They hold still during one
    // life, so the start vertex and direction don't jump until the next begins.
    const double r1 = fract(43758.5453 * std::sin(19.3 * kappa + 74.7 * p + 311.7 * n + 127.1 * cycle));
    const double r2 = fract(43758.5453 * std::sin(246.1 * p + 183.3 * n + 269.5 * cycle));
    // Zero at birth and death, so the move to a new start vertex happens while the particle is
    // hidden.
    double E = std::sin(kPi * lambda);
    double dA = 0, sigma = 0, dx = 0, dy = 0, dz = 0;
    switch (kind) {
      case 0:
        sigma = 0.04 * (1 - 0.5 * lambda), dx = 0.04 * std::sin(9 * lambda + 20 * r2), dy = -0.38 * lambda;
        dz = 0.12 * lambda;
        break;
      case 1: dA = 0.6 * (r2 - 0.5), sigma = 0.1 * (1 - 0.6 * lambda), dy = -0.12 * lambda, dz = 0.02; break;
      case 2:
        sigma = 0.015 * r2 + 0.03, dx = 0.06 * std::sin(9 * r2 + 6 * lambda), dy = 0.55 * lambda, dz = 0.08 * lambda;
        break;
      case 3:
        dA = 0.8 * std::sin(7 * r2 + 4 * lambda), sigma = 0.09, dx = 0.14 * std::sin(9 * r2 + 5 * lambda);
        dy = 0.5 * lambda, dz = 0.12 * lambda;
        break;
      case 4:
        E = 1 - lambda;
        dA = 2 * kPi * r2, sigma = 0.035 * (1 - lambda), dx = 0.28 * lambda * std::cos(2 * kPi * r2);
        dy = 0.28 * lambda * std::sin(2 * kPi * r2), dz = 0.1 * lambda;
        break;
      default: dA = 2 * lambda, sigma = 0.05 * E * E, dz = 0.03;
    }
    const std::vector<std::uint32_t>& spawn = b.spawn_lists[pt.part];
    // A part without vertices has nothing to start from: its particles stay hidden.
    if (E < 0.02 || sigma <= 0 || spawn.empty()) {
      set_affine(scene, pt.transform, kHidden);
      continue;
    }
    // r1 lies below 1, so the product is normally a valid index; the minimum covers rounding up to
    // the size.
    const std::uint32_t v = spawn[std::min(static_cast<std::size_t>(r1 * static_cast<double>(spawn.size())),
                                           spawn.size() - 1)];
    const WingPart& part = b.model->parts[pt.part];
    Vec3 start{part.positions[3 * v], part.positions[3 * v + 1], part.positions[3 * v + 2]};
    if (b.rigs && pt.part < b.rigs->size() && (*b.rigs)[pt.part]) {
      const rigs::Rig& rig = *(*b.rigs)[pt.part];
      // A negative branch means the vertex belongs to none, and its rest position is used.
      if (rig.vertex_branch[v] >= 0) {
        // The segment holding the vertex: vertex_t of 0.6 gives 4, and exactly 1 is held to 7.
        // This needs the matrices move_joints wrote earlier in the same frame.
        const std::size_t bucket = static_cast<std::size_t>(rig.vertex_branch[v]) * 8 +
                                   std::min<std::size_t>(static_cast<std::size_t>(rig.vertex_t[v] * 8), 7);
        Affine m{};
        for (std::size_t c = 0; c < 12; ++c) m[c] = b.joint_matrices[pt.part][bucket * 12 + c];
        start = place(m, start);
      }
    }
    const double size = sigma * (0.65 * std::min(E, 1.0) + 0.35);
    Affine m = rot_z(dA);
    // Scales the 3 x 3 part alone; the translation goes in afterwards and stays unscaled.
    for (const std::size_t c : {0, 1, 2, 4, 5, 6, 8, 9, 10}) m[c] *= size;
    m[3] = start[0] + dx;
    m[7] = start[1] + dy;
    m[11] = start[2] + dz;
    set_affine(scene, pt.transform, m);
  }
}

void flex(Wings3D& w, Scene3D& scene, double sweep, double tau) {
  const WingsBuild& b = w.build;
  const double T = w.clocks.wall;
  for (const MeshLayer& layer : b.mesh_layers) {
    const WingPart& part = b.model->parts[layer.part];
    // Rigged parts are moved by their joint matrices, so their meshes aren't bent here.
    if (b.rigs && layer.part < b.rigs->size() && (*b.rigs)[layer.part]) continue;
    const double s = part.side, psi = -s * tau;
    std::array<Affine, 9> bend{};
    for (int q = 0; q <= 8; ++q) {
      // Nine rotations are prepared, one per eighth of weight, instead of one per vertex. The
      // angle grows with the square: at q = 4 it is a quarter of the sweep and at q = 8 all of it.
      const double theta = -s * sweep * (q / 8.0) * (q / 8.0);
      // The turns by psi on either side tilt the bending axis with the twist. psi equals the angle
      // animate gives rot_z in the part transform, so both must use the same tau.
      bend[q] = scene3d::multiply(scene3d::multiply(rot_z(-psi), rot_y(theta)), rot_z(psi));
    }
    // A shell is made slightly larger so that it doesn't lie in the same surface as the mesh it
    // covers.
    const double g = layer.shell ? 1.004 : 1.0;
    scene3d::Mesh& mesh = scene.mesh_mut(layer.mesh);
    const std::size_t count = mesh.points.size() / 3;
    for (std::size_t i = 0; i < count; ++i) {
      // Mesh points may be arranged differently from the part's vertices; the map leads back to
      // the vertex that holds weight and rest position.
      const std::size_t v = layer.vertex_map ? (*layer.vertex_map)[i] : i;
      const double omega = part.weights[v];
      // Starts from the rest position, not from last frame's points, so rounding errors don't
      // build up.
      Vec3 p{part.positions[3 * v], part.positions[3 * v + 1], part.positions[3 * v + 2]};
      // A ripple scaled by the squared weight, so vertices of weight zero stay still.
      if (b.metallic) p[2] += 0.02 * omega * omega * std::sin(11 * p[1] + 16 * p[0] + 5.2 * T);
      const int q = std::clamp(static_cast<int>(std::round(omega * 8)), 0, 8);
      const Vec3 out = rotate(bend[q], p) * g;
      for (std::size_t c = 0; c < 3; ++c) mesh.points[3 * i + c] = static_cast<float>(out[c]);
    }
  }
}

}  // namespace

float flap_curve(std::uint8_t kind, float phase, float t) {
  // Any phase is brought into one beat, negative ones included: -0.01 becomes 0.99. animate relies
  // on this when it samples just before the start of a beat.
  const double a = phase - std::floor(phase);
  double out = 0;
  switch (kind) {
    case 1: out = a < 0.7 ? smooth01(a / 0.7) : 1 - smooth01((a - 0.7) / 0.3); break;
    // A full beat in the first quarter, a second at 0.7 strength in the next, then rest for half
    // the cycle.
    case 2: out = a < 0.25 ? bump(4 * a) : a < 0.5 ? 0.7 * bump(4 * (a - 0.25)) : 0; break;
    case 3:
      // Closed until 0.4, open by 0.5, held until 0.88, then closed again. Smoothing twice makes
      // the movement snappier with soft ends.
      out = a < 0.4    ? 0
            : a < 0.5  ? smooth01(smooth01((a - 0.4) / 0.1))
            : a < 0.88 ? 1
                       : 1 - smooth01(smooth01((a - 0.88) / 0.12));
      break;
    case 4:
      out = a < 0.45  ? smooth01(a / 0.45)
            : a < 0.8 ? 1 + 0.035 * std::sin(-40 * (a - 0.45))
                      : 1 - smooth01(smooth01((a - 0.8) / 0.2));
      break;
    // The wobble may push the hump past either end, hence the clamp.
    case 5: out = std::clamp(bump(a) + 0.18 * std::sin(0.31 * t) * std::sin(0.7 * t + 4 * kPi * a), 0.0, 1.0); break;
    default: out = bump(a);
  }
  return static_cast<float>(out);
}

void animate(Wings3D& w, Scene3D& scene, float dt) {
  // Without a wing nothing moves, and the clocks stand still too.
  if (!w.wing) return;
  WingsBuild& b = w.build;
  const dori_core::data::wings::WingLook& look = w.look;
  const ModeRow& mode = kModes[std::min<std::uint8_t>(w.mode, 5)];
  const std::string& id = w.wing->id;
  float model_amp = 1, model_freq = 1, model_sweep = 1;
  if (id == "bat") model_amp = 1.1f, model_freq = 1.15f, model_sweep = 0.6f;
  if (id == "crystal") model_amp = 1.3f, model_freq = 0.9f, model_sweep = 0.5f;
  if (id == "tentacle") model_amp = 0.6f, model_freq = 0.8f, model_sweep = 0.3f;
  const MotionProfile& pr = b.profile;
  // The share of the remaining gap closed in this frame, independent of frame rate: after 0.35
  // seconds about 63 percent is gone, however many frames that took. With dt at 0 nothing changes.
  const float ease = 1 - std::exp(-dt / 0.35f);
  Smoothed& sm = w.smoothed;
  // look.spread is in degrees, the other terms in radians.
  sm.spread += (mode.spread + pr.spread + look.spread * static_cast<float>(kPi / 180) - sm.spread) * ease;
  sm.amplitude += (mode.amplitude * pr.amplitude * model_amp * look.flap_strength - sm.amplitude) * ease;
  sm.frequency += (mode.frequency * pr.frequency * model_freq * look.flap_speed - sm.frequency) * ease;
  sm.lift += (mode.lift + pr.lift - sm.lift) * ease;
  const double spread = sm.spread, amp = sm.amplitude, freq = sm.frequency, lift = sm.lift;

  WingClocks& c = w.clocks;
  // The phase is summed up from frame to frame, so a changing frequency alters the pace without
  // making the wing jump.
  c.flap = std::fmod(c.flap + freq * dt * 2 * kPi, 2 * kPi);
  // Wrapping keeps the clock small enough for fine steps. Over 3400 seconds the running hue turns
  // 45 * 3400 / 360 = 425 whole times, so it meets itself at the wrap.
  c.wall = std::fmod(c.wall + dt, 3400.0);
  const double T = c.wall, phi = c.flap;
  const auto wall_t = static_cast<float>(T);
  const double cv = flap_curve(b.curve, static_cast<float>(phi / (2 * kPi)), wall_t);
  const double cp = flap_curve(b.curve, static_cast<float>(phi / (2 * kPi) + 0.01), wall_t);
  const double cm = flap_curve(b.curve, static_cast<float>(phi / (2 * kPi) - 0.01), wall_t);
  // The curve's steepness from two samples 0.02 of a beat apart. Divided by pi, the plain hump
  // peaks at 1; the clamp holds back the abrupt curves.
  const double slope = std::clamp((cp - cm) / 0.02 / kPi, -2.5, 2.5);

  if (b.rigs) {
    c.rig_phase = std::fmod(c.rig_phase + dt * mode.rig_rate * look.flap_speed, 4.0);
    move_joints(w, scene);
  }
  if (b.living) {
    c.living = std::fmod(c.living + dt, 3400.0);
    move_living(w, scene);
  }
  const std::int32_t tint = b.neon ? neon_tint(look.color, T) : -1;
  // The base material is touched only when the tint changes, and going back to -1 restores white.
  if (tint != w.applied_tint) {
    w.applied_tint = tint;
    scene.material_mut(b.base).diffuse =
        tint < 0 ? scene3d::Rgba{1, 1, 1, 1} : math::rgb(static_cast<std::uint32_t>(tint));
  }
  if (b.glow && b.tint.pattern != 255) paint_glow(w, scene, tint);
  // Has to follow move_joints, whose matrices place the particles that start on rigged branches.
  move_particles(w, scene);
  if (b.trim) {
    c.sheen = std::fmod(c.sheen + dt, 3400.0);
    paint_sheen(w, scene);
  }
  if (!b.gears.empty()) {
    // The constant 0.6 keeps the gears turning while the wing barely flaps. They share one angle,
    // so their speeds stay in fixed ratio.
    c.gear = std::fmod(c.gear + look.flap_speed * (freq * amp * 4 + 0.6) * dt, 527.7875658030853);
    for (const Gear& g : b.gears) {
      set_affine(scene, g.transform,
                 scene3d::rotation_about(g.speed * g.side * c.gear * 180 / kPi, {g.pivot_x, g.pivot_y, 0}, {0, 0, 1}));
    }
  }

  // Proportional to the flap's speed with opposite sign, so the wing lags behind its own stroke.
  const double sweep = pr.sweep * model_sweep * (-0.25 * amp) * slope;
  // The curve is centred on 0.35: the stroke reaches 0.35 * amp below the spread and 0.65 * amp
  // above it.
  const double flap = (cv - 0.35) * amp + spread;
  const double tau = pr.twist * std::sin(2 * kPi * pr.twist_hz * T) + lift - 0.12 * amp * slope +
                     std::cos(2 * phi) * pr.flap_twist * amp;
  const double sigma = 16.0 * look.scale;
  for (std::size_t p = 0; p < b.part_transforms.size(); ++p) {
    const double s = b.model->parts[p].side;
    const bool rigged = b.rigs && p < b.rigs->size() && (*b.rigs)[p];
    // flex skips rigged parts, so they take a share of the sweep in the hinge rotation instead.
    const double F = rigged ? flap + 0.4225 * sweep : flap;
    Affine m = scene3d::multiply(rot_y(-s * F), rot_z(-s * tau));
    // Size goes into the 3 x 3 part only, so look.scale grows the wing about its hinge without
    // moving the hinge.
    for (const std::size_t k : {0, 1, 2, 4, 5, 6, 8, 9, 10}) m[k] *= sigma;
    m[3] = 0.8 * s;
    // With both offsets at 0 this is 0.3 * 16 - 8 = -3.2.
    m[7] = (look.offset_y + w.wing->offset_y + 0.3) * 16 - 8;
    m[11] = (look.offset_z + 0.17) * 16;
    set_affine(scene, b.part_transforms[p], m);
  }
  flex(w, scene, sweep, tau);
}

}  // namespace dori_ui::wings3d
