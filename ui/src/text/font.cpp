#include "dori/ui/text/font.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>

#include "dori/ascii.hpp"
#include "dori/canvas/font/look_up.hpp"
#include "dori/guards.hpp"
#include "dori/ui/text/embedded_fonts.hpp"
#include "text/chars.hpp"
#include "text/font_worker.hpp"

namespace dori_ui::text {

namespace {

namespace cf = dori_canvas::font;

std::uint16_t u16_at(const std::vector<std::uint8_t>& t, std::size_t at) {
  return static_cast<std::uint16_t>((t[at] << 8) | t[at + 1]);
}
float s16_at(const std::vector<std::uint8_t>& t, std::size_t at) {
  return static_cast<float>(static_cast<std::int16_t>(u16_at(t, at)));
}

std::string lower(std::string_view text) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

struct EmbeddedFace {
  std::string_view (*bytes)();
  std::string_view family;
  bool bold;
  std::string_view face;
};

constexpr EmbeddedFace kEmbedded[] = {
    {embedded::Geist_Regular_ttf, "Geist", false, "Geist Regular"},
    {embedded::Geist_Medium_ttf, "Geist Medium", false, "Geist Medium"},
    {embedded::Geist_SemiBold_ttf, "Geist SemiBold", false, "Geist SemiBold"},
    {embedded::Geist_Bold_ttf, "Geist", true, "Geist Bold"},
    {embedded::GeistMono_Medium_ttf, "Geist Mono Medium", false, "Geist Mono Medium"},
    {embedded::GeistMono_Medium_ttf, "Geist Mono", false, "Geist Mono Medium"},
    {embedded::GeistMono_SemiBold_ttf, "Geist Mono SemiBold", false, "Geist Mono SemiBold"},
    {embedded::ArchivoSemiExpanded_Bold_ttf, "Archivo SemiExpanded", true, "Archivo SemiExpanded Bold"},
    {embedded::ArchivoSemiExpanded_ExtraBold_ttf, "Archivo SemiExpanded ExtraBold", false,
     "Archivo SemiExpanded ExtraBold"},
    {embedded::Audiowide_Regular_woff2, "Audiowide", false, "Audiowide Regular"},
    {embedded::PixelifySans_Regular_woff2, "Monocraft", false, "Monocraft"},
    {embedded::PixelifySans_Bold_woff2, "Monocraft", true, "Monocraft Bold"},
};

FontRegistry make_registry() {
  FontRegistry registry;
  for (const EmbeddedFace& e : kEmbedded) {
    const std::string_view bytes = e.bytes();
    const FontData data{{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, nullptr};
    register_face(registry, data, e.family, e.bold, e.face);
  }
  return registry;
}

// The face of a system typeface, read once per typeface.
FacePtr system_face(FontRegistry& registry, const cf::Typeface& typeface) {
  auto [it, fresh] = registry.system_faces.try_emplace(typeface.face());
  if (fresh) it->second = Face::from_typeface(typeface, typeface.family());
  return it->second;
}

std::uint64_t fallback_key(char32_t character, bool bold) { return (std::uint64_t{character} << 1) | (bold ? 1u : 0u); }

// Raised by each take of the font worker's answers.
thread_local std::uint64_t t_fonts_generation = 0;

// The first name of a family list, without spaces and quotes around it.
std::string_view first_family(std::string_view family) {
  std::string_view name = family.substr(0, family.find(','));
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
  while (!name.empty() && space(name.front())) name.remove_prefix(1);
  while (!name.empty() && space(name.back())) name.remove_suffix(1);
  const auto quote = [](char c) { return c == '\'' || c == '"'; };
  while (!name.empty() && quote(name.front())) name.remove_prefix(1);
  while (!name.empty() && quote(name.back())) name.remove_suffix(1);
  return name;
}

}  // namespace

std::vector<std::uint8_t> table_bytes(const cf::Typeface& typeface, std::string_view tag) {
  if (tag.size() != 4) return {};
  std::uint32_t code = 0;
  for (char c : tag) code = (code << 8) | static_cast<unsigned char>(c);
  return typeface.table(code);
}

std::shared_ptr<const Face> Face::from_typeface(const cf::Typeface& typeface, std::string name) {
  auto face = std::make_shared<Face>();
  const auto head = table_bytes(typeface, "head");
  const auto hhea = table_bytes(typeface, "hhea");
  const auto os2 = table_bytes(typeface, "OS/2");
  const auto post = table_bytes(typeface, "post");
  const auto hmtx = table_bytes(typeface, "hmtx");

  face->units_per_em = head.size() >= 20 ? std::max<float>(u16_at(head, 18), 16.0f) : 16.0f;
  const std::size_t metrics = hhea.size() >= 36 ? u16_at(hhea, 34) : 0;
  const std::size_t count = std::min(metrics, hmtx.size() / 4);
  face->advances.resize(count);
  for (std::size_t i = 0; i < count; ++i) face->advances[i] = u16_at(hmtx, 4 * i);
  face->cap_height = os2.size() >= 90 && u16_at(os2, 0) >= 2 ? s16_at(os2, 88) : 0.7f * face->units_per_em;
  face->ascender = hhea.size() >= 6 ? s16_at(hhea, 4) : 0.0f;
  face->descender = hhea.size() >= 8 ? s16_at(hhea, 6) : 0.0f;
  face->line_gap = hhea.size() >= 10 ? s16_at(hhea, 8) : 0.0f;
  face->underline_position = post.size() >= 10 ? -s16_at(post, 8) : 0.0f;
  face->underline_thickness = post.size() >= 12 ? s16_at(post, 10) : 0.0f;
  face->strikeout_position = os2.size() >= 30 ? -s16_at(os2, 28) : 0.0f;
  face->strikeout_size = os2.size() >= 28 ? s16_at(os2, 26) : 0.0f;
  // OS/2 fsSelection bit 0 (italic) or 9 (oblique), head macStyle bit 1, or
  // a 'post' italic angle (16.16) other than 0.
  const bool os2_italic = os2.size() >= 64 && (u16_at(os2, 62) & 0x0201) != 0;
  const bool head_italic = head.size() >= 46 && (u16_at(head, 44) & 0x0002) != 0;
  const bool post_angle = post.size() >= 8 && (u16_at(post, 4) != 0 || u16_at(post, 6) != 0);
  face->italic = os2_italic || head_italic || post_angle;
  face->name = std::move(name);
  face->typeface = typeface;
  return face;
}

float Face::advance(std::uint16_t glyph, float size) const {
  if (advances.empty()) return 0.0f;
  return static_cast<float>(advances[std::min<std::size_t>(glyph, advances.size() - 1)]) * size / units_per_em;
}

FontRegistry& font_registry() {
  thread_local FontRegistry registry = make_registry();
  return registry;
}

void register_face(FontRegistry& registry, const FontData& data, std::string_view family, bool bold,
                   std::string_view face_name) {
  const std::optional<cf::Typeface> typeface =
      data.owned ? cf::open_memory(data.owned) : cf::open_static(data.bytes);
  if (!typeface) return;
  FacePtr face = Face::from_typeface(*typeface, std::string(face_name));
  auto& slots = registry.families[lower(family)];
  (bold ? slots.second : slots.first) = face;
  registry.faces[lower(face_name)] = std::move(face);
  registry.resolved.clear();
}

void register_font(std::span<const std::uint8_t> bytes, std::string_view family, std::string_view face_name) {
  auto owned = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
  register_face(font_registry(), FontData{{}, std::move(owned)}, family, false, face_name);
}

FacePtr match_system_face(std::string_view name, bool bold, bool italic) {
  // fontconfig cannot be asked for a name holding a NUL.
  if (name.find('\0') != std::string_view::npos) return nullptr;
  auto typeface = cf::match_typeface(name, cf::Style{bold ? 700 : 400, italic});
  if (!typeface) return nullptr;
  const std::string reported = typeface->family();
  const bool generic = name == "serif" || name == "monospace" || name == "sans-serif";
  if (!generic && (reported.size() != name.size() || !dori::ascii::equal_ignoring_case(reported, name))) {
    return nullptr;
  }
  return system_face(font_registry(), *typeface);
}

dori::Result<FacePtr> resolve_font(const css::Font& font) {
  FontRegistry& registry = font_registry();
  const std::string_view name = first_family(font.family ? std::string_view(*font.family) : std::string_view());
  const bool bold = font.weight >= 700;
  // Remembered by the name as written, so that a face already found costs
  // no case mapping.
  auto key = std::make_tuple(std::string(name), bold, font.italic);
  if (auto it = registry.resolved.find(key); it != registry.resolved.end()) return it->second;
  const std::string lowered = lower(name);

  FacePtr face;
  if (auto it = registry.families.find(lowered); it != registry.families.end()) {
    const auto& [regular, bold_face] = it->second;
    face = !bold || font.italic ? (regular ? regular : bold_face) : (bold_face ? bold_face : regular);
  }
  if (!face) {
    if (auto it = registry.faces.find(lowered); it != registry.faces.end()) face = it->second;
  }
  if (!face && lowered != "system" && lowered != "sansserif" && lowered != "sans-serif") {
    const std::string_view ask = lowered == "serif"                                  ? std::string_view("serif")
                                 : lowered == "monospace" || lowered == "monospaced" ? std::string_view("monospace")
                                                                                     : name;
    face = match_system_face(ask, bold, font.italic);
  }
  if (!face) face = match_system_face("sans-serif", bold, font.italic);
  if (!face) {
    auto geist = registry.families.find("geist");
    if (geist == registry.families.end() || !geist->second.first) return dori::Error("bundled font");
    face = geist->second.first;
  }
  registry.resolved[std::move(key)] = face;
  return face;
}

FacePtr fallback_face(char32_t character, bool bold) {
  FontRegistry& registry = font_registry();
  const std::uint64_t key = fallback_key(character, bold);
  if (const auto it = registry.fallbacks.find(key); it != registry.fallbacks.end()) return it->second;
  const cf::Style style{bold ? 700 : 400, false};
  std::optional<cf::Typeface> typeface;
  if (dori::thread::on_ui_thread()) {
    // The system's answer costs a fontconfig match, more the more fonts the
    // machine has: the UI thread takes only answers already known.
    const std::optional<std::optional<cf::FontFile>> known = cf::remembered_character(character, style);
    if (!known) {
      if (registry.waiting.insert(key).second) font_worker::ask(key, character, style);
      return nullptr;
    }
    typeface = cf::open_character_font(*known, character, style);
  } else {
    typeface = cf::match_character(character, style);
  }
  FacePtr& face = registry.fallbacks[key];
  if (typeface) face = system_face(registry, *typeface);
  return face;
}

bool fallback_waits(char32_t character, bool bold) {
  return font_registry().waiting.contains(fallback_key(character, bold));
}

void look_up_fonts_behind(std::string_view text, cf::Style style) {
  for (std::size_t at = 0; at < text.size();) {
    const char32_t c = chars::next(text, at);
    if (c >= 0x80 && !cf::remembered_character(c, style)) font_worker::ask_ahead(c, style);
  }
}

bool take_font_answers() {
  std::vector<font_worker::Answer> answers = font_worker::take();
  if (answers.empty()) return false;
  FontRegistry& registry = font_registry();
  for (const font_worker::Answer& a : answers) {
    FacePtr& face = registry.fallbacks[a.key];
    if (auto typeface = cf::open_character_font(a.file, a.character, a.style)) face = system_face(registry, *typeface);
    registry.waiting.erase(a.key);
  }
  ++t_fonts_generation;
  return true;
}

std::uint64_t fonts_generation() { return t_fonts_generation; }

std::size_t fonts_waiting() { return font_registry().waiting.size(); }

void set_font_answer_call(std::uint64_t owner, std::function<void()> call) {
  font_worker::set_call(owner, std::move(call));
}

void forget_font_answer_call(std::uint64_t owner) { font_worker::forget_call(owner); }

FontMetrics font_metrics(const css::Font& font) {
  auto face = resolve_font(font);
  if (!face) return {};
  const Face& f = **face;
  return {*face, f.units_per_em, f.ascender, f.descender, f.line_gap};
}

}  // namespace dori_ui::text
