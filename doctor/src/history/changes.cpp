/*
 * Turns stored history into things that can be shown. Snapshot::diff indexes the mods of two
 * snapshots by file and by id and turns the differences into small JSON entries, while tried_fixes
 * and report_section format past attempts as text. note_played_anyway is the one function here
 * that changes the stored history, and it does so through update. Optional texts that are absent
 * are mostly printed as the word "null".
 */
#include "dori/doctor/history/changes.hpp"

#include <algorithm>

#include "dori/doctor/json.hpp"

namespace dori_doctor::history {
namespace {

using dori_core::Json;

constexpr std::size_t kSummaryAttempts = 20;

std::optional<std::string> member_text(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() ? std::nullopt : json_text(*it);
}

// A missing or non-boolean "enabled" counts as off, so diff reports neither a removal nor an
// installation for such a mod.
bool is_on(const Json& mod) {
  const auto it = mod.find("enabled");
  return it != mod.end() && it->is_boolean() && it->get<bool>();
}

// A linear search, since the index is a list that keeps the order in which keys were first seen.
const Json* find_key(const ModIndex& index, const std::string& key) {
  for (const auto& [k, mod] : index)
    if (k == key) return mod;
  return nullptr;
}

std::string or_null(const std::optional<std::string>& text) { return text.value_or("null"); }

const char* severity_word(diagnosis::Severity severity) {
  switch (severity) {
    case diagnosis::Severity::Crash: return "CRASH";
    case diagnosis::Severity::Problem: return "PROBLEM";
    case diagnosis::Severity::Tip: return "TIP";
  }
  // Reached only by a value outside the three enumerators; inside the switch, each one returns.
  return "CRASH";
}

}  // namespace

// Builds a lookup list keyed by the text of `member`. The entries point into `mods`, so that
// vector must stay alive and unchanged while the index is used. Mods without an "id" are left out
// of an id index, but in a file index those without a file name all share the key "null".
ModIndex index_mods(const std::vector<Json>& mods, const char* member) {
  const bool by_id = std::string_view(member) == "id";
  ModIndex index;
  for (const Json& mod : mods) {
    if (by_id && !mod.contains("id")) continue;
    const std::string key = or_null(member_text(mod, member));
    auto same = std::find_if(index.begin(), index.end(), [&](const auto& entry) { return entry.first == key; });
    if (same == index.end()) {
      index.emplace_back(key, &mod);
    } else {
      // For a repeated key the last mod wins but keeps the first one's position, so the order of
      // reported changes does not shift.
      same->second = &mod;
    }
  }
  return index;
}

Json change_entry(const std::string& op, const Json& mod, const std::optional<std::string>& note) {
  Json out = Json::object();
  out["op"] = op;
  if (auto id = member_text(mod, "id")) out["mod"] = *id;
  out["name"] = or_null(member_text(mod, "name"));
  if (auto project = member_text(mod, "project")) out["project"] = *project;
  if (note) out["note"] = *note;
  return out;
}

// Works in two passes: the first walks the old files and finds switched, updated and removed mods,
// the second walks the new files for installations. Changed graphics and memory settings follow at
// the end.
std::vector<Json> Snapshot::diff(const Snapshot& before, const Snapshot& now) {
  const ModIndex before_files = index_mods(before.mods, "file");
  const ModIndex now_files = index_mods(now.mods, "file");
  const ModIndex before_ids = index_mods(before.mods, "id");
  const ModIndex now_ids = index_mods(now.mods, "id");
  std::vector<Json> changes;
  for (const auto& [key, a] : before_files) {
    const bool was_on = is_on(*a);
    if (const Json* b = find_key(now_files, key)) {
      // The same file name on both sides is compared by its on/off state alone; a different
      // version under an unchanged name adds no entry.
      if (was_on && !is_on(*b)) changes.push_back(change_entry("disable", *a));
      if (!was_on && is_on(*b)) changes.push_back(change_entry("enable", *a));
      continue;
    }
    // The file name is gone, so the mod is looked up by id. If a-1.jar became a-2.jar with the
    // same id, this gives one "update" noted as "1 -> 2" instead of a removal plus an
    // installation.
    const Json* b = a->contains("id") ? find_key(now_ids, or_null(member_text(*a, "id"))) : nullptr;
    if (b != nullptr) {
      changes.push_back(change_entry(
          "update", *a, or_null(member_text(*a, "version")) + " -> " + or_null(member_text(*b, "version"))));
    } else if (was_on) {
      changes.push_back(change_entry("remove", *a));
    }
  }
  for (const auto& [key, b] : now_files) {
    if (find_key(before_files, key) != nullptr) continue;
    const auto id = member_text(*b, "id");
    // An id that was there before belongs to the update case of the first pass; without this skip
    // the mod would also be listed as installed.
    if (id && find_key(before_ids, *id) != nullptr) continue;
    if (is_on(*b)) changes.push_back(change_entry("install", *b));
  }
  // A graphics value that disappeared is not reported, whereas a memory limit that disappeared is,
  // with the value "0".
  if (now.graphics && before.graphics != now.graphics) {
    changes.push_back(Json{{"op", "graphics"}, {"value", *now.graphics}});
  }
  if (before.ram_max_mb != now.ram_max_mb) {
    changes.push_back(Json{{"op", "memory"}, {"value", std::to_string(now.ram_max_mb.value_or(0))}});
  }
  return changes;
}

std::vector<Json> tried_fixes(const std::vector<Attempt>& attempts, const std::optional<std::string>& problem) {
  std::vector<Json> out;
  for (const Attempt& a : attempts) {
    // With a problem given, only its own attempts pass; without one, only attempts that have no
    // problem recorded.
    if (problem ? a.problem != problem : a.problem.has_value()) continue;
    out.emplace_back(or_null(a.label) + " (" + or_null(a.outcome) + ")");
  }
  return out;
}

void note_played_anyway(const Context& context, const dori_core::instance::Instance& profile,
                        const std::vector<diagnosis::Issue>& issues) {
  update(context, profile.id.value_or("null"), [&](Data& data) {
    // The list is replaced, not extended, so it holds just the crash issues of the latest call.
    data.played_anyway.clear();
    for (const diagnosis::Issue& issue : issues)
      if (issue.severity == diagnosis::Severity::Crash) data.played_anyway.push_back(issue.id);
  });
}

Json report_section(const Context& context, const dori_core::instance::Instance& profile,
                      const std::optional<diagnosis::Diagnosis>& diagnosis) {
  return report_section(load(context, profile.id.value_or("null")), diagnosis);
}

Json report_section(const Data& data, const std::optional<diagnosis::Diagnosis>& diagnosis) {
  Json out = Json::object();
  if (diagnosis) {
    // The signature member is written as JSON null when the diagnosis has none, so the key is
    // there whenever a diagnosis is given.
    out["signature"] = diagnosis->signature ? Json(*diagnosis->signature) : Json();
    Json found = Json::array();
    for (const diagnosis::Issue& issue : diagnosis->issues)
      found.push_back(std::string(severity_word(issue.severity)) + ": " + issue.title);
    out["found"] = std::move(found);
  }
  Json attempts = Json::array();
  // Keeps the newest entries, which sit at the end: with 25 attempts the loop starts at index 5.
  // The size test also prevents the unsigned subtraction from wrapping for shorter lists.
  const std::size_t first = data.attempts.size() > kSummaryAttempts ? data.attempts.size() - kSummaryAttempts : 0;
  for (std::size_t i = first; i < data.attempts.size(); ++i) {
    const Attempt& a = data.attempts[i];
    attempts.push_back(or_null(a.label) + " -> " + or_null(a.outcome) + " (" + or_null(a.problem) + ")");
  }
  out["attempts"] = std::move(attempts);
  if (data.last_learned) out["learned"] = *data.last_learned;
  return out;
}

}  // namespace dori_doctor::history
