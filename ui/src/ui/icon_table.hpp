#pragma once
// The built-in line icons: names and SVG outlines on a 24 by 24 grid.

#include <string_view>
#include <utility>
#include <vector>

namespace dori_ui::ui {

namespace embedded {
// assets/icons/icons.txt: one "name<TAB>path data" line per icon.
std::string_view icons_txt();
}  // namespace embedded

// The icon table in its fixed order.
const std::vector<std::pair<std::string_view, std::string_view>>& icon_table();

// The outline of the first icon of that name, else that of "info".
std::string_view icon_outline(std::string_view name);

}  // namespace dori_ui::ui
