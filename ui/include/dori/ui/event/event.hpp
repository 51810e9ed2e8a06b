/*
 * Gives pointer, wheel, key, text and file-drag input one plain data type, so `type` decides which
 * of the other fields matter to a handler.
 */
#pragma once
// The input event handed to node handlers, and its vocabulary.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::event {

struct Modifiers {
  bool shift = false;
  bool control = false;
  bool alt = false;
  bool command = false;

  // All four flags must match: Control with Shift does not equal Control alone.
  friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

enum class MouseButton : std::uint8_t { None = 0, Primary = 1, Middle = 2, Secondary = 3 };

// The values have a gap at 17, so a table indexed by type needs 20 slots for these 19 types.
enum class EventType : std::uint8_t {
  Pressed = 0,
  Released = 1,
  Clicked = 2,
  Entered = 3,
  Exited = 4,
  EnteredTarget = 5,
  ExitedTarget = 6,
  Moved = 7,
  Dragged = 8,
  DragDetected = 9,
  Scroll = 10,
  KeyPressed = 11,
  KeyReleased = 12,
  KeyTyped = 13,
  Action = 14,
  FilesDraggedOver = 15,
  FilesDropped = 16,
  FileDragCancelled = 18,
  ContextMenuRequested = 19,
};

struct InputEvent {
  std::string text;
  std::vector<std::filesystem::path> paths;
  node::NodeId target;
  node::NodeId source;
  double x = 0;  // in the coordinates of `source`
  double y = 0;
  double scene_x = 0;
  double scene_y = 0;
  double screen_x = 0;
  double screen_y = 0;
  double delta_x = 0;
  double delta_y = 0;
  std::size_t window = 0;
  Modifiers modifiers;
  std::uint32_t click_count = 0;
  bool still_since_press = false;
  bool precise = false;
  MouseButton button = MouseButton::None;
  // An event built without a type reads as a press.
  EventType type = EventType::Pressed;
  // A `Key` code; 0 is `kNone`, a key the toolkit does not know.
  std::uint8_t key = 0;
  // Left false on a key press, it lets Escape, shortcuts and Tab act afterwards.
  bool consumed = false;
};

using Event = InputEvent;

}  // namespace dori_ui::event
