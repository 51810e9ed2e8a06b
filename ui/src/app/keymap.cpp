/*
 * Turns an SDL key event's symbol, scancode and modifier bits into the toolkit's key codes and
 * modifier flags. key_code tries its sources in a fixed order, named symbols and letters first and
 * positions after, and the first match wins. Both modifier functions read the bits through
 * linux_modifiers, so shortcuts and text entry judge the same held keys. Nothing here keeps state
 * between calls.
 */
#include "app/keymap.hpp"

#include <array>
#include <utility>

#include "dori/ui/textinput/keys.hpp"

namespace dori_ui::app {

namespace {

namespace key = event::key;

// Other named keys (Caps Lock, media keys) go by their position.
constexpr std::array<std::pair<SDL_Keycode, event::Key>, 23> kNamed{{
    {SDLK_LALT, key::kAlt},         {SDLK_RALT, key::kAlt},         {SDLK_LCTRL, key::kControl},
    {SDLK_RCTRL, key::kControl},    {SDLK_LSHIFT, key::kShift},     {SDLK_RSHIFT, key::kShift},
    {SDLK_LGUI, key::kCommand},     {SDLK_RGUI, key::kCommand},     {SDLK_RETURN, key::kEnter},
    {SDLK_TAB, key::kTab},          {SDLK_SPACE, key::kSpace},      {SDLK_LEFT, key::kLeft},
    {SDLK_RIGHT, key::kRight},      {SDLK_UP, key::kUp},            {SDLK_DOWN, key::kDown},
    {SDLK_END, key::kEnd},          {SDLK_HOME, key::kHome},        {SDLK_PAGEDOWN, key::kPageDown},
    {SDLK_PAGEUP, key::kPageUp},    {SDLK_BACKSPACE, key::kBackspace}, {SDLK_DELETE, key::kDelete},
    {SDLK_INSERT, key::kInsert},    {SDLK_ESCAPE, key::kEscape},
}};

constexpr std::array<std::pair<SDL_Scancode, event::Key>, 12> kPositioned{{
    {SDL_SCANCODE_KP_ENTER, key::kEnter},
    {SDL_SCANCODE_MINUS, key::kMinus},
    {SDL_SCANCODE_EQUALS, key::kEqual},
    {SDL_SCANCODE_COMMA, key::kComma},
    {SDL_SCANCODE_PERIOD, key::kPeriod},
    {SDL_SCANCODE_SLASH, key::kSlash},
    {SDL_SCANCODE_SEMICOLON, key::kSemicolon},
    {SDL_SCANCODE_APOSTROPHE, key::kQuote},
    {SDL_SCANCODE_BACKSLASH, key::kBackslash},
    {SDL_SCANCODE_LEFTBRACKET, key::kBracketLeft},
    {SDL_SCANCODE_RIGHTBRACKET, key::kBracketRight},
    {SDL_SCANCODE_GRAVE, key::kBackquote},
}};

// Holds only where the Key values run consecutively, as it is used for A to Z, the digits and F1
// to F12.
event::Key offset(event::Key first, int steps) { return static_cast<event::Key>(first + steps); }

// Each of the first four masks covers the left and the right key alike; KMOD_MODE is AltGr.
textinput::LinuxModifiers linux_modifiers(Uint16 mod) {
  return {(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0, (mod & KMOD_GUI) != 0,
          (mod & KMOD_MODE) != 0};
}

}  // namespace

event::Key key_code(SDL_Keycode sym, SDL_Scancode scancode) {
  for (const auto& [named, code] : kNamed) {
    if (sym == named) return code;
  }
  if (sym >= 'a' && sym <= 'z') return offset(key::kA, sym - 'a');
  if (sym >= 'A' && sym <= 'Z') return offset(key::kA, sym - 'A');
  // SDL orders the digit row and the keypad digits 1 to 9, then 0.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0) {
    // The + 1 steps past kDigit0: SDL_SCANCODE_3 lies two after SDL_SCANCODE_1, so it gives
    // kDigit0 + 3.
    return scancode == SDL_SCANCODE_0 ? key::kDigit0 : offset(key::kDigit0, scancode - SDL_SCANCODE_1 + 1);
  }
  if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_0) {
    return scancode == SDL_SCANCODE_KP_0 ? key::kDigit0 : offset(key::kDigit0, scancode - SDL_SCANCODE_KP_1 + 1);
  }
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) return offset(key::kF1, scancode - SDL_SCANCODE_F1);
  // Punctuation positions come after the letters because a layout can put a letter there: on a
  // French AZERTY keyboard M sits at SDL_SCANCODE_SEMICOLON and has already returned above.
  for (const auto& [position, code] : kPositioned) {
    if (scancode == position) return code;
  }
  return key::kNone;
}

event::Modifiers modifiers_of(Uint16 mod) {
  const textinput::LinuxModifiers held = linux_modifiers(mod);
  return {held.shift, held.ctrl, held.alt, textinput::command_held(held)};
}

bool types_text(Uint16 mod) { return textinput::types_text(linux_modifiers(mod)); }

}  // namespace dori_ui::app
