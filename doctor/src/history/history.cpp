/*
 * Loads, changes and saves the doctor.json of a profile, and builds the snapshots stored in it.
 * update is the path for changes: under one file lock it loads the Data, lets the callback edit it
 * and saves the result. load and save take the same lock themselves, so update relies on a holder
 * being able to take it again. Reading goes through typed helpers that throw WrongKind, which
 * history_of turns into "no history"; load then returns an empty Data. Member names written by
 * write_data and write_snapshot must match those the readers ask for.
 */
#include "dori/doctor/history/history.hpp"

#include <algorithm>
#include <limits>

#include "dori/clock.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/gson.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/doctor/context.hpp"
#include "dori/doctor/diagnosis.hpp"
#include "dori/doctor/inventory.hpp"
#include "dori/doctor/json.hpp"
#include "dori/core/trusted_files.hpp"
#include "dori/core/record_io.hpp"

namespace dori_doctor::history {
namespace {

using dori_core::Json;

// A history far above the 200 attempts it keeps; larger files are not read.
constexpr std::size_t kMostHistoryBytes = 64u << 20;
constexpr const char* kFileName = "doctor.json";

std::filesystem::path profile_dir(const Context& context, const std::string& profile_id) {
  return dori_core::instance::dir(context.data_dir(), profile_id);
}
std::filesystem::path history_file(const Context& context, const std::string& profile_id) {
  return profile_dir(context, profile_id) / kFileName;
}

// A value of the wrong kind: the whole file reads as the empty history.
struct WrongKind {};

// Returns a borrowed pointer into `object`. nullptr stands for a missing key only, which lets
// time_of and list accept a missing member and still refuse a null.
const Json* member(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// An optional text: missing or null gives nullopt, and anything else that is not a string rejects
// the file.
std::optional<std::string> text(const Json& object, const char* key) {
  const Json* v = member(object, key);
  if (v == nullptr || v->is_null()) return std::nullopt;
  if (!v->is_string()) throw WrongKind{};
  return v->get<std::string>();
}

// An integer within [low, high]; a fraction or anything else is wrong.
std::int64_t integer(const Json& v, std::int64_t low, std::int64_t high) {
  // Unsigned first: nlohmann counts unsigned numbers as integers too.
  if (v.is_number_unsigned()) {
    const auto n = v.get<std::uint64_t>();
    // The upper bound is tested in unsigned arithmetic before the cast; casting first would turn
    // 2^63 into a negative number that passes the range check.
    if (n <= static_cast<std::uint64_t>(high)) return static_cast<std::int64_t>(n);
  } else if (v.is_number_integer()) {
    const auto n = v.get<std::int64_t>();
    if (n >= low && n <= high) return n;
  }
  throw WrongKind{};
}

// `at`: 0 when missing; null is wrong.
std::int64_t time_of(const Json& object) {
  const Json* v = member(object, "at");
  if (v == nullptr) return 0;
  return integer(*v, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
}

// A list member: empty when missing, wrong when null or not a list.
const Json& list(const Json& object, const char* key) {
  // Lives for the whole program, so the reference handed out for a missing list does not dangle.
  static const Json kEmpty = Json::array();
  const Json* v = member(object, key);
  if (v == nullptr) return kEmpty;
  if (!v->is_array()) throw WrongKind{};
  return *v;
}

std::vector<std::string> texts(const Json& object, const char* key) {
  std::vector<std::string> out;
  for (const Json& entry : list(object, key)) {
    if (!entry.is_string()) throw WrongKind{};
    out.push_back(entry.get<std::string>());
  }
  return out;
}

// A nested record: absent when missing or null; a scalar or list is wrong.
const Json* record(const Json& object, const char* key) {
  const Json* v = member(object, key);
  if (v == nullptr || v->is_null()) return nullptr;
  if (!v->is_object()) throw WrongKind{};
  return v;
}

Attempt read_attempt(const Json& o) {
  Attempt a;
  a.problem = text(o, "problem");
  a.fix_key = text(o, "fixKey");
  a.label = text(o, "label");
  a.at = time_of(o);
  // An absent member defaults to "pending", which set_pending can still settle; an explicit null
  // stays empty and set_pending passes it over.
  a.outcome = member(o, "outcome") == nullptr ? std::optional<std::string>("pending") : text(o, "outcome");
  return a;
}

Snapshot read_snapshot(const Json& o) {
  Snapshot s;
  s.at = time_of(o);
  s.fingerprint = text(o, "fingerprint");
  for (const Json& mod : list(o, "mods")) {
    // One mod that is not an object rejects the whole file; the members inside a mod are not
    // checked here and stay raw JSON.
    if (!mod.is_object()) throw WrongKind{};
    s.mods.push_back(mod);
  }
  s.graphics = text(o, "graphics");
  // Missing and null both mean that no limit was recorded. A number outside the int32 range throws
  // instead of being cut down.
  if (const Json* ram = member(o, "ramMaxMb"); ram != nullptr && !ram->is_null()) {
    s.ram_max_mb = static_cast<std::int32_t>(
        integer(*ram, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
  }
  return s;
}

Failure read_failure(const Json& o) {
  Failure f;
  f.signature = text(o, "signature");
  f.summary = text(o, "summary");
  if (const Json* before = record(o, "before")) f.before = read_snapshot(*before);
  f.excerpt = text(o, "excerpt");
  if (const Json* reported = member(o, "reported")) {
    // When the member is missing the default from Failure stays, but null or any other non-boolean
    // rejects the file.
    if (!reported->is_boolean()) throw WrongKind{};
    f.reported = reported->get<bool>();
  }
  return f;
}

Data read_data(const Json& o) {
  if (!o.is_object()) throw WrongKind{};
  Data d;
  for (const Json& entry : list(o, "attempts")) {
    // Nulls in the list are tolerated and dropped, so the loaded list can be shorter than the
    // stored one.
    if (entry.is_null()) continue;
    if (!entry.is_object()) throw WrongKind{};
    d.attempts.push_back(read_attempt(entry));
  }
  if (const Json* good = record(o, "lastGood")) d.last_good = read_snapshot(*good);
  if (const Json* failure = record(o, "lastFailure")) d.last_failure = read_failure(*failure);
  if (const Json* learned = member(o, "lastLearned"); learned != nullptr && !learned->is_null()) {
    d.last_learned = *learned;
  }
  d.played_anyway = texts(o, "playedAnyway");
  for (std::string& id : texts(o, "falseAlarms")) {
    // is_false_alarm looks at the ids added so far, so each id is kept once, in the place where it
    // first appeared.
    if (!d.is_false_alarm(id)) d.false_alarms.push_back(std::move(id));
  }
  return d;
}

// Optional members that are empty are left out instead of written as null; read_snapshot turns a
// missing member back into an empty optional. The time and the mod list are written in all cases.
Json write_snapshot(const Snapshot& s) {
  Json o = Json::object();
  o["at"] = s.at;
  if (s.fingerprint) o["fingerprint"] = *s.fingerprint;
  o["mods"] = Json(s.mods);
  if (s.graphics) o["graphics"] = *s.graphics;
  if (s.ram_max_mb) o["ramMaxMb"] = *s.ram_max_mb;
  return o;
}

// Builds the JSON tree that save turns into text. Empty optionals are omitted, while the lists are
// written even when empty. A new member of Data needs a line here and one in read_data, or it is
// lost at the next save.
Json write_data(const Data& d) {
  Json o = Json::object();
  Json attempts = Json::array();
  for (const Attempt& a : d.attempts) {
    Json entry = Json::object();
    if (a.problem) entry["problem"] = *a.problem;
    if (a.fix_key) entry["fixKey"] = *a.fix_key;
    if (a.label) entry["label"] = *a.label;
    entry["at"] = a.at;
    if (a.outcome) entry["outcome"] = *a.outcome;
    attempts.push_back(std::move(entry));
  }
  o["attempts"] = std::move(attempts);
  if (d.last_good) o["lastGood"] = write_snapshot(*d.last_good);
  if (const auto& f = d.last_failure) {
    Json failure = Json::object();
    if (f->signature) failure["signature"] = *f->signature;
    if (f->summary) failure["summary"] = *f->summary;
    if (f->before) failure["before"] = write_snapshot(*f->before);
    if (f->excerpt) failure["excerpt"] = *f->excerpt;
    failure["reported"] = f->reported;
    o["lastFailure"] = std::move(failure);
  }
  if (d.last_learned) o["lastLearned"] = *d.last_learned;
  o["playedAnyway"] = Json(d.played_anyway);
  o["falseAlarms"] = Json(d.false_alarms);
  return o;
}

}  // namespace

bool Data::is_false_alarm(const std::string& id) const {
  return std::find(false_alarms.begin(), false_alarms.end(), id) != false_alarms.end();
}

// Freezes an inventory into plain JSON records that no longer depend on it. The member names
// matter beyond storage: diff matches mods by "file" and "id" and reads "enabled", "name",
// "version" and "project" from these objects.
Snapshot Snapshot::take(const Inventory& inv) {
  Snapshot s;
  s.at = dori::clock::now_millis();
  s.fingerprint = dori_doctor::fingerprint(inv);
  for (const auto& mod : inv.mods) {
    Json o = Json::object();
    o["file"] = stripped_file_name(mod->path);
    if (mod->id) o["id"] = *mod->id;
    o["name"] = mod->display_name();
    if (mod->version) o["version"] = *mod->version;
    o["enabled"] = mod->enabled;
    // The project id comes from the installation record with the same file name; a mod without
    // such a record, or whose record has no project, gets no "project" member.
    if (const auto* record = inv.installed_for(mod->path); record != nullptr && record->project_id) {
      o["project"] = *record->project_id;
    }
    s.mods.push_back(std::move(o));
  }
  s.graphics = inv.renderer;
  if (inv.ram_max_mb) s.ram_max_mb = static_cast<std::int32_t>(*inv.ram_max_mb);
  return s;
}

// Appends in time order, which the trimming in save depends on. It changes only the Data in
// memory, so the caller still has to save, for example by working inside update.
void Data::record_attempt(const std::string& problem, const diagnosis::Fix& fix) {
  attempts.push_back(Attempt{problem, fix_key(fix.actions), fix.label, dori::clock::now_millis(), "pending"});
}

// Settles open attempts in memory. Without a problem, all pending ones get the outcome; with one,
// just those recorded for it. Attempts that already have another outcome are left alone, so a
// second call does not rewrite earlier results.
void Data::set_pending(const std::optional<std::string>& problem, const std::string& outcome) {
  for (Attempt& a : attempts) {
    if (a.outcome != "pending" || (problem && a.problem != problem)) continue;
    a.outcome = outcome;
  }
}

namespace {

// The history the bytes hold; none when they hold none.
std::optional<Data> history_of(const std::string& bytes) {
  // Shared by load and by the check that save passes to the write, so both agree on what counts as
  // a readable history.
  Json value;
  if (!dori_core::gson::parse_strict(bytes, value)) return std::nullopt;
  try {
    return read_data(value);
  } catch (const WrongKind&) {
    return std::nullopt;
  }
}

}  // namespace

Data load(const Context& context, const std::string& profile_id) {
  // The id becomes part of a path, so it is checked before history_file is called.
  if (!dori_core::instance::is_valid_id(profile_id)) return {};
  dori_core::files::PathLock lock(history_file(context, profile_id));
  // Never through a link in the profile's folder.
  const auto bytes = dori_core::trusted_files::read(profile_dir(context, profile_id), kFileName, kMostHistoryBytes);
  if (!bytes) return {};
  // A file that cannot be parsed gives the same empty Data as a file that is not there; the caller
  // cannot tell them apart.
  return history_of(*bytes).value_or(Data{});
}

// Also changes the caller's `data`: it cuts the attempts and drops null members of last_learned.
// Both happen before the id is checked, so they take effect even when nothing is written. The
// result of the write is not passed on.
void save(const Context& context, const std::string& profile_id, Data& data) {
  if (data.attempts.size() > kMostAttempts) {
    // The oldest attempts are at the front, so the surplus is erased there: with three too many,
    // the first three go.
    data.attempts.erase(data.attempts.begin(),
                        data.attempts.begin() + static_cast<std::ptrdiff_t>(data.attempts.size() - kMostAttempts));
  }
  if (data.last_learned) dori_core::record_io::drop_null_members(*data.last_learned);
  if (!dori_core::instance::is_valid_id(profile_id)) return;
  dori_core::files::PathLock lock(history_file(context, profile_id));
  // Never through a link in the profile's folder; in place while a
  // sandboxed game of the profile holds it. A history load could not read
  // is kept aside first.
  (void)dori_core::trusted_files::write(
      profile_dir(context, profile_id), kFileName, json::to_text(write_data(data)),
      [](const std::string& bytes) { return history_of(bytes).has_value(); }, kMostHistoryBytes);
}

// Use this instead of separate load and save calls: one lock spans reading, changing and writing,
// so another holder of the same lock cannot write in between and have its change overwritten. The
// callback runs while the lock is held, and it is not called at all for an invalid id.
void update(const Context& context, const std::string& profile_id, const std::function<void(Data&)>& change) {
  if (!dori_core::instance::is_valid_id(profile_id)) return;
  dori_core::files::PathLock lock(history_file(context, profile_id));
  Data data = load(context, profile_id);
  change(data);
  save(context, profile_id, data);
}

}  // namespace dori_doctor::history
