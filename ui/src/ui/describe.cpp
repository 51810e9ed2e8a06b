// The window tree description: one JSON record per node of a window and
// its popup layers, with the text labels show, for scripted checks.

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "dori/ui/controls/labelled.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::ui {

namespace {

using Json = nlohmann::ordered_json;

// For example 0.0625 becomes 62.5, rounds to 63 and gives 0.063; -0.0625 gives -0.063.
double round3(double v) { return std::round(v * 1000) / 1000; }

// Three decimals, halves away from zero; null when not finite.
Json number(double v) { return std::isfinite(v) ? Json(round3(v)) : Json(nullptr); }

// The shortest text that reads back as the same double.
std::string shortest(double v) {
  // The shortest form of a double takes at most 24 characters, so 32 leave room. No closing zero
  // is written, which is why the string is built from the two ends.
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  return ec == std::errc() ? std::string(buffer, end) : std::string();
}

// Custom nodes of these two types get a record of their own but none for their children.
bool listed_whole(const std::string_view type) { return type != "ColorPicker" && type != "Spinner"; }

}  // namespace

// Lays out first, so that the bounds read below are current. The two lists run in step: the node
// at an index is the one its record describes. An unknown window gives two empty lists. The root's
// path is "0", and popup layers start at "o0", "o1" and so on.
std::pair<std::vector<Json>, std::vector<NodeId>> Ui::describe_window(std::size_t window) {
  layout();
  std::pair<std::vector<Json>, std::vector<NodeId>> out;
  if (window >= windows_.size()) return out;
  const NodeId root = windows_[window].root;
  // A copy, so the loop below does not depend on the window list staying as it is while nodes are
  // described.
  const std::vector<NodeId> layers = windows_[window].layers;
  describe_node(root, "0", out.first, out.second);
  for (std::size_t i = 0; i < layers.size(); ++i) describe_node(layers[i], "o" + std::to_string(i), out.first, out.second);
  return out;
}

// Drops the node list and keeps the records. The loop's range is a member of a temporary pair,
// which lives until the loop ends, so moving the records out of it is sound.
Json Ui::window_info(std::size_t window) {
  Json array = Json::array();
  for (Json& record : describe_window(window).first) array.push_back(std::move(record));
  return array;
}

// Writes a node before what it lists, depth first. A path counts places among the listed nodes,
// not among all children: "0/2" is the third node listed under the root. A handle whose node is
// gone adds no record, yet its place is still counted, so the paths of later siblings do not
// shift.
void Ui::describe_node(NodeId id, const std::string& path, std::vector<Json>& records, std::vector<NodeId>& nodes) {
  const node::Node* n = node(id);
  if (!n) return;
  const Bounds b = bounds_in_window(id);
  Json record;
  record["p"] = path;
  record["t"] = std::string(n->type_name);
  record["c"] = n->classes;
  if (n->id) record["id"] = *n->id;
  record["x"] = number(b.x);
  record["y"] = number(b.y);
  record["w"] = number(b.width);
  record["h"] = number(b.height);
  record["v"] = n->visible;
  if (std::getenv("DUMP_DEBUG") != nullptr) {
    // The third argument picks the axis, 0 for width and 1 for height; -1 is passed where no size
    // on the other axis is given.
    const double pw = round3(compute_size(id, 1, 0, -1));
    const double ph = round3(compute_size(id, 1, 1, -1));
    const double mh = round3(compute_size(id, 0, 1, -1));
    // Looked up again, since the pointer from before the measuring calls is not relied on after
    // them.
    n = node(id);
    const css::Insets border = border_insets(n->computed->borders);
    const css::Insets& pad = n->computed->padding;
    record["dbg"] = "pw=" + shortest(pw) + " ph=" + shortest(ph) + " mh=" + shortest(mh) + " ins=[" +
                    shortest(pad.top + border.top) + ", " + shortest(pad.right + border.right) + ", " +
                    shortest(pad.bottom + border.bottom) + ", " + shortest(pad.left + border.left) + "]";
  }

  std::vector<NodeId> listed;
  // Buttons two levels down are listed as if they were direct children, and the containers between
  // get no record. Containers with two buttons and one button give the paths /0, /1 and /2.
  if (has_class(id, "button-bar")) {
    for (NodeId child : children(id)) {
      for (NodeId grandchild : children(child)) {
        const node::Node* g = node(grandchild);  // a stale handle when freed undetached
        if (g && g->type_name == "Button") listed.push_back(grandchild);
      }
    }
  } else {
    switch (n->kind.tag()) {
      case node::KindTag::Label:
      case node::KindTag::Wrapper: {
        // The text is asked of this node, while the placed text and the graphic are read from the
        // node that labelled_target names.
        const NodeId label = labelled_target(id);
        record["text"] = text(id);
        if (const auto placed = data_of<controls::LabelledLayout>(label); placed && placed->text_layout) {
          const dori_canvas::gfx::Matrix m = local_to_window(label);
          const dori_canvas::gfx::Point origin = m.map({placed->text_x, placed->text_y});
          // Both corners are mapped so that the size comes out in window units: a text width of 50
          // under a scale of 2 gives 100. Half a turn puts this corner left of and above the
          // origin, and the sizes turn negative.
          const dori_canvas::gfx::Point corner =
              m.map({placed->text_x + placed->text_width, placed->text_y + placed->text_height});
          record["tx"] = number(origin.x);
          record["ty"] = number(origin.y);
          record["tw"] = number(corner.x - origin.x);
          record["th"] = number(corner.y - origin.y);
          record["shown"] = placed->display_text;
        }
        const node::Node* target = node(label);
        const auto* data = target ? target->kind.get<node::LabelData>() : nullptr;
        if (data && data->graphic && live(*data->graphic)) listed.push_back(*data->graphic);
        break;
      }
      case node::KindTag::Text:
        record["text"] = text(id);
        break;
      case node::KindTag::ScrollPane:
        if (const auto& content = n->kind.get<node::ScrollPaneData>()->content) listed.push_back(*content);
        break;
      case node::KindTag::Custom:
        if (listed_whole(n->type_name)) listed = children(id);
        break;
      // These kinds are leaves in the description: their inner nodes are left out on purpose,
      // unlike the kinds that fall to the default below.
      case node::KindTag::ScrollBar:
      case node::KindTag::Slider:
      case node::KindTag::Progress:
      case node::KindTag::TextInput:
      case node::KindTag::ComboBox:
      case node::KindTag::ListView:
      case node::KindTag::ChoiceList:
      case node::KindTag::TitledPane:
        break;
      default:
        listed = children(id);
    }
  }
  records.push_back(std::move(record));
  nodes.push_back(id);
  for (std::size_t j = 0; j < listed.size(); ++j) {
    describe_node(listed[j], path + "/" + std::to_string(j), records, nodes);
  }
}

}  // namespace dori_ui::ui
