#pragma once
// The doctor's result: issues with fix options, and the assembly every
// diagnosis goes through (false alarms dropped, duplicates merged, fixes that
// already failed moved aside, issues sorted by severity).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dori/doctor/action.hpp"

namespace dori_doctor::history {
struct Data;
}

namespace dori_doctor::diagnosis {

// Sorted in this order.
enum class Severity : std::uint8_t {
  Crash = 0,    // stops the game from starting or crashes it
  Problem = 1,  // a problem that does not stop the game
  Tip = 2,      // advice
};

struct Fix {
  std::string label;
  std::vector<Action> actions;
  std::optional<std::string> detail;

  static Fix make(std::string label, std::optional<std::string> detail, std::vector<Action> actions);
  bool operator==(const Fix&) const = default;
};

struct Issue {
  std::string id;
  std::string title;
  std::string explanation;
  // The first one is the recommended one.
  std::vector<Fix> fixes;
  // Fixes already applied for this problem that failed; only `assemble`
  // fills it.
  std::vector<Fix> tried;
  Severity severity = Severity::Crash;

  // An issue with no tried fixes; Crash unless said otherwise.
  static Issue make(std::string id, std::string title, std::string explanation, std::vector<Fix> fixes,
                    Severity severity = Severity::Crash);
  bool operator==(const Issue&) const = default;
};

struct Diagnosis {
  std::vector<Issue> issues;
  // The failure signature and one-line cause of the crash it was made for;
  // absent for a plain profile check.
  std::optional<std::string> signature;
  std::optional<std::string> cause;
  // The doctor cannot fix the crash itself; a bug report is the way on.
  bool unfixable = false;
};

// The history key of an issue's attempts: the signature for issues about
// the crash itself, else "issue:{id}".
std::string problem_key(const Issue& issue, const std::optional<std::string>& signature);

// Never fails.
Diagnosis assemble(const history::Data& history, std::vector<Issue> profile_issues,
                   std::optional<std::string> signature, std::optional<std::string> cause,
                   std::vector<Issue> crash_issues);

}  // namespace dori_doctor::diagnosis
