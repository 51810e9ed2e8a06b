#pragma once
// Auras: the 37 built-in effects around the player's figure with the
// catalogue's texts, prices and store flags, and the per-account
// cosmetics-aura.json with the equipped aura and each aura's look. Small
// files only; any thread.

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

namespace dori_core::data::auras {

struct Aura {
  std::string id;
  std::string name;
  std::string description;
  std::string accent;
  std::uint32_t price = 2000;
  bool in_store = false;
  bool operator==(const Aura&) const = default;
};

// A colour choice: 0 to 10 a preset colouring, bit 24 set with 0xRRGGBB in
// the low 24 bits a custom colour.
inline constexpr std::int32_t kCustomColor = 0x1000000;

struct AuraLook {
  float size = 1.0f;     // 0.5 to 1.6
  float speed = 1.0f;    // 0.25 to 2.5
  float density = 1.0f;  // 0.25 to 2.0
  std::int32_t color = 0;
  bool operator==(const AuraLook&) const = default;
};

// Notified after set_equipped and save_look saved.
ChangeSignal& changed();

// The colour choice as read: bit 24 set keeps the low 25 bits, 0 to 10
// stays, anything else is 0.
std::int32_t normalized_color(std::int32_t value);

std::vector<Aura> all(const Env& env);
// The two theme colours (0xRRGGBB) of a built-in aura.
std::optional<std::pair<std::uint32_t, std::uint32_t>> builtin_colors(std::string_view aura_id);
// The place of a built-in aura in the built-in list ("orbit" 0 ... "isles"
// 36); none for an aura of the catalogue only.
std::optional<std::uint32_t> builtin_index(std::string_view aura_id);
// The id at that place of the built-in list; none past its end.
std::optional<std::string_view> builtin_id(std::uint32_t index);
std::optional<Aura> find(const Env& env, std::string_view aura_id);
std::vector<Aura> in_store(const Env& env);
bool is_owned(std::string_view aura_id);
// The tour's DORI_TOUR_AURA while DORI_LAUNCHER_TOUR is set, else "auraId".
std::optional<std::string> equipped(const std::filesystem::path& data_dir);
// It waits for the disk: never on the UI thread.
dori::Status set_equipped(const Env& env, const std::optional<std::string>& aura_id);
// The saved look, held within its ranges.
AuraLook look(const std::filesystem::path& data_dir, std::string_view aura_id);
// Stores the look as given; none or the default look removes its entry.
dori::Status save_look(const Env& env, std::string_view aura_id, const std::optional<AuraLook>& look);
// Writes the whole file; fails with "Couldn't save the aura settings".
dori::Status save(const Env& env, const Json& document);

}  // namespace dori_core::data::auras
