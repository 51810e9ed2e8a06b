// The mask cells: white shapes whose alpha the effect renderer and the wing
// and limb effects read. Shapes that point somewhere point up (-y).

#include <algorithm>
#include <array>
#include <cmath>

#include "cells.hpp"
#include "geometry.hpp"

namespace dori_atlas {

namespace {

// A soft round glow.
double glow(double x, double y) {
  const double t = falloff(radius(x, y));
  return t * t;
}

// A feather: a long vane narrowing to its tip, with a quill down its middle.
double feather(double x, double y) {
  const double along = (x + y) * 0.70710678;  // up the diagonal from bottom left
  const double across = (x - y) * 0.70710678;
  if (along <= -0.95 || along >= 0.95) return 0.0;
  const double s = along / 0.95;
  const double half_width = 0.34 * std::sqrt(1.0 - s * s) * (1.0 - 0.3 * s);
  const double vane = inside(std::fabs(across), half_width, 0.06);
  const double shade = 0.7 + 0.3 * falloff(std::fabs(across) / std::max(half_width, 1e-9));
  const double quill = inside(std::fabs(across), 0.025, 0.02) * inside(std::fabs(s), 0.97, 0.05);
  return std::max(vane * shade, quill);
}

// A flame: a round base tapering up to a point, brightest in its heart.
double flame(double x, double y) {
  constexpr double kBaseY = 0.38;
  constexpr double kBaseRadius = 0.52;
  constexpr double kTipY = -0.95;
  double half_width = 0.0;
  if (y >= kBaseY) {
    const double dy = y - kBaseY;
    half_width = dy < kBaseRadius ? std::sqrt(kBaseRadius * kBaseRadius - dy * dy) : 0.0;
  } else if (y > kTipY) {
    const double rise = (y - kTipY) / (kBaseY - kTipY);
    half_width = kBaseRadius * rise * std::sqrt(rise);
  }
  const double body = inside(std::fabs(x), half_width, 0.07);
  const double heart = falloff(radius(x, (y - kBaseY) * 0.8) / 0.75);
  return body * (0.55 + 0.45 * heart);
}

// A four-pointed sparkle: a small bright core and two thin crossed rays.
double sparkle(double x, double y) {
  const double core = falloff(radius(x, y) / 0.42);
  const auto ray = [](double along, double across) {
    const double length = clamp01(1.0 - std::fabs(along));
    return length * length * falloff(std::fabs(across) / (0.02 + 0.1 * length));
  };
  return clamp01(core + ray(x, y) + ray(y, x));
}

// An ember: a bright disc in a faint halo.
double ember(double x, double y) {
  const double r = radius(x, y);
  const double halo = clamp01(1.0 - r);
  return std::max(inside(r, 0.36, 0.08), 0.55 * halo * halo * halo);
}

// A ring of radius 0.74 in a soft glow (its size is given as the ring's
// radius divided by 0.74).
double ring(double x, double y) {
  const double d = std::fabs(radius(x, y) - 0.74);
  const double glow_part = falloff(d / 0.24);
  return std::max(inside(d, 0.05, 0.035), 0.45 * glow_part * glow_part);
}

// A soft cloud puff of a few round lumps.
double puff(double x, double y) {
  struct Lump {
    double x, y, r;
  };
  static constexpr Lump kLumps[] = {
      {0.0, 0.12, 0.58}, {-0.45, 0.25, 0.4}, {0.45, 0.22, 0.42}, {-0.16, -0.3, 0.44}, {0.26, -0.24, 0.38}};
  double most = 0;
  for (const Lump& l : kLumps) most = std::max(most, falloff(radius(x - l.x, y - l.y) / l.r));
  return 0.92 * std::sqrt(most);
}

// A slot reel's symbol: a bold 7 in a rounded frame.
double reel_seven(double x, double y) {
  const double frame = cover(std::fabs(round_box(x, y, 0.86, 0.86, 0.24)) - 0.06, 0.03);
  const double face = 0.22 * cover(round_box(x, y, 0.86, 0.86, 0.24), 0.03);
  const double bar = cover(segment({x, y}, {-0.4, -0.52}, {0.42, -0.52}) - 0.13, 0.03);
  const double stroke = cover(segment({x, y}, {0.42, -0.52}, {-0.1, 0.6}) - 0.15, 0.03);
  return std::max({frame, face, bar, stroke});
}

// A blossom petal: narrow at its foot, broad and round above, with a
// notch at its tip.
double petal(double x, double y) {
  const double taper = std::sqrt(clamp01((0.92 - y) / 1.1));
  const double body = cover(ellipse(x / std::max(taper, 1e-3), y + 0.1, 0.55, 0.82), 0.04);
  const double notch = 1.0 - cover(radius(x, y + 0.98) - 0.22, 0.04);
  const double shade = 0.8 + 0.2 * falloff(radius(x, (y + 0.2) * 0.6) / 0.6);
  return body * notch * shade;
}

// A crystal shard: a long six-sided prism, its left face darker.
double shard(double x, double y) {
  const double d = convex({x, y}, {{0, -0.95}, {0.3, -0.5}, {0.3, 0.55}, {0, 0.92}, {-0.3, 0.55}, {-0.3, -0.5}});
  const double face = x < 0 ? 0.72 : 0.95;
  const double ridge = cover(std::fabs(x) - 0.02, 0.02);
  return cover(d, 0.03) * std::max(face, ridge);
}

// A butterfly's wing, its root along the left edge, its tip to the right:
// a large fore wing above a smaller hind wing, spotted near the rim.
double butterfly_wing(double x, double y) {
  const Point fore = turn(x - 0.12, y + 0.3, -0.35);
  const Point hind = turn(x - 0.0, y - 0.42, 0.45);
  const double d = std::min(ellipse(fore.x, fore.y, 0.86, 0.56), ellipse(hind.x, hind.y, 0.62, 0.44));
  const double root = clamp01((x + 1.0) / 0.12);
  const double rim = cover(-d - 0.07, 0.04);  // 1 near the outline
  const double spots =
      std::max(cover(radius(x - 0.55, y + 0.55) - 0.13, 0.03), cover(radius(x - 0.3, y - 0.55) - 0.1, 0.03));
  const double body = 0.78 + 0.22 * (1.0 - rim);
  return cover(d, 0.03) * root * mix(body, 0.4, spots);
}

// A stretch of ribbon: across it (x) a band with bright rims; along it
// (y) always the same, so that stretches meet without a seam.
double ribbon(double x, double) {
  const double across = std::fabs(x);
  const double band = 0.62 + 0.3 * (1.0 - across * across);
  const double rims = cover(std::fabs(across - 0.8) - 0.05, 0.04);
  return inside(across, 0.97, 0.08) * std::max(band, rims);
}

// Half of a taiji: one comma with its eye, and the other's dot; a dark copy
// turned half a turn fills the other half.
double sigil(double x, double y) {
  const double r = radius(x, y);
  const bool right = x > 0;
  const double head = radius(x, y + 0.45);
  const double tail = radius(x, y - 0.45);
  double shape = 0;
  if (r < 0.9 && ((right && tail > 0.45) || head < 0.45)) shape = 1;
  shape *= cover(r - 0.9, 0.03);
  shape = std::min(shape, cover(0.12 - head, 0.03));  // the comma's eye
  shape = std::max(shape, cover(tail - 0.12, 0.03));  // the other's dot
  const double rim = 0.7 * cover(std::fabs(r - 0.95) - 0.025, 0.03);
  return std::max(shape, rim);
}

// A koi seen from above, head up, with side fins and a fanned tail.
double koi(double x, double y) {
  const double s = (y + 0.86) / 1.36;  // 0 at the nose, 1 at the tail's root
  double body = 0;
  if (s > 0 && s < 1) {
    const double half_width = 0.46 * std::sqrt(s) * (1.0 - s) * (1.0 + 0.6 * s) + 0.06 * s;
    body = inside(std::fabs(x), half_width, 0.04);
  }
  const double ax = std::fabs(x);
  const Point fin = turn(ax - 0.3, y + 0.2, 0.6);
  const double fins = cover(ellipse(fin.x, fin.y, 0.17, 0.08), 0.03);
  const double tail = cover(convex({ax, y}, {{0.0, 0.46}, {0.4, 0.94}, {0.0, 0.8}}), 0.03);
  const double spots =
      std::max(cover(radius(x + 0.1, y + 0.35) - 0.12, 0.03), cover(radius(x - 0.08, y - 0.05) - 0.1, 0.03));
  return std::max({body * (1.0 - 0.35 * spots), 0.7 * fins, 0.75 * tail});
}

// A blade: a long curved edge with a guard and a grip.
double blade(double x, double y) {
  const double bend = 0.12 * (y + 0.95) * (y + 0.95) / 1.7;
  const double s = (0.62 - y) / 1.58;  // 0 at the guard, 1 at the point
  double edge = 0;
  if (s > 0 && s < 1) {
    const double half_width = 0.17 * (1.0 - s * s * s) + 0.01;
    const double across = x - bend;
    edge = inside(std::fabs(across), half_width, 0.03) * (across > 0.03 ? 1.0 : 0.78);
  }
  const double guard = cover(round_box(x - 0.1, y - 0.66, 0.3, 0.05, 0.04), 0.03);
  const double grip = cover(round_box(x - 0.1, y - 0.83, 0.06, 0.14, 0.04), 0.03);
  return std::max({edge, guard, 0.85 * grip});
}

// A paper lantern with its ribs, its caps and a tassel.
double lantern(double x, double y) {
  const double body = cover(ellipse(x, y - 0.02, 0.6, 0.64), 0.03);
  const double ribs =
      std::max(cover(std::fabs(std::fabs(y - 0.02) - 0.32) - 0.025, 0.02), cover(std::fabs(y - 0.02) - 0.025, 0.02));
  const double glow_part = 0.62 + 0.3 * falloff(radius(x, y) / 0.7);
  const double caps = std::max(cover(round_box(x, y + 0.7, 0.3, 0.08, 0.03), 0.03),
                               cover(round_box(x, y - 0.74, 0.3, 0.08, 0.03), 0.03));
  const double tassel = cover(round_box(x, y - 0.88, 0.03, 0.08, 0.02), 0.02);
  return std::max({body * std::max(glow_part, ribs), caps, tassel});
}

// A gear wheel: twelve teeth, spokes and a hub round an axle hole.
double gear(double x, double y) {
  const double r = radius(x, y);
  const double teeth = std::clamp(cos_n(x, y, 12) * 3.0, -1.0, 1.0);
  const double outer = cover(r - (0.78 + 0.12 * teeth), 0.03);
  const double rim = cover(0.56 - r, 0.03);
  const double spokes = std::max(cover(std::fabs(cos_n(x, y, 5) - 1.0) * 4.0 - 0.4, 0.2), rim);
  const double hub = cover(r - 0.3, 0.03);
  const double hole = cover(0.16 - r, 0.03);
  return outer * std::max(spokes, hub) * hole;
}

// A lily pad: a round leaf with a notch and fine veins.
double lily_pad(double x, double y) {
  const double r = radius(x, y);
  const double leaf = cover(r - 0.9, 0.03);
  const double notch = y < 0 ? cover(std::fabs(x) - 0.3 * -y + 0.02, 0.03) : 0.0;
  const double veins = cover(std::fabs(cos_n(x, y, 9) - 1.0) * 6.0 - 0.15, 0.2) * clamp01(r / 0.2);
  const double rim = cover(std::fabs(r - 0.86) - 0.04, 0.03);
  return leaf * (1.0 - notch) * std::max({0.72, 0.95 * veins, rim});
}

// A clock face: its rim, twelve hour marks (longer at the quarters) and a
// faint dial.
double clock_dial(double x, double y) {
  const double r = radius(x, y);
  const double rim = cover(std::fabs(r - 0.9) - 0.045, 0.03);
  const double hour = cover((1.0 - cos_n(x, y, 12)) * 8.0 - 0.3, 0.6) * cover(std::fabs(r - 0.75) - 0.07, 0.03);
  const double quarter = cover((1.0 - cos_n(x, y, 4)) * 8.0 - 0.3, 0.6) * cover(std::fabs(r - 0.68) - 0.14, 0.03);
  const double dial = 0.26 * cover(r - 0.86, 0.03);
  const double hub = cover(r - 0.07, 0.03);
  return std::max({rim, hour, quarter, dial, hub});
}

// A scythe's sweep: a crescent, brightest in its middle.
double slash(double x, double y) {
  const double outer = radius(x, y) - 0.88;
  const double inner = radius(x - 0.3, y + 0.16) - 0.8;
  const double crescent = cover(std::max(outer, -inner), 0.04);
  const double middle = falloff(radius(x + 0.62, y - 0.3) / 1.3);
  return crescent * (0.45 + 0.55 * middle);
}

// A six-armed snowflake with side branches.
double snowflake(double x, double y) {
  constexpr double kHalfRoot3 = 0.86602540378443865;
  constexpr Point kArms[] = {{0, -1}, {kHalfRoot3, -0.5}, {kHalfRoot3, 0.5},
                             {0, 1},  {-kHalfRoot3, 0.5}, {-kHalfRoot3, -0.5}};
  double nearest = radius(x, y) - 0.1;
  for (int i = 0; i < 6; ++i) {
    const Point a = kArms[i];
    const Point left = kArms[(i + 5) % 6];
    const Point right = kArms[(i + 1) % 6];
    const Point tip{a.x * 0.9, a.y * 0.9};
    const Point fork{a.x * 0.52, a.y * 0.52};
    nearest = std::min(nearest, segment({x, y}, {0, 0}, tip) - 0.05);
    for (const Point side : {left, right}) {
      const Point end{fork.x + (a.x + side.x) * 0.18, fork.y + (a.y + side.y) * 0.18};
      nearest = std::min(nearest, segment({x, y}, fork, end) - 0.035);
    }
  }
  return cover(nearest, 0.03);
}

// A burst of light: four long and four short rays round a bright core.
double star_burst(double x, double y) {
  const double r = radius(x, y);
  const double c4 = (cos_n(x, y, 4) + 1.0) / 2.0;
  const double c8 = (cos_n(x, y, 8) + 1.0) / 2.0;
  const double reach = 0.22 + 0.72 * power(c4, 10) + 0.4 * power(c8, 12);
  const double core = falloff(r / 0.35);
  return clamp01(std::max(falloff(r / reach), core));
}

// A scorch mark: a ragged dark blot with a few flecks round it.
double scorch(double x, double y) {
  const double r = radius(x, y);
  const Point p = turn(x, y, 0.7);
  const Point q = turn(x, y, 2.1);
  const double edge = 0.64 + 0.025 * cos_n(x, y, 5) + 0.05 * cos_n(p.x, p.y, 9) + 0.04 * cos_n(q.x, q.y, 13) +
                      0.03 * cos_n(q.y, p.x, 3);
  const double blot = inside(r, edge, 0.22);
  const double mottle =
      0.72 + 0.28 * std::max(falloff(radius(x - 0.2, y + 0.15) / 0.45), falloff(radius(x + 0.25, y - 0.2) / 0.35));
  struct Fleck {
    double x, y, r;
  };
  static constexpr Fleck kFlecks[] = {
      {0.78, -0.35, 0.07}, {-0.7, 0.5, 0.06}, {0.2, 0.86, 0.05}, {-0.55, -0.66, 0.05}};
  double flecks = 0;
  for (const Fleck& f : kFlecks) flecks = std::max(flecks, cover(radius(x - f.x, y - f.y) - f.r, 0.03));
  return std::max(blot * mottle, 0.8 * flecks);
}

// A gravestone: a rounded top on a base slab, a cross cut into its face.
double gravestone(double x, double y) {
  const double stone = std::min(round_box(x, y - 0.3, 0.55, 0.55, 0.04), radius(x, y + 0.22) - 0.55);
  const double body = cover(stone, 0.03);
  const double bevel = cover(stone + 0.07, 0.03);  // 1 inside the bevelled rim
  const double cross =
      cover(std::min(round_box(x, y + 0.15, 0.07, 0.36, 0.02), round_box(x, y + 0.28, 0.26, 0.07, 0.02)), 0.03);
  const double face = mix(1.0, mix(0.86, 0.55, cross), bevel);
  const double slab = cover(round_box(x, y - 0.84, 0.72, 0.09, 0.03), 0.03);
  return std::max(body * face, slab);
}

// A coin: a raised rim round a face with a five-pointed star.
double coin(double x, double y) {
  const double r = radius(x, y);
  const double disc = cover(r - 0.9, 0.03);
  const double rim = cover(std::fabs(r - 0.82) - 0.07, 0.03);
  const double star_edge = 0.26 + 0.24 * power((cos_n(x, y, 5) + 1.0) / 2.0, 3);
  const double star = cover(r - star_edge, 0.03);
  return disc * std::max({0.78, rim, star});
}

// A fiery wing panel from its root (left) to its tip (right): a straight
// leading edge above, scalloped feathers below.
double wing_panel(double x, double y) {
  const double t = (x + 1.0) / 2.0;
  if (t >= 0.995) return 0.0;
  const double top = -0.82 + 0.55 * t * t;
  const double scallop = std::fabs(sine(kPi * 5.0 * t));
  const double bottom = 0.86 - 0.95 * t * t - 0.16 * scallop * (1.0 - 0.4 * t);
  if (bottom <= top) return 0.0;
  const double body = cover(top - y, 0.03) * cover(y - bottom, 0.03) * cover(t - 0.985, 0.01);
  const double leading = cover(y - top - 0.1, 0.04);
  const double quills = 0.82 + 0.18 * std::fabs(sine(kPi * (5.0 * t + 0.8 * y)));
  return body * std::max(leading, quills);
}

// A crescent moon opening to the upper right, in a faint halo.
double moon(double x, double y) {
  const double outer = radius(x, y) - 0.78;
  const double inner = radius(x - 0.36, y + 0.2) - 0.64;
  const double crescent = cover(std::max(outer, -inner), 0.03);
  const double halo = 0.25 * falloff((radius(x, y) - 0.7) / 0.28);
  return std::max(crescent, halo);
}

// A sleep letter: a bold Z.
double letter_z(double x, double y) {
  const double top = round_box(x, y + 0.52, 0.55, 0.11, 0.04);
  const double bottom = round_box(x, y - 0.52, 0.55, 0.11, 0.04);
  const double stroke = segment({x, y}, {0.48, -0.44}, {-0.48, 0.44}) - 0.13;
  return cover(std::min({top, bottom, stroke}), 0.03);
}

// The directions of a four-leaf clover's leaves.
constexpr double kDiagonal = 0.70710678118654752;
constexpr Point kLeaves[] = {
    {-kDiagonal, -kDiagonal}, {kDiagonal, -kDiagonal}, {kDiagonal, kDiagonal}, {-kDiagonal, kDiagonal}};

// The two round lobes of the leaf in direction u: either side of its
// midrib, 0.48 out.
std::array<Point, 2> lobes(const Point& u) {
  return {{{0.48 * u.x - 0.17 * u.y, 0.48 * u.y + 0.17 * u.x}, {0.48 * u.x + 0.17 * u.y, 0.48 * u.y - 0.17 * u.x}}};
}

// A four-leaf clover: four heart-shaped leaves with their midribs, and a
// short stem.
double clover(double x, double y) {
  double leaves = radius(x, y) - 0.1;
  double ribs = 9;
  for (const Point& u : kLeaves) {
    for (const Point& c : lobes(u)) leaves = std::min(leaves, radius(x - c.x, y - c.y) - 0.23);
    const Point side{-u.y, u.x};
    leaves = std::min(leaves, convex({x, y}, {{0.06 * u.x, 0.06 * u.y},
                                              {0.45 * u.x + 0.36 * side.x, 0.45 * u.y + 0.36 * side.y},
                                              {0.45 * u.x - 0.36 * side.x, 0.45 * u.y - 0.36 * side.y}}));
    ribs = std::min(ribs, segment({x, y}, {0.1 * u.x, 0.1 * u.y}, {0.55 * u.x, 0.55 * u.y}));
  }
  const double gaps = std::min(std::fabs(x), std::fabs(y));
  const double stem = segment({x, y}, {0.05, 0.1}, {0.3, 0.95}) - 0.05;
  const double leaf = cover(leaves, 0.03) * (1.0 - 0.55 * cover(gaps - 0.015, 0.02) * clamp01(radius(x, y) / 0.2));
  return std::max(leaf * (1.0 - 0.3 * cover(ribs - 0.02, 0.02)), cover(stem, 0.03));
}

// The clover's shine: a small glint on the upper left of each lobe.
double clover_shine(double x, double y) {
  double shine = 0;
  for (const Point& u : kLeaves) {
    for (const Point& c : lobes(u)) {
      const Point p = turn(x - c.x + 0.07, y - c.y + 0.07, 0.7);
      shine = std::max(shine, cover(ellipse(p.x, p.y, 0.09, 0.045), 0.04));
    }
  }
  return 0.9 * shine;
}

}  // namespace

const std::vector<MaskCell>& mask_cells() {
  static const std::vector<MaskCell> list{
      {0, glow},   {6, ring},        {7, puff},       {14, reel_seven},     {24, feather},  {25, petal},
      {26, shard}, {27, flame},      {28, sparkle},   {29, butterfly_wing}, {30, ribbon},   {31, sigil},
      {32, koi},   {33, blade},      {34, lantern},   {35, gear},           {36, lily_pad}, {37, clock_dial},
      {38, ember}, {39, slash},      {40, snowflake}, {41, star_burst},     {42, scorch},   {43, gravestone},
      {44, coin},  {45, wing_panel}, {46, moon},      {47, letter_z},       {48, clover},   {49, clover_shine},
  };
  return list;
}

}  // namespace dori_atlas
