/*
 * Checks font lookup, registration, measuring, splitting into runs and drawing against outside
 * yardsticks: fontconfig for files, FreeType for advances, cairo outlines and a golden image for
 * pixels. Helpers at the head of each group turn a font or a drawing into something comparable: a
 * family name, a byte vector, a list of pixels or alphas. Much of what is tested is remembered
 * state, some of it kept for the process and some for one thread. Tests therefore use new names or
 * weights at each run, start threads to get a fresh or second view, and compare counters before
 * and after a call instead of absolute values.
 */
#include "dori/canvas/font/font.hpp"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <latch>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "codec_fixtures.hpp"
#include "dori/canvas/gfx/image.hpp"
#include "dori/canvas/font/glyph_masks.hpp"
#include "dori/canvas/font/look_up.hpp"
#include "dori/guards.hpp"
#include "dori/testsupport/guarded_tree.hpp"
#include "dori/testsupport/heap_in_use.hpp"
#include "font/glyph_cache.hpp"

// fontconfig keeps a block from its first initialisation that only FcFini
// frees; the leak checker is told to pass over it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace dori_canvas::font {
namespace {

// The file fontconfig gives for a family the project installs.
std::string font_file(const char* family) {
  // The name is a fontconfig pattern, so it may carry properties, as in "DejaVu Serif:bold". Both
  // substitutions must come before FcFontMatch, which expects a pattern already filled in by the
  // configuration and the defaults. The match is the nearest font, not necessarily the family
  // asked for.
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcChar8* file = nullptr;
  std::string path;
  // The string belongs to `match`, so it is copied into `path` before the pattern is destroyed.
  // Without a match or a file name the path stays empty.
  if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    path = reinterpret_cast<const char*>(file);
  }
  if (match != nullptr) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return path;
}

// A file that can't be opened gives an empty vector, not an error, which is why tests check the
// bytes or their size before they rely on them.
std::vector<std::uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Goes through resolve_typeface, which falls back, so the result names the font really used and
// not the one requested. It also leaves an answer remembered on the calling thread, which the
// registry tests depend on.
std::string family_of(const Font& font) { return resolve_typeface(font).typeface.family(); }

TEST(FontLookup, InstalledFamiliesAreFoundAndUnknownOnesAreNot) {
  const auto sans = match_typeface("DejaVu Sans", Style{400});
  ASSERT_TRUE(sans);
  EXPECT_EQ(sans->family(), "DejaVu Sans");
  EXPECT_EQ(match_typeface("dejavu sans", Style{400}), sans);  // one font file, one typeface
  const auto bold = match_typeface("DejaVu Sans", Style{700});
  ASSERT_TRUE(bold);
  EXPECT_NE(bold, sans);
  EXPECT_EQ(bold->family(), "DejaVu Sans");
  // An unknown family is a miss here, although fontconfig by itself would offer its nearest font;
  // a generic name such as "sans-serif" is still accepted.
  EXPECT_FALSE(match_typeface("Dori No Such Family", Style{400}));
  EXPECT_TRUE(match_typeface("sans-serif", Style{400}));
}

TEST(FontLookup, DescriptionsResolveWithFallbacks) {
  const Typeface sans = *match_typeface("sans-serif", Style{400});
  // Unlike match_typeface, resolve_typeface has no miss to report: an unknown family and "System"
  // both end at the typeface of "sans-serif".
  EXPECT_EQ(resolve_typeface(Font{"Dori No Such Family", 13, false}).typeface, sans);
  EXPECT_EQ(resolve_typeface(Font{"System", 13, false}).typeface, sans);
  EXPECT_EQ(family_of(Font{"System", 13, false}), "DejaVu Sans");
  EXPECT_EQ(family_of(Font{"DejaVu Serif", 13, false}), "DejaVu Serif");
  // Covers two names, "monospace" and "monospaced", each in more than one letter case.
  for (const char* mono : {"monospace", "MonoSpace", "Monospaced", "MONOSPACED"}) {
    EXPECT_EQ(family_of(Font{mono, 13, false}), "DejaVu Sans Mono") << mono;
  }
  const SizedFont sized = resolve_typeface(Font{"DejaVu Sans", 21.5, true});
  // 21.5 has an exact float value, so the narrowing from double allows an exact comparison.
  EXPECT_EQ(sized.size, 21.5f);
  EXPECT_EQ(sized.typeface, *match_typeface("DejaVu Sans", Style{700}));
}

// fontconfig without any font for the life of the fixture; the process's
// own configuration comes back afterwards.
class NoSystemFonts {
 public:
  // FcConfigReference with null takes a reference to the current configuration, which keeps it
  // alive while the empty one stands in its place.
  NoSystemFonts() : saved_(FcConfigReference(nullptr)) {
    FcConfig* empty = FcConfigCreate();
    FcConfigSetCurrent(empty);  // takes its own reference
    FcConfigDestroy(empty);
  }
  // The saved configuration is made current before the reference held here is dropped; in the
  // other order it could be freed before it is put back.
  ~NoSystemFonts() {
    FcConfigSetCurrent(saved_);
    FcConfigDestroy(saved_);
  }
  // A copy would restore and release the same reference twice.
  NoSystemFonts(const NoSystemFonts&) = delete;
  NoSystemFonts& operator=(const NoSystemFonts&) = delete;

 private:
  FcConfig* saved_;
};

TEST(FontLookup, TextIsNeverInvisibleWithoutSystemFonts) {
  // Declared ahead of the thread and destroyed after its join, so the whole lambda sees the empty
  // configuration. The lookup that must fail comes first in it and proves that no system font is
  // reachable.
  const NoSystemFonts none;
  // A fresh thread: nothing resolved before.
  std::thread([] {
    ASSERT_FALSE(match_typeface("sans-serif", Style{400}));
    const SizedFont regular = resolve_typeface(Font{"Dori No Such Family", 13, false});
    const SizedFont bold = resolve_typeface(Font{"System", 13, true});
    EXPECT_EQ(regular.typeface.family(), "DejaVu Sans");
    EXPECT_EQ(regular.size, 13.0f);
    EXPECT_EQ(bold.typeface.family(), "DejaVu Sans");
    // Regular and bold stay two different typefaces even without system fonts.
    EXPECT_NE(bold.typeface, regular.typeface);
    EXPECT_GT(Font({"Dori No Such Family", 13, false}).measure("Dori"), 0.0);
    gfx::Image image = gfx::Image::create(60, 20);
    cairo_t* cr = cairo_create(image.surface());
    cairo_set_source_rgb(cr, 0, 0, 0);
    Font{"Dori No Such Family", 13, false}.draw(cr, "Dori", 2, 15);
    cairo_destroy(cr);
    image.mark_dirty();
    std::size_t inked = 0;
    for (int y = 0; y < image.height(); ++y) {
      // The stride is in bytes and a pixel takes four, so stride / 4 is the step from one row to
      // the next; it need not equal the width.
      for (int x = 0; x < image.width(); ++x) inked += image.pixels()[y * (image.stride() / 4) + x] != 0;
    }
    EXPECT_GT(inked, 40u);
  }).join();
}

TEST(FontLookupDeathTest, NulInFamilyStops) {
  // The length is given because a view made from the bare literal would end at the NUL: "Deja",
  // the NUL and "Vu" are 4 + 1 + 2 = 7 characters.
  EXPECT_DEATH(match_typeface(std::string_view("Deja\0Vu", 7), Style{}), "NUL");
}

// Registered families stay for the process: a name not registered before at
// each run of a test.
std::string fresh_family(std::string_view name) {
  // One counter serves all callers, so two names differ even when they start from the same text:
  // "Dori Test Copied 1", then "Dori Test Static 2".
  static int families = 0;
  return std::string(name) + " " + std::to_string(++families);
}

TEST(FontRegistry, RegisteredFilesServeTheirFamily) {
  const auto mono = read_file(font_file("DejaVu Sans Mono"));
  const auto serif_bold = read_file(font_file("DejaVu Serif:bold"));
  ASSERT_FALSE(mono.empty());
  ASSERT_FALSE(serif_bold.empty());
  register_font("Dori Test Regular", false, mono);
  register_font("Dori Test Bold Only", true, serif_bold);

  EXPECT_EQ(family_of(Font{"Dori Test Regular", 13, false}), "DejaVu Sans Mono");
  EXPECT_EQ(family_of(Font{"Dori Test Regular", 13, true}), "DejaVu Sans Mono");  // regular serves bold
  EXPECT_EQ(family_of(Font{"dori test regular", 13, false}), "DejaVu Sans");      // names match exactly
  EXPECT_EQ(family_of(Font{"Dori Test Bold Only", 13, true}), "DejaVu Serif");
  EXPECT_EQ(family_of(Font{"Dori Test Bold Only", 13, false}), "DejaVu Sans");  // bold never serves regular

  // Four bytes that are no font: registering them must not stop the process, and the family then
  // resolves as if it were unknown.
  register_font("Dori Test Broken", false, std::vector<std::uint8_t>{1, 2, 3, 4});
  EXPECT_EQ(family_of(Font{"Dori Test Broken", 13, false}), "DejaVu Sans");
}

// A copied file holds its size on the heap; bytes that live as long as the
// program are read where they are, and serve their family all the same.
TEST(FontRegistry, StaticBytesServeTheirFamilyWithoutACopy) {
  // Static because register_static_font reads these bytes in place and the registration outlasts
  // the test; a local vector would leave the font pointing at freed memory.
  static const std::vector<std::uint8_t> serif = read_file(font_file("DejaVu Serif"));
  // A large file keeps the two outcomes apart: at 100,000 bytes a copy grows the heap by at least
  // that much, while registering in place may use less than 10,000 for its bookkeeping.
  ASSERT_GT(serif.size(), 100'000u);
  struct Case {
    std::string family;
    void (*add)(std::string_view, bool, std::span<const std::uint8_t>);
    bool copied;
  };
  const Case cases[] = {{fresh_family("Dori Test Copied"), register_font, true},
                        {fresh_family("Dori Test Static"), register_static_font, false}};
  for (const Case& c : cases) {
    const std::size_t before = dori::testsupport::heap_in_use();
    c.add(c.family, false, serif);
    const std::size_t after = dori::testsupport::heap_in_use();
    // The sizes are unsigned, so a heap that shrank in between would wrap to a huge number; it
    // counts as no growth instead.
    const std::size_t grown = after > before ? after - before : 0;
    if (c.copied) {
      EXPECT_GE(grown, serif.size()) << c.family;
    } else {
      EXPECT_LT(grown, serif.size() / 10) << c.family;
    }
    // Resolved only after the heap was measured, so that what the lookup allocates is not counted
    // as the cost of registering.
    EXPECT_EQ(family_of(Font{c.family, 13, false}), "DejaVu Serif") << c.family;
    EXPECT_EQ(family_of(Font{c.family, 13, true}), "DejaVu Serif") << c.family;
  }
}

TEST(FontRegistry, RegisteringClearsOnlyTheCallingThreadsAnswers) {
  const Font late{fresh_family("Dori Test Late"), 13, false};
  // The latches fix the order: the other thread resolves, this thread registers, the other thread
  // resolves again. Without them either of its answers could fall on the wrong side of the
  // registration.
  std::latch resolved(1), registered(1);
  std::string other_before, other_after;
  std::thread other([&] {
    other_before = family_of(late);
    resolved.count_down();
    registered.wait();
    other_after = family_of(late);
  });
  resolved.wait();
  // Resolving before the registration leaves an answer on this thread too; the DejaVu Serif that
  // follows then shows that register_font cleared it.
  EXPECT_EQ(family_of(late), "DejaVu Sans");
  register_font(late.family, false, read_file(font_file("DejaVu Serif")));
  EXPECT_EQ(family_of(late), "DejaVu Serif");
  registered.count_down();
  // The two strings are written by the other thread and read here, so they are compared only after
  // the join.
  other.join();
  EXPECT_EQ(other_before, "DejaVu Sans");
  // Still the first answer: registering on one thread leaves what another thread has already
  // resolved as it was.
  EXPECT_EQ(other_after, "DejaVu Sans");
}

// The advance FreeType itself gives: unhinted, unrounded.
double freetype_advance(const std::string& path, const std::u32string& text, double size) {
  // Returns 0 if the library or the face can't be opened, and a character that fails to load adds
  // nothing, so a failure shows up as a width that is too small.
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  double total = 0;
  if (FT_Init_FreeType(&library) == 0 && FT_New_Face(library, path.c_str(), 0, &face) == 0) {
    // Sizes are in 1/64 point, and at 72 dpi a point is a pixel: 13 becomes 832, which is 13
    // pixels. The zero width means the same as the height.
    FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(size * 64), 72, 72);
    for (char32_t c : text) {
      if (FT_Load_Char(face, c, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0) {
        // linearHoriAdvance is a 16.16 fixed-point number, so dividing by 65536 gives pixels with
        // their fraction.
        total += face->glyph->linearHoriAdvance / 65536.0;
      }
    }
    // The face belongs to the library and goes first.
    FT_Done_Face(face);
  }
  if (library != nullptr) FT_Done_FreeType(library);
  return total;
}

TEST(FontMeasure, AdvancesComeFromTheFont) {
  const Font font{"DejaVu Sans", 13, false};
  const double width = font.measure("Dori Client Launcher");
  EXPECT_NEAR(width, freetype_advance(font_file("DejaVu Sans"), U"Dori Client Launcher", 13), 0.01);
  EXPECT_NEAR(width, 133.237, 0.01);  // DejaVu Sans 2.37
  EXPECT_EQ(font.measure(""), 0.0);
  // Unhinted advances grow in proportion to the size, so 26 gives twice the width of 13; rounding
  // each glyph to whole pixels would break this.
  EXPECT_NEAR(Font({"DejaVu Sans", 26, false}).measure("Dori Client Launcher"), 2 * width, 1e-6);
  // No kerning or shaping: a pair is the sum of its parts.
  EXPECT_NEAR(font.measure("AV"), font.measure("A") + font.measure("V"), 1e-9);

  const Metrics m = resolve_typeface(font).metrics();
  EXPECT_GT(m.ascent, 0.8 * 13);
  EXPECT_GT(m.descent, 0.1 * 13);
  // Offsets are measured downwards from the baseline, as y runs in cairo: the underline lies below
  // it and is positive, the strikeout above it and negative.
  EXPECT_GT(m.underline_offset, 0.0);
  EXPECT_LT(m.strikeout_offset, 0.0);
  EXPECT_GT(m.underline_thickness, 0.0);
}

TEST(FontRuns, MissingCharactersGoToAFallbackFont) {
  const Font mono{"DejaVu Sans Mono", 13, false};
  const Typeface primary = resolve_typeface(mono).typeface;
  struct Case {
    const char* name;
    std::string text;
    // Offset and length of each run in bytes, not characters. For "ab", alef, "cd" they are {0,
    // 2}, {2, 2}, {4, 2}, since alef takes two bytes; the runs cover the text without gaps.
    std::vector<std::pair<std::size_t, std::size_t>> pieces;
    std::vector<bool> fallback;
  };
  // Two Hebrew letters of two UTF-8 bytes each, U+05D0 and U+05D1, and the musical clef U+1D11E of
  // four. The clef between "a" and "b" makes a text of 6 bytes, which stays a single run in the
  // primary font because no fallback has it.
  const std::string alef = "\xD7\x90", bet = "\xD7\x91", clef = "\xF0\x9D\x84\x9E";
  const Case cases[] = {
      {"covered", "abcd", {{0, 4}}, {false}},
      {"empty", "", {{0, 0}}, {false}},
      {"one missing", "ab" + alef + "cd", {{0, 2}, {2, 2}, {4, 2}}, {false, true, false}},
      {"neighbours share", "ab" + alef + bet + "cd", {{0, 2}, {2, 4}, {6, 2}}, {false, true, false}},
      {"no font has it", "a" + clef + "b", {{0, 6}}, {false}},
      {"invalid bytes", "a\xFF" "b", {{0, 3}}, {false}},
  };
  for (const Case& c : cases) {
    const std::vector<font::Run> runs = mono.runs(c.text);
    // Must stop the test on a mismatch, because the loop below indexes `pieces` and `fallback` by
    // the run number.
    ASSERT_EQ(runs.size(), c.pieces.size()) << c.name;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(std::make_pair(runs[i].offset, runs[i].length), c.pieces[i]) << c.name << " run " << i;
      EXPECT_EQ(runs[i].font.typeface != primary, c.fallback[i]) << c.name << " run " << i;
      EXPECT_EQ(runs[i].font.size, 13.0f);
    }
  }
  const std::vector<font::Run> runs = mono.runs("ab" + alef + "cd");
  // Glyph 0 is the one a font shows for a missing character, so any other number means that the
  // fallback really has alef.
  EXPECT_NE(runs[1].font.typeface.glyph(U'\u05D0'), 0);
  EXPECT_NEAR(mono.measure("ab" + alef + "cd"),
              runs[0].font.measure("ab") + runs[1].font.measure(alef) + runs[2].font.measure("cd"), 1e-9);
}

// Characters asked ahead on a worker are matched on another thread without
// asking fontconfig again, misses too; ASCII is never asked.
TEST(FontRuns, CharactersAskedAheadAreMatchedFromTheAnswers) {
  // New weights at each run: the answers stay for the process.
  static int runs = 0;
  ++runs;
  // The first run asks 601 and 599, the next 602 and 598. The two series move apart, so neither
  // meets a weight this test has already used.
  const Style asked{600 + runs}, other{600 - runs};
  const std::string umbrella = "\u2602", snowman = "\u2603", clef = "\xF0\x9D\x84\x9E";
  const std::size_t before = character_matches();
  // The worker is joined before the counter is read, so all its questions are counted: "ab" adds
  // none, the other three characters one each.
  std::thread([&] { look_up_characters("ab" + umbrella + snowman + clef, asked); }).join();
  EXPECT_EQ(character_matches(), before + 3) << "one match for each character beyond ASCII";
  const std::optional<Typeface> found = match_character(U'\u2602', asked);
  ASSERT_TRUE(found);
  EXPECT_NE(found->glyph(U'\u2602'), 0);
  (void)match_character(U'\u2603', asked);
  (void)match_character(U'\U0001D11E', asked);
  EXPECT_EQ(character_matches(), before + 3) << "the answers were remembered";
  (void)match_character(U'\u2602', other);
  EXPECT_EQ(character_matches(), before + 4) << "another weight is another question";
}

// The style asked in the statement below: it may name no local.
Style g_asked;

// Asking the system for a character's font on the UI thread is a blocking
// call, which the guard reports; an answer remembered, asked ahead on a
// thread that may wait, is not, and opens on the UI thread without asking.
TEST(FontRuns, AskingTheSystemForACharactersFontOnTheUiThreadIsABlockingCall) {
  DORI_SKIP_WITHOUT_GUARDS();
  // New weights at each run: the answers stay for the process.
  static int runs = 0;
  ++runs;
  g_asked = Style{300 + runs};
  const Style ahead{200 + runs};
  // From here this thread counts as the UI thread, so the lookup that may block is sent to another
  // one.
  const auto on_ui = dori::thread::mark_ui_thread();
  // An empty result means that the question was never asked, which is different from having asked
  // and found no font.
  EXPECT_FALSE(remembered_character(U'\u2602', g_asked));
  EXPECT_NONFATAL_FAILURE((void)match_character(U'\u2602', g_asked),
                          "blocking call on the UI thread: font::system_font_for");
  // The guard reports the blocking call but does not prevent it: the answer was still fetched and
  // is now remembered.
  ASSERT_TRUE(remembered_character(U'\u2602', g_asked));

  std::optional<FontFile> file;
  std::thread([&] { file = look_up_character(U'\u2602', ahead); }).join();
  // Two levels of optional: the outer one tells whether the character was asked, the inner one
  // whether a font was found. Both are checked before the path is read.
  const std::optional<std::optional<FontFile>> known = remembered_character(U'\u2602', ahead);
  ASSERT_TRUE(known);
  ASSERT_TRUE(*known);
  EXPECT_EQ((*known)->path, file->path);
  const std::size_t before = character_matches();
  // Takes the remembered file and opens it; the match counter read just before must not move,
  // neither here nor in the match_character call after it.
  const std::optional<Typeface> opened = open_character_font(*known, U'\u2602', ahead);
  ASSERT_TRUE(opened);
  EXPECT_NE(opened->glyph(U'\u2602'), 0);
  EXPECT_TRUE(match_character(U'\u2602', ahead));
  EXPECT_EQ(character_matches(), before);
}

// The interface's system family, read ahead on a worker, is found on another
// thread without asking fontconfig again; each family, weight and slant is
// asked once, a family the system lacks too.
TEST(FontRuns, FamiliesAskedAheadAreMatchedFromTheAnswers) {
  std::thread([] { warm_system_fonts(); }).join();
  // Read after the worker has finished, so its own questions are part of the baseline and only new
  // ones would show.
  const std::size_t before = family_matches();
  for (const Style style : {Style{400}, Style{700}}) {
    const std::optional<Typeface> system = match_typeface("System", style);
    ASSERT_TRUE(system) << style.weight;
    EXPECT_NE(system->glyph(U'a'), 0) << style.weight;
  }
  EXPECT_EQ(family_matches(), before) << "the worker's answers were remembered";
  // A new name at each run: the answers stay for the process.
  static int runs = 0;
  const std::string missing = "No Such Family " + std::to_string(++runs);
  // Asked on another thread first, so that the same question on this thread shows the miss is
  // shared by the process and not kept for one thread.
  std::thread([&] { EXPECT_FALSE(match_typeface(missing, {400})); }).join();
  EXPECT_EQ(family_matches(), before + 1);
  EXPECT_FALSE(match_typeface(missing, {400}));
  EXPECT_EQ(family_matches(), before + 1) << "a miss is remembered too";
  EXPECT_FALSE(match_typeface(missing, {700}));
  EXPECT_FALSE(match_typeface(missing, {400, true}));
  // One question for the first miss, one for weight 700 and one for the slanted 400 make three;
  // the repeated question added none.
  EXPECT_EQ(family_matches(), before + 3) << "another weight or slant is another question";
}

struct Drawn {
  gfx::Image image = gfx::Image::create(60, 20);
  // Copies row by row and leaves out any padding at the end of a row. The result is packed, 60 *
  // 20 values, so callers can index it as y * 60 + x.
  std::vector<std::uint32_t> pixels() const {
    std::vector<std::uint32_t> out;
    for (int y = 0; y < image.height(); ++y) {
      const std::uint32_t* row = image.pixels() + y * (image.stride() / 4);
      out.insert(out.end(), row, row + image.width());
    }
    return out;
  }
};

// The baseline is fixed at y = 15 and only x varies, so differences between two results come from
// the horizontal position.
Drawn draw(const Font& font, const std::string& text, double x) {
  Drawn out;
  cairo_t* cr = cairo_create(out.image.surface());
  cairo_set_source_rgb(cr, 0, 0, 0);
  font.draw(cr, text, x, 15);
  cairo_destroy(cr);
  return out;
}

TEST(FontDraw, FractionalPositionsAreKept) {
  const Font font{"DejaVu Sans", 13, false};
  const auto at_10 = draw(font, "Dori", 10.0).pixels();
  const auto at_10_half = draw(font, "Dori", 10.5).pixels();
  const auto at_11 = draw(font, "Dori", 11.0).pixels();
  EXPECT_NE(at_10, at_10_half);
  EXPECT_NE(at_10_half, at_11);
  // A whole-pixel move moves the same pixels.
  for (int y = 0; y < 20; ++y) {
    // The pixel at column 10 of the first image must reappear at column 11 of the second. The last
    // column has no partner within the image, hence x + 1 < 60.
    for (int x = 0; x + 1 < 60; ++x) ASSERT_EQ(at_10[y * 60 + x], at_11[y * 60 + x + 1]) << x << "," << y;
  }
  std::size_t inked = 0;
  for (std::uint32_t p : at_10) inked += p != 0;
  EXPECT_GT(inked, 40u);
}

TEST(FontDraw, MatchesGolden) {
  gfx::Image image = gfx::Image::create(150, 40);
  cairo_t* cr = cairo_create(image.surface());
  cairo_set_source_rgb(cr, 0.1, 0.2, 0.6);
  const double advance = Font{"DejaVu Sans", 13, false}.draw(cr, "Dori Client 13px", 2.25, 14);
  // The literal is split before "cd" because c and d are hexadecimal digits and would otherwise be
  // read as part of the \x91 escape.
  Font{"DejaVu Sans Mono", 12, true}.draw(cr, "ab\xD7\x90\xD7\x91" "cd", 2.5, 33);
  cairo_destroy(cr);
  // draw returns the advance, which must agree with measure even when the text starts at a
  // fraction of a pixel.
  EXPECT_NEAR(advance, Font({"DejaVu Sans", 13, false}).measure("Dori Client 13px"), 1e-9);
  EXPECT_TRUE(testing::matches_golden(image, "text_dejavu", 2));
}

// Alpha of text drawn through `how` onto a w x h image (black source).
template <class How>
std::vector<double> alpha_of(int w, int h, How&& how) {
  gfx::Image image = gfx::Image::create(w, h);
  cairo_t* cr = cairo_create(image.surface());
  cairo_set_source_rgb(cr, 0, 0, 0);
  how(cr);
  cairo_destroy(cr);
  image.mark_dirty();
  std::vector<double> out;
  for (int y = 0; y < h; ++y) {
    // Alpha is the top byte of a 32-bit pixel, so the values run from 0 to 255 and, with an opaque
    // source, give the coverage.
    for (int x = 0; x < w; ++x) out.push_back(static_cast<double>(image.pixels()[y * (image.stride() / 4) + x] >> 24));
  }
  return out;
}

// Through a recording surface: the outline fill, as for vector targets.
template <class Draw>
void via_recording(cairo_t* cr, Draw&& draw) {
  // Null extents make the recording unbounded, so nothing drawn is cut off before it is replayed.
  cairo_surface_t* rec = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
  cairo_t* rc = cairo_create(rec);
  cairo_set_source_rgb(rc, 0, 0, 0);
  draw(rc);
  cairo_destroy(rc);
  cairo_set_source_surface(cr, rec, 0, 0);
  cairo_paint(cr);
  // Drops only the reference held here; `cr` keeps its own for as long as the recording is its
  // source.
  cairo_surface_destroy(rec);
}

// The exact coverage, near enough: drawn 16 times larger (outlines) and
// averaged down.
std::vector<double> supersampled(const Font& font, const std::string& text, double x, double y, int w, int h) {
  // Each target pixel is the mean of 16 * 16 = 256 large ones, so a 200 x 24 image is drawn at
  // 3200 x 384.
  constexpr int k = 16;
  const std::vector<double> big = alpha_of(w * k, h * k, [&](cairo_t* cr) {
    cairo_scale(cr, k, k);
    font.draw(cr, text, x, y);
  });
  std::vector<double> out(static_cast<std::size_t>(w * h), 0.0);
  for (int yy = 0; yy < h * k; ++yy) {
    for (int xx = 0; xx < w * k; ++xx) {
      // Integer division sends columns 0 to 15 to target column 0, 16 to 31 to column 1, and rows
      // likewise. A fully covered block adds 255 / 256 a total of 256 times and comes back to 255.
      out[static_cast<std::size_t>((yy / k) * w + xx / k)] += big[static_cast<std::size_t>(yy * w * k + xx)] / (k * k);
    }
  }
  return out;
}

TEST(FontDraw, CachedMasksMatchOutlinesAndAreNoFurtherFromExactCoverage) {
  const Font font{"DejaVu Sans", 13, false};
  // Whole, quarter and odd fractions in both directions, so that positions which may fall between
  // the cached phases are compared too.
  for (const double x : {2.0, 2.25, 7.6, 11.13}) {
    for (const double y : {14.0, 14.5, 15.3}) {
      const std::string text = "Dori Client 13px, li il WAVE";
      const auto masked = alpha_of(200, 24, [&](cairo_t* cr) { font.draw(cr, text, x, y); });
      const auto filled = alpha_of(200, 24, [&](cairo_t* cr) { via_recording(cr, [&](cairo_t* c) { font.draw(c, text, x, y); }); });
      const auto exact = supersampled(font, text, x, y, 200, 24);
      double masked_error = 0;
      double filled_error = 0;
      double inked = 0;
      for (std::size_t i = 0; i < exact.size(); ++i) {
        // Both rasterise the same outlines: only the scan converter's
        // sampling per row of the polygon tells them apart.
        ASSERT_NEAR(masked[i], filled[i], 24) << x << "," << y << " at " << i;
        masked_error += std::fabs(masked[i] - exact[i]);
        filled_error += std::fabs(filled[i] - exact[i]);
        inked += exact[i];
      }
      // Ink worth at least sixty full pixels; without it two blank images would pass the
      // comparisons.
      EXPECT_GT(inked, 255 * 60.0);
      // Compares errors summed over the image: the masks may be at most 5 percent further from the
      // exact coverage than the outlines are.
      EXPECT_LE(masked_error, filled_error * 1.05) << x << "," << y;
    }
  }
}

TEST(FontDraw, RotatedAndScaledTextStillDraws) {
  const Font font{"DejaVu Sans", 13, false};
  // A quarter turn and a large scale take the outline path; the cached
  // path under a uniform scale matches outlines drawn at the scaled size.
  const auto turned = alpha_of(60, 80, [&](cairo_t* cr) {
    cairo_translate(cr, 30, 5);
    // y points down, so a quarter turn makes the text run downwards from (30, 5); the image is
    // therefore taller than it is wide.
    cairo_rotate(cr, M_PI / 2);
    font.draw(cr, "Dori", 0, 0);
  });
  double turned_ink = 0;
  for (double a : turned) turned_ink += a;
  EXPECT_GT(turned_ink, 255 * 30.0);
  const auto scaled = alpha_of(120, 40, [&](cairo_t* cr) {
    cairo_scale(cr, 2, 2);
    font.draw(cr, "Dori", 3.3, 14);
  });
  const auto outlined = alpha_of(120, 40, [&](cairo_t* cr) {
    via_recording(cr, [&](cairo_t* c) {
      cairo_scale(c, 2, 2);
      font.draw(c, "Dori", 3.3, 14);
    });
  });
  // The same text with the scale worked into the numbers: 13 * 2 = 26 for the size, 3.3 * 2 = 6.6
  // and 14 * 2 = 28 for the position.
  const auto large = alpha_of(120, 40, [&](cairo_t* cr) { Font{"DejaVu Sans", 26, false}.draw(cr, "Dori", 6.6, 28); });
  for (std::size_t i = 0; i < scaled.size(); ++i) {
    ASSERT_NEAR(scaled[i], outlined[i], 24) << i;
    ASSERT_NEAR(scaled[i], large[i], 24) << i;
  }
  // Skewed text draws too (outline path).
  const auto skewed = alpha_of(80, 24, [&](cairo_t* cr) {
    cairo_matrix_t m;
    // The third number adds -0.3 * y to x, so the start at (8, 16) lands at 8 - 4.8 = 3.2 on the
    // same row, still inside the image.
    cairo_matrix_init(&m, 1, 0, -0.3, 1, 0, 0);
    cairo_transform(cr, &m);
    font.draw(cr, "Dori", 8, 16);
  });
  double skewed_ink = 0;
  for (double a : skewed) skewed_ink += a;
  EXPECT_GT(skewed_ink, 255 * 30.0);
}

TEST(FontDraw, CachedTextTakesGradientSources) {
  const Font font{"DejaVu Sans", 13, false};
  gfx::Image image = gfx::Image::create(100, 20);
  cairo_t* cr = cairo_create(image.surface());
  cairo_pattern_t* ramp = cairo_pattern_create_linear(0, 0, 100, 0);
  cairo_pattern_add_color_stop_rgb(ramp, 0, 1, 0, 0);
  cairo_pattern_add_color_stop_rgb(ramp, 1, 0, 0, 1);
  cairo_set_source(cr, ramp);
  font.draw(cr, "MMMMMMMMMMMM", 1, 15);
  cairo_pattern_destroy(ramp);
  cairo_destroy(cr);
  image.mark_dirty();
  // Takes the largest value of one colour channel in columns `from` up to but not including `to`;
  // an average would be pulled down by the empty pixels between and around the letters.
  auto strongest = [&](int from, int to, int shift) {
    std::uint32_t best = 0;
    for (int y = 0; y < 20; ++y) {
      for (int x = from; x < to; ++x) best = std::max(best, (image.pixels()[y * (image.stride() / 4) + x] >> shift) & 0xff);
    }
    return best;
  };
  // The limits follow the ramp: at x = 20 blue has reached 20 percent, about 51 of 255, and at x =
  // 75 it is about 191 while red has dropped to 64.
  EXPECT_GT(strongest(0, 20, 16), 180u);  // red at the left
  EXPECT_LT(strongest(0, 20, 0), 80u);
  EXPECT_GT(strongest(75, 100, 0), 180u);  // blue at the right
  EXPECT_LT(strongest(75, 100, 16), 80u);
}

TEST(FontDraw, GlyphCacheStaysWithinItsBudget) {
  const Font font{"DejaVu Sans", 13, false};
  gfx::Image image = gfx::Image::create(200, 20);
  cairo_t* cr = cairo_create(image.surface());
  cairo_set_source_rgb(cr, 0, 0, 0);
  // Every phase of many glyphs at many sizes.
  for (int size = 8; size < 40; ++size) {
    const Font sized{"DejaVu Sans", static_cast<double>(size), false};
    for (int phase = 0; phase < detail::kPhases; ++phase) {
      // Shifts the start by phase / kPhases of a pixel, so the same letters ask for masks at
      // different fractions.
      sized.draw(cr, "abcdefghijklmnopqrstuvwxyz", 1 + static_cast<double>(phase) / detail::kPhases, 15);
    }
    // Checked after each size, while the cache is being filled, with 64 KiB allowed above the
    // budget.
    ASSERT_LE(detail::glyph_cache_stats().bytes, detail::kCacheBytes + (std::size_t{64} << 10));
  }
  // The bound alone would also hold for a cache that keeps nothing, so a fair number of masks must
  // still be there.
  EXPECT_GT(detail::glyph_cache_stats().entries, 100u);
  cairo_destroy(cr);
  (void)font;
}

// The thread's masks go when asked, and the text drawn after shows the
// same pixels from masks made again.
TEST(FontDraw, GlyphMasksLetGoAreMadeAgainForTheSamePixels) {
  const Font font{"DejaVu Sans", 13, false};
  const auto drawn = [&] {
    gfx::Image image = gfx::Image::create(120, 20);
    cairo_t* cr = cairo_create(image.surface());
    cairo_set_source_rgb(cr, 0, 0, 0);
    font.draw(cr, "Dori Client", 1.25, 15);
    cairo_destroy(cr);
    image.mark_dirty();
    return std::vector<std::uint32_t>(image.pixels(), image.pixels() + image.stride() / 4 * image.height());
  };
  const std::vector<std::uint32_t> first = drawn();
  // Drawing has to leave masks behind first, or the zero after letting go would prove nothing.
  ASSERT_GT(glyph_mask_bytes(), 0u);
  let_go_of_glyph_masks();
  EXPECT_EQ(glyph_mask_bytes(), 0u);
  EXPECT_EQ(detail::glyph_cache_stats().entries, 0u);
  EXPECT_EQ(drawn(), first);
  EXPECT_GT(glyph_mask_bytes(), 0u);
}

TEST(FontDraw, NothingToDrawWith) {
  // A default SizedFont has no typeface: drawing and measuring must give 0 instead of failing.
  const SizedFont none;
  gfx::Image image = gfx::Image::create(10, 10);
  cairo_t* cr = cairo_create(image.surface());
  EXPECT_EQ(none.draw_text(cr, "abc", 0, 5), 0.0);
  EXPECT_EQ(none.measure("abc"), 0.0);
  cairo_destroy(cr);
  // With rows of ten pixels, index 55 is row 5, column 5, on the baseline where the text would
  // have been.
  EXPECT_EQ(image.pixels()[55], 0u);
}

}  // namespace
}  // namespace dori_canvas::font
