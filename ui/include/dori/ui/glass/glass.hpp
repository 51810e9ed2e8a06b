#pragma once
// Glass panels: containers that show the window backdrop as it lies under
// them, frosted, behind their content, with a light edge in front of it.
// A panel gets two inner layers: a frost layer (first child) that paints
// the backdrop's glass picture through the panel's rounded outline, and an
// edge layer (last child) that the style sheet draws.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::glass {

// The property key that marks a glass panel.
inline constexpr const char* kGlassKey = "dori.glass";

// What a glass panel keeps under kGlassKey.
struct GlassRecord {
  std::shared_ptr<double> radius;  // the corner radius in force
  node::NodeId frost;
  node::NodeId edge;
  double made_with = 18.0;  // the radius the panel was made with
};

// The panel's record; none for a node that is no glass panel.
std::shared_ptr<GlassRecord> record_of(const ui::Ui& ui, node::NodeId node);

// Makes the node a glass panel with that starting corner radius; nothing
// for a stale node or one that is a panel already, and nothing at all while
// no backdrop has published its glass root to the Ui (the window then keeps
// the look it had without glass). A node not yet in a tree may be made a
// panel as it is built: it keeps that radius, unstyled, until it is placed
// and laid out, and is styled and laid out once, with its layers.
void glass_panel(ui::Ui& ui, node::NodeId node, double radius);

// Walks the subtree (at most 40 levels below `root`, `depth` being the
// level of `root`) and makes glass panels of the containers with a glass
// class ("card", "tile", "glass" and the others); nothing while no glass
// root is published.
void refresh_glass(ui::Ui& ui, node::NodeId root, int depth);

// The same walk over a window's tree, made again and again (after each
// layout that edited the tree), passing by every subtree in which nothing
// was added, moved or given other classes since its last walk: each of
// those raises the subtree paint version of the node and of every node
// above it. A list filling in a few rows a frame is then walked along the
// rows' path, not whole. It keeps 16 bytes for each slot of the node store
// it has seen, so it grows no further than the store does.
class GlassWalk {
 public:
  void refresh(ui::Ui& ui, node::NodeId root);

  // The version of each node's subtree when it was walked, by slot.
  struct Walked {
    std::uint32_t generation = 0;  // never that of a live node
    std::uint64_t version = 0;
  };

 private:
  std::vector<Walked> walked_;
};

// Places the two layers of one panel over its bounds again and takes up a
// changed corner radius (once the panel is in a tree).
void refresh_panel(ui::Ui& ui, node::NodeId node);

// The edge layer's inline style for a radius: "-fx-border-radius: 12.0;
// -fx-background-radius: 12.0;" (a whole number with one decimal, else its
// shortest form).
std::string edge_style(double radius);

// The panel's corner radius from its computed style: the first background
// radius, else the first border radius (px, em or percent of its width),
// else the fallback.
double corner_radius(const ui::Ui& ui, node::NodeId node, double fallback);

}  // namespace dori_ui::glass
