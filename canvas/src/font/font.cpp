// Font resolution, fallback runs, measuring and drawing.
//
// Glyphs are drawn from their outlines rather than through Cairo's glyph
// API: Cairo 1.16 rounds glyph origins to whole pixels, and outlines keep
// fractional positions, stay sharp under the caller's scales and
// rotations, and take any source (gradients included). Outlines are read
// once per glyph, unhinted, in font units. Unrotated text is drawn from
// cached coverage masks of those outlines (glyph_cache.cpp); the rest is
// filled as paths.

#include "dori/canvas/font/font.hpp"
#include "dori/canvas/font/look_up.hpp"

#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "dori/ascii.hpp"
#include "dori/guards.hpp"
#include "face.hpp"
#include "glyph_cache.hpp"
#include "runs.hpp"
#include "../scratch.hpp"
#include "system.hpp"

namespace dori_canvas::font {

namespace {

using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;
using Key = std::pair<std::string, bool>;

// A registered file: its own copy, or bytes that live as long as the
// program.
struct FontBytes {
  Bytes owned;
  std::span<const std::uint8_t> kept;
};

// Embedded font files for the whole process; entries are never removed.
struct Registry {
  std::mutex lock;
  std::map<Key, FontBytes> files;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

// Everything else is per thread: FreeType faces are not shared between
// threads.
struct ThreadFonts {
  std::shared_ptr<detail::Library> library = std::make_shared<detail::Library>();
  std::map<Key, std::optional<Typeface>> resolved;
  std::unordered_map<char32_t, std::optional<Typeface>> fallbacks;
  std::map<std::pair<std::string, int>, Typeface> by_file;
  std::map<const void*, Typeface> by_bytes;

  std::optional<Typeface> open(const FontFile& file) {
    auto key = std::make_pair(file.path, file.index);
    if (auto it = by_file.find(key); it != by_file.end()) return it->second;
    auto face = detail::Face::open_file(library, file.path, file.index);
    if (!face) return std::nullopt;
    return by_file.emplace(std::move(key), Typeface(std::move(face))).first->second;
  }

  std::optional<Typeface> open(const Bytes& bytes) {
    if (auto it = by_bytes.find(bytes.get()); it != by_bytes.end()) return it->second;
    auto face = detail::Face::open_memory(library, bytes);
    if (!face) return std::nullopt;
    return by_bytes.emplace(bytes.get(), Typeface(std::move(face))).first->second;
  }

  std::optional<Typeface> open(std::span<const std::uint8_t> bytes) {
    if (auto it = by_bytes.find(bytes.data()); it != by_bytes.end()) return it->second;
    auto face = detail::Face::open_static(library, bytes);
    if (!face) return std::nullopt;
    return by_bytes.emplace(bytes.data(), Typeface(std::move(face))).first->second;
  }

  std::optional<Typeface> open(const FontBytes& file) { return file.owned ? open(file.owned) : open(file.kept); }
};

ThreadFonts& thread_fonts() {
  thread_local ThreadFonts fonts;
  return fonts;
}

constexpr std::string_view kMonospaced[] = {"DejaVu Sans Mono", "Consolas", "Menlo", "Courier New"};

// The face the launcher ships for text that resolves to nothing else:
// DejaVu Sans from Debian's fonts-dejavu-core, installed with the
// launcher's packages. Opened by path, so text shows even when fontconfig
// finds no font at all.
constexpr const char* kDefaultFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kDefaultBoldFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

std::optional<Typeface> default_face(bool bold) {
  auto& fonts = thread_fonts();
  if (bold) {
    if (auto face = fonts.open(FontFile{kDefaultBoldFace, 0})) return face;
  }
  return fonts.open(FontFile{kDefaultFace, 0});
}

Style style_of(bool bold) { return Style{bold ? 700 : 400}; }

// The next character and its length in bytes; an invalid byte reads as
// U+FFFD of length 1.
std::pair<char32_t, std::size_t> next_char(std::string_view s, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1};
  std::size_t need = 0;
  char32_t value = 0;
  char32_t least = 0;
  if (lead >= 0xc2 && lead <= 0xdf) {
    need = 1, value = lead & 0x1fu, least = 0x80;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    need = 2, value = lead & 0x0fu, least = 0x800;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    need = 3, value = lead & 0x07u, least = 0x10000;
  } else {
    return {U'\uFFFD', 1};
  }
  if (at + need >= s.size()) return {U'\uFFFD', 1};
  for (std::size_t k = 1; k <= need; ++k) {
    const unsigned char c = byte(at + k);
    if ((c & 0xc0u) != 0x80u) return {U'\uFFFD', 1};
    value = (value << 6) | (c & 0x3fu);
  }
  if (value < least || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff)) return {U'\uFFFD', 1};
  return {value, need + 1};
}

template <class F>
void for_each_char(std::string_view text, F&& f) {
  for (std::size_t at = 0; at < text.size();) {
    const auto [c, length] = next_char(text, at);
    f(c, at, length);
    at += length;
  }
}

std::optional<Typeface> fallback_for(char32_t c) {
  auto& fonts = thread_fonts();
  if (const auto it = fonts.fallbacks.find(c); it != fonts.fallbacks.end()) return it->second;
  std::optional<Typeface> face;
  if (dori::thread::on_ui_thread()) {
    // The system's match waits for fontconfig: the UI thread takes only
    // answers already known and draws the rest missing, not remembered,
    // until they are asked ahead (characters_known).
    const std::optional<std::optional<FontFile>> known = remembered_character(c, Style{});
    if (!known) return std::nullopt;
    face = open_character_font(*known, c, Style{});
  } else {
    face = match_character(c, Style{});
  }
  return fonts.fallbacks.emplace(c, std::move(face)).first->second;
}

}  // namespace

std::string Typeface::family() const { return face_ ? face_->family() : std::string(); }

std::uint16_t Typeface::glyph(char32_t character) const { return face_ ? face_->glyph(character) : 0; }

double Typeface::advance(std::uint16_t glyph, double size) const {
  return face_ ? face_->advance_units(glyph) * size / face_->units_per_em() : 0.0;
}

std::vector<std::uint8_t> Typeface::table(std::uint32_t tag) const {
  return face_ ? face_->table(tag) : std::vector<std::uint8_t>{};
}

std::optional<Typeface> match_character(char32_t character, Style style) {
  return open_character_font(look_up_character(character, style), character, style);
}

std::optional<Typeface> open_character_font(const std::optional<FontFile>& file, char32_t character, Style style) {
  if (file) {
    auto typeface = thread_fonts().open(*file);
    if (typeface && typeface->glyph(character) != 0) return typeface;
  }
  // Where the system knows no font with it, the face the launcher ships.
  for (const bool bold : {style.weight >= 700, false}) {
    if (auto face = default_face(bold); face && face->glyph(character) != 0) return face;
  }
  return std::nullopt;
}

std::optional<FontFile> look_up_character(char32_t character, Style style) {
  return detail::system_font_for(character, style.weight);
}

std::optional<std::optional<FontFile>> remembered_character(char32_t character, Style style) {
  return detail::remembered_font_for(character, style.weight);
}

bool characters_known(std::string_view text, Style style) {
  bool known = true;
  for_each_char(text, [&](char32_t c, std::size_t, std::size_t) {
    known = known && (c < 0x80 || detail::remembered_font_for(c, style.weight));
  });
  return known;
}

void look_up_characters(std::string_view text, Style style) {
  for_each_char(text, [&](char32_t c, std::size_t, std::size_t) {
    if (c >= 0x80) (void)detail::system_font_for(c, style.weight);
  });
}

std::optional<Typeface> open_memory(std::shared_ptr<const std::vector<std::uint8_t>> bytes) {
  if (!bytes) return std::nullopt;
  return thread_fonts().open(bytes);
}

std::optional<Typeface> open_static(std::span<const std::uint8_t> bytes) { return thread_fonts().open(bytes); }

std::optional<Typeface> match_typeface(std::string_view family, Style style) {
  if (family.find('\0') != std::string_view::npos) {
    std::fputs("a font family name holds a NUL character\n", stderr);
    std::abort();
  }
  // The system font of the platform this was first written for.
  const std::string name = family == "System" ? std::string("sans-serif") : std::string(family);
  auto file = detail::system_family(name, style.weight, style.italic);
  if (!file) return std::nullopt;
  return thread_fonts().open(*file);
}

SizedFont resolve_typeface(const Font& font) {
  auto& fonts = thread_fonts();
  auto it = fonts.resolved.find(Key{font.family, font.bold});
  if (it == fonts.resolved.end()) {
    std::optional<Typeface> found;
    {
      Registry& reg = registry();
      std::lock_guard hold(reg.lock);
      auto file = reg.files.find(Key{font.family, font.bold});
      if (file == reg.files.end() && font.bold) file = reg.files.find(Key{font.family, false});
      if (file != reg.files.end()) found = fonts.open(file->second);
      const Style style = style_of(font.bold);
      const std::string lower = dori::ascii::lower(font.family);
      if (!found && (lower == "monospace" || lower == "monospaced")) {
        for (std::string_view name : kMonospaced) {
          auto candidate = match_typeface(name, style);
          if (candidate && dori::ascii::equal_ignoring_case(candidate->family(), name)) {
            found = candidate;
            break;
          }
        }
      }
      if (!found) found = match_typeface(font.family, style);
      if (!found) found = match_typeface("sans-serif", style);
      if (!found) found = default_face(font.bold);
    }
    it = fonts.resolved.emplace(Key{font.family, font.bold}, found).first;
  }
  if (!it->second) return SizedFont{};
  return SizedFont{*it->second, static_cast<float>(font.size)};
}

namespace {

void register_bytes(std::string_view family, bool bold, FontBytes file) {
  {
    Registry& reg = registry();
    std::lock_guard hold(reg.lock);
    reg.files[Key{std::string(family), bold}] = std::move(file);
  }
  thread_fonts().resolved.clear();
}

}  // namespace

void register_font(std::string_view family, bool bold, std::span<const std::uint8_t> data) {
  register_bytes(family, bold, FontBytes{std::make_shared<const std::vector<std::uint8_t>>(data.begin(), data.end()), {}});
}

void register_static_font(std::string_view family, bool bold, std::span<const std::uint8_t> data) {
  register_bytes(family, bold, FontBytes{nullptr, data});
}

Metrics SizedFont::metrics() const {
  return typeface ? typeface.face()->metrics(size) : Metrics{};
}

double SizedFont::measure(std::string_view utf8) const {
  if (!typeface) return 0.0;
  detail::Face& face = *typeface.face();
  double units = 0.0;
  for_each_char(utf8, [&](char32_t c, std::size_t, std::size_t) { units += face.advance_units(face.glyph(c)); });
  return units * size / face.units_per_em();
}

void SizedFont::glyph_path(cairo_t* cr, std::span<const PlacedGlyph> glyphs, double x, double y) const {
  cairo_new_path(cr);
  detail::Face& face = *typeface.face();
  const double k = size / face.units_per_em();
  for (const PlacedGlyph& glyph : glyphs) {
    const detail::Outline& outline = face.outline(glyph.id);
    const double ox = x + glyph.x;
    const double* p = outline.coords.data();
    auto px = [&](int i) { return ox + p[2 * i] * k; };
    auto py = [&](int i) { return y - p[2 * i + 1] * k; };
    for (detail::Outline::Op op : outline.ops) {
      switch (op) {
        case detail::Outline::Op::Move: cairo_move_to(cr, px(0), py(0)); p += 2; break;
        case detail::Outline::Op::Line: cairo_line_to(cr, px(0), py(0)); p += 2; break;
        case detail::Outline::Op::Cubic:
          cairo_curve_to(cr, px(0), py(0), px(1), py(1), px(2), py(2));
          p += 6;
          break;
        case detail::Outline::Op::Close: cairo_close_path(cr); break;
      }
    }
  }
}

void SizedFont::draw_glyphs(cairo_t* cr, std::span<const PlacedGlyph> glyphs, double x, double y) const {
  if (!typeface || cr == nullptr) return;
  if (detail::draw_cached_glyphs(cr, *typeface.face(), size, glyphs, x, y)) return;
  glyph_path(cr, glyphs, x, y);
  const cairo_fill_rule_t rule = cairo_get_fill_rule(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_fill(cr);
  cairo_set_fill_rule(cr, rule);
}

void SizedFont::stroke_glyphs(cairo_t* cr, std::span<const PlacedGlyph> glyphs, double x, double y,
                              double line_width) const {
  if (!typeface || cr == nullptr) return;
  glyph_path(cr, glyphs, x, y);
  cairo_set_line_width(cr, line_width);
  cairo_stroke(cr);
}

double SizedFont::draw_text(cairo_t* cr, std::string_view utf8, double x, double y) const {
  if (!typeface) return 0.0;
  detail::Face& face = *typeface.face();
  const double k = size / face.units_per_em();
  thread_local scratch::Slot<PlacedGlyph> slot;
  scratch::Lease<PlacedGlyph> glyphs(slot);
  glyphs->reserve(utf8.size());
  double units = 0.0;
  for_each_char(utf8, [&](char32_t c, std::size_t, std::size_t) {
    const std::uint16_t id = face.glyph(c);
    glyphs->push_back(PlacedGlyph{id, static_cast<float>(units * k)});
    units += face.advance_units(id);
  });
  draw_glyphs(cr, *glyphs, x, y);
  return units * k;
}

namespace detail {

void runs_into(const Font& font, std::string_view utf8, std::vector<Run>& out) {
  out.clear();
  const SizedFont primary = resolve_typeface(font);
  bool covered = true;
  for_each_char(utf8, [&](char32_t c, std::size_t, std::size_t) { covered = covered && primary.typeface.glyph(c) != 0; });
  if (covered) {
    out.push_back(Run{primary, 0, utf8.size()});
    return;
  }
  for_each_char(utf8, [&](char32_t c, std::size_t at, std::size_t length) {
    SizedFont sized = primary;
    if (primary.typeface.glyph(c) == 0) {
      if (auto fallback = fallback_for(c)) sized = SizedFont{*fallback, static_cast<float>(font.size)};
    }
    if (!out.empty() && out.back().font.typeface == sized.typeface) {
      out.back().length += length;
    } else {
      out.push_back(Run{sized, at, length});
    }
  });
}

}  // namespace detail

std::vector<Run> Font::runs(std::string_view utf8) const {
  std::vector<Run> out;
  detail::runs_into(*this, utf8, out);
  return out;
}

double Font::measure(std::string_view utf8) const {
  thread_local scratch::Slot<Run> slot;
  scratch::Lease<Run> runs(slot);
  detail::runs_into(*this, utf8, *runs);
  double width = 0.0;
  for (const Run& run : *runs) width += run.font.measure(utf8.substr(run.offset, run.length));
  return width;
}

double Font::draw(cairo_t* cr, std::string_view utf8, double x, double y) const {
  double advance = 0.0;
  for (const Run& run : runs(utf8)) {
    advance += run.font.draw_text(cr, utf8.substr(run.offset, run.length), x + advance, y);
  }
  return advance;
}

}  // namespace dori_canvas::font
