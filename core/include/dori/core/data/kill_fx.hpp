#pragma once
// Kill effects: the 20 built-in effects for sale with the catalogue's texts,
// prices and store flags, the eight free ones every player has, and the
// per-account cosmetics-killfx.json with the equipped effect, the colour
// choice per effect, the free effects' colour and the volume. Small files
// only; any thread.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dori/core/data/change_signal.hpp"
#include "dori/core/json.hpp"
#include "dori/result.hpp"

namespace dori_core {
struct Env;
}

namespace dori_core::data::kill_fx {

struct KillEffect {
  std::string id;
  std::string name;
  std::string description;
  std::string accent;
  std::uint32_t price = 1800;
  bool in_store = false;
  bool operator==(const KillEffect&) const = default;
};

// The free effects' colour when none is saved: opaque red, 0xFFFF3030.
inline constexpr std::int32_t kDefaultFreeColor = -53200;

// Notified after every successful save.
ChangeSignal& changed();

std::vector<KillEffect> all(const Env& env);
// A built-in effect; the free ones are not found.
std::optional<KillEffect> find(const Env& env, std::string_view effect_id);
std::vector<KillEffect> in_store(const Env& env);
// The two theme colours (0xRRGGBB) of a built-in effect.
std::optional<std::pair<std::uint32_t, std::uint32_t>> builtin_colors(std::string_view effect_id);
std::optional<std::string> free_effect_name(std::string_view effect_id);
// "None" for no id, a free effect's name, a built-in effect's name, else
// the id itself.
std::string display_name(const Env& env, const std::optional<std::string>& effect_id);
// Free effects always; others when the backend says so.
bool is_owned(std::string_view effect_id);
std::optional<std::string> equipped(const std::filesystem::path& data_dir);
// It waits for the disk: never on the UI thread.
dori::Status set_equipped(const Env& env, const std::optional<std::string>& effect_id);
// The stored colour choice of the effect as it is (callers normalise it).
std::uint32_t colors(const std::filesystem::path& data_dir, std::string_view effect_id);
// The free effects' ARGB colour.
std::int32_t free_color(const std::filesystem::path& data_dir);
// Stores the effect's colour choice (0 removes it) / the free effects'
// colour, changing nothing else of the file: read and written under the
// file's lock, so an equip written meanwhile stays. Never on the UI thread.
dori::Status set_color(const Env& env, std::string_view effect_id, std::uint32_t code);
dori::Status set_free_color(const Env& env, std::int32_t argb);
// 0 to 1.5; 1.0 when none is saved.
float volume(const std::filesystem::path& data_dir);
dori::Status set_volume(const Env& env, float volume);
// Writes the whole file and notifies `changed`; fails with "Couldn't save
// the kill effect settings".
dori::Status save(const Env& env, const Json& document);

}  // namespace dori_core::data::kill_fx
