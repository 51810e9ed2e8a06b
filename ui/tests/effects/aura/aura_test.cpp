// The aura record: names to kinds, creation, the generator's paths, the
// particle cap and the emission accumulator.

#include "dori/ui/effects/aura/aura.hpp"

#include <gtest/gtest.h>

#include "dori/core/data/auras.hpp"
#include "dori/ui/effects/aura.hpp"
#include "effects/aura/aura_fixture.hpp"

namespace dori_ui::effects::aura {
namespace {

using aura_test::put;
using aura_test::seeded;

// The lookup is an exact match: a capital letter, a trailing space, an added prefix or an empty
// name gives no kind at all, not a default one.
TEST(AuraRecord, NamesGiveTheirKindsExactly) {
  const struct {
    const char* name;
    std::optional<std::uint32_t> kind;
  } cases[] = {{"orbit", 0}, {"ember", 1}, {"koi", 23}, {"butterfly", 17}, {"isles", 36},
               {"Orbit", std::nullopt}, {"", std::nullopt}, {"orbit ", std::nullopt}, {"aura_orbit", std::nullopt}};
  // The quotes in the message make an empty name or a trailing space visible when a case fails.
  for (const auto& c : cases) EXPECT_EQ(effect_index(c.name), c.kind) << '"' << c.name << '"';
}

TEST(AuraRecord, PalettesAreTheKindsTwoColours) {
  const struct {
    AuraKind kind;
    std::int32_t a, b;
  } cases[] = {{0, 0x7CC8FF, 0xB47CFF}, {2, 0xDFF4FF, 0x7CC8FF}, {23, 0xFF7A2E, 0xFFF4EA}, {36, 0x6CC24A, 0x3F9E3A}};
  for (const auto& c : cases) {
    const java::IntArray p = palette(c.kind);
    ASSERT_EQ(p.length(), 2u);
    EXPECT_EQ(p[0], c.a) << int{c.kind};
    EXPECT_EQ(p[1], c.b) << int{c.kind};
  }
  // Both calls ask for the same kind, so the contents agree and the comparison can tell the
  // results apart only by identity. A caller may therefore change its palette without touching
  // another's.
  EXPECT_FALSE(palette(1) == palette(1)) << "a new array each time";
}

TEST(AuraRecord, ANewAuraStartsEmpty) {
  const AuraRef aura = Aura::create(18);
  EXPECT_EQ(aura->kind, 18);
  EXPECT_TRUE(aura->particles.empty());
  EXPECT_TRUE(aura->bolts.empty());
  EXPECT_TRUE(aura->spawn_queue.empty());
  EXPECT_EQ(aura->time, 0.0f);
  EXPECT_EQ(aura->spawned, 0);
  EXPECT_EQ(aura->mark_a, -1);
  EXPECT_EQ(aura->mark_b, -1);
  for (const float v : aura->emit_acc) EXPECT_EQ(v, 0.0f);
  for (const auto* band : {&aura->band_a, &aura->band_b, &aura->band_c}) {
    ASSERT_EQ(band->size(), 32u);
    for (const float v : *band) EXPECT_EQ(v, 0.0f);
  }
  // Empty and null are different states here: column_angle can be asked for its length from the
  // start, while column_head and column_seed must be tested with is_null before use.
  EXPECT_EQ(aura->column_angle.length(), 0u) << "an empty array";
  EXPECT_TRUE(aura->column_head.is_null()) << "made by the matrix kind when it first needs it";
  EXPECT_TRUE(aura->column_seed.is_null());
}

TEST(AuraRecord, CreationTakesTwoUniquifierValuesAndTwoAurasDiffer) {
  const std::uint64_t before = java::JavaRandom::peek_uniquifier();
  const AuraRef first = Aura::create(0);
  const AuraRef second = Aura::create(0);
  // Two auras at two values each move the uniquifier on by four steps. The count is exact, so it
  // holds only while nothing else in the process takes a value between the two peeks.
  EXPECT_EQ(java::JavaRandom::peek_uniquifier(), before + 4 * java::JavaRandom::kUniquifierStep);
  // Even within one nanosecond the uniquifier values differ.
  const std::uint64_t u = 12345;
  EXPECT_NE(EffectRandom::from_uniquifier(u, 99).seed(),
            EffectRandom::from_uniquifier(u + java::JavaRandom::kUniquifierStep, 99).seed());
  EXPECT_NE(first->rng.next_float(), second->rng.next_float());
}

TEST(AuraRecord, NextIntTakesTheRemainderPathUnlessTheBoundIsAPowerOfTwo) {
  for (const std::int64_t seed : {0LL, 7LL, -1LL, 42LL}) {
    for (const std::int32_t bound : {3, 6}) {
      EffectRandom r(seed);
      // A twin generator on the same seed exposes the raw 31 bits that next_int consumes, so the
      // expected value is worked out from the same draw.
      EffectRandom bits(seed);
      const std::int32_t raw = bits.next(31);
      if (raw - raw % bound + (bound - 1) < 0) continue;  // a rejected draw: drawn again
      EXPECT_EQ(r.next_int(bound), raw % bound) << seed << " " << bound;
    }
    EffectRandom r(seed);
    EffectRandom bits(seed);
    // A power of two takes the top bits instead of a remainder: raw 0x60000000 gives 4 *
    // 1610612736 >> 31 = 3, where the remainder by 4 would be 0. The product needs 64 bits, as
    // four times a 31-bit value overflows 32.
    EXPECT_EQ(r.next_int(4), static_cast<std::int32_t>((std::int64_t{4} * bits.next(31)) >> 31)) << seed;
  }
}

TEST(AuraRecord, TheListKeepsThe340NewestAndCountsEveryAddition) {
  const AuraRef aura = seeded(0, 7);
  ParticleRef second;
  for (int i = 0; i < 340; ++i) {
    const ParticleRef p = new_particle(*aura, i, 0, 0, 0, 1, 1);
    // Particle 1 is remembered because it must become the front once the 341st addition pushes out
    // particle 0.
    if (i == 1) second = p;
  }
  ASSERT_EQ(aura->particles.size(), 340u);
  const ParticleRef last = new_particle(*aura, 340, 1, 2, 3, 4, 5);
  ASSERT_EQ(aura->particles.size(), 340u);
  EXPECT_EQ(aura->particles.front(), second) << "the oldest went";
  EXPECT_EQ(aura->particles.back(), last);
  // The counter includes particles already pushed out, so it runs ahead of the list's size of 340.
  EXPECT_EQ(aura->spawned, 341);
  EXPECT_EQ(last->variant, 340);
  EXPECT_EQ(last->y, 2.0);
  EXPECT_EQ(last->life, 4.0f);
  EXPECT_EQ(last->size, 5.0f);
  EffectRandom replay(7);
  // Skips the 340 phases drawn while filling the list, so the next float is the one the last
  // particle got. A further draw inside new_particle would shift the sequence and fail the check
  // below.
  for (int i = 0; i < 340; ++i) (void)replay.next_float();
  EXPECT_EQ(last->phase, replay.next_float()) << "one draw per particle, for its phase";
}

TEST(AuraRecord, EmitCountCarriesTheFraction) {
  const AuraRef aura = seeded(0, 1);
  std::vector<std::int32_t> counts;
  // Each call adds 0.05 * 6 = 0.3 to slot 1: the carry runs 0.3, 0.6, 0.9, then 1.2, which emits
  // one and leaves 0.2.
  for (int i = 0; i < 4; ++i) counts.push_back(emit_count(*aura, 1, 0.05f, 6.0f));
  EXPECT_EQ(counts, (std::vector<std::int32_t>{0, 0, 0, 1}));
  EXPECT_NEAR(aura->emit_acc[1], 0.2f, 1e-5);
  EXPECT_EQ(aura->emit_acc[0], 0.0f) << "each slot its own";
  float carry = 0;
  EXPECT_EQ(take_whole(carry, 1, std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(take_whole(carry, 1, 5), 0) << "a NaN carry stays NaN";
  // The assignment resets the carry, still NaN from the calls above, and passes the same variable
  // on by reference. The huge amount then saturates at the largest int instead of wrapping.
  EXPECT_EQ(take_whole(carry = 0, 1, 1e30f), std::numeric_limits<std::int32_t>::max());
}

TEST(AuraRecord, HashValuesAreFixedAndInRange) {
  for (std::uint32_t n : {0u, 1u, 2u, 0xFFFFFFFFu, 123456789u}) {
    const float v = hash01(n);
    EXPECT_GE(v, 0.0f);
    EXPECT_LT(v, 1.0f);
  }
  EXPECT_EQ(hash01(0), 0.0f);
  // n = 1: v = 0x85EBCA6B; (v & 0xFFFFFF) ^ (v >> 13) = 0xEBCA6B ^ 0x42F5E.
  EXPECT_EQ(hash01(1), static_cast<float>(0xEBCA6Bu ^ 0x42F5Eu) * 0x1.0p-24f);
  EXPECT_EQ(fixed_value(3, 2), hash01(3u * 0x27D4EB2Du + 2u * 0x165667B1u));
  // The two arguments have different multipliers, so swapping them gives another value.
  EXPECT_NE(fixed_value(3, 2), fixed_value(2, 3));
}

TEST(AuraRecord, ALookColourWithoutAColouringDrawsWithThePalette) {
  const struct {
    // 0, 7 and 10 pass unchanged, as does 0x1123456, which has bit 24 set. 11, 0x0F0000 without
    // that bit and 0x2000000 with bit 25 instead all fall back to 0.
    std::int32_t saved, used;
  } cases[] = {{0, 0}, {7, 7}, {10, 10}, {11, 0}, {0x0F0000, 0}, {0x2000000, 0}, {0x1123456, 0x1123456}};
  for (const auto& c : cases) {
    dori_core::data::auras::AuraLook look;
    look.color = c.saved;
    look.size = 1.2f;
    const Settings s = aura_fx::settings_of(look);
    EXPECT_EQ(s.color, c.used) << c.saved;
    EXPECT_EQ(s.size, 1.2f);
  }
  // A hand-edited choice of 11 draws the orbit like the palette does.
  dori_core::data::auras::AuraLook odd;
  odd.color = 11;
  const AuraRef aura = seeded(kOrbit, 1);
  EXPECT_EQ(aura_test::drawn(*aura, aura_fx::settings_of(odd)).glows[0].color,
            aura_test::drawn(*aura, aura_test::look_of(1)).glows[0].color);
}

TEST(AuraRecord, SnapshotKeepsItsParticlesWhileTheListChanges) {
  const AuraRef aura = seeded(0, 1);
  const ParticleRef p = put(*aura, 0, 0, 0, 0, 0, 1);
  const ParticleList copy = snapshot(aura->particles);
  aura->particles.clear();
  ASSERT_EQ(copy.size(), 1u);
  EXPECT_EQ(copy[0], p);
  // The two owners are p and the copy, since clearing the list dropped its own. The snapshot
  // shares the particles and copies only the list, so a change to a particle shows through it.
  EXPECT_EQ(p.use_count(), 2);
}

}  // namespace
}  // namespace dori_ui::effects::aura
