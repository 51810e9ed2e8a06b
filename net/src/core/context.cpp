#include "dori/net/core/context.hpp"

#include "dori/ascii.hpp"
#include "dori/core/unicode_space.hpp"
#include "dori/system/properties.hpp"

namespace dori_net::core {

namespace {

bool is_true(std::string_view key) {
  auto value = dori_system::properties::get(key);
  return value && dori::ascii::equal_ignoring_case(*value, "true");
}

}  // namespace

TourFlags tour_flags_from_properties() {
  namespace properties = dori_system::properties;
  TourFlags flags;
  flags.on = properties::get("dori.launcherTour").has_value();
  flags.real_store = properties::get("dori.flowRealStore").has_value();
  if (auto owned = properties::get("dori.tourOwned")) {
    std::string_view rest = *owned;
    for (;;) {
      const auto comma = rest.find(',');
      const std::string_view piece = dori_core::unicode_space::trim(rest.substr(0, comma));
      if (!piece.empty()) flags.owned.emplace_back(piece);
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  flags.real_news = is_true("dori.tourRealNews");
  flags.sale = is_true("dori.tourSale");
  flags.not_owner = is_true("dori.tourNotOwner");
  flags.skin_slim = is_true("dori.tourSkinSlim");
  flags.advent_day = properties::get("dori.adventDay");
  return flags;
}

}  // namespace dori_net::core
