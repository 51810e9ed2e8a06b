#include "dori/ui/textinput/keys.hpp"

#include <algorithm>
#include <iterator>

namespace dori_ui::textinput {

namespace {

// Keys whose Ctrl chord is a word move or word deletion (Option); every
// other Ctrl chord is a Command chord.
constexpr std::uint8_t kCtrlMeansOption[] = {
    53,  // Backspace: delete the word before the caret
    54,  // Delete: delete the word after the caret
    56,  // Left: the word before
    57,  // Right: the word after
};

bool altgr(const LinuxModifiers& held) { return held.altgr || (held.ctrl && held.alt); }

}  // namespace

EditModifiers edit_modifiers(std::uint8_t key, const LinuxModifiers& held) {
  EditModifiers out;
  out.shift = held.shift;
  if (held.ctrl && !altgr(held)) {
    const bool option = std::find(std::begin(kCtrlMeansOption), std::end(kCtrlMeansOption), key) != std::end(kCtrlMeansOption);
    (option ? out.option : out.command) = true;
  }
  return out;
}

bool types_text(const LinuxModifiers& held) { return !held.ctrl || altgr(held); }

}  // namespace dori_ui::textinput
