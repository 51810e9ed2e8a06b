/*
 * Keeps a profile's history up to date after game runs and after applied fixes. A failed run
 * stores its signature and a snapshot of the inventory; the next good run compares itself with
 * that snapshot, may send the difference as a learned fix, and then clears the failure. Applied
 * fixes are recorded as attempts and judged either at once by a new diagnosis or by how a later
 * run ends. Changes to the history go through history::update.
 */
#include "dori/doctor/doctor.hpp"

#include <algorithm>

#include "dori/core/download/download.hpp"
#include "dori/core/env.hpp"
#include "dori/core/log.hpp"
#include "dori/doctor/cause.hpp"
#include "dori/doctor/context.hpp"
#include "dori/doctor/diagnose.hpp"
#include "dori/doctor/fix_runner/apply.hpp"
#include "dori/doctor/fix_runner/plan.hpp"
#include "dori/doctor/history/changes.hpp"
#include "dori/doctor/history/history.hpp"
#include "dori/doctor/inventory.hpp"
#include "dori/doctor/java.hpp"
#include "dori/net/http.hpp"
#include "dori/thread.hpp"

namespace dori_doctor::doctor {
namespace {

using dori_core::Json;
namespace http = dori_net::http;

constexpr std::uint32_t kLearnedSeconds = 15;

// Missing text becomes JSON null, so the key is still present in the report.
Json text_or_null(const std::optional<std::string>& text) { return text ? Json(*text) : Json(); }

// The crash report is preferred over the game log for the signature. With neither, the exit code
// stands in: code 1 gives "exit:1".
void record_failure(const Context& context, history::Data& data, const Inventory& inv, const GameEnd& run) {
  const std::optional<std::string>& crash_text = run.crash_report ? run.crash_report : run.game_log;
  const std::string signature =
      crash_text ? cause::signature(*crash_text) : "exit:" + std::to_string(run.exit_code);
  // A fix pending for this very failure did not help; the others did.
  data.set_pending(signature, "failed");
  // Has to follow the call above: run first, it would credit the fixes pending for this signature
  // too.
  data.set_pending(std::nullopt, "helped");
  // A failed run does not show that these issues were harmless, so they must not turn into false
  // alarms at the next good run.
  data.played_anyway.clear();
  history::Failure failure;
  failure.signature = signature;
  failure.summary = cause::one_line(run.crash_report, run.game_log);
  failure.before = history::Snapshot::take(inv);
  // Redaction sees the whole text before it is cut to kExcerptUnits, so the cut can't split
  // something the redactor would have matched.
  if (crash_text) {
    failure.excerpt = java::take_units(context.redact ? context.redact(*crash_text) : *crash_text, kExcerptUnits);
  }
  data.last_failure = std::move(failure);
}

// The report of what the player changed between the failure and this good
// run, unless a doctor fix for the failure is about to get the credit.
std::optional<Json> learned_fix(const history::Data& data, const Inventory& inv) {
  // The caller must have checked that last_failure is set.
  const history::Failure& failure = *data.last_failure;
  const bool doctor_pending = std::any_of(data.attempts.begin(), data.attempts.end(), [&](const history::Attempt& a) {
    return a.outcome == "pending" && a.problem == failure.signature;
  });
  // Without a snapshot from the failure there is nothing to compare with; an empty diff below
  // likewise gives no report.
  if (doctor_pending || !failure.before) return std::nullopt;
  std::vector<Json> diff = history::Snapshot::diff(*failure.before, history::Snapshot::take(inv));
  if (diff.empty()) return std::nullopt;
  Json report = Json::object();
  report["signature"] = text_or_null(failure.signature);
  report["summary"] = text_or_null(failure.summary);
  report["minecraft"] = text_or_null(inv.profile.mc_version);
  report["excerpt"] = text_or_null(failure.excerpt);
  report["diff"] = Json(std::move(diff));
  report["tried"] = Json(history::tried_fixes(data.attempts, failure.signature));
  return report;
}

// learned_fix has to come before set_pending and the reset, because it looks for attempts still
// marked "pending" and reads last_failure.
void record_good_run(const Context& context, history::Data& data, const Inventory& inv) {
  if (data.last_failure) {
    if (auto report = learned_fix(data, inv)) {
      data.last_learned = *report;
      send_learned(*context.service, *report);
    }
  }
  data.set_pending(std::nullopt, "helped");
  data.last_failure.reset();
  data.last_good = history::Snapshot::take(inv);
  // Issues the player ignored before this good run become false alarms, each id stored once.
  for (std::string& id : data.played_anyway)
    if (!data.is_false_alarm(id)) data.false_alarms.push_back(std::move(id));
  data.played_anyway.clear();
}

bool issue_present(const diagnosis::Diagnosis& d, const std::string& id) {
  return std::any_of(d.issues.begin(), d.issues.end(), [&](const diagnosis::Issue& i) { return i.id == id; });
}

}  // namespace

// A run stopped by the launcher says nothing about the profile and is ignored. A nonzero exit code
// counts as a failure however short the run was.
void record_game_end(const Context& context, const dori_core::instance::Instance& profile, const GameEnd& run) {
  if (run.stopped_by_launcher) return;
  auto inv = inventory(*context.env, profile);
  if (!inv) return dori_core::log_info("Doctor exit check failed: " + inv.error().full());
  // A clean exit this early proves neither success nor failure, so pending fixes stay pending.
  if (run.exit_code == 0 && run.run_ms < kShortestGoodRunMs) return;
  history::update(context, profile.id.value_or("null"), [&](history::Data& data) {
    if (run.exit_code != 0) {
      record_failure(context, data, *inv, run);
    } else {
      record_good_run(context, data, *inv);
    }
  });
}

void send_learned(const ServiceAddress& service, const Json& report) {
  auto [base_url, token] = service.address();
  if (!base_url || !token) return;
  // With the replace handler, invalid UTF-8 in the log text is substituted instead of making dump
  // throw.
  std::string text = report.dump(-1, ' ', false, Json::error_handler_t::replace);
  // Nothing waits for it; a thread that cannot start drops the report.
  (void)dori::thread::spawn_detached(
      "doctor-learned", [base = std::move(*base_url), bearer = std::move(*token), body = std::move(text)]() mutable {
        // The thread owns all three strings, so it does not depend on the caller's data; the
        // lambda is mutable so that they can be moved on.
        post_learned(std::move(base), std::move(bearer), std::move(body));
      });
}

// Blocks until the request ends, which is why send_learned runs it on its own thread.
void post_learned(std::string base_url, std::string token, std::string report) {
  auto request = http::Request::post(base_url + "/v1/doctor/learned", std::move(report), "application/json");
  request.header("authorization", "Bearer " + token);
  const auto sent = http::request(dori_core::download::http_agent(kLearnedSeconds), std::move(request));
  // The token never reaches the log; the answer is not read.
  if (!sent) dori_core::log_info("Doctor learned fix not sent: " + sent.error().message);
}

// Ties each planned fix to the first issue offering a fix with the same key. A fix that no issue
// offers gets a made-up issue, so its attempt is recorded under "issue:follow-up:" plus the fix
// key.
std::vector<Job> jobs_for(const fix_runner::Plan& plan, const std::vector<diagnosis::Issue>& issues) {
  std::vector<Job> jobs;
  for (const diagnosis::Fix& fix : plan.fixes) {
    const std::string key = fix_key(fix.actions);
    const auto offers = [&](const diagnosis::Issue& issue) {
      return std::any_of(issue.fixes.begin(), issue.fixes.end(),
                         [&](const diagnosis::Fix& f) { return fix_key(f.actions) == key; });
    };
    const auto issue = std::find_if(issues.begin(), issues.end(), offers);
    jobs.push_back(Job{issue != issues.end() ? *issue
                                             : diagnosis::Issue::make("follow-up:" + key, fix.label, "", {fix}),
                       fix});
  }
  return jobs;
}

dori::Result<Applied> apply_fixes(const Context& context, dori_core::instance::Instance& profile,
                                  const std::vector<Job>& jobs, const std::optional<std::string>& signature) {
  Applied applied;
  std::vector<bool> fully_applied;
  for (const Job& job : jobs) {
    bool ok = true;
    // A failed action does not stop the rest, so one job can add several entries to failed; it
    // reaches fixed just when all its actions succeed.
    for (const Action& action : job.fix.actions) {
      if (auto done = fix_runner::apply(context, profile, action); !done) {
        applied.failed.push_back(job.fix.label + ": " + done.error().full());
        ok = false;
      }
    }
    if (ok) applied.fixed.push_back(job.fix);
    fully_applied.push_back(ok);
  }
  // Taken after all jobs and before the history changes, since the outcomes below depend on which
  // issues are still present.
  const auto judged = diagnose(context, profile);
  history::update(context, profile.id.value_or("null"), [&](history::Data& data) {
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      const std::string problem = diagnosis::problem_key(jobs[i].issue, signature);
      data.record_attempt(problem, jobs[i].fix);
      // Relies on record_attempt having put the new attempt last.
      auto& outcome = data.attempts.back().outcome;
      if (!fully_applied[i]) {
        outcome = "failed";
      } else if (judged && problem.starts_with("issue:")) {
        // An issue gone from the new diagnosis means "helped", one still there "failed". Problems
        // keyed by a crash signature keep the outcome record_attempt gave them, as this diagnosis
        // looks at no crash.
        outcome = issue_present(*judged, jobs[i].issue.id) ? "failed" : "helped";
      }
    }
  });
  // Checked after the update, so the attempts are recorded even when the diagnosis failed.
  if (!judged) return judged.error();
  // A second diagnosis is needed because the first predates the new attempts: now fixes that just
  // failed move to the tried lists.
  auto after = diagnose(context, profile);
  if (!after) return after.error();
  applied.after = std::move(*after);
  return applied;
}

}  // namespace dori_doctor::doctor
