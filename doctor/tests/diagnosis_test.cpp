/*
 * Feeds hand-made histories and issue lists to assemble and checks the filtering, order, tried
 * fixes and unfixable flag of the result; problem_key is also checked on its own. The arguments of
 * assemble are the history, the profile's issues, the signature, the cause and the crash's issues,
 * in that order. The small builders fill in defaults, so a test spells out just what it varies.
 */
#include "dori/doctor/diagnosis.hpp"

#include <gtest/gtest.h>

#include "doctor_fixture.hpp"
#include "dori/doctor/history/history.hpp"

namespace {

namespace action = dori_doctor::action;
using doctor_test::ids_of;
using doctor_test::labels_of;
using dori_doctor::diagnosis::assemble;
using dori_doctor::diagnosis::Fix;
using dori_doctor::diagnosis::Issue;
using dori_doctor::diagnosis::problem_key;
using dori_doctor::diagnosis::Severity;
using dori_doctor::history::Attempt;
using dori_doctor::history::Data;

// The label is what the tests compare, while the history refers to a fix by a key made from its
// actions: ClearCds is "cds:clear" and Memory{4096} is "memory:4096".
Fix fix(const std::string& label, std::vector<dori_doctor::Action> actions) {
  return Fix::make(label, std::nullopt, std::move(actions));
}

// The default severity is Crash, so an issue built from an id alone sorts ahead of Problem and
// Tip.
Issue issue(const std::string& id, Severity severity = Severity::Crash, std::vector<Fix> fixes = {}) {
  Issue out = Issue::make(id, "title " + id, "explanation", std::move(fixes));
  out.severity = severity;
  return out;
}

// All three are optional so that a test can build an attempt with no problem or no fix key, which
// must match nothing.
Attempt attempt(std::optional<std::string> problem, std::optional<std::string> fix_key,
                std::optional<std::string> outcome) {
  Attempt a;
  a.problem = std::move(problem);
  a.fix_key = std::move(fix_key);
  a.outcome = std::move(outcome);
  return a;
}

TEST(Assemble, FalseAlarmsDropOnlyProfileIssues) {
  Data history;
  history.false_alarms = {"memory-high"};
  // The same id comes in twice: the profile's copy is dropped as a false alarm, the crash's copy
  // stays. It is a Problem, so it sorts after the Crash issue "broken:x.jar".
  auto d = assemble(history, {issue("memory-high"), issue("broken:x.jar")}, "sig", std::nullopt,
                    {issue("memory-high", Severity::Problem)});
  EXPECT_EQ(ids_of(d.issues), (std::vector<std::string>{"broken:x.jar", "memory-high"}));
  EXPECT_EQ(d.issues[1].severity, Severity::Problem);  // the crash issue
}

TEST(Assemble, FirstIssueOfAnIdWinsAndCrashIssuesComeFirst) {
  Issue crash = issue("dup", Severity::Problem, {fix("crash fix", {action::ClearCds{}})});
  crash.title = "from the crash";
  // Duplicates are settled before sorting. "dup" is kept from the crash list although the
  // profile's copy is more severe, and being a Problem it then lands behind "a".
  auto d = assemble({}, {issue("dup"), issue("a"), issue("a", Severity::Tip)}, std::nullopt, std::nullopt, {crash});
  ASSERT_EQ(ids_of(d.issues), (std::vector<std::string>{"a", "dup"}));
  EXPECT_EQ(d.issues[1].title, "from the crash");
  EXPECT_EQ(d.issues[1].severity, Severity::Problem);
  EXPECT_EQ(d.issues[0].severity, Severity::Crash);  // the first "a", not the Tip
}

TEST(Assemble, SortsBySeverityKeepingOrderWithin) {
  // The sort must be stable: c1 and c2 are both Crash and keep their input order although "p"
  // stands between them.
  auto d = assemble({}, {issue("tip", Severity::Tip), issue("c1"), issue("p", Severity::Problem), issue("c2")},
                    std::nullopt, std::nullopt, {});
  EXPECT_EQ(ids_of(d.issues), (std::vector<std::string>{"c1", "c2", "p", "tip"}));
}

TEST(Assemble, FailedFixesMoveToTriedWhateverTheActionOrder) {
  Data history;
  // Only the first entry may move a fix to tried. The others miss one condition each: the outcome
  // is helped or pending, the problem is absent, or the fix key is absent.
  history.attempts = {attempt("issue:oom-ish", "cds:clear+gc:g1", "failed"),
                      attempt("issue:oom-ish", "memory:0", "helped"),
                      attempt("issue:oom-ish", "memory:4096", "pending"),
                      attempt(std::nullopt, "memory:2048", "failed"), attempt("issue:oom-ish", std::nullopt, "failed")};
  // The first fix lists UseG1 before ClearCds, while its key in the history reads
  // "cds:clear+gc:g1"; the two must still match.
  const std::vector<Fix> fixes = {fix("g1 and cds", {action::UseG1{}, action::ClearCds{}}),
                                  fix("auto", {action::Memory{0}}), fix("4096", {action::Memory{4096}}),
                                  fix("2048", {action::Memory{2048}})};
  auto d = assemble(history, {issue("oom-ish", Severity::Crash, fixes)}, std::nullopt, std::nullopt, {});
  EXPECT_EQ(labels_of(d.issues[0].fixes), (std::vector<std::string>{"auto", "4096", "2048"}));
  EXPECT_EQ(labels_of(d.issues[0].tried), (std::vector<std::string>{"g1 and cds"}));

  // "memory:0" now has both a helped and a failed attempt, and "memory:4096" a pending and a
  // failed one. One failure is enough to move the fix, whatever else is recorded.
  history.attempts.push_back(attempt("issue:oom-ish", "memory:0", "failed"));
  history.attempts.push_back(attempt("issue:oom-ish", "memory:4096", "failed"));
  history.attempts.push_back(attempt("issue:oom-ish", "memory:2048", "failed"));
  d = assemble(history, {issue("oom-ish", Severity::Crash, fixes)}, std::nullopt, std::nullopt, {});
  EXPECT_TRUE(d.issues[0].fixes.empty());
  EXPECT_EQ(d.issues[0].tried.size(), 4u);
}

TEST(ProblemKeys, CrashIssuesUseTheSignature) {
  const std::optional<std::string> sig = "0123456789abcdef";
  struct Case {
    std::string id;
    // True where the crash signature serves as the key. Near misses pin the matching: "oom" counts
    // but "oom-zgc" does not, and "learned:12" counts but a bare "learned" does not.
    bool signature;
  } cases[] = {{"culprit:sodium", true}, {"culprit-dori", true},     {"culprit-java:x", true},
               {"learned:12", true},     {"missing-lib:yacl", true}, {"oom", true},
               {"shader-crash", true},   {"loose-libraries", true},  {"intel-minimized-crash", true},
               {"pack-broken:x", false}, {"oom-zgc", false},         {"heap-reserve", false},
               {"learned", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(problem_key(issue(c.id), sig), c.signature ? *sig : "issue:" + c.id) << c.id;
    EXPECT_EQ(problem_key(issue(c.id), std::nullopt), "issue:" + c.id);
  }
}

TEST(Unfixable, WhenTheDoctorHasNothingToOffer) {
  const Fix any = fix("f", {action::ClearCds{}});
  // Without a signature never.
  EXPECT_FALSE(assemble({}, {issue("a")}, std::nullopt, std::nullopt, {}).unfixable);
  // No crash issues: only a Crash issue with a fix counts.
  EXPECT_TRUE(assemble({}, {issue("p", Severity::Problem, {any})}, "sig", std::nullopt, {}).unfixable);
  // The same fix as above, but on a Crash issue, is what turns the flag off.
  EXPECT_FALSE(assemble({}, {issue("c", Severity::Crash, {any})}, "sig", std::nullopt, {}).unfixable);
  // With crash issues: one of them, with a fix, not a Tip.
  EXPECT_TRUE(assemble({}, {issue("c", Severity::Crash, {any})}, "sig", std::nullopt, {issue("x")}).unfixable);
  // Severity decides between this line and the next: a fix on a Tip does not count as an offer,
  // one on a Problem does.
  EXPECT_TRUE(assemble({}, {}, "sig", std::nullopt, {issue("x", Severity::Tip, {any})}).unfixable);
  EXPECT_FALSE(assemble({}, {}, "sig", std::nullopt, {issue("x", Severity::Problem, {any})}).unfixable);
  // The launcher's own mod.
  EXPECT_TRUE(
      assemble({}, {}, "sig", std::nullopt, {issue("x", Severity::Crash, {any}), issue("culprit-dori")}).unfixable);
}

TEST(Unfixable, TwoFailedAttemptsUnderTheSignature) {
  const Fix any = fix("f", {action::ClearCds{}});
  Data history;
  // One failure and one success under the signature: only the failure counts, so the total is one
  // and the fixable issue keeps the flag off.
  history.attempts = {attempt("sig", "memory:0", "failed"), attempt("sig", "gc:g1", "helped")};
  EXPECT_FALSE(assemble(history, {}, "sig", std::nullopt, {issue("x", Severity::Crash, {any})}).unfixable);
  // The second failure has a different fix key. Failures are counted per signature, not per fix,
  // so the flag turns on even though "x" still offers an untried fix.
  history.attempts.push_back(attempt("sig", "memory:1", "failed"));
  const auto d = assemble(history, {}, "sig", "cause", {issue("x", Severity::Crash, {any})});
  EXPECT_TRUE(d.unfixable);
  EXPECT_EQ(d.signature, "sig");
  EXPECT_EQ(d.cause, "cause");
}

}  // namespace
