// The world's motes (leaves, ash, snow, dust and glowing specks, behind or
// in front of the figures) and its mist: wavy bands drifting across the
// view in the dungeons, the caves and over the surface's horizon.

#include <algorithm>
#include <array>
#include <cmath>

#include "dori/java_cast.hpp"
#include "dori/world/world/overworld.hpp"
#include "dori/world/world_game/draw.hpp"

namespace dori_world::world_game::draw {
namespace {

namespace ctx = dori_canvas::context;
using shared::Colour;

// These are the kinds drawn in front of the figures. The rest (1, 2, 4 and 5) each have their own
// case in draw_mote, so a new kind needs a decision in both places.
bool front_layer(std::uint32_t kind) { return kind == 0 || kind == 3 || kind == 6 || kind == 7 || kind == 8; }

void draw_mote(const WorldGame& world, Canvas& canvas, State& state, const AmbientParticle& m) {
  const double s = world.scale;
  const double t = world.tile_px;
  const auto [px, py] = screen_point(world, m.x, m.y);
  // Fades in and out at both ends of the life: full strength from 2/3 after the start to 2/3
  // before the end, and 0.3 when 0.2 is left. A life shorter than 4/3 in all never reaches full
  // strength.
  const double v = std::min(1.5 * std::min(m.life, m.full_life - m.life), 1.0);
  switch (m.kind) {
    case 1: {
      const Colour leaf = web(0xAE2E36, 0.85 * v);
      // The sign of the sine turns the leaf between lying and standing as its phase runs on, which
      // reads as tumbling.
      if (std::sin(3 * m.phase) > 0) {
        fill_box(canvas, state, leaf, px, py, 2 * s, s);
      } else {
        fill_box(canvas, state, leaf, px, py, s, 2 * s);
      }
      fill_box(canvas, state, web(0x781A20, 0.85 * v), px + s, py + s, s, s);
      return;
    }
    case 2: fill_box(canvas, state, web(0xD6B478, 0.4 * v), px, py, s, s); return;
    case 4: fill_box(canvas, state, web(0xF0F6FF, 0.85 * v), px, py, std::fmod(m.phase, 3) < 1 ? 2 * s : s, s); return;
    case 5: fill_box(canvas, state, web(0xDCD2E6, 0.16 * v), px, py, s, s); return;
    default: break;
  }
  std::uint32_t rgb = 0xB482FF;
  double g = 1;
  if (m.kind == 0) {
    rgb = 0xDCFF8C;
    // Only kind 0 pulses, from invisible to full and back; the other glowing kinds keep g at 1.
    g = 0.5 + 0.5 * std::sin(4 * m.phase);
  } else if (m.kind == 3 || m.kind == 7) {
    rgb = 0xFF963C;
  } else if (m.kind == 6) {
    rgb = 0xFF4650;
  }
  const Colour c = shared::unpack(rgb);
  draw_glow(canvas, state, c.derive_color(1, 1, 0.45 * v * g), px, py, (m.kind == 7 ? 0.25 : 0.45) * t);
  fill_box(canvas, state, c.derive_color(0.6, 1.4, v * g), px, py, s, s);
}

// The band's alpha, the same in every colour: worked out once.
const std::array<std::uint8_t, 256 * 64>& mist_alpha() {
  // Built on the first call and kept for the whole run; the entry for column i of row j is at j *
  // 256 + i.
  static const std::array<std::uint8_t, 256 * 64> alpha = [] {
    std::array<std::uint8_t, 256 * 64> a{};
    for (int j = 0; j < 64; ++j) {
      // Zero on the first and last row, so a band has no hard upper or lower edge.
      const double fade = std::sin(kPi * j / 63);
      for (int i = 0; i < 256; ++i) {
        const double u = 2 * kPi * i / 256;
        // Whole multiples of u make each row repeat after 256 columns, so copies laid side by side
        // join without a step. The three waves add up to at most 0.5 around the middle of 0.5,
        // which keeps the sum within 0 to 1 before the fade.
        const double v = (0.22 * std::sin(2 * u + 0.13 * j) + 0.5 + 0.18 * std::sin(5 * u + 0.31 * j) +
                          0.1 * std::sin(11 * u - 0.2 * j)) *
                         fade * fade * 255;
        a[static_cast<std::size_t>(j * 256 + i)] = static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
      }
    }
    return a;
  }();
  return alpha;
}

std::shared_ptr<const dori_canvas::image::Image> paint_mist(std::uint32_t key) {
  const std::array<std::uint8_t, 256 * 64>& alpha = mist_alpha();
  std::vector<std::uint32_t> px(alpha.size());
  // The alpha goes in the top byte and the colour in the lower 24 bits, the same for every pixel.
  for (std::size_t k = 0; k < alpha.size(); ++k) px[k] = std::uint32_t{alpha[k]} << 24 | (key & 0xFFFFFF);
  return std::make_shared<const dori_canvas::image::Image>(dori_canvas::image::Image::from_pixels(256, 64, std::move(px)));
}

// The band's picture of the colour, made when it is not among the latest.
const dori_canvas::image::Image& mist_texture(WorldGame& world, std::uint32_t key) {
  auto& kept = world.mist_textures;
  const auto found = std::find_if(kept.begin(), kept.end(), [key](const auto& entry) { return entry.first == key; });
  if (found != kept.end()) {
    // The list runs from latest to oldest used: asking for C in A, B, C gives C, A, B. The entry
    // at the back is therefore the one to drop when the list is full.
    std::rotate(kept.begin(), found, found + 1);
  } else {
    if (kept.size() >= WorldGame::kMistTextures) kept.pop_back();
    kept.emplace(kept.begin(), key, paint_mist(key));
  }
  // The list owns the picture, so the reference is for use at once: later calls with other colours
  // can push the entry out.
  return *kept.front().second;
}

}  // namespace

// Layer 1 takes the front kinds and any other layer the rest, so one call for each of two layers
// draws every mote once.
bool ambient_in_layer(std::uint32_t kind, std::int32_t layer) { return front_layer(kind) == (layer == 1); }

void draw_ambient(WorldGame& world, Canvas& canvas, State& state, std::int32_t layer) {
  for (const AmbientParticle& m : world.ambient) {
    if (ambient_in_layer(m.kind, layer)) draw_mote(world, canvas, state, m);
  }
}

// Gives the x of the first copy, from just above minus one copy's width up to 0, so the left edge
// is covered. With height 25 a copy is 100 wide, and offset 230 wraps to 30 and starts at -30. A
// growing offset moves the band left, and the floor_mod keeps this true for offsets below zero.
// The lower limit of 1 avoids a division by zero.
double mist_start(double height, double offset) {
  const double j = 4 * height;
  const std::int64_t l = dori::java::to_int(std::max(j, 1.0));
  const std::int64_t o = dori::java::to_int(offset);
  return -static_cast<double>(floor_mod(o, l));
}

void draw_mist_band(WorldGame& world, Canvas& canvas, State& state, Colour colour, double y, double height,
                    double offset, double alpha) {
  // The colour's opacity is left out of the key, so it has no effect here; the alpha argument
  // alone sets the strength.
  const auto channel = [](float c) { return static_cast<std::uint32_t>(dori::java::to_int(255.0 * c)) & 0xFF; };
  const std::uint32_t key = channel(colour.red) << 16 | channel(colour.green) << 8 | channel(colour.blue);
  const dori_canvas::image::Image& texture = mist_texture(world, key);
  const double j = 4 * height;
  state.global_alpha = std::min(alpha, 1.0);
  state.image_smoothing = true;
  // With a height of zero the loop's step would be zero and it would never end.
  if (j > 0) {
    for (double x = mist_start(height, offset); x < world.view_w; x += j) {
      // One pixel wider than the step, so that neighbours overlap and no gap shows at fractional
      // positions.
      draw_whole(canvas, state, &texture, x, y, j + 1, height);
    }
  }
  // Both settings go back to fixed values, not to what the caller had set.
  state.image_smoothing = false;
  state.global_alpha = 1;
}

void draw_weather(WorldGame& world, shared::Shared& shared, Canvas& canvas, State& state, std::int32_t layer,
                  double time) {
  const double h = world.view_h;
  const double t = world.tile_px;
  if (world.level.dungeon) {
    if (layer != 1) return;
    const Colour c = wall_colour(world.ensure_dungeon(*world.level.dungeon).theme).derive_color(1, 1.8, 1);
    // The time makes the band drift and the camera term makes it slide as the view moves. The
    // second band has the larger factors, so it passes faster and seems nearer.
    draw_mist_band(world, canvas, state, c, 0.62 * h, 0.42 * h, 10 * time + 0.6 * world.cam_x * t, 0.08);
    draw_mist_band(world, canvas, state, c, 0.78 * h, 0.3 * h, 18 * time + 0.9 * world.cam_x * t, 0.07);
    return;
  }
  const std::int32_t c = dori::java::to_int(std::floor(world.cam_x));
  const auto surface = static_cast<double>(world::surface_height(world.overworld, c));
  // Rows count downwards, so this is a view more than 7 tiles below the surface; there the cave
  // mist replaces the horizon's.
  if (world.cam_y > surface + 7) {
    if (layer == 1) {
      draw_mist_band(world, canvas, state, shared::unpack(0x8A7AA0), 0.7 * h, 0.36 * h, 6 * time + 0.7 * world.cam_x * t,
                     0.07);
    }
    return;
  }
  if (layer != 0) return;
  // cam_y lies at the middle of the view: with h 600, t 32 and the surface 5 tiles below the
  // camera, y0 is 300 + 160 = 460.
  const double y0 = shared::round_half_up(h / 2 + (surface - world.cam_y) * t);
  const Colour t2 = shared.palette.tone2;
  const Colour tt = world.tint ? Colour{(*world.tint)[0], (*world.tint)[1], (*world.tint)[2], 1} : shared.palette.tone3;
  // Goes 55 percent of the way from a to b: 0.2 and 0.8 give 0.53.
  const auto mix = [](float a, float b) { return std::clamp(a + 0.55F * (b - a), 0.0F, 1.0F); };
  const Colour band =
      Colour{mix(t2.red, tt.red), mix(t2.green, tt.green), mix(t2.blue, tt.blue), 1}.derive_color(0.8, 1.6, 1);
  // This band ends exactly at the surface line, while the next one reaches 0.8 tiles below it.
  draw_mist_band(world, canvas, state, band, y0 - 3.2 * t, 3.2 * t, 7 * time + 0.35 * world.cam_x * t, 0.28);
  draw_mist_band(world, canvas, state, band, y0 - 1.6 * t, 2.4 * t, 13 * time + 0.75 * world.cam_x * t, 0.2);
}

}  // namespace dori_world::world_game::draw
