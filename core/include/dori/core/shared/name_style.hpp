#pragma once
// The style of a player's name as other players see it: an animated colour
// effect with up to six colours, speed and direction, letter spacing, font,
// icon, letter toggles and where it shows; its one-line text form
// "1|{effect}|{speed}|{letters}|{colours}|{icon}|{where}" and the presets.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dori_core::shared::name_style {

enum class Effect : std::uint8_t {
  Solid,
  Gradient,
  Wave,
  Rainbow,
  Pulse,
  Shimmer,
  Neon,
  Sparkle,
  Fire,
  Aurora,
  Glitch,
  Chroma,
  Stripes,
  Scanner,
  Heartbeat,
  Strobe,
  Lava,
  Electric,
  Reveal,
  Matrix,
  Duo,
};

// "solid" ... "duo".
std::string_view effect_name(Effect effect);
// The effect of that exact name.
std::optional<Effect> effect_named(std::string_view name);

struct NameStyle {
  std::vector<std::uint32_t> colors;  // 0xRRGGBB, 1 to 6
  std::int32_t speed = 10;            // tenths of the normal speed, 1 to 40
  std::int32_t spacing = 5;           // 1 to 9, 5 is normal
  std::int32_t font = 0;              // 0 to 8
  std::int32_t icon = 0;              // 0 to 20
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool glow = false;
  bool reverse = false;
  bool in_chat = false;
  bool in_tab_list = false;
  bool above_head = false;
  Effect effect = Effect::Solid;
  bool operator==(const NameStyle&) const = default;
};

struct Preset {
  std::string name;
  NameStyle style;
};

// The style of a text form, normalised; none for any text outside the form
// (longer than 96 UTF-16 units included).
std::optional<NameStyle> parse(std::string_view text);
// The text form of the style as it is (not normalised first).
std::string to_text(const NameStyle& style);
// Speed and spacing held in range, a font or icon out of range as 0, no
// colours as white, at most six colours.
NameStyle normalised(NameStyle style);
// The 27 presets, "Dori" first.
const std::vector<Preset>& presets();
// The first preset's style.
NameStyle default_style();

}  // namespace dori_core::shared::name_style
