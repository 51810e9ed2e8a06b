#pragma once
// Text laid out in a font: one glyph per character (no shaping), lines
// split at line feeds and wrapped at a width, with the metrics that
// measuring, painting, caret placement and hit testing share. Also cuts a
// line down to a width with an ellipsis.
//
// Line i has its top at i * (line_advance + line_spacing) and its baseline
// ascent below that; a line is aligned in a box by its visible width.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dori/ui/css/values.hpp"
#include "dori/ui/text/font.hpp"
#include "dori/ui/text/overrun.hpp"

namespace dori_ui::text {

struct Glyph {
  std::uint64_t offset = 0;  // byte offset of its character in the whole text
  float x = 0;               // from the line's first glyph
  float advance = 0;
  std::uint16_t glyph = 0;
  std::uint8_t face_index = 0;  // 0 the primary face, k the k-th fallback
};

struct Line {
  std::vector<Glyph> glyphs;  // line feeds belong to no line
  std::uint64_t start = 0;
  std::uint64_t end = 0;     // just after the last character
  double visible_width = 0;  // trailing white space left out
  double advance = 0;        // trailing white space included
};

struct TextLayout {
  std::vector<FacePtr> fallbacks;  // each face once, in order of first use
  std::vector<Line> lines;
  FacePtr face;
  double size = 0;
  double width = 0;
  double height = 0;
  double ascent = 0;
  double line_advance = 0;  // ascent + descent + line gap
  double line_spacing = 0;
  double letter_spacing = 0;  // added to every visible character's advance
  bool italic = false;        // asked for: a face that is not italic is drawn slanted
  // A character waited for the font worker: it shows the face's missing
  // glyph, and the layout holds until the worker's answers are taken.
  bool waits_for_fonts = false;

  // The face of a glyph.
  const Face* face_of(const Glyph& glyph) const {
    return glyph.face_index == 0 ? face.get() : fallbacks[glyph.face_index - 1u].get();
  }
};

using TextLayoutPtr = std::shared_ptr<const TextLayout>;

// The layout from the calling thread's cache, laid out on a miss. A wrap
// width of 0 or less does not wrap; `snap` rounds the line metrics to
// whole pixels.
TextLayoutPtr layout_text(const css::Font& font, std::string_view text, bool snap, double wrap_width,
                          double line_spacing);
// The same without the cache.
TextLayoutPtr shape_text(const css::Font& font, std::string_view text, bool snap, double wrap_width,
                         double line_spacing);
// One line of glyphs: x made relative to the first glyph, widths summed.
// `text` is the whole text; `hard_start` is where an empty line begins.
Line build_line(std::vector<Glyph> glyphs, std::string_view text, std::uint64_t hard_start);

// One line of text cut to `max_width` by the overrun style.
std::string clip_text(const css::Font& font, std::string_view text, OverrunStyle style, double max_width);
inline std::string overrun_text(const css::Font& font, std::string_view text, OverrunStyle style,
                                double max_width) {
  return clip_text(font, text, style, max_width);
}
// clip_text of each line of a text split at line feeds, in order.
std::vector<std::string> clip_lines(const css::Font& font, std::string_view text, OverrunStyle style,
                                    double max_width);

// Entries in the calling thread's layout cache, the bytes they hold and the
// most it holds.
std::size_t layout_cache_size();
std::size_t layout_cache_bytes();
std::size_t layout_cache_byte_limit();

}  // namespace dori_ui::text
