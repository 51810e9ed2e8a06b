// Buttons, check boxes, radio buttons, the MenuButton and the TitledPane:
// labelled nodes and wrappers with inner parts styled by the sheets.

#include <limits>

#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/layout/area.hpp"

namespace dori_ui::ui {

namespace {

using layout::kUsePref;

}  // namespace

// Creates a node and marks it internal, which sets a control's own parts apart from nodes that
// create returns directly.
NodeId Ui::create_part(node::Kind kind, std::string_view type_name, std::vector<std::string> classes,
                       const std::vector<NodeId>& children) {
  const NodeId id = create(std::move(kind), type_name, std::move(classes), children);
  node(id)->internal = true;
  return id;
}

NodeId Ui::stack_part(std::string_view cls, const std::vector<NodeId>& children) {
  return create_part(node::Kind::plain(node::KindTag::StackPane), "StackPane", {std::string(cls)}, children);
}

// Common base of the buttons, check boxes and radio buttons: a label that can take focus.
// Mnemonics are parsed for every flavour but the plain label.
NodeId Ui::labelled_control(std::uint8_t flavour, std::string_view type_name, std::string_view cls,
                            std::string_view text) {
  const NodeId id = label(flavour, type_name, {std::string(cls)}, text);
  node::Node* n = node(id);
  n->focus_traversable = true;
  n->kind.get<node::LabelData>()->mnemonic_parsing = flavour != node::kLabel;
  return id;
}

NodeId Ui::button(std::string_view text) { return labelled_control(node::kButton, "Button", "button", text); }

NodeId Ui::check_box(std::string_view text) {
  const NodeId id = labelled_control(node::kCheckBox, "CheckBox", "check-box", text);
  add_check_graphic(id, "box", "mark");
  return id;
}

NodeId Ui::radio_button(std::string_view text) {
  const NodeId id = labelled_control(node::kRadioButton, "RadioButton", "radio-button", text);
  add_check_graphic(id, "radio", "dot");
  // Relies on add_check_graphic having inserted the box as the label's first child.
  node::Node* box = node(node(id)->children.front());
  // The radio's box is taken off the pixel grid, unlike that of a check box. Layout is requested
  // only if the flag really changes.
  if (box->snap_to_pixel) {
    box->snap_to_pixel = false;
    request_layout(node(id)->children.front());
  }
  return id;
}

// The mark sits inside the box, and the box becomes the last child of the label. The class names
// alone tell a check box's parts from a radio button's.
void Ui::add_check_graphic(NodeId id, std::string_view box_class, std::string_view mark_class) {
  if (!live(id)) return;
  const NodeId mark = stack_part(mark_class);
  const NodeId box = stack_part(box_class, {mark});
  node(mark)->mouse_transparent = false;
  insert_child(id, kEnd, box);
  // Box and mark can both be hit by the pointer, unlike the arrow of arrow_region.
  node(box)->mouse_transparent = false;
}

NodeId Ui::arrow_region() {
  const NodeId id = create_part(node::Kind(), "Region", {"arrow"});
  node(id)->mouse_transparent = true;
  // Limits the arrow to its preferred size; otherwise the StackPane around it could stretch it to
  // fill the button.
  set_max_width(id, kUsePref);
  set_max_height(id, kUsePref);
  return id;
}

// The same structure as stack_part around arrow_region, but built with create, so neither node is
// marked internal.
NodeId Ui::arrow_button() {
  const NodeId arrow = create(node::Kind(), "Region", {"arrow"});
  node(arrow)->mouse_transparent = true;
  set_max_width(arrow, kUsePref);
  set_max_height(arrow, kUsePref);
  return create(node::Kind::plain(node::KindTag::StackPane), "StackPane", {"arrow-button"}, {arrow});
}

// The control holds its text in a child label. Its data is a WrapperData, which is what
// set_showing looks for to open a menu instead of a ComboBox list.
NodeId Ui::menu_button(std::string_view text, std::vector<MenuItem> items) {
  const NodeId text_label = label(node::kLabel, "Label", {"label"}, text);
  node(text_label)->internal = true;
  // Label and arrow let the pointer through, so that the MenuButton itself is hit wherever it is
  // pressed.
  node(text_label)->mouse_transparent = true;
  const NodeId arrow = stack_part("arrow-button", {arrow_region()});
  node(arrow)->mouse_transparent = true;
  node::WrapperData data;
  // Moved into a shared const list, so copies of the data share the items instead of duplicating
  // them.
  data.items = std::make_shared<const std::vector<MenuItem>>(std::move(items));
  data.content = text_label;
  data.arrow = arrow;
  const NodeId id = create(node::Kind(std::move(data)), "MenuButton", {"menu-button"}, {text_label, arrow});
  node(id)->focus_traversable = true;
  set_pseudo_class(id, "openvertically", true);
  return id;
}

// Builds the parts from the inside out, because the record needs their ids. The pane starts
// expanded, and the title label lets the pointer through to the bar behind it.
NodeId Ui::titled_pane(std::string_view title, std::optional<NodeId> content) {
  const NodeId content_pane = stack_part("content");
  const NodeId arrow = stack_part("arrow-button", {arrow_region()});
  const NodeId title_label = label(node::kLabel, "Label", {"text", "label"}, title);
  node(title_label)->internal = true;
  node(title_label)->mouse_transparent = true;
  const NodeId bar = create_part(node::Kind::hbox(true), "HBox", {"title"}, {arrow, title_label});
  node(bar)->style.edit().alignment = css::Pos::CenterLeft;
  node::TitledPaneData data;
  data.title_bar = bar;
  data.title = title_label;
  data.arrow = arrow;
  data.content_pane = content_pane;
  const NodeId id = create(node::Kind(std::move(data)), "TitledPane", {"titled-pane"}, {content_pane, bar});
  node(id)->focus_traversable = true;
  set_pseudo_class(id, "expanded", true);
  // Comes after create, since set_content finds the holder through the finished node's record.
  // Without content the holder is left empty.
  set_content(id, content);
  return id;
}

// Puts the content into the holder of a TitledPane or a ScrollPane; other nodes are left as they
// are, without a layout request.
void Ui::set_content(NodeId id, std::optional<NodeId> content) {
  node::Node* n = node(id);
  if (!n) return;
  if (auto* pane = n->kind.get<node::TitledPaneData>()) {
    pane->content = content;
    const NodeId holder = pane->content_pane;
    // The holder's whole child list is replaced, which also removes the previous content.
    set_children(holder, content ? std::vector<NodeId>{*content} : std::vector<NodeId>{});
  } else if (auto* scroll = n->kind.get<node::ScrollPaneData>()) {
    // Read before the record is overwritten, because the old content still has to be detached.
    const std::optional<NodeId> old = scroll->content;
    const NodeId holder = scroll->content_holder;
    scroll->content = content;
    // Only the old content is taken out, so other children of the holder stay. Detaching comes
    // first, so passing the same node again takes it out and puts it back at the end.
    if (old) detach(*old);
    if (content) insert_child(holder, kEnd, *content);
  } else {
    return;
  }
  request_layout(id);
}

}  // namespace dori_ui::ui
