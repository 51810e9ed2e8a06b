#pragma once
// Wear items: the catalogue's hats, glasses, masks, neckwear, hand and foot
// effects and back pieces, one per body slot; the per-account
// cosmetics-wear.json with the worn item of each slot and each item's
// colour, offset and depth; and the process-wide try-on map that previews
// lay over the saved slots. Small files only; any thread.

#include <array>
#include <cstddef>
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

namespace dori_core::data::wear {

// The ten slots; the first five are headwear.
inline constexpr std::array<std::string_view, 10> kSlots = {"head", "ears",  "face", "mask",  "headband",
                                                            "neck", "wrist", "feet", "ankle", "back"};

// Entries in their order; a key appears once.
template <class V>
using OrderedMap = std::vector<std::pair<std::string, V>>;

struct WearItem {
  std::string key;  // the catalogue id without "wear_"
  std::string slot;
  std::string name;
  std::string description;
  std::string bone = "head";
  std::optional<std::string> mirror;
  std::string accent = "#ff4d4d";
  OrderedMap<std::string> files;  // file ids by role
  std::uint32_t price = 0;
  bool in_store = false;
  bool operator==(const WearItem&) const = default;
};

struct WearSettings {
  OrderedMap<std::string> slots;  // slot -> item key
  OrderedMap<std::int32_t> colors;
  OrderedMap<std::int32_t> offsets;
  OrderedMap<std::int32_t> depths;
  // How many entries colors, offsets and depths held when read from the
  // file; they decide the member order of the saved file.
  std::size_t loaded_colors = 0;
  std::size_t loaded_offsets = 0;
  std::size_t loaded_depths = 0;

  // A value other than 0 inserts or replaces the key's entry (in its place);
  // 0 removes it.
  static void set(OrderedMap<std::int32_t>& map, std::string_view key, std::int32_t value);
  static std::optional<std::int32_t> color_of(const OrderedMap<std::int32_t>& map, std::string_view key);
  bool operator==(const WearSettings&) const = default;
};

// Notified after a saved write, a try-on entry set, and a try-on map cleared
// that held entries.
ChangeSignal& changed();

// The title the pages group the item under ("Hats", "Hand FX", ...).
std::string slot_category(const WearItem& item);
bool is_head_slot(std::string_view slot);
// The catalogue's "wear" items that read as wear items, in catalogue order.
std::vector<WearItem> catalog_items(const Env& env);
// One catalogue item; none unless its id starts with "wear_" and it has a slot.
std::optional<WearItem> item_from(const Json& item);
bool is_owned(std::string_view key);

// The settings of a document: an object with "slots", "colors", "offsets"
// and "depths", or an array of up to four of them in that order; anything
// else in the wrong form gives empty settings.
WearSettings settings_from(Json document);
// The active account's settings; empty when the file is missing or broken.
WearSettings load_settings(const std::filesystem::path& data_dir);
// The file text: indented, with the number maps in the member order a Java
// HashMap sized from the loaded counts lists them.
std::string settings_text(const WearSettings& settings);
// Writes the file and notifies `changed`; fails with "Couldn't save your
// bodywear" (and notifies nobody).
dori::Status save_settings(const std::filesystem::path& data_dir, const WearSettings& settings);
// Puts an owned item into the slot (none empties it) and saves, even when
// nothing changed; an item the player doesn't own leaves the slot alone.
// It waits for the disk: never on the UI thread.
dori::Status equip(const std::filesystem::path& data_dir, std::string_view slot, const std::optional<std::string>& key);
std::optional<std::string> slot_value(const std::filesystem::path& data_dir, std::string_view slot);
std::int32_t color(const std::filesystem::path& data_dir, std::string_view key);

// The table capacity behind the member order: from the loaded count, grown
// for `count` entries at three quarters full.
std::size_t table_capacity(std::size_t loaded, std::size_t count);

// Try-on: a slot mapped to an item shows it, owned or not; mapped to none
// shows the slot empty; without an entry shows the saved item.
using TryOn = OrderedMap<std::optional<std::string>>;
void set_try_on(std::string_view slot, const std::optional<std::string>& key);
void clear_try_on();
// A copy of the map; none while there is none.
std::optional<TryOn> try_on();

}  // namespace dori_core::data::wear
