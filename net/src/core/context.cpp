/*
 * Reads the tour settings from system properties into a TourFlags value. Some flags depend on a
 * property merely being present, others on its text being "true", and the rest keep the text or a
 * parsed form of it.
 */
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

// An unsigned 16-bit decimal with an optional leading "+".
std::optional<std::uint16_t> port_number(std::string_view text) {
  // The sign goes before the length check, so "+25565" passes as five digits.
  if (text.starts_with('+')) text.remove_prefix(1);
  // Five digits give at most 99999, so the sum below cannot overflow. "70000" gets through here
  // and fails the range check, while "000080" is already too long.
  if (text.empty() || text.size() > 5) return std::nullopt;
  std::uint32_t n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (n > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(n);
}

}  // namespace

TourFlags tour_flags_from_properties() {
  namespace properties = dori_system::properties;
  TourFlags flags;
  // Presence is enough here: even the value "false" turns these two flags on.
  flags.on = properties::get("dori.launcherTour").has_value();
  flags.real_store = properties::get("dori.flowRealStore").has_value();
  if (auto owned = properties::get("dori.tourOwned")) {
    std::string_view rest = *owned;
    for (;;) {
      const auto comma = rest.find(',');
      // Without a comma, npos makes substr take all that remains. "a, b,,c" yields a, b and c,
      // since blank pieces are skipped.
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
  flags.skin = properties::get("dori.tourSkin");
  flags.arcade_relay = properties::get("dori.arcadeRelay");
  // A port that does not parse leaves the field empty, just like a missing property.
  if (auto port = properties::get("dori.arcadeRelayPort")) flags.arcade_relay_port = port_number(*port);
  return flags;
}

}  // namespace dori_net::core
