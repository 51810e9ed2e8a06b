// What the discover section reads of the service's partner and world
// objects: digit groups, keys and their defaults, the checked accent, the
// letter icon, perks, the icon address, address splits, the world buttons,
// subtitles, meta lines and the report and ask bodies.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "dori/launcher/screens/servers/discover/partner.hpp"
#include "dori/launcher/screens/servers/discover/world.hpp"

namespace dori_launcher::screens::discover {
namespace {

using dori_core::Json;

TEST(DiscoverValues, GroupDigits) {
  EXPECT_EQ(group_digits(0), "0");
  EXPECT_EQ(group_digits(999), "999");
  EXPECT_EQ(group_digits(1234), "1,234");
  EXPECT_EQ(group_digits(1234567), "1,234,567");
  EXPECT_EQ(group_digits(-1200), "-1,200");
  // The smallest 64-bit value has no positive counterpart, so code that simply negated it before
  // grouping would overflow.
  EXPECT_EQ(group_digits(std::numeric_limits<std::int64_t>::min()), "-9,223,372,036,854,775,808");
}

TEST(DiscoverValues, IntegersAreSigned64BitOrZero) {
  // The value of d is 2^64 - 1, beyond the signed 64-bit maximum; it has to read as 0 and not wrap
  // round to -1.
  const Json p = Json::parse(R"({"a":1234567,"b":-3,"c":2.5,"d":18446744073709551615,"e":"12","f":true})");
  EXPECT_EQ(integer_of(p, "a"), 1234567);
  EXPECT_EQ(integer_of(p, "b"), -3);
  // A fraction is rejected whole: 2.5 gives 0, not a truncated 2.
  EXPECT_EQ(integer_of(p, "c"), 0);
  EXPECT_EQ(integer_of(p, "d"), 0);
  EXPECT_EQ(integer_of(p, "e"), 0);
  EXPECT_EQ(integer_of(p, "f"), 0);
  EXPECT_EQ(integer_of(p, "missing"), 0);
  EXPECT_EQ(integer_of(Json::array(), "a"), 0) << "an element that is not an object";
}

// A # with 3, 6 or 8 hex digits passes with its case unchanged; five digits, a g, blank text or a
// number give #ff2d3c.
TEST(DiscoverValues, AccentIsACheckedColourOrRed) {
  const auto accent = [](const char* value) { return accent_of(Json{{"accent", value}}); };
  EXPECT_EQ(accent("#abc"), "#abc");
  EXPECT_EQ(accent("#A1B2C3"), "#A1B2C3");
  EXPECT_EQ(accent("#A1B2C3D4"), "#A1B2C3D4");
  EXPECT_EQ(accent("   "), "#ff2d3c");
  EXPECT_EQ(accent("red; -fx-font-size: 90px"), "#ff2d3c") << "no style can be smuggled in";
  EXPECT_EQ(accent("#12345"), "#ff2d3c");
  EXPECT_EQ(accent("#ggg"), "#ff2d3c");
  EXPECT_EQ(accent_of(Json{{"accent", 5}}), "#ff2d3c");
}

TEST(DiscoverValues, LetterIsTheFirstCharacterUpperCased) {
  // Upper-casing can lengthen the text, as ß becomes SS, and é below takes two bytes in UTF-8, so
  // neither the input nor the result may be treated as one byte.
  EXPECT_EQ(letter_of("ßeta"), "SS");
  EXPECT_EQ(letter_of("émile"), "É");
  EXPECT_EQ(letter_of("x"), "X");
  EXPECT_EQ(letter_of(""), "");
}

// Only the first code is shown, so NO does not appear. A percent of 0 drops the discount, an empty
// reward object still promises the cosmetic but without a time, and a reward that is an array
// counts as none. With neither part the result is nullopt, not an empty string.
TEST(DiscoverValues, Perks) {
  struct Case {
    const char* partner;
    std::optional<std::string> perks;
  } cases[] = {
      {R"({"codes":[{"code":"DORI","percent":15},{"code":"NO"}],"reward":{"minutes":30}})",
       "Code DORI \u00b7 15% off coins   \u00b7   Free cosmetic after 30 min"},
      {R"({"codes":[{"code":"DORI","percent":0}]})", "Code DORI"},
      {R"({"codes":[]})", std::nullopt},
      {R"({"reward":{}})", "Free cosmetic"},
      {R"({"reward":[]})", std::nullopt},
      {R"({})", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(perks_of(Json::parse(c.partner)), c.perks) << c.partner;
}

TEST(DiscoverValues, IconAddressKeepsIdAndIconInsideTheirParts) {
  EXPECT_EQ(icon_url("http://s", Json::parse(R"({"id":"gold","icon":"v3"})")),
            "http://s/v1/partners/icon/gold?s=128&v=v3");
  // Reserved characters are percent-encoded, / as %2F and & as %26. Left raw, the id could leave
  // its path segment or begin the query early, and the icon could add a second s parameter.
  EXPECT_EQ(icon_url("http://s", Json::parse(R"({"id":"../admin?x=1","icon":"a&s=9#"})")),
            "http://s/v1/partners/icon/..%2Fadmin%3Fx%3D1?s=128&v=a%26s%3D9%23");
  // An icon that is not a string leaves v empty, but the parameter stays in the address.
  EXPECT_EQ(icon_url("http://s", Json::parse(R"({"id":"p","icon":true})")), "http://s/v1/partners/icon/p?s=128&v=");
}

TEST(DiscoverValues, AddressSplits) {
  EXPECT_EQ(split_address("play.example"), (HostPort{"play.example", 25565}));
  EXPECT_EQ(split_address("play.example:25570"), (HostPort{"play.example", 25570}));
  EXPECT_EQ(split_address("play.example:+7"), (HostPort{"play.example", 7}));
  EXPECT_EQ(split_address("play.example:"), (HostPort{"play.example", 25565}));
  EXPECT_EQ(split_address("play.example:xx"), (HostPort{"play.example", 25565}));
  // With nothing before the colon, or with a second colon as in the next case, the text is not
  // split: all of it stays the host and the port is the default 25565.
  EXPECT_EQ(split_address(":25570"), (HostPort{":25570", 25565}));
  EXPECT_EQ(split_address("a:1:2"), (HostPort{"a:1:2", 25565}));
}

TEST(DiscoverValues, PublicWorldButtons) {
  struct Case {
    const char* world;
    PublicButton button;
  } cases[] = {
      {R"({"guests":3,"maxPlayers":3})", {"Full", "primary-button", true}},
      {R"({"guests":3,"maxPlayers":3,"ask":true})", {"Full", "ghost-button", true}},
      {R"({"guests":0})", {"Full", "primary-button", true}},  // no maxPlayers: always full
      {R"({"guests":1,"maxPlayers":8})", {"Join", "primary-button", false}},
      {R"({"guests":1,"maxPlayers":8,"ask":true})", {"Ask to join", "ghost-button", false}},
  };
  // Being full decides the label and the flag, while ask still picks the style: 3 of 3 with ask
  // gives Full on ghost-button.
  for (const Case& c : cases) EXPECT_EQ(public_button(Json::parse(c.world)), c.button) << c.world;
}

TEST(DiscoverValues, PublicWorldTexts) {
  const Json world = Json::parse(R"({"hostName":"Alex","version":"1.21","guests":2,"maxPlayers":8})");
  EXPECT_EQ(public_meta(world), "1.21  \u00b7  2/8 playing");
  EXPECT_EQ(public_subtitle(world), "Hosted by Alex");
  EXPECT_EQ(public_subtitle(Json::parse(R"({"hostName":"Alex","description":"   "})")), "Hosted by Alex");
  // Blank text counts as no description, yet one with any visible character is returned with its
  // outer spaces kept.
  EXPECT_EQ(public_subtitle(Json::parse(R"({"hostName":"Alex","description":" Skyblock "})")), " Skyblock ");
}

TEST(DiscoverValues, ReportAndAsk) {
  EXPECT_EQ(report_body(Json::parse(R"({"id":"w1"})"), "spam").dump(), R"({"world":"w1","category":"spam","reason":""})");
  EXPECT_EQ(report_body(Json::array(), "other").dump(), R"({"world":"","category":"other","reason":""})");
  EXPECT_EQ(ask_result_text(Json::parse(R"({"allowed":true})"), ""), "Let in - press Join");
  // Only the boolean true counts as let in; the string yes gives the same text as a missing field.
  EXPECT_EQ(ask_result_text(Json::parse(R"({"allowed":"yes"})"), ""), "Asked the host");
  EXPECT_EQ(ask_result_text(Json::object(), ""), "Asked the host");
  // Without a reply the second argument becomes the text.
  EXPECT_EQ(ask_result_text(std::nullopt, "Sign in first"), "Sign in first");
}

}  // namespace
}  // namespace dori_launcher::screens::discover
