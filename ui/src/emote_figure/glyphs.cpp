// Where an event's particles start and what they look like.

#include <cmath>

#include "dori/canvas/font/look_up.hpp"
#include "dori/guards.hpp"
#include "dori/ui/emote_figure/model.hpp"
#include "dori/ui/text/font.hpp"
#include "dori/ui/ui_random.hpp"

namespace dori_ui::emote_figure {

namespace {

// Part numbers of a Pose; a part's values start at six times its number, as the feet anchor reads
// them.
constexpr std::size_t kHead = 0, kBody = 1, kRightArm = 2, kLeftArm = 3, kRightLeg = 4, kLeftLeg = 5;

struct ShapeGlyph {
  std::string_view shape;
  std::string_view glyph;
};

constexpr ShapeGlyph kShapes[] = {
    {"z", "Z"},          {"heart", "\u2764"},  {"bat", "\u1d25"},         {"notes", "\u266b"},
    {"note", "\u266a"},  {"smoke", "\u25cf"},  {"glow", "\u25cf"},        {"ghost", "\u2601"},
    {"drop", "\u2022"},  {"flame", "\u25b2"},  {"bolt", "\u26a1"},        {"skull", "\u2620"},
    {"ring", "\u25cb"},  {"anger", "\u2716"},  {"star", "\u2727"},        {"candy", "\u271a"},
    {"square", "\u25a0"}, {"bubble", "\u25cb"}, {"sparkle", "\u2726"},     {"snowflake", "\u2744"},
};

// The byte length of the UTF-8 sequence that starts with `lead` (1 for a
// stray byte); four bytes encode a character beyond the first 65536.
std::size_t sequence_length(unsigned char lead) {
  if (lead >= 0xf0 && lead < 0xf8) return 4;
  if (lead >= 0xe0) return 3;
  if (lead >= 0xc0) return 2;
  return 1;
}

// Needs a non-empty text, since it reads the first byte. The min keeps a sequence cut short at the
// end within the text.
std::string_view first_character(std::string_view text) {
  return text.substr(0, std::min(text.size(), sequence_length(static_cast<unsigned char>(text[0]))));
}

// A bright colour of a random hue: saturation 0.6, value 1.
Color random_hue() {
  double h = std::fmod(ui_random() * 360, 360);
  h = std::fmod(h + 360, 360);
  // Each sixth of the circle has its row in rgb. Hue 90 gives i 1 and f 0.5, so q is 0.7 and the
  // colour {0.7, 1, 0.4}.
  const int i = static_cast<int>(std::floor(h / 60)) % 6;
  const double f = h / 60 - std::floor(h / 60);
  const double p = 0.4, q = 1 - 0.6 * f, u = 1 - 0.6 * (1 - f);
  const std::array<std::array<double, 3>, 6> rgb{{{1, u, p}, {q, 1, p}, {p, 1, u}, {p, q, 1}, {u, p, 1}, {1, p, q}}};
  return {static_cast<float>(rgb[i][0]), static_cast<float>(rgb[i][1]), static_cast<float>(rgb[i][2]), 1.0f};
}

}  // namespace

// The result may be a view into at, so the caller's string must outlive it. Names not listed pass
// through, and anchor_point treats unknown ones as the chest.
std::string_view anchor_name(std::string_view at) {
  if (at.starts_with('@')) return "chest";
  if (at == "front" || at == "ground") return "feet";
  if (at == "above") return "head";
  return at;
}

Point3 anchor_point(std::string_view name, const Pose& pose) {
  if (name == "rhand") return place(pose, kRightArm, {-1, 10, 0});
  if (name == "lhand") return place(pose, kLeftArm, {1, 10, 0});
  if (name == "head") return place(pose, kHead, {0, -10, 0});
  if (name == "feet") {
    // Midway between the legs' first and third pose values, at a fixed height of 23, so a raised
    // leg doesn't lift the spot.
    return {(pose[kRightLeg * 6] + pose[kLeftLeg * 6]) / 2.0, 23, (pose[kRightLeg * 6 + 2] + pose[kLeftLeg * 6 + 2]) / 2.0};
  }
  if (name == "ring") return place(pose, kBody, {0, 10, 0});
  return place(pose, kBody, {0, 4, 0});
}

// Tries four sources in order: the table, the shape itself if it is one character, the first
// character of the text, then the star. fire_events and the font lookup both rely on this choice,
// so the fonts asked for match the glyphs drawn.
std::string event_glyph_text(const dori_core::data::emotes::FxEvent& event) {
  std::string glyph;
  for (const ShapeGlyph& known : kShapes) {
    if (known.shape == event.shape) glyph = known.glyph;
  }
  const std::string_view shape = event.shape;
  if (glyph.empty() && !shape.empty()) {
    // One UTF-16 unit: a single character of up to three UTF-8 bytes.
    const std::size_t length = sequence_length(static_cast<unsigned char>(shape[0]));
    // "ab" has a first sequence of 1 byte but a size of 2, so it is no single character and the
    // text is tried next.
    if (length == shape.size() && length < 4) glyph = shape;
  }
  if (glyph.empty() && event.text && !event.text->empty()) glyph = first_character(*event.text);
  if (glyph.empty()) glyph = "\u2727";
  return glyph;
}

std::pair<std::string, Color> event_glyph(const dori_core::data::emotes::FxEvent& event) {
  std::string glyph = event_glyph_text(event);
  // A missing colour counts as rainbow, and each call then picks a new hue.
  if (!event.color || *event.color == "rainbow") return {std::move(glyph), random_hue()};
  return {std::move(glyph), Color::web(*event.color, 1)};
}

void look_up_glyph_fonts(const dori_core::data::emotes::Emote& emote) {
  // The glyphs are drawn in the fallback fonts of the regular weight.
  const dori_canvas::font::Style drawn{};
  for (const dori_core::data::emotes::FxEvent& event : emote.events) {
    const std::string glyph = event_glyph_text(event);
    // fill_slot may run on the UI thread or on a loader's; the UI thread takes the variant that
    // looks up behind, others do the lookup directly.
    if (dori::thread::on_ui_thread()) {
      text::look_up_fonts_behind(glyph, drawn);
    } else {
      dori_canvas::font::look_up_characters(glyph, drawn);
    }
  }
}

}  // namespace dori_ui::emote_figure
