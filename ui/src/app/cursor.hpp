#pragma once
// The pointer's shape over a window and where the input method's candidate
// window goes: chosen from the window record and the nodes, shown through
// SDL's cursors.

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::app {

// Cursor kinds (as -fx-cursor gives them): 8 hides the pointer, 19 is
// "not allowed", 255 is unset.
inline constexpr std::uint8_t kCursorDefault = 0;
inline constexpr std::uint8_t kCursorOpenHand = 3;
inline constexpr std::uint8_t kCursorClosedHand = 4;
inline constexpr std::uint8_t kCursorHidden = 8;
inline constexpr std::uint8_t kCursorNotAllowed = 19;
inline constexpr std::uint8_t kCursorUnset = 255;

// The window's cursor, first set wins: its override, the edge cursor, the
// pressed node and its ancestors, the hover chain from the innermost node
// out, its default (the arrow when unset).
std::uint8_t chosen_cursor(const ui::Ui& ui, std::size_t window);

// The system cursor shown for a kind; the hands have images of their own.
SDL_SystemCursor system_cursor(std::uint8_t kind);

// A hand cursor image, 16 x 16 ARGB (0xAARRGGBB), hot spot at the centre.
std::vector<std::uint32_t> hand_cursor_pixels(bool closed);
inline constexpr int kHandCursorSize = 16;

// The caret of the window's focused text input in window coordinates: the
// input method's candidate window is placed there.
struct InputArea {
  double x = 0;
  double y = 0;
  double height = 0;

  friend bool operator==(const InputArea&, const InputArea&) = default;
};
// None when the window's focus is no live text input.
std::optional<InputArea> input_method_area(const ui::Ui& ui, std::size_t window);

// The SDL cursors of the kinds used so far, made on first use.
class Cursors {
 public:
  // Shows the kind (hidden for 8) unless it is shown already; a cursor SDL
  // cannot make leaves the current one.
  void show(std::uint8_t kind);

 private:
  struct Free {
    void operator()(SDL_Cursor* c) const { SDL_FreeCursor(c); }
  };
  SDL_Cursor* cursor(std::uint8_t kind);

  std::array<std::unique_ptr<SDL_Cursor, Free>, 20> made_;
  std::uint8_t shown_ = kCursorUnset;
};

}  // namespace dori_ui::app
