/*
 * Reads JSON text into a small record and pins the exact error messages, then checks that plain
 * parsing keeps unsigned, signed and floating numbers apart. A type becomes readable by
 * specialising Record with a description and a table of fields, which read_text uses for both
 * objects and arrays. Failures come back as a value whose text names the problem and its place.
 */
#include "dori/core/strict_json.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct Sample {
  std::string name;
  std::int32_t count = 0;
  std::optional<std::int64_t> stamp;
};

}  // namespace

namespace dori_core::strict_json {

// A specialisation has to stand in a namespace that encloses the template, and before the first
// read_text of Sample, so the unnamed namespace is closed around it.
template <>
struct Record<Sample> {
  // Error messages put this after "expected" when the value is neither an object nor an array.
  static constexpr std::string_view kExpected = "struct Sample";
  static const auto& fields() {
    // The order matters: an array fills the fields by position, so its first element is the name.
    static constexpr std::array table{field<&Sample::name>("name"), field<&Sample::count>("count"),
                                      field<&Sample::stamp>("stamp")};
    return table;
  }
};

}  // namespace dori_core::strict_json

namespace {

using dori_core::strict_json::read_text;

TEST(StrictJson, RecordsByKeyOrPosition) {
  // The unknown key is skipped together with its nested value, and the absent optional stays
  // empty.
  auto keyed = read_text<Sample>(R"({"other": [1, {"x": null}], "count": -7, "name": "a"})");
  ASSERT_TRUE(keyed) << keyed.error().text();
  EXPECT_EQ(keyed->name, "a");
  EXPECT_EQ(keyed->count, -7);
  EXPECT_FALSE(keyed->stamp);

  auto positional = read_text<Sample>(R"(["b", 2147483647])");
  ASSERT_TRUE(positional) << positional.error().text();
  EXPECT_EQ(positional->name, "b");
  EXPECT_EQ(positional->count, 2147483647);
}

TEST(StrictJson, RecordFailures) {
  struct Case {
    const char* text;
    const char* message;
  };
  // 3.0 is refused although it is whole, because its written form is floating. For a bad value the
  // column is that of its last character: 2.5 fills columns 11 to 13, so the message says 13.
  const Case cases[] = {
      {R"({"count": 2.5})", "invalid type: floating point `2.5`, expected i32 at line 1 column 13"},
      {R"({"count": 3.0})", "invalid type: floating point `3.0`, expected i32 at line 1 column 13"},
      {R"({"count": 3000000000})", "invalid value: integer `3000000000`, expected i32 at line 1 column 20"},
      {R"({"count": -2147483649})", "invalid value: integer `-2147483649`, expected i32 at line 1 column 21"},
      {R"({"name": "a", "name": "b"})", "duplicate field `name` at line 1 column 21"},
      {R"({"name": null})", "invalid type: null, expected a string at line 1 column 13"},
      {R"(["a", 1, 2, 3])", "invalid length 4, expected fewer elements in array at line 1 column 12"},
      {R"("text")", "invalid type: string \"text\", expected struct Sample at line 1 column 6"},
  };
  for (const auto& c : cases) {
    auto read = read_text<Sample>(c.text);
    ASSERT_FALSE(read) << c.text;
    EXPECT_EQ(read.error().text(), c.message) << c.text;
  }
}

TEST(StrictJson, ParseKeepsTheNumberKinds) {
  // 18446744073709551615 is the largest 64-bit unsigned number and would not fit a signed one. The
  // spaces around the object are allowed, while the x after the array below is not.
  auto value = dori_core::strict_json::parse(R"( {"u": 18446744073709551615, "i": -1, "f": 1.0} )");
  ASSERT_TRUE(value) << value.error().text();
  EXPECT_TRUE((*value)["u"].is_number_unsigned());
  EXPECT_TRUE((*value)["i"].is_number_integer());
  EXPECT_TRUE((*value)["f"].is_number_float());
  EXPECT_FALSE(dori_core::strict_json::parse("[1] x"));
}

}  // namespace
