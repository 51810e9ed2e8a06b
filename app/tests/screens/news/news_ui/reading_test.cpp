// How news documents are read: keys of the wrong type count as missing,
// integers as signed 64-bit numbers, blank texts as none, accents only as
// "#" and six hex digits.

#include "dori/launcher/screens/news/news_ui/reading.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dori/launcher/screens/home/news.hpp"

namespace dori_launcher::screens::news::news_ui {
namespace {

using dori_core::Json;

TEST(NewsReading, AFeedWhosePostsAreNoListHasNothingAndNoStaff) {
  const Json feed = Json::parse(R"({"posts": "x", "owner": "true"})");
  EXPECT_EQ(array_key(feed, "posts"), nullptr);
  EXPECT_EQ(array_key(feed, "polls"), nullptr);
  EXPECT_FALSE(flag_key(feed, "owner"));
  EXPECT_TRUE(home::news::latest_post(feed).empty());
  EXPECT_EQ(array_key(Json::array(), "posts"), nullptr) << "a feed that is no object";
}

TEST(NewsReading, PublishedAtIsReadOnlyForAPublishedPostAndOnlyAsASigned64BitInteger) {
  const struct {
    const char* post;
    std::int64_t at;
  } cases[] = {
      {R"({"published": true, "publishedAt": 1741348800000})", 1741348800000},
      {R"({"published": "true", "publishedAt": 1741348800000})", 0},
      {R"({"published": 1, "publishedAt": 1741348800000})", 0},
      {R"({"publishedAt": 1741348800000})", 0},
      {R"({"published": true})", 0},
      {R"({"published": true, "publishedAt": 1741348800000.0})", 0},
      {R"({"published": true, "publishedAt": 18446744073709551615})", 0},
      {R"({"published": true, "publishedAt": 9223372036854775807})", 9223372036854775807},
      {R"({"published": true, "publishedAt": -5})", -5},
      {R"({"published": true, "publishedAt": "1741348800000"})", 0},
      {R"([true, 1741348800000])", 0},
  };
  for (const auto& c : cases) {
    const Json post = Json::parse(c.post);
    EXPECT_EQ(published_at(post), c.at) << c.post;
    if (c.at <= 0) {
      EXPECT_EQ(home::news::format_date(published_at(post)), "Draft") << c.post;
    }
  }
}

TEST(NewsReading, TextsCountOnlyAsStringsAndShownTextsOnlyWhenNotBlank) {
  const Json post = Json::parse(
      R"({"a": " x ", "b": "   ", "c": "\u3000\u00a0\t\n", "d": 5, "e": null, "f": "", "g": "\u200bx"})");
  const struct {
    const char* key;
    std::optional<std::string> text;
    std::optional<std::string> shown;
  } cases[] = {
      {"a", " x ", " x "},            // shown untrimmed
      {"b", "   ", std::nullopt},
      {"c", "\u3000\u00a0\t\n", std::nullopt},  // Unicode white space
      {"d", std::nullopt, std::nullopt},
      {"e", std::nullopt, std::nullopt},
      {"f", "", std::nullopt},
      {"g", "\u200bx", "\u200bx"},    // a zero-width space is no white space
      {"missing", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text_key(post, c.key), c.text) << c.key;
    EXPECT_EQ(shown_key(post, c.key), c.shown) << c.key;
  }
  EXPECT_EQ(text_key(Json("x"), "a"), std::nullopt) << "a document that is no object";
}

TEST(NewsReading, ArraysSkipTheirElementsOfAnotherTypeOneByOne) {
  EXPECT_EQ(text_items(Json::parse(R"({"items": ["a", 3, null, "b"]})"), "items"),
            (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(text_items(Json::parse(R"({"items": "a"})"), "items").empty());
  EXPECT_TRUE(text_items(Json::parse(R"({})"), "items").empty());
}

TEST(NewsReading, AnAccentIsHashAndSixHexDigitsExactly) {
  const struct {
    std::optional<std::string> text;
    bool valid;
  } cases[] = {
      {"#12345g", false}, {"#1234567", false}, {"#123", false},     {"red", false},
      {"rgb(1,2,3)", false}, {"#a1B2c3", true}, {"#000000", true}, {std::nullopt, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(accent_color(c.text), c.valid ? c.text : std::nullopt) << c.text.value_or("none");
  }
}

}  // namespace
}  // namespace dori_launcher::screens::news::news_ui
