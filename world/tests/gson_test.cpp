// The arcade's JSON: the reader's messages, the writer's escapes, numbers
// kept as text, the accessors and Java's number forms.

#include "dori/world/gson.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>

#include "dori/world/java.hpp"

namespace {

using dori_world::gson::Array;
using dori_world::gson::format_double;
using dori_world::gson::format_float;
using dori_world::gson::int_to_string;
using dori_world::gson::JsonObject;
using dori_world::gson::parse_object;
using dori_world::gson::Value;

// The writer appends to the string it is given, so the text starts empty here.
std::string compact(const JsonObject& object) {
  std::string out;
  dori_world::gson::write_object(out, object);
  return out;
}

// nested(2, "1") gives {"a":[[1]]}. The object is the first level, so a value inside the arrays
// sits at depth arrays + 2.
std::string nested(int arrays, const std::string& inside) {
  return "{\"a\":" + std::string(static_cast<std::size_t>(arrays), '[') + inside +
         std::string(static_cast<std::size_t>(arrays), ']') + "}";
}

TEST(Gson, ReaderMessages) {
  struct Case {
    std::string text;
    std::string message;
  };
  // Positions count from 0 and come after skipped blanks: in {"a" 1} the blank is at 4 and the
  // error at 5. A missing value gives an empty token, hence the message that ends in a space. With
  // 63 arrays the number would be at depth 65, one too deep.
  const Case cases[] = {
      {"", "unexpected end"},
      {"  ", "unexpected end"},
      {"{\"a\":[1,", "unexpected end"},
      {"{\"a\":\"x\\", "unexpected end"},
      {nested(63, "1"), "too deep"},
      {"{}x", "trailing data"},
      {"[]", "not a JSON object"},
      {"1", "not a JSON object"},
      {"\"s\"", "not a JSON object"},
      {"{\"a\":tru}", "bad value tru"},
      {"{\"a\":True}", "bad value True"},
      {"{\"a\":[1,,2]}", "bad value "},
      {"{\"a\":0x10}", "bad value 0x10"},
      {"{\"a\" 1}", "expected : at 5"},
      {"{a:1}", "expected \" at 1"},
      {"{\"a\":[1 2]}", "expected ] at 8"},
      {"{\"a\":1 \"b\":2}", "expected } at 7"},
      {"{\"a\":\"open", "unterminated string"},
      {"{\"a\":\"\\x\"}", "bad escape"},
      {"{\"a\":\"\\u12\"}", "bad \\u"},
      {"{\"a\":\"\\u12", "bad \\u"},
      {"{\"a\":\"\\uD83D\\uZZZZ\"}", "bad \\u"},
  };
  for (const Case& c : cases) {
    const auto parsed = parse_object(c.text);
    // The error can be read only from a failed parse, so the test stops if the text was accepted.
    ASSERT_FALSE(parsed) << c.text;
    EXPECT_EQ(parsed.error(), c.message) << c.text;
  }
}

TEST(Gson, ReadsObjectsArraysAndDepthUpToSixtyFour) {
  // Blanks around and inside the object are skipped, the form feed included.
  for (const char* text : {"{}", "  {}  ", "\t{\n}\r\f"}) {
    const auto parsed = parse_object(text);
    ASSERT_TRUE(parsed) << text;
    EXPECT_TRUE(parsed->members().empty());
  }
  EXPECT_TRUE(parse_object(nested(62, "1"))) << "the number at depth 64";
  // The innermost array is itself at depth 64 and has no element that would go deeper.
  EXPECT_TRUE(parse_object(nested(63, ""))) << "63 empty arrays";

  // Trailing commas, a repeated name keeping its first place, a raw line
  // feed inside a string.
  const auto parsed = parse_object("{\"a\":1,\"b\":[1,],\"a\":true,\"c\":\"x\ny\",}");
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_EQ(compact(*parsed), "{\"a\":true,\"b\":[1],\"c\":\"x\\ny\"}");
  // Many members: a repeated name is found past the first sixteen too.
  std::string many = "{";
  for (int i = 0; i < 40; ++i) many += "\"m" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  // Repeats one name from the first sixteen members and one from beyond them, so both ranges of
  // the lookup are tried.
  many += "\"m3\":\"again\",\"m30\":\"again\"}";
  const auto wide = parse_object(many);
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->members().size(), 40u);
  EXPECT_EQ(*wide->get_str("m3"), "again");
  EXPECT_EQ(*wide->get_str("m30"), "again");
  // A repeated name changes the value where it stands: m30 is still at index 30 and the count
  // stays 40.
  EXPECT_EQ(wide->members()[30].name, "m30");
}

TEST(Gson, EscapesAndSurrogatesInStrings) {
  // The raw string hands the backslashes to the reader as they are, so the reader and not the C++
  // compiler resolves the escapes.
  const auto pair = parse_object(R"({"a":"\uD83D\uDE00","b":"\uD83D","c":"\uDE00x","d":"\"\\\/\b\f\n\r\t"})");
  ASSERT_TRUE(pair) << pair.error();
  // The two halves D83D and DE00 join to U+1F600, which is four bytes in UTF-8; encoding each half
  // alone would give invalid text.
  EXPECT_EQ(*pair->get_str("a"), "\xF0\x9F\x98\x80");
  // Half a pair has no UTF-8 form, so U+FFFD takes its place.
  EXPECT_EQ(*pair->get_str("b"), "\xEF\xBF\xBD") << "a lone high surrogate";
  // Only the half is replaced; the x after it must survive.
  EXPECT_EQ(*pair->get_str("c"), "\xEF\xBF\xBDx") << "a lone low surrogate";
  EXPECT_EQ(*pair->get_str("d"), "\"\\/\b\f\n\r\t");

  std::string out;
  // Control characters and U+2028 are written as escapes, with the short form where there is one,
  // as for the tab. The slash, the two bytes of C3 A9 and 7F pass unchanged.
  dori_world::gson::write_string(out, "\x01\x1f\xE2\x80\xA8/\xC3\xA9\"\\\t\x7f");
  EXPECT_EQ(out, "\"\\u0001\\u001f\\u2028/\xC3\xA9\\\"\\\\\\t\x7f\"");
}

TEST(Gson, NumbersStayTheirText) {
  const auto parsed = parse_object("{\"n\":NaN,\"m\":-Infinity,\"x\":1.50,\"e\":1e3,\"h\":.5,\"p\":5.,\"s\":+7}");
  ASSERT_TRUE(parsed) << parsed.error();
  // Numbers are written back as they were read: 1.50 keeps its zero and +7 its sign, which a trip
  // through a double would lose.
  EXPECT_EQ(compact(*parsed), "{\"n\":NaN,\"m\":-Infinity,\"x\":1.50,\"e\":1e3,\"h\":.5,\"p\":5.,\"s\":+7}");
  EXPECT_TRUE(std::isnan(*parsed->get_number("n")));
  // Conversion to a long follows Java's cast: NaN becomes 0, and an infinity becomes the nearest
  // end of the range.
  EXPECT_EQ(*parsed->get_long("n"), 0);
  EXPECT_EQ(*parsed->get_long("m"), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(*parsed->get_number("h"), 0.5);
  EXPECT_EQ(*parsed->get_long("s"), 7);
  // A number needs at least one digit, and so does its exponent; underscores are not accepted.
  EXPECT_FALSE(parse_object("{\"a\":.}"));
  EXPECT_FALSE(parse_object("{\"a\":1e}"));
  EXPECT_FALSE(parse_object("{\"a\":1_000}"));
  // 1e400 is too large for a double, -1e-400 too small, and the long is one more than the largest
  // 64-bit value. The parser accepts all three, as conversion comes only on access.
  const auto huge = parse_object("{\"big\":1e400,\"small\":-1e-400,\"long\":9223372036854775808}");
  ASSERT_TRUE(huge);
  EXPECT_EQ(*huge->get_number("big"), std::numeric_limits<double>::infinity());
  const double small = *huge->get_number("small");
  EXPECT_EQ(small, 0.0);
  // The comparison with 0.0 holds for -0.0 as well, so the sign is checked apart.
  EXPECT_TRUE(std::signbit(small));
  EXPECT_EQ(*huge->get_long("long"), std::numeric_limits<std::int64_t>::max()) << "past 64 bits: the float, saturated";
}

TEST(Gson, AccessorsAndTheirMessages) {
  const auto parsed = parse_object(
      R"({"big":"4294967297","e":"1e3","neg":-1.9,"t":"TRUE","y":"yes","one":1,"twelve":12,"arr":[1,null],)"
      R"("obj":{"a":false},"q":"say \"hi\"\n","abc":"abc","b":true})");
  ASSERT_TRUE(parsed) << parsed.error();
  const JsonObject& o = *parsed;
  // Text is converted too, and an int keeps the low 32 bits: 4294967297 is 2^32 + 1, which leaves
  // 1.
  EXPECT_EQ(*o.get_int("big"), 1);
  EXPECT_EQ(*o.get_long("big"), 4294967297);
  EXPECT_EQ(*o.get_int("e"), 1000);
  // Rounds towards zero, so -1.9 gives -1 and not -2.
  EXPECT_EQ(*o.get_int("neg"), -1);
  EXPECT_EQ(*o.get_bool("t"), true);
  // Text is true only if it spells true, in either case; other text is false, not an error.
  EXPECT_EQ(*o.get_bool("y"), false);
  EXPECT_EQ(*o.get_bool("b"), true);
  EXPECT_EQ(*o.get_str("twelve"), "12");
  EXPECT_EQ((*o.get_array("arr"))->size(), 2u);
  EXPECT_TRUE(o.has("obj"));
  EXPECT_FALSE(o.has("none"));
  EXPECT_FALSE(o.get("none"));

  struct Failure {
    std::string got;
    std::string message;
  };
  // A value of the wrong type is shown in its debug form with its type, but text that is not a
  // number is shown bare, as with abc. A missing member is reported by name.
  const Failure failures[] = {
      {o.get_bool("one").error(), "not a boolean: Num(\"1\")"},
      {o.get_str("arr").error(), "not a string: Array([Num(\"1\"), Null])"},
      {o.get_array("obj").error(), "not an array: Object([(\"a\", Bool(false))])"},
      {o.get_object("q").error(), "not an object: Str(\"say \\\"hi\\\"\\n\")"},
      {o.get_number("abc").error(), "not a number: abc"},
      {o.get_long("abc").error(), "not a number: abc"},
      {o.get_int("b").error(), "not a number: Bool(true)"},
      {o.get_number("obj").error(), "not a number: Object([(\"a\", Bool(false))])"},
      {o.get_int("none").error(), "missing member none"},
      {o.get_str("none").error(), "missing member none"},
  };
  for (const Failure& f : failures) EXPECT_EQ(f.got, f.message);

  // Array elements convert alone.
  const Array& arr = **o.get_array("arr");
  EXPECT_EQ(*arr[0].as_long(), 1);
  EXPECT_EQ(arr[1].as_long().error(), "not a number: Null");
}

TEST(Gson, SettersReplaceInPlaceAndCopiesAreDeep) {
  JsonObject o;
  o.add_int("a", 1);
  o.add_str("s", "x\"y");
  // Replaces the integer set above and keeps its place, so a still comes first in the output.
  o.add_double("a", 2.5);
  o.add_bool("b", false);
  // Written as a subtraction because 9223372036854775808 alone does not fit a signed 64-bit
  // literal.
  o.add_long("l", -9223372036854775807 - 1);
  // The largest unsigned 64-bit value; it would turn negative if it passed through a signed long.
  o.add_usize("u", 18446744073709551615ULL);
  // The float needs its own formatting: widened to a double first, 0.1f would print as
  // 0.10000000149011612.
  o.add_float("f", 0.1f);
  Array arr;
  arr.push_back(Value::number(int_to_string(3)));
  arr.push_back(Value::string("t"));
  o.add_array("arr", std::move(arr));
  EXPECT_EQ(compact(o),
            "{\"a\":2.5,\"s\":\"x\\\"y\",\"b\":false,\"l\":-9223372036854775808,\"u\":18446744073709551615,"
            "\"f\":0.1,\"arr\":[3,\"t\"]}");

  // Taken before the changes below, so an array or value still shared with the original would show
  // up in the copy.
  const JsonObject copy = o.deep_clone();
  o.add_int("a", 7);
  o.add_array("arr", {});
  EXPECT_EQ(*copy.get_number("a"), 2.5);
  EXPECT_EQ((*copy.get_array("arr"))->size(), 2u);
  const Array elements = copy.get("arr")->clone_array();
  EXPECT_EQ(elements[1].debug(), "Str(\"t\")");
}

TEST(Gson, NumberTextFollowsJavasRule) {
  struct Case {
    double value;
    const char* text;
  };
  // Plain digits serve from 0.001 up to but not including 10 million; outside that range the
  // exponent form is used. At least one digit follows the point in both, as in 1.0E7.
  const Case cases[] = {
      {1.0, "1.0"},
      {0.001, "0.001"},
      {0.0009, "9.0E-4"},
      {9999999.0, "9999999.0"},
      {1e7, "1.0E7"},
      {-0.0, "-0.0"},
      {0.0, "0.0"},
      {1234.5, "1234.5"},
      {100.0, "100.0"},
      {0.00123, "0.00123"},
      {-1.5e-10, "-1.5E-10"},
      {std::numeric_limits<double>::denorm_min(), "5.0E-324"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_double(c.value), c.text);
  // Uses the shortest digits that identify the float, not those of the double with the same value.
  EXPECT_EQ(format_float(0.1f), "0.1");
  EXPECT_EQ(format_float(1e7f), "1.0E7");
  EXPECT_EQ(format_float(-std::numeric_limits<float>::infinity()), "-Infinity");
  EXPECT_EQ(int_to_string(-2147483647 - 1), "-2147483648");
  EXPECT_EQ(int_to_string(0), "0");
}

TEST(Gson, DoubleTextReadsBackAsTheSameDouble) {
  // The fixed seed gives the same 2000 values in each run, so a failure can be repeated.
  dori_world::java::SplittableRandom random(11);
  for (int i = 0; i < 2000; ++i) {
    const auto bits = static_cast<std::uint64_t>(random.next_long());
    // Random bits spread the values over the whole range of exponents, subnormals included, which
    // random decimals would hardly reach.
    const double value = std::bit_cast<double>(bits);
    // Infinities and NaN are left out: a NaN's payload does not survive as text, so its bits could
    // not be compared.
    if (!std::isfinite(value)) continue;
    JsonObject o;
    o.add_double("v", value);
    const auto back = parse_object(compact(o));
    ASSERT_TRUE(back) << format_double(value);
    // The bits must match exactly, so a digit too few in the text, or a lost sign on zero, fails
    // the test.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(*back->get_number("v")), bits) << format_double(value);
  }
}

}  // namespace
