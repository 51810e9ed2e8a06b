#pragma once
// The per-profile doctor history, instances/{id}/doctor.json: fixes tried
// and how they went, the last good state, the last failure, the last
// learned fix and the warnings the player overrode.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/json.hpp"

namespace dori_doctor {
struct Context;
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
};

// The stored history of the profile ("null" for one without id), or the
// empty history when the file is missing, unreadable or does not fit.
Data load(const Context& context, const std::string& profile_id);

}  // namespace dori_doctor::history
