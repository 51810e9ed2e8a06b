/*
 * Turns a profile's doctor.json into a Data value. load takes the shared lock, checks the id,
 * parses the bytes and passes the tree to read_data, which builds the attempts, snapshots and last
 * failure through small typed readers. Those readers throw WrongKind as soon as a member has an
 * unexpected kind, and load is the one place that catches it. A caller therefore gets either the
 * whole history or an empty one, not a partly filled mix.
 */
#include "dori/doctor/history.hpp"

#include <algorithm>
#include <limits>
#include <mutex>

#include "dori/core/files/files.hpp"
#include "dori/core/gson.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/doctor/context.hpp"

namespace dori_doctor::history {
namespace {

using dori_core::Json;

// Serialises every read and write of every profile's history.
std::mutex& history_lock() {
  static std::mutex lock;
  return lock;
}

// A value of the wrong kind: the whole file reads as the empty history.
struct WrongKind {};

// The pointer reaches into `object`, so it must not outlive it. nullptr means the key is missing;
// a JSON null comes back as a real pointer, because callers treat the two differently.
const Json* member(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// Missing and null both become nullopt, while a number or boolean is refused rather than
// converted.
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
    // Compared as unsigned, so a number above the int64 range cannot wrap into a negative one
    // before the check. `low` needs no test here because both callers pass a negative one. With
    // the int32 limits, 3000000000 fails and falls through to the throw.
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
  // Static because the function returns a reference, which has to stay valid after the call.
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
  // A missing outcome means "pending", but an explicit null goes through text and leaves the
  // attempt with no outcome at all.
  a.outcome = member(o, "outcome") == nullptr ? std::optional<std::string>("pending") : text(o, "outcome");
  return a;
}

Snapshot read_snapshot(const Json& o) {
  Snapshot s;
  s.at = time_of(o);
  s.fingerprint = text(o, "fingerprint");
  for (const Json& mod : list(o, "mods")) {
    if (!mod.is_object()) throw WrongKind{};
    s.mods.push_back(mod);
  }
  s.graphics = text(o, "graphics");
  if (const Json* ram = member(o, "ramMaxMb"); ram != nullptr && !ram->is_null()) {
    // integer has already checked the int32 limits, so the narrowing cast loses nothing.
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
    // Unlike the text members, a null here counts as the wrong kind and rejects the whole file.
    if (!reported->is_boolean()) throw WrongKind{};
    f.reported = reported->get<bool>();
  }
  return f;
}

Data read_data(const Json& o) {
  if (!o.is_object()) throw WrongKind{};
  Data d;
  for (const Json& entry : list(o, "attempts")) {
    // Null entries are skipped, yet an entry of another non-object kind discards the whole
    // history.
    if (entry.is_null()) continue;
    if (!entry.is_object()) throw WrongKind{};
    d.attempts.push_back(read_attempt(entry));
  }
  if (const Json* good = record(o, "lastGood")) d.last_good = read_snapshot(*good);
  if (const Json* failure = record(o, "lastFailure")) d.last_failure = read_failure(*failure);
  if (const Json* learned = member(o, "lastLearned"); learned != nullptr && !learned->is_null()) {
    // Kept as raw JSON of whatever kind it has, so its content is not checked here.
    d.last_learned = *learned;
  }
  d.played_anyway = texts(o, "playedAnyway");
  for (std::string& id : texts(o, "falseAlarms")) {
    // Drops repeats and keeps first-seen order: a, b, a loads as a, b.
    if (!d.is_false_alarm(id)) d.false_alarms.push_back(std::move(id));
  }
  return d;
}

}  // namespace

bool Data::is_false_alarm(const std::string& id) const {
  return std::find(false_alarms.begin(), false_alarms.end(), id) != false_alarms.end();
}

Data load(const Context& context, const std::string& profile_id) {
  // Held until the parsed result is built. The mutex is not recursive, so nothing that already
  // holds it may call load.
  std::lock_guard lock(history_lock());
  if (!dori_core::instance::is_valid_id(profile_id)) return {};
  const auto bytes =
      dori_core::files::read_file(dori_core::instance::dir(context.data_dir(), profile_id) / "doctor.json");
  Json value;
  // A missing file and malformed JSON end the same way as an invalid id: with an empty history.
  if (!bytes || !dori_core::gson::parse_strict(*bytes, value)) return {};
  try {
    return read_data(value);
  } catch (const WrongKind&) {
    return {};
  }
}

}  // namespace dori_doctor::history
