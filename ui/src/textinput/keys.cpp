#include "dori/ui/textinput/keys.hpp"

#include <algorithm>
#include <iterator>

#include "dori/ui/event/key.hpp"

namespace dori_ui::textinput {

namespace {

// Keys whose Ctrl chord is a word move or word deletion (Option); every
// other Ctrl chord is a Command chord.
constexpr std::uint8_t kCtrlMeansOption[] = {
    event::key::kBackspace,  // delete the word before the caret
    event::key::kDelete,     // delete the word after the caret
    event::key::kLeft,       // the word before
    event::key::kRight,      // the word after
};

bool altgr(const LinuxModifiers& held) { return held.altgr || (held.ctrl && held.alt); }

}  // namespace

bool command_held(const LinuxModifiers& held) { return held.ctrl && !altgr(held); }

EditModifiers edit_modifiers(std::uint8_t key, const LinuxModifiers& held) {
  EditModifiers out;
  out.shift = held.shift;
  if (command_held(held)) {
    const bool option = std::find(std::begin(kCtrlMeansOption), std::end(kCtrlMeansOption), key) != std::end(kCtrlMeansOption);
    (option ? out.option : out.command) = true;
  }
  return out;
}

bool types_text(const LinuxModifiers& held) { return !held.super && (!held.ctrl || altgr(held)); }

}  // namespace dori_ui::textinput
