/*
 * Lets a text shorten a standard time but never lengthen it: with a standard of 5000 ms, "200"
 * gives 200 ms, while "0", "9000" and "20ms" all leave 5000.
 */
#include "dori/test_aid.hpp"

#include <charconv>
#include <string_view>
#include <system_error>

namespace dori::test_aid {

std::chrono::milliseconds shortened(const char* text, std::chrono::milliseconds standard) {
  if (!text) return standard;
  const std::string_view digits(text);
  long long ms = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), ms);
  if (error != std::errc() || end != digits.data() + digits.size() || ms < 1 || ms > standard.count()) return standard;
  return std::chrono::milliseconds(ms);
}

}  // namespace dori::test_aid
