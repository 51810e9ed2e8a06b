#pragma once
// For the aura tests: an aura whose generator a test seeds, hand-made
// particles, and a sink that keeps every push as it came (nothing dropped,
// nothing projected).

#include <cstdint>
#include <vector>

#include "dori/ui/effects/aura/aura.hpp"
#include "dori/ui/effects/draw_list.hpp"

namespace aura_test {

using dori_ui::effects::EffectRandom;
using dori_ui::effects::Settings;
using dori_ui::effects::aura::Aura;
using dori_ui::effects::aura::AuraKind;
using dori_ui::effects::aura::AuraParticle;
using dori_ui::effects::aura::AuraRef;
using dori_ui::effects::aura::ParticleRef;

inline constexpr float kFrame = 0.033333335f;  // 1/30 s

inline AuraRef seeded(AuraKind kind, std::int64_t seed) {
  AuraRef aura = Aura::create(kind);
  aura->rng = EffectRandom(seed);
  return aura;
}

// A particle put straight into the list, its phase left as given.
inline ParticleRef put(Aura& aura, std::int32_t variant, double x, double y, double z, float age, float life,
                       float phase = 0.5f) {
  ParticleRef p = dori_ui::effects::aura::particle_of(variant, x, y, z, life, 0.1f);
  p->age = age;
  p->phase = phase;
  aura.particles.push_back(p);
  return p;
}

inline Settings look_of(float density, std::int32_t color = 0) { return Settings{1.0f, 1.0f, density, color}; }

struct Push {
  std::uint32_t color = 0;
  std::uint32_t style = 0;
  float x = 0, y = 0, z = 0;
  float size = 0;
  float alpha = 0;
};

// Keeps the glows; any other push is counted apart.
class RecordingSink final : public dori_ui::effects::DrawSink {
 public:
  std::vector<Push> glows;
  int others = 0;

  void push_glow(std::uint32_t color, std::uint32_t style, float x, float y, float z, float size,
                 float alpha) override {
    glows.push_back({color, style, x, y, z, size, alpha});
  }
  void push_line(std::uint32_t, float, float, float, float, float, float, float, float) override { ++others; }
  void push_glyph(std::int32_t, std::uint32_t, float, float, float, float, float, float, float, float) override {
    ++others;
  }
  void push_sprite(std::uint32_t, std::uint32_t, float, float, float, float, float, float) override { ++others; }
  void push_quad(const dori_ui::effects::java::FloatArray&, std::uint32_t, std::uint32_t, float) override {
    ++others;
  }
};

inline RecordingSink drawn(const Aura& aura, const Settings& look) {
  RecordingSink sink;
  aura.draw(look, sink);
  return sink;
}

}  // namespace aura_test
