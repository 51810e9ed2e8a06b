/*
 * Records how games ended and checks what the doctor remembers, settles, learns and sends, then
 * applies fixes and checks how they are judged. Most tests read the state back through the
 * history, so the order of calls is the scenario: a failed run stores the mods as they were, the
 * test changes the folder or the attempts, and a good run compares and settles. A local server
 * stands in for the service that receives learned fixes. The last part pairs planned fixes with
 * the issues that offer them.
 */
#include "dori/doctor/doctor.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "doctor_fixture.hpp"
#include "dori/doctor/cause.hpp"
#include "dori/doctor/diagnose.hpp"
#include "dori/doctor/fix_runner/plan.hpp"
#include "dori/doctor/history/history.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "log_capture.hpp"

namespace {

using doctor_test::DoctorTest;
using doctor_test::Json;
using doctor_test::meta;
using dori::testsupport::Reply;
using dori_doctor::doctor::GameEnd;
using dori_doctor::history::Attempt;
using dori_doctor::history::Data;

// Shorthands over one profile's history. history() loads afresh on every call, so a value taken
// before end() does not show what end() wrote. history() and change() dereference the profile's
// id; end() passes the profile whole and can be called without one.
class GameEndTest : public DoctorTest {
 protected:
  Data history() { return dori_doctor::history::load(context, *profile.id); }
  void change(const std::function<void(Data&)>& f) { dori_doctor::history::update(context, *profile.id, f); }
  void end(GameEnd run) { dori_doctor::doctor::record_game_end(context, profile, run); }
  static GameEnd failed(int code, std::optional<std::string> report = {}, std::optional<std::string> log = {}) {
    return GameEnd{false, code, 5000, std::move(report), std::move(log)};
  }
  // The default of 30,000 ms is the shortest run that counts as good; 29,999 ms changes nothing.
  static GameEnd good(std::int64_t ms = 30'000) { return GameEnd{false, 0, ms, {}, {}}; }

  // Polls for work that may finish after the call that started it: up to 500 waits of 10 ms, so
  // about five seconds, then one last check that gives the answer.
  template <class Done>
  static bool eventually(Done done) {
    for (int i = 0; i < 500 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
  }

  dori::testsupport::LogCapture log;
};

TEST_F(GameEndTest, AFailureWithoutTextsIsRememberedByItsExitCode) {
  add_mod("sodium.jar", meta("sodium", "0.6.0"));
  change([](Data& d) {
    // The first attempt is pending for the problem about to recur, the second for another one. The
    // same failure therefore settles them in opposite ways: "exit:1" came back, "issue:x" did not.
    d.attempts = {Attempt{"exit:1", {}, "A", 1, "pending"}, Attempt{"issue:x", {}, "B", 2, "pending"}};
    d.played_anyway = {"x"};
  });
  // With neither report nor log there is no text to derive a signature from, so the exit code
  // names the failure.
  end(failed(1));
  const Data d = history();
  ASSERT_TRUE(d.last_failure);
  EXPECT_EQ(d.last_failure->signature, "exit:1");
  EXPECT_FALSE(d.last_failure->summary || d.last_failure->excerpt || d.last_failure->reported);
  ASSERT_TRUE(d.last_failure->before);
  EXPECT_EQ(d.last_failure->before->mods.at(0)["file"], "sodium.jar");
  EXPECT_EQ(d.attempts[0].outcome, "failed");  // pending for this very failure
  EXPECT_EQ(d.attempts[1].outcome, "helped");
  EXPECT_TRUE(d.played_anyway.empty());
}

TEST_F(GameEndTest, ACrashIsRememberedByItsSignatureAndExcerpt) {
  // The padding pushes the report past 6,000 characters, so the test sees the excerpt being cut.
  const std::string report = "java.lang.IllegalStateException: boom\n\tat com.example.Mod.init(Mod.java:1)\n" +
                             std::string(7000, 'x');
  end(failed(-1, report, std::string("log")));
  const Data d = history();
  ASSERT_TRUE(d.last_failure);
  EXPECT_EQ(d.last_failure->signature, dori_doctor::cause::signature(report));
  EXPECT_EQ(d.last_failure->excerpt, report.substr(0, 6000));
  EXPECT_EQ(d.last_failure->summary, dori_doctor::cause::one_line(report, std::string("log")));
}

TEST_F(GameEndTest, TheKeptExcerptPassesTheContextsRedactor) {
  context.redact = [](std::string_view text) {
    std::string out(text);
    // Each search restarts at the beginning; it ends because the replacement does not contain the
    // seven characters being replaced.
    for (std::size_t at = out.find("tok-123"); at != std::string::npos; at = out.find("tok-123")) {
      out.replace(at, 7, "<redacted>");
    }
    return out;
  };
  end(failed(1, std::string("--accessToken tok-123 crashed")));
  const Data d = history();
  ASSERT_TRUE(d.last_failure && d.last_failure->excerpt);
  EXPECT_EQ(*d.last_failure->excerpt, "--accessToken <redacted> crashed");
  // The signature is the crash text's own: the same crash keeps its name.
  EXPECT_EQ(d.last_failure->signature, dori_doctor::cause::signature("--accessToken tok-123 crashed"));
}

TEST_F(GameEndTest, ShortGoodRunsAndRunsTheLauncherStoppedChangeNothing) {
  end(good(29'999));
  // The leading true marks a run the launcher stopped. It is then no failure despite exit code 1,
  // and no good run despite lasting 60 seconds.
  end(GameEnd{true, 1, 60'000, {}, {}});
  EXPECT_FALSE(std::filesystem::exists(profile_dir() / "doctor.json"));
  // Cleared only after the file check above, because profile_dir() needs the id. The error then
  // surfaces as a log line, not as a failure of the call.
  profile.id.reset();
  end(failed(1));
  EXPECT_EQ(log.count("[INFO] Doctor exit check failed: profile without id"), 1u);
}

TEST_F(GameEndTest, AGoodRunSettlesAndTurnsOverriddenWarningsIntoFalseAlarms) {
  change([](Data& d) {
    d.attempts = {Attempt{"issue:x", {}, "A", 1, "pending"}};
    // "a" is already a false alarm, so the merged list must hold it once: {"a", "b"}.
    d.played_anyway = {"b", "a"};
    d.false_alarms = {"a"};
  });
  end(failed(1));
  // Set again because the failed run has just emptied the list; without this the good run would
  // find no warnings to turn into false alarms.
  change([](Data& d) { d.played_anyway = {"b", "a"}; });
  end(good());
  const Data d = history();
  EXPECT_FALSE(d.last_failure);
  ASSERT_TRUE(d.last_good);
  EXPECT_EQ(d.last_good->graphics, "opengl");
  EXPECT_EQ(d.attempts[0].outcome, "helped");
  EXPECT_EQ(d.false_alarms, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(d.played_anyway.empty());
  EXPECT_FALSE(d.last_learned);  // nothing changed in between
}

TEST_F(GameEndTest, ThePlayersOwnFixIsLearnedAndSentWithAToken) {
  dori::testsupport::FixtureServer server;
  server.route("POST", "/v1/doctor/learned", Reply::json("{}", 500));
  address->value = {server.base_url(), "secret-token"};
  const auto jar = add_mod("sodium.jar", meta("sodium", "0.6.0"));
  end(failed(1));
  // The attempt is already failed, not pending, so it cannot take credit for the good run; it only
  // shows up under "tried" in what is sent.
  change([](Data& d) { d.attempts.push_back(Attempt{"exit:1", {}, "Turn Iris off", 1, "failed"}); });
  // Renaming the jar by hand is the player's own fix. Comparing the mods with those stored at the
  // failure yields the "disable" entry in the diff.
  std::filesystem::rename(jar, mods_dir() / "sodium.jar.disabled");
  end(good());
  const Json sent = Json::parse(R"js({"signature":"exit:1","summary":null,"minecraft":"1.21.4","excerpt":null,
      "diff":[{"op":"disable","mod":"sodium","name":"sodium"}],"tried":["Turn Iris off (failed)"]})js");
  ASSERT_TRUE(eventually([&] { return server.count("POST", "/v1/doctor/learned") == 1; }));
  const auto request = server.requests().back();
  EXPECT_EQ(request.header("authorization"), "Bearer secret-token");
  EXPECT_EQ(request.header("content-type"), "application/json");
  EXPECT_EQ(Json::parse(request.body), sent);
  // The request carries absent values as null, while the history leaves those members out.
  Json kept = sent;
  kept.erase("summary");
  kept.erase("excerpt");
  EXPECT_EQ(history().last_learned, kept);
  EXPECT_EQ(log.count("[INFO] Doctor learned fix not sent"), 0u);  // a 500 answer counts as sent
}

TEST_F(GameEndTest, APendingDoctorFixGetsTheCreditInstead) {
  dori::testsupport::FixtureServer server;
  address->value = {server.base_url(), "token"};
  const auto jar = add_mod("sodium.jar", meta("sodium", "0.6.0"));
  end(failed(1));
  // Same scenario as before except for the pending attempt. It explains the good run, so the
  // removed jar is neither learned nor posted.
  change([](Data& d) { d.attempts.push_back(Attempt{"exit:1", {}, "Doctor fix", 1, "pending"}); });
  std::filesystem::remove(jar);
  end(good());
  EXPECT_FALSE(history().last_learned);
  EXPECT_EQ(history().attempts.back().outcome, "helped");
  EXPECT_EQ(server.requests().size(), 0u);
}

TEST(LearnedPost, ARefusedConnectionIsLogged) {
  dori::testsupport::LogCapture log;
  // The server lives only in the inner scope; afterwards its address is valid but nothing listens
  // there, so the connection is refused.
  std::string url;
  {
    dori::testsupport::FixtureServer server;
    url = server.base_url();
  }
  dori_doctor::doctor::post_learned(url, "token", "{}");
  EXPECT_EQ(log.count("[INFO] Doctor learned fix not sent: "), 1u);
  // The logged error must not carry the token.
  EXPECT_EQ(log.lines().back().find("token"), std::string::npos);
}

TEST(LearnedPost, NoTokenNoPost) {
  dori::testsupport::FixtureServer server;
  doctor_test::FixedAddress address;
  // Address and token are both required; each half is tried without the other.
  address.value = {server.base_url(), std::nullopt};
  dori_doctor::doctor::send_learned(address, Json::object());
  address.value = {std::nullopt, "token"};
  dori_doctor::doctor::send_learned(address, Json::object());
  EXPECT_EQ(server.requests().size(), 0u);
}

}  // namespace

namespace {

namespace action = dori_doctor::action;
using dori_doctor::diagnosis::Fix;
using dori_doctor::diagnosis::Issue;

// Adds nothing to the helpers; it gives these tests a suite name of their own.
class FixRunTest : public GameEndTest {};

TEST_F(FixRunTest, AppliedFixesAreRecordedAndJudged) {
  const auto a = add_mod("a.jar", meta("a", "1.0", {{"depends", {{"lib", "*"}}}}));
  const auto before = dori_doctor::diagnose(context, profile);
  ASSERT_TRUE(before.ok());
  const Issue* missing = doctor_test::find_issue(before->issues, "dep-missing:a:lib");
  ASSERT_NE(missing, nullptr);
  // Turning off the dependent mod also clears the issue, since nothing asks for "lib" any more.
  const Fix turn_off = Fix::make("Turn A off", std::nullopt, {action::Disable{a, "A"}});
  // b.jar was never created, so Enable fails. The whole fix then counts as failed, and its
  // recorded key still names both actions.
  const Fix broken = Fix::make("Turn B on", std::nullopt, {action::Enable{mods_dir() / "b.jar", "B"}, action::UseG1{}});
  const Fix still = Fix::make("Fewer chunks", std::nullopt, {action::RenderDistance{8}});
  const std::vector<dori_doctor::doctor::Job> jobs = {
      {*missing, turn_off}, {Issue::make("other", "O", "", {broken}), broken}, {Issue::make("crash-thing", "C", "", {still}), still}};
  auto applied = dori_doctor::doctor::apply_fixes(context, profile, jobs, std::nullopt);
  ASSERT_TRUE(applied.ok()) << applied.error().full();
  EXPECT_EQ(doctor_test::labels_of(applied->fixed), (std::vector<std::string>{"Turn A off", "Fewer chunks"}));
  EXPECT_EQ(applied->failed, (std::vector<std::string>{"Turn B on: the file is gone"}));
  EXPECT_EQ(doctor_test::find_issue(applied->after.issues, "dep-missing:a:lib"), nullptr);
  const Data d = history();
  ASSERT_EQ(d.attempts.size(), 3u);
  EXPECT_EQ(d.attempts[0].problem, "issue:dep-missing:a:lib");
  EXPECT_EQ(d.attempts[0].outcome, "helped");
  EXPECT_EQ(d.attempts[1].fix_key, "enable:b.jar+gc:g1");
  EXPECT_EQ(d.attempts[1].outcome, "failed");
  EXPECT_EQ(d.attempts[2].outcome, "helped");  // its issue is not in the diagnosis after
}

TEST(FixJobs, PairedWithTheFirstIssueOfferingTheFix) {
  const Fix g1 = Fix::make("G1", std::nullopt, {action::UseG1{}});
  const Fix cds = Fix::make("CDS", std::nullopt, {action::ClearCds{}});
  dori_doctor::fix_runner::Plan plan{{g1, cds}, {}};
  // Jobs follow the plan's order, not the issues'. G1 is first offered by "y"; CDS is offered by
  // "x" and "y", and the earlier one wins.
  const auto jobs = dori_doctor::doctor::jobs_for(
      plan, {Issue::make("x", "X", "", {cds}), Issue::make("y", "Y", "", {cds, g1}), Issue::make("z", "Z", "", {g1})});
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].issue.id, "y");
  EXPECT_EQ(jobs[1].issue.id, "x");
  // With no issue offering the fix, one is made up from it: the id from its key, the title from
  // its label.
  const auto follow = dori_doctor::doctor::jobs_for(plan, {});
  EXPECT_EQ(follow[0].issue.id, "follow-up:gc:g1");
  EXPECT_EQ(follow[0].issue.title, "G1");
  EXPECT_EQ(follow[0].issue.fixes, std::vector<Fix>{g1});
  EXPECT_EQ(follow[0].issue.severity, dori_doctor::diagnosis::Severity::Crash);
}

}  // namespace
