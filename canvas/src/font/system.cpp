#include "system.hpp"

#include <fontconfig/fontconfig.h>

#include <memory>

#include "dori/ascii.hpp"

namespace dori_canvas::font::detail {

namespace {

struct PatternFree {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternFree>;

struct CharSetFree {
  void operator()(FcCharSet* c) const { FcCharSetDestroy(c); }
};
using CharSet = std::unique_ptr<FcCharSet, CharSetFree>;

constexpr std::string_view kGenericFamilies[] = {"sans-serif", "sans", "serif",  "monospace", "mono",
                                                 "cursive",    "fantasy", "system-ui", "emoji", "math"};

bool generic(std::string_view family) {
  for (std::string_view name : kGenericFamilies) {
    if (dori::ascii::equal_ignoring_case(family, name)) return true;
  }
  return false;
}

Pattern request(int weight, bool italic) {
  Pattern p(FcPatternCreate());
  if (!p) return p;
  FcPatternAddInteger(p.get(), FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(p.get(), FC_WIDTH, FC_WIDTH_NORMAL);
  FcPatternAddInteger(p.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(p.get(), FC_SCALABLE, FcTrue);
  return p;
}

Pattern best(FcPattern* p) {
  FcConfigSubstitute(nullptr, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult result = FcResultNoMatch;
  return Pattern(FcFontMatch(nullptr, p, &result));
}

std::optional<FontFile> file_of(FcPattern* match) {
  FcChar8* path = nullptr;
  int index = 0;
  if (FcPatternGetString(match, FC_FILE, 0, &path) != FcResultMatch || path == nullptr) return std::nullopt;
  if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  return FontFile{reinterpret_cast<const char*>(path), index};
}

}  // namespace

std::optional<FontFile> system_family(const std::string& family, int weight, bool italic) {
  Pattern p = request(weight, italic);
  if (!p) return std::nullopt;
  FcPatternAddString(p.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  Pattern match = best(p.get());
  if (!match) return std::nullopt;
  bool named = generic(family);
  FcChar8* name = nullptr;
  for (int i = 0; !named && FcPatternGetString(match.get(), FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    named = dori::ascii::equal_ignoring_case(reinterpret_cast<const char*>(name), family);
  }
  return named ? file_of(match.get()) : std::nullopt;
}

std::optional<FontFile> system_font_for(char32_t character, int weight) {
  Pattern p = request(weight, false);
  CharSet wanted(FcCharSetCreate());
  if (!p || !wanted) return std::nullopt;
  FcCharSetAddChar(wanted.get(), character);
  FcPatternAddCharSet(p.get(), FC_CHARSET, wanted.get());
  Pattern match = best(p.get());
  if (!match) return std::nullopt;
  FcCharSet* has = nullptr;
  if (FcPatternGetCharSet(match.get(), FC_CHARSET, 0, &has) != FcResultMatch || !FcCharSetHasChar(has, character)) {
    return std::nullopt;
  }
  return file_of(match.get());
}

}  // namespace dori_canvas::font::detail
