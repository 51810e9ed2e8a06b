// Window chrome: title-bar dragging and double-click, edge resizing, the
// title-bar buttons and their glyphs.

#include "dori/ui/ui/chrome.hpp"

#include <cmath>
#include <memory>

#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::ui {

namespace {

using event::EventType;
using event::InputEvent;
using event::MouseButton;

bool maximized(const Ui& ui, std::size_t window) {
  // An index past the window list counts as not maximized.
  return window < ui.windows().size() && ui.windows()[window].maximized;
}

void toggle_maximized(Ui& ui, std::size_t window) {
  // Past the list there is nothing maximized: ask for it.
  ui.post_window_request(window, request::SetMaximized{!maximized(ui, window)});
}

// Takes the edge constants as one run from kEdgeTop to kEdgeBottomLeft. An edge numbered outside
// that run would not be seen as set, and reset_edge_cursor would leave it in place.
bool edge_cursor_set(const Window& w) { return w.edge_cursor >= kEdgeTop && w.edge_cursor <= kEdgeBottomLeft; }

void reset_edge_cursor(Ui& ui, std::size_t window) {
  // Pointer moves away from the edges come through here too, so the window is woken only if there
  // is an edge cursor to drop.
  if (window >= ui.windows().size() || !edge_cursor_set(ui.windows()[window])) return;
  ui.windows()[window].edge_cursor = 255;
  ui.wake();
}

std::optional<std::uint8_t> edge_of(const Ui& ui, const InputEvent& e) {
  if (e.window >= ui.windows().size()) return std::nullopt;
  const Window& w = ui.windows()[e.window];
  return window_edge(e.scene_x, e.scene_y, w.width, w.height, w.maximized);
}

NodeId square_glyph(Ui& ui, double size) {
  const NodeId square = ui.rectangle(size, size);
  ui.set_arc_size(square, 3, 3);
  ui.add_class(square, "window-glyph");
  return square;
}

}  // namespace

// Gives the edge or corner under a point, or nothing when the window is maximized. The top and
// bottom strips are tested first and split into corner, middle, corner; the sides matter only
// between them. In a window too small for two zones, top wins over bottom and left over right. The
// comparisons are strict, so a point exactly kEdgeZone from the left or top is already inside.
std::optional<std::uint8_t> window_edge(double x, double y, double width, double height, bool maximized) {
  if (maximized) return std::nullopt;
  const bool left = x < kEdgeZone;
  const bool right = x > width - kEdgeZone;
  if (y < kEdgeZone) return left ? kEdgeTopLeft : right ? kEdgeTopRight : kEdgeTop;
  if (y > height - kEdgeZone) return left ? kEdgeBottomLeft : right ? kEdgeBottomRight : kEdgeBottom;
  if (left) return kEdgeLeft;
  if (right) return kEdgeRight;
  return std::nullopt;
}

// Walks from the pressed node up to the root, past the title bar itself, and one blocking node on
// the way is enough to refuse the drag. Plain labels let the drag through, while other label
// flavours such as buttons and check boxes block it, as do text inputs, wrappers and nodes of
// class "no-drag".
bool drags_window(const Ui& ui, NodeId pressed) {
  for (std::optional<NodeId> at = pressed; at;) {
    const node::Node* n = ui.node(*at);
    if (!n) break;
    const auto* label = n->kind.get<node::LabelData>();
    if ((label && label->flavour != node::kLabel) || n->kind.tag() == node::KindTag::TextInput ||
        n->kind.tag() == node::KindTag::Wrapper || ui.has_class(*at, "no-drag")) {
      return false;
    }
    at = n->parent;
  }
  return true;
}

// A press arms the drag, enough movement turns it into a window request, and a release disarms it.
// The handlers share one Drag record through the shared pointer, which lives as long as they do.
void install_title_bar(Ui& ui, NodeId title_bar) {
  struct Drag {
    bool armed = false;
    double x = 0;
    double y = 0;
  };
  const auto drag = std::make_shared<Drag>();
  ui.add_event_handler(title_bar, EventType::Pressed, [drag](Ui& u, InputEvent& e) {
    if (e.button != MouseButton::Primary || !drags_window(u, e.target)) return;
    *drag = {true, e.scene_x, e.scene_y};
  });
  ui.add_event_handler(title_bar, EventType::Dragged, [drag](Ui& u, InputEvent& e) {
    // The distance is measured from the press, not from the previous event: from (10, 10) to (13,
    // 14) it is 5. Shorter movements leave the drag armed, so a slightly unsteady click does not
    // move the window.
    if (!drag->armed || std::hypot(e.scene_x - drag->x, e.scene_y - drag->y) < kTitleDragDistance) return;
    // Disarmed before posting, so one press asks for at most one window drag.
    drag->armed = false;
    // Posted ahead of the drag request, so that a maximized window is asked to restore first.
    if (maximized(u, e.window)) u.post_window_request(e.window, request::SetMaximized{false});
    u.post_window_request(e.window, request::DragWindow{});
  });
  ui.add_event_handler(title_bar, EventType::Released, [drag](Ui&, InputEvent&) { drag->armed = false; });
  ui.add_event_handler(title_bar, EventType::Clicked, [](Ui& u, InputEvent& e) {
    // Just the second click of a series toggles; a click_count of 1 or 3 does nothing.
    if (e.button != MouseButton::Primary || e.click_count != 2 || !e.still_since_press) return;
    if (drags_window(u, e.target)) toggle_maximized(u, e.window);
  });
}

// Turns presses in the edge zones into resize requests and keeps the window's edge_cursor in step
// with the pointer. The handlers look the window up by the event's index each time, so they hold
// no reference into the window list.
void install_edge_resize(Ui& ui, NodeId root) {
  ui.add_event_handler(
      root, EventType::Pressed,
      [](Ui& u, InputEvent& e) {
        if (e.button != MouseButton::Primary) return;
        if (const std::optional<std::uint8_t> edge = edge_of(u, e)) {
          u.post_window_request(e.window, request::DragResize{*edge});
          // Set only for a press on an edge; other presses go on unmarked to the nodes below.
          e.consumed = true;
        }
      },
      true);
  ui.add_event_handler(
      root, EventType::Moved,
      [](Ui& u, InputEvent& e) {
        const std::optional<std::uint8_t> edge = edge_of(u, e);
        if (!edge) {
          reset_edge_cursor(u, e.window);
        } else if (e.window < u.windows().size()) {
          u.windows()[e.window].edge_cursor = *edge;
          u.wake();
        }
      },
      true);
  ui.add_event_handler(
      root, EventType::ExitedTarget,
      [](Ui& u, InputEvent& e) {
        // Only once the pointer has left the window.
        if (e.window >= u.windows().size()) return;
        const Window& w = u.windows()[e.window];
        // The far sides are exclusive: in a window 800 wide, x = 799 is inside and x = 800 is
        // outside.
        const bool inside = e.scene_x >= 0 && e.scene_y >= 0 && e.scene_x < w.width && e.scene_y < w.height;
        // Leaving a child while staying in the window also brings this event, and then the cursor
        // is kept. A pointer without a recorded position for the window counts as gone even if its
        // last coordinates were inside.
        if (!inside || !u.pointer().positions.contains(e.window)) reset_edge_cursor(u, e.window);
      },
      true);
}

// Wires the buttons to the window with this index, which the handlers keep by value. The button
// actions are set even if the window is not in the list; the title_buttons entry and the glyph
// handler need its record.
void install_window_buttons(Ui& ui, std::size_t window, NodeId minimize, NodeId maximize, NodeId glyph_holder,
                            NodeId close) {
  ui.set_event_handler(minimize, EventType::Action,
                       [window](Ui& u, InputEvent&) { u.post_window_request(window, request::Minimize{}); });
  ui.set_event_handler(maximize, EventType::Action, [window](Ui& u, InputEvent&) { toggle_maximized(u, window); });
  ui.set_event_handler(close, EventType::Action, [window](Ui& u, InputEvent&) { u.request_window_close(window); });
  if (window >= ui.windows().size()) return;
  std::vector<NodeId>& buttons = ui.windows()[window].title_buttons;
  // Dead buttons are dropped first, so installing a new set does not pile up ids of earlier ones.
  std::erase_if(buttons, [&](NodeId id) { return !ui.live(id); });
  buttons.insert(buttons.end(), {minimize, maximize, close});
  ui.windows()[window].handlers.push_back(
      {event::kWindowMaximizedChanged,
       std::make_shared<const std::function<void(Ui&, std::size_t)>>([maximize, glyph_holder](Ui& u, std::size_t w) {
         // Buttons that are gone (the splash's) get no new glyph.
         if (!u.live(glyph_holder)) return;
         // The glyph and tooltip name what a press would do next, so a maximized window shows
         // "Restore". This runs on a change of state, so the first glyph has to be put in the
         // holder by the caller.
         const bool restore = maximized(u, w);
         u.replace_children(glyph_holder, {restore ? u.restore_glyph() : u.maximize_glyph()});
         u.set_tooltip_text(maximize, restore ? "Restore" : "Maximize");
       })});
}

// The glyph becomes the graphic of a button without text. The class list is replaced as a whole,
// which is why "button" is named again in it.
NodeId Ui::window_button(NodeId glyph, std::string_view tooltip, bool close) {
  const NodeId id = button("");
  set_graphic(id, glyph);
  std::vector<std::string> classes{"button", "window-button", "no-motion"};
  if (close) classes.emplace_back("window-button-close");
  set_classes(id, std::move(classes));
  Tooltip tip = Tooltip::make(std::string(tooltip));
  tip.show_delay_ms = 1000;
  tip.hide_delay_ms = 200;
  set_tooltip(id, std::move(tip));
  // Takes back what labelled_control switched on, so that focus traversal passes over the
  // title-bar buttons.
  node(id)->focus_traversable = false;
  return id;
}

NodeId Ui::maximize_glyph() { return square_glyph(*this, 10); }

// Two overlapping squares: the back one is moved 2 right and 2 up, the front one 1 left and 1
// down, so they lie 3 apart on each axis. The extra class lets the sheet style the front one
// differently.
NodeId Ui::restore_glyph() {
  const NodeId back = square_glyph(*this, 8);
  set_translate_x(back, 2);
  set_translate_y(back, -2);
  const NodeId front = square_glyph(*this, 8);
  set_translate_x(front, -1);
  set_translate_y(front, 1);
  add_class(front, "window-glyph-front");
  return create(node::Kind::plain(node::KindTag::StackPane), "StackPane", {}, {back, front});
}

void Ui::set_arc_size(NodeId id, double arc_width, double arc_height) {
  node::Node* n = node(id);
  auto* shape = n ? n->kind.get<node::Shape>() : nullptr;
  auto* rect = shape ? std::get_if<node::Rectangle>(&shape->geometry) : nullptr;
  // Nodes that are not rectangles are ignored, and unchanged arcs cost no layout.
  if (!rect || (rect->arc_width == arc_width && rect->arc_height == arc_height)) return;
  rect->arc_width = arc_width;
  rect->arc_height = arc_height;
  request_layout(id);
}

void Ui::set_tooltip_text(NodeId id, std::string_view text) {
  node::Node* n = node(id);
  if (!n || !n->tooltip) return;
  // The tooltip is shared and const, so a changed copy replaces it and other holders of the old
  // one keep their text.
  Tooltip copy = *n->tooltip;
  copy.text = std::make_shared<const std::string>(text);
  n->tooltip = std::make_shared<const Tooltip>(std::move(copy));
  const std::optional<std::pair<std::uint64_t, NodeId>> shown = pointer().shown_tooltip;
  // A tooltip on screen still shows the old text, so it is closed and the hover starts over. The
  // local copy of the pair keeps the popup's handle usable after the reset.
  if (shown && shown->second == id) {
    pointer().shown_tooltip.reset();
    pointer().hover_since.reset();
    close_popup(shown->first);
  }
}

}  // namespace dori_ui::ui
