/*
 * Checks C++ helpers that must give the same results as Java's own text, hash map and properties
 * handling. Strings are UTF-8 here while Java counts UTF-16 units, so lengths, cuts and hashes are
 * tried with characters of one and of two units. Most tests run a table of cases through one
 * function. Inputs that cannot be converted give an empty optional, which the tables hold as
 * nullopt.
 */
#include "dori/doctor/java.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

namespace java = dori_doctor::java;
using dori_core::Json;

// Blank and strip follow Java's Character.isWhitespace, which leaves out the no-break spaces. trim
// is the older rule: it cuts characters up to U+0020 at both ends, so U+0001 goes while U+3000 and
// U+007F stay.
TEST(JavaText, BlankAndWhiteSpace) {
  struct Case {
    std::string text;
    bool blank;
  } cases[] = {
      {"", true},
      {" \t\n", true},
      {"\xE3\x80\x80", true},          // U+3000
      {"\x1C\x1F\xE2\x80\xA8", true},  // U+001C, U+001F, U+2028
      {"\xC2\xA0", false},             // U+00A0 is not Java white space
      {"\xE2\x80\x87", false},         // U+2007 neither
      {"\xC2\x85", false},             // nor U+0085
      {"a", false},
  };
  for (const Case& c : cases) EXPECT_EQ(dori_doctor::is_blank(c.text), c.blank) << c.text;
  EXPECT_EQ(java::strip("\xE2\x80\x83 a b\xE3\x80\x80\t"), "a b");
  // The literal is split because a is a hex digit and would otherwise be read as part of the
  // escape before it.
  EXPECT_EQ(java::strip("\xC2\xA0"
                        "a"),
            "\xC2\xA0"
            "a");
  EXPECT_EQ(java::trim("\x01 a\xE3\x80\x80 \x7F"), "a\xE3\x80\x80 \x7F");
}

// A cut after two units of a, emoji, b falls between the emoji's surrogates. UTF-8 has no form for
// half a pair, so U+FFFD stands in its place. A count past the end returns the whole text.
TEST(JavaText, LengthsAndCutsInUtf16Units) {
  EXPECT_EQ(java::length("a\xC3\xA9\xF0\x9F\x98\x80"
                         "b"),
            5u);  // a, e-acute, an emoji of two units, b
  struct Case {
    std::string text;
    std::size_t units;
    std::string cut;
  } cases[] = {
      {"a\xF0\x9F\x98\x80"
       "b",
       0, ""},
      {"a\xF0\x9F\x98\x80"
       "b",
       1, "a"},
      {"a\xF0\x9F\x98\x80"
       "b",
       2, "a\xEF\xBF\xBD"},  // half a pair left at the cut
      {"a\xF0\x9F\x98\x80"
       "b",
       3, "a\xF0\x9F\x98\x80"},
      {"a\xF0\x9F\x98\x80"
       "b",
       9,
       "a\xF0\x9F\x98\x80"
       "b"},
      {"\xC3\xA9\xC3\xA9", 1, "\xC3\xA9"},
  };
  for (const Case& c : cases) EXPECT_EQ(java::take_units(c.text, c.units), c.cut) << c.units;
}

// The limit holds for the text before the dots: 220 units pass unchanged, 221 become 220 plus
// three dots. With 219 letters and an emoji the cut takes half of the pair.
TEST(JavaText, AbbreviationAt220Units) {
  const std::string exact(220, 'x');
  EXPECT_EQ(java::abbreviate(exact), exact);
  EXPECT_EQ(java::abbreviate(exact + "y"), exact + "...");
  const std::string pair_at_cut = std::string(219, 'a') + "\xF0\x9F\x98\x80";
  EXPECT_EQ(java::abbreviate(pair_at_cut), std::string(219, 'a') + "\xEF\xBF\xBD...");
}

// CR LF counts as one end, and a lone CR as one too. Empty lines in between are kept, but an end
// at the very end of the text opens no further line.
TEST(JavaText, LinesEndAtCrLfAndCrLf) {
  using Lines = std::vector<std::string_view>;
  EXPECT_EQ(java::lines("a\r\nb\rc\n\nd"), (Lines{"a", "b", "c", "", "d"}));
  EXPECT_EQ(java::lines("a\n"), (Lines{"a"}));
  EXPECT_EQ(java::lines("\n"), (Lines{""}));
  EXPECT_EQ(java::lines(""), Lines{});
  EXPECT_EQ(java::lines("a\xE2\x80\xA8"
                        "b"),
            (Lines{"a\xE2\x80\xA8"
                   "b"}));  // U+2028 is not a line end here
}

// The hash starts at 0 and takes 31 * hash + unit for each UTF-16 unit, wrapping at 32 bits with a
// sign, hence the negative value for sodium.
TEST(JavaHashMap, StringHashes) {
  EXPECT_EQ(java::string_hash(""), 0);
  EXPECT_EQ(java::string_hash("a"), 97);
  EXPECT_EQ(java::string_hash("hello"), 99162322);
  EXPECT_EQ(java::string_hash("sodium"), -897020359);
  // 65 * 31 + 97 and 66 * 31 + 66 are both 2112; the bucket test below relies on this collision.
  EXPECT_EQ(java::string_hash("Aa"), java::string_hash("BB"));
  // One unit below U+10000, two above.
  EXPECT_EQ(java::string_hash("\xC3\xA9"), 0xE9);
  EXPECT_EQ(java::string_hash("\xF0\x9F\x98\x80"), 31 * 0xD83D + 0xDE00);
}

// Copies the keys out through the pointers that hash_map_order returns, leaving the values aside.
std::vector<std::string> order_of(const Json& object) {
  std::vector<std::string> out;
  for (const auto& [key, value] : java::hash_map_order(object)) out.push_back(*key);
  return out;
}

TEST(JavaHashMap, IterationOrderOfADependsTable) {
  // Buckets of 16: minecraft 0, sodium 1, fabric-api and iris 2, java 3,
  // fabricloader 7.
  Json depends = Json::object();
  for (const char* key : {"fabricloader", "iris", "sodium", "java", "fabric-api", "minecraft"}) depends[key] = "*";
  EXPECT_EQ(order_of(depends),
            (std::vector<std::string>{"minecraft", "sodium", "iris", "fabric-api", "java", "fabricloader"}));
  // Both keys share a bucket, and within one the order of insertion decides; sorted keys would put
  // Aa first.
  Json colliding = Json::object();
  colliding["BB"] = 1;
  colliding["Aa"] = 2;
  EXPECT_EQ(order_of(colliding), (std::vector<std::string>{"BB", "Aa"}));
  // A value that is no object has no keys and gives an empty order.
  EXPECT_TRUE(order_of(Json::array({1, 2})).empty());
}

TEST(JavaHashMap, ThirteenEntriesUseThirtyTwoBuckets) {
  // "p" (112) lands in bucket 0 of 16 and bucket 16 of 32; "a" (97) in 1.
  Json twelve = Json::object();
  twelve["p"] = 0;
  twelve["a"] = 0;
  // Ten more keys bring the count to twelve, the most that sixteen buckets hold at Java's load
  // factor of 0.75.
  for (int i = 0; i < 10; ++i) twelve["k" + std::to_string(i)] = 0;
  auto order = order_of(twelve);
  EXPECT_LT(std::find(order.begin(), order.end(), "p"), std::find(order.begin(), order.end(), "a"));
  Json thirteen = twelve;
  // The thirteenth entry doubles the buckets, which moves p behind a.
  thirteen["k10"] = 0;
  order = order_of(thirteen);
  EXPECT_GT(std::find(order.begin(), order.end(), "p"), std::find(order.begin(), order.end(), "a"));
}

// White space around the predicate is ignored, but not between operator and version. Lower bounds,
// exact versions, alternatives and combined conditions have no single opposite bound here and give
// nullopt.
TEST(UpperBounds, InvertedOnlyForOneBound) {
  struct Case {
    std::string predicate;
    std::optional<std::string> inverted;
  } cases[] = {
      {"<1.2", ">=1.2"},       {"<=1.2", ">1.2"},     {" <=1.2\t", ">1.2"},     {"< 1.2", std::nullopt},
      {">=1.0", std::nullopt}, {"*", std::nullopt},   {"<1||<2", std::nullopt}, {"<1 >0", std::nullopt},
      {"", std::nullopt},      {"1.2", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(java::invert_upper_bound(c.predicate), c.inverted) << c.predicate;
}

TEST(Properties, EscapesAsJavaUndoesThem) {
  struct Case {
    std::string raw;
    std::optional<std::string> text;
  } cases[] = {
      {"a\\tb\\nc\\rd\\fe", "a\tb\nc\rd\fe"},
      {"\\u0041\\u00e9", "A\xC3\xA9"},
      {"\\uD83D\\uDE00", "\xF0\x9F\x98\x80"},
      {"x\\uD83Dy", "x\xEF\xBF\xBDy"},  // an unpaired surrogate
      {"\\q\\=\\\\", "q=\\"},
      {"end\\", "end"},
      {"\\u12", std::nullopt},
      {"\\u12G4", std::nullopt},
      {"ok \\u004", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(java::unescape_property(c.raw), c.text) << c.raw;
}

// The first unescaped =, : or white space ends the key, so two==x keeps =x as its value. A
// continued line loses its leading white space, and a # there is text: long becomes first #
// secondthird. A later key replaces an earlier one.
TEST(Properties, LinesKeysSeparatorsAndContinuations) {
  const auto map = java::read_properties(
      "# comment\n"
      "  ! also a comment\n"
      "\n"
      "plain=value\n"
      "spaced  =  value with spaces  \n"
      "colon:x\n"
      "white space\n"
      "alone\n"
      "a\\=b=c\n"
      "double\\\\=d\n"
      "two==x\n"
      "long = first \\\n"
      "   # second\\\r\n"
      "\tthird\r"
      "plain=later\n"
      "odd\\\n");
  // Reading through an empty optional is undefined, so the test must stop here if parsing failed.
  ASSERT_TRUE(map.has_value());
  const std::map<std::string, std::string> expected = {
      {"plain", "later"},
      {"spaced", "value with spaces  "},
      {"colon", "x"},
      {"white", "space"},
      {"alone", ""},
      {"a=b", "c"},
      {"double\\", "d"},
      {"two", "=x"},
      {"long", "first # secondthird"},
      {"odd", ""},
  };
  EXPECT_EQ(*map, expected);
  // One malformed escape refuses the whole text, including the good line before it.
  EXPECT_FALSE(java::read_properties("good=1\nbad=\\uXYZ1\n").has_value());
  EXPECT_EQ(java::latin1_to_utf8("caf\xE9"), "caf\xC3\xA9");
}

}  // namespace
