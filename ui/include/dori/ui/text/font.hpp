#pragma once
// Fonts of the interface text: a computed font (family list, size, weight,
// italic) resolves to a face, first among the faces the program registered
// (the embedded ones and those registered at run time), then among the
// system's fonts; characters the face lacks find a fallback face.
//
// The font registry belongs to one thread and is made on its first use.
// Faces are immutable and shared; their advances are copied out of the
// font once, so that measuring needs no font calls.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "dori/canvas/font/font.hpp"
#include "dori/result.hpp"
#include "dori/ui/css/values.hpp"

namespace dori_ui::text {

// One usable face; metrics in font units as the font gives them.
struct Face {
  std::string name;
  std::vector<std::uint16_t> advances;  // per glyph id, from 'hmtx'
  dori_canvas::font::Typeface typeface;
  float units_per_em = 16;
  float ascender = 0;
  float descender = 0;  // negative below the baseline
  float line_gap = 0;
  float cap_height = 0;
  float underline_position = 0;  // positive below the baseline
  float underline_thickness = 0;
  float strikeout_position = 0;  // negative above the baseline
  float strikeout_size = 0;
  // Drawn slanted by its makers (an italic or oblique face): OS/2 or head
  // says so, or 'post' gives an italic angle.
  bool italic = false;

  // Reads the face's tables; missing tables give the defaults.
  static std::shared_ptr<const Face> from_typeface(const dori_canvas::font::Typeface& typeface, std::string name);
  // The advance of a glyph in pixels at a size; 0 without advances.
  float advance(std::uint16_t glyph, float size) const;
};

using FacePtr = std::shared_ptr<const Face>;

// The bytes of a table named by its four-letter tag; empty when absent.
std::vector<std::uint8_t> table_bytes(const dori_canvas::font::Typeface& typeface, std::string_view tag);

// Font file bytes: borrowed for the whole run of the program, or owned.
struct FontData {
  std::span<const std::uint8_t> bytes;
  std::shared_ptr<const std::vector<std::uint8_t>> owned;
};

// The font state of one thread.
struct FontRegistry {
  // By lower-cased family: the regular and the bold face.
  std::unordered_map<std::string, std::pair<FacePtr, FacePtr>> families;
  // By lower-cased face name.
  std::unordered_map<std::string, FacePtr> faces;
  // (first family name as written, bold, italic) to its face.
  std::map<std::tuple<std::string, bool, bool>, FacePtr> resolved;
  // (character, bold) to its fallback face; none is remembered too.
  std::unordered_map<std::uint64_t, FacePtr> fallbacks;
  // Keys as in `fallbacks` of the characters handed to the font worker
  // whose answers are not taken yet.
  std::unordered_set<std::uint64_t> waiting;
  // System faces by the typeface they read, so that one font is read once.
  std::unordered_map<const void*, FacePtr> system_faces;
};

// The calling thread's registry, with the embedded faces registered.
FontRegistry& font_registry();

// The face of a computed font; the error "bundled font" only when nothing
// resolves and the embedded Geist is missing too.
dori::Result<FacePtr> resolve_font(const css::Font& font);

// Registers a copy of a font file as the regular face of a family.
void register_font(std::span<const std::uint8_t> bytes, std::string_view family, std::string_view face_name);
// Registers font file bytes in the family's bold or regular slot and under
// the face name; unreadable bytes register nothing. Empties the resolved
// cache.
void register_face(FontRegistry& registry, const FontData& data, std::string_view family, bool bold,
                   std::string_view face_name);

// A system face of exactly that family (the generic names "serif",
// "monospace" and "sans-serif" take what the system gives them).
FacePtr match_system_face(std::string_view name, bool bold, bool italic);

// A system face that has the character; answers are remembered, misses too.
// On the UI thread a character whose system font is not known yet is not
// asked of the system there: the font worker asks it, and until its answer
// is taken there is none (fallback_waits tells so).
FacePtr fallback_face(char32_t character, bool bold);
// Whether the character's fallback face waits for the font worker.
bool fallback_waits(char32_t character, bool bold);

// Has the font worker ask the system for the fonts of the text's characters
// beyond ASCII in the style, those not known yet, so that any thread
// finds them known later. Returns at once.
void look_up_fonts_behind(std::string_view text, dori_canvas::font::Style style);

// The font worker's answers for this thread, taken into its registry (the
// system's font files opened here); false when none came. Each take raises
// the thread's fonts generation.
bool take_font_answers();
// Raised by each take: a text laid out with a character that was waiting
// for its font is out of date.
std::uint64_t fonts_generation();
// The characters of this thread that wait for the font worker.
std::size_t fonts_waiting();
// Called on the font worker once answers for this thread are in (a UI's
// waker): each owner's last call, until forget_font_answer_call.
void set_font_answer_call(std::uint64_t owner, std::function<void()> call);
void forget_font_answer_call(std::uint64_t owner);

// A resolved font with its metrics in font units.
struct FontMetrics {
  FacePtr face;
  float units_per_em = 16;
  float ascender = 0;
  float descender = 0;
  float line_gap = 0;
};
FontMetrics font_metrics(const css::Font& font);

}  // namespace dori_ui::text
