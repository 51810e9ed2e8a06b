#include "dori/ui/dialog/button_order.hpp"

#include <algorithm>

namespace dori_ui::dialog {

std::size_t button_rank(char code) {
  const std::size_t at = BUTTON_ORDER.find(code);
  return at == std::string_view::npos ? BUTTON_ORDER.find('U') : at;
}

void order_buttons(std::vector<DialogButton>& buttons) {
  if (buttons.size() < 2) return;
  std::stable_sort(buttons.begin(), buttons.end(), [](const DialogButton& a, const DialogButton& b) {
    return button_rank(a.code) < button_rank(b.code);
  });
}

}  // namespace dori_ui::dialog
