#pragma once
// The painter of a name preview's frames: every letter of a name in the
// colour its style's effect gives it at that moment, with a drop shadow or
// a glow, faux bold, italic skew and underline, an icon in front. The
// colours depend only on the style, the time since the preview was made,
// the text and the letter's index; the random-looking parts are hashes of
// integer steps, so the same moment always looks the same.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/canvas/context.hpp"
#include "dori/core/shared/name_style.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::locker::effects {

using dori_core::shared::name_style::NameStyle;

// floor(x) as a signed 64-bit integer: NaN gives 0, values beyond the
// range the nearest end.
std::int64_t step(double x);
// A fraction in [0, 1) from an integer step and the constant of the stream
// it serves; wrapping 64-bit arithmetic.
double hash(std::uint64_t k, std::uint64_t c);
// Smoothed value noise over a letter coordinate and a time coordinate, in
// [0, 1); at integer corners the corner's hash.
double value_noise(double x, double time);

// The constants of the hash streams, one per purpose.
namespace stream {
inline constexpr std::uint64_t kElectricFlashChance = 0xB4DCBE3EEB334149ULL;
inline constexpr std::uint64_t kElectricFlashPosition = 0x30EE6ACD9890A39FULL;
inline constexpr std::uint64_t kNeonNameDim = 0x3B69F3FBCA42480FULL;
inline constexpr std::uint64_t kGlitchBurst = 0xB23DDBF35EC6D82DULL;
inline constexpr std::uint64_t kNeonLetterDim = 0x3E08D64756AEB12BULL;
inline constexpr std::uint64_t kSparkleOffset = 0x38CB11B03DD5DEF3ULL;
inline constexpr std::uint64_t kSparkleTwinkle = 0xBCB9652190787C9DULL;
inline constexpr std::uint64_t kGlitchColour = 0xBA1A82D6040C1381ULL;
inline constexpr std::uint64_t kGlitchSwap = 0xB77BA08A779FAA65ULL;
inline constexpr std::uint64_t kMatrixOffset = 0xAD00175C45EE05F5ULL;
inline constexpr std::uint64_t kValueNoise = 0xBF58476D1CE4E5B9ULL;
}  // namespace stream

// What every letter of one frame shares, worked out once per frame.
struct FrameValues {
  double t = 0;       // seconds since the preview was made
  double phase = 0;   // speed x t / 10
  double spread = 1;  // 1.35 ^ (spread - 5)
  std::size_t n = 0;  // characters drawn, the icon and its space included
  std::uint32_t last = 0xFFFFFF;  // the last colour, white with only one
  double neon_dim = 1;
  std::uint64_t neon_step = 0;
  bool glitch_burst = false;
  std::uint64_t glitch_colour_step = 0;
  std::uint64_t glitch_swap_step = 0;
  std::uint64_t glitch_glyph_step = 0;
  bool electric_flash = false;
  double electric_at = 0;
  double scanner_at = 0;
  double heartbeat = 0;
  std::uint32_t strobe = 0;
  double reveal_sweep = 0;
};

FrameValues frame_values(const NameStyle& style, double t, std::size_t n);
// Letter i's colour, 0xRRGGBB.
std::uint32_t letter_color(const NameStyle& style, const FrameValues& frame, std::size_t i);
// The glitch glyph (0 to 15) letter i shows instead of itself, if any.
std::optional<std::size_t> glitch_glyph(const NameStyle& style, const FrameValues& frame, std::size_t i);
// "#$%&@!?*+=<>/\|~".
std::string_view glitch_glyphs();
// The icon's character (1 to 20); empty for none.
std::string_view icon_glyph(std::int32_t icon);
// The text as drawn: the icon, a space and the text, or the text alone.
std::string drawn_text(const NameStyle& style, std::string_view text);
// The font family of a font index: "dori-ns-1" to "dori-ns-7", else "System".
std::string_view font_family(std::int32_t font);
// The colours of the drawn text's letters at t seconds.
std::vector<std::uint32_t> letter_colors(const NameStyle& style, std::string_view text, double t);

using StyleSource = std::shared_ptr<const std::function<std::optional<NameStyle>()>>;

// One preview: what it draws, where and since when. Its frames run on the
// Ui's clock, so that a fixed clock holds them as one still frame.
struct Preview {
  Preview(const dori_ui::ui::Ui& ui, std::string text, StyleSource style, dori_ui::node::NodeId node, double width,
          double font_size);

  std::string text;
  // The Ui's clock at its making (ms).
  std::uint64_t start_ms = 0;
  StyleSource style;
  dori_canvas::context::Context canvas;
  dori_ui::node::NodeId node;
  double width = 0;
  double height = 0;  // ceil(1.6 x font size)
  double font_size = 0;
  // Taken for one frame; taking it twice is a programming error.
  bool painting = false;
  // The frame's text and its characters, kept for the next frame.
  std::string drawn;
  std::vector<std::string_view> characters;
  // The filters of the letters' layers, kept while the font size stays, so
  // a warm frame builds none: the drop shadow, and the glow that takes each
  // letter's colour in turn.
  double filters_size = 0;
  dori_canvas::gfx::FilterPtr shadow;
  std::optional<dori_canvas::gfx::ShadowGraph> glow;
};

// Paints the frame at the Ui's clock now_ms into the preview's canvas and
// hands the picture to its Canvas node, at the scale of the node's window.
// A time before the preview's start is its start.
void render(Preview& preview, dori_ui::ui::Ui& ui, std::uint64_t now_ms);
// The frame at the Ui's clock now.
void render(Preview& preview, dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::screens::locker::effects
