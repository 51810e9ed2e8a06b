// The regular expression wrapper: match spans, groups that took no part,
// searches from an offset, line endings, and a pattern that does not compile.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "dori/regex.hpp"

namespace {

using dori::regex::Match;
using dori::regex::Options;
using dori::regex::Pattern;

TEST(Regex, FindsTheFirstMatchFromAnOffsetWithItsGroups) {
  const Pattern p("(a)|(b)(c)?");
  ASSERT_TRUE(p.valid());
  const std::string text = "xxb ab";

  const std::optional<Match> first = p.find(text);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->begin(), 2u);
  EXPECT_EQ(first->end(), 3u);
  ASSERT_EQ(first->groups(), 4u);
  EXPECT_FALSE(first->matched(1));
  EXPECT_TRUE(first->matched(2));
  EXPECT_FALSE(first->matched(3));  // optional group after the last one set
  EXPECT_EQ(first->group(2), "b");
  EXPECT_EQ(first->group(1), "");
  EXPECT_FALSE(first->matched(9));

  const std::optional<Match> later = p.find(text, 3);
  ASSERT_TRUE(later);
  EXPECT_EQ(later->begin(), 4u);
  EXPECT_EQ(later->group(1), "a");

  EXPECT_FALSE(p.find(text, text.size() + 1));
  EXPECT_FALSE(Pattern("z").find(text));
}

TEST(Regex, AnEmptyMatchAtTheEndIsFound) {
  const std::optional<Match> m = Pattern("$").find("ab", 2);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->begin(), 2u);
  EXPECT_EQ(m->end(), 2u);
}

TEST(Regex, LineStartsAndEndsFollowTheOptions) {
  struct Case {
    Options options;
    const char* text;
    bool found;
  };
  const Case cases[] = {
      {{}, "x\nab", false},                                        // ^ only at the start
      {{.multiline = true}, "x\nab", true},                         // ^ at every line
      {{.multiline = true, .line_feed = true}, "x\rab", false},     // a lone CR ends no line
      {{.multiline = true, .line_feed = true}, "x\nab", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Pattern("^ab", c.options).find(c.text).has_value(), c.found) << c.text;
  }
}

TEST(Regex, UtfPatternsTakeCharactersAndSkipInvalidBytes) {
  EXPECT_EQ(Pattern("^.$", {.utf = true}).find("é").has_value(), true);
  EXPECT_EQ(Pattern("^.$").find("é").has_value(), false);  // two bytes
  // An invalid byte never matches, and does not stop the search.
  const std::string broken = "\xFF ab";
  const std::optional<Match> m = Pattern("a(b)", {.utf = true}).find(broken);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->begin(), 2u);
  EXPECT_FALSE(Pattern(".", {.utf = true}).find("\xFF").has_value());
}

TEST(Regex, ReplaceAllPutsAGroupOrNothingInPlaceOfEachMatch) {
  const Pattern link(R"(\[([^\]]*)\]\([^)]*\))", {.utf = true});
  EXPECT_EQ(link.replace_all("see [docs](https://x) and [é](y)!", 1), "see docs and é!");
  EXPECT_EQ(link.replace_all("see [docs](https://x) and [é](y)!"), "see  and !");
  EXPECT_EQ(link.replace_all("no links"), "no links");
  // Empty matches step over whole characters.
  EXPECT_EQ(Pattern("x*", {.utf = true}).replace_all("aéxxb", 0), "aéxxb");
  EXPECT_EQ(Pattern("x*", {.utf = true}).replace_all("aéxxb"), "aéb");
}

TEST(Regex, CompiledToMachineCodeOrWithManyGroupsTheMatchesAreTheSame) {
  for (const Options options : {Options{}, Options{.utf = true, .jit = true}}) {
    const Pattern p(R"((?i)<h([1-6])[^>]*>(.*?)</h[1-6]>)", options);
    const std::optional<Match> m = p.find("x <H3 id=a>Title</h3> y");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->group(1), "3");
    EXPECT_EQ(m->group(2), "Title");
  }
  // More groups than a shared match holds.
  std::string many;
  for (int i = 0; i < 20; ++i) many += "(" + std::string(1, static_cast<char>('a' + i)) + ")";
  const std::optional<Match> m = Pattern(many).find("--abcdefghijklmnopqrst--");
  ASSERT_TRUE(m);
  ASSERT_EQ(m->groups(), 21u);
  EXPECT_EQ(m->group(20), "t");
  EXPECT_EQ(m->begin(), 2u);
}

TEST(Regex, APatternThatDoesNotCompileFindsNothing) {
  Pattern broken("(unclosed");
  EXPECT_FALSE(broken.valid());
  EXPECT_FALSE(broken.find("(unclosed"));
  Pattern moved = std::move(broken);
  EXPECT_FALSE(moved.valid());
}

}  // namespace
