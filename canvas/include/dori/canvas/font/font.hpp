#pragma once
// Fonts by family, size and boldness, found through fontconfig and read
// with FreeType; embedded font files registered by family. Text is not
// shaped: one glyph per character, advances straight from the font.
//
// Typefaces belong to the thread that resolved them (each thread has its
// own FreeType library); the same font file is the same Typeface there.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

typedef struct _cairo cairo_t;

namespace dori_canvas::font {

namespace detail {
class Face;
}

// The style asked of the system: a weight, normal width, upright or italic.
struct Style {
  int weight = 400;
  bool italic = false;
};

class Typeface {
 public:
  Typeface() = default;
  explicit Typeface(std::shared_ptr<detail::Face> face) : face_(std::move(face)) {}

  explicit operator bool() const { return face_ != nullptr; }
  // The same font file and face on this thread.
  friend bool operator==(const Typeface&, const Typeface&) = default;

  // The family name the font file gives itself.
  std::string family() const;
  // 0 when the font has no glyph for the character.
  std::uint16_t glyph(char32_t character) const;
  // Linear (unhinted) advance at a size in pixels.
  double advance(std::uint16_t glyph, double size) const;
  // The bytes of an OpenType table (a tag such as 'hmtx'); empty when the
  // font has none.
  std::vector<std::uint8_t> table(std::uint32_t tag) const;
  detail::Face* face() const { return face_.get(); }

 private:
  std::shared_ptr<detail::Face> face_;
};

// At a given size, in pixels. Offsets are from the baseline, down positive.
struct Metrics {
  double ascent = 0;   // above the baseline, positive
  double descent = 0;  // below the baseline, positive
  double leading = 0;
  double underline_offset = 0;  // top of the underline
  double underline_thickness = 0;
  double strikeout_offset = 0;  // top of the strikeout bar (negative: above)
  double strikeout_thickness = 0;
};

struct PlacedGlyph {
  std::uint16_t id = 0;
  float x = 0;  // from the run's origin
};

// A typeface at a size: anti-aliased, unhinted, fractional positions.
// Without a typeface it measures 0 and draws nothing.
struct SizedFont {
  Typeface typeface;
  float size = 12.0f;

  Metrics metrics() const;
  // The sum of the characters' advances.
  double measure(std::string_view utf8) const;
  // Fills the glyph outlines at (x + glyph x, y) with the current source
  // of `cr`; replaces and consumes the current path.
  void draw_glyphs(cairo_t* cr, std::span<const PlacedGlyph> glyphs, double x, double y) const;
  // Strokes the glyph outlines, placed as draw_glyphs places them, with
  // the current source of `cr`.
  void stroke_glyphs(cairo_t* cr, std::span<const PlacedGlyph> glyphs, double x, double y, double line_width) const;
  // Draws the text on the baseline y from x; returns its advance.
  double draw_text(cairo_t* cr, std::string_view utf8, double x, double y) const;

 private:
  // The glyph outlines as the current path of `cr`.
  void glyph_path(cairo_t* cr, std::span<const PlacedGlyph> glyphs, double x, double y) const;
};

// A piece of a text and the font that draws it; pieces start and end on
// character boundaries.
struct Run {
  SizedFont font;
  std::size_t offset = 0;
  std::size_t length = 0;
};

// A font description. "System" is the system's sans-serif family.
struct Font {
  std::string family = "System";
  double size = 13.0;
  bool bold = false;

  // Runs in text order covering the whole text: characters the primary
  // font lacks go to a fallback font that has them.
  std::vector<Run> runs(std::string_view utf8) const;
  // The sum of the runs' advances.
  double measure(std::string_view utf8) const;
  // Draws the runs one after the other on the baseline y; returns the
  // advance.
  double draw(cairo_t* cr, std::string_view utf8, double x, double y) const;
};

// The primary font of a description: a registered file, a system family,
// "sans-serif", at last the face the launcher ships (DejaVu Sans, read
// without fontconfig). Cached per thread, answers once resolved included.
SizedFont resolve_typeface(const Font& font);

// The system font of that family and style; none when the system has no
// such family (its substitutes do not count, except for generic names such
// as "sans-serif" or "monospace"). A NUL in the name stops the program.
std::optional<Typeface> match_typeface(std::string_view family, Style style);

// The system font of that style that has the character, else the face the
// launcher ships when it has it; none when neither has it.
std::optional<Typeface> match_character(char32_t character, Style style);

// A typeface read from font file bytes (TrueType, OpenType, WOFF2); none
// when they are not a scalable font. `open_memory` keeps the bytes alive;
// `open_static` reads bytes that live as long as the program.
std::optional<Typeface> open_memory(std::shared_ptr<const std::vector<std::uint8_t>> bytes);
std::optional<Typeface> open_static(std::span<const std::uint8_t> bytes);

// Registers the bytes of a TrueType or OpenType file under (family, bold)
// for the whole process; replaces an earlier registration. Clears only the
// calling thread's resolved fonts.
void register_font(std::string_view family, bool bold, std::span<const std::uint8_t> data);
// The same for bytes that live as long as the program (embedded in it):
// read where they are, never copied, so a family nobody draws with holds
// no memory.
void register_static_font(std::string_view family, bool bold, std::span<const std::uint8_t> data);

}  // namespace dori_canvas::font
