// Image views and text inputs.

#include "dori/ui/ui/ui.hpp"

namespace dori_ui::ui {

// Creates image views and text inputs by filling a data record and moving it into a new node. A
// text input then gets its classes and state and, when multi-line, a content part and a scroll bar
// that starts hidden.
NodeId Ui::image_view(std::optional<image::Image> image) {
  node::ImageViewData data;
  data.image = std::move(image);
  return create(node::Kind(std::move(data)), "ImageView", {"image-view"});
}

void Ui::set_smooth(NodeId id, bool smooth) {
  node::Node* n = node(id);
  auto* data = n ? n->kind.get<node::ImageViewData>() : nullptr;
  if (!data || data->smooth == smooth) return;
  invalidate_bounds(id);
  data->smooth = smooth;
  request_layout(id);
}

NodeId Ui::text_field(std::string_view text, bool multiline, std::string_view cls, std::string_view type_name) {
  node::TextInputData data;
  data.text = std::string(text);
  // Byte offsets, both at the end, so nothing starts out selected; the size is read before data is
  // moved into the node.
  data.caret = data.anchor = data.text.size();
  data.prompt = std::make_shared<const std::string>();
  data.columns = multiline ? 40 : 12;
  data.rows = 10;
  data.multiline = multiline;
  const NodeId id = alloc_node(node::Kind(std::move(data)), type_name);
  set_classes(id, {"text-input", std::string(cls)});
  node(id)->focus_traversable = true;
  set_pseudo_class(id, "editable", true);
  if (multiline) {
    const NodeId content = create_part(node::Kind(), "Region", {"content"});
    node(content)->mouse_transparent = true;
    insert_child(id, kEnd, content);
    const NodeId bar = scroll_bar(true);
    node(bar)->internal = true;
    node(bar)->visible = false;
    insert_child(id, kEnd, bar);
    // Written through the node, which now owns the data; the local record was moved from above.
    node(id)->kind.get<node::TextInputData>()->content = content;
  }
  return id;
}

}  // namespace dori_ui::ui
