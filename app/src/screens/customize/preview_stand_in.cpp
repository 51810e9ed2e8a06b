/*
 * Turns colour text from the settings into colours, with a fallback when it cannot be read.
 */
#include "dori/launcher/screens/customize/preview_stand_in.hpp"

#include <algorithm>
#include <string>

#include "dori/ascii.hpp"
#include "dori/core/files/text.hpp"
#include "dori/launcher/screens/customize_file/documents.hpp"

namespace dori_launcher::screens::customize {

std::optional<dori_ui::color::Color> parse_color(std::string_view text) {
  const std::string_view trimmed = dori_core::files::trim_java(text);
  std::string_view digits = trimmed;
  // Both prefixes are optional, so "#E5484D", "0xE5484D" and "E5484D" give the same colour.
  if (digits.starts_with('#')) {
    digits.remove_prefix(1);
  } else if (digits.size() > 1 && digits.starts_with("0x")) {
    digits.remove_prefix(2);
  }
  const std::size_t n = digits.size();
  if ((n == 3 || n == 4 || n == 6 || n == 8) && std::all_of(digits.begin(), digits.end(), dori::ascii::is_hex_digit)) {
    return dori_ui::color::Color::parse("#" + std::string(digits));
  }
  // Other notations are parsed from the whole trimmed text in lower case, not from the digits with
  // their prefix removed.
  return dori_ui::color::parse_color(dori::ascii::lower(trimmed), dori_ui::color::Lookup{});
}

dori_ui::color::Color section_color(const dori_core::Json& section, std::string_view key,
                                    const dori_ui::color::Color& fallback) {
  return parse_color(customize_file::get_text(section, key, "")).value_or(fallback);
}

}  // namespace dori_launcher::screens::customize
