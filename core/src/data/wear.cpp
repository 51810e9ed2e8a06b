/*
 * Keeps the bodywear choices in one JSON file under a data directory and the try-on choices in
 * memory, and turns catalogue items into WearItem values. An equip loads the file, edits the
 * settings and saves them again under one PathLock, while the read functions load the file afresh
 * on each call. Saved changes and try-on changes are announced through the same signal. The number
 * maps carry the size they had at load, because the order they are written back in depends on it.
 */
#include "dori/core/data/wear.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <mutex>

#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/data/equip_file.hpp"
#include "dori/core/data/json.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/gson.hpp"
#include "dori/core/java_hash.hpp"
#include "dori/core/network/backend.hpp"
#include "dori/core/settings/json_file.hpp"
#include "dori/guards.hpp"

namespace dori_core::data::wear {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "cosmetics-wear.json";
// The order here is a contract: settings_from passes the index to read_member, and the array form
// of the file uses the same positions, so 0 is slots and 3 is depths.
constexpr const char* kMembers[] = {"slots", "colors", "offsets", "depths"};

template <class V>
auto find_key(OrderedMap<V>& map, std::string_view key) {
  return std::find_if(map.begin(), map.end(), [&](const auto& entry) { return entry.first == key; });
}

template <class V>
auto find_key(const OrderedMap<V>& map, std::string_view key) {
  return std::find_if(map.begin(), map.end(), [&](const auto& entry) { return entry.first == key; });
}

// An existing key keeps its place and only its value changes, so a key given twice ends with the
// last value at the first position.
template <class V>
void put(OrderedMap<V>& map, std::string_view key, V value) {
  if (auto it = find_key(map, key); it != map.end()) {
    it->second = std::move(value);
  } else {
    map.emplace_back(std::string(key), std::move(value));
  }
}

// An object of strings; false for any other form.
bool read_texts(const Json& value, OrderedMap<std::string>& out) {
  if (!value.is_object()) return false;
  for (auto it = value.begin(); it != value.end(); ++it) {
    if (!it->is_string()) return false;
    put(out, it.key(), it->get<std::string>());
  }
  return true;
}

// An object of integers within the 32-bit range; false for any other form.
bool read_numbers(const Json& value, OrderedMap<std::int32_t>& out) {
  if (!value.is_object()) return false;
  for (auto it = value.begin(); it != value.end(); ++it) {
    std::int64_t n = 0;
    // Unsigned values are tested before the signed conversion: 18446744073709551615 would
    // otherwise turn into -1 and pass the range check below. Fractional numbers such as 1.0 match
    // neither branch and are refused.
    if (it->is_number_unsigned()) {
      if (it->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return false;
      n = static_cast<std::int64_t>(it->get<std::uint64_t>());
    } else if (it->is_number_integer()) {
      n = it->get<std::int64_t>();
    } else {
      return false;
    }
    if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max()) return false;
    put(out, it.key(), static_cast<std::int32_t>(n));
  }
  return true;
}

// Member `index` (slots, colors, offsets, depths) into the settings.
bool read_member(std::size_t index, const Json& value, WearSettings& out) {
  switch (index) {
    case 0: return read_texts(value, out.slots);
    case 1: return read_numbers(value, out.colors);
    case 2: return read_numbers(value, out.offsets);
    default: return read_numbers(value, out.depths);
  }
}

// Inserts the entries in the order a hash table of the computed capacity would hold them, not in
// map order. The lookup result is dereferenced unchecked, which relies on table_order returning
// only keys it was given.
Json numbers_in_table_order(const OrderedMap<std::int32_t>& map, std::size_t loaded) {
  std::vector<std::string> keys;
  keys.reserve(map.size());
  for (const auto& entry : map) keys.push_back(entry.first);
  Json out = Json::object();
  for (const std::string& key : java_hash::table_order(keys, table_capacity(loaded, map.size()))) {
    out[key] = find_key(map, key)->second;
  }
  return out;
}

// The mutex guards the map. An absent map means nothing has been tried on since the start or since
// the last clear_try_on.
struct TryOnState {
  std::mutex mutex;
  std::optional<TryOn> map;
};

TryOnState& try_on_state() {
  static TryOnState state;
  return state;
}

}  // namespace

// Zero stands for "no value" and removes the entry, so a missing key and a zero look the same to
// color(), and zeros set here don't take up room in the file.
void WearSettings::set(OrderedMap<std::int32_t>& map, std::string_view key, std::int32_t value) {
  if (value != 0) {
    put(map, key, value);
  } else if (auto it = find_key(map, key); it != map.end()) {
    map.erase(it);
  }
}

std::optional<std::int32_t> WearSettings::color_of(const OrderedMap<std::int32_t>& map, std::string_view key) {
  auto it = find_key(map, key);
  return it == map.end() ? std::nullopt : std::optional<std::int32_t>(it->second);
}

ChangeSignal& changed() {
  static ChangeSignal signal;
  return signal;
}

// Wrist items are split by key prefix, so key "fx_spark" gives "Hand FX" and "band" gives "Hands".
// A slot that isn't in the table falls back to "Hats".
std::string slot_category(const WearItem& item) {
  const std::string& slot = item.slot;
  if (slot == "wrist") return item.key.starts_with("fx_") ? "Hand FX" : "Hands";
  static const std::pair<std::string_view, const char*> kTitles[] = {
      {"head", "Hats"},  {"ears", "Ears"},   {"face", "Glasses"}, {"mask", "Masks"},  {"headband", "Headbands"},
      {"neck", "Neck"}, {"feet", "Shoes"}, {"ankle", "Foot FX"}, {"back", "Back"}};
  for (const auto& [name, title] : kTitles) {
    if (slot == name) return title;
  }
  return "Hats";
}

// Depends on the order of kSlots: its first five entries must be the head slots.
bool is_head_slot(std::string_view slot) {
  return std::find(kSlots.begin(), kSlots.begin() + 5, slot) != kSlots.begin() + 5;
}

// Needs a string id starting with "wear_" and a slot; other members are optional. The key is the
// id without its five-character prefix, so "wear_cap" gives "cap", which also serves as the name
// when none is given.
std::optional<WearItem> item_from(const Json& item) {
  const auto id = catalog::text(item, "id");
  if (!id || !id->starts_with("wear_")) return std::nullopt;
  auto slot = catalog::text(item, "slot");
  if (!slot) return std::nullopt;
  WearItem out;
  out.key = id->substr(5);
  out.slot = std::move(*slot);
  out.name = catalog::text(item, "name").value_or(out.key);
  out.description = catalog::text(item, "description").value_or("");
  if (auto model = item.find("model"); model != item.end() && model->is_object()) {
    if (auto bone = catalog::text(*model, "bone")) out.bone = std::move(*bone);
    out.mirror = catalog::text(*model, "mirror");
  }
  if (auto accent = catalog::text(item, "accent")) out.accent = std::move(*accent);
  out.files = catalog::text_members(item, "files");
  if (auto price = item.find("price"); price != item.end()) {
    out.price = static_cast<std::uint32_t>(json::as_i64(*price).value_or(0));
  }
  out.in_store = catalog::flag(item, "inStore");
  return out;
}

std::vector<WearItem> catalog_items(const Env& env) {
  std::vector<WearItem> out;
  for (const Json& item : catalog::items_of_type(env, "wear")) {
    if (auto wear = item_from(item)) out.push_back(std::move(*wear));
  }
  return out;
}

// Puts back the prefix that item_from removed, since ownership is looked up by the full catalogue
// id.
bool is_owned(std::string_view key) { return network::backend()->is_owned("wear_" + std::string(key)); }

// Accepts an object with named members or an array of at most four in kMembers order. Missing
// members stay empty.
WearSettings settings_from(Json document) {
  document = json::without_nulls(document);
  WearSettings out;
  bool ok = true;
  if (document.is_object()) {
    for (std::size_t i = 0; i < 4 && ok; ++i) {
      if (auto it = document.find(kMembers[i]); it != document.end()) ok = read_member(i, *it, out);
    }
  } else if (document.is_array() && document.size() <= 4) {
    for (std::size_t i = 0; i < document.size() && ok; ++i) ok = read_member(i, document[i], out);
  } else {
    ok = false;
  }
  // One malformed member discards the whole result, including members already read, so callers
  // don't see half-loaded settings.
  if (!ok) return {};
  // Recorded before any edit, so that settings_text can later tell the loaded size from the
  // current one.
  out.loaded_colors = out.colors.size();
  out.loaded_offsets = out.offsets.size();
  out.loaded_depths = out.depths.size();
  return out;
}

WearSettings load_settings(const fs::path& data_dir) {
  const fs::path path = equip_file::path(data_dir, kFileName);
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return {};
  return settings_from(settings::read_json_file(path));
}

// Works out the size of a table first sized for the loaded entries and then grown to hold count,
// at a load of three quarters. With nothing loaded it starts at 16. Loading 13 gives a least size
// of 18 and so 32; loading 3 gives 4, and a fourth entry then raises it to 8.
std::size_t table_capacity(std::size_t loaded, std::size_t count) {
  std::size_t capacity = 16;
  if (loaded > 0) {
    // The smallest power of two at least ceil(loaded / 0.75).
    const std::size_t least = (loaded * 4 + 2) / 3;
    capacity = 1;
    while (capacity < least) capacity *= 2;
  }
  // Integer form of count > 0.75 * capacity. The inner loop stops once a single further doubling
  // is enough: from 4 with 20 entries it goes to 8, then 16, and the last doubling gives 32.
  if (4 * count > 3 * capacity) {
    while (4 * count > 6 * capacity) capacity *= 2;
    capacity *= 2;
  }
  return capacity;
}

std::string settings_text(const WearSettings& settings) {
  Json document = Json::object();
  Json slots = Json::object();
  for (const auto& [slot, key] : settings.slots) slots[slot] = key;
  document["slots"] = std::move(slots);
  document["colors"] = numbers_in_table_order(settings.colors, settings.loaded_colors);
  document["offsets"] = numbers_in_table_order(settings.offsets, settings.loaded_offsets);
  document["depths"] = numbers_in_table_order(settings.depths, settings.loaded_depths);
  return gson::to_file_text(document);
}

dori::Status save_settings(const fs::path& data_dir, const WearSettings& settings) {
  const fs::path path = equip_file::path(data_dir, kFileName);
  files::PathLock lock(path);
  if (auto written = settings::write_json_file(path, settings_text(settings)); !written) {
    return written.error().wrap("Couldn't save your bodywear");
  }
  // Reached only after a successful write, so listeners that reload the file find the new
  // settings.
  changed().notify();
  return dori::ok();
}

dori::Status equip(const fs::path& data_dir, std::string_view slot, const std::optional<std::string>& key) {
  dori::thread::note_blocking("wear::equip", data_dir.native());
  // Held from the load to the save, so two equips can't both start from the same old file and lose
  // one change. save_settings locks the same path again while this lock is held.
  files::PathLock lock(equip_file::path(data_dir, kFileName));
  WearSettings settings = load_settings(data_dir);
  if (!key) {
    if (auto it = find_key(settings.slots, slot); it != settings.slots.end()) settings.slots.erase(it);
  } else if (is_owned(*key)) {
    put(settings.slots, slot, *key);
  }
  return save_settings(data_dir, settings);
}

std::optional<std::string> slot_value(const fs::path& data_dir, std::string_view slot) {
  const WearSettings settings = load_settings(data_dir);
  auto it = find_key(settings.slots, slot);
  return it == settings.slots.end() ? std::nullopt : std::optional<std::string>(it->second);
}

// Folds a missing entry into 0, the value that WearSettings::set treats as unset.
std::int32_t color(const fs::path& data_dir, std::string_view key) {
  return WearSettings::color_of(load_settings(data_dir).colors, key).value_or(0);
}

void set_try_on(std::string_view slot, const std::optional<std::string>& key) {
  {
    TryOnState& state = try_on_state();
    std::lock_guard lock(state.mutex);
    if (!state.map) state.map.emplace();
    // An empty key is stored as an entry too, which keeps "this slot is tried on as bare" apart
    // from "this slot isn't being tried on".
    put(*state.map, slot, key);
  }
  // Sent after the inner scope has released the mutex, because a listener that calls try_on()
  // would otherwise lock it a second time on the same thread.
  changed().notify();
}

void clear_try_on() {
  bool had_entries = false;
  {
    TryOnState& state = try_on_state();
    std::lock_guard lock(state.mutex);
    had_entries = state.map && !state.map->empty();
    state.map.reset();
  }
  if (had_entries) changed().notify();
}

std::optional<TryOn> try_on() {
  TryOnState& state = try_on_state();
  std::lock_guard lock(state.mutex);
  // Returns a copy made under the lock, so the caller can read it while other threads change the
  // state.
  return state.map;
}

}  // namespace dori_core::data::wear
