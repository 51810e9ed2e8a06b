#include "dori/ui/css/sheets.hpp"

namespace dori_ui::css {

std::shared_ptr<const Stylesheet> default_stylesheet() {
  thread_local const std::shared_ptr<const Stylesheet> sheet = [] {
    auto parsed = std::make_shared<Stylesheet>();
    parse_stylesheet(*parsed, embedded::base_css());
    return std::shared_ptr<const Stylesheet>(std::move(parsed));
  }();
  return sheet;
}

}  // namespace dori_ui::css
