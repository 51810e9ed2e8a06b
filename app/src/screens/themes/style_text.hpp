#pragma once
// Small text helpers of the Themes page's inline styles.

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

namespace dori_launcher::screens::dori_color_picker::style_text {

// The template with each "{}" replaced by the next value and "{N}" by value N.
inline std::string fill(std::string_view pattern, std::initializer_list<std::string> values) {
  const std::string* args = values.begin();
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{') {
      const std::size_t close = pattern.find('}', i);
      if (close != std::string_view::npos) {
        const std::string_view inside = pattern.substr(i + 1, close - i - 1);
        const std::size_t index = inside.empty() ? next++ : static_cast<std::size_t>(std::stoul(std::string(inside)));
        if (index < values.size()) out += args[index];
        i = close;
        continue;
      }
    }
    out += pattern[i];
  }
  return out;
}

// "#" and six upper-case hex digits of the colour's low 24 bits.
inline std::string hex6(std::uint32_t rgb) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%06X", static_cast<unsigned>(rgb & 0xFFFFFFu));
  return buffer;
}

}  // namespace dori_launcher::screens::dori_color_picker::style_text
