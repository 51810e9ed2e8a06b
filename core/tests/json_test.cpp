#include "dori/core/json.hpp"

#include <gtest/gtest.h>

#include <string>

#include "dori/testsupport/deep_json.hpp"

namespace {

using dori::testsupport::nested_arrays;
using dori_core::Json;
using dori_core::parse_json;

std::string nested_objects(std::size_t levels) {
  std::string out;
  for (std::size_t i = 0; i < levels; ++i) out += "{\"a\":";
  return out + "1" + std::string(levels, '}');
}

TEST(ParseJson, NestingUpTo128LevelsIsRead) {
  struct Case {
    std::string text;
    bool readable;
  } cases[] = {
      {nested_arrays(128), true},
      {nested_arrays(129), false},
      {nested_objects(128), true},
      {nested_objects(129), false},
      {"[" + nested_objects(127) + "]", true},
      {"[" + nested_objects(128) + "]", false},
      {"{\"a\":1,\"b\":" + nested_arrays(128) + "}", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 12) + "... " + std::to_string(c.text.size()));
    auto parsed = parse_json(c.text);
    EXPECT_EQ(parsed.ok(), c.readable);
    if (!c.readable) {
      EXPECT_EQ(parsed.error().full(), "JSON nested deeper than 128 levels");
    }
  }
}

TEST(ParseJson, WatchSeesEveryEventAboveTheLimitOnly) {
  int deepest = -1;
  int opened = 0;
  int closed = 0;
  const Json::parser_callback_t watch = [&](int depth, Json::parse_event_t event, Json&) {
    deepest = std::max(deepest, depth);
    opened += event == Json::parse_event_t::array_start;
    closed += event == Json::parse_event_t::array_end;
    return true;
  };
  ASSERT_TRUE(parse_json(nested_arrays(128), watch));
  EXPECT_EQ(opened, 128);
  EXPECT_EQ(closed, 128);
  opened = closed = 0;
  dori::testsupport::run_on_worker([&] { EXPECT_FALSE(parse_json(nested_arrays(dori::testsupport::kDeepLevels), watch)); });
  EXPECT_LT(deepest, 128);
  EXPECT_EQ(opened, 128) << "the refused level is not handed on";
  EXPECT_EQ(closed, 0);
}

TEST(ParseJson, WatchMayDiscardValues) {
  const Json::parser_callback_t drop_b = [](int, Json::parse_event_t event, Json& parsed) {
    return !(event == Json::parse_event_t::key && parsed == "b");
  };
  auto parsed = parse_json(R"({"a":1,"b":[2],"c":3})", drop_b);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->dump(), R"({"a":1,"c":3})");
}

TEST(ParseJson, ReadsLikeTheLibrary) {
  auto bom = parse_json("\xEF\xBB\xBF{\"a\":1}");
  ASSERT_TRUE(bom) << bom.error().full();
  EXPECT_EQ(bom->dump(), R"({"a":1})");
  auto broken = parse_json("{\"a\":1,}");
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().full().rfind("[json.exception.parse_error.101] parse error at line 1, column 8", 0), 0u)
      << broken.error().full();
  EXPECT_FALSE(parse_json("{} {}"));
  EXPECT_FALSE(parse_json("[1] // note"));
}

// An object of `keys` members "k0", "k1", ... with `repeat` given again
// after them with another value, and a member holding `inner`.
std::string wide_object(int keys, int repeat, const std::string& inner) {
  std::string out = "{";
  for (int i = 0; i < keys; ++i) out += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  if (repeat >= 0) out += "\"k" + std::to_string(repeat) + "\":\"again\",";
  return out + "\"inner\":" + inner + "}";
}

// Objects large enough to be looked up through an index build the tree the
// library builds: the members in their first order, a repeated key in its
// first place with its last value, nested and in arrays.
TEST(ParseJson, LargeObjectsBuildTheLibrarysTree) {
  const std::string cases[] = {
      wide_object(31, 5, "1"),
      wide_object(32, 0, "1"),
      wide_object(33, 31, "1"),
      wide_object(40, 32, "1"),
      wide_object(600, 599, "[true,null,1.5,-3]"),
      wide_object(600, -1, wide_object(100, 7, "{}")),
      "[" + wide_object(64, 63, "[]") + "," + wide_object(2, 1, "\"x\"") + "]",
      R"({"a":1,"a":{"b":2},"a":[3]})",
      "{\"a\":" + wide_object(50, 10, "1") + ",\"a\":2}",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 40) + "... " + std::to_string(text.size()));
    auto parsed = parse_json(text);
    ASSERT_TRUE(parsed) << parsed.error().full();
    EXPECT_EQ(parsed->dump(), Json::parse(text).dump());
  }
}

}  // namespace
