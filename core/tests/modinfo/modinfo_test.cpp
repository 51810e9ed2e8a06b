/*
 * Checks the parts of modinfo that need no jar: the names and ids a record offers, the lenient
 * JSON parser and the conversion of JSON values to text. Records are filled in by hand and texts
 * are given as literals, so a failure here points at the rule itself and not at reading archives.
 * In the tables a null `want` means that the function must return nothing.
 */
#include "dori/core/modinfo/modinfo.hpp"

#include <gtest/gtest.h>

#include "dori/testsupport/deep_json.hpp"

namespace {

using dori_core::Json;
using dori_core::modinfo::ModInfo;
using dori_core::modinfo::parse_json_lenient;
using dori_core::modinfo::value_to_text;

// The name is skipped when it holds only white space, and that includes the two-byte non-breaking
// space, so a check of ASCII blanks would not do. The id is tested merely for being set.
TEST(ModNames, DisplayNameFallsBackFromNameToIdToFileName) {
  ModInfo m;
  m.path = "/profiles/a/mods/fabric-api-0.92.jar";
  m.name = "   ";
  m.id = "fabric-api";
  EXPECT_EQ(m.display_name(), "fabric-api");
  m.name = "\xC2\xA0\t";  // non-breaking space and a tab: still blank
  EXPECT_EQ(m.display_name(), "fabric-api");
  m.name = " Fabric API ";
  EXPECT_EQ(m.display_name(), " Fabric API ") << "returned untrimmed";
  m.name.reset();
  m.id = "";
  EXPECT_EQ(m.display_name(), "") << "an empty id still wins over the file name";
  m.id.reset();
  EXPECT_EQ(m.display_name(), "fabric-api-0.92.jar");
}

// The record's own id leads, followed by "provides" and then the nested jars. "b" is already
// provided, so the nested jar of that id adds nothing.
TEST(ModNames, AllIdsAreFirstSeenOrderAcrossNestedJars) {
  ModInfo inner_c;
  inner_c.id = "c";
  ModInfo deep;
  deep.id = "d";
  // push_back copies, as does the later assignment to m.nested, so the tree has to be filled from
  // the inside out.
  inner_c.nested.push_back(deep);
  ModInfo inner_b;
  inner_b.id = "b";
  ModInfo m;
  m.id = "a";
  m.provides = {"b", "a"};
  m.nested = {inner_b, inner_c};
  EXPECT_EQ(m.all_ids(), (std::vector<std::string>{"a", "b", "c", "d"}));

  ModInfo anonymous;
  anonymous.provides = {"x"};
  EXPECT_EQ(anonymous.all_ids(), std::vector<std::string>{"x"});
}

// Repairs cover one leading byte order mark, comments, trailing commas and raw control characters
// in strings. Single quotes, bare keys, a second mark and text after the value are still refused.
// Comment signs inside a string are content, so the URL stays whole. The slash that opens a block
// comment cannot also close it, and an unclosed one runs to the end.
TEST(LenientJson, RepairsTheUsualHandWrittenFaults) {
  struct Case {
    const char* text;
    const char* want;  // compact form of the expected value; nullptr: nothing
  } cases[] = {
      {"\xEF\xBB\xBF{\"id\": \"x\"}", R"({"id":"x"})"},
      {"{\"a\": [1, 2,], \"b\": 3,\n}", R"({"a":[1,2],"b":3})"},
      {"[1, // last one\n]", "[1]"},
      {"[1,\n  // comment\n  ]", "[1]"},
      {R"({"url": "https://x.example/a"})", R"({"url":"https://x.example/a"})"},
      {R"({"url": "https://x.example/a", "n": [1,],})", R"({"url":"https://x.example/a","n":[1]})"},
      {"{\"s\": \"a\tb\nc\",}", R"({"s":"a\tb\nc"})"},
      {R"({"s": "say \"hi\", ok", "t": 1,})", R"({"s":"say \"hi\", ok","t":1})"},
      {"/* lead */ {\"a\": 1,} /* never closed", R"({"a":1})"},
      {"/*/ still a comment */ [2,]", "[2]"},
      {"[1,\xC2\xA0]", "[1]"},
      {"{'a': 1}", nullptr},
      {"{a: 1}", nullptr},
      {"", nullptr},
      {"\xEF\xBB\xBF", nullptr},
      {"\xEF\xBB\xBF\xEF\xBB\xBF{}", nullptr},
      {"{} x", nullptr},
      {"[1]/", nullptr},
      {"[1, 2,] // no line feed at the end", "[1,2]"},
      {"[1 /* , */ ,]", "[1]"},
      {"[1, /**/ ]", "[1]"},
      {"[,]", "[]"},
      {R"({"c": "/* kept */ // kept", "d": 1,})", R"({"c":"/* kept */ // kept","d":1})"},
      {"{\"a\": 1, \"a\": 2}", R"({"a":2})"},
      {"[\"\x01\x1f\x7f\xC3\xA9\",]", R"(["\u0001\u001f\u007f\u00e9"])"},
      {"[\"a\\\tb\",]", nullptr},
      {"[\"a\\", nullptr},
      {"[1,\xE3\x80\x80\xE2\x80\xA8]", "[1]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto v = parse_json_lenient(c.text);
    if (c.want == nullptr) {
      EXPECT_FALSE(v.has_value());
      continue;
    }
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(dori_core::Json(*v), Json::parse(c.want));
  }
}

// Arrays and objects count alike and scalars do not: 127 arrays around an object make 128 levels
// and pass, 128 arrays around {} make 129 and fail.
TEST(LenientJson, RefusesNestingDeeperThan128Levels) {
  // nested(2, "1") gives [[1]].
  auto nested = [](int levels, const char* tail) {
    return std::string(static_cast<std::size_t>(levels), '[') + tail + std::string(static_cast<std::size_t>(levels), ']');
  };
  EXPECT_TRUE(parse_json_lenient(nested(128, "1")).has_value());
  EXPECT_TRUE(parse_json_lenient(nested(127, "{\"a\": 1}")).has_value());
  EXPECT_FALSE(parse_json_lenient(nested(128, "{}")).has_value());
  EXPECT_FALSE(parse_json_lenient(nested(129, "1,")).has_value()) << "repaired text too";
  EXPECT_FALSE(parse_json_lenient(nested(100000, "")).has_value());
  dori::testsupport::run_on_worker([] {
    using dori::testsupport::deep_member;
    using dori::testsupport::kDeepLevels;
    EXPECT_FALSE(parse_json_lenient(deep_member("a", kDeepLevels)).has_value());
    EXPECT_FALSE(parse_json_lenient(deep_member("a", kDeepLevels) + " // repaired").has_value());
  });
}

// The trailing comma forces the repair path; sorted keys would put "a" first.
TEST(LenientJson, RepairKeepsMemberOrder) {
  auto v = parse_json_lenient("{\"z\": 1, \"a\": 2,}");
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->begin().key(), "z");
}

// Floating-point numbers use the fewest digits that read back to the same value, and whole ones
// keep ".0" to stay distinct from integers. Exponents start at 1e16 and below 0.00001: 1e15 is
// written out, 9.999e-6 is not. The largest unsigned 64-bit integer must not pass through a
// double, which would round it.
TEST(ValueText, ScalarsOnly) {
  struct Case {
    const char* json;
    const char* want;  // nullptr: nothing
  } cases[] = {
      {"true", "true"},      {"false", "false"},         {"2", "2"},
      {"-7", "-7"},          {"18446744073709551615", "18446744073709551615"},
      {"2.5", "2.5"},        {"2.0", "2.0"},              {"-2.5", "-2.5"},
      {"0.0", "0.0"},        {"1e16", "1e+16"},           {"1.5e20", "1.5e+20"},
      {"1.5e-7", "1.5e-7"},  {"0.00001", "0.00001"},      {"0.00001234", "0.00001234"},
      {"1e15", "1000000000000000.0"},                     {"12.5", "12.5"},
      {"\"text\"", "text"},  {"null", nullptr},           {"[1]", nullptr},
      {"{}", nullptr},
      {"-1e16", "-1e+16"},   {"1e-6", "1e-6"},           {"9.999e-6", "9.999e-6"},
      {"9999999999999998.0", "9999999999999998.0"},       {"1.2345678901234568e17", "1.2345678901234568e+17"},
      {"5e-324", "5e-324"},  {"1e300", "1e+300"},          {"0.1", "0.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    auto text = value_to_text(Json::parse(c.json));
    if (c.want == nullptr) EXPECT_FALSE(text.has_value());
    else EXPECT_EQ(text, c.want);
  }
}

}  // namespace
