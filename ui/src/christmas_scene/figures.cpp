// The still figures of the holiday scene, drawn once on the overlay: pines,
// houses, the snowman, the street lamp, the decorated tree and the wire of
// lights across the sky.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "christmas_scene/draw.hpp"

namespace dori_ui::christmas_scene {

namespace {

constexpr std::uint32_t kSnowCap = 0xFFF2F6FF;

// A snowman's ball, lit from the upper left.
void ball(const Grid& grid, Cell centre, std::int32_t r) {
  // The extra r / 2 rounds the outline: for r = 5 the limit is 27, so (5, 1) with its 26 is in.
  disc(grid, centre, r, r * r + r / 2, [r](std::int32_t dx, std::int32_t dy) {
    const double s = (-dx - 0.6 * dy) / r;
    return s > 0.45 ? 0xFFB8C6EAu : s > 0.1 ? 0xFFE2EAFFu : 0xFFFFFFFFu;
  });
}

// The half width of the decorated tree at a height fraction.
std::int32_t tree_half_width(double f, double d) {
  // Four tiers, each widening from 0.4 of its full width to all of it, with lower tiers wider. For
  // d = 20, f = 0.3 lies in tier 1 and gives 0.52 * 10 = 5.2, so 5; just before 0.5 it nears 10,
  // then falls back to 6.
  const double tier = std::floor(4 * f);
  return round_half_up(((4 * f - tier) * 0.6 + 0.4) * (tier + 1) * d / 4);
}

// dx runs from the tree's trunk column to the gift's left edge.
struct Gift {
  std::int32_t dx, width, height;
  std::uint32_t colour, ribbon;
};

void gift(const Grid& grid, const Gift& g, std::int32_t tx, std::int32_t b) {
  const std::int32_t gx = tx + g.dx;
  const std::int32_t rx = gx + g.width / 2;
  const std::uint32_t shade = scale(g.colour, 0.75);
  for (std::int32_t y = b - g.height; y < b; ++y) {
    // The middle row is the level ribbon: a gift 5 high has it on row b - 3. The other rows carry
    // the upright ribbon and a shaded right edge.
    if (y == b - 1 - g.height / 2) {
      grid.row(y, gx, gx + g.width - 1, g.ribbon);
      continue;
    }
    for (std::int32_t x = gx; x < gx + g.width; ++x) {
      grid.set(x, y, x == rx ? g.ribbon : x == gx + g.width - 1 ? shade : g.colour);
    }
  }
  // The bow, two cells on the row above the lid.
  grid.set(rx - 1, b - g.height - 1, g.ribbon);
  grid.set(rx + 1, b - g.height - 1, g.ribbon);
}

}  // namespace

void pine(Scene& scene, std::int32_t x, std::int32_t b, std::int32_t n, std::uint32_t dark, std::uint32_t mid,
          std::uint32_t snow) {
  const Grid grid = overlay_of(scene);
  // Anything under 6 rows is drawn 6 high, so the foliage keeps at least 5 rows and the division
  // by u is sound. For n = 27 the trunk takes 3 rows and the foliage 24.
  const std::int32_t o = std::max(6, n);
  const std::int32_t t = std::max(1, o / 9);
  const std::int32_t u = o - t;
  const std::int32_t tiers = n >= 26 ? 4 : n >= 14 ? 3 : 2;
  const double d = 0.36 * o;
  // The half widths are worked out first because the colouring below compares each row with the
  // one above it.
  std::vector<std::int32_t> w(static_cast<std::size_t>(u));
  for (std::int32_t i = 0; i < u; ++i) {
    const double f = static_cast<double>(i) / u * tiers;
    const double tier = std::floor(f);
    w[std::size_t(i)] = round_half_up(((f - tier) * 0.6 + 0.4) * ((tier + 1) * d / tiers));
  }
  for (std::int32_t y = b - t; y < b; ++y) {
    grid.set(x, y, 0xFF3A2A22);
    if (n > 22) grid.set(x + 1, y, 0xFF2A1E18);
  }
  for (std::int32_t i = 0; i < u; ++i) {
    const std::int32_t y = b - o + i;
    const std::int32_t wi = w[std::size_t(i)];
    // The tip has no row above to compare with.
    if (i == 0) {
      grid.row(y, x - wi, x + wi, snow);
      continue;
    }
    const std::int32_t above = w[std::size_t(i) - 1];
    for (std::int32_t dx = -wi; dx <= wi; ++dx) {
      // Cells that stick out past the row above are the exposed top of a tier and hold snow. The
      // rest is dark up to the trunk column and lighter to its right.
      std::uint32_t colour = std::abs(dx) > above ? snow : dx < 1 ? dark : mid;
      // Snow on alternate edge cells breaks up the outline; the test for 0 also holds when the sum
      // is negative.
      if (i >= 2 && std::abs(dx) == wi && (y + dx) % 2 == 0) colour = snow;
      grid.set(x + dx, y, colour);
    }
  }
}

void house(Scene& scene, std::int32_t a, std::int32_t gr, std::int32_t w, std::int32_t h, std::uint32_t wall,
           std::uint32_t roof, SplitMix64& random) {
  const Grid grid = overlay_of(scene);
  const std::int32_t left = a - w / 2;
  const std::int32_t top = gr - h;
  for (std::int32_t y = top; y < gr; ++y) {
    // The third row of every three is a darker joint between boards.
    if ((y - top) % 3 == 2) {
      grid.row(y, left, left + w - 1, scale(wall, 0.78));
      continue;
    }
    for (std::int32_t x = left; x < left + w; ++x) {
      grid.set(x, y, x == left || x == left + w - 1 ? scale(wall, 0.7) : wall);
    }
  }
  // Each roof row is one cell narrower on both sides than the one below. For w = 20 the half width
  // goes from 13 down to 1 over 13 rows, and the single ridge cell after the loop closes the peak.
  for (std::int32_t j = 0; j <= w / 2 + 2; ++j) {
    const std::int32_t s = w / 2 + 3 - j;
    const std::uint32_t fill = j % 2 == 0 ? roof : scale(roof, 0.82);
    for (std::int32_t dx = -s; dx <= s; ++dx) {
      const std::int32_t edge = std::abs(dx);
      grid.set(a + dx, top - 1 - j, edge == s ? kSnowCap : edge == s - 1 ? 0xFFD6E0FA : fill);
    }
  }
  grid.set(a, top - w / 2 - 4, kSnowCap);
  // Icicles hang along the eaves, which stand out 3 cells on each side. A length is drawn only for
  // columns that get an icicle, so a change to this loop shifts all later draws from the same
  // stream.
  for (std::int32_t x = left - 3; x <= left + w + 2; ++x) {
    if (random.next_double() >= 0.4) continue;
    const std::int32_t length = 1 + random.next_int(3);
    for (std::int32_t y = top; y < top + length; ++y) grid.set(x, y, y == top + length - 1 ? 0xFFBFE6FF : 0xFFE6F6FF);
  }
  // Drawn after the roof, so the bricks cover the part of the slope they stand on.
  const std::int32_t v = a + w / 4;
  const std::int32_t chimney_top = top + w / 4 - w / 2 - 9;
  for (std::int32_t y = chimney_top; y <= chimney_top + 6; ++y) {
    for (std::int32_t x = v; x <= v + 3; ++x) grid.set(x, y, (x + y) % 4 == 0 ? 0xFF5E2A24 : 0xFF7E3A30);
  }
  grid.row(chimney_top - 1, v - 1, v + 4, kSnowCap);
  // A cell just above the snow on the chimney, kept for later use by the scene.
  scene.chimneys.push_back({v + 2, chimney_top - 2});
  for (std::int32_t y = gr - 7; y < gr; ++y) grid.row(y, a - 2, a + 2, 0xFF2A1A14);
  grid.set(a + 1, gr - 4, 0xFFE0B050);
  // A ring above the door, left open at the bottom middle, where the red cell after the loop goes.
  for (const Cell c : {Cell{a - 1, gr - 11}, Cell{a, gr - 11}, Cell{a + 1, gr - 11}, Cell{a - 2, gr - 10},
                       Cell{a + 2, gr - 10}, Cell{a - 2, gr - 9}, Cell{a + 2, gr - 9}, Cell{a - 1, gr - 8},
                       Cell{a + 1, gr - 8}}) {
    grid.set(c.x, c.y, 0xFF2F8A4A);
  }
  grid.set(a, gr - 8, 0xFFE03A3A);
  std::vector<std::int32_t> columns{left + 3};
  if (w >= 30) {
    columns.push_back(a - 11 > left + 9 ? a - 11 : left + 3);
    columns.push_back(a + 6);
  }
  columns.push_back(left + w - 9);
  const std::int32_t rows = std::max(4, h / 3);
  std::vector<std::int32_t> taken;
  for (const std::int32_t x : columns) {
    // In narrower houses the columns coincide: with a = 100 and w = 30 they are 88, 88, 106 and
    // 106, which leaves two windows.
    if (std::find(taken.begin(), taken.end(), x) != taken.end()) continue;
    taken.push_back(x);
    // The window itself is only recorded; what is drawn here is the snowy sill below it, one cell
    // wider on both sides.
    scene.windows.push_back({x, top + h / 4, 6, rows});
    grid.row(top + rows + h / 4, x - 1, x + 6, kSnowCap);
  }
}

void snowman(Scene& scene) {
  const Grid grid = overlay_of(scene);
  const std::int32_t sx = to_int(0.64 * scene.width);
  const std::int32_t co = bank(scene, sx);
  // The three balls are stacked upwards from the bank and overlap. At height 240 the radii are 10,
  // 7 and 6, with centres 10, 25 and 36 rows above co, and each higher ball covers the top of the
  // one below.
  const std::int32_t m = std::max(5, scene.height / 24);
  const std::int32_t k = 3 * m > 19 ? 3 * m / 4 : 4;
  const std::int32_t hr = m / 2 + 1;
  const std::int32_t cm = co - 2 * m - k + 2;
  const std::int32_t hy = co - 2 * m - 2 * k - m / 2 + 3;
  ball(grid, {sx, co - m}, m);
  ball(grid, {sx, cm}, k);
  ball(grid, {sx, hy}, hr);
  constexpr std::uint32_t kCoal = 0xFF15151C;
  constexpr std::uint32_t kScarf = 0xFFC8283A;
  grid.set(sx - 1, hy - 1, kCoal);
  grid.set(sx + 1, hy - 1, kCoal);
  grid.set(sx + 1, hy + 1, 0xFFFF8A2A);
  grid.set(sx + 2, hy + 1, 0xFFFF8A2A);
  grid.set(sx + 3, hy + 1, 0xFFE0661E);
  grid.row(hy + m / 2, sx - hr, sx + hr, kScarf);
  grid.set(sx + m / 2, hy + hr, kScarf);
  grid.set(sx + m / 2, hy + hr + 1, 0xFFA01E2E);
  // The arms rise one row for every two columns outwards.
  for (std::int32_t n = 1; n <= k + 3; ++n) {
    grid.set(sx - k - n + 1, cm - n / 2, 0xFF5A3A26);
    grid.set(sx + k + n - 1, cm - n / 2, 0xFF5A3A26);
  }
  for (const std::int32_t y : {cm - 2, cm, cm + 2}) grid.set(sx, y, kCoal);
  // The hat goes crown, band, brim: the band and the brim overwrite rows already filled, so the
  // order matters.
  for (std::int32_t y = hy - hr - 4; y <= hy - hr - 1; ++y) grid.row(y, sx - hr + 1, sx + m / 2, 0xFF1C1C26);
  grid.row(hy - hr - 2, sx - hr + 1, sx + m / 2, kScarf);
  grid.row(hy - hr, sx - hr, sx + hr, kCoal);
}

void street_lamp(Scene& scene) {
  const Grid grid = overlay_of(scene);
  constexpr std::uint32_t kIron = 0xFF1B1D2A;
  const std::int32_t o = to_int(0.815 * scene.width);
  const std::int32_t cn = bank(scene, o);
  // The post is at least 18 rows high, so the lantern keeps clear of the ground in a low scene.
  const std::int32_t top = cn - std::max(18, to_int(0.26 * scene.height));
  for (std::int32_t y = top; y < cn; ++y) grid.set(o, y, kIron);
  grid.set(o - 1, cn - 1, kIron);
  grid.set(o + 1, cn - 1, kIron);
  grid.row(top - 5, o - 2, o + 2, kIron);
  grid.row(top - 1, o - 2, o + 2, kIron);
  for (std::int32_t y = top - 4; y <= top - 2; ++y) {
    grid.set(o - 2, y, kIron);
    grid.row(y, o - 1, o + 1, 0xFFFFDE8A);
    grid.set(o + 2, y, kIron);
  }
  grid.set(o, top - 6, kIron);
  for (const std::int32_t x : {o - 3, o - 2, o + 2, o + 3}) grid.set(x, top - 6, kSnowCap);
  grid.row(top - 7, o - 1, o + 1, kSnowCap);
  for (std::int32_t r = cn; r <= cn + 5; ++r) {
    for (std::int32_t c = o - 12; c <= o + 12; ++c) {
      // A pool of light, 12 columns by 5 rows at its rim, thinned by dithering: at half the
      // distance only cells with a threshold below 0.45 are lit. mix reads the overlay, so
      // whatever is to show through has to be there already.
      const double d = std::hypot((c - o) / 12.0, (r - cn) / 5.0);
      std::uint32_t* cell = grid.at(c, r);
      if (cell && d < 1 && threshold(c, r) < (1 - d) * 0.9) *cell = mix(*cell, 0xFFFFD58A, 0.35);
    }
  }
  // The middle of the lantern's glass.
  scene.lamp = {o, top - 3};
}

void tree(Scene& scene, SplitMix64& random) {
  const Grid grid = overlay_of(scene);
  const std::int32_t tx = to_int(0.905 * scene.width);
  // One row into the bank, so that the trunk's last row is the bank's top row.
  const std::int32_t b = bank(scene, tx) + 1;
  const std::int32_t h = to_int(0.5 * scene.height);
  pine(scene, tx, b, h, 0xFF13402E, 0xFF22603F, kSnowCap);
  const std::int32_t tt = b - h;
  // The same sums as in pine, so that garland and baubles land on the branches. tree_half_width
  // counts four tiers, which pine uses from a height of 26 on.
  const std::int32_t u = h - std::max(1, h / 9);
  const double d = 0.36 * h;
  scene.star = {tx, tt - 2};
  // Five strands of nine lights, each sinking a little from left to right. With a half width of 9
  // a strand's offsets run from tx - 8 to tx + 8, one cell inside the outline.
  for (std::int32_t j = 0; j <= 4; ++j) {
    const double f0 = 0.12 + 0.17 * j;
    for (std::int32_t i = 0; i <= 8; ++i) {
      const double f = f0 + 0.018 * i;
      if (!(f < 0.97)) break;
      const std::int32_t hw = tree_half_width(f, d);
      const std::int32_t x = tx + 1 - hw + round_half_up((2.0 * hw - 2) * i / 8);
      scene.garland.push_back({x, tt + to_int(f * u), (i + j) % 5, random.next_int(6283)});
    }
  }
  constexpr std::array<std::uint32_t, 4> kBaubles{0xFFD8283A, 0xFFE8B83A, 0xFF3A7AE0, 0xFFC0C8D8};
  for (std::int32_t i = 0; i <= 8; ++i) {
    // Baubles keep to heights from 0.25 to 0.95, away from the tip and the lowest edge. Each takes
    // two draws, the height first; swapping them would give another tree.
    const double f = 0.25 + 0.7 * random.next_double();
    const double a = 2 * random.next_double() - 1;
    // Two cells less than the branches, as a bauble is two cells wide and starts at bx.
    const std::int32_t w = std::max(1, tree_half_width(f, d) - 2);
    const std::int32_t bx = tx + round_half_up(a * w);
    const std::int32_t by = tt + to_int(f * u);
    const std::uint32_t c = kBaubles[std::size_t(i & 3)];
    grid.set(bx, by, c);
    grid.set(bx + 1, by, mix(c, 0xFFFFFFFF, 0.5));
    grid.set(bx, by + 1, scale(c, 0.7));
    grid.set(bx + 1, by + 1, scale(c, 0.8));
  }
  // The offsets and widths leave no overlap: the gifts cover -10 to -5, -4 to 0, 5 to 11 and 12 to
  // 16.
  constexpr std::array<Gift, 4> kGifts{{{-10, 6, 5, 0xFFC8283A, 0xFFF0D060},
                                        {-4, 5, 4, 0xFF2F7ADF, 0xFFF2F6FF},
                                        {5, 7, 6, 0xFF2F9A5A, 0xFFE8283A},
                                        {12, 5, 4, 0xFFE8B83A, 0xFFC8283A}}};
  for (const Gift& g : kGifts) gift(grid, g, tx, b);
}

void light_wire(Scene& scene) {
  const Grid grid = overlay_of(scene);
  // (1 - t) * t peaks at a quarter, so the factor 4 makes the other one the real depth: at height
  // 220 the wire hangs 10 rows down in mid-span.
  const std::int32_t sag = 4 * std::max(4, scene.height / 22);
  std::int32_t m = 0;
  for (std::int32_t k = 0; k <= 4; ++k) {
    // Neighbouring spans work out their shared end alike, so the wire has no gap when the width
    // does not divide by 5: 403 gives 0, 80, 161, 241, 322 and 403.
    const std::int32_t xa = k * scene.width / 5;
    const std::int32_t xb = (k + 1) * scene.width / 5;
    // A scene narrower than 5 columns has spans of no width; 1 keeps the division below sound.
    const std::int32_t n = xb - xa < 2 ? 1 : xb - xa;
    for (std::int32_t x = xa; x <= xb; ++x) {
      const double t = static_cast<double>(x - xa) / n;
      const std::int32_t y = round_half_up((1 - t) * t * sag) + 2;
      grid.set(x, y, 0xFF1A1C26);
      // A bulb hangs below every sixth column, from the fourth of each span. m runs on across the
      // spans, so the colour order does not restart at a hook.
      if ((x - xa) % 6 == 3) scene.wire_bulbs.push_back({x, y + 1, m++ % 5});
    }
  }
}

}  // namespace dori_ui::christmas_scene
