#pragma once
// A service catalogue of twelve coin packs (500 to 6,000 coins, a growing
// bonus, 4.99 to 15.99 EUR) that takes creator and partner codes: the coins
// page's large case, shared by its tests and its benchmark.

#include <string>

#include "dori/core/json.hpp"

namespace dori_launcher::testing {

inline std::string twelve_packs() {
  dori_core::Json packs = dori_core::Json::array();
  for (int i = 0; i < 12; ++i) {
    packs.push_back({{"id", "p" + std::to_string(i)}, {"coins", 500 * (i + 1)}, {"bonus", 50 * i}, {"price", 4.99 + i}});
  }
  return dori_core::Json({{"currency", "EUR"}, {"checkoutEnabled", true}, {"partnerCodePercent", 10},
                          {"items", dori_core::Json::array()}, {"coinPacks", packs}})
      .dump();
}

}  // namespace dori_launcher::testing
