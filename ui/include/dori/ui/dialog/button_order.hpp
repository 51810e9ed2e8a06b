#pragma once
// The order of a dialog's buttons in its button bar: each button carries a
// one-character code whose place in BUTTON_ORDER ranks it from left to right.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dori_ui::dialog {

// Codes from the left end of the bar to the right end.
inline constexpr std::string_view BUTTON_ORDER = "L_HE+UNYACBXIO_R";

// A button as the calling screen lists it.
struct DialogButton {
  std::string label;
  char code = 'U';

  friend bool operator==(const DialogButton&, const DialogButton&) = default;
};

// Predefined buttons.
struct ButtonType {
  static inline const DialogButton close{"Close", 'C'};
};

// The index of the code's first occurrence in BUTTON_ORDER; a code not in
// it ranks as 'U'.
std::size_t button_rank(char code);

// Sorts two or more buttons by rank, keeping the listed order among equals.
void order_buttons(std::vector<DialogButton>& buttons);

// 'A', 'O' and 'Y' confirm (the first such button is the default one);
// 'C' and 'N' cancel.
constexpr bool is_default_code(char code) { return code == 'A' || code == 'O' || code == 'Y'; }
constexpr bool is_cancel_code(char code) { return code == 'C' || code == 'N'; }

}  // namespace dori_ui::dialog
