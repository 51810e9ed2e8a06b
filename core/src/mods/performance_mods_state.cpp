// The per-profile record of the mods the launcher manages.

#include <algorithm>

#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/gson.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/log.hpp"
#include "dori/core/mods/performance_mods.hpp"
#include "dori/utf8.hpp"
#include "performance_mods_detail.hpp"
#include "dori/core/record_io.hpp"

namespace dori_core::mods {

namespace {

// Far above any real state file.
constexpr std::size_t kMaxStateBytes = 4 << 20;

dori::Error wrong_type(const std::string& key, const char* expected) {
  return dori::Error(key + ": expected " + expected);
}

// Pairs go into `out` as they are met, so a false return can leave some behind. That does no harm
// here: parse_state then gives up the whole record.
bool read_text_map(const Json& v, OrderedMap& out) {
  if (!v.is_object()) return false;
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (!it.value().is_string()) return false;
    out.put(it.key(), it.value().get<std::string>());
  }
  return true;
}

// The array is read in full before anything reaches `out`, and insert drops repeats: ["a", "b",
// "a"] becomes a, b.
bool read_text_set(const Json& v, OrderedSet& out) {
  std::vector<std::string> items;
  if (!record_io::read_field(v, items)) return false;
  for (const auto& item : items) out.insert(item);
  return true;
}

// The optional texts, in file order between `distantHorizons` and
// `vulkanParked`.
struct OptionalField {
  const char* key;
  // A pointer to member lets read_member and state_json work from the one table, so a row added
  // there is both read and written.
  std::optional<std::string> State::*member;
};

constexpr OptionalField kOptionalFields[] = {
    {"distantHorizonsFile", &State::distant_horizons_file},
    {"distantHorizonsGameVersion", &State::distant_horizons_game_version},
    {"c2meFile", &State::c2me_file},
    {"c2meGameVersion", &State::c2me_game_version},
    {"alternateCurrentFile", &State::alternate_current_file},
    {"alternateCurrentGameVersion", &State::alternate_current_game_version},
    {"vulkanModFile", &State::vulkan_mod_file},
    {"vulkanModGameVersion", &State::vulkan_mod_game_version},
};

// Sets one member of `out` and leaves the rest alone. A known key with a value of the wrong type
// is an error.
dori::Status read_member(const std::string& key, const Json& v, State& out) {
  if (key == "enabled") {
    if (!record_io::read_field(v, out.enabled)) return wrong_type(key, "a flag");
  } else if (key == "gameVersion") {
    if (!record_io::read_field(v, out.game_version)) return wrong_type(key, "a string");
  } else if (key == "installed") {
    if (!read_text_map(v, out.installed)) return wrong_type(key, "an object of strings");
  } else if (key == "seen") {
    if (!read_text_set(v, out.seen)) return wrong_type(key, "an array of strings");
  } else if (key == "distantHorizons") {
    if (!record_io::read_field(v, out.distant_horizons)) return wrong_type(key, "a flag");
  } else if (key == "vulkanParked") {
    if (!record_io::read_field(v, out.vulkan_parked)) return wrong_type(key, "an array of strings");
  } else {
    // A key that isn't in the table either ends here without an error and is ignored. As
    // state_json writes only the keys it knows, the next save drops it.
    const auto* field = std::find_if(std::begin(kOptionalFields), std::end(kOptionalFields),
                                     [&](const OptionalField& f) { return key == f.key; });
    if (field != std::end(kOptionalFields) && !record_io::read_field(v, out.*field->member)) {
      return wrong_type(key, "a string");
    }
  }
  return dori::ok();
}

// An unset optional text is left out rather than written as null; the flags, `installed`, `seen`
// and `vulkanParked` are written even when empty or false.
Json state_json(const State& state) {
  Json out = Json::object();
  out["enabled"] = state.enabled;
  if (state.game_version) out["gameVersion"] = *state.game_version;
  Json installed = Json::object();
  for (const auto& [slug, file] : state.installed) installed[slug] = file;
  out["installed"] = std::move(installed);
  out["seen"] = state.seen.items();
  out["distantHorizons"] = state.distant_horizons;
  for (const auto& f : kOptionalFields) {
    if (state.*f.member) out[f.key] = *(state.*f.member);
  }
  out["vulkanParked"] = state.vulkan_parked;
  return out;
}

}  // namespace

// A known key keeps its place and only its value changes: putting a=3 into a=1, b=2 gives a=3,
// b=2. A new key goes to the end.
void OrderedMap::put(const std::string& key, std::string value) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == key; });
  if (it != entries_.end()) {
    it->second = std::move(value);
  } else {
    entries_.emplace_back(key, std::move(value));
  }
}

bool OrderedMap::erase(const std::string& key) {
  return std::erase_if(entries_, [&](const Entry& e) { return e.first == key; }) > 0;
}

// The pointer leads into the stored entries, so a later put or erase may leave it dangling. Copy
// the text first if it is needed after a change.
const std::string* OrderedMap::find(std::string_view key) const {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == key; });
  return it != entries_.end() ? &it->second : nullptr;
}

bool OrderedSet::insert(const std::string& item) {
  if (contains(item)) return false;
  items_.push_back(item);
  return true;
}

bool OrderedSet::erase(const std::string& item) { return std::erase(items_, item) > 0; }

bool OrderedSet::contains(std::string_view item) const {
  return std::find(items_.begin(), items_.end(), item) != items_.end();
}

// Both the write in save and the comparison in update_state use this text; if they differed, an
// unchanged record would be written again each time.
std::string state_text(const State& state) { return gson::to_file_text(state_json(state)); }

// All or nothing: the first member of a wrong type fails the whole text. A key that is absent
// keeps the default State gives it.
dori::Result<State> parse_state(std::string_view text) {
  // These three bytes are valid UTF-8, so the check in state_of lets them through and they have to
  // be refused here.
  if (text.starts_with("\xEF\xBB\xBF")) return dori::Error("unexpected byte-order mark");
  auto parsed = parse_json(text);
  if (!parsed) return parsed.error();
  Json& v = *parsed;
  if (!v.is_object()) return dori::Error("expected an object");
  // Done before the walk, so that a member set to null counts as absent instead of failing as a
  // wrong type.
  record_io::drop_null_members(v);
  State out;
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (auto st = read_member(it.key(), it.value(), out); !st) return st.error();
  }
  return out;
}

fs::path PerformanceMods::path(const fs::path& data_dir, const std::string& profile_id) {
  return instance::dir(data_dir, profile_id) / kFileName;
}

namespace {

// The bytes of the state file; nothing when it cannot be read.
std::optional<std::string> read_state_file(const fs::path& data_dir, const std::string& profile_id) {
  // The id becomes part of a path, so it is checked before use. A bad one looks to the caller like
  // an unreadable file, and load then returns the default record.
  if (!instance::is_valid_id(profile_id)) return std::nullopt;
  auto bytes = folder_io::read_beneath(instance::dir(data_dir, profile_id), PerformanceMods::kFileName, kMaxStateBytes);
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

// The record the file's bytes hold, the default when there are none or they
// hold no record.
State state_of(const std::optional<std::string>& bytes, bool warn) {
  // Absent bytes and invalid UTF-8 give the default without a log line, even with `warn` set; only
  // text that parse_state refuses is reported.
  if (!bytes || !dori::utf8::valid(*bytes)) return State{};
  auto state = parse_state(*bytes);
  if (!state) {
    if (warn) {
      log_warn(std::string("Couldn't read ") + PerformanceMods::kFileName + " - starting fresh: " +
               state.error().full());
    }
    return State{};
  }
  return std::move(*state);
}

}  // namespace

State PerformanceMods::load(const fs::path& data_dir, const std::string& profile_id) {
  return state_of(read_state_file(data_dir, profile_id), true);
}

// Failures are logged and not returned, so a caller can't tell whether the record reached the
// disk.
void PerformanceMods::save(const fs::path& data_dir, const std::string& profile_id, const State& state) {
  if (!instance::is_valid_id(profile_id)) {
    log_warn(std::string("Couldn't save ") + kFileName + ": not a plain profile id: " + profile_id);
    return;
  }
  const fs::path file = path(data_dir, profile_id);
  // update_state calls save while it holds a lock on this same path, so PathLock must let its
  // holder take it again.
  files::PathLock lock(file);
  dori::Status written = [&]() -> dori::Status {
    auto folder = folder_io::open_last_step(file.parent_path(), true);
    if (!folder) return folder.error();
    // A file no reader could use is kept aside, not replaced by this one.
    if (auto kept = folder_io::set_aside_if_unusable(
            folder->get(), kFileName, file.string(),
            [](const std::string& bytes) { return dori::utf8::valid(bytes) && static_cast<bool>(parse_state(bytes)); },
            kMaxStateBytes);
        !kept)
      return kept;
    return folder_io::write_at(folder->get(), kFileName, state_text(state));
  }();
  if (!written) log_warn(std::string("Couldn't save ") + kFileName + ": " + written.error().full());
}

void PerformanceMods::update(const fs::path& data_dir, const std::string& profile_id,
                             const std::function<void(State&)>& change) {
  detail::update_state(data_dir, profile_id, change, true);
}

// Reading, changing and saving happen under one lock, and `change` gets the record as it is on
// disk now, not one loaded earlier. tidy_profile_mods needs this to keep switches saved while it
// ran. Without a usable file, `change` gets the default record.
void detail::update_state(const fs::path& data_dir, const std::string& profile_id,
                          const std::function<void(State&)>& change, bool warn) {
  files::PathLock lock(PerformanceMods::path(data_dir, profile_id));
  const std::optional<std::string> bytes = read_state_file(data_dir, profile_id);
  State state = state_of(bytes, warn);
  change(state);
  // A file that already holds these bytes is left as it is: every start
  // runs this, and a save waits for the disk.
  if (bytes && *bytes == state_text(state)) return;
  // Also reached when there was no readable file, even if `change` altered nothing, and when the
  // file was damaged, which save then sets aside.
  PerformanceMods::save(data_dir, profile_id, state);
}

}  // namespace dori_core::mods
