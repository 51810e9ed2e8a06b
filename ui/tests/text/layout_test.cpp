// Golden metrics in the embedded Geist Regular at 13 px: advances are the
// font's hmtx values x 13 / 1000 in single precision.

#include "dori/ui/text/layout.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "dori/guards.hpp"
#include "ui_fixture.hpp"

namespace dori_ui::text {
namespace {

const css::Font kGeist = css::Font::make("Geist", 13.0);

std::string line_text(std::string_view text, const Line& line) {
  return std::string(text.substr(line.start, line.end - line.start));
}

std::vector<std::string> lines_of(std::string_view text, double wrap) {
  std::vector<std::string> out;
  const TextLayoutPtr layout = shape_text(kGeist, text, true, wrap, 0);
  for (const Line& line : layout->lines) out.push_back(line_text(text, line));
  return out;
}

TEST(TextLayout, GoldenAdvancesAndLineMetrics) {
  const TextLayoutPtr layout = shape_text(kGeist, "Hello, World", false, 0, 0);
  ASSERT_EQ(layout->lines.size(), 1u);
  const Line& line = layout->lines[0];
  const float xs[] = {0.0f,       9.269f,     16.562f,    20.033001f, 23.504002f, 30.953001f,
                      33.566002f, 36.816002f, 49.101002f, 56.550003f, 61.477005f, 64.948006f};
  ASSERT_EQ(line.glyphs.size(), std::size(xs));
  for (std::size_t i = 0; i < std::size(xs); ++i) {
    EXPECT_FLOAT_EQ(line.glyphs[i].x, xs[i]) << i;
    EXPECT_EQ(line.glyphs[i].offset, i);
    EXPECT_EQ(line.glyphs[i].face_index, 0);
  }
  EXPECT_NEAR(layout->width, 72.683006, 1e-5);
  EXPECT_NEAR(line.visible_width, 72.683006, 1e-5);
  EXPECT_EQ(line.start, 0u);
  EXPECT_EQ(line.end, 12u);
  EXPECT_NEAR(layout->ascent, 13.065, 1e-5);
  EXPECT_NEAR(layout->line_advance, 16.9, 1e-5);
  EXPECT_NEAR(layout->height, 16.9, 1e-5);

  // Snapped: capitals 9 px, 4 px above and below them.
  const TextLayoutPtr snapped = shape_text(kGeist, "Hello, World", true, 0, 0);
  EXPECT_EQ(snapped->ascent, 13.0);
  EXPECT_EQ(snapped->line_advance, 17.0);
  EXPECT_NEAR(snapped->width, 72.683006, 1e-5);
}

TEST(TextLayout, LetterSpacingWidensEveryCharacterAndKeysTheCache) {
  css::Font spaced = kGeist;
  spaced.letter_spacing = 6;
  const TextLayoutPtr plain = shape_text(kGeist, "ABC DEF", false, 0, 0);
  const TextLayoutPtr wide = shape_text(spaced, "ABC DEF", false, 0, 0);
  ASSERT_EQ(wide->lines[0].glyphs.size(), 7u);
  for (std::size_t i = 0; i < 7; ++i) {
    EXPECT_FLOAT_EQ(wide->lines[0].glyphs[i].x, plain->lines[0].glyphs[i].x + 6.0f * static_cast<float>(i)) << i;
  }
  EXPECT_NEAR(wide->width, plain->width + 42, 1e-4);
  EXPECT_EQ(wide->height, plain->height);
  // Two fonts that differ only in their spacing are two cache entries.
  EXPECT_NEAR(layout_text(kGeist, "ABC DEF", false, 0, 0)->width, plain->width, 1e-6);
  EXPECT_NEAR(layout_text(spaced, "ABC DEF", false, 0, 0)->width, wide->width, 1e-6);
}

TEST(TextLayout, HardLinesAndEmptyText) {
  const TextLayoutPtr empty = shape_text(kGeist, "", true, 0, 0);
  ASSERT_EQ(empty->lines.size(), 1u);
  EXPECT_TRUE(empty->lines[0].glyphs.empty());
  EXPECT_EQ(empty->width, 0.0);
  EXPECT_EQ(empty->height, 17.0);  // ascent plus descent

  const TextLayoutPtr two = shape_text(kGeist, "a\n", true, 0, 4);
  ASSERT_EQ(two->lines.size(), 2u);
  EXPECT_EQ(two->lines[1].start, 2u);
  EXPECT_EQ(two->lines[1].end, 2u);
  EXPECT_EQ(two->height, 2 * 17.0 + 4);

  const TextLayoutPtr feeds = shape_text(kGeist, "\n\n", true, 0, 0);
  ASSERT_EQ(feeds->lines.size(), 3u);
  EXPECT_EQ(feeds->lines[1].start, 1u);
  EXPECT_EQ(feeds->lines[2].start, 2u);
}

TEST(TextLayout, TabsInvisibleAndControlCharacters) {
  const TextLayoutPtr space = shape_text(kGeist, " ", true, 0, 0);
  const TextLayoutPtr tab = shape_text(kGeist, "x\ty", true, 0, 0);
  EXPECT_FLOAT_EQ(tab->lines[0].glyphs[1].advance, 8 * static_cast<float>(space->width));
  EXPECT_NEAR(tab->width, 40.586, 1e-3);

  // Carriage return, zero-width space, variation selector: no width.
  const std::string text = "a\r\xE2\x80\x8B" "b\xEF\xB8\x8F";
  const TextLayoutPtr invisible = shape_text(kGeist, text, true, 0, 0);
  const TextLayoutPtr ab = shape_text(kGeist, "ab", true, 0, 0);
  ASSERT_EQ(invisible->lines[0].glyphs.size(), 5u);
  EXPECT_EQ(invisible->lines[0].glyphs[1].advance, 0.0f);
  EXPECT_EQ(invisible->lines[0].glyphs[2].advance, 0.0f);
  EXPECT_EQ(invisible->lines[0].glyphs[4].advance, 0.0f);
  EXPECT_EQ(invisible->lines[0].glyphs[3].offset, 5u);
  EXPECT_FLOAT_EQ(static_cast<float>(invisible->width), static_cast<float>(ab->width));

  // A control character is the primary face's missing glyph, no fallback.
  const TextLayoutPtr control = shape_text(kGeist, "\x01", true, 0, 0);
  EXPECT_EQ(control->lines[0].glyphs[0].glyph, 0);
  EXPECT_EQ(control->lines[0].glyphs[0].face_index, 0);
  EXPECT_GT(control->width, 0.0);
  EXPECT_TRUE(control->fallbacks.empty());
}

TEST(TextLayout, FallbackFacesPerCharacter) {
  const std::string text = "a\xC6\x80" "b\xC6\x80";  // U+0180 is not in Geist
  const TextLayoutPtr layout = shape_text(kGeist, text, true, 0, 0);
  ASSERT_EQ(layout->fallbacks.size(), 1u);
  const auto& glyphs = layout->lines[0].glyphs;
  EXPECT_EQ(glyphs[1].face_index, 1);
  EXPECT_EQ(glyphs[3].face_index, 1);
  EXPECT_NE(glyphs[1].glyph, 0);
  EXPECT_EQ(layout->face_of(glyphs[1]), layout->fallbacks[0].get());
  // A character no font has: the primary face's missing glyph.
  const TextLayoutPtr none = shape_text(kGeist, "\xF4\x8F\xBF\xBD", true, 0, 0);
  EXPECT_EQ(none->lines[0].glyphs[0].glyph, 0);
  EXPECT_EQ(none->lines[0].glyphs[0].face_index, 0);
}

// Waits for the font worker's answers of this thread and takes them.
bool take_answers_in_time() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!take_font_answers()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// On the UI thread a character whose system font is not known yet is not
// asked of the system there (the guard fails a test that does): the text
// shows the face's missing glyph at once and the font worker asks. Once its
// answer is taken the text is laid out again, as off the UI thread.
TEST(TextLayout, OnTheUiThreadACharacterOfAFontNotKnownYetWaitsForTheFontWorker) {
  const std::string text = "a" + testing::unasked_character() + "b";
  TextLayoutPtr shown;
  {
    const auto on_ui = dori::thread::mark_ui_thread();
    const std::uint64_t generation = fonts_generation();
    shown = layout_text(kGeist, text, true, 0, 0);
    EXPECT_TRUE(shown->waits_for_fonts);
    EXPECT_EQ(shown->lines[0].glyphs[1].glyph, 0);
    EXPECT_EQ(shown->lines[0].glyphs[1].face_index, 0);
    EXPECT_EQ(layout_text(kGeist, text, true, 0, 0), shown) << "kept while the answer is out";
    ASSERT_EQ(fonts_waiting(), 1u);

    ASSERT_TRUE(take_answers_in_time());
    EXPECT_EQ(fonts_generation(), generation + 1);
    EXPECT_EQ(fonts_waiting(), 0u);
    const TextLayoutPtr answered = layout_text(kGeist, text, true, 0, 0);
    ASSERT_NE(answered, shown) << "the layout that waited is out of date";
    shown = answered;
  }
  EXPECT_FALSE(shown->waits_for_fonts);
  const TextLayoutPtr elsewhere = shape_text(kGeist, text, true, 0, 0);
  const Glyph& found = shown->lines[0].glyphs[1];
  EXPECT_NE(found.glyph, 0);
  EXPECT_EQ(found.glyph, elsewhere->lines[0].glyphs[1].glyph);
  EXPECT_EQ(shown->face_of(found)->name, elsewhere->face_of(elsewhere->lines[0].glyphs[1])->name);
  EXPECT_EQ(shown->width, elsewhere->width);
}

TEST(TextLayout, WrapsAtWhiteSpaceAndKeepsItOnTheLine) {
  // "Play " is 29.315 wide; the second "l" crosses 40.
  const TextLayoutPtr layout = shape_text(kGeist, "Play Play", true, 40, 0);
  ASSERT_EQ(layout->lines.size(), 2u);
  EXPECT_EQ(line_text("Play Play", layout->lines[0]), "Play ");
  EXPECT_NEAR(layout->lines[0].advance, 29.315, 1e-3);
  EXPECT_NEAR(layout->lines[0].visible_width, 26.065, 1e-3);
  EXPECT_EQ(layout->lines[1].glyphs[0].x, 0.0f);
  EXPECT_EQ(layout->width, 40.0);  // wrapped: the wrap width
  EXPECT_EQ(layout->height, 2 * 17.0);

  // Wrapping that is not needed: the widest line.
  EXPECT_NEAR(shape_text(kGeist, "Play", true, 400, 0)->width, 26.065, 1e-3);

  struct Case {
    const char* text;
    double wrap;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"Minecraft", 20, {"Mi", "ne", "cra", "ft"}},  // a long word breaks before the crossing glyph
      {"MM", 5, {"M", "M"}},                          // a glyph wider than the width: one per line
      {"a\xE4\xB8\xAD" "bc", 25, {"a\xE4\xB8\xAD", "bc"}},  // may break after an ideograph
      {"axbc", 25, {"axb", "c"}},
      {"\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97", 1, {"\xE4\xB8\xAD", "\xE6\x96\x87", "\xE5\xAD\x97"}},
      // No break between two spaces: the first line ends before them.
      {"a  b", 9, {"a", "  ", "b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(lines_of(c.text, c.wrap), c.lines) << c.text;
}

TEST(TextLayout, CacheKeysAndLimit) {
  const TextLayoutPtr a = layout_text(kGeist, "cached", true, 0, 0);
  EXPECT_EQ(layout_text(kGeist, "cached", true, 0, 0), a);
  EXPECT_NE(layout_text(kGeist, "cached", false, 0, 0), a);
  EXPECT_NE(layout_text(kGeist, "cached", true, 10, 0), a);
  EXPECT_NE(layout_text(css::Font::make("geist", 13.0), "cached", true, 0, 0), a);  // family text as written

  for (int i = 0; i < 4100; ++i) layout_text(kGeist, "entry " + std::to_string(i), true, 0, 0);
  EXPECT_LE(layout_cache_size(), 4000u);
  EXPECT_LE(layout_cache_bytes(), layout_cache_byte_limit());
}

TEST(TextLayout, CacheOfLargeTextsStaysWithinItsBytes) {
  // Texts of 20,000 characters: a glyph each, so a few hundred kilobytes a
  // layout, and far fewer of them than the entry limit fill the bytes.
  const std::size_t limit = layout_cache_byte_limit();
  const auto large = [](int i) { return std::to_string(i) + std::string(20'000, 'w'); };
  const std::size_t earlier = layout_cache_bytes();
  const TextLayoutPtr first = layout_text(kGeist, large(0), true, 0, 0);
  const std::size_t one = layout_cache_bytes() - earlier;
  EXPECT_GT(one, 20'000 * sizeof(Glyph)) << "an entry counts its glyphs";
  EXPECT_EQ(layout_text(kGeist, large(0), true, 0, 0), first) << "a large text is a hit";
  std::size_t most = 0;
  for (int i = 1; i < 200; ++i) {
    const TextLayoutPtr layout = layout_text(kGeist, large(i), true, 0, 0);
    EXPECT_EQ(layout_text(kGeist, large(i), true, 0, 0), layout) << "the text just laid out is a hit: " << i;
    most = std::max(most, layout_cache_bytes());
  }
  EXPECT_LE(most, limit);
  EXPECT_GE(most, limit - 2 * one) << "the bytes are used before the cache empties";
  EXPECT_LT(layout_cache_size(), 200u);

  // A text larger than the whole bound is laid out each time, kept nowhere.
  const std::size_t before = layout_cache_bytes();
  const std::string huge(limit / sizeof(Glyph) + 1, 'w');
  const TextLayoutPtr a = layout_text(kGeist, huge, true, 0, 0);
  EXPECT_EQ(a->lines.front().glyphs.size(), huge.size());
  EXPECT_NE(layout_text(kGeist, huge, true, 0, 0), a);
  EXPECT_EQ(layout_cache_bytes(), before);
  // Short texts still hit alongside.
  const TextLayoutPtr play = layout_text(kGeist, "Play", true, 0, 0);
  EXPECT_EQ(layout_text(kGeist, "Play", true, 0, 0), play);
}

TEST(TextOverrun, EachStyleCutsTheLineAsItSays) {
  struct Case {
    OverrunStyle style;
    double width;
    const char* result;
  };
  // "Hello, World" is 72.683 wide and "..." 7.839.
  const Case cases[] = {
      {OverrunStyle::Ellipsis, 40, "Hell..."},
      {OverrunStyle::Ellipsis, 55, "Hello, ..."},
      {OverrunStyle::Clip, 40, "Hello, "},
      {OverrunStyle::WordEllipsis, 55, "Hello,..."},
      {OverrunStyle::WordEllipsis, 40, "Hell..."},  // no white space before the cut
      {OverrunStyle::LeadingEllipsis, 40, "...orld"},
      {OverrunStyle::CenterEllipsis, 40, "Hel...ld"},
      {OverrunStyle::Ellipsis, 72.6825, "Hello, World"},  // within 0.001
      {OverrunStyle::Ellipsis, 7.8, ""},                  // narrower than "..."
      {OverrunStyle::Clip, 12, "H"},  // glyphs end 2 px inside the width
      {OverrunStyle::Clip, 7.8, ""},
      {OverrunStyle::LeadingEllipsis, 8, "..."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clip_text(kGeist, "Hello, World", c.style, c.width), c.result)
        << static_cast<int>(c.style) << " at " << c.width;
  }
  EXPECT_EQ(clip_lines(kGeist, "Hello, World\nPlay\n", OverrunStyle::Ellipsis, 40),
            (std::vector<std::string>{"Hell...", "Play", ""}));
  EXPECT_EQ(overrun_text(kGeist, "Play", OverrunStyle::Ellipsis, 40), "Play");
}

}  // namespace
}  // namespace dori_ui::text
