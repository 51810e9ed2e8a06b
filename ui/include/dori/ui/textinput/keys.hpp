#pragma once
// The editing keys of text inputs follow macOS: Command for shortcuts and
// line moves, Option for word moves and deletions. On Linux, Ctrl takes
// Command's place (for the editing keys and the windows' shortcuts alike)
// and, for the word moves and deletions (Ctrl with Left, Right, Backspace,
// Delete), Option's; Alt and Super are no editing modifiers; AltGr (also
// reported as Ctrl+Alt) types text. This is the one table of that mapping.
//
// Keys are the toolkit's 8-bit key codes: A to Z 1 to 26, Backspace 53,
// Delete 54, Left 56, Right 57, Up 58, Down 59, Home 60, End 61.

#include <cstdint>

namespace dori_ui::textinput {

// Modifiers as a Linux keyboard reports them.
struct LinuxModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool super = false;
  bool altgr = false;
};

// Modifiers as the editing rules name them.
struct EditModifiers {
  bool shift = false;
  bool command = false;
  bool option = false;

  friend bool operator==(const EditModifiers&, const EditModifiers&) = default;
};

// Whether Command is held: Ctrl, but not as a part of AltGr.
bool command_held(const LinuxModifiers& held);
// What a key with these modifiers means to the editing rules.
EditModifiers edit_modifiers(std::uint8_t key, const LinuxModifiers& held);
// Whether typed text with these modifiers is inserted: not under a plain
// Ctrl or the Super key, but under AltGr.
bool types_text(const LinuxModifiers& held);

}  // namespace dori_ui::textinput
