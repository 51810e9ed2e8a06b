// The stand-in catalogue tile: the item's name and price on a card.

#include "dori/launcher/screens/store/view/tiles.hpp"

#include <cstdint>

#include "dori/core/data/auras.hpp"
#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/data/emotes/emotes.hpp"
#include "dori/core/data/kill_fx.hpp"
#include "dori/core/data/wings/wings.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/store/price.hpp"
#include "dori/launcher/screens/store/view/tile_actions.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/ui/ui.hpp"
#include "parts.hpp"

namespace dori_launcher::screens::store::view {
namespace {

struct Found {
  std::string name;
  std::uint32_t price = 0;
};

template <class List>
std::optional<Found> find_in(const List& list, std::string_view prefix, const std::string& item_id) {
  if (!item_id.starts_with(prefix)) return std::nullopt;
  for (const auto& record : list) {
    if (item_id.size() == prefix.size() + record.id.size() && item_id.ends_with(record.id)) {
      return Found{record.name, record.price};
    }
  }
  return std::nullopt;
}

std::optional<Found> resolve(const dori_core::Env& env, const std::string& id) {
  namespace data = dori_core::data;
  if (const auto wings = data::wings::list(env)) {
    if (auto hit = find_in(*wings, "wings_", id)) return hit;
  }
  if (auto hit = find_in(data::auras::all(env), "aura_", id)) return hit;
  if (auto hit = find_in(data::emotes::catalog(env), "emote_", id)) return hit;
  if (auto hit = find_in(data::kill_fx::all(env), "killfx_", id)) return hit;
  return find_in(data::catalog::load(env), "", id);
}

}  // namespace

std::optional<dori_ui::node::NodeId> tile_for_id(dori_ui::ui::Ui& ui, const std::string& item_id) {
  const std::optional<Found> found = resolve(app::app()->env(), item_id);
  if (!found) return std::nullopt;
  // The stage holds the name where the item's picture will be.
  const dori_ui::node::NodeId stage = ui.stack_pane({widgets::text_label(ui, "t-strong", found->name)});
  ui.set_min_height(stage, 96);
  const dori_ui::node::NodeId card =
      ui.vbox({stage, price_label(ui, service_price(item_id, found->price), std::nullopt, 14)}, 8);
  ui.add_class(card, "card");
  ui.add_class(card, "store-stand-in-tile");
  ui.set_padding(card, {14, 14, 14, 14});
  attach_try_on_chip(ui, card, stage);
  return card;
}

}  // namespace dori_launcher::screens::store::view
