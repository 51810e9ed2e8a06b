#pragma once
// The one UI object of the UI thread: the node arena, the windows and
// popups shown, the style sheets, the restyle and layout flags.
//
// Every operation that takes a NodeId first checks that the handle is
// live and otherwise does nothing or answers an empty value; no node
// operation reports an error. Operations only change records and mark
// them: restyle, layout and repaint happen in the next frame.
//
// The operations are spread over several sources by concern: the arena
// and tree edits, events, invalidation, setters, builders, the style pass,
// geometry and the sheet registry; the layout pass, container layouts and
// computed sizes live with the layout module (ui/src/layout).

#include <any>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "dori/canvas/gfx/geometry.hpp"
#include "dori/clock.hpp"
#include "dori/result.hpp"
#include "dori/ui/css/sheets.hpp"
#include "dori/ui/css/stylesheet.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/layout/runs.hpp"
#include "dori/ui/layout/tracks.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/popup.hpp"
#include "dori/ui/text_flow.hpp"
#include "dori/ui/ui/glass_source.hpp"
#include "dori/ui/paint/fill_cache.hpp"
#include "dori/ui/ui/layer_cache.hpp"
#include "dori/ui/ui/shortcut.hpp"
#include "dori/ui/ui/slider.hpp"
#include "dori/ui/ui/tooltip.hpp"
#include "dori/ui/ui/window.hpp"

namespace dori_canvas::gfx {
class Canvas;
class ImageFilter;
}  // namespace dori_canvas::gfx
namespace dori_ui::anim {
struct Animation;
struct FrameTimer;
struct Clock;
struct KeyFrame;
struct Axes;
enum class AnimationKind : std::uint8_t;
}  // namespace dori_ui::anim

namespace dori_ui::event {
enum class EventType : std::uint8_t;
}

namespace dori_ui::app {
class Mailbox;
class Wake;
class WakerCell;
}  // namespace dori_ui::app

namespace dori_ui::filechooser {
class Registry;
}

namespace dori_ui::clipboard {
class Clipboard;
}

namespace dori_ui::pickers {
struct Date;
}

namespace dori_ui::ui {

using node::NodeId;

// The node store: a record of its own for each live node (about 1 KiB),
// none in a freed slot, so what a page of many thousand nodes took goes
// back to the heap when it closes.
using NodeSlots = std::vector<std::unique_ptr<node::Node>>;

// The record of a live handle in a node store, or null.
inline node::Node* live_slot(const NodeSlots& nodes, NodeId id) {
  node::Node* n = id.index < nodes.size() ? nodes[id.index].get() : nullptr;
  return n && n->occupied && n->generation == id.generation ? n : nullptr;
}

// A copy of the node's children list, inner parts included; empty for a
// stale handle. Reads only the store, so it serves while the Ui is busy.
std::vector<NodeId> children_in(const NodeSlots& nodes, NodeId node);
// Where `child` is in `parent`'s children list, or none.
std::optional<std::size_t> child_index(const NodeSlots& nodes, NodeId parent, NodeId child);

// A drawing context and the Canvas node it is meant for.
struct CanvasHandle;

// A rectangle as x, y, width, height.
struct Bounds {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  friend bool operator==(const Bounds&, const Bounds&) = default;
};

// Who the pointer is over and which node it pressed; the input routing
// keeps it, removing a node clears the node out of it.
struct PointerState {
  std::vector<NodeId> under_pointer;  // the hover chain, root first
  std::size_t hover_window = 0;       // the window of that chain
  std::optional<NodeId> pressed;
  bool press_held = false;  // from a press on a node to its release, also when the node was removed
  std::optional<NodeId> target;
  std::unordered_map<NodeId, dori::clock::SteadyTime> popup_closed_at;
  // The last scene position per window, while the pointer is inside it.
  std::unordered_map<std::size_t, std::pair<double, double>> positions;
  double last_x = 0;  // updated by moves while nothing is pressed
  double last_y = 0;
  std::uint8_t press_button = 0;
  double press_x = 0;
  double press_y = 0;
  bool dragging = false;
  // The last press, for counting multi-clicks.
  std::optional<dori::clock::SteadyTime> last_press_time;
  double last_press_x = 0;
  double last_press_y = 0;
  std::optional<NodeId> last_press_node;
  std::uint32_t last_click_count = 0;
  // The tooltip candidate the frame pulse opens after its delay.
  bool tooltip_armed = false;
  std::size_t tooltip_window = 0;
  std::optional<NodeId> tooltip_candidate;
  std::optional<dori::clock::SteadyTime> hover_since;
  // The tooltip shown now: its popup and the node whose tooltip it is.
  std::optional<std::pair<std::uint64_t, NodeId>> shown_tooltip;
};

class Ui {
 public:
  // The position argument of insert_child that appends.
  static constexpr std::uint64_t kEnd = std::numeric_limits<std::uint64_t>::max();

  Ui();
  ~Ui();
  Ui(const Ui&) = delete;
  Ui& operator=(const Ui&) = delete;

  // This Ui's number, which no other Ui of the process shares: records kept
  // outside a Ui (node handles, animation indices) note it so that another
  // Ui never takes them for its own.
  std::uint64_t serial() const { return serial_; }

  // ---- Arena -------------------------------------------------------------

  // The record of a live handle, or null.
  node::Node* node(NodeId id) { return live_slot(nodes_, id); }
  const node::Node* node(NodeId id) const { return live_slot(nodes_, id); }
  bool live(NodeId id) const { return node(id) != nullptr; }
  std::size_t slot_count() const { return nodes_.size(); }
  // The nodes alive now.
  std::size_t live_count() const { return nodes_.size() - free_slots_.size(); }
  // Every slot, freed ones included (null).
  const NodeSlots& slots() const { return nodes_; }

  // A new detached node, in a freed slot (last freed first) or a new one.
  NodeId alloc_node(node::Kind kind, std::string_view type_name);
  // A new node with owned copies of the classes and the children appended
  // in order (stale children are skipped).
  NodeId create(node::Kind kind, std::string_view type_name, std::vector<std::string> classes = {},
                const std::vector<NodeId>& children = {});

  // ---- Tree edits --------------------------------------------------------

  // Makes `child` a child of `parent` at `position` (kEnd or any position
  // past the end appends). A node is never inserted under itself or under
  // one of its descendants.
  void insert_child(NodeId parent, std::uint64_t position, NodeId child);
  // Takes a node out of its parent; it stays alive.
  void detach(NodeId node);
  // Frees a node and its whole subtree; does not detach it first.
  void remove(NodeId node);
  // Detaches, then removes.
  void destroy(NodeId node);
  // Lets go of what the Ui holds of a detached node and its subtree as
  // `remove` does (the focus, the pointer's nodes, a slider's track), the
  // nodes staying alive: a subtree freed over later frames is out of the
  // input's way from the frame it left.
  void let_go(NodeId node);
  // Detaches `child` only while `parent` is its parent.
  void detach_from(NodeId parent, NodeId child);
  // A 0 x 0 drawing context and a new parentless "Canvas" node of class
  // "canvas" with the given size.
  CanvasHandle canvas(double width, double height);
  // Puts a rendered picture into a Canvas node (dropping the one before)
  // and repaints it; a stale node or one of another kind drops the
  // picture. The trace counts "image <w>x<h> " and the style classes of the
  // node, its parent and grandparent, each joined with "." and ended by "/".
  void set_canvas_image(NodeId canvas, std::optional<image::Image> picture);
  // The same for a picture of the size of the one shown whose pixels differ
  // from it only inside `changed` (picture pixels, right and bottom edges
  // out): only where those pixels show is repainted. Anything else (no
  // picture shown, another size, a node never painted) repaints the node.
  void set_canvas_image_within(NodeId canvas, image::Image picture, const dori_canvas::gfx::Rect& changed);
  // The same for pixels that differ only inside the boxes: only where
  // those show is repainted (none: nothing).
  void set_canvas_image_within(NodeId canvas, image::Image picture, std::span<const dori_canvas::gfx::Rect> changed);
  // Sets or clears a node's clip node (its overlay slot).
  void set_clip(NodeId node, std::optional<NodeId> clip);
  void set_overlay(NodeId anchor, std::optional<NodeId> overlay) { set_clip(anchor, overlay); }
  // A label's graphic; a wrapper's content label is meant.
  void set_graphic(NodeId node, std::optional<NodeId> graphic);

  // The children in order, inner parts of controls left out.
  std::vector<NodeId> children(NodeId node) const;
  // The live children whose managed flag is set, in order.
  std::vector<NodeId> managed_children(NodeId node) const;
  // The parent's children become its inner parts followed by `list`.
  void set_children(NodeId parent, const std::vector<NodeId>& list);
  // As set_children, then destroys the old children left without a parent.
  void replace_children(NodeId parent, const std::vector<NodeId>& list);
  // The nodes of the subtree (root included, document order) that match
  // "#id", ".class" or a type name.
  std::vector<NodeId> lookup_all(NodeId root, std::string_view selector) const;
  // Fires the scene-change event on the listening nodes of the subtree.
  void notify_tree_change(NodeId node);
  // Counts every node joining or leaving a parent and every change of a
  // node's style classes: equal counts mean no such edit in between.
  std::uint64_t tree_edits() const { return tree_edits_; }
  void notify_scene_change(NodeId node) { notify_tree_change(node); }

  // ---- Style identity and state ------------------------------------------

  void add_class(NodeId node, std::string_view cls);
  // Removes the first equal class.
  void remove_class(NodeId node, std::string_view cls);
  // On: appends the class unless present; off: removes every occurrence.
  void toggle_class(NodeId node, std::string_view cls, bool on);
  void set_classes(NodeId node, std::vector<std::string> classes);
  std::vector<std::string> classes(NodeId node) const;
  std::vector<std::string> describe(NodeId node) const { return classes(node); }
  bool has_class(NodeId node, std::string_view cls) const;
  void set_id(NodeId node, std::string_view id);
  // Replaces the inline style when the text differs.
  void set_style(NodeId node, std::string_view text);
  // A built-in pseudo-class bit, or a custom name.
  void set_pseudo_class(NodeId node, std::string_view name, bool on);
  // A label's selected state: the bits, selected-changed, and the other
  // members of its toggle group deselected (arena order).
  void set_selected(NodeId node, bool selected);
  // What a button-like label does when the user activates it, then its
  // action event (nothing under a disabled node).
  void activate(NodeId node);
  // A titled pane's expanded state; animated over 350 ms when the pane is
  // animated and shown in a window.
  void set_expanded(NodeId node, bool expanded);
  // Switches :contains-focus on every ancestor (parent links only).
  void set_contains_focus(NodeId node, bool on);
  // Marks the node for a restyle in the next pass and requests a paint.
  void restyle(NodeId node);

  // ---- Code-set style values ---------------------------------------------

  void set_spacing(NodeId node, double spacing);
  void set_padding(NodeId node, css::Insets padding);
  void set_alignment(NodeId node, css::Pos pos);
  void set_content_display(NodeId node, css::ContentDisplay display);
  void set_graphic_text_gap(NodeId node, double gap);
  void set_font(NodeId node, css::Font font);
  // The node opacity and the code-set opacity.
  void set_opacity(NodeId node, double value);
  // A null effect is an explicit "no effect".
  void set_effect(NodeId node, css::EffectPtr effect);
  void set_text_fill(NodeId node, const color::Color& color);
  // No paint is stored as "set to no paint".
  void set_fill(NodeId node, std::optional<css::Paint> paint);
  void set_stroke(NodeId node, std::optional<css::Paint> paint);
  void set_wrap_text(NodeId node, bool wrap);

  // ---- Sizes, transforms and layout constraints --------------------------

  void set_min_size(NodeId node, double width, double height);
  void set_pref_size(NodeId node, double width, double height);
  void set_max_size(NodeId node, double width, double height);
  void set_min_width(NodeId node, double width);
  void set_min_height(NodeId node, double height);
  void set_pref_width(NodeId node, double width);
  void set_pref_height(NodeId node, double height);
  void set_max_width(NodeId node, double width);
  void set_max_height(NodeId node, double height);
  void set_translate_x(NodeId node, double x);
  void set_translate_y(NodeId node, double y);
  // Writes a transform field (translate, scale, rotate) when the value
  // differs; the area it covered and the new one are repainted.
  void set_transform_field(NodeId node, double node::Node::*field, double value);
  void set_managed(NodeId node, bool managed);
  void set_hgrow(NodeId node, std::uint8_t priority);
  void set_vgrow(NodeId node, std::uint8_t priority);
  // The node's own alignment inside its parent.
  void set_child_alignment(NodeId node, css::Pos pos);

  // ---- Kind-specific values ----------------------------------------------

  NodeId label(std::uint8_t flavour, std::string_view type_name, std::vector<std::string> classes,
               std::string_view text);
  // A label's text with mnemonic underscores processed; empty for others.
  std::string label_display_text(NodeId node) const;
  // The text of a Label, Text or text input (a wrapper answers for its
  // content); empty for others.
  std::string text(NodeId node) const;
  // A copy of a text input's prompt; none for other kinds.
  std::optional<std::string> input_prompt(NodeId node) const;
  // The layout a TextFlow made for a Text node it holds; none otherwise.
  std::shared_ptr<const text::FlowText> flow_layout(NodeId node) const;
  void set_text(NodeId node, std::string_view text);
  void set_input_text(NodeId node, std::string_view text);
  void set_input_prompt(NodeId node, std::string_view text);
  // The input method's composition text shown at a text input's caret.
  void set_preedit(NodeId node, std::string_view text);
  // Both ends of a text input's selection at the character of that index
  // (counted in characters; past the end: the end).
  void set_caret(NodeId node, std::uint64_t index);
  // `pixel_side`: each picture pixel stands for a square of that side (see
  // ImageViewData); 1 for a picture drawn as it is.
  void set_image(NodeId node, std::optional<image::Image> image, std::int32_t pixel_side = 1);
  void set_viewport(NodeId node, std::optional<node::Viewport> viewport);
  void set_preserve_ratio(NodeId node, bool preserve);
  void set_fit_width(NodeId node, double width);
  void set_fit_height(NodeId node, double height);
  void set_center(NodeId border_pane, std::optional<NodeId> node);
  void set_left(NodeId border_pane, std::optional<NodeId> node);
  void set_top(NodeId border_pane, std::optional<NodeId> node);
  void set_list_selection(NodeId list, std::optional<std::size_t> index);
  // Shows a ComboBox's value in its display cell.
  void refresh_combo_display(NodeId combo);
  void set_tooltip(NodeId node, Tooltip tooltip);
  // Replaces the text of the node's tooltip (other fields kept); hides it
  // when it is showing.
  void set_tooltip_text(NodeId node, std::string_view text);
  // The corner arcs of a rectangle Shape; other nodes ignore it.
  void set_arc_size(NodeId node, double arc_width, double arc_height);

  // ---- Visibility and state ----------------------------------------------

  void set_disable(NodeId node, bool disabled);
  void set_visible(NodeId node, bool visible);
  // Where the node paints among its siblings (greater is later, on top).
  void set_view_order(NodeId node, double order);

  // ---- Builders ----------------------------------------------------------

  NodeId region();
  NodeId hbox(const std::vector<NodeId>& children, double spacing);
  NodeId vbox(const std::vector<NodeId>& children, double spacing);
  NodeId stack_pane(const std::vector<NodeId>& children);
  NodeId flow_pane(const std::vector<NodeId>& children, double hgap, double vgap);
  NodeId text_node(std::string_view text);
  NodeId rectangle(double width, double height);
  NodeId circle(double radius);
  NodeId svg_path(std::string_view path);
  // A line icon of the built-in table ("info" for an unknown name) in a
  // square box of `size`, class "vicon"; the stroke width is in grid units.
  NodeId icon(std::string_view name, const color::Color& color, double size, double stroke_width);

  // ---- Text layout of controls --------------------------------------------

  // Fits a label's text and graphic into the content box (x, y, width,
  // height) by its content display, gap, padding, wrapping and overrun;
  // stores a controls::LabelledLayout on it and moves its graphic.
  void layout_labelled(NodeId label, css::Pos alignment, double x, double y, double width, double height);
  // Arranges a TextFlow's managed children as running text; moves nothing.
  // A wrap width of 0 or less does not wrap.
  text_flow::FlowLayout layout_text_flow(NodeId flow, double wrap_width);

  // ---- Controls ----------------------------------------------------------

  NodeId button(std::string_view text);
  NodeId check_box(std::string_view text);
  NodeId radio_button(std::string_view text);
  // Appends a "box" part holding a "mark" part: the look of a check box.
  void add_check_graphic(NodeId node, std::string_view box_class, std::string_view mark_class);
  // The "arrow" part inside every arrow button.
  NodeId arrow_region();
  // A StackPane "arrow-button" holding an arrow Region (not parts).
  NodeId arrow_button();
  NodeId menu_button(std::string_view text, std::vector<MenuItem> items);
  // A title-bar button showing the glyph, with a tooltip after 1 s; it never
  // takes keyboard focus.
  NodeId window_button(NodeId glyph, std::string_view tooltip, bool close);
  // The glyphs of the maximize button: one square, or two while maximized.
  NodeId maximize_glyph();
  NodeId restore_glyph();
  NodeId titled_pane(std::string_view title, std::optional<NodeId> content);
  // The content of a TitledPane or ScrollPane; the old one is detached.
  void set_content(NodeId node, std::optional<NodeId> content);

  NodeId scroll_pane(std::optional<NodeId> content);
  NodeId scroll_bar(bool vertical);
  // The horizontal bar policy set in code becomes never.
  void set_hbar_policy(NodeId pane);
  void set_fit_to_width(NodeId node);
  void set_fit_to_height(NodeId node);
  Bounds viewport_bounds(NodeId pane) const;
  // The scroll values of a ScrollPane, limited to their ranges; a change
  // moves the content and fires the axis' scroll event.
  void set_hvalue(NodeId pane, double x);
  void set_vvalue(NodeId pane, double y);
  // As set_hvalue and set_vvalue, leaving a running glide alone.
  void apply_hvalue(NodeId pane, double x);
  void apply_vvalue(NodeId pane, double y);
  // Starts or re-targets the smooth glide of a ScrollPane (to the values)
  // or a ListView (to the scroll offset `target_v`), one step per frame.
  void glide_to(NodeId node, double target_h, double target_v);
  // Ends the node's glide and frees its animation slot.
  void stop_glide(NodeId node);

  NodeId progress_bar(double progress);
  NodeId progress_indicator();
  // A negative progress is indeterminate.
  void set_progress(NodeId node, double progress);
  NodeId slider(double min, double max, double value);
  // Limits the value to the range, stores it and places the thumb.
  void set_slider_value(NodeId slider, double value);
  // The slider's value; 0 for a node that is no slider (or is gone).
  double slider_value(NodeId slider) const;
  // As set_slider_value, first snapping to the ticks when the slider snaps.
  void set_slider_value_snapped(NodeId slider, double value);
  // Where the last layout put the slider's track.
  void set_slider_track(NodeId slider, SliderTrack track);
  std::optional<SliderTrack> slider_track(NodeId slider) const;
  // Places the thumb from the value and the track.
  void position_slider_thumb(NodeId slider);

  NodeId combo_box(const std::vector<std::string>& items);
  // New items; the selection stays on an item of the same text, if any.
  void set_items(NodeId combo, const std::vector<std::string>& items);
  void set_prompt_text(NodeId combo, std::string_view text);
  // The selected item's text, else an editable ComboBox's edited value;
  // null when there is none.
  node::SharedText combo_value(NodeId combo) const;
  // Selects the first item of that text; without one, nothing is selected
  // and an editable ComboBox keeps the text as its edited value (shown in
  // its editor, firing the value change).
  void set_combo_value(NodeId node, std::string_view text);
  // Gives the ComboBox a text field editor in place of its display cell;
  // the editor's action and its loss of focus commit the typed text.
  void set_combo_editable(NodeId combo);
  // Takes over an editable ComboBox's editor text: the item of that text is
  // selected, else the text is the edited value; a change fires the value
  // change and an action.
  void commit_combo_edit(NodeId combo);

  // A ListView over the items: a "virtual-flow" holding a "clipped-container"
  // with the "sheet" of cells and a hidden vertical scroll bar; its layout
  // asks `cells` for the node of each row in view.
  NodeId list_view(std::vector<node::SharedText> items, node::CellFactory cells);
  // Selects an item of a ComboBox (firing the value change and an action),
  // a ListView or a list choice (none there is the first item; an index
  // past the end changes nothing); nothing selects none.
  void select(NodeId node, std::optional<std::size_t> index);
  // Sends the node an action event through the dispatcher.
  void fire_action(NodeId node);
  // Calls the node's own action handlers (filters too) with a copy of the
  // event turned into an action; nothing bubbles.
  void fire_action_event(NodeId node, const event::InputEvent& event);
  // A ListView's or ComboBox's selected index, a list choice's index.
  std::optional<std::size_t> selected_index(NodeId node) const;
  // Marks a list choice's selected button and shows the selected item's
  // content in its holder (the previous content is detached).
  void refresh_choice(NodeId choice);

  NodeId image_view(std::optional<image::Image> image);
  void set_smooth(NodeId node, bool smooth);
  // A text field or, multi-line, a text area.
  NodeId text_field(std::string_view text, bool multiline, std::string_view cls, std::string_view type_name);
  // A "DatePicker": its display field, then an arrow button opening a calendar.
  NodeId date_picker();
  // Shows the date in the picker's field; fires the value change when it differs.
  void set_date(NodeId picker, std::optional<pickers::Date> date);
  // ---- Clipboard -----------------------------------------------------------

  // This Ui's clipboard, made on first use.
  clipboard::Clipboard& clipboard();

  // ---- Change events and attached data -----------------------------------

  // Registers a change listener; returns its id (an id is used up also
  // when the node is stale).
  std::uint64_t on(NodeId node, std::uint8_t kind, node::ChangeCallback callback);
  // Calls the node's listeners of that kind in registration order; those
  // registered or removed meanwhile do not change this dispatch.
  void fire(NodeId node, std::uint8_t kind);
  void remove_handlers(NodeId node, std::uint64_t id);
  // Removes the node's input handlers with that id; the others keep their order.
  void remove_event_handler(NodeId node, std::uint64_t id);
  // Registers an input handler (a filter runs on the way down); returns its
  // id. A stale node drops the callback.
  std::uint64_t add_event_handler(NodeId node, event::EventType type, node::InputCallback callback,
                                  bool filter = false);
  // Puts the callback into the node's one handler slot of that type (id
  // kHandlerSlot + type), replacing the handler there.
  void set_event_handler(NodeId node, event::EventType type, node::InputCallback callback);
  static constexpr std::uint64_t kHandlerSlot = 0xF0000000;
  // Copies the anchor's size to the target whenever the event fires.
  void bind_size_to(NodeId anchor, std::uint8_t kind, NodeId target);
  // Calls a window's handlers of a window event kind.
  void fire_with(std::size_t window, std::uint8_t kind);

  template <class T>
  void set_data(NodeId id, std::shared_ptr<T> value) {
    store_data(id, std::type_index(typeid(T)), std::move(value));
  }
  template <class T>
  std::shared_ptr<T> data_of(NodeId id) const {
    return std::static_pointer_cast<T>(find_data(id, std::type_index(typeid(T))));
  }
  void set_property(NodeId node, std::string name, std::any value);
  bool has_property(NodeId node, std::string_view name) const;
  // Drops the named entry and its value.
  void remove_node_property(NodeId node, std::string_view name);

  // ---- Invalidation ------------------------------------------------------

  // Marks the node for layout (and its ancestors as having layout below)
  // and drops their cached sizes.
  void request_layout(NodeId node);
  // Marks the window that shows the node for a repaint.
  void request_paint(NodeId node);
  // As request_paint for a node whose own drawing is unchanged but drawn
  // elsewhere or otherwise blended (moved, faded, reordered): only what
  // holds it is marked, so pictures of it stay good.
  void request_placement_paint(NodeId node);
  // Records that the node's window wants another paint after `ms`.
  void repaint_after(NodeId node, double ms);
  // From a painter: the picture changes with time, so it is painted live.
  void request_paint_after(NodeId node, double ms) {
    note_live_picture();
    repaint_after(node, ms);
  }
  // Clears hover and pressed in the subtree.
  void clear_pointer_state(NodeId node);

  // ---- Style pass and sheets ---------------------------------------------

  // Restyles the node's dirty ancestors top-down, then its subtree.
  void apply_css(NodeId node);
  // apply_css where the node's own style is out of date (it or an ancestor
  // waits for a restyle); else nothing: what waits below it is styled by the
  // window's next restyle, which shares equal styles across the window.
  void apply_own_css(NodeId node);
  void restyle_subtree(NodeId node, bool force);
  // Registers or replaces a named sheet and re-parses all of them.
  void add_stylesheet(std::string_view name, std::string_view text);
  // Rebuilds the author sheet from the sources and marks every node.
  void reload_stylesheets();
  const std::shared_ptr<const css::Stylesheet>& base_sheet() const { return base_sheet_; }
  void set_base_sheet(std::shared_ptr<const css::Stylesheet> sheet) { base_sheet_ = std::move(sheet); }
  const std::shared_ptr<const css::Stylesheet>& author_sheet() const { return author_sheet_; }
  std::vector<css::SheetSource>& sheet_sources() { return sheet_sources_; }

  // ---- Geometry ----------------------------------------------------------

  // Padding plus border insets, snapped to device pixels.
  css::Insets insets(NodeId node) const;
  static css::Insets border_insets(const std::vector<style::BorderLayer>& borders);
  // The node's visual bounds in its own coordinates.
  Bounds bounds_in_local(NodeId node) const;
  Bounds node_bounds(NodeId node) const { return bounds_in_local(node); }
  // The local bounds mapped into the parent's coordinates.
  Bounds bounds_in_parent(NodeId node) const;
  dori_canvas::gfx::Matrix local_transform(NodeId node) const;
  dori_canvas::gfx::Matrix local_to_window(NodeId node) const;
  dori_canvas::gfx::Matrix scene_transform(NodeId node) const { return local_to_window(node); }
  Bounds bounds_in_window(NodeId node) const;
  Bounds bounds_in_scene(NodeId node) const { return bounds_in_window(node); }
  dori_canvas::gfx::Point scene_to_local(NodeId node, double x, double y) const;
  // 0 horizontal, 1 vertical, 2 none.
  std::uint8_t content_bias(NodeId node) const;
  // which: 0 minimum, 1 preferred, 2 maximum; axis: 0 width, 1 height;
  // other: the other dimension, -1 when not given.
  double compute_size(NodeId node, int which, int axis, double other);
  // Resizes a resizable node to its bounded preferred size.
  void autosize(NodeId node);
  // Moves the node so that its bounds start at (x, y).
  void relocate(NodeId node, double x, double y);
  // Sets the node's layout x and y themselves.
  void set_layout_position(NodeId node, double x, double y);
  void resize(NodeId node, double width, double height);
  // The drawing size of a Canvas or a Rectangle shape.
  void set_size(NodeId node, double width, double height);

  // ---- Layout ------------------------------------------------------------
  //
  // Sizes are logical pixels. Size queries take which (0 minimum,
  // 1 preferred, 2 maximum), axis (0 width, 1 height) and the other
  // dimension (-1 when not given). Bias bytes are node::kBias*.

  // Restyles and lays out every open window and its layers, then fires the
  // size events of the resized nodes and the layout-finished events.
  void layout();
  // Lays the node out when it is layout-dirty, then its dirty subtree.
  void layout_node(NodeId node);
  // request_layout on the node and every node below it.
  void request_layout_below(NodeId node);
  // Takes the font worker's answers for this thread; once the fonts changed
  // since this Ui last looked, every node of its open windows is laid out
  // again, so that texts shown with a missing glyph take the font found.
  void take_font_answers();
  // Places the parts of a control node (ListView, ComboBox, MenuButton,
  // Slider, progress controls, ScrollBar, ScrollPane).
  void layout_control(NodeId node);
  // Places a scroll bar's thumb from its value.
  void position_thumb(NodeId bar);
  // The number of layout_node visits so far (a measure of the work done).
  std::uint64_t layout_visits() const { return layout_visits_; }
  // The steady-clock time spent in layout() so far, restyles and size
  // events included (a call made from inside one counts once).
  std::chrono::nanoseconds layout_time() const { return layout_time_; }
  // The steady-clock time spent in repaint_window() so far.
  std::chrono::nanoseconds paint_time() const { return paint_time_; }

  // v rounded up to whole device pixels of the node's window (when it snaps).
  double snap_to_pixels(NodeId node, double v) const;
  // The size of a resizable node in an available area, by its content bias.
  std::pair<double, double> bounded_node_size(NodeId node, double available_width, double available_height,
                                              bool fill_width, bool fill_height);
  std::pair<double, double> child_area_size(NodeId node, double available_width, double available_height,
                                            bool fill_width, bool fill_height) {
    return bounded_node_size(node, available_width, available_height, fill_width, fill_height);
  }
  // Resizes the child inside the area within its limits, then places it.
  void layout_in_area(NodeId container, NodeId child, const layout::Area& area, double area_baseline,
                      const css::Insets& margins, bool fill_width, bool fill_height, std::uint8_t hpos,
                      std::uint8_t vpos);
  // Places the child in the area with its margins rounded; no resize.
  void position_with_margins(NodeId container, NodeId child, const layout::Area& area, const css::Insets& margins,
                             std::uint8_t hpos, std::uint8_t vpos);
  // Relocates the child to its place inside the area less the margins.
  void position_in_area(NodeId container, NodeId child, const layout::Area& area, double area_baseline,
                        const css::Insets& margins, std::uint8_t hpos, std::uint8_t vpos);
  // The baseline on which all the children of an area can align.
  double area_baseline_offset(const std::vector<NodeId>& children, layout::WidthFor width_for, double area_height,
                              bool fill_height, double min_complement);
  // How far below the node's top its first baseline lies; none without one.
  std::optional<double> baseline_offset(NodeId node);

  // A child's area along one axis: its snapped size plus its margins.
  double child_min_area_width(NodeId container, NodeId child, const css::Insets& margins, double height,
                              bool fill_height);
  double child_pref_area_width(NodeId container, NodeId child, const css::Insets& margins, double height,
                               bool fill_height);
  double child_min_area_height(NodeId container, NodeId child, const css::Insets& margins, double width);
  double child_pref_area_height(NodeId container, NodeId child, const css::Insets& margins, double width);

  // Computed sizes by kind.
  double region_size(NodeId node, int which, int axis);
  double box_size(NodeId node, bool horizontal, bool fill, bool minimum, double other, int axis);
  double stack_pane_size(NodeId node, bool minimum, int axis, double other);
  double flow_pane_size(NodeId node, bool minimum, int axis, double other);
  double grid_pane_size(NodeId node, int axis, bool minimum, double other);
  double border_pane_size(NodeId node, int axis, bool minimum, double other);
  double text_flow_size(NodeId node, int which, int axis, double other);
  double control_size(NodeId node, int which, int axis, double other);
  // A label's text, graphic and label padding plus its insets.
  double labelled_size(NodeId node, int which, int axis, double other);
  // The width of "W" in the node's font.
  double column_width(NodeId node);
  // The width a ComboBox's widest item needs.
  double combo_items_width(NodeId combo);

  // Box areas along the box: sized, then grown or shrunk to a length.
  std::vector<double> child_area_sizes(NodeId box, const std::vector<NodeId>& children, bool horizontal,
                                       bool minimum, bool fill, double other);
  double adjust_area_sizes(NodeId box, const std::vector<NodeId>& children, std::vector<double>& sizes,
                           double length, double other, bool horizontal, bool fill);
  double grow_or_shrink_areas(NodeId box, const std::vector<NodeId>& children, std::vector<double>& sizes,
                              double amount, double other, std::uint8_t priority, bool horizontal, bool fill);
  // The largest child area across a box (width when across_is_height is
  // off); lengths, when given, are the children's lengths along the box.
  double max_child_area_size(NodeId box, const std::vector<NodeId>& children, bool across_is_height, double other,
                             const std::vector<double>* lengths, bool minimum, css::Pos alignment);
  void layout_box(NodeId box, bool horizontal, bool fill);

  // FlowPane runs for a run length, and the extent of their block.
  std::vector<layout::FlowRun> flow_runs(NodeId pane, double run_length);
  double runs_extent(NodeId pane, const std::vector<layout::FlowRun>& runs, bool horizontal, bool across_width) const;
  void normalize_run(NodeId pane, layout::FlowRun& run, bool horizontal, std::uint8_t row_alignment,
                     double run_offset, double hgap, double vgap);

  // GridPane tracks; direction 0 rows, 1 columns.
  layout::GridTracks grid_tracks(NodeId grid, int direction) const;
  layout::GridTrackSizes grid_track_sizes(NodeId grid, int direction, bool minimum,
                                          const std::vector<double>* other_sizes);
  double adjust_grid_tracks(NodeId grid, int direction, layout::GridTrackSizes& tracks, double length);
  double grow_or_shrink_tracks(NodeId grid, int direction, const layout::GridTracks& tracks,
                               std::vector<double>& sizes, double amount, std::uint8_t priority);

  // A BorderPane's live, managed regions: top, left, center, right, bottom.
  std::array<std::optional<NodeId>, 5> border_regions(NodeId pane) const;

  // ---- Windows -----------------------------------------------------------

  // A window record for the root (the first closed slot is reused); its
  // index. Wakes the loop, which opens the native window.
  std::size_t open_window(WindowSpec spec, NodeId root);
  // Asks the close handler, if any, then closes.
  void request_window_close(std::size_t window);
  // Clears the open flag; closing window 0 requests the quit.
  void close_window(std::size_t window);
  void post_window_request(std::size_t window, WindowRequest request);
  // Stores the flag (an index past the list is ignored); fires kind 2 on a change.
  void set_window_maximized(std::size_t window, bool maximized);
  // The time until the window wants a paint: its pending repaint delay, and
  // the caret-blink remainder (1..500 ms) while a text input has focus.
  std::optional<std::chrono::milliseconds> next_window_wake(std::size_t window) const;
  // Whether one of the window's timed repaints or its caret turn is due now.
  bool window_wake_due(std::size_t window) const;
  // Forgets the window's pending repaint delay (it is being painted).
  void forget_window_repaint(std::size_t window);
  // The window's focus node while it is live.
  std::optional<NodeId> focused_node(std::size_t window) const;
  // Shows the content (a node without a parent) above the window's root,
  // behind a scrim when the options ask for one; returns the new handle.
  std::uint64_t show_popup(std::size_t window, NodeId content, popup::PopupOptions options, double x, double y);
  // Removes the popup from its window and detaches its content; a second
  // call does nothing.
  void close_popup(std::uint64_t handle);
  // A new requested position; a handle of no open popup does nothing.
  void move_popup(std::uint64_t handle, double x, double y);
  // The open popup with that handle, or null.
  popup::Popup* find_popup(std::uint64_t handle);
  // A "context-menu" of the items shown at (x, y); closing it destroys it.
  std::uint64_t show_context_menu(std::size_t window, std::vector<MenuItem> items, double x, double y);
  // Destroys a closed popup's content in a posted task unless it is shown again.
  void destroy_popup_content_later(NodeId content, const char* task_name);
  // Opens or closes a MenuButton's menu below it.
  void set_menu_showing(NodeId menu_button, bool show);
  // Opens or closes a ComboBox's popup list (a MenuButton's menu).
  void set_showing(NodeId node, bool show);
  // Whether the node's popup closed less than 300 ms ago.
  bool popup_recently_closed(NodeId node) const;
  bool quit_requested() const { return quit_requested_; }
  void request_quit() { quit_requested_ = true; }
  // The deadline input routing lowers (tooltips); the frame turn takes it.
  void lower_wake_deadline(dori::clock::SteadyTime at);
  std::optional<dori::clock::SteadyTime> take_wake_deadline() { return std::exchange(wake_deadline_, std::nullopt); }
  // The frame pulse's wait until its next step: none idles, zero is at once.
  std::optional<std::chrono::milliseconds>& pulse_wake_delay() { return pulse_wake_delay_; }

  std::vector<Window>& windows() { return windows_; }
  const std::vector<Window>& windows() const { return windows_; }
  std::vector<popup::Popup>& popups() { return popups_; }
  const std::vector<popup::Popup>& popups() const { return popups_; }
  // The connected displays, primary first; refreshed whenever a window opens.
  const std::vector<app::DisplayInfo>& displays() const { return displays_; }
  void set_displays(std::vector<app::DisplayInfo> displays) { displays_ = std::move(displays); }
  // The open window that shows the node.
  std::optional<std::size_t> window_of(NodeId node) const;
  // The scale factor of the node's window; 1 when it is in none.
  double window_scale(NodeId node) const;

  // ---- Painting ----------------------------------------------------------

  // Paints the node and its subtree; the canvas's save depth is kept.
  void paint_node(dori_canvas::gfx::Canvas& canvas, NodeId node);
  // Marks the node still (`Node::still_picture`) and readies the pixels of
  // the picture its next paint makes of it, as laid out now.
  void hold_still(NodeId node);
  // Paints the window's root, then its layers, counting one paint frame.
  void paint_window(std::size_t window, dori_canvas::gfx::Canvas& canvas);
  // Repaints what changed since the last call (all of it the first time,
  // after a resize or a scale change): clears the changed boxes of the
  // canvas (device pixels) and paints the window clipped to them (the
  // window's `repainted`). Returns the box around them in device pixels;
  // nothing when nothing changed.
  std::optional<dori_canvas::gfx::Rect> repaint_window(std::size_t window, dori_canvas::gfx::Canvas& canvas);
  // Adds where the node and its subtree draw now (shadows and all) to its
  // window's changed area.
  void invalidate_bounds(NodeId node);
  // The same for a node about to be moved, scaled or turned: its own
  // drawing is unchanged, so the pictures of it stay good.
  void invalidate_placement(NodeId node) { add_dirty_bounds(node); }
  // The box around the window's changed area (window coordinates) as the
  // next repaint takes it, with the never-painted nodes' parts where they
  // are laid out now; none when nothing changed or all of it is due.
  std::optional<dori_canvas::gfx::Rect> changed_area(std::size_t window);
  // The filter of a drop or inner shadow.
  static std::shared_ptr<const dori_canvas::gfx::ImageFilter> make_image_filter(const css::Shadow& shadow);
  LayerCache& layer_cache() { return layer_cache_; }
  // Painters call this when what they draw changes with time without a
  // repaint request (a blinking caret, a spinner, an animated picture, a
  // painter of its own); the effect layer cache then paints that subtree
  // live instead of keeping its picture.
  void note_live_picture() { live_picture_ = true; }
  // Whether a live picture was noted; stores `noted` in its place.
  bool exchange_live_picture(bool noted) { return std::exchange(live_picture_, noted); }
  std::uint64_t paint_frames() const { return paint_frames_; }
  // Pictures of large gradient fills, kept by what they draw.
  paint::FillCache& fill_cache() { return fill_cache_; }
  void clear_paint_caches() {
    layer_cache_.clear();
    fill_cache_.clear();
  }
  // The pictures of large fills, frosts, strokes and turned fills that no
  // paint since paint frame `frame` drew go: what a page that left drew
  // alone. The pictures of nodes go with their nodes.
  void drop_paint_pictures_unused_since(std::uint64_t frame);

  // ---- Glass ---------------------------------------------------------------

  // What the window backdrop publishes and glass panels paint from.
  GlassSource& glass() { return glass_; }
  const GlassSource& glass() const { return glass_; }

  // ---- Snapshots and window metrics --------------------------------------

  // Renders the window off screen and writes it as a PNG file; fails with
  // "no surface" for an empty size and "encode" when it cannot be encoded.
  dori::Status snapshot_png(std::size_t window, const std::string& path);
  // The rendering alone, for a writer thread to write with `write_png`.
  dori::Result<image::Image> window_picture(std::size_t window);
  // Writes the picture as a PNG file. It waits for the disk: any thread but
  // the UI thread.
  static dori::Status write_png(const image::Image& picture, const std::string& path);
  // The node as a new picture of its local bounds (1 by 1 at least).
  std::optional<image::Image> snapshot(NodeId node);
  void set_window_size(std::size_t window, double width, double height);
  void set_window_scale(std::size_t window, double scale);

  // ---- Window tree description -------------------------------------------

  // Lays the windows out, then describes the window's root (path "0") and
  // its layers ("o0", "o1", ...): one record per node in visiting order
  // (path, type, classes, id, window bounds, visibility, text), with the
  // described nodes in the same order. Numbers keep three decimals.
  std::pair<std::vector<nlohmann::ordered_json>, std::vector<NodeId>> describe_window(std::size_t window);
  // The records of describe_window as one JSON array.
  nlohmann::ordered_json window_info(std::size_t window);
  // Appends the record of the node and of its listed descendants; a stale
  // node adds nothing.
  void describe_node(NodeId node, const std::string& path, std::vector<nlohmann::ordered_json>& records,
                     std::vector<NodeId>& nodes);

  // ---- Clock -------------------------------------------------------------

  // Milliseconds since the Ui was made, or the value of its fixed clock.
  std::uint64_t clock_ms() const;
  // A fixed clock shows animations as one still frame (a test mode).
  void set_fixed_clock(std::optional<std::uint64_t> ms) { fixed_clock_ms_ = ms; }
  bool fixed_clock() const { return fixed_clock_ms_.has_value(); }
  // ---- Animations --------------------------------------------------------

  // A stopped record in the lowest free slot (or a new one); its index. The
  // children of a composite get it as their parent; an index naming no
  // record at the call is left out of the children.
  std::size_t add_animation(anim::AnimationKind kind, std::vector<std::size_t> children,
                            std::vector<anim::KeyFrame> key_frames, double duration);
  // The record at the index, or null for a free slot or an index past the end.
  anim::Animation* animation(std::size_t index);
  const anim::Animation* animation(std::size_t index) const;
  std::size_t animation_count() const { return animations_.size(); }
  // Resumes a paused record; restarts any other one with fresh start values.
  // Marks every window for repaint and wakes the loop.
  void play(std::size_t index);
  void reset_animation(std::size_t index);
  // Stopped, its queued key-frame actions void, back at its start.
  void stop_animation(std::size_t index);
  void pause_animation(std::size_t index);
  // Stops the record and frees its slot; a composite's children stay.
  void remove_animation(std::size_t index);
  anim::Clock& anim_clock() { return *anim_clock_; }

  // ---- Animation builders (stopped records unless said; their index) ----

  // A timeline lasting until its latest key frame.
  std::size_t timeline(std::vector<anim::KeyFrame> key_frames);
  // Composites lasting the longest child, or all children one after another.
  std::size_t animate_together(std::vector<std::size_t> children);
  std::size_t animate_sequence(std::vector<std::size_t> children);
  // Transitions whose open start values are read when the run starts.
  std::size_t translate_to(NodeId node, const anim::Axes& from, const anim::Axes& to, double duration);
  std::size_t scale_to(NodeId node, const anim::Axes& from, const anim::Axes& to, double duration);
  std::size_t fade(NodeId node, std::optional<double> from, double to, double duration);
  // One full turn further from the rotation at the start of the run.
  std::size_t spin(NodeId node, double duration);
  // Endless: opacity 1 then 0.2 for half a period each, after the delay (seconds).
  std::size_t blink(NodeId node, double period_s, double delay_s);
  // Endless: up by 1.5 and back over 1700 ms each way.
  std::size_t bob(NodeId node);
  // Endless: leftwards by the distance, at seconds per 792 pixels (0.6 of it at least).
  std::size_t marquee(NodeId node, double distance, double seconds_per_792);
  // Runs the action once after the delay, from a played pause whose slot is
  // freed then.
  void after_delay(double ms, std::function<void(Ui&)> action);

  // ---- Frame timers ------------------------------------------------------

  // Stores the timer, inactive, in the lowest free slot (or a new one); its
  // index, which is its handle for its whole life.
  std::size_t add_frame_timer(anim::FrameTimer timer);
  // Activates the timer when its slot is in use, marks every window for
  // repaint and wakes the loop.
  void start_timer(std::size_t index);
  // Frees the slot: the handler and pace are dropped.
  void free_frame_timer(std::size_t index);
  std::vector<anim::FrameTimer>& frame_timers() { return frame_timers_; }
  const std::vector<anim::FrameTimer>& frame_timers() const { return frame_timers_; }

  // ---- Keyboard focus ----------------------------------------------------

  // Makes the node its window's focus node (nothing for a node in no open
  // window or the current focus): focused bits, focus events on the old and
  // new node, contains-focus on their ancestors, the window's listeners.
  void focus(NodeId node);
  // Sets or clears the focused pseudo-class with its restyle marking.
  void set_focused_bit(NodeId node, bool on);
  // The modifiers of the last button, wheel or key event.
  event::Modifiers& modifiers() { return modifiers_; }
  const event::Modifiers& modifiers() const { return modifiers_; }
  // Appends a shortcut; nothing removes one.
  void add_shortcut(Shortcut shortcut) { shortcuts_.push_back(std::move(shortcut)); }
  const std::vector<Shortcut>& shortcuts() const { return shortcuts_; }
  // When text inputs last gained or lost focus; their caret blinks from it.
  std::optional<dori::clock::SteadyTime> caret_blink_start() const { return caret_blink_start_; }
  // The user worked in a text input now: its caret shows solid.
  void note_caret_activity() { caret_blink_start_ = dori::clock::steady_now(); }
  // The caret shows and hides in turns of this length.
  static constexpr std::int64_t kCaretBlinkMs = 500;
  // Milliseconds since the caret blink started, 0 when it has not.
  std::int64_t caret_blink_elapsed_ms() const;

  // ---- Posted tasks and waking ------------------------------------------

  // A handle for another thread: a new sending end and the waker cell.
  app::Wake waker() const;
  // Calls the wake callback when one is set and the cell is not poisoned.
  void wake() const;
  // Stores the callback that wakes the event loop.
  void set_wake_callback(std::function<void()> callback);
  // Runs the tasks present when called, oldest first; tasks posted while
  // they run wait for the next call. A task that throws is gone, the ones
  // after it stay queued.
  void run_posted_tasks();
  // Tasks staged on the UI thread and not run yet.
  std::size_t local_task_count() const;
  // Stages what other threads posted behind the local tasks (without running it).
  void stage_posted_tasks();
  // Queues a task for the UI thread behind those already staged and wakes
  // the loop; `type_name` names it in the slow-task trace line. UI thread
  // only: other threads post through waker().
  void post_task(std::function<void(Ui&)> task, const char* type_name);
  // ---- Native file dialogs and toggle groups -----------------------------

  // The pending file-dialog requests.
  filechooser::Registry& file_requests();
  // A toggle-group number no other group has (never 0).
  std::uint32_t new_toggle_group() { return ++last_toggle_group_; }
  // Puts a labelled node into a toggle group (0: none).
  void set_toggle_group(NodeId node, std::uint32_t group);

  // ---- Pass state --------------------------------------------------------

  bool needs_restyle() const { return needs_restyle_; }
  bool needs_layout() const { return needs_layout_; }
  void clear_needs_restyle() { needs_restyle_ = false; }
  void clear_needs_layout() { needs_layout_ = false; }
  // How many changes may have moved what takes the pointer: every raise of
  // the paint versions but one of pixels alone or one at or below a node
  // that is hidden or lets the pointer through (by parent links).
  std::uint64_t hit_changes() const { return hit_changes_; }
  std::vector<NodeId>& resized() { return resized_; }
  PointerState& pointer() { return pointer_; }
  const PointerState& pointer() const { return pointer_; }

 private:
  // Calls visit(id, node) on the live node and each live node below it,
  // a parent before its children, the first child first (the last first
  // when asked).
  template <class F>
  void walk_below(NodeId id, F&& visit, bool last_child_first = false) const {
    std::vector<NodeId> stack{id};
    while (!stack.empty()) {
      const NodeId at = stack.back();
      stack.pop_back();
      const node::Node* n = node(at);
      if (!n) continue;
      if (last_child_first) {
        stack.insert(stack.end(), n->children.begin(), n->children.end());
      } else {
        stack.insert(stack.end(), n->children.rbegin(), n->children.rend());
      }
      visit(at, *n);
    }
  }
  // What `remove` and `let_go` drop of one node.
  void forget_held(NodeId node);
  // What a node leaving its parent lets go of, in one walk of its subtree:
  // the hover and press looks (clear_pointer_state) and the painted marks
  // (it shows nowhere now). Returns the nodes that listen for the scene
  // change, in the order notify_tree_change fires them.
  std::vector<NodeId> leave_parent(NodeId node);
  // Counts a tree edit and fires the scene change on `listening`.
  void fire_scene_change(const std::vector<NodeId>& listening);
  // Clears the node's hover and pressed state, and the look they gave it.
  void clear_pointer_look(NodeId node);
  // insert_child, marking the child for a restyle or not (set_children's
  // children moved within their parent keep their style).
  void place_child(NodeId parent, std::uint64_t position, NodeId child, bool restyle);
  // paint_window; with `area` (a repaint of those device pixels, the canvas
  // clipped to them), the root through the window's kept still part.
  void paint_window_over(std::size_t window, dori_canvas::gfx::Canvas& canvas,
                         const std::optional<dori_canvas::gfx::Rect>& area);

  // The rounds of layout(), without its timing.
  void lay_out_windows();
  // css_dirty on the node, css_subtree_dirty on it and its ancestors, the
  // restyle flag; no paint.
  void mark_restyle(NodeId node);
  // mark_restyle for a change that leaves the node's names and place as
  // they were (its inline style, its state bits): the nodes below restyle
  // only where what they take from it changed, and the restyle repaints
  // only a look that changed.
  void mark_restyle_in_place(NodeId node);
  // The restyle of a node whose classes or id changed: the nodes below
  // match anew only when some rule asks a changed name of an ancestor
  // (`asked_of_ancestors`); else they take what the node's restyle changes,
  // as after a change of its inline style. Requests a paint.
  void restyle_for_names(NodeId node, bool asked_of_ancestors);
  // Raises the subtree paint version of the node and of every node above
  // it (parent, else owner links); the top of that chain, as top_of.
  // `moves_hits` false: a change of pixels alone (a picture's, a caret's),
  // which moves nothing that takes the pointer.
  std::optional<NodeId> raise_paint_versions(NodeId node, bool moves_hits = true);
  // Marks the window whose top node is `top` for a repaint of where the
  // node draws.
  void mark_window_for(NodeId node, std::optional<NodeId> top);
  // Adds where the node and its subtree draw, in window coordinates, to
  // its window's changed area: their boxes, what they draw around them and
  // what the effects above spread; all of the window under a warp.
  void add_dirty_bounds(NodeId node);
  // The same for a node known to be shown in that window; a node never
  // painted waits for the next repaint, where its place is known.
  void add_dirty_bounds_in(std::size_t window, NodeId node);
  // The same for the part of a painted node's drawing inside `local` (its
  // own units).
  void add_dirty_part_in(std::size_t window, NodeId node, const dori_canvas::gfx::Rect& local);
  // The trace's count of a picture put into a Canvas node.
  void count_canvas_image(NodeId canvas, const image::Image* picture);
  // Adds the waiting nodes' parts to the window's changed area.
  void place_unpainted(std::size_t window);
  // Marks the nodes whose timed repaint fell due, and the focused text
  // input when its caret blinked since the last paint, as changed; the
  // window's delay then follows the timed repaints still ahead.
  void mark_due_repaints(std::size_t window);
  // The caret-blink step the focused text input of the window is in, if one blinks.
  std::optional<std::int64_t> caret_phase_now(std::size_t window) const;
  // For a control with its popup handle: closes an open popup when `show`
  // is off; answers the window to open a new one in when `show` is on and
  // none is open (none when the control is in no window).
  std::optional<std::size_t> window_to_open(NodeId control, std::optional<std::uint64_t> popup, bool show);
  // The top of the node's chain through parent, else owner links.
  std::optional<NodeId> top_of(NodeId node) const;
  // The open window whose root or layer is that top.
  std::optional<std::size_t> window_with_top(NodeId top) const;
  void store_data(NodeId node, std::type_index type, std::shared_ptr<void> value);
  std::shared_ptr<void> find_data(NodeId node, std::type_index type) const;
  // Writes a size field; requests layout when it changed.
  void set_size_field(NodeId node, double node::Node::*field, double value);
  // Writes an image view's fit size; repaints what it covered and requests
  // layout when it changed.
  void set_fit_field(NodeId node, double node::ImageViewData::*field, double value);
  void set_region(NodeId border_pane, std::optional<NodeId> node::BorderPaneData::*slot, std::optional<NodeId> node);
  // The label a labelled setter acts on: the node, or a wrapper's content.
  NodeId labelled_target(NodeId node) const;
  // A new inner part of a control.
  NodeId create_part(node::Kind kind, std::string_view type_name, std::vector<std::string> classes = {},
                     const std::vector<NodeId>& children = {});
  // A StackPane part with one class.
  NodeId stack_part(std::string_view cls, const std::vector<NodeId>& children = {});
  // A labelled control that takes focus and parses mnemonics.
  NodeId labelled_control(std::uint8_t flavour, std::string_view type_name, std::string_view cls,
                          std::string_view text);

  std::optional<dori::clock::SteadyTime> caret_blink_start_;
  std::optional<dori::clock::SteadyTime> wake_deadline_;
  std::optional<std::chrono::milliseconds> pulse_wake_delay_;
  std::uint64_t tree_edits_ = 0;
  bool quit_requested_ = false;
  std::uint64_t serial_;
  std::unique_ptr<app::Mailbox> mailbox_;
  std::vector<std::unique_ptr<anim::Animation>> animations_;
  std::vector<anim::FrameTimer> frame_timers_;
  std::unique_ptr<anim::Clock> anim_clock_;
  std::shared_ptr<app::WakerCell> waker_cell_;
  NodeSlots nodes_;
  // The freed slots, each with the generation its last node had.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> free_slots_;
  std::uint64_t next_handler_id_ = 1;
  bool needs_restyle_ = false;
  bool needs_layout_ = false;
  std::uint64_t hit_changes_ = 0;
  std::vector<NodeId> resized_;
  std::uint64_t layout_visits_ = 0;
  std::chrono::nanoseconds layout_time_{0};
  std::chrono::nanoseconds paint_time_{0};
  bool in_layout_ = false;
  // The fonts generation this Ui's layouts last saw, and whether it asked
  // the font worker to tell it of answers.
  std::uint64_t fonts_seen_ = 0;
  bool takes_font_answers_ = false;
  std::vector<Window> windows_;
  std::vector<app::DisplayInfo> displays_;
  std::vector<popup::Popup> popups_;
  std::uint64_t popup_counter_ = 0;
  PointerState pointer_;
  event::Modifiers modifiers_;
  std::vector<Shortcut> shortcuts_;
  std::shared_ptr<const css::Stylesheet> base_sheet_;
  std::shared_ptr<const css::Stylesheet> author_sheet_;
  std::vector<css::SheetSource> sheet_sources_;
  dori::clock::SteadyTime started_ = dori::clock::steady_now();
  std::optional<std::uint64_t> fixed_clock_ms_;
  LayerCache layer_cache_;
  paint::FillCache fill_cache_;
  std::uint64_t paint_frames_ = 0;
  bool live_picture_ = false;
  std::unique_ptr<filechooser::Registry> file_requests_;
  std::uint32_t last_toggle_group_ = 0;
  std::unordered_map<NodeId, SliderTrack> slider_tracks_;
  // The running expand or collapse animation of each titled pane.
  std::unordered_map<NodeId, std::pair<std::size_t, std::weak_ptr<std::uint32_t>>> pane_animations_;
  std::shared_ptr<clipboard::Clipboard> clipboard_;
  GlassSource glass_;
};

// Stable sort by view order, in the total order of doubles (-NaN first,
// -0 before +0, +NaN last).
void sort_by_paint_order(const Ui& ui, std::vector<NodeId>& nodes);

}  // namespace dori_ui::ui
