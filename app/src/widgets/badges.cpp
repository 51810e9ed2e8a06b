#include "dori/launcher/widgets/badges.hpp"

#include <cmath>
#include <limits>
#include <utility>

#include "dori/ascii.hpp"
#include "dori/core/data/badges.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/store.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::widgets {

namespace {

std::optional<Rarity> rarity_named(std::string_view text) {
  static constexpr std::pair<std::string_view, Rarity> kNames[] = {{"common", Rarity::Common},
                                                                   {"rare", Rarity::Rare},
                                                                   {"epic", Rarity::Epic},
                                                                   {"legendary", Rarity::Legendary},
                                                                   {"mythic", Rarity::Mythic}};
  const std::string folded = dori::ascii::lower(text);
  for (const auto& [name, rank] : kNames) {
    if (folded == name) return rank;
  }
  return std::nullopt;
}

Rarity rarity_by_price(std::int64_t price) {
  if (price <= 600) return Rarity::Common;
  if (price <= 1500) return Rarity::Rare;
  if (price <= 2500) return Rarity::Epic;
  if (price <= 3000) return Rarity::Legendary;
  return Rarity::Mythic;
}

}  // namespace

NodeId badge(dori_ui::ui::Ui& ui, std::string_view name, double height) {
  const double width = name == "og" ? height * 2 : height;
  const NodeId view =
      ui.image_view(res::image("badges/" + std::string(name) + ".png", std::round(2 * width), std::round(2 * height)));
  ui.set_fit_height(view, height);
  ui.set_fit_width(view, width);
  ui.set_smooth(view, true);
  return view;
}

std::string own_badge(const std::filesystem::path& data_dir) {
  return dori_core::data::badges::og_worn(data_dir) ? "og" : "dori";
}

NodeId name_tag(dori_ui::ui::Ui& ui, std::string_view name, std::string_view badge_name) {
  const NodeId picture = badge(ui, badge_name, 18);
  const NodeId label = ui.label(dori_ui::node::kLabel, "Label", {"label"}, name);
  ui.add_class(label, "name-tag-plain");
  const NodeId tag = ui.hbox({picture, label}, 7);
  ui.set_alignment(tag, dori_ui::css::Pos::Center);
  ui.set_padding(tag, dori_ui::css::Insets{4, 12, 4, 8});
  ui.add_class(tag, "name-tag");
  using dori_ui::layout::kUsePref;
  ui.set_max_size(tag, kUsePref, kUsePref);
  return tag;
}

Rarity rarity_of(const dori_net::social::store::StoreState& store, const std::string& item_id, std::int64_t price) {
  const std::optional<std::string> text = store.with_fields([&](const auto& fields) -> std::optional<std::string> {
    const auto it = fields.rarities.find(item_id);
    if (it == fields.rarities.end()) return std::nullopt;
    return it->second;
  });
  if (text) {
    if (const auto named = rarity_named(*text)) return *named;
  }
  return rarity_by_price(price);
}

Rarity rarity_of(const std::string& item_id, std::int64_t price) {
  const auto& net = app::app()->net();
  if (!net || !net->store) return rarity_by_price(price);
  return rarity_of(*net->store, item_id, price);
}

}  // namespace dori_launcher::widgets
