#pragma once
// What the kinds' offer lists share: the entry of one id, and the entries
// the store shows.

#include <optional>
#include <string_view>
#include <vector>

namespace dori_core::data::offer_lists {

// T has id.
template <class T>
std::optional<T> find(std::vector<T> list, std::string_view id) {
  for (T& entry : list) {
    if (entry.id == id) return std::move(entry);
  }
  return std::nullopt;
}

// T has in_store; the list's order is kept.
template <class T>
std::vector<T> in_store(std::vector<T> list) {
  std::erase_if(list, [](const T& entry) { return !entry.in_store; });
  return list;
}

}  // namespace dori_core::data::offer_lists
