#pragma once
// The node side of a window: its root, the popup layers above it, its size
// and scale, the requests queued for the native window and its handlers.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "dori/canvas/gfx/geometry.hpp"
#include "dori/ui/app/display.hpp"
#include "dori/ui/node/node_id.hpp"
#include "dori/ui/ui/damage.hpp"

namespace dori_ui::ui {

class Ui;

// Chooses a window's position, size and minimum size from the displays
// (logical units, the primary display first).
using WindowPlacement = std::function<app::Placement(const std::vector<app::DisplayRect>&)>;

// What a window is opened with.
struct WindowSpec {
  std::string title;
  std::string name;  // a second identifying text
  double width = 800;
  double height = 600;
  std::optional<double> min_width;
  std::optional<double> min_height;
  std::shared_ptr<const std::vector<std::uint8_t>> icon;  // encoded picture bytes
  std::shared_ptr<const WindowPlacement> placement;
  bool undecorated = false;
  bool transparent = false;
  bool resizable = true;
  bool always_on_top = false;
};

namespace request {
struct Minimize {};
struct SetMaximized {
  bool maximized = false;
};
struct DragWindow {};
struct DragResize {
  std::uint8_t edge = 0;  // 11 top ... 18 bottom-left
};
struct SetTitle {
  std::string title;
};
// The inner size, logical units.
struct SetSize {
  double width = 0;
  double height = 0;
};
// The outer frame's top-left corner, logical units.
struct SetPosition {
  double x = 0;
  double y = 0;
};
// Restores a minimized window, shows it and gives it the keyboard.
struct Show {};
struct Hide {};
// Raises a shown, not minimized window and gives it the keyboard.
struct ToFront {};
}  // namespace request

using WindowRequest =
    std::variant<request::Minimize, request::SetMaximized, request::DragWindow, request::DragResize, request::SetTitle,
                 request::SetSize, request::SetPosition, request::Show, request::Hide, request::ToFront>;

struct WindowHandler {
  std::uint8_t kind = 0;  // event::WindowEventKind
  std::shared_ptr<const std::function<void(Ui&, std::size_t)>> callback;
};

// A node that asked to be painted again at `due`.
struct TimedRepaint {
  node::NodeId node;
  std::chrono::steady_clock::time_point due;
};

// What a window keeps of its still part between repaints (ui/backdrop).
struct Backdrop;

struct Window {
  WindowSpec spec;
  node::NodeId root;
  // Tells apart the records that took one slot one after the other: a
  // native window belongs to the record it was opened for.
  std::uint64_t serial = 0;
  double width = 0;   // content size in logical units
  double height = 0;
  double scale = 1.0;  // device pixels per logical unit
  std::vector<node::NodeId> layers;  // popup scrims and contents above the root, bottom to top
  // The title bar's window buttons: they take the pointer where a modal
  // scrim would, so the window can be closed while a dialog shows.
  std::vector<node::NodeId> title_buttons;
  std::vector<WindowRequest> requests;
  std::vector<WindowHandler> handlers;
  std::shared_ptr<const std::function<bool(Ui&, std::size_t)>> close_handler;
  std::optional<node::NodeId> focused;
  // The earliest delay after which the window wants another paint.
  std::optional<std::chrono::milliseconds> repaint_after;
  // The nodes behind it; each is marked changed when it falls due.
  std::vector<TimedRepaint> timed_repaints;
  // The caret-blink phase of the last paint (500 ms steps).
  std::optional<std::int64_t> caret_phase;
  // Whether unpainted pixels show what lies behind the window (a
  // transparent spec on a surface with alpha); none until it opens.
  std::optional<bool> see_through;
  bool maximized = false;
  bool minimized = false;
  bool system_focus = false;
  bool needs_repaint = true;
  // What to repaint next (window coordinates), unless all of it is due.
  Damage dirty;
  // The boxes the last repaint painted (device pixels).
  std::vector<dori_canvas::gfx::Rect> repainted;
  // Changed nodes never painted yet: their part of the changed area is
  // where the layout puts them, taken at the next repaint.
  std::vector<node::NodeId> unpainted;
  // The pixels of what lies still under a part that changes paint after
  // paint, with what tells when they no longer hold.
  std::shared_ptr<Backdrop> backdrop;
  bool full_repaint = true;
  bool size_changed = false;
  bool open = true;  // a closed record is a free slot
  std::uint8_t edge_cursor = 255;
  std::uint8_t default_cursor = 255;
  std::uint8_t cursor_override = 255;
  double x = 0;  // position, logical units
  double y = 0;
};

}  // namespace dori_ui::ui
