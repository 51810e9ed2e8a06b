#pragma once
// The record of one arena slot: tree links, kind and payload, style
// identity and state, code-set and computed style, geometry, size
// constraints, layout constraints, handlers, attached data and flags.

#include <any>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "dori/canvas/gfx/geometry.hpp"
#include "dori/ui/css/stylesheet.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node_id.hpp"
#include "dori/ui/style/style.hpp"

namespace dori_ui::event {
struct InputEvent;
}

namespace dori_ui::ui {
class Ui;
struct Tooltip;
}  // namespace dori_ui::ui

namespace dori_ui::node {

// Built-in pseudo-class bits of Node::state.
inline constexpr std::uint32_t kHover = 0x1;
inline constexpr std::uint32_t kPressed = 0x2;
inline constexpr std::uint32_t kFocused = 0x4;
inline constexpr std::uint32_t kDisabled = 0x8;
inline constexpr std::uint32_t kSelected = 0x10;
inline constexpr std::uint32_t kShowing = 0x20;
inline constexpr std::uint32_t kDefault = 0x40;
inline constexpr std::uint32_t kFilled = 0x80;
inline constexpr std::uint32_t kEmpty = 0x100;
inline constexpr std::uint32_t kVertical = 0x200;
inline constexpr std::uint32_t kHorizontal = 0x400;
inline constexpr std::uint32_t kArmed = 0x800;
inline constexpr std::uint32_t kContainsFocus = 0x1000;
inline constexpr std::uint32_t kFocusVisible = 0x2000;
inline constexpr std::uint32_t kIndeterminate = 0x4000;
inline constexpr std::uint32_t kCancel = 0x8000;
inline constexpr std::uint32_t kEditable = 0x10000;
inline constexpr std::uint32_t kOdd = 0x20000;
inline constexpr std::uint32_t kEven = 0x40000;
inline constexpr std::uint32_t kReadonly = 0x80000;
inline constexpr std::uint32_t kOpenVertically = 0x100000;

// Values set from code; each unset value leaves its property to the style
// sheets. They rank below author and inline declarations and above the
// base sheet.
struct LocalStyle {
  std::optional<css::Insets> padding;
  std::optional<double> spacing;
  std::optional<double> hgap;
  std::optional<double> vgap;
  std::optional<double> opacity;
  std::optional<double> graphic_text_gap;
  std::optional<double> stroke_width;
  std::optional<double> line_spacing;
  // Unset, explicitly none (a null pointer), or an effect.
  std::optional<css::EffectPtr> effect;
  std::optional<std::shared_ptr<const std::vector<style::BackgroundLayer>>> backgrounds;
  std::optional<css::Paint> text_fill;
  // Unset, set to no paint, or set to a paint.
  std::optional<std::optional<css::Paint>> fill;
  std::optional<std::optional<css::Paint>> stroke;
  std::optional<css::Font> font;
  std::optional<bool> wrap_text;
  std::optional<bool> underline;
  std::optional<bool> strikethrough;
  std::optional<css::StrokeLineCap> line_cap;
  std::optional<css::StrokeLineJoin> line_join;
  std::optional<style::StrokePlacement> stroke_type;
  std::optional<css::TextAlignment> text_alignment;
  std::optional<text::OverrunStyle> text_overrun;
  std::optional<css::ContentDisplay> content_display;
  std::optional<css::Pos> alignment;
  std::optional<css::Cursor> cursor;
};

// A value most nodes leave empty, allocated when first written.
template <class T>
class Lazy {
 public:
  const T& get() const { return value_ ? *value_ : empty(); }
  T& edit() {
    if (!value_) value_ = std::make_unique<T>();
    return *value_;
  }
  bool has_value() const { return value_ != nullptr; }
  void reset() { value_.reset(); }

 private:
  static const T& empty() {
    static const T instance{};
    return instance;
  }
  std::unique_ptr<T> value_;
};

using ChangeCallback = std::function<void(ui::Ui&, NodeId)>;

// A change listener: its id, the event kind it waits for and the callable.
struct Handler {
  std::uint64_t id = 0;
  std::uint8_t kind = 0;
  std::shared_ptr<const ChangeCallback> callback;
};

using InputCallback = std::function<void(ui::Ui&, event::InputEvent&)>;

// An input-event handler; at most one per key.
struct InputHandler {
  std::shared_ptr<const InputCallback> callback;
  std::uint64_t key = 0;
  std::uint8_t code = 0;     // the input event type
  bool capture = false;      // runs on the way down rather than bubbling up
};

// The computed-size cache: minimum width, preferred width, minimum height,
// preferred height, each asked without the other dimension (-1) and for the
// last four other dimensions it was asked with. An entry keyed NaN holds
// nothing (no dimension asked equals it).
struct SizeCacheEntry {
  double key = std::numeric_limits<double>::quiet_NaN();
  double value = 0;
  bool valid() const { return key == key; }
};

struct Node {
  // A live record with the starting values of a new node.
  static Node make(std::uint32_t generation, Kind kind, std::string_view type_name);

  // Identity and tree.
  std::uint32_t generation = 0;
  bool occupied = false;
  Kind kind;
  std::string_view type_name;  // static text, matched by type selectors
  std::optional<std::string> id;
  std::vector<std::string> classes;
  std::vector<std::string> pseudo_names;  // pseudo-classes beyond the built-in bits
  std::uint32_t state = 0;                // built-in pseudo-class bits
  // The bits its computed style was matched with.
  std::uint32_t styled_state = 0;
  std::vector<NodeId> children;
  std::optional<NodeId> parent;
  std::optional<NodeId> clip;    // painted and hit-tested as the node's outline, not a child
  std::optional<NodeId> owner;   // on a clip node: the node it clips
  std::optional<NodeId> anchor;  // on a popup's content root: the node the popup belongs to

  // Style.
  std::shared_ptr<const std::string> inline_style;
  std::shared_ptr<const std::vector<css::Declaration>> inline_decls;
  Lazy<LocalStyle> style;
  std::shared_ptr<const style::Style> computed;

  // Geometry, in logical pixels.
  double layout_x = 0;
  double layout_y = 0;
  double width = 0;
  double height = 0;
  double translate_x = 0;
  double translate_y = 0;
  double scale_x = 1.0;
  double scale_y = 1.0;
  double rotate = 0;  // degrees
  double opacity = 1.0;
  double view_order = 0;
  // -1 computed; negative infinity in a minimum or maximum: the preferred size.
  double min_width = -1;
  double min_height = -1;
  double pref_width = -1;
  double pref_height = -1;
  double max_width = -1;
  double max_height = -1;
  std::array<SizeCacheEntry, 20> size_cache{};
  // The content bias last worked out; a bias depends on the subtree only,
  // and whatever changes it asks for layout here, which forgets it.
  mutable std::optional<std::uint8_t> bias_cache;

  // How a parent's layout treats this node.
  std::optional<css::Insets> margin;
  std::optional<std::uint32_t> column_index;  // none = 0
  std::optional<std::uint32_t> row_index;     // none = 0
  std::optional<std::uint32_t> column_span;   // none = 1
  std::optional<std::uint32_t> row_span;      // none = 1
  std::uint8_t fill_width = 2;                // 0 false, 1 true, 2 not set
  std::uint8_t fill_height = 2;
  std::uint8_t hgrow = css::kUnset;  // css::Priority or unset
  std::uint8_t vgrow = css::kUnset;
  std::uint8_t halignment = css::kUnset;  // horizontal position byte
  std::uint8_t valignment = css::kUnset;  // vertical position byte
  std::uint8_t own_alignment = css::kUnset;  // css::Pos inside a StackPane or BorderPane

  // Handlers and attached data.
  std::vector<Handler> handlers;
  std::vector<InputHandler> input_handlers;
  std::unique_ptr<std::unordered_map<std::type_index, std::shared_ptr<void>>> user_data;
  std::unique_ptr<std::unordered_map<std::string, std::any>> properties;
  std::shared_ptr<const ui::Tooltip> tooltip;
  std::uint32_t paint_requests = 0;  // raised by every repaint request
  // Raised by every change of the node or below it that can alter what
  // its subtree paints.
  std::uint64_t subtree_paint_version = 0;
  // What the paint pass last measured of the subtree's drawing, kept while
  // `subtree_paint_version` holds.
  struct PaintExtent {
    std::uint64_t version = 0;
    bool known = false;
    bool unbounded = false;  // a warp below can put pixels anywhere
    dori_canvas::gfx::Rect content;
    dori_canvas::gfx::Rect picture;
  };
  mutable PaintExtent paint_extent;
  // Whether a paint drew the node since it came into its window: until then
  // it shows nowhere, and what it changes is only where it lands.
  bool painted = false;
  // Whether its window holds it for its changed area at the next repaint.
  bool damage_waits = false;

  // Flags.
  bool visible = true;
  bool managed = true;
  bool mouse_transparent = false;
  // Shows the picture made at its first paint after it was set, at its
  // opacity, whatever changes inside it afterwards: a page fading out while
  // the next one comes in is not painted again each frame.
  bool still_picture = false;
  bool disabled = false;
  bool focus_traversable = false;
  bool snap_to_pixel = true;
  bool internal = false;  // an inner part of a control; children listings leave it out
  bool css_dirty = true;
  // Marked for a change of its own inline style only, its names and place
  // as at its last restyle: its descendants restyle only where what they
  // take from it changed.
  bool css_style_only = false;
  bool css_subtree_dirty = true;
  bool layout_dirty = true;
  bool layout_subtree_dirty = true;
  std::uint8_t pick_on_bounds = 2;  // 0 no, 1 yes, 2 automatic
};

}  // namespace dori_ui::node

namespace dori_ui::css {
// The values set from code, under the name the style code gives them.
using StyleBlock = node::LocalStyle;
}  // namespace dori_ui::css
