#include "app/keymap.hpp"

#include <gtest/gtest.h>

namespace dori_ui::app {
namespace {

namespace key = event::key;

TEST(KeyCode, NamedKeysThenLettersByLayoutThenPositions) {
  struct Case {
    SDL_Keycode sym;
    SDL_Scancode scancode;
    event::Key expected;
  };
  const Case cases[] = {
      {SDLK_a, SDL_SCANCODE_A, 1},
      // QWERTZ: the key labelled Z sits where QWERTY has Y.
      {SDLK_z, SDL_SCANCODE_Y, 26},
      {SDLK_y, SDL_SCANCODE_Z, 25},
      // AZERTY digit row: characters, but the position gives the digit.
      {SDLK_AMPERSAND, SDL_SCANCODE_1, 28},
      {0xe0 /* à */, SDL_SCANCODE_0, key::kDigit0},
      {SDLK_9, SDL_SCANCODE_9, 36},
      {SDLK_KP_1, SDL_SCANCODE_KP_1, 28},
      {SDLK_KP_0, SDL_SCANCODE_KP_0, 27},
      {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, key::kEnter},
      {SDLK_F1, SDL_SCANCODE_F1, 37},
      {SDLK_F12, SDL_SCANCODE_F12, 48},
      {SDLK_RETURN, SDL_SCANCODE_RETURN, 49},
      {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 50},
      {SDLK_TAB, SDL_SCANCODE_TAB, 51},
      {SDLK_SPACE, SDL_SCANCODE_SPACE, 52},
      {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 53},
      {SDLK_DELETE, SDL_SCANCODE_DELETE, 54},
      {SDLK_INSERT, SDL_SCANCODE_INSERT, 55},
      {SDLK_LEFT, SDL_SCANCODE_LEFT, 56},
      {SDLK_DOWN, SDL_SCANCODE_DOWN, 59},
      {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 63},
      {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 64},
      {SDLK_LCTRL, SDL_SCANCODE_LCTRL, 65},
      {SDLK_RALT, SDL_SCANCODE_RALT, 66},
      {SDLK_LGUI, SDL_SCANCODE_LGUI, 67},
      // German layout: ß on the minus key, ö on the semicolon key, ü on the left bracket.
      {0xdf, SDL_SCANCODE_MINUS, key::kMinus},
      {0xf6, SDL_SCANCODE_SEMICOLON, key::kSemicolon},
      {0xfc, SDL_SCANCODE_LEFTBRACKET, key::kBracketLeft},
      {SDLK_EQUALS, SDL_SCANCODE_EQUALS, 69},
      {SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, 78},
      {SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, 74},
      // A Cyrillic letter is no ASCII letter and its position is no listed key.
      {0x444, SDL_SCANCODE_A, key::kNone},
      {SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, key::kNone},
      {SDLK_AUDIOPLAY, SDL_SCANCODE_AUDIOPLAY, key::kNone},
      {SDLK_F13, SDL_SCANCODE_F13, key::kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(key_code(c.sym, c.scancode), c.expected) << "keycode " << c.sym << ", scancode " << c.scancode;
  }
}

TEST(KeyCode, TextIsTypedWithoutCtrlAndSuperButWithAltGr) {
  struct Case {
    Uint16 mod;
    bool types;
  };
  const Case cases[] = {
      {KMOD_NONE, true}, {KMOD_LSHIFT, true}, {KMOD_LALT, true},  {KMOD_LCTRL, false},
      {KMOD_LGUI, false}, {KMOD_MODE, true},  {KMOD_LCTRL | KMOD_RALT, true},
  };
  for (const Case& c : cases) EXPECT_EQ(types_text(c.mod), c.types) << "mod " << c.mod;
}

// Ctrl is Command, for the windows' shortcuts as for the editing keys; the
// Super key is none, and Ctrl as a part of AltGr is no Command.
TEST(KeyCode, CtrlIsCommandAndSuperIsNone) {
  struct Case {
    Uint16 mod;
    event::Modifiers expected;  // shift, control, alt, command
  };
  const Case cases[] = {
      {KMOD_LCTRL, {false, true, false, true}},
      {KMOD_RCTRL | KMOD_LSHIFT, {true, true, false, true}},
      {KMOD_LGUI, {false, false, false, false}},
      {KMOD_RGUI | KMOD_LSHIFT, {true, false, false, false}},
      {KMOD_LALT, {false, false, true, false}},
      {KMOD_LCTRL | KMOD_RALT, {false, true, true, false}},
      {KMOD_LCTRL | KMOD_MODE, {false, true, false, false}},
      {KMOD_RSHIFT | KMOD_LCTRL | KMOD_RALT | KMOD_RGUI, {true, true, true, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(modifiers_of(c.mod), c.expected) << "mod " << c.mod;
}

}  // namespace
}  // namespace dori_ui::app
