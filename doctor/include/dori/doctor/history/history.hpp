#pragma once
// The per-profile doctor history, instances/{id}/doctor.json: fixes tried
// and how they went, the last good state, the last failure, the last
// learned fix and the warnings the player overrode.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/json.hpp"

namespace dori_doctor {
struct Context;
struct Inventory;
}  // namespace dori_doctor

namespace dori_doctor::diagnosis {
struct Fix;
}

namespace dori_doctor::history {

struct Attempt {
  std::optional<std::string> problem;  // the problem key of the issue it was for
  std::optional<std::string> fix_key;
  std::optional<std::string> label;
  std::int64_t at = 0;  // milliseconds since 1970
  // "pending", "helped" or "failed"; a missing key reads as "pending".
  std::optional<std::string> outcome = "pending";
};

struct Snapshot {
  std::int64_t at = 0;
  std::optional<std::string> fingerprint;
  std::vector<dori_core::Json> mods;  // one object per mod file
  std::optional<std::string> graphics;
  std::optional<std::int32_t> ram_max_mb;

  // The profile now: its fingerprint, one object per mod file (file, id,
  // name, version, enabled, project), its renderer and memory limit.
  static Snapshot take(const Inventory& inventory);
  // The change objects from `before` to `now` (history/changes.hpp).
  static std::vector<dori_core::Json> diff(const Snapshot& before, const Snapshot& now);
};

struct Failure {
  std::optional<std::string> signature;  // the failure signature, or "exit:{code}"
  std::optional<std::string> summary;
  std::optional<Snapshot> before;
  std::optional<std::string> excerpt;
  bool reported = false;
};

struct Data {
  std::vector<Attempt> attempts;  // oldest first
  std::optional<Snapshot> last_good;
  std::optional<Failure> last_failure;
  std::optional<dori_core::Json> last_learned;
  std::vector<std::string> played_anyway;
  // A set in insertion order.
  std::vector<std::string> false_alarms;

  bool is_false_alarm(const std::string& id) const;
  // Appends a pending attempt of the fix for the problem key, stamped now.
  void record_attempt(const std::string& problem, const diagnosis::Fix& fix);
  // Gives every "pending" attempt (of that problem, when one is given) the
  // outcome.
  void set_pending(const std::optional<std::string>& problem, const std::string& outcome);
};

inline constexpr std::size_t kMostAttempts = 200;

// The stored history of the profile ("null" for one without id), or the
// empty history when the file is missing, unreadable or does not fit.
Data load(const Context& context, const std::string& profile_id);
// Keeps the newest 200 attempts and drops null members from `last_learned`
// (in `data` too), then saves doctor.json through trusted_files (replaced
// atomically, or written in place while a sandboxed game holds it).
// Failures are dropped.
void save(const Context& context, const std::string& profile_id, Data& data);
// Load, change and save under the profile's history lock, so that two
// changes of one profile never lose each other's work.
void update(const Context& context, const std::string& profile_id, const std::function<void(Data&)>& change);

}  // namespace dori_doctor::history
