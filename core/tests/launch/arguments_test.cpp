/*
 * Checks how launch argument templates become a command line: first the plain substitution of
 * ${key} placeholders in a text, then the expansion of a JSON argument list whose entries may
 * carry rules. The fixture's expand() parses a JSON literal and runs it against one fixed set of
 * substitutions, so a case varies just the JSON and the enabled features. Results are compared as
 * whole vectors, which checks order and omissions together. The rule cases take linux as the
 * current system.
 */
#include "dori/core/launch/arguments.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dori/core/json.hpp"

namespace {

namespace launch = dori_core::launch;
using dori_core::Json;
using Args = std::vector<std::string>;

// Keys match exactly, case included, and an unknown or unclosed placeholder stays in the text as
// written. With a listed twice, "${a}" gives "x": the first entry has used up the placeholder
// before the second is applied.
TEST(SubstitutePlaceholders, ReplacesEveryOccurrenceOfEachKey) {
  struct Case {
    const char* text;
    launch::Substitutions substitutions;
    const char* expected;
  } cases[] = {
      {"${a}-${a}${a}", {{"a", "x"}}, "x-xx"},
      {"--name ${name} --dir ${dir}", {{"name", "Steve"}, {"dir", "/g"}}, "--name Steve --dir /g"},
      {"${a}${a}", {{"a", ""}}, ""},
      {"${unknown} $a {a} ${a", {{"a", "x"}}, "${unknown} $a {a} ${a"},
      {"${A}", {{"a", "x"}}, "${A}"},
      {"", {{"a", "x"}}, ""},
      {"plain", {}, "plain"},
      // A value holding its own placeholder is not expanded again.
      {"${a}${a}", {{"a", "<${a}>"}}, "<${a}><${a}>"},
      {"${a}", {{"a", "x"}, {"a", "y"}}, "x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(launch::substitute_placeholders(c.text, c.substitutions), c.expected) << c.text;
  }
}

// Entries are applied one after another over the whole text, so their order matters. Forward,
// "${a} ${b}" becomes "[${b}] ${b}" and then "[B] B". Backward, b is done first, and the ${b} that
// a brings in later stays.
TEST(SubstitutePlaceholders, ValuesAreExpandedOnlyByLaterEntries) {
  const launch::Substitutions forward = {{"a", "[${b}]"}, {"b", "B"}};
  const launch::Substitutions backward = {{"b", "B"}, {"a", "[${b}]"}};
  EXPECT_EQ(launch::substitute_placeholders("${a} ${b}", forward), "[B] B");
  EXPECT_EQ(launch::substitute_placeholders("${a} ${b}", backward), "[${b}] B");
}

class ExpandArguments : public testing::Test {
 protected:
  Args expand(const char* json, const launch::Features& features = {}) const {
    return launch::expand_arguments(Json::parse(json), substitutions_, features);
  }

  const launch::Substitutions substitutions_ = {
      {"auth_player_name", "Steve"}, {"version_name", "1.21.4"}, {"quickPlayMultiplayer", "mc.example:25565"}};
};

// An object or a text that would count as an element of the list gives nothing when it stands
// alone at the top.
TEST_F(ExpandArguments, AnythingButAnArrayGivesNothing) {
  for (const char* json : {"null", "{}", R"({"value":"--x"})", R"("--demo")", "7", "true"}) {
    EXPECT_EQ(expand(json), Args{}) << json;
  }
}

TEST_F(ExpandArguments, TextsAndAllowedValuesInOrder) {
  const char* game = R"([
    "--username", "${auth_player_name}",
    {"rules":[{"action":"allow","features":{"is_demo_user":true}}],"value":"--demo"},
    {"rules":[{"action":"allow","os":{"name":"linux"}}],"value":"--linux=${version_name}"},
    7, null, ["--nested"], true,
    {"value":["--version","${version_name}"]},
    "--last"
  ])";
  EXPECT_EQ(expand(game), (Args{"--username", "Steve", "--linux=1.21.4", "--version", "1.21.4", "--last"}));
}

// A later rule that matches overrides an earlier one: allow followed by disallow for linux leaves
// the value out, while disallow for osx does not match and the allow stands. An empty rule list
// allows.
TEST_F(ExpandArguments, RulesDecideEachObject) {
  struct Case {
    const char* rules;
    launch::Features features;
    bool included;
  } cases[] = {
      {R"([{"action":"allow","os":{"name":"linux"}}])", {}, true},
      {R"([{"action":"allow","os":{"name":"osx"}}])", {}, false},
      {R"([{"action":"allow","os":{"name":"windows"}}])", {}, false},
      {R"([{"action":"allow"},{"action":"disallow","os":{"name":"osx"}}])", {}, true},
      {R"([{"action":"allow"},{"action":"disallow","os":{"name":"linux"}}])", {}, false},
      {R"([{"action":"allow","features":{"is_quick_play_multiplayer":true}}])", {}, false},
      {R"([{"action":"allow","features":{"is_quick_play_multiplayer":true}}])", {"is_quick_play_multiplayer"}, true},
      {R"([{"action":"allow","features":{"is_quick_play_multiplayer":true}}])", {"has_custom_resolution"}, false},
      {"[]", {}, true},
  };
  for (const auto& c : cases) {
    const std::string json = std::string(R"([{"rules":)") + c.rules + R"(,"value":"--v"}])";
    EXPECT_EQ(expand(json.c_str(), c.features), c.included ? Args{"--v"} : Args{})
        << c.rules << " with " << c.features.size() << " features";
  }
}

TEST_F(ExpandArguments, ObjectValuesAreSubstitutedAndOnlyTheirTextsKept) {
  const char* quick_play = R"([{"rules":[{"action":"allow","features":{"is_quick_play_multiplayer":true}}],
                                "value":["--quickPlayMultiplayer","${quickPlayMultiplayer}"]}])";
  EXPECT_EQ(expand(quick_play, {"is_quick_play_multiplayer"}),
            (Args{"--quickPlayMultiplayer", "mc.example:25565"}));
  EXPECT_EQ(expand(quick_play), Args{});

  // A value array is filtered like the outer list: the nested ["d"] is dropped, not flattened, and
  // two of the seven members remain.
  EXPECT_EQ(expand(R"([{"value":["a",1,null,{"b":"c"},["d"],false,"${auth_player_name}"]}])"), (Args{"a", "Steve"}));
  EXPECT_EQ(expand(R"([{"value":"${auth_player_name}"}])"), Args{"Steve"});
}

TEST_F(ExpandArguments, ObjectsWithoutAUsableValueGiveNothing) {
  for (const char* json : {R"([{}])", R"([{"rules":[{"action":"allow"}]}])", R"([{"value":null}])",
                           R"([{"value":5}])", R"([{"value":{"text":"--x"}}])", R"([{"value":[]}])",
                           R"([{"Value":"--x"}])"}) {
    EXPECT_EQ(expand(json), Args{}) << json;
  }
}

}  // namespace
