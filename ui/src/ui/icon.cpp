// Line icons: an outline from the built-in table in a square box.

#include <cmath>

#include "dori/ui/ui/ui.hpp"
#include "ui/icon_table.hpp"

namespace dori_ui::ui {

// Turns an icon name into a node. The embedded text is split into a table once, on first use; a
// lookup walks that table in order, and the outline it finds becomes a styled path, scaled from
// the 24-unit grid and wrapped in a group and a square box. The table holds views into the
// embedded text, not copies, so that text must stay in place for as long as the table is used.
const std::vector<std::pair<std::string_view, std::string_view>>& icon_table() {
  static const std::vector<std::pair<std::string_view, std::string_view>> table = [] {
    std::vector<std::pair<std::string_view, std::string_view>> out;
    std::string_view rest = embedded::icons_txt();
    while (!rest.empty()) {
      const std::size_t end = rest.find('\n');
      // With no newline left, end is npos and substr takes the whole remainder, so a last line
      // without a newline still counts.
      const std::string_view line = rest.substr(0, end);
      rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
      const std::size_t tab = line.find('\t');
      // The first tab splits the line; a line without one, such as a blank line, adds no entry.
      if (tab != std::string_view::npos) out.emplace_back(line.substr(0, tab), line.substr(tab + 1));
    }
    return out;
  }();
  return table;
}

std::string_view icon_outline(std::string_view name) {
  std::string_view fallback;
  for (const auto& [key, outline] : icon_table()) {
    if (key == name) return outline;
    if (key == "info") fallback = outline;
  }
  // Empty when the table has neither the name nor an "info" entry.
  return fallback;
}

NodeId Ui::icon(std::string_view name, const color::Color& color, double size, double stroke_width) {
  const std::string_view outline = icon_outline(name);
  const NodeId path = svg_path(outline);
  // Only the three player glyphs are solid; the others show their stroke.
  const bool solid = name == "play" || name == "stop" || name == "pause";
  set_fill(path, css::Paint{solid ? color : color::Color{0, 0, 0, 0}});
  set_stroke(path, css::Paint{color});
  auto local = [this, path](auto apply) {
    apply(node(path)->style.edit());
    mark_restyle(path);
    request_paint(path);
    request_layout(path);
  };
  local([&](node::LocalStyle& s) { s.stroke_width = stroke_width; });
  local([](node::LocalStyle& s) { s.line_cap = css::StrokeLineCap::Round; });
  local([](node::LocalStyle& s) { s.line_join = css::StrokeLineJoin::Round; });
  // A size of 36 gives a scale of 1.5 on both axes.
  const double scale = size / 24;
  for (double node::Node::*field : {&node::Node::scale_x, &node::Node::scale_y}) {
    node::Node* n = node(path);
    if (n->*field == scale) continue;
    n->*field = scale;
    request_paint(path);
  }

  const NodeId group = create(node::Kind::plain(node::KindTag::Group), "Group", {}, {path});
  const NodeId box = create(node::Kind::plain(node::KindTag::StackPane), "StackPane", {}, {group});
  set_alignment(box, css::Pos::Center);
  // Equal minimum, preferred and maximum sizes hold the box at size, whatever the outline
  // measures.
  set_min_size(box, size, size);
  set_pref_size(box, size, size);
  set_max_size(box, size, size);
  node(box)->mouse_transparent = true;
  add_class(box, "vicon");
  return box;
}

}  // namespace dori_ui::ui
