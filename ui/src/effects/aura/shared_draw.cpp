// What the later kinds share in their draws: the firework colours, and the
// entries through which kinds 12 to 36 draw their particles and kinds 29
// to 36 their shapes. Those kinds are still to come, and draw nothing yet.

#include "dori/ui/effects/aura/aura.hpp"
#include "dori/ui/effects/kill.hpp"

namespace dori_ui::effects::aura {

namespace {

constexpr std::uint32_t kPartyColors[] = {0xFF4D6D, 0xFFD84D, 0x5CFFB0, 0x6FA8FF, 0xD86CFF, 0xFF8A3D};

}  // namespace

std::uint32_t random_particle_color(Aura& aura, std::int32_t color) {
  if (color == aura_fx::kCyclingHue)
    return static_cast<std::uint32_t>(kill::hue_color(aura.rng.next_float() * 6.0f, 0.7f, 0.3f));
  if (color == 0) return kPartyColors[aura.rng.next_int(6)];
  const float mix = aura.rng.next_float();
  return particle_color(aura, color, mix, 0.0f);
}

void draw_particle(const Aura&, const AuraParticle&, float, std::int32_t, float, float, float, float, DrawSink&) {}

void base_draw(const Aura&, std::int32_t, DrawSink&, float) {}

}  // namespace dori_ui::effects::aura
