#include "dori/ui/css/values.hpp"

namespace dori_ui::css {

bool same_paint(const Paint& a, const Paint& b) {
  if (a.index() != b.index()) return false;
  return std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        const T& y = std::get<T>(b);
        if constexpr (std::is_same_v<T, color::Color>) {
          return x == y;
        } else {
          return x == y || (x && y && *x == *y);
        }
      },
      a);
}

Font Font::make(std::string_view family, double size) {
  Font f;
  f.family = std::make_shared<const std::string>(family);
  f.size = size;
  return f;
}

}  // namespace dori_ui::css
