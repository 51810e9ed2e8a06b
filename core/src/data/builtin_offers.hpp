#pragma once
// The lists of the kinds with built-in entries (auras, kill effects): each
// built-in entry with the texts, price and store flag of the catalogue item
// of its id, and an accent mixed from its two theme colours.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/data/catalog/catalog.hpp"

namespace dori_core::data::builtin_offers {

struct Builtin {
  const char* id;
  const char* name;
  const char* description;
  std::uint32_t main;    // 0xRRGGBB
  std::uint32_t second;  // 0xRRGGBB
};

// "#rrggbb" of floor(main_weight * main + second_weight * second + 0.5) per
// channel, in 32-bit floating point.
inline std::string mixed_accent(const Builtin& b, float main_weight, float second_weight) {
  const auto channel = [&](int shift) {
    const float main = static_cast<float>((b.main >> shift) & 0xFF);
    const float second = static_cast<float>((b.second >> shift) & 0xFF);
    const float weighted_main = main_weight * main;
    const float weighted_second = second_weight * second;
    const float mixed = weighted_main + weighted_second + 0.5f;
    return static_cast<unsigned>(std::floor(mixed));
  };
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", channel(16) & 0xFF, channel(8) & 0xFF, channel(0) & 0xFF);
  return text;
}

// T has id, name, description, accent, price and in_store.
template <class T>
std::vector<T> list(const catalog::ItemList& items, std::string_view prefix,
                    const std::vector<Builtin>& builtins, float main_weight, float second_weight,
                    std::uint32_t default_price) {
  std::vector<T> out;
  out.reserve(builtins.size());
  for (const Builtin& b : builtins) {
    const std::string catalog_id = std::string(prefix) + b.id;
    T entry;
    entry.id = b.id;
    entry.name = b.name;
    entry.description = b.description;
    entry.accent = mixed_accent(b, main_weight, second_weight);
    entry.price = default_price;
    entry.in_store = false;
    for (const Json& item : items) {
      if (!item.is_object() || catalog::text(item, "id") != catalog_id) continue;
      if (auto name = catalog::text(item, "name")) entry.name = std::move(*name);
      if (auto description = catalog::text(item, "description")) entry.description = std::move(*description);
      if (auto price = catalog::price(item, "price")) entry.price = static_cast<std::uint32_t>(*price);
      entry.in_store = catalog::flag(item, "inStore");
      if (auto accent = catalog::text(item, "accent")) entry.accent = std::move(*accent);
      break;
    }
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace dori_core::data::builtin_offers
