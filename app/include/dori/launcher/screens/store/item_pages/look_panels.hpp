#pragma once
// The small editors of how a cosmetic looks in the game, placed in the
// editor column of the item pages and in the Locker: an aura's size, speed,
// density and colour, a kill effect's colour, a wear item's colour and its
// height (and distance from the face). Every change shows at once on the
// page's preview and is saved to the account's cosmetics files, owned or
// not. Sliders save when released, swatches and colour fields at once; a
// failed save is not shown. Each starts from the kept read of those files
// (made off the UI thread), which each save changes too. UI thread.

#include <array>
#include <filesystem>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dori/core/data/auras.hpp"
#include "dori/core/data/wear.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::store::item_pages {

using dori_ui::node::NodeId;
using AuraLookChanged = std::function<void(const dori_core::data::auras::AuraLook&)>;
using CodePicked = std::function<void(std::uint32_t)>;

// The preset effect colours of codes 1 to 9 (name, 0xRRGGBB); code 10 is the
// rainbow.
inline constexpr std::array<std::pair<std::string_view, std::uint32_t>, 9> kEffectPresets = {{{"Red", 0xff4d4d},
                                                                                            {"Orange", 0xff8a1f},
                                                                                            {"Gold", 0xffd84d},
                                                                                            {"Green", 0x5cff7a},
                                                                                            {"Cyan", 0x3ff0ff},
                                                                                            {"Blue", 0x4d7cff},
                                                                                            {"Purple", 0xa65cff},
                                                                                            {"Pink", 0xff4fd8},
                                                                                            {"White", 0xf4f6ff}}};

// An effect colour code as read: bit 24 set keeps the low 25 bits, 0 to 10
// stay, anything else is 0.
std::uint32_t effect_code(std::uint32_t code);
// The colour swatch 0 shows: the built-in aura's 0.7 x first + 0.3 x second
// theme colour, the built-in kill effect's 0.3 x first + 0.7 x second,
// #ffffff for any other id (0xRRGGBB).
std::uint32_t aura_own_colour(std::string_view aura_id);
std::uint32_t kill_fx_own_colour(std::string_view effect_id);
// "#" and six lower-case hex digits of 0xRRGGBB.
std::string hex_colour(std::uint32_t rgb);
// A wear colour code's colour (0xRRGGBB): none for 0 and below, the low 24
// bits with bit 24 set, else the older hue form (codes above 360 as hue 359).
std::optional<std::uint32_t> wear_colour(std::int32_t code);
// The code a wear colour choice is stored as: below 1, or above 360 without
// the form 0x01xxxxxx, becomes 0.
std::int32_t wear_code(std::int32_t code);

// A swatch of a wear colour row: its node, its CSS paint and its colour
// (0xRRGGBB; none for the item's own colours).
struct WearSwatch {
  NodeId node;
  std::string paint;
  std::optional<std::uint32_t> rgb;
};
// The item's entry in the wear settings' colours; none without one.
std::optional<std::int32_t> stored_wear_code(const std::filesystem::path& data_dir, std::string_view item_key);
using WearRefresh = std::function<void(dori_ui::ui::Ui&, std::optional<std::int32_t> stored)>;
// Stores a wear colour choice (0 for the item's own colours, 0x1000000 plus
// the RGB of a swatch or a committed colour), sanitised by `wear_code`, owned
// or not. The look writer saves it (a failed save is dropped) and reads it
// back; `refresh` then gets, on the UI thread, what the file holds.
void set_wear_colour(dori_ui::ui::Ui& ui, std::string_view item_key, std::int32_t code, WearRefresh refresh);
// Shows a stored choice: `label` reads "Its own colours" or "#RRGGBB", and
// the swatch of that colour (the own-colours one for none) gets the white
// border, every other swatch a clear one.
void refresh_wear_colour(dori_ui::ui::Ui& ui, const std::vector<WearSwatch>& swatches, NodeId label,
                         std::optional<std::int32_t> stored);
// An offset row's value text for a whole number of steps: "As made",
// "+0.25 px", "-1.25 px", "+2 px".
std::string offset_text(double steps);
// The label of an aura look row: "Size  160%".
std::string look_row_text(std::string_view name, double value);

// The swatch row: the own colour and codes 1 to 10, then a colour field
// for any colour. `picked` hears every chosen code.
NodeId color_swatches(dori_ui::ui::Ui& ui, std::uint32_t own_colour, std::uint32_t code, CodePicked picked);
// Size, speed, density and colour of one aura; `changed` hears every new look.
NodeId aura_look_panel(dori_ui::ui::Ui& ui, std::string_view aura_id, AuraLookChanged changed);
// The colour of one kill effect; `changed` hears a look of 1.0, 1.0, 1.0
// with the code as stored after each pick.
NodeId kill_fx_color_panel(dori_ui::ui::Ui& ui, std::string_view effect_id, AuraLookChanged changed);
// The colour of one wear item: its own colours, fourteen swatches and a
// colour field, stored through `set_wear_colour` and shown through
// `refresh_wear_colour`.
NodeId wear_color_panel(dori_ui::ui::Ui& ui, std::string_view item_id);
// The height of one wear item, and its distance from the face for the
// "face" and "mask" slots.
NodeId wear_height_panel(dori_ui::ui::Ui& ui, const dori_core::data::wear::WearItem& item);
// The kill-effect sound volume: a label "Volume  100%" over a slider from 0
// to 1.5 that saves when released.
NodeId volume_row(dori_ui::ui::Ui& ui);
// The same from the volume `start`; `released` gets each volume saved.
NodeId volume_row(dori_ui::ui::Ui& ui, double start, std::function<void(float)> released);
// Appends a row of a label, its value text and a slider from -8 to 8 steps
// to `parent`; returns the slider.
NodeId offset_row(dori_ui::ui::Ui& ui, std::string_view text, std::int32_t steps, NodeId parent);

}  // namespace dori_launcher::screens::store::item_pages
