#pragma once
// What every arcade game gets besides its own record: the screen
// transition, the scene palette with the backdrop's caches, the particles,
// the panel requests, the audio, the player's sprites, shake and flash, a
// generator and the delayed save. One per arcade, UI thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dori/canvas/color.hpp"
#include "dori/canvas/context.hpp"
#include "dori/canvas/image/skin.hpp"
#include "dori/world/audio/audio.hpp"
#include "dori/world/java.hpp"

namespace dori_world::shared {

using Colour = dori_canvas::color::Color;
// The player's pictures: shared, never changed once cut.
using SpriteSet = std::shared_ptr<const dori_canvas::image::SkinParts>;

struct Star {
  double x = 0;
  double y = 0;
  double size = 1;
  double phase = 0;
};

// The scene colours (tone1 the sky tint, tone2 the sky, tone3 the accent)
// with the backdrop colours made from them, and the backdrop's caches.
struct Palette {
  Colour tone1;
  Colour tone2;
  Colour tone3;
  std::array<Colour, 3> hill_colors{};  // far, middle, near
  Colour mist_color;
  double tree_density = 1;  // trees need more than 0.05
  std::vector<Star> stars;
  double stars_width = 0;
  std::optional<dori_canvas::context::LinearGradient> sky_gradient;
  double sky_height = 0;
  // The sky filled once at a size, kept with its gradient; whether every
  // pixel of it is opaque.
  dori_canvas::gfx::Image sky_picture;
  bool sky_opaque = false;
  // The moon's glow filled once for a moon size, put down at the moon's
  // whole-pixel place.
  dori_canvas::gfx::Image moon_glow;
  double moon_glow_size = 0;
};

// A short-lived square: pixels, pixels a second, seconds.
struct Particle {
  Colour colour;
  double x = 0;
  double y = 0;
  double vx = 0;
  double vy = 0;
  double size = 0;
  double life = 0;
  double gravity = 0;
};

// The producers stop appending above this many.
inline constexpr std::size_t kParticleRoom = 400;

struct Shared {
  // Colours packed 0xAARRGGBB (the alpha is not used); a silent arcade
  // never starts its sound.
  Shared(std::uint32_t background, std::uint32_t accent_start, bool silent);

  // The action at the transition's midpoint: -1 none, 0 enter dungeon
  // `target`, 1 back to the overworld, 2 switch to game `target`.
  std::int64_t transition = -1;
  std::uint64_t target = 0;
  std::optional<std::string> title;  // none: the active game's name
  double progress = -1;              // -1 none, else 0 to 2 with the midpoint at 1
  std::uint64_t pattern = 0;
  bool reveal = false;  // the game stays hidden until the midpoint
  Palette palette;
  std::vector<Particle> particles;
  std::vector<std::uint8_t> requests;  // panels asked for: 0 trader, else inventory
  audio::Audio audio;
  SpriteSet skin;
  double shake = 0;  // pixels, falls by 30 a second
  double flash = 0;  // falls by 2.5 a second
  java::SplittableRandom rng;
  double save_in = -1;  // seconds to the delayed save, -1 none
  std::optional<Colour> flash_color;
  bool active = false;
};

// A packed 0xAARRGGBB colour with its alpha taken as 1.
Colour unpack(std::uint32_t packed);
// Round half up: floor(v + 0.5).
double round_half_up(double v);
float clamp01(double v);
// a moved t of the way toward b, each of r, g and b clamped; opaque.
Colour toward(const Colour& a, const Colour& b, double t);
// r, g and b times k, clamped; opaque.
Colour scaled(const Colour& c, double k);

// `count` particles from (x, y): each draws an angle, a speed, a size and
// a life from the shared generator, and is kept only while the list holds
// 400 or fewer. Gravity above 0 also throws them up by 80.
void spawn_particles(Shared& shared, Colour colour, std::int32_t count, double x, double y, double gravity);

// The sprites of the built-in default skin, classic arms, made once per
// thread.
SpriteSet default_skin();

}  // namespace dori_world::shared
