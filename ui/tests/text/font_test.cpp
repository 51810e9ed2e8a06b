/*
 * Checks how a CSS font leads to a face: through embedded and registered fonts, through
 * fontconfig, and per character through fallback faces. Most tests compare face names, since those
 * tell which source answered. Registrations and caches last for the whole process, so tests
 * register under names of their own. The case without system fonts needs a fresh process for the
 * same reason. Further tests read metrics from the font tables and look into the fallback cache.
 */
#include "dori/ui/text/font.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dori/ui/text/embedded_fonts.hpp"
#include "dori/ui/text/layout.hpp"

namespace dori_ui::text {
namespace {

css::Font font(std::string family, std::uint32_t weight = 400, bool italic = false) {
  css::Font f = css::Font::make(family, 13.0);
  f.weight = weight;
  f.italic = italic;
  return f;
}

// Turns a failure into text, so that a mismatch prints the error message instead of dereferencing
// an empty result.
std::string face_name(const css::Font& f) {
  auto face = resolve_font(f);
  return face ? (*face)->name : "error: " + face.error().message;
}

std::vector<std::uint8_t> bytes_of(std::string_view file) { return {file.begin(), file.end()}; }

TEST(FontResolution, EmbeddedFamiliesFacesAndSlots) {
  struct Case {
    const char* family;
    std::uint32_t weight;
    bool italic;
    const char* face;
  };
  // Weights 700 and 900 both take the bold slot. A family may answer weight 400 with a bold face,
  // as "Archivo SemiExpanded" does. The first known name of a list wins, and a full face name
  // works as a family whatever the weight asked. Case, quotes and outer spaces do not matter.
  const Case cases[] = {
      {"Geist", 400, false, "Geist Regular"},
      {"Geist", 700, false, "Geist Bold"},
      {"Geist", 900, false, "Geist Bold"},
      {"Geist", 700, true, "Geist Regular"},  // italic prefers the regular slot
      {"Archivo SemiExpanded", 400, false, "Archivo SemiExpanded Bold"},
      {"'Archivo SemiExpanded ExtraBold', 'Archivo SemiExpanded', 'Geist'", 400, false,
       "Archivo SemiExpanded ExtraBold"},
      {"Geist Bold", 400, false, "Geist Bold"},  // a face name
      {"gEIST bOLD", 400, false, "Geist Bold"},
      {"\"Geist\"", 400, false, "Geist Regular"},
      {"   Geist  ", 400, false, "Geist Regular"},
      {"Geist Mono Medium", 400, false, "Geist Mono Medium"},
      {"Geist Mono SemiBold", 700, false, "Geist Mono SemiBold"},
      {"Geist Mono", 400, false, "Geist Mono Medium"},  // not the machine's Geist Mono
      {"Geist Medium", 400, false, "Geist Medium"},
      {"Geist SemiBold", 400, false, "Geist SemiBold"},
      {"Audiowide", 400, false, "Audiowide Regular"},
      {"Monocraft", 400, false, "Monocraft"},
      {"Monocraft", 700, false, "Monocraft Bold"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(face_name(font(c.family, c.weight, c.italic)), c.face) << c.family << " " << c.weight;
  }
}

TEST(FontResolution, GenericNamesAndUnknownFamiliesGoToTheSystemSansSerif) {
  // The expected face is asked for at run time, so the test does not depend on which sans-serif is
  // installed.
  const FacePtr sans = match_system_face("sans-serif", false, false);
  ASSERT_TRUE(sans);  // the test font set has fonts
  // The last entry shows that a later name is not tried when the first is unknown: Audiowide is
  // embedded, yet the system face is used.
  for (const char* name : {"system", "System", "SansSerif", "sans-serif", "SANS-SERIF", "",
                           "Dori No Such Family, Audiowide"}) {
    EXPECT_EQ(face_name(font(name)), sans->name) << name;
  }
  // A NUL cannot reach fontconfig; the name is simply not found.
  EXPECT_EQ(face_name(font(std::string("Ge\0ist", 6))), sans->name);
  // The explicit length keeps the NUL in the string. Without it the name would end at "Inter",
  // which does match a system font.
  EXPECT_EQ(match_system_face(std::string("Inter\0", 6), false, false), nullptr);
}

// Whether the character falls back to the face the launcher ships.
bool shipped_fallback(char32_t c) {
  const FacePtr face = fallback_face(c, false);
  // The family is compared because a system font could supply the character too. Glyph 0 is the
  // missing-glyph slot, so it does not count as having the character.
  return face && face->typeface.family() == "DejaVu Sans" && face->typeface.glyph(c) != 0;
}

// A fresh process whose fontconfig knows no fonts: the embedded faces serve
// the families, generic names end at Geist Regular, and the launcher's
// shipped face gives the characters they lack (a name icon too).
TEST(FontResolutionDeathTest, WithoutSystemFontsTheEmbeddedFacesServe) {
  // This style starts the test program anew for the child, so fontconfig first loads after
  // FONTCONFIG_FILE is set. A plain fork would carry over fonts already loaded by earlier tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child reports through its exit code alone, 0 when the whole chain of checks holds. The
  // process id in the file name keeps parallel runs apart. The bytes C6 80 are U+0180 in UTF-8,
  // which Geist lacks, so shaping has to record a fallback.
  EXPECT_EXIT(
      {
        const std::string conf = std::string(::testing::TempDir()) + "dori-no-fonts-" + std::to_string(::getpid()) + ".conf";
        std::FILE* file = std::fopen(conf.c_str(), "w");
        std::fputs("<?xml version=\"1.0\"?>\n<fontconfig><dir>/nonexistent/dori-fonts</dir></fontconfig>\n", file);
        std::fclose(file);
        ::setenv("FONTCONFIG_FILE", conf.c_str(), 1);
        const bool ok = face_name(font("sans-serif")) == "Geist Regular" &&
                        face_name(font("System", 700)) == "Geist Regular" &&
                        face_name(font("Dori No Such Family")) == "Geist Regular" &&
                        face_name(font("Geist", 700)) == "Geist Bold" && shipped_fallback(U'\u0180') &&
                        shipped_fallback(U'\u2622') &&
                        !shape_text(font("Geist"), "a\xC6\x80", true, 0, 0)->fallbacks.empty();
        std::remove(conf.c_str());
        ::_exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(FontResolution, SystemFamiliesMatchByTheirReportedNameOnly) {
  // These families have to be installed on the machine that runs the test.
  EXPECT_EQ(face_name(font("Inter")), "Inter");
  EXPECT_EQ(face_name(font("inter")), "Inter");
  EXPECT_EQ(face_name(font("JetBrains Mono")), "JetBrains Mono");
  // fontconfig offers some font for any name; a substitute is refused.
  EXPECT_EQ(match_system_face("Dori No Such Family", false, false), nullptr);
  // The start of a longer name is no match either; the whole name must agree, apart from case.
  EXPECT_EQ(match_system_face("Inter Sem", false, false), nullptr);
}

TEST(FontRegistration, ReplacesTheSlotForLaterResolutionsOnly) {
  const std::vector<std::uint8_t> geist_bold = bytes_of(embedded::Geist_Bold_ttf());
  const std::vector<std::uint8_t> audiowide = bytes_of(embedded::Audiowide_Regular_woff2());
  // The names given here are found later, not those inside the file, so known font data can serve
  // under invented names.
  register_font(geist_bold, "Dori Test Family", "Dori Test First");
  const css::Font f = font("Dori Test Family");
  const css::Font shouted = font("  'DORI TEST FAMILY', Geist");
  EXPECT_EQ(face_name(f), "Dori Test First");
  // Asked before the second registration on purpose: an answer remembered for this spelling must
  // be replaced as well.
  EXPECT_EQ(face_name(shouted), "Dori Test First");
  const TextLayoutPtr before = layout_text(f, "Play", true, 0, 0);

  register_font(audiowide, "Dori Test Family", "Dori Test Second");
  EXPECT_EQ(face_name(f), "Dori Test Second");
  EXPECT_EQ(face_name(shouted), "Dori Test Second");  // every spelling asked before follows
  EXPECT_EQ(face_name(font("dori test first")), "Dori Test First");  // still known by its face name
  EXPECT_EQ(before->face->name, "Dori Test First");
  // Compares pointers: the same text and font give back the very layout made before the
  // replacement.
  EXPECT_EQ(layout_text(f, "Play", true, 0, 0), before);  // the cached layout keeps its face

  // Bytes that are no font register nothing.
  register_font(std::vector<std::uint8_t>{1, 2, 3, 4}, "Dori Test Broken", "Dori Test Broken");
  // The name stays unknown and ends at sans-serif, with no error.
  EXPECT_EQ(face_name(font("Dori Test Broken")), match_system_face("sans-serif", false, false)->name);
}

TEST(FontRegistration, TheCustomizationFacesAreReadableFonts) {
  const std::pair<std::string_view (*)(), const char*> faces[] = {
      {embedded::Sora_Bold_otf, "Sora Bold"},
      {embedded::Inter_SemiBold_otf, "Inter SemiBold"},
      {embedded::Poppins_Regular_woff2, "Poppins Regular"},
      {embedded::SpaceGrotesk_Bold_woff2, "Space Grotesk Bold"},
      {embedded::JetBrainsMono_Medium_ttf, "JetBrains Mono Medium"},
  };
  for (const auto& [file, name] : faces) {
    register_font(bytes_of(file()), name, name);
    const FacePtr face = *resolve_font(font(name));
    // Checked first, because a file that could not be read would leave the name to another font,
    // whose advances and glyphs would pass the checks below.
    EXPECT_EQ(face->name, name);
    EXPECT_FALSE(face->advances.empty()) << name;
    EXPECT_NE(face->typeface.glyph(U'a'), 0) << name;
  }
}

TEST(FontFaces, ReadTheirMetricsFromTheFontTables) {
  const FacePtr geist = *resolve_font(font("Geist"));
  // Metrics are in font units, 1000 to the em. Underline and strikeout positions count downward
  // from the baseline, so the strikeout is negative, while the ascender is positive upward.
  EXPECT_EQ(geist->units_per_em, 1000.0f);
  EXPECT_EQ(geist->ascender, 1005.0f);
  EXPECT_EQ(geist->descender, -295.0f);
  EXPECT_EQ(geist->line_gap, 0.0f);
  EXPECT_EQ(geist->cap_height, 710.0f);
  EXPECT_EQ(geist->underline_position, 100.0f);
  EXPECT_EQ(geist->underline_thickness, 50.0f);
  EXPECT_EQ(geist->strikeout_position, -318.0f);
  EXPECT_EQ(geist->strikeout_size, 50.0f);
  EXPECT_EQ(geist->advances.size(), 975u);
  const std::uint16_t p = geist->typeface.glyph(U'P');
  // 8.45 at size 13 is an advance of 650 units: 650 * 13 / 1000.
  EXPECT_FLOAT_EQ(geist->advance(p, 13.0f), 8.45f);
  // The table has 975 entries, and at size 1000 the result equals the stored units.
  EXPECT_EQ(geist->advance(60000, 1000.0f), geist->advances.back());  // past the table: the last advance

  const FontMetrics metrics = font_metrics(font("Geist"));
  EXPECT_EQ(metrics.face, geist);
  EXPECT_EQ(metrics.ascender, 1005.0f);
  // A table tag has four characters. This one has five, the next is well formed but absent, and
  // both give empty bytes.
  EXPECT_TRUE(table_bytes(geist->typeface, "kern?").empty());
  EXPECT_TRUE(table_bytes(geist->typeface, "zzzz").empty());
}

// Rewrites the OS/2 version of a TrueType file (the table's checksum is
// not checked by FreeType).
std::vector<std::uint8_t> with_os2_version(std::vector<std::uint8_t> file, std::uint16_t version) {
  // Numbers in the file are big-endian. The table count is in bytes 4 and 5, and 16-byte records
  // follow from byte 12, so record 2 starts at 44. This needs an uncompressed font file, not
  // WOFF2.
  const std::size_t tables = (file[4] << 8) | file[5];
  for (std::size_t i = 0; i < tables; ++i) {
    const std::size_t record = 12 + 16 * i;
    if (std::memcmp(&file[record], "OS/2", 4) != 0) continue;
    // The table's offset is in bytes 8 to 11 of its record. The top byte is widened first, since
    // shifting an int by 24 could overflow.
    const std::size_t offset =
        (std::size_t{file[record + 8]} << 24) | (file[record + 9] << 16) | (file[record + 10] << 8) | file[record + 11];
    // The version is the table's first two bytes, high byte first.
    file[offset] = static_cast<std::uint8_t>(version >> 8);
    file[offset + 1] = static_cast<std::uint8_t>(version);
  }
  return file;
}

TEST(FontFaces, AnOldOs2TableHasNoCapHeight) {
  register_font(with_os2_version(bytes_of(embedded::Geist_Regular_ttf()), 1), "Dori Old OS2", "Dori Old OS2");
  const FacePtr face = *resolve_font(font("Dori Old OS2"));
  ASSERT_EQ(face->name, "Dori Old OS2");
  // Cap height came with version 2 of the table, so the 710 still in the file is not read, and the
  // face reports 700, which is 0.7 of its 1000 units per em.
  EXPECT_FLOAT_EQ(face->cap_height, 700.0f);
}

TEST(FontFallback, FindsAFaceWithTheCharacterAndRemembersMisses) {
  const FacePtr geist = *resolve_font(font("Geist"));
  // Without this the fallback would not be needed and the checks below would show nothing.
  ASSERT_EQ(geist->typeface.glyph(U'\u0180'), 0);
  const FacePtr face = fallback_face(U'\u0180', false);
  ASSERT_TRUE(face);
  EXPECT_NE(face->typeface.glyph(U'\u0180'), 0);
  // The same pointer again, so the face is shared between calls.
  EXPECT_EQ(fallback_face(U'\u0180', false), face);
  EXPECT_EQ(fallback_face(U'\u0180', true) != nullptr, true);

  // The cache key is the character shifted left by one, with the low bit 0 for the false argument:
  // 0x10FFFD becomes 0x21FFFA.
  const std::uint64_t miss = (std::uint64_t{0x10FFFD} << 1);
  EXPECT_EQ(fallback_face(U'\U0010FFFD', false), nullptr);
  // The miss is stored as an entry with a null face, which tells "looked for and not found" from
  // "not asked yet".
  ASSERT_TRUE(font_registry().fallbacks.contains(miss));
  EXPECT_EQ(font_registry().fallbacks.at(miss), nullptr);
}

}  // namespace
}  // namespace dori_ui::text
