/*
 * Computes Java's String.hashCode over the UTF-16 units of UTF-8 text, and orders keys by the
 * bucket that hash gives them in a table, with keys of one bucket kept in their given order.
 */
#include "dori/core/java_hash.hpp"

#include <algorithm>

namespace dori_core::java_hash {

std::int32_t string_hash(std::string_view text) {
  std::uint32_t h = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t n = 1;
    std::uint32_t cp = lead;
    if (lead >= 0xF0) {
      n = 4, cp = lead & 0x07u;
    } else if (lead >= 0xE0) {
      n = 3, cp = lead & 0x0Fu;
    } else if (lead >= 0xC0) {
      n = 2, cp = lead & 0x1Fu;
    }
    if (i + n > text.size()) n = 1, cp = 0xFFFD;
    for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
    i += n;
    // Java hashes the two surrogates: U+1F600 leaves 0xF600, which gives 0xD83D and then 0xDE00.
    if (cp > 0xFFFF) {
      cp -= 0x10000;
      h = 31 * h + (0xD800 + (cp >> 10));
      h = 31 * h + (0xDC00 + (cp & 0x3FF));
    } else {
      h = 31 * h + cp;
    }
  }
  return static_cast<std::int32_t>(h);
}

std::vector<std::string> table_order(const std::vector<std::string>& keys, std::size_t capacity) {
  capacity = std::max<std::size_t>(capacity, 1);
  const auto bucket = [&](const std::string& key) {
    const auto h = static_cast<std::uint32_t>(string_hash(key));
    // The mask picks a bucket only when capacity is a power of two: 16 keeps the low four bits.
    return (h ^ (h >> 16)) & (capacity - 1);
  };
  std::vector<std::string> out = keys;
  std::stable_sort(out.begin(), out.end(), [&](const auto& a, const auto& b) { return bucket(a) < bucket(b); });
  return out;
}

}  // namespace dori_core::java_hash
