#pragma once
// Crash rules the service learned from other players, kept in
// cache/doctor-rules.json and refreshed in the background.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/doctor/diagnosis.hpp"

namespace dori_doctor {
struct Context;
struct Inventory;
}  // namespace dori_doctor

namespace dori_doctor::crash_analyzer {

// The context's slot: the rules as last loaded and when they were last
// refreshed (milliseconds since 1970), behind `lock`.
struct LearnedRules {
  std::mutex lock;
  std::optional<std::vector<dori_core::Json>> rules;
  std::int64_t refreshed_at = 0;
};

// At most this many rules are read, and patterns up to this many bytes.
inline constexpr std::size_t kMostLearnedRules = 500;
inline constexpr std::size_t kMostPatternBytes = 4096;

// The issues of the learned rules that match the crash, in rule order. Starts
// a background refresh when the rules are more than six hours old.
std::vector<diagnosis::Issue> learned_issues(const Context& context, const Inventory& inventory,
                                             const std::optional<std::string>& signature,
                                             const std::optional<std::string>& crash_text);

// The actions a rule's `actions` array builds for this profile; values that
// fail their checks are skipped. `installed_mb` bounds a memory value.
std::vector<Action> learned_actions(const Inventory& inventory, const dori_core::Json& actions,
                                    std::int64_t installed_mb);

// Fetches the rules from the service into the context's slot and the rules
// file. Logs its failures; meant for a thread of its own.
void refresh_rules(Context context);

}  // namespace dori_doctor::crash_analyzer
