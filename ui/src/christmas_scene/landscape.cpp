// Building a holiday scene: the sky and moon of the base, the hill
// profiles, the village and the snow of the overlay, the stars and the
// flakes, all from one seeded stream in a fixed order of draws.

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "christmas_scene/draw.hpp"

namespace dori_ui::christmas_scene {

namespace {

// Turns a size into a complete Scene. paint allocates three layers of equal size and fills them
// back to front: sky and moon go into the base, while the ground, pines and houses go into the
// overlay, so that the moving hills can be drawn between the two. Stars, flakes and hill profiles
// are kept as lists for render_frame to draw each time. One generator is passed by reference
// through the passes, so an extra draw in one of them changes everything random that comes after
// it.
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr std::uint32_t kPineDark = 0xFF0F2A24;
constexpr std::uint32_t kPineMid = 0xFF1B4536;
constexpr std::uint32_t kPineSnow = 0xFFE3ECFF;

// The banded night sky, darkest at the top.
void sky(Scene& scene) {
  struct Segment {
    double below;
    std::uint32_t start, end;
  };
  // Each segment starts with the colour the one before it ends with, so the sky has no seam.
  constexpr std::array<Segment, 3> kSegments{{{0.35, 0x060A1C, 0x111A42},
                                              {0.62, 0x111A42, 0x2A2F66},
                                              {2.0, 0x2A2F66, 0x4A3F78}}};
  const Grid grid(scene.base, scene.width, scene.height);
  for (std::int32_t y = 0; y < scene.height; ++y) {
    for (std::int32_t x = 0; x < scene.width; ++x) {
      // The threshold moves a cell's place in the gradient by up to 0.035 either way, which breaks
      // up the edges between bands. It can push t below 0 in the top row, hence the clamp further
      // down.
      const double t = static_cast<double>(y) / scene.height + (threshold(x, y) - 0.5) * 0.07;
      double u = 0;
      std::size_t s = 0;
      if (t < 0.35) {
        u = t / 0.35;
      } else if (t < 0.62) {
        s = 1;
        u = (t - 0.35) / 0.27;
      } else {
        s = 2;
        u = std::min(1.0, (t - 0.62) / 0.2);
      }
      u = std::clamp(u, 0.0, 1.0);
      const std::uint32_t c = glass::pixel_scenes::mix_colors(kSegments[s].start, 1 - u, kSegments[s].end, u);
      std::uint32_t banded = 0xFF000000u;
      // Rounds each channel down to a multiple of ten, so 42 becomes 40; this is what makes the
      // bands.
      for (int shift = 0; shift < 24; shift += 8) banded |= (((c >> shift) & 0xFFu) / 10 * 10) << shift;
      grid.set(x, y, banded);
    }
  }
}

// The moon with its halo and craters.
void moon(Scene& scene) {
  const Grid grid(scene.base, scene.width, scene.height);
  const std::int32_t mx = to_int(0.83 * scene.width);
  const std::int32_t my = to_int(0.2 * scene.height);
  // Whole-number division: a height of 200 gives a radius of 15, and small scenes keep 6.
  const std::int32_t r = std::max(6, scene.height / 13);
  for (std::int32_t y = std::max(0, my - 4 * r); y <= my + 4 * r; ++y) {
    for (std::int32_t x = std::max(0, mx - 4 * r); x <= mx + 4 * r; ++x) {
      std::uint32_t* cell = grid.at(x, y);
      if (!cell) continue;
      const std::int32_t dx = x - mx;
      const std::int32_t dy = y - my;
      const double d = std::hypot(dx, dy);
      // Inside the disc, cells towards the lower right take the darker tone, which makes the moon
      // look round.
      if (d <= r) {
        *cell = (dx + 0.4 * dy) / r > 0.55 ? 0xFFD8D3B8 : 0xFFF5F1DC;
      } else if (d < 4 * r) {
        // Falls from 1 at the rim to 0 at four radii. The branch keeps the base of the power above
        // zero, as a fractional exponent requires.
        const double halo = std::pow(1 - (d - r) / (3 * r), 2.2);
        const double a = std::clamp(std::floor((threshold(x, y) * 0.08 + halo * 0.38) * 8) / 8, 0.0, 1.0);
        *cell = mix(*cell, 0xFFBFC8FF, a);
      }
    }
  }
  // The minimum of 1 keeps the small craters visible. For a radius of 15 they get 2 and the large
  // one 5.
  const std::int32_t small = std::max(1, r / 6);
  for (const auto& [centre, radius] : {std::pair{Cell{mx + (r / 3 - r) / 2, my - r / 6}, r / 3},
                                       std::pair{Cell{mx + r / 3, my + r / 3}, small},
                                       std::pair{Cell{mx + r / 6, my - r / 2}, small},
                                       std::pair{Cell{mx - r / 2, my + r / 2}, small}}) {
    disc(grid, centre, radius, radius * radius, [](std::int32_t, std::int32_t) { return 0xFFCFC9ACu; });
  }
}

// The two hill bands' top rows; both wrap at the grid's width.
void hill_profiles(Scene& scene) {
  const double h = scene.height;
  for (std::int32_t i = 0; i < scene.width; ++i) {
    // Every sine below uses a whole multiple of t, so the last column leads back into the first
    // without a jump when hills scrolls the profile.
    const double t = kTwoPi * i / scene.width;
    const double far = 0.56 * h - 0.1 * h * (0.5 * std::sin(2 * t + 0.4) + 0.28 * std::sin(5 * t + 1.3) +
                                             0.12 * std::sin(11 * t));
    const double near = 0.64 * h - 0.075 * h * (0.5 * std::sin(3 * t + 2.1) + 0.25 * std::sin(7 * t + 0.2) +
                                                0.1 * std::sin(13 * t + 4));
    // Halving, rounding and doubling gives even rows: 57.3 becomes 58. The outlines thus move in
    // steps of two cells.
    scene.far_hills.push_back(2 * round_half_up(far / 2));
    scene.near_hills.push_back(2 * round_half_up(near / 2));
  }
}

void far_pines(Scene& scene, SplitMix64& random) {
  // Starts left of the grid and runs past its right side, so trees cut by the edges are there too.
  // snowfield has to come later, as it paints the ground from village_ground down.
  for (std::int32_t x = -4; x < scene.width + 4; x += 3 + random.next_int(4)) {
    const std::int32_t h = to_int((0.06 * random.next_double() + 0.07) * scene.height);
    pine(scene, x, village_ground(scene, x) - 2, h, 0xFF16284A, 0xFF1E3660, 0xFFAFC0E8);
  }
}

void snowfield(Scene& scene) {
  const Grid grid = overlay_of(scene);
  for (std::int32_t x = 0; x < scene.width; ++x) {
    const std::int32_t y0 = village_ground(scene, x);
    if (y0 >= scene.height) continue;
    grid.set(x, y0, 0xFFE6EEFF);
    for (std::int32_t y = y0 + 1; y < scene.height; ++y) {
      // Shade deepens in steps over the dithered depth. At a height of 200, 15 rows down with a
      // threshold of 0 gives a depth of 2 and a mix of 0.3.
      const double depth = (threshold(x, y) * 0.25 + (y - y0) / (0.15 * scene.height)) * 4;
      const double v = std::clamp(0.6 * std::floor(depth) / 4, 0.0, 1.0);
      grid.set(x, y, mix(0xFFC4D2F2, 0xFF8E9ED0, v));
    }
  }
}

void near_pines(Scene& scene, SplitMix64& random) {
  // Stops short of the middle, leaving the right side to the houses, the first of which is centred
  // at 0.5.
  for (std::int32_t x = -2; x < 0.46 * scene.width; x += 5 + random.next_int(6)) {
    const std::int32_t h = to_int((0.1 + 0.09 * random.next_double()) * scene.height);
    pine(scene, x, village_ground(scene, x) + 1, h, kPineDark, kPineMid, kPineSnow);
  }
}

// Positions are fractions of the width and pine heights fractions of the height, but house sizes
// are fixed in cells, so houses crowd together in a narrow scene. The houses receive the
// generator, the pines here don't; changing the order of the houses may therefore change later
// draws.
void village(Scene& scene, SplitMix64& random) {
  const auto at = [&](double f) { return to_int(f * scene.width); };
  const auto standing = [&](std::int32_t c) { return village_ground(scene, c) + 1; };
  const auto village_pine = [&](double f, double height) {
    const std::int32_t c = at(f);
    pine(scene, c, standing(c), to_int(height * scene.height), kPineDark, kPineMid, kPineSnow);
  };
  const auto village_house = [&](double f, std::int32_t w, std::int32_t h, std::uint32_t wall, std::uint32_t roof) {
    const std::int32_t c = at(f);
    house(scene, c, standing(c), w, h, wall, roof, random);
  };
  village_house(0.5, 26, 12, 0xFF5A3A2C, 0xFF7A2429);
  village_pine(0.555, 0.15);
  village_house(0.615, 34, 15, 0xFF4A3528, 0xFF2E4A3E);
  village_house(0.69, 22, 11, 0xFF6A4632, 0xFF7A2429);
  village_pine(0.79, 0.13);
  village_pine(0.97, 0.17);
}

void front_bank(Scene& scene) {
  const Grid grid = overlay_of(scene);
  for (std::int32_t x = 0; x < scene.width; ++x) {
    const std::int32_t y = bank(scene, x);
    grid.set(x, y, 0xFFFFFFFF);
    grid.set(x, y + 1, 0xFFEAF1FF);
    for (std::int32_t r = y + 2; r < scene.height; ++r) {
      // The loop runs only when at least two rows lie below y, so the divisor can't be zero. With
      // y = 180 and a height of 200, row 190 gives 2 at a threshold of 0, a half mix.
      const double depth = (threshold(x, r) * 0.3 + static_cast<double>(r - y) / (scene.height - y)) * 4;
      grid.set(x, r, mix(0xFFDCE6FF, 0xFFA9B8E2, std::clamp(std::floor(depth) * 0.25, 0.0, 1.0)));
    }
  }
}

// Warm light from each window on the snow in front of it.
void window_light(Scene& scene) {
  const Grid grid = overlay_of(scene);
  for (const LitWindow& w : scene.windows) {
    const std::int32_t cx = w.x + w.width / 2;
    const std::int32_t gy = village_ground(scene, cx);
    for (std::int32_t r = gy; r <= gy + 6; ++r) {
      for (std::int32_t c = cx - 7; c <= cx + 7; ++c) {
        // An ellipse 7 cells to each side and 4.5 up and down, centred one row below the ground
        // line.
        const double d = std::hypot((c - cx) / 7.0, (r - gy - 1) / 4.5);
        std::uint32_t* cell = grid.at(c, r);
        // Fewer cells pass the threshold towards the rim, so the light thins out. Empty overlay
        // cells are skipped, as colouring one would hide the sky or hills behind it. The pass
        // needs scene.windows filled and must follow front_bank, which would overwrite the light.
        if (cell && d < 1 && threshold(c, r) < (1 - d) * 0.9 && *cell != 0) *cell = mix(*cell, 0xFFFFC77A, 0.32);
      }
    }
  }
}

void stars(Scene& scene, SplitMix64& random) {
  // One star for 260 cells: 400 by 200 gives 307.
  const std::int32_t count = std::max(30, scene.width * scene.height / 260);
  const std::int32_t rows = std::max(1, to_int(0.55 * scene.height));
  for (std::int32_t i = 0; i < count; ++i) {
    Star star;
    star.x = random.next_int(scene.width);
    star.y = random.next_int(rows);
    star.brightness = 25 + random.next_int(60);
    // Hundredths of a radian, nearly a full turn, as twinkle reads it.
    star.phase = random.next_int(628);
    star.sparkle = random.next_double() < 0.12;
    scene.stars.push_back(star);
  }
}

void flakes(Scene& scene, SplitMix64& random) {
  const std::int32_t count = std::max(60, scene.width * scene.height / 110);
  for (std::int32_t i = 0; i < count; ++i) {
    Flake flake;
    // A first draw under 0.5 keeps the default size; otherwise a second one gives size 2 in three
    // cases out of ten. A flake thus uses five or six draws, depending on its size.
    if (random.next_double() >= 0.5) flake.size = random.next_double() >= 0.7 ? 2 : 1;
    flake.y = random.next_double() * scene.height;
    flake.x = random.next_double() * scene.width;
    // In cells per second, as drift_snow multiplies it by seconds: size 2 falls at 10.5 to 17.5,
    // so larger flakes seem nearer.
    flake.speed = (0.75 + 0.5 * random.next_double()) * (5 * flake.size + 4);
    flake.phase = kTwoPi * random.next_double();
    scene.flakes.push_back(flake);
  }
}

}  // namespace

// A cell stands for 3 by 3 units of the view: a width of 1000 gives 334 cells. The minimum of 40
// keeps the divisions and random ranges in the passes above zero.
Scene paint(double width, double height) {
  Scene scene;
  scene.width = std::max(40, to_int(std::ceil(width / 3)));
  scene.height = std::max(40, to_int(std::ceil(height / 3)));
  const std::size_t cells = std::size_t(scene.width) * std::size_t(scene.height);
  scene.base.assign(cells, 0);
  scene.overlay.assign(cells, 0);
  scene.frame.assign(cells, 0);
  // The fixed seed gives the same scene again for the same size.
  SplitMix64 random(1224);
  sky(scene);
  moon(scene);
  hill_profiles(scene);
  far_pines(scene, random);
  snowfield(scene);
  near_pines(scene, random);
  village(scene, random);
  front_bank(scene);
  window_light(scene);
  snowman(scene);
  street_lamp(scene);
  tree(scene, random);
  light_wire(scene);
  stars(scene, random);
  flakes(scene, random);
  scene.time = 0;
  scene.smoke_timer = 0;
  scene.sleigh_offset = 9.0;
  // Fills the frame at time 0, because build makes its first image from it before any tick has
  // run.
  render_frame(scene);
  return scene;
}

}  // namespace dori_ui::christmas_scene
