#pragma once
// The per-particle draws of the kinds from seraph on. draw_particle picks
// the kind's draw by the aura's kind; each gets the particle where the
// particle loop found it.

#include <cstdint>

#include "dori/ui/effects/aura/aura.hpp"
#include "dori/ui/effects/draw_list.hpp"
#include "effects/aura/shared_draw.hpp"

namespace dori_ui::effects::aura {

// One particle as the loop hands it over: its position as floats, its life
// fraction t = age / life and the look's size and colour.
struct ParticleAt {
  const Aura& aura;
  const AuraParticle& p;
  float look_size;
  std::int32_t color;
  float x, y, z;
  float t;
  DrawSink& sink;

  std::uint32_t pc(float mix, float hue) const { return particle_color(aura, color, mix, hue); }
  float fade(float rise, float fall) const { return fade_alpha(p, rise, fall); }
  float tw(float rate) const { return twinkle(p, rate); }
  void glow(std::uint32_t c, std::uint32_t style, float size, float alpha) const {
    sink.push_glow(c, style, x, y, z, size, alpha);
  }
  void sprite(std::uint32_t c, std::uint32_t style, float size, float alpha, float rotation) const {
    sink.push_sprite(c, style, x, y, z, size, alpha, rotation);
  }
  // A glow `back` seconds of travel behind the particle.
  void glow_behind(std::uint32_t c, std::uint32_t style, float back, float size, float alpha) const {
    sink.push_glow(c, style, x - back * p.vx, y - back * p.vy, z - back * p.vz, size, alpha);
  }
  // A line from the particle back along its motion, `back` seconds long.
  void streak(std::uint32_t c, float back, float width, float alpha) const {
    sink.push_line(c, x, y, z, x - back * p.vx, y - back * p.vy, z - back * p.vz, width, alpha);
  }
};

// sin(t x pi) in double, as a float: 0 at both ends of a life, 1 halfway.
float life_arc(float t);
// (1 - t) to the power, in double, as a float.
float fade_power(float t, float power);

void draw_seraph_particle(const ParticleAt& at);
void draw_sakura_particle(const ParticleAt& at);
void draw_galaxy_particle(const ParticleAt& at);
void draw_crystal_particle(const ParticleAt& at);
void draw_soul_particle(const ParticleAt& at);
void draw_butterfly_particle(const ParticleAt& at);
void draw_bass_particle(const ParticleAt& at);
void draw_firework_particle(const ParticleAt& at);
void draw_dragon_particle(const ParticleAt& at);
void draw_ribbon_particle(const ParticleAt& at);
void draw_raincloud_particle(const ParticleAt& at);

}  // namespace dori_ui::effects::aura
