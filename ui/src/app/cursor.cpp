#include "app/cursor.hpp"

#include <string_view>

#include "dori/ui/node/kind.hpp"
#include "dori/ui/textinput/model.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::app {

namespace {

// '#' outline, '.' fill, anything else clear.
constexpr std::string_view kOpenHand[kHandCursorSize] = {
    "       ##       ", "   ## #..###    ", "  #..##..#..#   ", "  #..##..#..# # ",
    "   #..#..#..##.#", "   #..#..#..#..#", " ## #.......#..#", "#..##..........#",
    "#...#.........# ", " #............# ", "  #...........# ", "  #..........#  ",
    "   #.........#  ", "    #.......#   ", "     #......#   ", "     ########   ",
};
constexpr std::string_view kClosedHand[kHandCursorSize] = {
    "                ", "                ", "                ", "    ## ## ##    ",
    "   #..#..#..##  ", "   #........#.# ", "    #.........# ", "   ##.........# ",
    "  #...........# ", "  #...........# ", "   #.........#  ", "   #.........#  ",
    "    #.......#   ", "     #......#   ", "     #......#   ", "     ########   ",
};

std::optional<std::uint8_t> cursor_of(const ui::Ui& ui, node::NodeId id) {
  const node::Node* n = ui.node(id);
  if (!n || !n->computed || !n->computed->cursor) return std::nullopt;
  return static_cast<std::uint8_t>(*n->computed->cursor);
}

}  // namespace

std::uint8_t chosen_cursor(const ui::Ui& ui, std::size_t window) {
  if (window >= ui.windows().size()) return kCursorDefault;
  const ui::Window& w = ui.windows()[window];
  if (w.cursor_override != kCursorUnset) return w.cursor_override;
  if (w.edge_cursor != kCursorUnset) return w.edge_cursor;
  const ui::PointerState& ps = ui.pointer();
  for (std::optional<node::NodeId> at = ps.pressed; at && ui.live(*at); at = ui.node(*at)->parent) {
    if (const std::optional<std::uint8_t> kind = cursor_of(ui, *at)) return *kind;
  }
  for (auto it = ps.under_pointer.rbegin(); it != ps.under_pointer.rend(); ++it) {
    if (const std::optional<std::uint8_t> kind = cursor_of(ui, *it)) return *kind;
  }
  return w.default_cursor == kCursorUnset ? kCursorDefault : w.default_cursor;
}

SDL_SystemCursor system_cursor(std::uint8_t kind) {
  switch (kind) {
    case 1:
    case kCursorOpenHand:
    case kCursorClosedHand: return SDL_SYSTEM_CURSOR_HAND;
    case 2: return SDL_SYSTEM_CURSOR_IBEAM;
    case 5: return SDL_SYSTEM_CURSOR_SIZEALL;
    case 6: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case 7: return SDL_SYSTEM_CURSOR_WAIT;
    case 9:
    case 13:
    case 14: return SDL_SYSTEM_CURSOR_SIZEWE;
    case 10:
    case 11:
    case 12: return SDL_SYSTEM_CURSOR_SIZENS;
    case 15:
    case 18: return SDL_SYSTEM_CURSOR_SIZENESW;
    case 16:
    case 17: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case kCursorNotAllowed: return SDL_SYSTEM_CURSOR_NO;
    default: return SDL_SYSTEM_CURSOR_ARROW;
  }
}

std::vector<std::uint32_t> hand_cursor_pixels(bool closed) {
  const std::string_view* rows = closed ? kClosedHand : kOpenHand;
  std::vector<std::uint32_t> pixels(kHandCursorSize * kHandCursorSize, 0);
  for (int y = 0; y < kHandCursorSize; ++y) {
    for (int x = 0; x < kHandCursorSize && x < static_cast<int>(rows[y].size()); ++x) {
      const char c = rows[y][x];
      if (c == '#') pixels[y * kHandCursorSize + x] = 0xFF000000;
      if (c == '.') pixels[y * kHandCursorSize + x] = 0xFFFFFFFF;
    }
  }
  return pixels;
}

std::optional<InputArea> input_method_area(const ui::Ui& ui, std::size_t window) {
  const std::optional<node::NodeId> focus = ui.focused_node(window);
  if (!focus || ui.node(*focus)->kind.tag() != node::KindTag::TextInput) return std::nullopt;
  const dori::Result<textinput::CaretPosition> caret = textinput::caret_position(ui, *focus);
  if (!caret) return std::nullopt;
  const dori_canvas::gfx::Point at = ui.local_to_window(*focus).map({caret->x, caret->top});
  return InputArea{at.x, at.y, caret->height};
}

SDL_Cursor* Cursors::cursor(std::uint8_t kind) {
  if (kind >= made_.size()) kind = kCursorDefault;
  if (made_[kind]) return made_[kind].get();
  if (kind == kCursorOpenHand || kind == kCursorClosedHand) {
    std::vector<std::uint32_t> pixels = hand_cursor_pixels(kind == kCursorClosedHand);
    struct FreeSurface {
      void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    };
    const std::unique_ptr<SDL_Surface, FreeSurface> image(
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kHandCursorSize, kHandCursorSize, 32,
                                           kHandCursorSize * 4, SDL_PIXELFORMAT_ARGB8888));
    if (image) made_[kind].reset(SDL_CreateColorCursor(image.get(), kHandCursorSize / 2, kHandCursorSize / 2));
  }
  if (!made_[kind]) made_[kind].reset(SDL_CreateSystemCursor(system_cursor(kind)));
  return made_[kind].get();
}

void Cursors::show(std::uint8_t kind) {
  if (kind == shown_) return;
  shown_ = kind;
  SDL_ShowCursor(kind == kCursorHidden ? SDL_DISABLE : SDL_ENABLE);
  if (SDL_Cursor* c = cursor(kind)) SDL_SetCursor(c);
}

}  // namespace dori_ui::app
