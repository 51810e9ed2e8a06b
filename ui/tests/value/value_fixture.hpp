/*
 * Bundles a Ui, a declaration map and a context built over both, so a test can choose the names
 * and font size that its parsers see.
 */
#pragma once
// A conversion context over a node's own declarations, for value tests.

#include <initializer_list>
#include <string>
#include <utility>

#include "dori/ui/css/declared.hpp"
#include "dori/ui/style/style.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::testing {

struct OwnDeclarations {
  ui::Ui ui;
  css::DeclaredMap map;
  // Built from ui and map, so it must stay declared after them.
  style::ConvertContext context{ui, map, 13.0, std::nullopt};

  explicit OwnDeclarations(std::initializer_list<std::pair<std::string, std::string>> names = {},
                           double font_size = 13.0) {
    for (const auto& [name, value] : names) map.put(map.own(name), map.own(value), css::Origin::Author);
    context.font_size = font_size;
  }
};

}  // namespace dori_ui::testing
