/*
 * Pins down how the keyword parsers read property text: which ones trim, fold case or treat "-"
 * and "_" alike, and whether an unknown word gives nullopt or a default. The parsers differ in
 * these points, so a shared helper cannot be changed for one of them without checking the others.
 * The number and shape parsers at the end follow rules of their own.
 */
#include "dori/ui/value/keywords.hpp"

#include <gtest/gtest.h>

#include "value/value_fixture.hpp"

namespace dori_ui::value {
namespace {

// Case and outer blanks do not matter to parse_pos, and "-" and "_" are interchangeable, but a
// blank between words or a dangling separator fails the match.
TEST(Keywords, PreparationAndWholeWordMatch) {
  EXPECT_EQ(parse_pos("center-left"), css::Pos::CenterLeft);
  EXPECT_EQ(parse_pos(" BASELINE_RIGHT "), css::Pos::BaselineRight);
  EXPECT_EQ(parse_pos("center left"), std::nullopt);
  EXPECT_EQ(parse_pos("center_"), std::nullopt);
  EXPECT_EQ(parse_cursor("OPEN_HAND"), css::Cursor::OpenHand);
  EXPECT_EQ(parse_cursor("sw-resize"), css::Cursor::SwResize);
  EXPECT_EQ(parse_cursor("pointer"), std::nullopt);
  EXPECT_EQ(parse_cursor(""), std::nullopt);
  // A leading "center-" or "leading-" is accepted and makes no difference to the style returned.
  EXPECT_EQ(parse_overrun("center-word-ellipsis"), text::OverrunStyle::WordEllipsis);
  EXPECT_EQ(parse_overrun("LEADING-WORD-ELLIPSIS"), text::OverrunStyle::WordEllipsis);
  EXPECT_EQ(parse_overrun("CLIP"), text::OverrunStyle::Clip);
  EXPECT_EQ(parse_overrun("word_ellipsis"), std::nullopt);  // "_" stays here
  EXPECT_EQ(parse_content_display("Graphic-Only"), css::ContentDisplay::GraphicOnly);
  EXPECT_EQ(parse_text_alignment("JUSTIFY"), css::TextAlignment::Justify);
  EXPECT_EQ(parse_line_cap("Round"), css::StrokeLineCap::Round);
  EXPECT_EQ(parse_line_join("bevel"), css::StrokeLineJoin::Bevel);
  EXPECT_EQ(parse_line_join("square"), std::nullopt);
  EXPECT_EQ(parse_scrollbar_policy("AS_NEEDED"), css::ScrollBarPolicy::AsNeeded);
  EXPECT_EQ(parse_scrollbar_policy("never"), css::ScrollBarPolicy::Never);
}

// These return a plain value, so bad input falls back instead of failing: an unknown or empty
// stroke type is Centered. parse_visibility is true for hidden, trimmed but in exact case.
TEST(Keywords, ReadersThatAlwaysAnswer) {
  EXPECT_EQ(parse_stroke_type("Inside"), style::StrokePlacement::Inside);
  EXPECT_EQ(parse_stroke_type("outside"), style::StrokePlacement::Outside);
  EXPECT_EQ(parse_stroke_type("centred"), style::StrokePlacement::Centered);
  EXPECT_EQ(parse_stroke_type(""), style::StrokePlacement::Centered);
  EXPECT_TRUE(parse_visibility(" hidden "));
  EXPECT_FALSE(parse_visibility("Hidden"));
  EXPECT_TRUE(parse_bounds_type("LOGICAL_VERTICAL_CENTER"));
  EXPECT_FALSE(parse_bounds_type("visual"));
}

TEST(Keywords, FlagsAreExactCase) {
  EXPECT_EQ(parse_bool("true"), true);
  EXPECT_EQ(parse_bool("false"), false);
  EXPECT_EQ(parse_bool("True"), std::nullopt);
  EXPECT_EQ(parse_bool("1"), std::nullopt);
}

// Numbers must be whole and from 1 to 1000, with an optional plus sign. The last case exceeds 32
// bits and has to be refused rather than wrapped into the range.
TEST(Keywords, FontWeights) {
  EXPECT_EQ(parse_font_weight("BOLD"), 700u);
  EXPECT_EQ(parse_font_weight("bolder"), 800u);
  EXPECT_EQ(parse_font_weight("lighter"), 300u);
  EXPECT_EQ(parse_font_weight("Normal"), 400u);
  EXPECT_EQ(parse_font_weight("+650"), 650u);
  EXPECT_EQ(parse_font_weight("1000"), 1000u);
  EXPECT_EQ(parse_font_weight("0"), std::nullopt);
  EXPECT_EQ(parse_font_weight("1001"), std::nullopt);
  EXPECT_EQ(parse_font_weight("600.5"), std::nullopt);
  EXPECT_EQ(parse_font_weight("99999999999999"), std::nullopt);
}

TEST(Keywords, PlainNumbersTakeAtMostPx) {
  testing::OwnDeclarations d;
  // The call carries the property name so that "inherit" knows what to look for; the fixture
  // declares nothing here.
  const InheritCall call{d.context, "-fx-opacity"};
  EXPECT_EQ(parse_plain_number(call, "0.5px"), 0.5);
  EXPECT_EQ(parse_plain_number(call, " 2 "), 2);
  EXPECT_EQ(parse_plain_number(call, "45deg"), std::nullopt);
  EXPECT_EQ(parse_plain_number(call, "-len"), std::nullopt);
  EXPECT_EQ(parse_plain_number(call, "inherit"), std::nullopt);  // no ancestor declares it
}

TEST(Keywords, ShapeTexts) {
  auto text = [](std::string_view t) -> std::string {
    const ShapeValue v = parse_shape(t);
    const auto* s = std::get_if<std::shared_ptr<const std::string>>(&v);
    return s ? **s : "<none>";
  };
  EXPECT_EQ(text("\"\""), "<none>");
  EXPECT_EQ(text("'null'"), "<none>");
  EXPECT_EQ(text(" null "), "<none>");
  EXPECT_EQ(text("\"M0 0 L1 1\""), "M0 0 L1 1");
  // Quotes are removed just as a matching pair, so this mixed pair stays part of the text. The
  // path itself is not checked, as the next case shows.
  EXPECT_EQ(text("'M0 0\""), "'M0 0\"");
  EXPECT_EQ(text("not a path"), "not a path");
}

}  // namespace
}  // namespace dori_ui::value
