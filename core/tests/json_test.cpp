/*
 * Holds parse_json to the behaviour of the JSON library it builds on, apart from a limit of 128
 * nested levels. The same texts go through both parsers, and the trees, the events handed to a
 * watch callback and the errors are compared. Most texts are generated, to reach depths and sizes
 * not practical by hand. The last test times readers that use a watch against the plain parse, so
 * that huge input does not slow them out of proportion.
 */
#include "dori/core/json.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dori/core/env.hpp"
#include "dori/core/sandbox/sandbox.hpp"
#include "dori/core/theme/theme.hpp"
#include "dori/testsupport/deep_json.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/thread_time.hpp"

namespace {

using dori::testsupport::nested_arrays;
using dori_core::Json;
using dori_core::parse_json;

// Nests objects around the number 1: two levels give {"a":{"a":1}}.
std::string nested_objects(std::size_t levels) {
  std::string out;
  for (std::size_t i = 0; i < levels; ++i) out += "{\"a\":";
  return out + "1" + std::string(levels, '}');
}

TEST(ParseJson, NestingUpTo128LevelsIsRead) {
  // Arrays and objects share one count: an array around 127 objects is 128 levels and is read,
  // around 128 objects it is 129 and is refused. In the last text the outer object is the level
  // too many, although the arrays alone would fit.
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
    // Depth counts from 0 for the outermost array, so the 128th level reports 127. The value is
    // not reset between the two parses, so the check further down covers both.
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
  // The text does have closing brackets, yet none is reported. Once the limit is passed, the watch
  // hears nothing more, not even the end of the levels it saw open.
  EXPECT_EQ(closed, 0);
}

TEST(ParseJson, WatchMayDiscardValues) {
  // Refusing the key event drops the whole member, so the array behind "b" goes with it.
  const Json::parser_callback_t drop_b = [](int, Json::parse_event_t event, Json& parsed) {
    return !(event == Json::parse_event_t::key && parsed == "b");
  };
  auto parsed = parse_json(R"({"a":1,"b":[2],"c":3})", drop_b);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->dump(), R"({"a":1,"c":3})");
}

// With a watch, the events handed on and the tree built are the library
// callback reader's, whatever the watch discards: a key, an object at its
// start or at its end, an element.
TEST(ParseJson, WatchedReadsLikeTheLibrary) {
  using Event = Json::parse_event_t;
  const struct {
    const char* name;
    std::function<bool(int, Event, const Json&)> keep;
  } watches[] = {
      {"all", [](int, Event, const Json&) { return true; }},
      {"key b", [](int, Event event, const Json& parsed) { return !(event == Event::key && parsed == "b"); }},
      {"objects below the first level",
       [](int depth, Event event, const Json&) { return !(event == Event::object_start && depth > 1); }},
      {"objects holding x at their end",
       [](int, Event event, const Json& parsed) { return !(event == Event::object_end && parsed.contains("x")); }},
      {"elements 2", [](int, Event event, const Json& parsed) { return !(event == Event::value && parsed == 2); }},
  };
  // The texts repeat keys, nest objects in arrays and the other way round, and include one object
  // with many members. A discarded value therefore meets first and repeated keys as well as small
  // and large objects.
  const std::string texts[] = {
      R"({"a":1,"b":[2],"c":{"x":3,"b":4}})",
      R"([{"x":1},{"y":[2,{"x":5}]},[2,[2]],2])",
      R"({"k":1,"m":[2],"k":{"x":1},"n":{"x":{"x":0}}})",
      "{" + dori::testsupport::many_members(40) + R"(,"k3":{"x":1},"k39":{"y":[]},"b":0})",
      R"({"x":1})",
      "[[2],2]",
  };
  for (const auto& w : watches) {
    for (const std::string& text : texts) {
      SCOPED_TRACE(std::string(w.name) + ": " + text.substr(0, 60));
      std::string events;
      const Json::parser_callback_t watch = [&](int depth, Event event, Json& parsed) {
        // Depth, kind and current value are noted before the watch decides, so a difference in any
        // of them, or in the order of events, shows up as a difference in the text.
        events += std::to_string(depth) + " " + std::to_string(static_cast<int>(event)) + " " + parsed.dump() + "\n";
        return w.keep(depth, event, parsed);
      };
      auto parsed = parse_json(text, watch);
      // The log is copied before it is cleared, because the same watch fills it again for the
      // library's parse.
      const std::string ours = events;
      events.clear();
      const Json library = Json::parse(text, watch);
      ASSERT_TRUE(parsed) << parsed.error().full();
      EXPECT_EQ(parsed->dump(), library.dump());
      EXPECT_EQ(ours, events);
    }
  }
}

TEST(ParseJson, ReadsLikeTheLibrary) {
  // The three bytes in front are the UTF-8 byte order mark, which is skipped.
  auto bom = parse_json("\xEF\xBB\xBF{\"a\":1}");
  ASSERT_TRUE(bom) << bom.error().full();
  EXPECT_EQ(bom->dump(), R"({"a":1})");
  auto broken = parse_json("{\"a\":1,}");
  ASSERT_FALSE(broken);
  // Column 8 is the closing brace: in {"a":1,} the comma is the seventh character, and a key has
  // to follow it. Only the start of the message is compared.
  EXPECT_EQ(broken.error().full().rfind("[json.exception.parse_error.101] parse error at line 1, column 8", 0), 0u)
      << broken.error().full();
  EXPECT_FALSE(parse_json("{} {}"));
  EXPECT_FALSE(parse_json("[1] // note"));
  // With a watch the same failures; a text too deep is read on to its end,
  // as the library's callback reader reads it.
  const Json::parser_callback_t all = [](int, Json::parse_event_t, Json&) { return true; };
  EXPECT_EQ(parse_json("{\"a\":1,}", all).error().full(), broken.error().full());
  EXPECT_FALSE(parse_json("{} {}", all));
  EXPECT_EQ(parse_json(nested_arrays(129), all).error().full(), "JSON nested deeper than 128 levels");
  // The stray x comes after the last bracket, and its syntax error wins over the depth error. That
  // is possible only when reading goes on past the level that was too deep.
  EXPECT_EQ(parse_json(nested_arrays(129) + "x", all).error().full().rfind("[json.exception.parse_error.101]", 0), 0u);
}

// An object of `keys` members "k0", "k1", ... with `repeat` given again
// after them with another value, and a member holding `inner`.
std::string wide_object(int keys, int repeat, const std::string& inner) {
  std::string out = "{";
  for (int i = 0; i < keys; ++i) out += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  // A negative number leaves out the repeated key. With 2 keys and repeat 1 the object is
  // {"k0":0,"k1":1,"k1":"again","inner":...}, and the parsed tree must hold "again" in the second
  // place.
  if (repeat >= 0) out += "\"k" + std::to_string(repeat) + "\":\"again\",";
  return out + "\"inner\":" + inner + "}";
}

// Objects large enough to be looked up through an index build the tree the
// library builds: the members in their first order, a repeated key in its
// first place with its last value, nested and in arrays.
TEST(ParseJson, LargeObjectsBuildTheLibrarysTree) {
  // The sizes run from just below 32 members to well above, with the repeated key first, last or
  // in between. The final text replaces a large object by a number under the same key, so nothing
  // of the object may remain.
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
    // Comparing the dumps as text makes the order of the members count, not just their values.
    EXPECT_EQ(parsed->dump(), Json::parse(text).dump());
  }
}

// The readers that watch the parse take a huge object, or a long list of
// objects, in time that keeps pace with the plain parse of the same text,
// and still refuse what they refused.
TEST(ParseJson, WatchedReadersKeepPaceWithThePlainParse) {
  const std::string members = dori::testsupport::many_members(20'000);
  // Empty objects make the calls to the watch the main cost: 20,000 starts and ends with hardly
  // any content to read.
  std::string objects = "[{}";
  for (int i = 1; i < 20'000; ++i) objects += ",{}";
  objects += "]";
  // These are the fields the start reader is given to accept the text. They stand after or before
  // the many other members, which it has to tolerate.
  const std::string start_fields = R"("java":"/j","args":[],"game_dir":"/g","env":{})";
  dori::testsupport::TempDir dir;
  dori_core::Env env;
  env.data_dir = dir / "data";
  const auto watched = [](const std::string& text) {
    return parse_json(text, [](int, Json::parse_event_t, Json&) { return true; }).ok();
  };
  const auto start = [](const std::string& text) { return dori_core::sandbox::parse_start(text).ok(); };
  // This reader takes a file, so writing the text is part of the time measured for it. A theme it
  // refuses gives an empty list, which counts as not read.
  const auto themes = [&](const std::string& text) {
    dori::testsupport::write_file(env.data_dir / "config" / "custom-themes.json", text);
    return !dori_core::theme::load_custom_themes(env).empty();
  };
  const struct {
    const char* name;
    std::string text;
    std::function<bool(const std::string&)> read;
    bool readable;
  } cases[] = {
      {"a watched object", "{" + members + "}", watched, true},
      {"a watched list of objects", objects, watched, true},
      {"a watched object holding a key twice", "{" + members + ",\"k7\":1}", watched, true},
      {"a start file", "{" + members + "," + start_fields + "}", start, true},
      {"a start file with a field twice", "{" + start_fields + "," + members + ",\"java\":\"/k\"}", start, false},
      {"a theme", R"({"themes":[{"name":"A",)" + members + "}]}", themes, true},
      {"a theme with a key twice", R"({"themes":[{"name":"A",)" + members + R"(,"k7":1}]})", themes, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool read = false;
    // Measuring against the plain parse of the same text keeps the check independent of the
    // machine's speed. The bound of 20 leaves room for noise, but a reader that searched all
    // earlier members for each new one would go far beyond it.
    const double ratio = dori::testsupport::time_ratio([&] { read = c.read(c.text); },
                                                       [&] { EXPECT_TRUE(parse_json(c.text)); });
    EXPECT_EQ(read, c.readable);
    EXPECT_LT(ratio, 20.0);
  }
}

}  // namespace
