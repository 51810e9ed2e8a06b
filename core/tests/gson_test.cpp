/*
 * Pins down the JSON layer's number text, its two output forms, the strict reader and the file
 * writer. Number cases call the formatters directly and then again through float_value inside a
 * Json, so both routes must agree on the digits. The parse cases treat refusal as an ordinary
 * false return, not an exception. The file cases go through a temporary sibling and a rename, and
 * one swaps the process's rename hook, which has to be put back before the test can end.
 */
#include "dori/core/gson.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <limits>

#include "dori/core/files/detail.hpp"
#include "dori/core/files/files.hpp"
#include "dori/testsupport/deep_json.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace {

using dori_core::Json;
using namespace dori_core::gson;

// Plain digits are expected from 0.001 up to just below ten million, and a capital E form outside
// that range. So 9999999 gives "9999999.0" while 1e7 gives "1.0E7", and 0.001 stays plain while
// 0.0001 gives "1.0E-4". There is at least one digit after the point, and negative zero keeps its
// sign.
TEST(FormatDouble, JavaForms) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {100, "100.0"},        {0.1, "0.1"},           {1234.5, "1234.5"},  {0.001, "0.001"},
      {0.0001, "1.0E-4"},    {9999999, "9999999.0"}, {1e7, "1.0E7"},      {123456789, "1.23456789E8"},
      {-0.0, "-0.0"},        {1e21, "1.0E21"},       {0, "0.0"},          {-5e-4, "-5.0E-4"},
      {2.0, "2.0"},          {0.45, "0.45"},         {-1234.5, "-1234.5"}, {1e-3, "0.001"},
  };
  for (const auto& c : cases) EXPECT_EQ(double_text(c.value), c.text) << c.value;
  // JSON has no number for NaN or infinity, so both become the bare word null.
  EXPECT_EQ(double_text(std::nan("")), "null");
  EXPECT_EQ(double_text(std::numeric_limits<double>::infinity()), "null");
  // The float overload must use the shortest digits that identify the float; widening 0.92f to
  // double first would bring out 0.9200000166893005.
  EXPECT_EQ(float_text(0.92f), "0.92");
  EXPECT_EQ(float_text(0.6f), "0.6");
  EXPECT_EQ(float_text(1.0f), "1.0");
}

// Input is number text rather than a double, and the exponent is folded into the result: "9.2e-1"
// becomes "0.92". Text after the e that is not a number leaves the mantissa as it is.
TEST(FormatDouble, ParsesExponentTextLeniently) {
  EXPECT_EQ(format_double("1e2"), "100.0");
  EXPECT_EQ(format_double("1.2345e3"), "1234.5");
  EXPECT_EQ(format_double("-5e-4"), "-5.0E-4");
  EXPECT_EQ(format_double("9.2e-1"), "0.92");
  EXPECT_EQ(format_double("0e0"), "0.0");
  EXPECT_EQ(format_double("1.5"), "1.5");  // no exponent counts as 0
  EXPECT_EQ(format_double("1.5ex"), "1.5");
}

TEST(JsonText, FileFormIsPrettyAndEscaped) {
  Json v = Json::object();
  v["name"] = "a&b<c>='d'";
  v["list"] = Json::array({1, 2.5});
  v["empty"] = Json::array();
  v["obj"] = Json::object();
  // These three bytes are U+2028 in UTF-8. It is legal inside JSON strings but ends a line in
  // older JavaScript, and it must come out as an escape.
  v["sep"] = "x\xE2\x80\xA8y";
  EXPECT_EQ(to_file_text(v),
            "{\n"
            "  \"name\": \"a\\u0026b\\u003cc\\u003e\\u003d\\u0027d\\u0027\",\n"
            "  \"list\": [\n"
            "    1,\n"
            "    2.5\n"
            "  ],\n"
            "  \"empty\": [],\n"
            "  \"obj\": {},\n"
            "  \"sep\": \"x\\u2028y\"\n"
            "}");
}

TEST(JsonText, CompactKeepsHtmlCharacters) {
  Json v = {{"a", "<\xE2\x80\xA9"}, {"n", 1.0}, {"ctl", std::string("\x01\n", 2)}};
  EXPECT_EQ(to_json_string(v), "{\"a\":\"<\\u2029\",\"n\":1.0,\"ctl\":\"\\u0001\\n\"}");
}

TEST(JsonText, StrictParseKeepsFirstPlaceLastValue) {
  Json v;
  ASSERT_TRUE(parse_strict(R"({"a": true, "b": 1, "a": false})", v));
  // A repeated key keeps the position of its first appearance and the value of its last, so "a"
  // still comes before "b" but is false.
  EXPECT_EQ(v.begin().key(), "a");
  EXPECT_EQ(v["a"], false);
  EXPECT_FALSE(parse_strict("{} {}", v));
  // A byte order mark, a second document after the first, and bytes that are not UTF-8 are all
  // refused, while surrounding whitespace is fine.
  EXPECT_FALSE(parse_strict("\xEF\xBB\xBF{}", v));
  EXPECT_FALSE(parse_strict("{\"a\": \"\xff\"}", v));
  EXPECT_TRUE(parse_strict("  [1]  \n", v));
}

TEST(JsonText, StrictParseRefusesNestingDeeperThan128Levels) {
  using dori::testsupport::nested_arrays;
  Json v;
  EXPECT_TRUE(parse_strict(nested_arrays(128), v));
  EXPECT_FALSE(parse_strict(nested_arrays(129), v));
  // The object counts as a level too: 1 + 128 arrays makes 129, one over the limit.
  EXPECT_FALSE(parse_strict("{\"a\":" + nested_arrays(128) + "}", v));
  // The very deep text is parsed on a worker thread. A refused parse must also leave the output
  // untouched, which is why the fresh null value is checked afterwards.
  dori::testsupport::run_on_worker([] {
    Json deep;
    EXPECT_FALSE(parse_strict(dori::testsupport::deep_member("a", dori::testsupport::kDeepLevels), deep));
    EXPECT_TRUE(deep.is_null()) << "left alone";
  });
}

TEST(JsonText, FloatValuesPrintWithTheFloatsOwnDigits) {
  Json v = Json::array({float_value(0.92f), float_value(0.6f), float_value(1.0f), float_value(1e-5f)});
  EXPECT_EQ(to_json_string(v), "[0.92,0.6,1.0,1.0E-5]");
  EXPECT_EQ(to_json_string(Json(static_cast<double>(0.92f))), "0.9200000166893005");
  EXPECT_EQ(to_json_string(Json(float_value(std::numeric_limits<float>::quiet_NaN()))), "null");
}

TEST(JsonFile, WritesTheFileFormThroughASiblingTemporaryFile) {
  dori::testsupport::TempDir tmp;
  const auto target = tmp / "new" / "theme.json";
  const std::string temp_name = dori_core::files::sibling_temp_path(target).filename().string();
  // rfind with position 0 is a prefix test, so whatever follows the process id in the name is left
  // open.
  EXPECT_EQ(temp_name.rfind("theme.tmp" + std::to_string(::getpid()), 0), 0u) << temp_name;
  ASSERT_TRUE(write_json_file(target, Json{{"a", "<"}}, 0600));
  EXPECT_EQ(dori::testsupport::read_file(target), "{\n  \"a\": \"\\u003c\"\n}");
  EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // A single entry shows that the temporary file was renamed into place and not copied and left
  // behind.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(target.parent_path())) ++entries;
  EXPECT_EQ(entries, 1u);
}

TEST(JsonFile, FailedRenameKeepsTheTargetAndRemovesTheTemporaryFile) {
  dori::testsupport::TempDir tmp;
  const auto target = tmp / "theme.json";
  dori::testsupport::write_file(target, "old");
  auto refuse = [](const char*, const char*) -> int {
    errno = EACCES;
    return -1;
  };
  auto previous = dori_core::files::detail::set_rename_for_tests(refuse);
  auto st = write_json_file(target, Json::object());
  // Put the real rename back before the ASSERT below, since a failed ASSERT returns at once and
  // would leave later tests with the refusing hook.
  dori_core::files::detail::set_rename_for_tests(previous);
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().code, std::errc::permission_denied);
  EXPECT_EQ(dori::testsupport::read_file(target), "old");
  std::size_t temps = 0;
  for (const auto& e : std::filesystem::directory_iterator(tmp.path()))
    if (e.path().filename().string().rfind("theme.tmp", 0) == 0) ++temps;
  EXPECT_EQ(temps, 0u);
}

}  // namespace
