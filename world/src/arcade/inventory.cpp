// The inventory panel's actions: moving stacks between the slots and the
// pointer, crafting, trading, throwing the carried stack and scrolling the
// crafting list.

#include <algorithm>
#include <cmath>

#include "dori/world/arcade/arcade.hpp"
#include "dori/world/arcade/ui/hit_test.hpp"
#include "dori/world/audio/audio.hpp"
#include "dori/world/items/table.hpp"

namespace dori_world::arcade {
namespace {

using Inventory = decltype(world_game::WorldGame::inventory);

// Edits world.inventory directly for clicks on slots, crafting and trading, and turns pointer
// positions into a scroll offset for the recipe list. The stack on the pointer lives in
// ui.held_item and ui.held_count, outside the inventory, so held does not count it toward any
// cost. Crafting and buying check the full price before taking anything.
std::int64_t held(const Inventory& inventory, std::uint32_t item) {
  std::int64_t total = 0;
  for (const auto& [id, count] : inventory) {
    if (id == item && count > 0) total += count;
  }
  return total;
}

// Each cost is compared with the total over all slots: a cost of 5 is met by stacks of 3 and 2. An
// empty list is always met.
bool has_all(const Inventory& inventory, const std::vector<ui::CostEntry>& costs) {
  return std::all_of(costs.begin(), costs.end(),
                     [&](const ui::CostEntry& c) { return held(inventory, c.item) >= c.count; });
}

// Takes each cost from the last slot toward the first.
void take_all(Inventory& inventory, const std::vector<ui::CostEntry>& costs) {
  // Expects has_all to have passed. For a cost of 5 with 3 in an early slot and 4 in a later one,
  // the later slot is emptied and the early one keeps 2.
  for (const ui::CostEntry& cost : costs) {
    std::int32_t left = cost.count;
    for (auto it = inventory.rbegin(); it != inventory.rend() && left > 0; ++it) {
      if (it->first != cost.item || it->second <= 0) continue;
      const std::int32_t taken = std::min(left, it->second);
      it->second -= taken;
      left -= taken;
      if (it->second == 0) it->first = 0;
    }
  }
}

}  // namespace

void Arcade::click_slot(std::uint64_t i, bool right) {
  if (i >= world.inventory.size()) return;
  auto& [item, count] = world.inventory[i];
  std::uint32_t& carried = ui.held_item;
  std::int32_t& carrying = ui.held_count;
  if (carrying > 0) {
    if (count <= 0 || item == carried) {
      const auto most = static_cast<std::int32_t>(items::item(carried).max_stack);
      // With a stack limit of 64, 60 in the slot and 10 carried, a left click moves 4 and leaves 6
      // on the pointer. A right click moves one.
      const std::int32_t n = std::min(most - std::max(count, 0), right ? 1 : carrying);
      if (n <= 0) return;
      item = carried;
      count = std::max(count, 0) + n;
      carrying -= n;
    } else {
      if (right) return;
      std::swap(item, carried);
      std::swap(count, carrying);
    }
  } else {
    if (count <= 0) return;
    // A right click takes half, rounded up: of 5 it lifts 3, and a single item is still picked up.
    const std::int32_t taken = right ? (count + 1) / 2 : count;
    carried = item;
    carrying = taken;
    count -= taken;
    if (count == 0) item = 0;
  }
  // An empty hand has item 0. This comes last because the slot copies its item from carried above.
  if (carrying == 0) carried = 0;
  audio::play_sound(shared.audio, "click", 0.5F, 1.3);
  refresh_view();
}

bool Arcade::craft(const ui::RecipeRow& recipe) {
  if (recipe.station_state == 0) return false;
  if (!has_all(world.inventory, recipe.ingredients)) return false;
  // Ingredients leave first, so slots they free are available to the result.
  take_all(world.inventory, recipe.ingredients);
  world.inventory_changed = true;
  world.pick_up(shared, recipe.result, recipe.result_count);
  play("craft", 1.0F);
  return true;
}

void Arcade::buy_offer(std::uint64_t i) {
  if (i >= ui.trader.offers.size()) return;
  const ui::Offer& offer = ui.trader.offers[i];
  if (offer.note || !has_all(world.inventory, offer.price)) return;
  take_all(world.inventory, offer.price);
  world.inventory_changed = true;
  world.pick_up(shared, offer.item, 1);
  play("trade", 1.0F);
  if (std::exchange(world.inventory_changed, false)) refresh_view();
}

void Arcade::click_outside_inventory() {
  if (ui.held_count <= 0) {
    toggle_inventory();
    return;
  }
  // Throwing leaves the panel open; a further click outside, with nothing carried, closes it.
  world.throw_stack(shared, ui.held_item, ui.held_count);
  ui.held_item = 0;
  ui.held_count = 0;
  refresh_view();
}

void Arcade::press_scroll(double y, bool thumb) {
  const ui::Scrollbar bar = ui::scrollbar(ui.recipes.size());
  if (!bar.shown()) return;
  const double py = ui::to_panel(ui::panel_frame(ui, ui::kInventoryPanel, width, height), 0, y).second;
  const double top = ui::inventory_layout(ui.craft_hint).list.y + 2;
  // Maps the offset to the thumb: with content 450, travel 100 and scroll 100, the thumb sits 50
  // below the top.
  const double thumb_y = top + bar.travel * ui.recipe_scroll / (bar.content - 250);
  if (thumb) {
    ui.scroll_drag = true;
    ui.scroll_grab = py - thumb_y;
    return;
  }
  const double room = bar.content - 250;
  ui.recipe_scroll = std::clamp(ui.recipe_scroll + (py < thumb_y ? -250 : 250), 0.0, room);
}

void Arcade::drag_scroll(double y) {
  const ui::Scrollbar bar = ui::scrollbar(ui.recipes.size());
  if (!ui.scroll_drag || !bar.shown()) return;
  const double py = ui::to_panel(ui::panel_frame(ui, ui::kInventoryPanel, width, height), 0, y).second;
  const double top = ui::inventory_layout(ui.craft_hint).list.y + 2;
  // Reverses that mapping, keeping the grabbed point under the pointer; the travel test avoids
  // dividing by zero.
  ui.recipe_scroll =
      bar.travel <= 0 ? 0 : std::clamp(py - ui.scroll_grab - top, 0.0, bar.travel) / bar.travel * (bar.content - 250);
}

}  // namespace dori_world::arcade
