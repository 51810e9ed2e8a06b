/*
 * Finds font files through fontconfig, by family name or by a character the font must hold, and
 * accepts a match when it meets the request. Both searches build a pattern, let fontconfig pick
 * its best font and check that font before taking its file. Results, misses included, go into one
 * process-wide store behind a mutex, which is released while fontconfig works. Lookups read the
 * store first, so warming it early spares later callers the wait.
 */
#include "system.hpp"

#include <fontconfig/fontconfig.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>

#include "dori/ascii.hpp"
#include "dori/canvas/font/look_up.hpp"
#include "dori/guards.hpp"
#include "dori/immortal.hpp"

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

// The weight comes in on the OpenType scale and is converted to fontconfig's own, so 400 becomes
// 80 and 700 becomes 200. The result is null when the pattern cannot be allocated, which callers
// check.
Pattern request(int weight, bool italic) {
  Pattern p(FcPatternCreate());
  if (!p) return p;
  FcPatternAddInteger(p.get(), FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(p.get(), FC_WIDTH, FC_WIDTH_NORMAL);
  FcPatternAddInteger(p.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(p.get(), FC_SCALABLE, FcTrue);
  return p;
}

// Both substitutions have to run before the match: they apply the configuration's rules and fill
// in the defaults that the matcher compares. The null configuration stands for the current one.
Pattern best(FcPattern* p) {
  FcConfigSubstitute(nullptr, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult result = FcResultNoMatch;
  return Pattern(FcFontMatch(nullptr, p, &result));
}

// The path belongs to the pattern, so it is read while the match is alive. The index picks a face
// inside a collection file; a pattern without one means the first face.
std::optional<FontFile> file_of(FcPattern* match) {
  FcChar8* path = nullptr;
  int index = 0;
  if (FcPatternGetString(match, FC_FILE, 0, &path) != FcResultMatch || path == nullptr) return std::nullopt;
  if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  return FontFile{reinterpret_cast<const char*>(path), index};
}

std::optional<FontFile> match_family(const std::string& family, int weight, bool italic) {
  Pattern p = request(weight, italic);
  if (!p) return std::nullopt;
  FcPatternAddString(p.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  Pattern match = best(p.get());
  if (!match) return std::nullopt;
  bool named = generic(family);
  FcChar8* name = nullptr;
  // A font can list several family names, for instance in different languages, so each is compared
  // until one fits or the list ends. Generic names skip the loop, as the font chosen for them has
  // another name.
  for (int i = 0; !named && FcPatternGetString(match.get(), FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    named = dori::ascii::equal_ignoring_case(reinterpret_cast<const char*>(name), family);
  }
  return named ? file_of(match.get()) : std::nullopt;
}

// The answers of the character and family matches, for the whole process:
// one match costs fontconfig about a quarter of a millisecond, and the fonts
// it knows stay as they are while the program runs. Remembered up to 4,096
// answers of characters (about 400 KB) and 256 of families with names up to
// 256 bytes (under 100 KB); later ones are asked each time.
constexpr std::size_t kMostAnswers = 4096;
constexpr std::size_t kMostFamilyAnswers = 256;
constexpr std::size_t kLongestKeptFamily = 256;

// The mutex guards both maps and families_of; the two counters are atomic and are touched without
// it. An empty optional stored in a map is a remembered miss.
struct Answers {
  std::mutex lock;
  std::map<std::pair<char32_t, int>, std::optional<FontFile>> by_character;
  std::map<std::tuple<std::string, int, bool>, std::optional<FontFile>> by_family;
  const FcConfig* families_of = nullptr;
  std::atomic<std::size_t> asked{0};
  std::atomic<std::size_t> families_asked{0};
};

// Kept through the exit: threads still running then may ask.
dori::Immortal<Answers> g_answers;

Answers& answers() { return *g_answers; }

std::optional<FontFile> match_for(char32_t character, int weight) {
  answers().asked.fetch_add(1, std::memory_order_relaxed);
  Pattern p = request(weight, false);
  CharSet wanted(FcCharSetCreate());
  if (!p || !wanted) return std::nullopt;
  FcCharSetAddChar(wanted.get(), character);
  FcPatternAddCharSet(p.get(), FC_CHARSET, wanted.get());
  Pattern match = best(p.get());
  if (!match) return std::nullopt;
  FcCharSet* has = nullptr;
  // The matcher returns its nearest font even when that one lacks the character, so the coverage
  // is checked before the file is accepted.
  if (FcPatternGetCharSet(match.get(), FC_CHARSET, 0, &has) != FcResultMatch || !FcCharSetHasChar(has, character)) {
    return std::nullopt;
  }
  return file_of(match.get());
}

}  // namespace

std::optional<FontFile> system_family(const std::string& family, int weight, bool italic) {
  Answers& known = answers();
  // The answers hold for the configuration they were asked of.
  FcConfig* const config = FcConfigGetCurrent();
  std::tuple key{family, weight, italic};
  {
    const std::lock_guard hold(known.lock);
    if (known.families_of != config) {
      known.by_family.clear();
      known.families_of = config;
    }
    if (const auto it = known.by_family.find(key); it != known.by_family.end()) return it->second;
  }
  known.families_asked.fetch_add(1, std::memory_order_relaxed);
  std::optional<FontFile> file = match_family(family, weight, italic);
  const std::lock_guard hold(known.lock);
  // The configuration may have changed while the lock was free, and an answer from the old one
  // must not enter the new map. If another thread stored the same key meanwhile, emplace leaves
  // its entry in place.
  if (known.families_of == config && known.by_family.size() < kMostFamilyAnswers &&
      family.size() <= kLongestKeptFamily) {
    known.by_family.emplace(std::move(key), file);
  }
  return file;
}

// The outer optional says whether the question was asked before, the inner one whether a font was
// found.
std::optional<std::optional<FontFile>> remembered_font_for(char32_t character, int weight) {
  Answers& known = answers();
  const std::lock_guard hold(known.lock);
  if (const auto it = known.by_character.find(std::pair{character, weight}); it != known.by_character.end()) {
    return it->second;
  }
  return std::nullopt;
}

std::optional<FontFile> system_font_for(char32_t character, int weight) {
  if (auto remembered = remembered_font_for(character, weight)) return *std::move(remembered);
  dori::thread::note_blocking("font::system_font_for");
  Answers& known = answers();
  const std::pair key{character, weight};
  // Asked without the lock: a thread asking another character meanwhile
  // does not wait for this one.
  std::optional<FontFile> file = match_for(character, weight);
  const std::lock_guard hold(known.lock);
  if (known.by_character.size() < kMostAnswers) known.by_character.emplace(key, file);
  return file;
}

}  // namespace dori_canvas::font::detail

namespace dori_canvas::font {

void warm_system_fonts() {
  (void)FcInit();
  // The first match maps the caches; the interface asks these two first.
  for (const int weight : {400, 700}) (void)detail::system_family("sans-serif", weight);
}

// Counts the searches that reached match_for, not the calls answered from memory.
std::size_t character_matches() { return detail::answers().asked.load(std::memory_order_relaxed); }

std::size_t family_matches() { return detail::answers().families_asked.load(std::memory_order_relaxed); }

}  // namespace dori_canvas::font
