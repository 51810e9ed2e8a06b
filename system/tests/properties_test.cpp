/*
 * Checks the reading and writing of Java property text, the launcher's property store and the
 * folders and cache file of the game jars. Most tests are tables: parse, unescape, escape and
 * env_name are each called per row and compared with the exact result, and writing is also tested
 * by reading its output back. The store is filled from -D arguments and by set, and get falls back
 * to an environment variable when the store has no value. Its contents last as long as the
 * process, so the tests keep to key names of their own.
 */
#include "dori/system/properties.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/system/game_jars/game_jars.hpp"
#include "dori/system/native_crash/native_crash.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "scoped_env.hpp"

namespace {

namespace props = dori_system::properties;
using dori_system::testing::ScopedEnv;
using Entries = std::vector<std::pair<std::string, std::string>>;

// `expected` lists the entries in the order parse keeps them, which is part of the comparison.
struct ParseCase {
  const char* name;
  std::string text;
  Entries expected;
};

// Blanks around one '=' or ':' belong to the separator, and a second separator starts the value:
// "a : =b" gives key "a" and value "=b". A line goes on only after an odd number of backslashes:
// two give a literal '\' and end the line, while three give one '\' and join the next line, so "v"
// and "w" become "v\w".
const ParseCase kParseCases[] = {
    {"equals", "a=b", {{"a", "b"}}},
    {"blanks_around_equals", "a = b", {{"a", "b"}}},
    {"colon", "a:b", {{"a", "b"}}},
    {"blank_separator", "a b", {{"a", "b"}}},
    {"tabs_around_equals", "a\t=\tb", {{"a", "b"}}},
    {"second_separator_is_value", "a==b", {{"a", "=b"}}},
    {"blank_then_colon_then_equals", "a : =b", {{"a", "=b"}}},
    {"leading_white_space", " \t\fa=b", {{"a", "b"}}},
    {"key_only", "alone", {{"alone", ""}}},
    {"empty_key", "=v", {{"", "v"}}},
    {"comments_and_blank_lines", "# c\n! c\n   \n\t# indented\nk=v\n", {{"k", "v"}}},
    {"continued_lf", "key=one \\\n   two", {{"key", "one two"}}},
    {"continued_crlf", "key=one \\\r\n   two\r\nnext=x", {{"key", "one two"}, {"next", "x"}}},
    {"continued_cr", "key=one \\\r   two\rnext=x", {{"key", "one two"}, {"next", "x"}}},
    {"continuation_may_start_with_hash", "k=a\\\n#b", {{"k", "a#b"}}},
    {"empty_continuation_ends_line", "k=a\\\n\nz=1", {{"k", "a"}, {"z", "1"}}},
    {"backslash_at_end_of_text_dropped", "k=v\\", {{"k", "v"}}},
    {"two_backslashes_not_continued", "k=v\\\\\nz=1", {{"k", "v\\"}, {"z", "1"}}},
    {"three_backslashes_continued", "k=v\\\\\\\nw", {{"k", "v\\w"}}},
    {"escaped_separators_in_key", "a\\=b\\:c\\ d=e", {{"a=b:c d", "e"}}},
    {"escaped_backslash_ends_key_escape", "a\\\\=b", {{"a\\", "b"}}},
    {"later_key_replaces_in_place", "a=1\nb=2\na=3", {{"a", "3"}, {"b", "2"}}},
    {"utf8_kept", "ключ=значение ✓", {{"ключ", "значение ✓"}}},
    {"escapes_in_key_and_value", "t\\tk=\\n\\r\\f\\q", {{"t\tk", "\n\r\fq"}}},
};

TEST(PropertiesParse, JavaSyntax) {
  for (const ParseCase& c : kParseCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(props::parse(c.text).entries(), c.expected);
  }
}

TEST(PropertiesParse, SameResultForLfAndCrlfFiles) {
  const std::string lf = "# top\na = first \\\n    second \\\n  third\nb:\\u0041\n";
  std::string crlf;
  // Turns each LF into CRLF, including those behind a continuation backslash, where both
  // characters have to count as one line end.
  for (char ch : lf) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  EXPECT_EQ(props::parse(lf).entries(), props::parse(crlf).entries());
  // Blanks before the backslash are kept and those that start the next line are dropped, which
  // leaves one blank between the words.
  EXPECT_EQ(props::parse(lf).get("a"), "first second third");
}

TEST(PropertiesUnescape, Table) {
  const std::pair<std::string, std::string> cases[] = {
      {"\\u0041", "A"},
      {"x\\u00e9y", "x\xC3\xA9y"},
      {"\\u+041", "A"},
      {"\\u004", "u004"},
      {"\\u", "u"},
      {"\\uZZZZ", "?"},
      {"\\u00G1rest", "?rest"},
      {"\\u++41", "?"},
      {"\\u-041", "?"},
      // Four characters, not four bytes: two 2-byte letters are too few.
      {"\\u\xC3\xA9\xC3\xA9", "u\xC3\xA9\xC3\xA9"},
      {"\\u\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "?"},
      {"\\uD83D\\uDE00", "\xF0\x9F\x98\x80"},
      {"\\uD83Dx", "\xEF\xBF\xBDx"},
      {"\\uDE00\\uD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"end\\", "end\\"},
      {"\\\\", "\\"},
      {"\\a\\b", "ab"},
      {"\\t\\n\\r\\f", "\t\n\r\f"},
  };
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(in);
    EXPECT_EQ(props::unescape(in), out);
  }
  // The same two cases through parse, to show that values get the same treatment there.
  EXPECT_EQ(props::parse("k=\\u004").get("k"), "u004");
  EXPECT_EQ(props::parse("k=\\uZZZZ").get("k"), "?");
}

TEST(PropertiesEscape, Table) {
  struct Case {
    std::string text;
    // In a key every blank is escaped, because the first bare one would end it. In a value only a
    // leading blank is, as parse would skip it.
    bool key;
    std::string out;
  };
  // Separators and comment signs are escaped in values as well. Control characters without a short
  // escape and letters beyond ASCII stay as they are.
  const Case cases[] = {
      {"a b", true, "a\\ b"},
      {" x", false, "\\ x"},
      {"x y", false, "x y"},
      {" lead and  inner", false, "\\ lead and  inner"},
      {" ", true, "\\ "},
      {"!#:=\\", true, "\\!\\#\\:\\=\\\\"},
      {"!#:=\\", false, "\\!\\#\\:\\=\\\\"},
      {"\t\n\f\r", false, "\\t\\n\\f\\r"},
      {"\x01\x7F", false, "\x01\x7F"},
      {"é✓😀", true, "é✓😀"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(props::escape(c.text, c.key), c.out);
  }
}

TEST(Properties, SetKeepsPositionOfExistingKey) {
  props::Properties p;
  p.set("z", "1");
  p.set("a", "2");
  p.set("z", "3");
  // "z" was set again after "a" but keeps its first place.
  EXPECT_EQ(p.entries(), (Entries{{"z", "3"}, {"a", "2"}}));
  EXPECT_EQ(p.get("z"), "3");
  EXPECT_EQ(p.get("missing"), std::nullopt);
}

// Fixes zone and clock, because write puts the local date into its second line.
class PropertiesWrite : public ::testing::Test {
 protected:
  PropertiesWrite() {
    // Tuesday 2026-12-15 09:05:03 in a zone one hour east of UTC.
    clock_.set_wall(dori::clock::WallTime(std::chrono::seconds(1797321903)));
  }
  // POSIX counts zone offsets westwards, so "-1" means one hour ahead of UTC: the clock's 08:05:03
  // UTC is written as 09:05:03.
  ScopedEnv tz_{"TZ", std::string("CET-1")};
  dori::testsupport::FakeClock clock_;
};

TEST_F(PropertiesWrite, CommentDateAndSortedEscapedEntries) {
  props::Properties p;
  p.set("b", "2");
  p.set("a b", " x");
  p.set("a", "x y");
  p.set("B", "1");
  // Sorted by character code, not alphabetically: 'B' (0x42) comes before 'a' (0x61), and "a"
  // before the longer "a b". Only the value " x" needs an escape, as the blank in "x y" is not a
  // leading one.
  EXPECT_EQ(p.write("Launcher update in progress"),
            "#Launcher update in progress\n"
            "#Tue Dec 15 09:05:03 CET 2026\n"
            "B=1\n"
            "a=x y\n"
            "a\\ b=\\ x\n"
            "b=2\n");
}

TEST_F(PropertiesWrite, SortsByUtf16CodeUnits) {
  props::Properties p;
  p.set("\xEF\xBD\xA1", "halfwidth stop U+FF61");
  p.set("\xF0\x9F\x98\x80", "emoji U+1F600, a surrogate pair in UTF-16");
  const std::string text = p.write("c");
  // In UTF-16 the emoji starts with 0xD83D, below 0xFF61, so it comes first. Comparing UTF-8 bytes
  // would give the opposite order, 0xEF before 0xF0. The '=' in the search makes it hit the keys.
  EXPECT_LT(text.find("\xF0\x9F\x98\x80="), text.find("\xEF\xBD\xA1="));
}

TEST_F(PropertiesWrite, ReadsBackWhatItWrote) {
  props::Properties p;
  p.set("plain", "value");
  p.set(" key with = and : and # ", " value with ! and \\ ");
  p.set("lines", "one\ntwo\r\nthree\ttab\fform");
  p.set("unicode ✓", "😀 é");
  p.set("", "");
  // Unescaped, this line would be read as a comment and the entry would be lost.
  p.set("#looks like a comment", "!");
  Entries expected = p.entries();
  // entries() keeps insertion order while the written text is sorted, so both sides are sorted
  // before they are compared.
  std::sort(expected.begin(), expected.end());
  Entries back = props::parse(p.write("Dori Client mod jars downloaded by the launcher updater")).entries();
  std::sort(back.begin(), back.end());
  EXPECT_EQ(back, expected);
}

TEST(LauncherProperties, StartArgumentsAndStore) {
  // The key ends at the first '=', so "a=b" survives as a value. The last two arguments do not
  // start with "-D" and set nothing.
  const std::vector<std::string> args = {"-Dtest.args.plain=value", "-Dtest.args.empty=", "-Dtest.args.more=a=b",
                                         "-Dtest.args.noEquals",    "--launch",           "Dtest.args.noDash=x"};
  props::set_launcher_property(args);
  EXPECT_EQ(props::get("test.args.plain"), "value");
  EXPECT_EQ(props::get("test.args.empty"), "");
  EXPECT_EQ(props::get("test.args.more"), "a=b");
  EXPECT_EQ(props::get("test.args.noEquals"), "") << "a key without '=' has an empty value";
  EXPECT_EQ(props::get("test.args.noDash"), std::nullopt);
  // The '=' directly after -D leaves an empty key, which is stored like any other.
  props::set_launcher_property(std::vector<std::string>{"-D=orphan"});
  EXPECT_EQ(props::get(""), "orphan");
  props::set_launcher_property(std::vector<std::string>{"-D"});
  EXPECT_EQ(props::get(""), "") << "a bare -D: empty key, empty value";

  // Within one list the later argument wins, and a value set afterwards replaces both.
  props::set_launcher_property(std::vector<std::string>{"-Dtest.args.plain=first", "-Dtest.args.plain=later"});
  EXPECT_EQ(props::get("test.args.plain"), "later");
  props::set("test.args.plain", "at run time");
  EXPECT_EQ(props::get("test.args.plain"), "at run time");
}

TEST(LauncherProperties, EnvironmentNames) {
  // A capital after a small letter or a digit starts a new word, as in "v2Api" and V2_API, but a
  // run of capitals stays together, as in "useURL". A digit starts none, so "no3d" becomes NO3D.
  // Dots and dashes turn into '_', and an existing '_' is not doubled.
  const std::pair<const char*, const char*> cases[] = {
      {"dori.gameJvmArgs", "DORI_GAME_JVM_ARGS"},
      {"dori.arcadeRelayPort", "DORI_ARCADE_RELAY_PORT"},
      {"dori.no3d", "DORI_NO3D"},
      {"dori.3d", "DORI_3D"},
      {"dori.noAppUpdate", "DORI_NO_APP_UPDATE"},
      {"dori.AB", "DORI_AB"},
      {"dori.useURL", "DORI_USE_URL"},
      {"dori.v2Api", "DORI_V2_API"},
      {"dori-x_y", "DORI_X_Y"},
      {"a_B", "A_B"},
  };
  for (const auto& [key, name] : cases) EXPECT_EQ(props::env_name(key), name) << key;
}

TEST(LauncherProperties, EnvironmentIsTheFallback) {
  ScopedEnv only_env("DORI_TEST_ENV_ONLY", std::string("from env"));
  ScopedEnv both("DORI_TEST_ENV_BOTH", std::string("from env"));
  // A lone 0xFF is not valid UTF-8; such a variable counts as not set.
  ScopedEnv bad("DORI_TEST_ENV_BAD", std::string("\xFF"));
  props::set_launcher_property(std::vector<std::string>{"-Ddori.testEnvBoth=from argument"});
  EXPECT_EQ(props::get("dori.testEnvOnly"), "from env");
  EXPECT_EQ(props::get("dori.testEnvBoth"), "from argument");
  EXPECT_EQ(props::get("dori.testEnvBad"), std::nullopt);
  EXPECT_EQ(props::get("dori.testEnvUnset"), std::nullopt);
  // The length 18 covers the 16 characters of the name, a NUL and 'x'. A C string lookup would
  // stop at the NUL and find the variable set above, so such a key must yield nothing.
  EXPECT_EQ(props::get(std::string("dori.testEnvOnly\0x", 18)), std::nullopt);
}

// Works in a temporary home. home_ is declared first and is in place when the constructor asks for
// the data folder.
class GameJarCache : public ::testing::Test {
 protected:
  GameJarCache() { env_.data_dir = dori_core::files::data_root(false); }
  void write_cache(const std::string& text) {
    const auto dir = dori_system::game_jars::cache_dir(env_);
    std::filesystem::create_directories(dir);
    dori::testsupport::write_file(dir / "cache.properties", text);
  }
  dori::testsupport::TempHome home_;
  dori_core::Env env_;
};

TEST_F(GameJarCache, FoldersFollowTheDataFolderInUse) {
  EXPECT_EQ(dori_system::game_jars::cache_dir(env_), home_.data_dir() / "updates" / "gamejars");
  EXPECT_EQ(dori_system::native_crash::safe_graphics_path(env_), home_.data_dir() / "logs" / "safe-graphics.txt");
  EXPECT_EQ(dori_system::native_crash::reported_list_path(env_),
            home_.data_dir() / "logs" / "reported-native-crashes.txt");
  // data_dir still names the normal folder here, so the dev flag has to take precedence over it.
  env_.dev = true;
  const auto dev = home_.path() / ".dado-divovu-dev";
  EXPECT_EQ(dori_system::game_jars::cache_dir(env_), dev / "updates" / "gamejars");
  EXPECT_EQ(dori_system::native_crash::safe_graphics_path(env_), dev / "logs" / "safe-graphics.txt");
}

TEST_F(GameJarCache, AssetList) {
  // Names are split at commas and trimmed, empty ones are dropped and a repeated one keeps its
  // first place: "a.jar , ,  b.jar ,a.jar" gives a.jar and b.jar. A byte that is not UTF-8 empties
  // the whole list instead of spoiling one name.
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"assets=  a.jar , ,  b.jar ,a.jar  \n", {"a.jar", "b.jar"}},
      {"#Dori Client mod jars downloaded by the launcher updater\nassets=1.21.jar\nother=x\n", {"1.21.jar"}},
      {"assets=\n", {}},
      {"nothing=here\n", {}},
      {"assets=,,,\n", {}},
      {"assets=a.jar\xFF\n", {}},
  };
  // Has to come before the loop, whose first write_cache creates the file.
  EXPECT_TRUE(dori_system::game_jars::read_cache_properties(env_).empty()) << "missing file";
  for (const auto& [text, names] : cases) {
    SCOPED_TRACE(text);
    write_cache(text);
    EXPECT_EQ(dori_system::game_jars::read_cache_properties(env_), names);
  }
}

}  // namespace
