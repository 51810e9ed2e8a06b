/*
 * Lists the kill effects on offer and keeps the player's choice, colours and volume in one JSON
 * file. The offers are built from catalog items together with the built-in table, while free
 * effects live in a table of their own and are not looked up in the backend. Readers load the file
 * afresh on each call. Setters change one member through the local update, which notifies the
 * shared change signal once the write has succeeded; save replaces the whole document and notifies
 * in the same way.
 */
#include "dori/core/data/kill_fx.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include "builtin_offers.hpp"
#include "data/offer_lists.hpp"
#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/data/equip_file.hpp"
#include "dori/core/data/json.hpp"
#include "dori/core/env.hpp"
#include "dori/core/network/backend.hpp"
#include "dori/core/settings/json_file.hpp"
#include "dori/guards.hpp"

namespace dori_core::data::kill_fx {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "cosmetics-killfx.json";
constexpr const char* kSaveFailed = "Couldn't save the kill effect settings";
// Upper end for volumes both read and written. NaN is turned into 1.0, the same value a file
// without a volume gives.
constexpr float kMaxVolume = 1.5f;

// Built once on first use and kept for the life of the program, so the reference stays valid. The
// ids are also what the settings file stores and what ownership is asked for, so renaming one cuts
// it off from saved choices, colours and purchases.
const std::vector<builtin_offers::Builtin>& builtins() {
  static const std::vector<builtin_offers::Builtin> list = {
    {"shatter", "Shatter", "Your victim bursts into glowing crystal shards that fly out, bounce and fade.", 0xe6f7ff, 0x5cc8ff},
    {"orbital", "Orbital Strike", "A target ring locks on, then a beam from the sky slams down and scorches the ground.", 0xf0fbff, 0xff4d3d},
    {"blackhole", "Black Hole", "A black hole opens where they fell, swallows everything around it and collapses with a bang.", 0xe2b8ff, 0x7a2bff},
    {"phoenix", "Phoenix", "A column of fire roars up and a phoenix bursts out of it, wings beating, soaring away in sparks.", 0xffe17a, 0xff4a1c},
    {"reaper", "Soul Reaper", "A scythe slashes twice and the soul is torn out of its chains, rising away.", 0xc8ffea, 0x1fcf8a},
    {"glitch", "Glitch", "The body breaks up into pixels that glitch and float away, with binary rain and scan lines.", 0x3ff0ff, 0xff3fd8},
    {"supernova", "Supernova", "A star collapses, then explodes - rays, shock shells and a glowing nebula.", 0xfff4d6, 0xff7a3d},
    {"frostbite", "Frostbite", "Ice spikes erupt around the body, freeze it in a crystal and shatter.", 0xf0faff, 0x5cb8ff},
    {"meteor", "Meteor", "A burning meteor streaks down and smashes a crater, throwing rocks and smoke.", 0xffd27a, 0xff4a1c},
    {"tornado", "Tornado", "A whirlwind spins up out of the ground, lifting debris, and blows apart.", 0xe4f2ff, 0x8fa8c8},
    {"grave", "R.I.P.", "A gravestone rises out of the ground among candles and flowers, and a bell tolls.", 0xd8dce6, 0x8c7cff},
    {"thunder", "Thunder God", "Three forked lightning bolts strike and arcs crawl over the ground.", 0xf4f8ff, 0x6f8cff},
    {"shadow", "Shadow", "Shadow tendrils burst out of the ground and drag them down into dark smoke, red eyes watching.", 0x2a1638, 0xff2a4a},
    {"katana", "Katana", "Three katana slashes cross in a flash and the body bursts into cherry blossoms.", 0xffffff, 0xff7fb3},
    {"jackpot", "Jackpot", "7-7-7 pops up and a fountain of coins rains down.", 0xfff1a8, 0xffb52e},
    {"voxelbreak", "Voxel Break", "Your victim breaks into chunky cubes that burst apart, bounce over the ground and blink out.", 0xdffff4, 0x25c7a0},
    {"lineclear", "Line Clear", "Three block pieces drop into place where they fell, the rows flash and clear one by one.", 0x35d6f2, 0xa85cf0},
    {"cuberocket", "Block Rocket", "A cube ducks, shoots up on a dotted trail and bursts into a square of cubes.", 0xffe86b, 0xff4fa0},
    {"gg", "GG", "A blocky GG spins up out of the ground, swings to a stop and comes apart square by square.", 0xfff27a, 0xffa21f},
    {"vortex", "Cube Vortex", "Their cubes are pulled in a spiral into one spinning cube, which squeezes tight and pops into eight.", 0xd7b8ff, 0x6a35e8},
  };
  return list;
}

// Being listed here is enough to count as owned, and these names are tried before the offers when
// a name is shown.
constexpr std::pair<std::string_view, const char*> kFree[] = {
    {"free_lightning", "Lightning Strike"}, {"free_burst", "Color Burst"},     {"free_soul", "Soul Implosion"},
    {"free_totem", "Totem Shatter"},        {"free_firework", "Firework Salute"}, {"free_void", "Void Pull"},
    {"free_surge", "Electric Surge"},       {"free_confetti", "Confetti Rain"},
};

// Held within 0 to 1.5; NaN counts as no volume.
float held_volume(float value) { return std::isnan(value) ? 1.0f : std::clamp(value, 0.0f, kMaxVolume); }

// The low 32 bits of the member read as an integer.
std::optional<std::uint32_t> low_bits(const Json& object, std::string_view key) {
  // A missing member, a value that is no number and a parent that is no object all give nullopt,
  // leaving the default to the caller.
  if (!object.is_object()) return std::nullopt;
  auto it = object.find(key);
  if (it == object.end()) return std::nullopt;
  auto value = json::as_i64(*it);
  if (!value) return std::nullopt;
  // Keeps the value modulo 2^32, so a colour reads the same whether stored signed or unsigned:
  // -65536 and 4294901760 both give 0xFFFF0000.
  return static_cast<std::uint32_t>(*value);
}

dori::Status update(const Env& env, const std::function<void(Json&)>& change) {
  auto saved = equip_file::update(env, kFileName, change, kSaveFailed);
  // Notified only after a successful write, and after equip_file::update has returned, so
  // listeners that read the file find the new state and do not run inside its lock.
  if (saved) changed().notify();
  return saved;
}

}  // namespace

// One signal for the whole process, created on first call, so it is ready however early a listener
// asks for it.
ChangeSignal& changed() {
  static ChangeSignal signal;
  return signal;
}

// The list is put together anew on each call. The "killfx_" prefix is the one is_owned puts before
// an effect id, so the two must stay the same.
std::vector<KillEffect> all(const Env& env) {
  return builtin_offers::list<KillEffect>(catalog::items_of_type(env, "killfx"), "killfx_", builtins(), 0.3f, 0.7f,
                                          1800);
}

// Builds the full list for a single lookup; code that needs many effects does better to call all
// once.
std::optional<KillEffect> find(const Env& env, std::string_view effect_id) {
  return offer_lists::find(all(env), effect_id);
}

std::vector<KillEffect> in_store(const Env& env) {
  return offer_lists::in_store(all(env));
}

// Knows only the built-in table: free effects and ids found only in the catalog give nullopt.
std::optional<std::pair<std::uint32_t, std::uint32_t>> builtin_colors(std::string_view effect_id) {
  for (const auto& b : builtins()) {
    if (effect_id == b.id) return std::pair(b.main, b.second);
  }
  return std::nullopt;
}

std::optional<std::string> free_effect_name(std::string_view effect_id) {
  for (const auto& [id, name] : kFree) {
    if (id == effect_id) return std::string(name);
  }
  return std::nullopt;
}

// Tries the free names, then the offers, and falls back to the id itself, so a saved effect that
// is no longer offered still shows something. "free_soul" gives "Soul Implosion" without building
// the offer list.
std::string display_name(const Env& env, const std::optional<std::string>& effect_id) {
  if (!effect_id) return "None";
  if (auto name = free_effect_name(*effect_id)) return *name;
  if (auto effect = find(env, *effect_id)) return effect->name;
  return *effect_id;
}

// Free effects are answered without the backend; for others "shatter" is asked for as
// "killfx_shatter".
bool is_owned(std::string_view effect_id) {
  if (free_effect_name(effect_id)) return true;
  return network::backend()->is_owned("killfx_" + std::string(effect_id));
}

std::optional<std::string> equipped(const fs::path& data_dir) {
  return catalog::text(equip_file::read(data_dir, kFileName), "effectId");
}

dori::Status set_equipped(const Env& env, const std::optional<std::string>& effect_id) {
  dori::thread::note_blocking("kill_fx::set_equipped", env.data_dir.native());
  // Done before the save and only when an effect is chosen; clearing the choice leaves the locker
  // setting alone.
  if (effect_id) settings::mark_locker_show(env.data_dir, "killfx");
  // Null stands for no effect, and as null members are dropped on writing, the file then has no
  // "effectId" at all.
  return update(env, [&](Json& document) { document["effectId"] = effect_id ? Json(*effect_id) : Json(nullptr); });
}

// 0 means no colour of its own is stored, which is also the answer for a missing or malformed
// entry.
std::uint32_t colors(const fs::path& data_dir, std::string_view effect_id) {
  const Json document = equip_file::read(data_dir, kFileName);
  auto per_effect = document.find("colors");
  if (per_effect == document.end()) return 0;
  return low_bits(*per_effect, effect_id).value_or(0);
}

std::int32_t free_color(const fs::path& data_dir) {
  const auto value = low_bits(equip_file::read(data_dir, kFileName), "freeColor");
  // Turns the low 32 bits back into the signed form set_free_color stores. The default applies
  // only when no number can be read; a stored 0 is returned as 0.
  return value ? static_cast<std::int32_t>(*value) : kDefaultFreeColor;
}

dori::Status set_color(const Env& env, std::string_view effect_id, std::uint32_t code) {
  dori::thread::note_blocking("kill_fx::set_color", env.data_dir.native());
  return update(env, [&](Json& document) {
    // Starts from the stored colours so those of other effects survive; a "colors" member of
    // another type is replaced by a fresh object.
    Json colors = document.contains("colors") && document["colors"].is_object() ? document["colors"] : Json::object();
    // Code 0 removes the entry instead of storing it, matching colors, which reads a missing entry
    // as 0.
    if (code == 0) {
      colors.erase(std::string(effect_id));
    } else {
      colors[std::string(effect_id)] = code;
    }
    document["colors"] = std::move(colors);
  });
}

dori::Status set_free_color(const Env& env, std::int32_t argb) {
  dori::thread::note_blocking("kill_fx::set_free_color", env.data_dir.native());
  return update(env, [&](Json& document) { document["freeColor"] = argb; });
}

// The range is applied on reading too, so a hand-edited 5 plays as 1.5 and a negative value as 0.
float volume(const fs::path& data_dir) {
  const auto value = catalog::number(equip_file::read(data_dir, kFileName), "volume");
  return value ? held_volume(static_cast<float>(*value)) : 1.0f;
}

dori::Status set_volume(const Env& env, float volume) {
  // Holding the value first also makes it finite: infinity becomes 1.5, so from_f32 writes a
  // number and never null.
  const float kept = held_volume(volume);
  return update(env, [&](Json& document) { document["volume"] = json::from_f32(kept); });
}

// Replaces the whole file with `document`, merging nothing, so members the caller leaves out are
// lost. The setters above keep the other members by reading the file first.
dori::Status save(const Env& env, const Json& document) {
  auto saved = equip_file::save(env, kFileName, document, kSaveFailed);
  if (saved) changed().notify();
  return saved;
}

}  // namespace dori_core::data::kill_fx
