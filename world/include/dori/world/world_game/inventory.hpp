#pragma once
// The crafting recipes, the rows and hint of the inventory panel, and the
// rows of a trader's offers, built from the world's inventory.

#include <cstdint>
#include <string_view>
#include <vector>

#include "dori/world/arcade/ui/state.hpp"
#include "dori/world/world_game/world_game.hpp"

namespace dori_world::world_game {

// Station 0 none, 1 a workbench (or an anvil), 2 an anvil.
struct Recipe {
  std::vector<Slot> ingredients;
  Slot result;
  std::uint8_t station = 0;
};

// The 31 recipes, made once.
const std::vector<Recipe>& recipes();
// The hint under the inventory: with an anvil near, a workbench (or an
// anvil) near, or neither.
std::string_view hint_text(bool workbench_or_anvil, bool anvil);
// One row per recipe, in order, for what the player carries and stands by.
std::vector<arcade::ui::RecipeRow> recipe_rows(const WorldGame& world);
// While the inventory panel is open: its recipe rows, slots, hint and
// selected slot rebuilt. The selected slot.
std::uint64_t craft_hint(arcade::ui::UiState& view, const WorldGame& world);
// The trader panel's title, quote and offer rows.
void refresh_trader_view(arcade::ui::UiState& view, const WorldGame& world);

}  // namespace dori_world::world_game
