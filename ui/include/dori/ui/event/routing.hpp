#pragma once
// Pointer input of one window turned into events on nodes: hit testing, the
// hover chain, the pressed node, multi-clicks, drags and the wheel.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "dori/ui/event/event.hpp"
#include "dori/ui/event/keyboard.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::event {

// Beyond this distance from the press (logical pixels) a press becomes a drag.
inline constexpr double kDragThreshold = 5.0;
// A press within this time and distance of the last one counts one more click.
inline constexpr long kMultiClickMs = 500;
inline constexpr double kMultiClickDistance = 4.0;

// An event of the window at a scene point, with its screen point.
InputEvent pointer_event(const ui::Ui& ui, std::size_t window, EventType type, double x, double y,
                         MouseButton button = MouseButton::None, Modifiers modifiers = {});

// The front-most node of the subtree at a point in the parent's coordinates.
std::optional<node::NodeId> hit_test_node(const ui::Ui& ui, node::NodeId node, double x, double y);
// The front-most node at a scene point: the window's layers (popup scrims and
// contents), topmost first, then the root.
std::optional<node::NodeId> hit_test(const ui::Ui& ui, std::size_t window, double x, double y);
// hit_test for a pointer at rest, asked again while the tree changes under
// it: a subtree whose paint version and place under the point are those of
// the last such test answers as it did then, without being walked, while
// the node it found still shows and takes the pointer; with no change since
// that could move a hit (a picture's new pixels, a shadow that lets the
// pointer through turning), nothing is walked. A flag written
// straight into a node below (mouse_transparent, pick_on_bounds) with
// nothing painted anew there shows at the next change there or the next
// pointer move.
std::optional<node::NodeId> hit_test_at_rest(ui::Ui& ui, std::size_t window, double x, double y);
// The window's title-bar buttons that show and lie under a modal scrim: they
// take the pointer there and are painted above it.
std::vector<node::NodeId> title_buttons_over_scrims(const ui::Ui& ui, std::size_t window);

// A pointer move to a scene position; none: the pointer left the window.
void handle_pointer_moved(ui::Ui& ui, std::size_t window, std::optional<std::pair<double, double>> position);
void handle_pointer_button(ui::Ui& ui, std::size_t window, MouseButton button, bool pressed, Modifiers modifiers);
// Deltas in logical pixels; shift turns a vertical-only scroll horizontal.
void handle_scroll(ui::Ui& ui, std::size_t window, Modifiers modifiers, bool precise, double delta_x,
                   double delta_y);
// Brings the hover chain, hover bits, entered/exited events and the tooltip
// candidate up to date for a hit.
void update_hover(ui::Ui& ui, std::size_t window, std::optional<node::NodeId> hit, double x, double y);
// The tree changed under a pointer at rest (nodes rebuilt, moved, shown or
// hidden): the hover chain follows the node now at the pointer's position,
// as a move there would; nothing when it is the same chain or the pointer
// is outside the window. The shown tooltip closes, and the one waiting for
// its delay is forgotten, once its node is no longer where the pointer
// rests: a modal's scrim covers it, or it moved away; hovering it again arms
// it anew. One hit test serves both.
void rehover_at_rest(ui::Ui& ui);
// How many hit tests this thread has run.
std::uint64_t hit_tests_run();
// How many nodes this thread's hit tests have walked.
std::uint64_t hit_test_nodes_walked();
// Forgets the pressed node (its pressed bits cleared) and the drag: a
// system or manual window drag took the button's release.
void cancel_press(ui::Ui& ui);
// Calls the node's own handlers of the event's type, nothing bubbles.
void deliver_direct(ui::Ui& ui, node::NodeId node, InputEvent& event);

// Whether the node is the ancestor or lies under it (parent links).
bool is_ancestor_or_self(const ui::Ui& ui, node::NodeId ancestor, node::NodeId node);
// Whether the node or an ancestor (parent links) is disabled.
bool disabled_in_chain(const ui::Ui& ui, node::NodeId node);

}  // namespace dori_ui::event
