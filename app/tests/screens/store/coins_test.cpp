// The coins screens' pure parts: the strict reply readers, the code filter,
// money texts and discounts, and what a checkout sends and may open.

#include <gtest/gtest.h>

#include <string>

#include "dori/core/json.hpp"
#include "dori/launcher/screens/store/coins/checkout.hpp"
#include "dori/launcher/screens/store/coins/code.hpp"
#include "dori/launcher/screens/store/coins/reply.hpp"

namespace dori_launcher::screens::store::coins {
namespace {

using dori_core::Json;

// Whatever is not a whole number within the signed 64-bit range reads as 0. Too large a value is
// not clamped: 18446744073709551615 gives 0. "1e3" is refused although it equals 1000, because the
// exponent makes it a floating-point number in JSON.
TEST(CoinsReply, IntegersOnlyFromWholeNumbersInRange) {
  const struct {
    const char* value;
    std::int64_t read;
  } cases[] = {{"18446744073709551615", 0}, {"9223372036854775807", 9223372036854775807}, {"12.5", 0},
               {"1e3", 0},  {"\"1200\"", 0}, {"-4", -4}, {"true", 0}, {"null", 0}};
  for (const auto& c : cases) {
    // The value is pasted in as raw JSON text, so the parser sees its exact spelling; a C++ number
    // could not tell 1e3 from 1000.
    const Json object = Json::parse(std::string(R"({"percent":)") + c.value + "}");
    EXPECT_EQ(reply::integer(object, "percent"), c.read) << c.value;
  }
  EXPECT_EQ(reply::integer(Json::array({1}), "percent"), 0) << "not an object";
}

// No kind is converted to another: the string "true" is not a flag and the number 4 is not a text.
// The one exception is that `number` also takes whole numbers. A key holding null counts as
// absent.
TEST(CoinsReply, TextsFlagsAndNumbersOnlyFromTheirKinds) {
  const Json object = Json::parse(R"({"s":"x","n":4,"b":true,"bs":"true","d":4.5,"i":3,"z":null})");
  EXPECT_EQ(reply::text(object, "s"), "x");
  EXPECT_EQ(reply::text(object, "n"), "");
  EXPECT_TRUE(reply::flag(object, "b"));
  EXPECT_FALSE(reply::flag(object, "bs"));
  EXPECT_DOUBLE_EQ(reply::number(object, "d"), 4.5);
  EXPECT_DOUBLE_EQ(reply::number(object, "i"), 3.0);
  EXPECT_DOUBLE_EQ(reply::number(object, "s"), 0.0);
  EXPECT_TRUE(reply::present(object, "d"));
  EXPECT_FALSE(reply::present(object, "z"));
  EXPECT_FALSE(reply::present(object, "missing"));
}

// Upper-casing comes before the length cut and can lengthen the text, as ß becomes "SS".
// Characters outside the code set are dropped rather than refused, and what remains is cut to 24,
// so the alphabet ends at X.
TEST(CoinsCode, TheFieldKeepsCodeCharactersOnly) {
  const struct {
    const char* typed;
    const char* kept;
  } cases[] = {{"abc d_\u00e9", "ABCD_"},
               {"stra\u00dfe-1", "STRASSE-1"},
               {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", "ABCDEFGHIJKLMNOPQRSTUVWX"},
               {"  ", ""},
               {"a.b,c!", "ABC"}};
  for (const auto& c : cases) EXPECT_EQ(filter_code(c.typed), c.kept) << c.typed;
}

// USD, EUR and GBP get their sign; any other currency is written as its code and a space, so an
// empty code leaves just the space. Two decimals are always written, even for JPY.
TEST(CoinsCode, MoneyDiscountsAndFailureTexts) {
  EXPECT_EQ(format_money("USD", 4.99), "$4.99");
  EXPECT_EQ(format_money("CHF", 4.99), "CHF 4.99");
  EXPECT_EQ(format_money("", 4.99), " 4.99");
  EXPECT_EQ(format_money("EUR", 4.5), "\u20ac4.50");
  EXPECT_EQ(format_money("GBP", 1), "\u00a31.00");
  EXPECT_EQ(format_money("JPY", 500), "JPY 500.00");
  // Ten percent off 4.99 is 4.491, which is rounded to whole cents.
  EXPECT_DOUBLE_EQ(discounted(4.99, 10), 4.49);
  EXPECT_DOUBLE_EQ(discounted(0.05, 50), 0.03) << "2.5 rounds away from zero";
  EXPECT_EQ(code_failure_text("Request failed (HTTP 404)"), "That code doesn't exist");
  EXPECT_EQ(code_failure_text("That code doesn't exist anymore"), "That code doesn't exist");
  EXPECT_EQ(code_failure_text("Slow down"), "Slow down");
  EXPECT_EQ(code_failure_text(""), "Something went wrong");

  // The applied code is state that `code_hint` reads without an argument, so each hint below
  // depends on the call just before it.
  set_applied_code(AppliedCode{"A", "Alpha", 10});
  EXPECT_EQ(code_hint(), "Alpha's code  \u00b7  10% off");
  // A percentage below zero is not shown as a discount; the hint then says only that the code
  // supports its owner.
  set_applied_code(AppliedCode{"A", "Alpha", -3});
  EXPECT_EQ(code_hint(), "Alpha's code  \u00b7  supports them");
  // Clears the shared state, so no applied code is left behind for later tests. The hint that
  // follows then has an empty name.
  set_applied_code(std::nullopt);
  EXPECT_EQ(code_hint(), "'s code  \u00b7  supports them");
}

TEST(CoinsCheckout, BodyKeyOrderAndWhichPagesOpen) {
  EXPECT_EQ(checkout_body("p1", std::string("ALPHA")).dump(), R"({"packId":"p1","code":"ALPHA"})");
  EXPECT_EQ(checkout_body("p1", std::nullopt).dump(), R"({"packId":"p1"})");
  EXPECT_TRUE(secure_page("https://pay.example.test/o/1"));
  for (const char* refused : {"http://pay.example.test/o/1", "file:///etc/passwd", "HTTPS://x", "https://",
                              "https://a b", "https://a\tb", "https://a\x7f", "", " https://x"}) {
    EXPECT_FALSE(secure_page(refused)) << refused;
  }
}

}  // namespace
}  // namespace dori_launcher::screens::store::coins
