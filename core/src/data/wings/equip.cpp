// The per-account wings file: the worn pair and each pair's look.

#include <cmath>
#include <limits>

#include "dori/core/data/equip_file.hpp"
#include "dori/core/data/json.hpp"
#include "dori/core/data/wings/wings.hpp"
#include "dori/core/env.hpp"
#include "dori/core/modinfo/modinfo.hpp"
#include "dori/core/settings/json_file.hpp"
#include "dori/guards.hpp"

namespace dori_core::data::wings {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "cosmetics-wings.json";
constexpr const char* kSaveFailed = "Couldn't save the wings settings";

Json read_file(const fs::path& data_dir) { return equip_file::read(data_dir, kFileName); }

// The fallback covers a missing entry value; a value that is present is narrowed to float without
// a range check.
float float_or(const Json& entry, std::string_view key, float fallback) {
  const auto value = catalog::number(entry, key);
  return value ? static_cast<float>(*value) : fallback;
}

// Narrowed to a float first, then held at the 32-bit ends; NaN gives 0.
std::int32_t color_of(const Json& entry) {
  const auto value = catalog::number(entry, "color");
  if (!value) return 0;
  const float f = static_cast<float>(*value);
  if (std::isnan(f)) return 0;
  // The largest 32-bit integer has no exact float form and 2147483647 rounds up to 2147483648, so
  // the upper test includes equality. The lower end is exact and needs only a strict test. Without
  // these bounds the cast below would be undefined. Narrowing first also means that 16777217 comes
  // out as 16777216.
  if (f >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
  if (f < -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(f);
}

// These names must match the ones look() reads, or a saved field would come back as its default.
Json look_object(const WingLook& look) {
  Json out = Json::object();
  out["scale"] = json::from_f32(look.scale);
  out["offsetY"] = json::from_f32(look.offset_y);
  out["offsetZ"] = json::from_f32(look.offset_z);
  out["spread"] = json::from_f32(look.spread);
  out["flapSpeed"] = json::from_f32(look.flap_speed);
  out["flapStrength"] = json::from_f32(look.flap_strength);
  out["color"] = look.color;
  return out;
}

}  // namespace

ChangeSignal& changed() {
  static ChangeSignal signal;
  return signal;
}

std::optional<std::string> equipped(const fs::path& data_dir) {
  const Json document = read_file(data_dir);
  auto it = document.find("wingsId");
  return it == document.end() ? std::nullopt : modinfo::value_to_text(*it);
}

dori::Status set_equipped(const Env& env, const std::optional<std::string>& wing_id) {
  dori::thread::note_blocking("wings::set_equipped", env.data_dir.native());
  // Only putting a pair on marks the locker; taking one off doesn't. The mark is made before the
  // update, so it happens even when the save then fails.
  if (wing_id) settings::mark_locker_show(env.data_dir, "wings");
  // Taking the wings off writes an explicit null under "wingsId" and keeps the member in the
  // document.
  auto saved = equip_file::update(
      env, kFileName, [&](Json& document) { document["wingsId"] = wing_id ? Json(*wing_id) : Json(nullptr); },
      kSaveFailed);
  if (saved) changed().notify();
  return saved;
}

WingLook look(const fs::path& data_dir, std::string_view wing_id) {
  const Json document = read_file(data_dir);
  const Json* entry = equip_file::find_entry(document, "perWing", wing_id);
  // A pair without an entry has the default look, which is why set_look need not store one. Within
  // an entry, each missing float keeps its own default from WingLook.
  if (!entry) return {};
  WingLook out;
  out.scale = float_or(*entry, "scale", out.scale);
  out.offset_y = float_or(*entry, "offsetY", out.offset_y);
  out.offset_z = float_or(*entry, "offsetZ", out.offset_z);
  out.spread = float_or(*entry, "spread", out.spread);
  out.flap_speed = float_or(*entry, "flapSpeed", out.flap_speed);
  out.flap_strength = float_or(*entry, "flapStrength", out.flap_strength);
  out.color = color_of(*entry);
  return out;
}

dori::Status set_look(const Env& env, std::string_view wing_id, const std::optional<WingLook>& look) {
  std::optional<Json> entry;
  // No look and a default look both pass an empty entry to update_entry, so resetting a pair and
  // setting it to defaults have the same effect.
  if (look && !look->is_default()) entry = look_object(*look);
  auto saved = equip_file::update_entry(env, kFileName, "perWing", wing_id, std::move(entry), kSaveFailed);
  if (saved) changed().notify();
  return saved;
}

// Takes the whole document and sends no notification itself, unlike set_equipped and set_look.
dori::Status save(const Env& env, const Json& document) {
  return equip_file::save(env, kFileName, document, kSaveFailed);
}

}  // namespace dori_core::data::wings
