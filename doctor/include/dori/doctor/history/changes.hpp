#pragma once
// What the history says about changes: the mod changes between two
// snapshots, the fixes tried for a problem, the warnings the player
// overrode, and the summary bug and crash reports carry.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dori/core/instance/instance.hpp"
#include "dori/core/json.hpp"
#include "dori/doctor/diagnosis.hpp"
#include "dori/doctor/history/history.hpp"

namespace dori_doctor {
struct Context;
}

namespace dori_doctor::history {

// Snapshot mod objects keyed by the text of `member` ("file": every object,
// "id": objects with an id; "null" for a member without text), in
// first-seen key order; a repeated key points to the later object.
using ModIndex = std::vector<std::pair<std::string, const dori_core::Json*>>;
ModIndex index_mods(const std::vector<dori_core::Json>& mods, const char* member);

// A change object of a mod operation built from one snapshot mod object.
dori_core::Json change_entry(const std::string& op, const dori_core::Json& mod,
                             const std::optional<std::string>& note = std::nullopt);

// "{label} ({outcome})" of every attempt for the problem, or of every
// attempt without a problem when none is given.
std::vector<dori_core::Json> tried_fixes(const std::vector<Attempt>& attempts,
                                         const std::optional<std::string>& problem);

// Remembers the ids of the crash issues the player started the game in
// spite of.
void note_played_anyway(const Context& context, const dori_core::instance::Instance& profile,
                        const std::vector<diagnosis::Issue>& issues);

// The doctor summary of a bug or crash report: the diagnosis' signature and
// findings (when given), the last 20 attempts and the last learned fix.
dori_core::Json report_section(const Context& context, const dori_core::instance::Instance& profile,
                                 const std::optional<diagnosis::Diagnosis>& diagnosis);
// The same over a history read before (on a worker, for a page).
dori_core::Json report_section(const Data& data, const std::optional<diagnosis::Diagnosis>& diagnosis);

}  // namespace dori_doctor::history
