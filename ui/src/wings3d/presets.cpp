/*
 * Looks up the fixed effect settings of a wing by its id in a table built at compile time. A match
 * is copied into a fresh preset: the used layers, the glow converted from degrees to fractions of
 * a turn, and two small style numbers. An unknown id gives no preset.
 */
#include "dori/ui/wings3d/presets.hpp"

#include <algorithm>
#include <array>

namespace dori_ui::wings3d {

namespace {

constexpr float kAnyHue = -1.0f;

// Hues and ranges in degrees; a hue of kAnyHue takes any hue.
struct Glow {
  // Rows fill these fields by position and most neighbours are floats, so a changed field order
  // would still compile while giving the numbers a new meaning.
  float hue_degrees;
  float range_degrees;
  float saturation_min, saturation_max;
  float value_min, value_max;
  std::uint32_t colour_a, colour_b;
  float strength;
  std::uint8_t pattern;
};

struct Row {
  std::string_view id;
  // The array has two places whatever the row uses. layer_count tells how many are filled and must
  // not exceed 2, since it bounds the copy in wing_fx_preset.
  std::array<FxLayer, 2> layers;
  std::size_t layer_count;
  std::optional<Glow> glow;
  std::uint8_t emitter;
  std::uint8_t rig_style;
};

// The neon rows differ only in id and colour; the same colour serves as the layer's colour and as
// the glow's first one.
constexpr Glow neon_glow(std::uint32_t colour_a) { return {kAnyHue, 0, 0, 1, 0.15f, 1, colour_a, 0xffffff, 0.95f, 2}; }
constexpr Row neon(std::string_view id, std::uint32_t colour) {
  return {id, {{{colour, 6, 4}}}, 1, neon_glow(colour), 2, 3};
}

// The lookup compares whole ids and takes the first match, so each id should stand here once; the
// order of the rows has no other effect.
constexpr std::array kRows{
    neon("neon", 0xffffff),
    neon("neon_white", 0xffffff),
    neon("neon_red", 0xff4040),
    neon("neon_purple", 0xb45aff),
    neon("neon_cyan", 0x40f0ff),
    neon("neon_pink", 0xff5ac8),
    Row{"katana", {{{0xffffff, 3, 4}}}, 1, std::nullopt, 2, 3},
    Row{"cobweb", {{{0xff7a20, 10, 0}}}, 1, Glow{22, 20, 0.55f, 1, 0.45f, 1, 0xffb040, 0xff3a00, 0.9f, 4}, 1, 2},
    Row{"wraith", {}, 0, Glow{275, 40, 0.3f, 1, 0.45f, 1, 0xd49bff, 0x9b4dff, 0.6f, 1}, 2, 6},
    Row{"nebula", {{{0xe0d0ff, 10, 5}}}, 1, Glow{kAnyHue, 0, 0, 1, 0, 1, 0xa060ff, 0x4a8cff, 0.55f, 5}, 0, 4},
    Row{"raven", {{{0x1a1a24, 4, 3}}}, 1, Glow{kAnyHue, 0, 0, 1, 0, 0.45f, 0x3a7bff, 0x9a4bff, 0.7f, 3}, 0, 2},
    Row{"frost", {{{0xffffff, 14, 2}, {0xc8f0ff, 6, 5}}}, 2,
        Glow{195, 30, 0.15f, 1, 0.6f, 1, 0xe0f8ff, 0x8fe4ff, 0.85f, 8}, 0, 4},
    Row{"ice_star", {{{0xd8f4ff, 12, 5}, {0xffffff, 6, 2}}}, 2,
        Glow{kAnyHue, 0, 0, 0.35f, 0.78f, 1, 0xe6f8ff, 0xa8e6ff, 0.8f, 8}, 0, 4},
    Row{"phoenix", {{{0xff9a30, 14, 0}, {0xffb040, 8, 1}}}, 2,
        Glow{28, 34, 0.5f, 1, 0.45f, 1, 0xffd848, 0xff3a0a, 0.85f, 0}, 1, 1},
    Row{"angelic", {{{0xffffff, 5, 3}, {0xffe38a, 8, 5}}}, 2,
        Glow{47, 14, 0.35f, 1, 0.5f, 1, 0xffe9a0, 0xffffff, 0.9f, 9}, 0, 2},
    Row{"candycane", {{{0xffffff, 12, 2}}}, 1, Glow{48, 22, 0.5f, 1, 0.6f, 1, 0xffe060, 0xff3030, 0.95f, 6}, 0, 2},
    Row{"snowdrift", {{{0xffffff, 18, 2}, {0xe0f6ff, 6, 5}}}, 2,
        Glow{kAnyHue, 0, 0, 0.25f, 0.82f, 1, 0xffffff, 0xcfefff, 0.8f, 8}, 0, 2},
    Row{"shadowfang", {}, 0, Glow{280, 30, 0.35f, 1, 0.35f, 1, 0xc070ff, 0x8030ff, 0.9f, 1}, 1, 5},
    Row{"bonedragon", {}, 0, Glow{105, 40, 0.3f, 1, 0.35f, 1, 0x9cff6a, 0x3aff40, 0.9f, 1}, 1, 5},
    Row{"scifi_circuit", {{{0x5cf4ff, 5, 4}}}, 1, Glow{188, 26, 0.35f, 1, 0.4f, 1, 0x5cf4ff, 0xffffff, 0.95f, 7}, 1, 3},
};

FxTint tint_of(const Glow& g) {
  FxTint t;
  // Hue and range become fractions of a full turn: the frost row's 195 and 30 degrees give about
  // 0.542 and 0.083. The any-hue mark is passed on as -1 rather than divided, which would leave
  // -0.0028.
  t.hue = g.hue_degrees < 0 ? kAnyHue : g.hue_degrees / 360.0f;
  t.hue_range = g.range_degrees / 360.0f;
  t.saturation_min = g.saturation_min;
  t.saturation_max = g.saturation_max;
  t.value_min = g.value_min;
  t.value_max = g.value_max;
  t.colour_a = g.colour_a;
  t.colour_b = g.colour_b;
  t.strength = g.strength;
  t.pattern = g.pattern;
  return t;
}

}  // namespace

std::optional<WingFxPreset> wing_fx_preset(std::string_view wing_id) {
  const auto row = std::find_if(kRows.begin(), kRows.end(), [&](const Row& r) { return r.id == wing_id; });
  if (row == kRows.end()) return std::nullopt;
  WingFxPreset preset;
  // Copies just the filled layers; a count of 0, as for wraith, leaves the list empty.
  preset.layers.assign(row->layers.begin(), row->layers.begin() + static_cast<std::ptrdiff_t>(row->layer_count));
  // A row without a glow, such as katana, leaves the tint as a new preset has it.
  if (row->glow) preset.tint = tint_of(*row->glow);
  preset.emitter = row->emitter;
  preset.rig_style = row->rig_style;
  return preset;
}

}  // namespace dori_ui::wings3d
