#pragma once
// The toolkit's own key codes: letters follow the keyboard layout, digits
// and punctuation the key's position. 0 is a key the toolkit does not know.

#include <cstdint>

namespace dori_ui::event {

using Key = std::uint8_t;

namespace key {
inline constexpr Key kNone = 0;
inline constexpr Key kA = 1;  // to kZ = 26
inline constexpr Key kZ = 26;
// The code of a lower-case letter.
constexpr Key letter(char c) { return static_cast<Key>(kA + (c - 'a')); }
inline constexpr Key kB = letter('b');
inline constexpr Key kC = letter('c');
inline constexpr Key kV = letter('v');
inline constexpr Key kX = letter('x');
inline constexpr Key kY = letter('y');
inline constexpr Key kDigit0 = 27;  // to 9 = 36, digit row and keypad
inline constexpr Key kF1 = 37;      // to F12 = 48
inline constexpr Key kEnter = 49;
inline constexpr Key kEscape = 50;
inline constexpr Key kTab = 51;
inline constexpr Key kSpace = 52;
inline constexpr Key kBackspace = 53;
inline constexpr Key kDelete = 54;
inline constexpr Key kInsert = 55;
inline constexpr Key kLeft = 56;
inline constexpr Key kRight = 57;
inline constexpr Key kUp = 58;
inline constexpr Key kDown = 59;
inline constexpr Key kHome = 60;
inline constexpr Key kEnd = 61;
inline constexpr Key kPageUp = 62;
inline constexpr Key kPageDown = 63;
inline constexpr Key kShift = 64;
inline constexpr Key kControl = 65;
inline constexpr Key kAlt = 66;
inline constexpr Key kCommand = 67;
inline constexpr Key kMinus = 68;
inline constexpr Key kEqual = 69;
inline constexpr Key kComma = 70;
inline constexpr Key kPeriod = 71;
inline constexpr Key kSlash = 72;
inline constexpr Key kSemicolon = 73;
inline constexpr Key kQuote = 74;
inline constexpr Key kBackslash = 75;
inline constexpr Key kBracketLeft = 76;
inline constexpr Key kBracketRight = 77;
inline constexpr Key kBackquote = 78;
}  // namespace key

}  // namespace dori_ui::event
