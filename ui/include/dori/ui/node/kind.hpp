#pragma once
// A node's kind and the payload records of the kinds that carry one.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "dori/clock.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/layout/track_constraint.hpp"
#include "dori/ui/node/custom.hpp"
#include "dori/ui/node/node_id.hpp"
#include "dori/ui/ui/menu_item.hpp"

namespace dori_canvas::gfx {
class Canvas;
}

namespace dori_ui::text {
struct FlowText;
}

namespace dori_ui::node {

using SharedText = std::shared_ptr<const std::string>;

enum class KindTag : std::uint8_t {
  Region = 0,
  Pane = 1,
  Group = 2,
  HBox = 3,
  VBox = 4,
  StackPane = 5,
  FlowPane = 6,
  GridPane = 7,
  BorderPane = 8,
  Label = 9,  // also buttons, toggle buttons, check boxes, radio buttons, hyperlinks
  Text = 10,
  TextFlow = 11,
  ImageView = 12,
  Shape = 13,
  Canvas = 14,
  ScrollPane = 15,
  ScrollBar = 16,
  Slider = 17,
  Progress = 18,  // ProgressBar and ProgressIndicator
  TextInput = 19,
  ComboBox = 20,
  Wrapper = 21,  // forwards to a content node; the MenuButton is one
  Glass = 22,
  ListView = 23,
  ChoiceList = 24,  // a row of item buttons with a content holder (tab pane)
  TitledPane = 25,
  Custom = 26,
};

struct FlowPaneData {
  double pref_wrap_length = 400.0;
  std::uint8_t row_valignment = 1;
  std::uint8_t column_halignment = 0;
  bool vertical = false;  // off: the pane flows horizontally
};

struct GridPaneData {
  std::vector<layout::TrackConstraint> column_constraints;
  std::vector<layout::TrackConstraint> row_constraints;
  std::uint8_t options = 0;
};

struct BorderPaneData {
  std::optional<NodeId> top;
  std::optional<NodeId> left;
  std::optional<NodeId> center;
  std::optional<NodeId> right;
  std::optional<NodeId> bottom;
};

// Flavours of a labelled node.
inline constexpr std::uint8_t kLabel = 0;
inline constexpr std::uint8_t kButton = 1;
inline constexpr std::uint8_t kToggleButton = 2;
inline constexpr std::uint8_t kCheckBox = 3;
inline constexpr std::uint8_t kRadioButton = 4;
inline constexpr std::uint8_t kHyperlink = 5;

struct LabelData {
  std::uint32_t toggle_group = 0;  // members of one group (not 0) exclude each other
  SharedText text;
  std::optional<NodeId> graphic;  // also a child
  bool selected = false;
  bool indeterminate = false;
  bool mnemonic_parsing = false;
  std::uint8_t flavour = kLabel;
  bool visited = false;     // hyperlinks
  bool is_default = false;  // the default button of a dialog
  bool cancel = false;      // the cancel button of a dialog
};

struct TextData {
  SharedText text;
  double wrapping_width = 0;  // 0: none
  std::shared_ptr<const text::FlowText> laid_out;  // kept while inside a TextFlow
};

struct Viewport {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  friend bool operator==(const Viewport&, const Viewport&) = default;
};

struct ImageViewData {
  std::optional<Viewport> viewport;
  std::optional<image::Image> image;
  double fit_width = 0;   // 0: the picture's own width
  double fit_height = 0;  // 0: the picture's own height
  bool preserve_ratio = false;
  bool smooth = true;
  // Each pixel of the picture stands for a square of this many pixels a
  // side of the picture it is drawn as (a scene kept a pixel to each of its
  // squares of like pixels): its width and height are that many times the
  // picture's own.
  std::int32_t pixel_side = 1;
};

struct Rectangle {
  double x = 0, y = 0, width = 0, height = 0, arc_width = 0, arc_height = 0;
};
struct Circle {
  double center_x = 0, center_y = 0, radius = 0;
};
struct Ellipse {
  double center_x = 0, center_y = 0, radius_x = 0, radius_y = 0;
};
struct Line {
  double start_x = 0, start_y = 0, end_x = 0, end_y = 0;
};
struct SvgPath {
  SharedText path;
};
enum class ArcType : std::uint8_t { Open = 0, Chord = 1, Round = 2 };
struct Arc {
  double center_x = 0, center_y = 0, radius_x = 0, radius_y = 0, start_angle = 0, length = 0;
  ArcType type = ArcType::Open;
};
struct Polygon {
  std::vector<double> points;  // x, y pairs
};
struct Polyline {
  std::vector<double> points;  // x, y pairs
};

// The geometry of a Shape node; the variant index is the shape tag.
struct Shape {
  std::variant<Rectangle, Circle, Ellipse, Line, SvgPath, Arc, Polygon, Polyline> geometry;
};

struct CanvasData {
  std::optional<image::Image> image;  // its first frame is shown
  std::uint64_t version = 0;          // changes whenever the raster changes
  std::shared_ptr<const std::function<void(dori_canvas::gfx::Canvas&, double, double)>> painter;
  // As a Custom kind's: false for a painter whose drawing changes only with
  // a paint request of the node (a new painter set with one).
  bool painter_draws_with_time = true;
  // True for a painter that keeps what lies under the node out of its own
  // blending (it opens a layer where it needs one): none is opened for it.
  bool painter_layers_itself = false;
  // True while the painter's drawing covers every pixel of its box with
  // opaque ones: what lies under the canvas is not painted.
  bool painter_opaque = false;
  double width = 0;
  double height = 0;
};

struct ScrollPan {
  double start_x = 0, start_y = 0, start_h = 0, start_v = 0;
};

struct ScrollPaneData {
  std::optional<ScrollPan> pan;
  double h_value = 0, v_value = 0;
  double h_min = 0, h_max = 1.0;
  double v_min = 0, v_max = 1.0;
  std::array<double, 4> measures{};  // kept by the ScrollPane layout
  NodeId viewport;
  NodeId content_holder;
  NodeId h_bar;
  NodeId v_bar;
  NodeId corner;
  std::array<double, 4> viewport_record{};
  double content_width = 0, content_height = 0, viewport_width = 0, viewport_height = 0;
  double pref_viewport_width = 0, pref_viewport_height = 0;
  double min_viewport_width = 0, min_viewport_height = 0;
  std::optional<NodeId> content;
  bool fit_to_width = false;
  bool fit_to_height = false;
  bool pannable = false;
  bool v_bar_shown = false;
  bool h_bar_shown = false;
  std::uint8_t h_policy = 0;  // 0 as needed, 1 always, 2 never
  std::uint8_t v_policy = 0;
};

struct ScrollDrag {
  double press = 0;
  double value = 0;
};

struct ScrollBarData {
  std::optional<ScrollDrag> drag;
  double min = 0, max = 100, value = 0, visible_amount = 15, unit_increment = 1, block_increment = 10;
  NodeId track_background, decrement_button, increment_button, track, thumb;
  double track_length = 0, thumb_length = 0;  // from the last layout
  bool vertical = false;
};

struct SliderData {
  double min = 0, max = 100, value = 0;
  double block_increment = 10, major_tick_unit = 25;
  std::uint32_t minor_tick_count = 3;
  bool vertical = false, snap_to_ticks = false, dragging = false;
};

struct ProgressData {
  double progress = 0;    // negative: indeterminate
  bool spinner = false;   // a ProgressIndicator
};

struct TextEdit {
  std::string text;
  std::uint64_t caret = 0;
};

struct TextInputData {
  std::string text;
  std::vector<TextEdit> undo;
  std::vector<TextEdit> redo;
  std::string preedit;  // the input method's composition text
  SharedText prompt;
  std::uint64_t caret = 0;   // byte offsets on character boundaries
  std::uint64_t anchor = 0;
  double scroll_x = 0, scroll_y = 0;
  std::shared_ptr<const std::function<bool(std::string_view)>> filter;
  std::optional<NodeId> content;  // the "content" region of a text area
  std::uint32_t columns = 12;
  std::uint32_t rows = 10;
  bool multiline = false;
  bool masked = false;
  bool editable = true;
  bool wrap = false;
};

using CellFactory = std::function<NodeId(ui::Ui&, std::size_t, std::string_view)>;

struct ComboBoxData {
  std::optional<std::size_t> selected;
  std::optional<std::uint64_t> popup;
  std::vector<SharedText> items;
  SharedText prompt;
  NodeId display_cell;
  NodeId arrow_button;
  std::uint32_t visible_rows = 10;
  std::shared_ptr<const CellFactory> cell_factory;
  SharedText edited_value;  // none when absent
  bool editable = false;
  NodeId editor;
};

struct WrapperData {
  std::optional<std::uint64_t> popup;
  std::shared_ptr<const std::vector<ui::MenuItem>> items;
  NodeId content;  // the node text, graphic and content display go to
  NodeId arrow;
};

struct GlassData {
  double value = 0;
  dori::clock::SteadyTime created;
};

struct ListViewData {
  std::optional<std::size_t> selected;
  std::vector<std::pair<std::size_t, NodeId>> cells;  // row index and cell node
  std::vector<double> row_heights;
  std::shared_ptr<const CellFactory> cell_builder;
  std::shared_ptr<const std::vector<SharedText>> items;
  std::size_t item_count = 0;
  double cell_size = 0;  // 0 or less: 24
  double scroll_offset = 0;
  NodeId scroll_bar;
  NodeId sheet;
  std::shared_ptr<const std::function<void(ui::Ui&, std::size_t)>> on_select;
};

struct ChoiceItem {
  SharedText text;
  std::optional<NodeId> content;
};

struct ChoiceListData {
  std::vector<ChoiceItem> items;
  std::vector<NodeId> buttons;  // button i stands for item i
  std::size_t selected = 0;     // always an index
  NodeId holder;                // shows the selected item's content
  NodeId header;                // holds the buttons
};

struct TitledPaneData {
  NodeId title_bar;
  NodeId title;
  NodeId arrow;
  NodeId content_pane;
  double expansion = 1.0;  // 1 fully open
  std::optional<NodeId> content;
  bool expanded = true;
  bool animated = true;
  bool collapsible = true;
};

// The kind tag of each payload record.
template <class P>
struct PayloadTag;
template <> struct PayloadTag<FlowPaneData> { static constexpr KindTag value = KindTag::FlowPane; };
template <> struct PayloadTag<GridPaneData> { static constexpr KindTag value = KindTag::GridPane; };
template <> struct PayloadTag<BorderPaneData> { static constexpr KindTag value = KindTag::BorderPane; };
template <> struct PayloadTag<LabelData> { static constexpr KindTag value = KindTag::Label; };
template <> struct PayloadTag<TextData> { static constexpr KindTag value = KindTag::Text; };
template <> struct PayloadTag<ImageViewData> { static constexpr KindTag value = KindTag::ImageView; };
template <> struct PayloadTag<Shape> { static constexpr KindTag value = KindTag::Shape; };
template <> struct PayloadTag<CanvasData> { static constexpr KindTag value = KindTag::Canvas; };
template <> struct PayloadTag<ScrollPaneData> { static constexpr KindTag value = KindTag::ScrollPane; };
template <> struct PayloadTag<ScrollBarData> { static constexpr KindTag value = KindTag::ScrollBar; };
template <> struct PayloadTag<SliderData> { static constexpr KindTag value = KindTag::Slider; };
template <> struct PayloadTag<ProgressData> { static constexpr KindTag value = KindTag::Progress; };
template <> struct PayloadTag<TextInputData> { static constexpr KindTag value = KindTag::TextInput; };
template <> struct PayloadTag<ComboBoxData> { static constexpr KindTag value = KindTag::ComboBox; };
template <> struct PayloadTag<WrapperData> { static constexpr KindTag value = KindTag::Wrapper; };
template <> struct PayloadTag<GlassData> { static constexpr KindTag value = KindTag::Glass; };
template <> struct PayloadTag<ListViewData> { static constexpr KindTag value = KindTag::ListView; };
template <> struct PayloadTag<ChoiceListData> { static constexpr KindTag value = KindTag::ChoiceList; };
template <> struct PayloadTag<TitledPaneData> { static constexpr KindTag value = KindTag::TitledPane; };

// A tag and its payload: nothing for the plain kinds, a fill flag for the
// two boxes, one owned record for the others, a shared behaviour for
// Custom nodes.
class Kind {
 public:
  // A Region.
  Kind() = default;
  // A kind without payload: Region, Pane, Group, StackPane or TextFlow.
  static Kind plain(KindTag tag) { return Kind(tag); }
  // HBox (the flag fills the height) or VBox (it fills the width).
  static Kind hbox(bool fill_height) { return Kind(KindTag::HBox, fill_height); }
  static Kind vbox(bool fill_width) { return Kind(KindTag::VBox, fill_width); }

  template <class P, KindTag T = PayloadTag<P>::value>
  explicit Kind(P payload) : tag_(T), payload_(std::make_unique<P>(std::move(payload))) {}
  explicit Kind(std::shared_ptr<Custom> custom) : tag_(KindTag::Custom), payload_(std::move(custom)) {}

  KindTag tag() const { return tag_; }
  bool box_fill() const { return box_fill_; }

  // The payload when the kind carries one of type P.
  template <class P>
  P* get() {
    auto* p = std::get_if<std::unique_ptr<P>>(&payload_);
    return p ? p->get() : nullptr;
  }
  template <class P>
  const P* get() const {
    auto* p = std::get_if<std::unique_ptr<P>>(&payload_);
    return p ? p->get() : nullptr;
  }
  const std::shared_ptr<Custom>* custom() const { return std::get_if<std::shared_ptr<Custom>>(&payload_); }

 private:
  explicit Kind(KindTag tag, bool fill = false) : tag_(tag), box_fill_(fill) {}

  KindTag tag_ = KindTag::Region;
  bool box_fill_ = false;
  std::variant<std::monostate, std::unique_ptr<FlowPaneData>, std::unique_ptr<GridPaneData>,
               std::unique_ptr<BorderPaneData>, std::unique_ptr<LabelData>, std::unique_ptr<TextData>,
               std::unique_ptr<ImageViewData>, std::unique_ptr<Shape>, std::unique_ptr<CanvasData>,
               std::unique_ptr<ScrollPaneData>, std::unique_ptr<ScrollBarData>, std::unique_ptr<SliderData>,
               std::unique_ptr<ProgressData>, std::unique_ptr<TextInputData>, std::unique_ptr<ComboBoxData>,
               std::unique_ptr<WrapperData>, std::unique_ptr<GlassData>, std::unique_ptr<ListViewData>,
               std::unique_ptr<ChoiceListData>, std::unique_ptr<TitledPaneData>, std::shared_ptr<Custom>>
      payload_;
};

// Group, Text, ImageView, Shape and Canvas keep the size their content
// gives them; every other kind is resized by its parent.
constexpr bool resizable(KindTag tag) {
  return tag != KindTag::Group && tag != KindTag::Text && tag != KindTag::ImageView && tag != KindTag::Shape &&
         tag != KindTag::Canvas;
}

}  // namespace dori_ui::node
