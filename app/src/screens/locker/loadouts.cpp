/*
 * Keeps the saved looks in one JSON list and the active look's name in a small text file per
 * account. A list is read whole or not at all, and saving first sets an unusable file aside.
 * Loadout::capture collects the current outfit from the cosmetic stores; wear_into_stores puts a
 * look back, clearing the active name first and setting it again only when no step failed.
 * sync_active later copies outfit changes into the active look. Queued syncs run on the single
 * looks thread, while a mutex guards the skin override and the cached name, which other threads
 * use too.
 */
#include "dori/launcher/screens/locker/loadouts.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <system_error>
#include <utility>

#include "dori/core/data/cape_library/library.hpp"
#include "dori/core/data/kill_fx.hpp"
#include "dori/core/data/name_style.hpp"
#include "dori/core/data/pets.hpp"
#include "dori/core/data/shields.hpp"
#include "dori/core/data/wear.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/gson.hpp"
#include "dori/core/log.hpp"
#include "dori/core/network/backend.hpp"
#include "dori/core/record_io.hpp"
#include "dori/core/settings/json_file.hpp"
#include "dori/immortal.hpp"
#include "dori/thread.hpp"
#include "dori/unicode_space.hpp"

namespace dori_launcher::screens::locker::loadouts {
namespace {

namespace fs = std::filesystem;
namespace data = dori_core::data;
using dori_core::Json;
using dori_core::record_io::read_field;

constexpr const char* kActiveFile = "loadout-active.txt";
// Both names the worker pool and is what on_looks_thread() compares with, so the two must keep
// using this one constant.
constexpr std::string_view kLooksThread = "dori-looks";
// The largest saved looks file read, and the most looks it may hold: two
// thousand looks dressed in every slot fit; their values stay within a few
// MB however the file is made.
constexpr std::size_t kLooksFileLimit = std::size_t{2} << 20;
// A longer list is refused as a whole, not cut short.
constexpr std::size_t kMostLooks = 5000;
// The worn look's name.
constexpr std::size_t kActiveFileLimit = 64 << 10;

// The active name with the account and file stamp it was read under; it holds only while both
// still match. An absent stamp is a valid key too: it records that there was no file to stat.
struct ActiveCache {
  std::optional<std::string> account;
  std::optional<Stamp> stamp;
  std::string name;
};

// What the saved looks remember between calls: the looks thread captures
// and syncs, the UI thread matches and sets the skin being put on.
struct LocalState {
  // While set, equipped_skin() reports this id in place of the one in the skin library.
  std::optional<std::string> skin_override;
  std::optional<ActiveCache> active_cache;
};
std::mutex g_local_mutex;
dori::Immortal<LocalState> g_local;

// Runs `f` with the state locked. The mutex is not recursive, so `f` must not call anything that
// comes back here, such as equipped_skin() or active_name(). The result is returned by value, so
// no reference to the guarded state gets out that way.
template <class F>
auto with_local(F&& f) {
  const std::lock_guard hold(g_local_mutex);
  return f(*g_local);
}

// A sync waits on the looks thread; later notices ride on it.
std::atomic<bool> g_sync_queued{false};

// ---- reading -------------------------------------------------------------

bool read_float(const Json& v, float& out) {
  double d = 0;
  if (!read_field(v, d)) return false;
  out = static_cast<float>(d);
  return true;
}

// One value of the wrong type fails the whole map. Entries read before it are already in `out`,
// which does no harm because read_optional drops the value on failure.
template <class V>
bool read_map(const Json& v, std::map<std::string, V>& out) {
  if (!v.is_object()) return false;
  for (auto it = v.begin(); it != v.end(); ++it) {
    V value{};
    if (!read_field(it.value(), value)) return false;
    out[it.key()] = std::move(value);
  }
  return true;
}

// Members that are absent end as 0, not as a default look: {"scale": 1.5} gives scale 1.5 and zero
// for the rest. A member that is present but of the wrong type fails the look.
bool read_wing_look(const Json& v, data::wings::WingLook& out) {
  if (!v.is_object()) return false;
  out = {0, 0, 0, 0, 0, 0, 0};
  struct Member {
    const char* key;
    float data::wings::WingLook::*field;
  };
  static constexpr Member kMembers[] = {{"scale", &data::wings::WingLook::scale},
                                        {"offsetY", &data::wings::WingLook::offset_y},
                                        {"offsetZ", &data::wings::WingLook::offset_z},
                                        {"spread", &data::wings::WingLook::spread},
                                        {"flapSpeed", &data::wings::WingLook::flap_speed},
                                        {"flapStrength", &data::wings::WingLook::flap_strength}};
  for (const Member& m : kMembers)
    if (v.contains(m.key) && !read_float(v[m.key], out.*m.field)) return false;
  return !v.contains("color") || read_field(v["color"], out.color);
}

// Unlike the wings, an aura starts from 1, 1, 1 and colour 0, so a missing size, speed or density
// reads as 1.
bool read_aura_look(const Json& v, data::auras::AuraLook& out) {
  if (!v.is_object()) return false;
  out = {1, 1, 1, 0};
  for (auto [key, field] : {std::pair{"size", &data::auras::AuraLook::size},
                            std::pair{"speed", &data::auras::AuraLook::speed},
                            std::pair{"density", &data::auras::AuraLook::density}})
    if (v.contains(key) && !read_float(v[key], out.*field)) return false;
  return !v.contains("color") || read_field(v["color"], out.color);
}

// An absent key succeeds and leaves `out` empty; a present key that does not read fails. The value
// is moved into `out` only after a full read, so a half-read one never lands there.
template <class T, class Read>
bool read_optional(const Json& object, const char* key, std::optional<T>& out, Read&& read) {
  if (!object.contains(key)) return true;
  T value{};
  if (!read(object[key], value)) return false;
  out = std::move(value);
  return true;
}

// Stops at the first member that does not read, which makes parse_list refuse the whole file. The
// keys must stay the same as those look_json writes.
bool read_look(const Json& v, Loadout& out) {
  if (!v.is_object()) return false;
  const auto field = [](const Json& j, auto& o) { return read_field(j, o); };
  const auto text_map = [](const Json& j, TextMap& o) { return read_map(j, o); };
  const auto number_map = [](const Json& j, NumberMap& o) { return read_map(j, o); };
  return read_optional(v, "name", out.name, field) && read_optional(v, "cape", out.cape, field) &&
         read_optional(v, "wings", out.wings, field) && read_optional(v, "aura", out.aura, field) &&
         read_optional(v, "wingsSettings", out.wings_settings, read_wing_look) &&
         read_optional(v, "auraSettings", out.aura_settings, read_aura_look) &&
         read_optional(v, "nameStyle", out.name_style, field) &&
         read_optional(v, "nameStyleOn", out.name_style_on, field) && read_optional(v, "wear", out.wear, text_map) &&
         read_optional(v, "wearColors", out.wear_colors, number_map) &&
         read_optional(v, "wearOffsets", out.wear_offsets, number_map) &&
         read_optional(v, "wearDepths", out.wear_depths, number_map) &&
         read_optional(v, "killFx", out.kill_fx, field) && read_optional(v, "skin", out.skin, field) &&
         read_optional(v, "extras", out.extras, text_map);
}

// All or nothing: a single bad look makes the list unreadable. Leaving out just that look would
// let the next save write the shorter list over the file and lose it.
std::optional<std::vector<Loadout>> parse_list(std::string_view text) {
  Json v;
  if (!dori_core::gson::parse_strict(text, v)) return std::nullopt;
  // Done before any look is read, so a member set to null counts as absent instead of failing as
  // the wrong type.
  dori_core::record_io::drop_null_members(v);
  if (!v.is_array() || v.size() > kMostLooks) return std::nullopt;
  std::vector<Loadout> out;
  out.reserve(v.size());
  for (const Json& e : v) {
    Loadout look;
    if (!read_look(e, look)) return std::nullopt;
    out.push_back(std::move(look));
  }
  return out;
}

// ---- writing -------------------------------------------------------------

template <class V>
Json map_json(const std::map<std::string, V>& map) {
  Json out = Json::object();
  for (const auto& [k, value] : map) out[k] = value;
  return out;
}

Json float_json(float f) { return dori_core::gson::float_value(f); }

// Writes a member only when it has a value. An empty string or an empty map is still written,
// because wearing a look treats it differently from an absent one: an empty "wear" takes the
// bodywear off, while a missing "wear" leaves it as it is.
Json look_json(const Loadout& l) {
  Json o = Json::object();
  const auto put = [&o](const char* key, const auto& value) {
    if (value) o[key] = *value;
  };
  put("name", l.name);
  put("cape", l.cape);
  put("wings", l.wings);
  put("aura", l.aura);
  // These keys are the ones read_wing_look looks for. A key renamed on one side only would read
  // back as 0.
  if (const auto& w = l.wings_settings) {
    o["wingsSettings"] = {{"scale", float_json(w->scale)},           {"offsetY", float_json(w->offset_y)},
                          {"offsetZ", float_json(w->offset_z)},      {"spread", float_json(w->spread)},
                          {"flapSpeed", float_json(w->flap_speed)},  {"flapStrength", float_json(w->flap_strength)},
                          {"color", w->color}};
  }
  if (const auto& a = l.aura_settings) {
    o["auraSettings"] = {{"size", float_json(a->size)},
                         {"speed", float_json(a->speed)},
                         {"density", float_json(a->density)},
                         {"color", a->color}};
  }
  put("nameStyle", l.name_style);
  put("nameStyleOn", l.name_style_on);
  const auto put_map = [&o](const char* key, const auto& map) {
    if (map) o[key] = map_json(*map);
  };
  put_map("wear", l.wear);
  put_map("wearColors", l.wear_colors);
  put_map("wearOffsets", l.wear_offsets);
  put_map("wearDepths", l.wear_depths);
  put("killFx", l.kill_fx);
  put("skin", l.skin);
  put_map("extras", l.extras);
  return o;
}

Json list_json(const std::vector<Loadout>& looks) {
  Json out = Json::array();
  for (const Loadout& l : looks) out.push_back(look_json(l));
  return out;
}

bool same_float(float a, float b) { return a == b; }  // NaN equals nothing

bool same_wing_look(const data::wings::WingLook& a, const data::wings::WingLook& b) {
  return same_float(a.scale, b.scale) && same_float(a.offset_y, b.offset_y) && same_float(a.offset_z, b.offset_z) &&
         same_float(a.spread, b.spread) && same_float(a.flap_speed, b.flap_speed) &&
         same_float(a.flap_strength, b.flap_strength) && a.color == b.color;
}

// Two absent values are equal and an absent one never equals a present one; `eq` runs only when
// both are there.
template <class T, class Eq>
bool same_optional(const std::optional<T>& a, const std::optional<T>& b, Eq&& eq) {
  if (a.has_value() != b.has_value()) return false;
  return !a || eq(*a, *b);
}

// The path depends on the account, while the looks list from path() is one file for the whole data
// folder. Accounts can therefore share looks and still have different active ones.
fs::path active_path(const fs::path& data_dir) {
  return dori_core::settings::account_config_path(data_dir, kActiveFile);
}

// A file that is missing, too large or otherwise unreadable gives an empty name, which the callers
// take as no active look.
std::string read_active(const fs::path& data_dir) {
  auto bytes = dori_core::folder_io::read_regular(AT_FDCWD, active_path(data_dir), kActiveFileLimit);
  if (!bytes) return {};
  return std::string(dori::unicode_space::trim(*bytes));
}

template <class Map>
std::optional<std::int32_t> entry(const std::optional<Map>& map, const std::string& key) {
  if (!map) return std::nullopt;
  auto it = map->find(key);
  if (it == map->end()) return std::nullopt;
  return it->second;
}

// The colour a worn item may keep: a preset hue 1..360 or a custom colour
// (bits 24..30 equal to 0000001); anything else is none.
std::int32_t wear_color(std::int32_t c) {
  // Negative values fail both tests and give 0. For example 200 is kept as a hue, 400 gives 0
  // because its bits 24 to 30 are all clear, and 0x01FF8800 is kept as a custom colour.
  if (c >= 1 && c <= 360) return c;
  if (c >= 361 && ((static_cast<std::uint32_t>(c) >> 24) & 0x7F) == 1) return c;
  return 0;
}

// Whether the account may wear the cloak: one of its wearable cloaks, or
// another bundle of the same catalogue cape.
bool wearable_cloak(const dori_core::Env& env, const std::string& id) {
  // The full library is searched first because the cloak's catalogue id is needed for the second
  // way to match. An id that is not in the library is refused at once.
  const std::vector<data::cape_library::LibraryCape> all = data::cape_library::list(env);
  const auto cape = std::find_if(all.begin(), all.end(), [&](const auto& c) { return c.id == id; });
  if (cape == all.end()) return false;
  // May be absent. The check on `source` below then leaves only the match by id, so two cloaks
  // that both lack a catalogue id are not taken for the same cape.
  const std::optional<std::string> source = data::cape_library::source_item_id(*cape);
  for (const auto& w : data::cape_library::wearable(env))
    if (w.id == id || (source && data::cape_library::source_item_id(w) == source)) return true;
  return false;
}

// Clamps a setting read from the file. NaN and infinity become 1 before the clamp, since
// std::clamp would pass NaN through. With the range 0.5 to 1.6, 3.0 gives 1.6 and infinity gives
// 1.
float held(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : 1.0f; }

}  // namespace

// Compares every saved member, the name included. sync_active uses it to skip a needless write,
// and the looks card to see whether its chips must be built again.
bool same_look(const Loadout& a, const Loadout& b) {
  const auto eq = [](const auto& x, const auto& y) { return x == y; };
  const auto aura_eq = [](const data::auras::AuraLook& x, const data::auras::AuraLook& y) {
    return same_float(x.size, y.size) && same_float(x.speed, y.speed) && same_float(x.density, y.density) &&
           x.color == y.color;
  };
  return same_optional(a.name, b.name, eq) && same_optional(a.cape, b.cape, eq) &&
         same_optional(a.wings, b.wings, eq) && same_optional(a.aura, b.aura, eq) &&
         same_optional(a.wings_settings, b.wings_settings, same_wing_look) &&
         same_optional(a.aura_settings, b.aura_settings, aura_eq) && same_optional(a.name_style, b.name_style, eq) &&
         same_optional(a.name_style_on, b.name_style_on, eq) && same_optional(a.wear, b.wear, eq) &&
         same_optional(a.wear_colors, b.wear_colors, eq) && same_optional(a.wear_offsets, b.wear_offsets, eq) &&
         same_optional(a.wear_depths, b.wear_depths, eq) && same_optional(a.kill_fx, b.kill_fx, eq) &&
         same_optional(a.skin, b.skin, eq) && same_optional(a.extras, b.extras, eq);
}

std::string file_text(const std::vector<Loadout>& looks) { return dori_core::gson::to_file_text(list_json(looks)); }

// Gives an empty list both for an empty file list and for text that does not parse; readable()
// tells the two apart.
std::vector<Loadout> parse(std::string_view text) { return parse_list(text).value_or(std::vector<Loadout>{}); }

bool readable(std::string_view text) { return parse_list(text).has_value(); }

fs::path path(const fs::path& data_dir) { return data_dir / "config" / "loadouts.json"; }

// A missing file is an ordinary empty list. Any other failure, such as a file over the size limit
// or a bad look in it, gives nothing, so the caller can tell it from having no looks.
std::optional<std::vector<Loadout>> read_list(const fs::path& data_dir) {
  auto bytes = dori_core::folder_io::read_regular(AT_FDCWD, path(data_dir), kLooksFileLimit);
  if (!bytes) {
    if (bytes.error().code == std::errc::no_such_file_or_directory) return std::vector<Loadout>{};
    return std::nullopt;
  }
  return parse_list(*bytes);
}

std::vector<Loadout> load(const fs::path& data_dir) { return read_list(data_dir).value_or(std::vector<Loadout>{}); }

dori::Status save(const fs::path& data_dir, const std::vector<Loadout>& looks) {
  const fs::path file = path(data_dir);
  // Reading gave an empty list for a file that does not read; writing that
  // over it would lose every look it held, so it is kept beside, under a
  // name of its own each time.
  dori::Status written = dori_core::files::set_aside_if_unusable(
      file, [](const std::string& bytes) { return readable(bytes); }, kLooksFileLimit);
  // Written only when the step above succeeded. If the unusable file could not be set aside, it
  // stays in place and the save fails.
  if (written) written = dori_core::gson::write_json_file(file, list_json(looks));
  if (!written) return written.error().wrap("Couldn't save your looks");
  return dori::ok();
}

// Modification time to the nanosecond plus size, used to notice that the name file changed without
// reading it. Gives nothing when the file cannot be examined.
std::optional<Stamp> active_stamp(const fs::path& data_dir) {
  struct stat st {};
  if (::stat(active_path(data_dir).c_str(), &st) != 0) return std::nullopt;
  return Stamp{static_cast<std::int64_t>(st.st_mtim.tv_sec), static_cast<std::int64_t>(st.st_mtim.tv_nsec),
               static_cast<std::uintmax_t>(st.st_size)};
}

// An empty name means that no look is active. If the write fails, the cache is left as it was.
dori::Status set_active(const fs::path& data_dir, const std::string& name) {
  if (auto written = dori_core::files::write_atomic(active_path(data_dir), name); !written) return written.error();
  // The stamp is taken after the write so that it describes the new file; an earlier one would
  // make the next active_name() miss the cache.
  ActiveCache cache{dori_core::settings::active_account(), active_stamp(data_dir), name};
  with_local([&](LocalState& l) { l.active_cache = std::move(cache); });
  return dori::ok();
}

// Costs one stat while the cache holds, and reads the file only after a change of account or
// stamp. The read happens outside the lock.
std::string active_name(const fs::path& data_dir) {
  const std::optional<std::string> account = dori_core::settings::active_account();
  // Taken before the file is read. If another write lands between the two, the name is cached
  // under the old stamp, so the next call sees a mismatch and reads again.
  const std::optional<Stamp> stamp = active_stamp(data_dir);
  std::optional<std::string> known = with_local([&](const LocalState& l) -> std::optional<std::string> {
    const auto& cache = l.active_cache;
    if (cache && cache->account == account && cache->stamp == stamp) return cache->name;
    return std::nullopt;
  });
  if (known) return *known;
  std::string name = read_active(data_dir);
  with_local([&](LocalState& l) { l.active_cache = ActiveCache{account, stamp, name}; });
  return name;
}

// Slots with nothing in them are left out, so an empty map means no bodywear at all.
TextMap current_wear(const fs::path& data_dir) {
  TextMap out;
  for (std::string_view slot : data::wear::kSlots)
    if (auto item = data::wear::slot_value(data_dir, slot)) out[std::string(slot)] = *item;
  return out;
}

// The override wins, so a look captured or matched while its skin is still being put on already
// counts that skin as worn.
std::optional<std::string> equipped_skin(const fs::path& data_dir) {
  if (auto skin = with_local([](const LocalState& l) { return l.skin_override; })) return skin;
  return data::skin_library::equipped_id(data_dir);
}

// Passing nothing clears the override, and the skin library's own id counts again.
void set_skin_override(const std::optional<std::string>& skin) {
  with_local([&](LocalState& l) { l.skin_override = skin; });
}

// Builds a look from what the stores hold now. Wings and aura settings are taken only for a worn
// item. The kill effect, pet and shield are stored as empty strings when none is worn, so that
// wearing the look later takes them off and does not skip them.
Loadout Loadout::capture(const dori_core::Env& env, const std::string& name) {
  const fs::path& dir = env.data_dir;
  Loadout l;
  l.name = name;
  l.cape = data::cape_library::equipped(dir);
  l.wings = data::wings::equipped(dir);
  l.aura = data::auras::equipped(dir);
  if (l.wings) l.wings_settings = data::wings::look(dir, *l.wings);
  if (l.aura) l.aura_settings = data::auras::look(dir, *l.aura);
  l.name_style = dori_core::shared::name_style::to_text(data::name_style::style(dir));
  l.name_style_on = data::name_style::enabled(dir);
  l.wear = current_wear(dir);
  const data::wear::WearSettings settings = data::wear::load_settings(dir);
  l.wear_colors.emplace();
  l.wear_offsets.emplace();
  l.wear_depths.emplace();
  for (const auto& [slot, item] : *l.wear) {
    // Colours, offsets and depths are read the same way, keyed by item and not by slot. Zeros are
    // left out: an offset of -3 is stored, an offset of 0 is not, and wear_into_stores reads the
    // missing entry as 0 again.
    for (auto [from, into] : {std::pair{&settings.colors, &*l.wear_colors}, std::pair{&settings.offsets, &*l.wear_offsets},
                              std::pair{&settings.depths, &*l.wear_depths}}) {
      auto v = data::wear::WearSettings::color_of(*from, item);
      if (v && *v != 0) (*into)[item] = *v;
    }
  }
  l.kill_fx = data::kill_fx::equipped(dir).value_or("");
  l.skin = equipped_skin(dir);
  l.extras = TextMap{{"pet", data::pets::equipped(dir).value_or("")},
                     {"shield", data::shields::equipped(dir).value_or("")}};
  return l;
}

// Writes each part of the look into its own store and returns the first failure, if any, with the
// skin to upload. It does not upload anything itself: the caller does that. wear_look runs it on
// the equip files' writer thread so that its writes do not mix with the Store's.
WearOutcome wear_into_stores(const dori_core::Env& env, const Loadout& look) {
  const fs::path& dir = env.data_dir;
  WearOutcome out;
  // Every step goes on after a failed one; the first failure is told.
  const auto step = [&out](const dori::Status& done) {
    if (!done && !out.failure) out.failure = done.error();
  };
  // The file is shared by the machine's accounts: an item this one does not
  // own stays as it is.
  const auto backend = dori_core::network::backend();
  // Ownership is compared only once the wallet is known, and not for an owner account; otherwise
  // each item passes.
  const bool check = backend->wallet_known() && !backend->is_owner();
  // An absent or empty id passes, since taking an item off needs no ownership. "cape" and
  // "killfx_" have checks of their own; for the others the prefix and id are joined, so "pet_" and
  // "fox" ask for "pet_fox".
  const auto allowed = [&](std::string_view prefix, const std::optional<std::string>& id) {
    if (!check || !id || id->empty()) return true;
    if (prefix == "cape") return wearable_cloak(env, *id);
    if (prefix == "killfx_") return data::kill_fx::is_owned(*id);
    return backend->is_owned(std::string(prefix) + *id);
  };
  // Cleared before any store changes, so a sync cannot write a half-changed outfit into the look
  // that was active until now.
  step(set_active(dir, ""));
  // A look without a cape passes too, and the call below then takes the worn cape off. Wings and
  // aura work the same way.
  if (allowed("cape", look.cape)) {
    if (look.cape) dori_core::settings::mark_locker_show(dir, std::string("cape"));
    step(data::cape_library::set_equipped(env, look.cape));
  }
  if (allowed("wings_", look.wings)) step(data::wings::set_equipped(env, look.wings));
  if (allowed("aura_", look.aura)) step(data::auras::set_equipped(env, look.aura));
  if (look.wings && look.wings_settings && allowed("wings_", look.wings))
    step(data::wings::set_look(env, *look.wings, look.wings_settings));
  if (look.aura && look.aura_settings && allowed("aura_", look.aura)) {
    data::auras::AuraLook a = *look.aura_settings;
    a.size = held(a.size, 0.5f, 1.6f);
    a.speed = held(a.speed, 0.25f, 2.5f);
    a.density = held(a.density, 0.25f, 2.0f);
    // With the custom flag the low 25 bits are kept. Without it only the presets 0 to 10 are
    // valid: 7 stays 7, while 11 and negative values become 0.
    a.color = (a.color & data::auras::kCustomColor) ? (a.color & 0x1FFFFFF) : (a.color >= 0 && a.color < 11 ? a.color : 0);
    step(data::auras::save_look(env, *look.aura, a));
  }
  if (look.name_style_on) {
    // If the saved style is missing or does not parse, the current style is written back and only
    // the on or off switch changes.
    auto style = look.name_style ? dori_core::shared::name_style::parse(*look.name_style) : std::nullopt;
    step(data::name_style::save(dir, style.value_or(data::name_style::style(dir)), *look.name_style_on));
  }
  if (look.wear) {
    data::wear::clear_try_on();
    for (std::string_view slot : data::wear::kSlots) {
      // An empty map removes the slot's entry from the settings. A map that has other slots but
      // not this one calls equip with nothing instead.
      if (look.wear->empty()) {
        data::wear::WearSettings s = data::wear::load_settings(dir);
        std::erase_if(s.slots, [&](const auto& e) { return e.first == slot; });
        step(data::wear::save_settings(dir, s));
        continue;
      }
      auto found = look.wear->find(std::string(slot));
      if (found == look.wear->end()) {
        step(data::wear::equip(dir, slot, std::nullopt));
        continue;
      }
      const std::string& item = found->second;
      data::wear::WearSettings s = data::wear::load_settings(dir);
      // A missing colour is set as 0, so a colour the item kept from another look does not stay on
      // it. Offsets and depths below do the same and are held within -8 to 8, so 12 becomes 8.
      data::wear::WearSettings::set(s.colors, item, wear_color(entry(look.wear_colors, item).value_or(0)));
      step(data::wear::save_settings(dir, s));
      // Loaded again after the save, so the second write builds on what the store now holds.
      s = data::wear::load_settings(dir);
      data::wear::WearSettings::set(s.offsets, item, std::clamp(entry(look.wear_offsets, item).value_or(0), -8, 8));
      data::wear::WearSettings::set(s.depths, item, std::clamp(entry(look.wear_depths, item).value_or(0), -8, 8));
      step(data::wear::save_settings(dir, s));
      // Put on last, once its colour, offset and depth have been written.
      step(data::wear::equip(dir, slot, item));
    }
  }
  // Looks store "none" as an empty string, while the stores take it as an absent id.
  const auto none_if_empty = [](const std::string& id) {
    return id.empty() ? std::nullopt : std::optional<std::string>(id);
  };
  if (look.kill_fx && allowed("killfx_", look.kill_fx))
    step(data::kill_fx::set_equipped(env, none_if_empty(*look.kill_fx)));
  if (look.extras) {
    // A look without the "pet" key leaves the worn pet alone; one with an empty value takes it
    // off. The shield follows the same rule.
    if (auto pet = look.extras->find("pet"); pet != look.extras->end() && allowed("pet_", pet->second))
      step(data::pets::set_equipped(dir, none_if_empty(pet->second)));
    if (auto shield = look.extras->find("shield"); shield != look.extras->end() && allowed("shield_", shield->second))
      step(data::shields::set_equipped(env, none_if_empty(shield->second)));
  }
  // Compared with the library's own id and not with equipped_skin(), so an override does not count
  // as already worn. A skin no longer in the library leaves `upload` empty and is not reported as
  // a failure.
  if (look.skin && data::skin_library::equipped_id(dir) != look.skin) {
    for (const auto& skin : data::skin_library::skins(dir)) {
      if (skin.id == look.skin) {
        out.upload = skin;
        break;
      }
    }
  }
  // A look worn only in part is not made active: the sync would write the
  // mixed outfit into it.
  if (!out.failure) step(set_active(dir, look.name.value_or("")));
  return out;
}

// Does nothing when no look is active, when the active one is no longer in the list, or when it
// already matches the outfit. An unreadable list loads as empty and so ends here without a write.
void sync_active(const dori_core::Env& env) {
  const std::string name = active_name(env.data_dir);
  if (name.empty()) return;
  std::vector<Loadout> looks = load(env.data_dir);
  auto it = std::find_if(looks.begin(), looks.end(), [&](const Loadout& l) { return l.name == name; });
  if (it == looks.end()) return;
  Loadout now = Loadout::capture(env, name);
  if (same_look(*it, now)) return;
  *it = std::move(now);
  (void)save(env.data_dir, looks);
}

// One worker, so its tasks run one after another and a load, change and save of the list is not
// interleaved with another task's.
widgets::WorkerPool& looks_thread() {
  static widgets::WorkerPool thread(std::string(kLooksThread), 1);
  return thread;
}

bool on_looks_thread() { return dori::thread::current_name() == kLooksThread; }

// Many changes in a row give one sync. While one is waiting, later calls return at once, because
// that sync captures the outfit when it runs and so includes their changes. It uses the `env` of
// the call that queued it.
void queue_sync(const dori_core::Env& env) {
  if (g_sync_queued.exchange(true)) return;
  looks_thread().submit([env] {
    // Cleared before the sync starts, so a change made while it runs queues another one. Cleared
    // afterwards, such a change could be missed.
    g_sync_queued = false;
    sync_active(env);
  });
}

// Drops the skin override and the cached name together; the files are not touched, so the next
// active_name() reads the name again.
void reset_local_state() {
  with_local([](LocalState& l) { l = {}; });
}

}  // namespace dori_launcher::screens::locker::loadouts
