/*
 * Checks how rules for known crashes are stored, refreshed, matched and turned into issues with
 * fixes. `LearnedTest` joins a local server, a fake clock and the rules file in the cache; the age
 * of that file against the clock decides whether a lookup also starts a refresh. A lookup answers
 * from the list it already has while the refresh runs on another thread, so those tests poll the
 * file for the result. `RulesServiceTest` calls the refresh directly and looks at what an answer
 * does to the file, the rules in memory and the log.
 */
#include "dori/doctor/crash_analyzer/learned.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "analyze_fixture.hpp"
#include "dori/testsupport/deep_json.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "log_capture.hpp"
#include "dori/testsupport/thread_time.hpp"

namespace {

namespace action = dori_doctor::action;
namespace ca = dori_doctor::crash_analyzer;
using doctor_test::AnalyzeTest;
using doctor_test::ids_of;
using doctor_test::Json;
using dori::testsupport::Reply;
using dori_doctor::Action;
using std::chrono::milliseconds;

// In milliseconds: 6 x 60 x 60 x 1,000 = 21,600,000.
constexpr std::int64_t kSixHours = 21'600'000;

// The context lives on between lookups in a test, with the rules it has loaded and the time of its
// last refresh. Call `reset_context()` where a lookup has to start afresh.
class LearnedTest : public AnalyzeTest {
 protected:
  // The body runs after the members are built, so `server` already has its address here. From then
  // on the rules are asked of the local server.
  LearnedTest() { address->value.base_url = server.base_url(); }

  std::filesystem::path rules_file() const { return env.data_dir / "cache" / "doctor-rules.json"; }

  // Stores the rules; the clock then stands `age_ms` after the file's time.
  void store_rules(const Json& rules, std::int64_t age_ms = 0) {
    // The file gets its time from the real system, not from the fake clock. That is why the time
    // is read back below and the clock is moved to it, rather than the other way round.
    dori::testsupport::write_file(rules_file(), rules.dump());
    struct stat st {};
    // A failed `ASSERT` returns from the function it stands in, so this helper has to return
    // `void`.
    ASSERT_EQ(::stat(rules_file().c_str(), &st), 0);
    // Seconds and nanoseconds are joined to whole milliseconds, rounding down: 5 s and 250,900,000
    // ns give 5,250. With `age_ms` added, the clock then shows exactly the wanted age at that
    // precision.
    const std::int64_t modified = std::int64_t{st.st_mtim.tv_sec} * 1000 + st.st_mtim.tv_nsec / 1'000'000;
    clock.set_wall(dori::clock::WallTime(milliseconds(modified + age_ms)));
  }

  // Each call builds its inventory anew from `mods`, but shares the context with earlier calls.
  // Either the signature or the text may be absent.
  std::vector<dori_doctor::diagnosis::Issue> learned(const std::optional<std::string>& signature,
                                                     const std::optional<std::string>& text) {
    auto inv = take();
    for (const auto& spec : mods) inv.mods.push_back(doctor_test::record(spec));
    return ca::learned_issues(context, inv, signature, text);
  }

  // Waits (briefly, in real time) until `done` holds.
  template <class Done>
  bool eventually(Done done) {
    // At most 500 waits of 10 ms, so about 5 seconds. `done` is called once more for the result
    // and must therefore bear being called repeatedly.
    for (int i = 0; i < 500 && !done(); ++i) std::this_thread::sleep_for(milliseconds(10));
    return done();
  }

  // A missing file reads as empty text, so a poll can begin before the refresh has written
  // anything.
  std::string file_text() const {
    return std::filesystem::exists(rules_file()) ? dori::testsupport::read_file(rules_file()) : "";
  }

  dori::testsupport::FixtureServer server;
  dori::testsupport::FakeClock clock;
  dori::testsupport::LogCapture log;
};

// Adds a harmless default action, because a rule from which no action can be built gives no issue.
// A test that is about the actions passes its own.
Json rule(Json fields) {
  if (!fields.contains("actions")) fields["actions"] = Json::array({{{"op", "shaders-off"}}});
  return fields;
}

TEST_F(LearnedTest, NothingAskedNothingRead) {
  // At twelve hours old, the file would be due for a refresh. An empty request log thus shows that
  // the lookup stops before the age matters, and the unset rules show that the file was not read.
  store_rules(Json::array({rule({{"signature", "sig"}})}), kSixHours * 2);
  EXPECT_TRUE(learned(std::nullopt, std::nullopt).empty());
  EXPECT_FALSE(context.learned_rules->rules.has_value());
  EXPECT_EQ(server.requests().size(), 0u);
}

TEST_F(LearnedTest, RefreshOnlyAfterSixHours) {
  server.route("GET", "/v1/doctor/rules", Reply::json(R"({"rules": [{"id": "new"}]})"));
  // Five hours and exactly six hours: the limit itself still counts as fresh.
  for (std::int64_t age : {std::int64_t{5 * 3'600'000}, kSixHours}) {
    store_rules(Json::array({rule({{"signature", "sig"}, {"id", "old"}})}), age);
    // A new context per round, so that rules loaded in the round before cannot answer for this
    // one.
    reset_context();
    EXPECT_EQ(ids_of(learned("sig", std::nullopt)), std::vector<std::string>{"learned:old"});
    EXPECT_EQ(server.requests().size(), 0u) << age;
  }
  // One millisecond past the limit is enough to start the refresh.
  store_rules(Json::array({rule({{"signature", "sig"}, {"id", "old"}})}), kSixHours + 1);
  reset_context();
  // The call answers from the old list; the refresh runs beside it.
  EXPECT_EQ(ids_of(learned("sig", std::nullopt)), std::vector<std::string>{"learned:old"});
  // The wait is for the file and not for the request, since the request arrives at the server
  // before its answer is stored.
  ASSERT_TRUE(eventually([&] { return file_text() == R"([{"id":"new"}])"; }));
  EXPECT_EQ(server.count("GET", "/v1/doctor/rules"), 1u);
  // The same context does not refresh again, and now uses the new list.
  EXPECT_TRUE(learned("sig", std::nullopt).empty());
  EXPECT_EQ(server.count("GET", "/v1/doctor/rules"), 1u);
}

TEST_F(LearnedTest, TheRefreshThreadOutlivesItsCaller) {
  server.route("GET", "/v1/doctor/rules", Reply::json(R"({"rules": []})", 200));
  // No rules file: its time counts as 1970, so a refresh starts.
  EXPECT_TRUE(learned("sig", "text").empty());
  reset_context();  // the caller's context is gone
  // The file can only appear if the refresh keeps what it needs alive by itself, without the
  // context dropped above.
  ASSERT_TRUE(eventually([&] { return file_text() == "[]"; }));
}

TEST_F(LearnedTest, RulesMatchBySignatureOrPattern) {
  // Six bytes longer than `kMostPatternBytes`, so the rule is left out for its length.
  const std::string long_pattern = "Shader" + std::string(ca::kMostPatternBytes, 'x');
  // The first rule matches by signature although its pattern is malformed. The blank pattern is
  // worth noting: its three spaces do occur in the text below, yet it must not match. The last two
  // rules match the text but yield no action, one because `actions` is no list and one because
  // nothing in the list is usable. The bare string is no rule object and is passed over.
  store_rules(Json::array({
      rule({{"signature", "sig"}, {"pattern", "(["}, {"id", "by-signature"}}),
      rule({{"signature", "other"}, {"pattern", "   "}, {"id", "blank"}}),
      rule({{"pattern", R"(Shader\s+error \d+)"}, {"id", "by-pattern"}}),
      rule({{"pattern", R"((?<=fatal )Shader)"}, {"id", "look-behind"}}),
      rule({{"pattern", "([unclosed"}, {"id", "bad"}}),
      rule({{"pattern", "(a+)+b"}, {"id", "runaway"}}),
      rule({{"pattern", long_pattern}, {"id", "too-long"}}),
      rule({{"pattern", "Shader"}, {"id", "no-actions"}, {"actions", "shaders-off"}}),
      rule({{"pattern", "Shader"}, {"id", "nothing-built"}, {"actions", Json::array({{{"op", "unknown"}}, 7})}}),
      Json("Shader"),
  }));
  // Forty letters `a` without a `b` behind them keep `(a+)+b` from matching, while leaving 2^39
  // ways to split the run. The rule has to be given up without spoiling the others.
  const std::string text = "fatal Shader   error 42\n" + std::string(40, 'a') + "c\n";
  EXPECT_EQ(ids_of(learned("sig", text)),
            (std::vector<std::string>{"learned:by-signature", "learned:by-pattern", "learned:look-behind"}));
  // Without a signature the first rule has only its malformed pattern left, so it drops out.
  EXPECT_EQ(ids_of(learned(std::nullopt, text)),
            (std::vector<std::string>{"learned:by-pattern", "learned:look-behind"}));
}

TEST_F(LearnedTest, ARunawayPatternEndsWithinOneBudget) {
  store_rules(
      Json::array({rule({{"pattern", "(a+)+b!"}, {"id", "runaway"}}), rule({{"pattern", "Shader"}, {"id", "plain"}})}));
  // 20 KB: from each of 15,000 start positions (a+)+ splits the rest of its
  // run every way, each far below the step limit.
  std::string runaway;
  // Each run is 15 letters `a`, then a `b` and a line break. `(a+)+b!` gets as far as the `b`,
  // fails at the missing `!`, and tries again with each of the 2^14 = 16,384 ways to split the
  // run.
  for (int i = 0; i < 1000; ++i) runaway += std::string(15, 'a') + "b\n";
  // The closing text serves both rules: it holds the `!` that the first pattern needs somewhere,
  // and the word that the second one finds. The second rule must still get its turn after the
  // first has used up its share.
  runaway += "Shader!";
  const auto took = dori::testsupport::thread_time_of(
      [&] { EXPECT_EQ(ids_of(learned(std::nullopt, runaway)), (std::vector<std::string>{"learned:plain"})); });
  EXPECT_LT(took, std::chrono::seconds(5));
}

TEST_F(LearnedTest, IssueTextsAndTheirDefaults) {
  store_rules(Json::array(
      {rule({{"signature", "sig"}}),
       rule({{"signature", "sig"}, {"id", 12}, {"title", "Known"}, {"detail", "Because"}, {"fixLabel", "Do it"}})}));
  const auto issues = learned("sig", std::nullopt);
  // The id is taken as JSON text when it is no string: an absent one gives `null` and the number
  // 12 gives `12`. Neither keeps the rule from being used.
  ASSERT_EQ(ids_of(issues), (std::vector<std::string>{"learned:null", "learned:12"}));
  EXPECT_EQ(issues[0].title, "A known crash");
  EXPECT_EQ(issues[0].explanation, "Other players had this crash - this is what fixed it for them.");
  EXPECT_EQ(issues[0].fixes[0].label, "Apply the known fix");
  EXPECT_EQ(issues[0].fixes[0].detail, "Approved by the Dori team");
  EXPECT_EQ(issues[0].fixes[0].actions, (std::vector<Action>{action::ShadersOff{}}));
  EXPECT_EQ(issues[1].title, "Known");
  // The `detail` of a rule becomes the explanation of the issue, and `fixLabel` becomes the label
  // of its fix.
  EXPECT_EQ(issues[1].explanation, "Because");
  EXPECT_EQ(issues[1].fixes[0].label, "Do it");
}

TEST_F(LearnedTest, OnlyTheFirstFiveHundredRulesAreRead) {
  Json rules = Json::array();
  // Fills the list up to the limit with rules that do not match, so that the matching rule stands
  // one place beyond it.
  for (std::size_t i = 0; i < ca::kMostLearnedRules; ++i) rules.push_back(rule({{"signature", "never"}}));
  rules.push_back(rule({{"signature", "sig"}}));
  store_rules(rules);
  EXPECT_TRUE(learned("sig", std::nullopt).empty());
}

TEST_F(LearnedTest, ActionsAreBuiltFromCheckedValues) {
  // Three states are covered: Sodium is on, Lithium is installed but off, and Iris also provides
  // the id `oculus`, so an action on `oculus` has to reach the file of Iris.
  mods = {
      {"sodium", "Sodium"}, {"lithium", "Lithium", "1.0", false}, {"iris", "Iris", "1.0", true, {}, {}, {"oculus"}}};
  auto inv = take();
  for (const auto& spec : mods) inv.mods.push_back(doctor_test::record(spec));
  // Each element is built in a list of its own. The 8192 is the upper limit for memory values:
  // 4096 passes and 8193 is dropped.
  const auto build = [&](Json element) { return ca::learned_actions(inv, Json::array({std::move(element)}), 8192); };
  using Actions = std::vector<Action>;
  const std::filesystem::path sodium = "/profile/mods/sodium.jar";
  // An empty `actions` means that the element is dropped without an error. A mod must be on to be
  // disabled, off to be enabled and absent to be installed. Numbers may come as text but must be
  // whole, so `4096MB` and `4096.0` fail. A render distance below 2 is raised to 2, whereas 33 is
  // dropped. An option is split at its first `=`, so `a=b=c` gives the key `a` and the value
  // `b=c`; empty keys, spaces in keys, line breaks and zero bytes are refused.
  struct Case {
    Json element;
    Actions actions;
  } cases[] = {
      {{{"op", "disable"}, {"mod", "sodium"}}, {action::Disable{sodium, "Sodium"}}},
      {{{"op", "disable"}, {"mod", "lithium"}}, {}},
      {{{"op", "disable"}, {"mod", "ghost"}}, {}},
      {{{"op", "remove"}, {"mod", "oculus"}}, {action::Remove{"/profile/mods/iris.jar", "Iris"}}},
      {{{"op", "update"}, {"mod", "sodium"}}, {action::Update{sodium, "Sodium", "sodium", std::nullopt, true}}},
      {{{"op", "enable"}, {"mod", "lithium"}}, {action::Enable{"/profile/mods/lithium.jar.disabled", "Lithium"}}},
      {{{"op", "enable"}, {"mod", "sodium"}}, {}},
      {{{"op", "install"}, {"mod", "sodium"}}, {}},
      {{{"op", "install"}, {"mod", "indium"}, {"project", "Orvt0mRa"}, {"name", "Indium"}},
       {action::Install{"Orvt0mRa", "Indium", "indium", std::nullopt}}},
      {{{"op", "install"}, {"mod", "indium"}}, {action::Install{"indium", "indium", "indium", std::nullopt}}},
      {{{"op", "install"}, {"project", "abc"}}, {action::Install{"abc", "null", "abc", std::nullopt}}},
      {{{"op", "install"}}, {}},
      {{{"op", "graphics"}, {"value", "opengl"}}, {action::Graphics{"opengl"}}},
      {{{"op", "graphics"}, {"value", "metal"}}, {}},
      {{{"op", "memory"}, {"value", 4096}}, {action::Memory{4096}}},
      {{{"op", "memory"}, {"value", "+0"}}, {action::Memory{0}}},
      {{{"op", "memory"}, {"value", "-1"}}, {}},
      {{{"op", "memory"}, {"value", "256"}}, {}},
      {{{"op", "memory"}, {"value", "8193"}}, {}},
      {{{"op", "memory"}, {"value", "4096MB"}}, {}},
      {{{"op", "memory"}, {"value", "4096.0"}}, {}},
      {{{"op", "memory"}, {"value", "99999999999"}}, {}},
      {{{"op", "render-distance"}, {"value", "1"}}, {action::RenderDistance{2}}},
      {{{"op", "render-distance"}, {"value", "-3"}}, {action::RenderDistance{2}}},
      {{{"op", "render-distance"}, {"value", "12"}}, {action::RenderDistance{12}}},
      {{{"op", "render-distance"}, {"value", 12.5}}, {}},
      {{{"op", "render-distance"}, {"value", "33"}}, {}},
      {{{"op", "option"}, {"value", "renderDistance=12"}}, {action::Option{"renderDistance", "12"}}},
      {{{"op", "option"}, {"value", "a=b=c"}}, {action::Option{"a", "b=c"}}},
      {{{"op", "option"}, {"value", "key.ok="}}, {action::Option{"key.ok", ""}}},
      {{{"op", "option"}, {"value", "=5"}}, {}},
      {{{"op", "option"}, {"value", "gui scale=2"}}, {}},
      {{{"op", "option"}, {"value", "a=1\nb=2"}}, {}},
      {{{"op", "option"}, {"value", std::string("a=1\0", 4)}}, {}},
      {{{"op", "loader"}, {"value", "0.16.14"}}, {action::Loader{"0.16.14"}}},
      {{{"op", "loader"}, {"value", "latest"}}, {}},
      {{{"op", "loader"}, {"value", "0.16/../x"}}, {}},
      {{{"op", "shaders-off"}}, {action::ShadersOff{}}},
      {{{"op", "Shaders-Off"}}, {}},
      {{{"mod", "sodium"}}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(build(c.element), c.actions) << c.element.dump();
  // An unusable element in the middle costs only itself; the actions around it stay, in their
  // order.
  EXPECT_EQ(ca::learned_actions(
                inv, Json::array({{{"op", "shaders-off"}}, "x", {{"op", "graphics"}, {"value", "vulkan"}}}), 8192),
            (Actions{action::ShadersOff{}, action::Graphics{"vulkan"}}));
}

class RulesServiceTest : public LearnedTest {
 protected:
  // Runs the refresh on the calling thread, so its effects can be checked right after the call,
  // without polling.
  void refresh() { ca::refresh_rules(context); }
};

TEST_F(RulesServiceTest, AGoodAnswerReplacesTheRulesAndTheFile) {
  server.route("GET", "/v1/doctor/rules",
               Reply::json(R"({"version": 3, "rules": [{"id": "x", "extra": [1, 2.5, "\u00e9"]}, "odd"]})"));
  // Old rules and a made-up refresh time are planted here to tell the two apart: the answer
  // replaces the rules, but the time stays at 77, since this call does not set it.
  context.learned_rules->rules = std::vector<Json>{Json("stale")};
  context.learned_rules->refreshed_at = 77;
  refresh();
  ASSERT_TRUE(context.learned_rules->rules.has_value());
  // The entries are stored as they came, including `"odd"`, which is no object. Sorting out
  // unusable entries is left to the lookup.
  EXPECT_EQ(*context.learned_rules->rules,
            (std::vector<Json>{Json::parse(R"({"id": "x", "extra": [1, 2.5, "\u00e9"]})"), Json("odd")}));
  EXPECT_EQ(context.learned_rules->refreshed_at, 77);
  EXPECT_EQ(file_text(), "[{\"id\":\"x\",\"extra\":[1,2.5,\"\xC3\xA9\"]},\"odd\"]");
  EXPECT_EQ(log.count("[INFO] Doctor rules"), 0u);
  // Nothing is left beside the file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(rules_file().parent_path()),
                          std::filesystem::directory_iterator()),
            1);
  // An empty list is a valid answer and clears the rules, unlike the failed answers in the next
  // test.
  server.route("GET", "/v1/doctor/rules", Reply::json(R"({"rules": []})"));
  refresh();
  EXPECT_EQ(file_text(), "[]");
  EXPECT_TRUE(context.learned_rules->rules->empty());
}

TEST_F(RulesServiceTest, BadAnswersAreLoggedAndChangeNothing) {
  store_rules(Json::array({"kept"}));
  struct Case {
    Reply reply;
    std::string line;
  } cases[] = {
      {Reply::json("[1]"), "[INFO] Doctor rules: no rules in the answer"},
      {Reply::json(R"({"rules": {"a": 1}})"), "[INFO] Doctor rules: no rules in the answer"},
      {Reply::json(R"({"rules": [1]})", 500),
       "[INFO] Doctor rules: HTTP 500 fetching " + server.url("/v1/doctor/rules")},
      {Reply::text("<html>"), "[INFO] Doctor rules: "},
  };
  for (const Case& c : cases) {
    server.route("GET", "/v1/doctor/rules", c.reply);
    // The log is kept across the cases, and the first two expect the same line. Only the
    // difference shows that this case added one. The last case gives just the start of the line,
    // because the rest is the parser's own message.
    const std::size_t before = log.count(c.line);
    refresh();
    EXPECT_EQ(log.count(c.line), before + 1) << c.line;
    EXPECT_EQ(file_text(), "[\"kept\"]");
  }
  // A failed refresh does not load the stored file into memory either.
  EXPECT_FALSE(context.learned_rules->rules.has_value());
}

TEST_F(RulesServiceTest, ADeeplyNestedAnswerIsRefused) {
  store_rules(Json::array({"kept"}));
  server.route("GET", "/v1/doctor/rules",
               Reply::json(dori::testsupport::deep_member("rules", dori::testsupport::kDeepLevels)));
  dori::testsupport::run_on_worker([&] { refresh(); });
  // The nesting is refused with a log line of its own, and the stored rules stay, as after other
  // bad answers.
  EXPECT_EQ(log.count("[INFO] Doctor rules: JSON nested deeper than 128 levels"), 1u);
  EXPECT_EQ(file_text(), "[\"kept\"]");
}

TEST_F(RulesServiceTest, TheLauncherAsksTheAddressOfNetworkJson) {
  server.route("GET", "/v1/doctor/rules", Reply::json(R"({"rules": [{"id": "from-network-json"}]})"));
  // The address is written with a space before it and a slash and space after it. The request can
  // only reach the route if these are trimmed off.
  dori::testsupport::write_file(env.data_dir / "config" / "network.json",
                                R"({"serverUrl": " )" + server.base_url() + R"(/ "})");
  ::setenv("DORI_SERVER_URL", "http://127.0.0.1:9", 1);
  // The context is made while `DORI_SERVER_URL` points elsewhere, so the one request counted below
  // shows that `network.json` comes before the variable.
  ca::refresh_rules(dori_doctor::launcher_context(env));
  ::unsetenv("DORI_SERVER_URL");
  EXPECT_EQ(server.count("GET", "/v1/doctor/rules"), 1u);
  EXPECT_EQ(file_text(), R"([{"id":"from-network-json"}])");
}

TEST_F(RulesServiceTest, NoServiceNoRequest) {
  // Having no address is a normal state and not a failure: nothing is sent and nothing is logged.
  address->value.base_url.reset();
  refresh();
  EXPECT_EQ(server.requests().size(), 0u);
  EXPECT_EQ(log.count("[INFO] Doctor rules"), 0u);
}

}  // namespace
