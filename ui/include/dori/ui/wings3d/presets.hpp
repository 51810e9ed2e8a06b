#pragma once
// The built-in effects of some wing ids: which texels glow and how, the
// sprite layers their particles use and the style their rigs move in.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace dori_ui::wings3d {

struct FxLayer {
  std::uint32_t colour = 0;  // 0xRRGGBB
  std::uint32_t count = 0;   // particles per part
  std::uint8_t sprite = 0;   // the sprite number, mapped to an atlas cell by the viewer
  friend bool operator==(const FxLayer&, const FxLayer&) = default;
};

// The colour key that picks the glowing texels and the glow it gets.
struct FxTint {
  float hue = -1.0f;  // a fraction of a turn; negative for any hue
  float hue_range = 0.0f;
  float saturation_min = 0.0f;
  float saturation_max = 1.0f;
  float value_min = 0.0f;
  float value_max = 1.0f;
  std::uint32_t colour_a = 0;  // 0xRRGGBB
  std::uint32_t colour_b = 0;
  float strength = 0.0f;
  std::uint8_t pattern = 0;  // the motion pattern, 0 to 9
  friend bool operator==(const FxTint&, const FxTint&) = default;
};

struct WingFxPreset {
  std::vector<FxLayer> layers;
  std::optional<FxTint> tint;
  // Which vertices emit the layers' sprites: 0 every vertex, 1 those whose
  // tint mask exceeds one half, 2 those farther than 0.6 of the part's
  // largest distance from its origin.
  std::uint8_t emitter = 0;
  std::uint8_t rig_style = 0;
  friend bool operator==(const WingFxPreset&, const WingFxPreset&) = default;
};

// The preset of the id, compared byte for byte; nothing for other ids.
std::optional<WingFxPreset> wing_fx_preset(std::string_view wing_id);

}  // namespace dori_ui::wings3d
