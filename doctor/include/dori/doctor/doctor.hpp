#pragma once
// What the doctor does around game runs and fix runs: the rules applied when
// a game ends (settling attempts, remembering failures and good states,
// learning the player's own fixes), the report of a learned fix to the
// service, and the run of chosen fixes.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/instance/instance.hpp"
#include "dori/core/json.hpp"
#include "dori/doctor/diagnosis.hpp"
#include "dori/result.hpp"

namespace dori_doctor {
struct Context;
class ServiceAddress;
}  // namespace dori_doctor

namespace dori_doctor::fix_runner {
struct Plan;
}

namespace dori_doctor::doctor {

// How one game run ended, as the launch flow saw it.
struct GameEnd {
  // The launcher asked the game to close or stopped it by force.
  bool stopped_by_launcher = false;
  std::int32_t exit_code = 0;
  // From the start of the launch to the end of the game process.
  std::int64_t run_ms = 0;
  // The newest crash report of the run and the game log; looked for only
  // after a non-zero exit.
  std::optional<std::string> crash_report;
  std::optional<std::string> game_log;
};

// A good run is one that exits with 0 after at least this long.
inline constexpr std::int64_t kShortestGoodRunMs = 30'000;
// The start of the crash text kept with a failure, in UTF-16 units.
inline constexpr std::size_t kExcerptUnits = 6000;

// Settles pending attempts, records the failure or the good state and
// learns the player's own fix after a failure. Never fails: an inventory
// failure is logged.
void record_game_end(const Context& context, const dori_core::instance::Instance& profile, const GameEnd& run);

// Posts the report on a detached thread when the address gives both a base
// URL and a token; does nothing otherwise.
void send_learned(const ServiceAddress& service, const dori_core::Json& report);
// POST {base}/v1/doctor/learned with the bearer token; logs a request that
// does not complete, drops any answer.
void post_learned(std::string base_url, std::string token, std::string report);

// One fix of a fix run and the issue it was chosen for.
struct Job {
  diagnosis::Issue issue;
  diagnosis::Fix fix;
};

// The result of a fix run.
struct Applied {
  // The fixes whose every action succeeded, in run order.
  std::vector<diagnosis::Fix> fixed;
  // "{label}: {error}" per failed action, in run order.
  std::vector<std::string> failed;
  // The profile diagnosed after the run's attempts were saved.
  diagnosis::Diagnosis after;
};

// The plan's fixes as jobs: each paired with the first issue offering a fix
// of the same key, else with a made-up "follow-up:{fix key}" crash issue.
std::vector<Job> jobs_for(const fix_runner::Plan& plan, const std::vector<diagnosis::Issue>& issues);

// Applies each job's actions in order (a failed action does not stop the
// others), records an attempt per job under the problem key of its issue
// (`signature`: the crash the issues were found for) and settles what can be
// judged at once: a fix with a failed action failed; a fix for an "issue:"
// key helped when its issue is gone from the diagnosis after the run.
// `progress` hears "{label}..." with the share of actions done before each
// action, and "Done" with 1 at the end; a failed action is logged as
// "Doctor: {label} failed: {error}". Fails only when the profile cannot be
// diagnosed after the run (then no attempt is recorded).
using Progress = std::function<void(const std::string& text, double fraction)>;
dori::Result<Applied> apply_fixes(const Context& context, dori_core::instance::Instance& profile,
                                  const std::vector<Job>& jobs, const std::optional<std::string>& signature,
                                  const Progress& progress = {});

}  // namespace dori_doctor::doctor
