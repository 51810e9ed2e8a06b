#include "dori/ui/style/style.hpp"

#include "dori/ui/css/declared.hpp"

namespace dori_ui::style {

const std::shared_ptr<const Style>& Style::initial() {
  // Shared by every node that was never restyled; it is never changed.
  static const std::shared_ptr<const Style> record = [] {
    auto s = std::make_shared<Style>();
    s->font_family = std::make_shared<const std::string>("System");
    s->declared = std::make_shared<const css::DeclaredMap>();
    return std::shared_ptr<const Style>(std::move(s));
  }();
  return record;
}

}  // namespace dori_ui::style
