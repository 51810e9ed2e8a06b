#pragma once
// The colour picker node: a swatch with the colour's name and an arrow
// button; pressing it asks the page to open its colour popup.

#include <functional>
#include <memory>
#include <optional>
#include <typeindex>

#include "dori/ui/color.hpp"
#include "dori/ui/node/node_id.hpp"
#include "dori/ui/pickers/combo_base.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::event {
struct InputEvent;
}

namespace dori_ui::pickers {

using node::NodeId;
using ColorPopupCallback = std::function<void(ui::Ui&, NodeId)>;

// Kept in the picker's typed data.
struct ColorPickerState {
  color::Color color{1, 1, 1, 1};
  NodeId swatch;  // the Rectangle filled with the colour
  NodeId label;   // names the colour
  std::shared_ptr<const ColorPopupCallback> popup_callback;  // set by the page
};

// Shows the colour's name in the label unless the style sheets set
// "-fx-color-label-visible: false"; whether the name is shown.
bool update_color_label(ui::Ui& ui, NodeId label, NodeId picker);
// Runs the page's popup callback unless the picker is disabled.
void open_color_popup(ui::Ui& ui, NodeId picker);
// The picker's press and key input: a primary press, Enter or Space opens
// the popup and is consumed.
void color_picker_input(ui::Ui& ui, NodeId picker, event::InputEvent& e);

// The label and the arrow button; with the class "button" the label takes
// the whole box and the arrow is hidden.
class ColorPicker final : public FieldWithArrow {
 public:
  using FieldWithArrow::FieldWithArrow;

  std::type_index type_identity() const override { return typeid(ColorPicker); }
  void layout_children(ui::Ui& ui, NodeId node) override;
  std::optional<double> min_width(ui::Ui& ui, NodeId node, double height) override;
  std::optional<double> pref_width(ui::Ui& ui, NodeId node, double height) override;
};

}  // namespace dori_ui::pickers

namespace dori_ui::color_picker {

// Stores the colour, fills the swatch and fires the value change (on every
// call); the label follows at the next layout.
void set_color(ui::Ui& ui, node::NodeId picker, const color::Color& color);

}  // namespace dori_ui::color_picker
