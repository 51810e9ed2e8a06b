// Builders of the plain nodes pages are made of.

#include "dori/ui/ui/ui.hpp"

namespace dori_ui::ui {

namespace {

// Makes nodes by handing `create` a kind, a type name and, for the panes, the children. Spacing
// and gaps are not part of the kind: they are written to the new node's local style afterwards.
node::Kind shape(node::Shape s) { return node::Kind(std::move(s)); }

}  // namespace

NodeId Ui::region() { return create(node::Kind(), "Region"); }

NodeId Ui::hbox(const std::vector<NodeId>& children, double spacing) {
  const NodeId id = create(node::Kind::hbox(true), "HBox", {}, children);
  // A spacing of 0 writes nothing, so the node gets no local value for it.
  if (spacing != 0) node(id)->style.edit().spacing = spacing;
  return id;
}

NodeId Ui::stack_pane(const std::vector<NodeId>& children) {
  return create(node::Kind::plain(node::KindTag::StackPane), "StackPane", {}, children);
}

NodeId Ui::vbox(const std::vector<NodeId>& children, double spacing) {
  const NodeId id = create(node::Kind::vbox(true), "VBox", {}, children);
  if (spacing != 0) node(id)->style.edit().spacing = spacing;
  return id;
}

NodeId Ui::flow_pane(const std::vector<NodeId>& children, double hgap, double vgap) {
  const NodeId id = create(node::Kind(node::FlowPaneData{}), "FlowPane", {}, children);
  node::LocalStyle& style = node(id)->style.edit();
  // Unlike the boxes' spacing, the gaps are written even when they are 0.
  style.hgap = hgap;
  style.vgap = vgap;
  return id;
}

NodeId Ui::text_node(std::string_view text) {
  node::TextData data;
  // Copied, so the caller's characters need not outlive the call.
  data.text = std::make_shared<const std::string>(text);
  return create(node::Kind(std::move(data)), "Text");
}

NodeId Ui::rectangle(double width, double height) {
  return create(shape({node::Rectangle{0, 0, width, height, 0, 0}}), "Rectangle");
}

// Centred on the origin, so a radius of 5 spans -5 to 5 on both axes.
NodeId Ui::circle(double radius) { return create(shape({node::Circle{0, 0, radius}}), "Circle"); }

NodeId Ui::svg_path(std::string_view path) {
  return create(shape({node::SvgPath{std::make_shared<const std::string>(path)}}), "SVGPath");
}

}  // namespace dori_ui::ui
