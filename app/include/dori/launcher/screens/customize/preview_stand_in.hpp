#pragma once
// Stand-in for the row controls' colour reading until they are merged:
// the same names and meaning, nothing more.

#include <optional>
#include <string_view>

#include "dori/core/json.hpp"
#include "dori/ui/color.hpp"

namespace dori_launcher::screens::customize {

std::optional<dori_ui::color::Color> parse_color(std::string_view text);
// The key's text parsed with parse_color, else the default.
dori_ui::color::Color section_color(const dori_core::Json& section, std::string_view key,
                                    const dori_ui::color::Color& fallback);

}  // namespace dori_launcher::screens::customize
