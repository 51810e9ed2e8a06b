#pragma once
// SDL's keys as the toolkit's key codes, and whether typed text is text.

#include <SDL.h>

#include "dori/ui/event/event.hpp"
#include "dori/ui/event/key.hpp"

namespace dori_ui::app {

// Named keys by their meaning, letters by the layout's character, digits,
// F1 to F12 and punctuation by the key's position; anything else 0.
event::Key key_code(SDL_Keycode sym, SDL_Scancode scancode);
// The modifiers held, from SDL's modifier state: Command is Ctrl (as the
// editing keys read it), the Super key is none.
event::Modifiers modifiers_of(Uint16 mod);
// Whether text typed under these modifiers is inserted: not under Ctrl (a
// shortcut) or the Super key, but under AltGr.
bool types_text(Uint16 mod);

}  // namespace dori_ui::app
