#pragma once
// The chrome of a borderless window: dragging it by its title bar,
// double-click to maximize, resizing by its edges and the title-bar buttons.
// The handlers only post window requests; the event loop carries them out.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {

class Ui;

// Edge codes, shared with the edge cursor and the resize request.
inline constexpr std::uint8_t kEdgeTop = 11;
inline constexpr std::uint8_t kEdgeBottom = 12;
inline constexpr std::uint8_t kEdgeRight = 13;
inline constexpr std::uint8_t kEdgeLeft = 14;
inline constexpr std::uint8_t kEdgeTopRight = 15;
inline constexpr std::uint8_t kEdgeTopLeft = 16;
inline constexpr std::uint8_t kEdgeBottomRight = 17;
inline constexpr std::uint8_t kEdgeBottomLeft = 18;
// How far in from the window's border its edges reach (logical units).
inline constexpr double kEdgeZone = 6.0;
// How far the pointer moves on a pressed title bar before the window moves.
inline constexpr double kTitleDragDistance = 5.0;

// The edge of a width x height window under the point, corners first; none
// inside the window and anywhere while it is maximized.
std::optional<std::uint8_t> window_edge(double x, double y, double width, double height, bool maximized);

// Whether a press on the node may move the window: not when it or an
// ancestor is a button-like label, a text input, a wrapper or "no-drag".
bool drags_window(const Ui& ui, node::NodeId pressed);

// The title bar's press, drag, release and double-click handlers: a press
// that may drag arms; moving 5 units from it posts DragWindow (restoring a
// maximized window first); a double click toggles maximized.
void install_title_bar(Ui& ui, node::NodeId title_bar);

// Capturing handlers on a window's root: a press on an edge posts
// DragResize and is consumed; moves keep the window's edge cursor.
void install_edge_resize(Ui& ui, node::NodeId root);

// The actions of the title-bar buttons of a window; the maximize button's
// glyph (the only child of `glyph_holder`) and tooltip follow the
// window's maximized state.
void install_window_buttons(Ui& ui, std::size_t window, node::NodeId minimize, node::NodeId maximize,
                            node::NodeId glyph_holder, node::NodeId close);

}  // namespace dori_ui::ui
