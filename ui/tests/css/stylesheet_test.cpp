/*
 * Checks the stylesheet parser by writing its rules back as text and comparing them, with the
 * declaration blocks, against a table of small sheets. Many cases pin how malformed input is
 * handled: a bad selector or declaration is dropped while the rest of the sheet still counts.
 * Separate tests cover what the text form does not show, namely numbering across several parses,
 * the class index and specificity. The last ones call the declaration parser and the splitting
 * helpers directly.
 */
#include "dori/ui/css/stylesheet.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dori_ui::css {
namespace {

// A compound written back as text: type, #id, .classes, :pseudo-classes.
std::string text_of(const Compound& c) {
  // A compound without a type starts with nothing, so "*.a" is written ".a" and "*" alone gives an
  // empty text.
  std::string out = c.type_name.value_or("");
  if (c.id) out += "#" + *c.id;
  for (const std::string& cls : c.classes) out += "." + cls;
  for (const std::string& p : c.pseudo_classes) out += ":" + p;
  return out;
}

// A rule written back as "ancestor > ancestor subject", nearest last.
std::string text_of(const Rule& r) {
  std::string out;
  // Ancestors are stored nearest first, so walking them backwards restores the source order. For
  // ".a .b > .c" the steps are .b, then .a; each step's `child` flag tells how it joins the
  // compound to its right.
  for (auto it = r.ancestors.rbegin(); it != r.ancestors.rend(); ++it) {
    out += text_of(it->compound) + (it->child ? " > " : " ");
  }
  return out + text_of(r.subject);
}

// Rules and blocks are listed separately because a block is kept even when no selector before it
// was usable: "{ x: 1 }" gives no rule and one block.
struct SheetCase {
  std::string name;
  std::string text;
  std::vector<std::string> rules;          // each with its block index after "@"
  std::vector<std::vector<Declaration>> blocks;
};

class SheetTest : public ::testing::TestWithParam<SheetCase> {};

TEST_P(SheetTest, Parses) {
  const SheetCase& c = GetParam();
  Stylesheet sheet;
  parse_stylesheet(sheet, c.text);
  std::vector<std::string> rules;
  for (std::size_t i = 0; i < sheet.rules.size(); ++i) {
    // A rule's index is its position in the sheet, counted per selector: "a, b c" makes rules 0
    // and 1 although they share a block.
    EXPECT_EQ(sheet.rules[i].index, i);
    rules.push_back(text_of(sheet.rules[i]) + "@" + std::to_string(sheet.rules[i].block));
  }
  EXPECT_EQ(rules, c.rules);
  EXPECT_EQ(sheet.blocks, c.blocks);
}

// Each name becomes part of a test name, so it must be unique and made of letters, digits and
// underscores. In "star", the ancestor "*" has an empty text, hence " > .b@0". In the last case,
// "c: !important" is left without a value once the mark is removed and is skipped like any empty
// one.
INSTANTIATE_TEST_SUITE_P(
    Sheets, SheetTest,
    ::testing::Values(
        SheetCase{"list_and_combinators", "a, b c, d>e { x: 1 }", {"a@0", "b c@0", "d > e@0"}, {{{"x", "1"}}}},
        SheetCase{"steps_nearest_first", ".a .b > .c {x:1}", {".a .b > .c@0"}, {{{"x", "1"}}}},
        SheetCase{"functional_pseudo_class_drops_its_selector", "a:dir(rtl), b { x: 1 }", {"b@0"}, {{{"x", "1"}}}},
        // Braces are not counted: the nested block ends at its first "}"
        // and its leftover spoils the next selector.
        SheetCase{"at_rule_spoils_what_follows",
                  "@media screen { .a { x: 1 } } .b { y: 2 }",
                  {},
                  {{{".a { x", "1"}}, {{"y", "2"}}}},
        SheetCase{"block_without_selector", "{ x: 1 }", {}, {{{"x", "1"}}}},
        SheetCase{"important_is_dropped", "p { color: red !important; }", {"p@0"}, {{{"color", "red"}}}},
        SheetCase{"names_lowered_values_kept", "p { COLOR : Red }", {"p@0"}, {{{"color", "Red"}}}},
        SheetCase{"empty_values_and_bare_words_skipped", "p { a: ; b: c; d }", {"p@0"}, {{{"b", "c"}}}},
        SheetCase{"quoted_semicolon_stays", "p { -fx-graphic: url('a;b.png'); x: y }", {"p@0"},
                  {{{"-fx-graphic", "url('a;b.png')"}, {"x", "y"}}}},
        SheetCase{"unclosed_comment_drops_the_rest", "/* open comment p { x: 1 }", {}, {}},
        // Comments are cut textually, even inside quotes.
        SheetCase{"comment_inside_a_value", "p { x: \"/*\"; y: 1 } q { z: 2 }", {}, {}},
        SheetCase{"comments_between_rules", "a{x:1}/* b{y:2} */c{z:3}", {"a@0", "c@1"}, {{{"x", "1"}}, {{"z", "3"}}}},
        SheetCase{"unterminated_final_block", "a { x: 1 } b { y: 2", {"a@0"}, {{{"x", "1"}}}},
        SheetCase{"star", "*.a, *, * > .b { x: 1 }", {".a@0", "@0", " > .b@0"}, {{{"x", "1"}}}},
        SheetCase{"later_id_and_type_win", "a#x#y, a.b.c, T1T2 { x: 1 }", {"a#y@0", "a.b.c@0", "T1T2@0"},
                  {{{"x", "1"}}}},
        SheetCase{"empty_parts_dropped", "..a::hover { x: 1 }", {".a:hover@0"}, {{{"x", "1"}}}},
        SheetCase{"leading_and_trailing_child_marks_do_nothing", "> a >, >, , a { x: 1 }", {"a@0", "a@0"},
                  {{{"x", "1"}}}},
        SheetCase{"invalid_characters", "a[href], a+b, a~b, \\a, 'q', ok { x: 1 }", {"ok@0"}, {{{"x", "1"}}}},
        SheetCase{"unicode_identifiers", "\xC3\xA9t\xC3\xA9 .\xD9\xA3 { x: 1 }", {"\xC3\xA9t\xC3\xA9 .\xD9\xA3@0"},
                  {{{"x", "1"}}}},
        SheetCase{"important_removed_repeatedly_case_sensitive",
                  "p { a: x !important!important; b: red !IMPORTANT; c: !important }",
                  {"p@0"},
                  {{{"a", "x"}, {"b", "red !IMPORTANT"}}}}),
    [](const auto& test) { return test.param.name; });

// A second parse appends to the sheet: its first rule gets index 1 and block 1 instead of starting
// again at 0.
TEST(Sheet, TextsParsedIntoOneSheetContinueTheNumbering) {
  Stylesheet sheet;
  parse_stylesheet(sheet, "a { x: 1 }");
  parse_stylesheet(sheet, "b { y: 2 }");
  ASSERT_EQ(sheet.rules.size(), 2u);
  EXPECT_EQ(sheet.rules[1].index, 1u);
  EXPECT_EQ(sheet.rules[1].block, 1u);
}

// The rules are numbered 0 a.b.c, 1 .c x, 2 .q:hover, 3 #id and 4 .c.
TEST(Sheet, RulesAreFiledUnderTheLastClassOfTheSubject) {
  Stylesheet sheet;
  parse_stylesheet(sheet, "a.b.c { x: 1 } .c x { y: 2 } .q:hover, #id { z: 3 } .c { w: 4 }");
  EXPECT_EQ(sheet.class_index.at("c"), (std::vector<std::uint32_t>{0, 4}));
  // Subjects without a class go under the empty key. Rule 1 is here because its .c belongs to an
  // ancestor, not to the subject.
  EXPECT_EQ(sheet.class_index.at(""), (std::vector<std::uint32_t>{1, 3}));
  EXPECT_EQ(sheet.class_index.at("q"), std::vector<std::uint32_t>{2});
  // Only c, q and the empty key exist; a and b of the first rule get no entry of their own.
  EXPECT_EQ(sheet.class_index.size(), 3u);
}

TEST(Sheet, SpecificityCountsEveryCompound) {
  Stylesheet sheet;
  parse_stylesheet(sheet, "#a.b:hover Button > .c.d, * { x: 1 }");
  // One id; four for .b, :hover, .c and .d; one type, Button. Ancestors count as much as the
  // subject, and "*" adds nothing.
  EXPECT_EQ(sheet.rules[0].specificity, (Specificity{1, 4, 1}));
  EXPECT_EQ(sheet.rules[1].specificity, (Specificity{0, 0, 0}));
}

TEST(Declarations, SplitsAtTopLevelSemicolons) {
  // The semicolons inside rgb() and the quotes do not split, the name is lowered and trimmed, and
  // the final semicolon adds no empty declaration.
  EXPECT_EQ(parse_declarations("a: b; c: rgb(1;2); -FX-X : \"q;r\" !important;"),
            (std::vector<Declaration>{{"a", "b"}, {"c", "rgb(1;2)"}, {"-fx-x", "\"q;r\""}}));
  EXPECT_TRUE(parse_declarations("").empty());
  EXPECT_TRUE(parse_declarations("no colon").empty());
}

TEST(SplitTopLevel, KeepsQuotesAndParenthesesWhole) {
  using V = std::vector<std::string_view>;
  // A separator at the end yields a last empty piece, and an empty text yields one empty piece,
  // not none.
  EXPECT_EQ(split_top_level("a;b;", ';'), (V{"a", "b", ""}));
  EXPECT_EQ(split_top_level("", ';'), V{""});
  // The quoted "(" does not open a level; if it did, the comma before z would not split.
  EXPECT_EQ(split_top_level("f(a,b),'x,y',\"(\",z", ','), (V{"f(a,b)", "'x,y'", "\"(\"", "z"}));
  // An unbalanced ")" keeps the depth below zero until a "(" brings it back.
  EXPECT_EQ(split_top_level("a),b,(c,d", ','), (V{"a),b,(c", "d"}));
}

// Each ">" gets a space on both sides and existing spaces stay, hence the two before the second
// one.
TEST(ChildCombinators, AreSpacedOut) { EXPECT_EQ(expand_child_combinators("a>b >c"), "a > b  > c"); }

}  // namespace
}  // namespace dori_ui::css
