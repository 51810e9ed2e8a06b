/*
 * Merges the issues found for a crash with those found in the profile into one list ordered by
 * severity. On the way, known false alarms are dropped from the profile's issues, one issue is
 * kept per id, and fixes that already failed move from an issue's fixes to its tried list. Past
 * attempts are found through problem_key, so they must be recorded under the same key. The merged
 * list then decides whether the crash counts as unfixable.
 */
#include "dori/doctor/diagnosis.hpp"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>

#include "dori/doctor/history/history.hpp"

namespace dori_doctor::diagnosis {
namespace {

// Issues about the crash itself: their attempts are kept under the signature.
bool is_crash_problem(const std::string& id) {
  constexpr std::array<std::string_view, 15> kIds = {"oom",
                                                     "native-oom",
                                                     "packs-crash",
                                                     "sudden-exit",
                                                     "vulkan-crash",
                                                     "shader-crash",
                                                     "fabric-cache",
                                                     "particle-mod",
                                                     "opengl-driver",
                                                     "mod-file-gone",
                                                     "since-last-good",
                                                     "loose-libraries",
                                                     "gpu-driver-crash",
                                                     "cds-archive-crash",
                                                     "intel-minimized-crash"};
  // These prefixes cover ids with a varying tail. "culprit" has no separator, so the bare word
  // matches as well as "culprit-dori".
  if (id.starts_with("culprit") || id.starts_with("learned:") || id.starts_with("missing-")) return true;
  return std::find(kIds.begin(), kIds.end(), id) != kIds.end();
}

// Fix keys of the failed attempts, by problem key.
using FailedFixes = std::unordered_map<std::string, std::unordered_set<std::string>>;

// Attempts without a problem or a fix key can't be matched later and are skipped. One failed
// attempt is enough to list a fix, even if another attempt with it helped.
FailedFixes failed_fixes(const history::Data& history) {
  FailedFixes out;
  for (const history::Attempt& a : history.attempts) {
    if (a.problem && a.outcome == "failed" && a.fix_key) out[*a.problem].insert(*a.fix_key);
  }
  return out;
}

void move_tried(Issue& issue, const std::optional<std::string>& signature, const FailedFixes& failed) {
  const auto it = failed.find(problem_key(issue, signature));
  if (it == failed.end()) return;
  std::vector<Fix> kept;
  for (Fix& fix : issue.fixes) {
    (it->second.contains(fix_key(fix.actions)) ? issue.tried : kept).push_back(std::move(fix));
  }
  issue.fixes = std::move(kept);
}

// Must run after move_tried, so that an empty fixes list can also mean that every fix was tried.
// Without a signature there is no crash to give up on. If crash issues were given, just those
// count, tips excluded; otherwise any issue of Crash severity that still has a fix keeps the crash
// actionable.
bool unfixable(const std::vector<Issue>& issues, const std::optional<std::string>& signature,
               const std::unordered_set<std::string>& crash_ids, bool had_crash_issues, const history::Data& history) {
  if (!signature) return false;
  const bool actionable = std::any_of(issues.begin(), issues.end(), [&](const Issue& issue) {
    if (issue.fixes.empty()) return false;
    if (had_crash_issues) return crash_ids.contains(issue.id) && issue.severity != Severity::Tip;
    return issue.severity == Severity::Crash;
  });
  if (!actionable) return true;
  // Counts attempts, not distinct fixes: two failures under this signature are enough even if
  // untried fixes remain.
  const auto failures = std::count_if(history.attempts.begin(), history.attempts.end(), [&](const history::Attempt& a) {
    return a.problem == signature && a.outcome == "failed";
  });
  if (failures >= 2) return true;
  return std::any_of(issues.begin(), issues.end(), [](const Issue& issue) { return issue.id == "culprit-dori"; });
}

}  // namespace

Fix Fix::make(std::string label, std::optional<std::string> detail, std::vector<Action> actions) {
  return Fix{std::move(label), std::move(actions), std::move(detail)};
}

Issue Issue::make(std::string id, std::string title, std::string explanation, std::vector<Fix> fixes,
                  Severity severity) {
  return Issue{std::move(id), std::move(title), std::move(explanation), std::move(fixes), {}, severity};
}

// With signature "exit:1", the id "oom" gives "exit:1", while an id outside the crash set, say
// "foo", gives "issue:foo". Without a signature "oom" gives "issue:oom".
std::string problem_key(const Issue& issue, const std::optional<std::string>& signature) {
  if (signature && is_crash_problem(issue.id)) return *signature;
  return "issue:" + issue.id;
}

Diagnosis assemble(const history::Data& history, std::vector<Issue> profile_issues,
                   std::optional<std::string> signature, std::optional<std::string> cause,
                   std::vector<Issue> crash_issues) {
  // Crash issues are not filtered: they stay even when their id is a known false alarm.
  if (!history.false_alarms.empty()) {
    std::erase_if(profile_issues, [&](const Issue& issue) { return history.is_false_alarm(issue.id); });
  }
  std::unordered_set<std::string> crash_ids;
  for (const Issue& issue : crash_issues) crash_ids.insert(issue.id);
  const bool had_crash_issues = !crash_issues.empty();

  const FailedFixes failed = failed_fixes(history);
  std::vector<Issue> issues;
  std::unordered_set<std::string> taken;
  // Crash issues go first, so theirs is the one kept when both lists hold the same id.
  for (std::vector<Issue>* list : {&crash_issues, &profile_issues}) {
    for (Issue& issue : *list) {
      if (!taken.insert(issue.id).second) continue;
      move_tried(issue, signature, failed);
      issues.push_back(std::move(issue));
    }
  }
  // The sort is stable, so crash issues stay ahead of profile issues of equal severity.
  std::stable_sort(issues.begin(), issues.end(),
                   [](const Issue& a, const Issue& b) { return a.severity < b.severity; });
  // Has to be worked out before the return below moves issues and signature away.
  const bool cannot_fix = unfixable(issues, signature, crash_ids, had_crash_issues, history);
  return Diagnosis{std::move(issues), std::move(signature), std::move(cause), cannot_fix};
}

}  // namespace dori_doctor::diagnosis
