// Painting a node tree: visibility, transform, layers for opacity and
// effects (with the effect layer cache for effect nodes and their
// subtrees), clip nodes, content and children in paint order; painting a
// window and repainting what changed in it.

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <span>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/canvas/gfx/target.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/glass/glass.hpp"
#include "dori/ui/glass/glass_view.hpp"
#include "dori/ui/paint/background.hpp"
#include "dori/ui/paint/content.hpp"
#include "dori/ui/paint/conversions.hpp"
#include "dori/ui/paint/effects.hpp"
#include "dori/ui/paint/glyphs.hpp"
#include "dori/ui/paint/shape.hpp"
#include "dori/ui/perf.hpp"
#include "dori/ui/textinput/model.hpp"
#include "dori/ui/ui/ui.hpp"
#include "paint/ready_pixels.hpp"
#include "paint/turned_fill.hpp"
#include "paint/window_picture.hpp"
#include "ui/backdrop.hpp"
#include "ui/running_motion.hpp"
#include "ui/trace_key.hpp"

namespace dori_ui::ui {

namespace {

using dori_canvas::gfx::Canvas;
using dori_canvas::gfx::FilterPtr;
using dori_canvas::gfx::Matrix;
using dori_canvas::gfx::Matrix3;
using dori_canvas::gfx::Path;
using dori_canvas::gfx::Point;
using dori_canvas::gfx::Rect;

constexpr int kMaxCachedSide = 1500;
constexpr std::uint64_t kSweepEvery = 120;

// Doubles in their total order as unsigned keys.
std::uint64_t order_key(double v) {
  const auto bits = std::bit_cast<std::uint64_t>(v);
  return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
}

bool cacheable_kind(node::KindTag tag) {
  switch (tag) {
    case node::KindTag::Region:
    case node::KindTag::Pane:
    case node::KindTag::HBox:
    case node::KindTag::VBox:
    case node::KindTag::StackPane:
    case node::KindTag::Label:
    case node::KindTag::Shape:
      return true;
    default:
      return false;
  }
}

// An image view showing a still picture: it draws the same pixels until one
// of its setters raises its paint version. An animated one's frame follows
// the time.
bool still_image_view(const node::Node& n) {
  const auto* view = n.kind.get<node::ImageViewData>();
  return view && view->image && view->image->frames().size() == 1;
}

// How far the effect's pixels reach beyond the node.
double effect_margin(const css::Effect& effect) {
  if (const auto* s = std::get_if<css::Shadow>(&effect.value)) {
    if (s->inner) return 1;
    const double dx = std::fabs(s->offset_x);
    const double reach = std::isnan(s->offset_y) ? dx : std::max(dx, std::fabs(s->offset_y));
    return reach + s->radius + 4;
  }
  if (const auto* b = std::get_if<css::GaussianBlur>(&effect.value)) return b->radius + 4;
  return 1;
}

// The box grown by what the effect adds around it.
Rect spread(const Rect& box, const css::EffectPtr& effect) {
  if (!effect) return box;
  const double margin = effect_margin(*effect);
  return box.outset(margin, margin);
}

std::int32_t saturate(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<std::int32_t>(std::clamp(v, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                              static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

// The outline of a clip node that is not a shape: its first fill's rounded
// box, or its bounds without one.
dori_canvas::gfx::RRect node_outline(const node::Node& c) {
  if (c.computed->backgrounds.empty()) return dori_canvas::gfx::RRect::make(Rect{0, 0, c.width, c.height}, 0, 0);
  return paint::fill_rrect(c.computed->backgrounds.front(), c.width, c.height, c.computed->font_size);
}

// The clip node's outline as a rounded box in the clipped node's
// coordinates, where it is one: a rectangle shape's or another node's
// outline, the clip node moved but not scaled or turned.
std::optional<dori_canvas::gfx::RRect> clip_box(const Ui& ui, NodeId clip) {
  const Matrix m = ui.local_transform(clip);
  if (m.xx != 1 || m.yx != 0 || m.xy != 0 || m.yy != 1) return std::nullopt;
  const node::Node& c = *ui.node(clip);
  dori_canvas::gfx::RRect own;
  if (const auto* shape = c.kind.get<node::Shape>()) {
    const auto* r = std::get_if<node::Rectangle>(&shape->geometry);
    if (!r) return std::nullopt;
    own = dori_canvas::gfx::RRect::make(Rect::xywh(r->x, r->y, r->width, r->height), r->arc_width / 2,
                                        r->arc_height / 2);
  } else {
    own = node_outline(c);
  }
  const Rect& b = own.rect();
  return dori_canvas::gfx::RRect::make(Rect{b.left + m.x0, b.top + m.y0, b.right + m.x0, b.bottom + m.y0},
                                       own.radii());
}

}  // namespace

std::optional<Path> clip_outline(const Ui& ui, NodeId clip) {
  const node::Node& c = *ui.node(clip);
  std::optional<Path> path;
  if (const auto* shape = c.kind.get<node::Shape>()) {
    path = paint::shape_path(*shape);
  } else {
    path.emplace();
    path->add_rrect(node_outline(c), dori_canvas::gfx::Direction::Clockwise, 6);
  }
  if (path) path->transform(ui.local_transform(clip));
  return path;
}

std::optional<paint::NodeClip> node_clip(const Ui& ui, NodeId id) {
  const std::optional<NodeId> clip = ui.node(id)->clip;
  if (!clip || !ui.live(*clip)) return std::nullopt;
  std::optional<Path> outline = clip_outline(ui, *clip);
  if (!outline) return std::nullopt;
  return paint::NodeClip{std::move(*outline), clip_box(ui, *clip)};
}

namespace {

Rect to_rect(const Bounds& b) { return Rect::xywh(b.x, b.y, b.width, b.height); }

Rect unite(const Rect& a, const Rect& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// The common part of two boxes; an empty box at the first's corner when
// they do not overlap.
Rect meet(const Rect& a, const Rect& b) {
  const Rect m{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
  return m.empty() ? Rect{a.left, a.top, a.left, a.top} : m;
}

bool warps(const css::EffectPtr& effect) {
  return effect && std::holds_alternative<css::PerspectiveTransform>(effect->value);
}

// Slack around a node's box for anti-aliased and outside edges.
constexpr double kEdgeSlack = 4;

// The projective map a perspective effect puts on the node's drawing, in
// its own units: its box onto the effect's four corners.
std::optional<Matrix3> warp_of(const Ui& ui, NodeId id, const css::PerspectiveTransform& p) {
  const Bounds b = ui.bounds_in_local(id);
  const std::array<Point, 4> from{{{0, 0}, {b.width, 0}, {b.width, b.height}, {0, b.height}}};
  const std::array<Point, 4> to{{{p.upper_left_x, p.upper_left_y},
                                 {p.upper_right_x, p.upper_right_y},
                                 {p.lower_right_x, p.lower_right_y},
                                 {p.lower_left_x, p.lower_left_y}}};
  return Matrix3::quad_to_quad(from, to);
}

// Where a warped node changes pixels, in its own units: the box of what it
// draws before the warp (a repaint that holds all of it draws all of it
// into the warp's picture) and the box round that box's corners warped,
// with edge slack for the resampling. None when the warp takes a corner
// over the horizon: its pixels may fall anywhere.
std::optional<Rect> warped_reach(const Matrix3& warp, const Rect& drawn) {
  std::array<Point, 4> corners{{{drawn.left, drawn.top}, {drawn.right, drawn.top}, {drawn.right, drawn.bottom},
                                {drawn.left, drawn.bottom}}};
  double side = 0;
  for (Point& c : corners) {
    const double w = warp.m[6] * c.x + warp.m[7] * c.y + warp.m[8];
    if (!(std::fabs(w) > 1e-12) || (side != 0 && (w > 0) != (side > 0))) return std::nullopt;
    side = w;
    const std::optional<Point> q = warp.map(c);
    if (!q) return std::nullopt;
    c = *q;
  }
  const Rect warped = Rect::bounding(corners).outset(kEdgeSlack, kEdgeSlack);
  if (!warped.finite()) return std::nullopt;
  return Rect{std::min(drawn.left, warped.left), std::min(drawn.top, warped.top), std::max(drawn.right, warped.right),
              std::max(drawn.bottom, warped.bottom)};
}

std::optional<Rect> paint_extent(const Ui& ui, NodeId id);

// Where a node's drawing and its children's reach before its effect, in
// its own units.
struct Extent {
  // Its local bounds and what it draws around them, with edge slack (none
  // for a Group), and the children's.
  Rect content;
  // Its layout box, what it draws around it and the children's: what a
  // cached picture holds.
  Rect picture;
};

// None when a warp below puts pixels anywhere.
std::optional<Extent> measure_extent(const Ui& ui, NodeId id) {
  const node::Node& n = *ui.node(id);
  std::optional<Rect> box;
  // Its backgrounds and borders may reach out of its box.
  const Rect drawn = paint::background_bounds(*n.computed, n.width, n.height);
  if (n.kind.tag() != node::KindTag::Group) {
    box = unite(to_rect(ui.bounds_in_local(id)).sorted(), drawn).outset(kEdgeSlack, kEdgeSlack);
  }
  Rect picture = drawn;
  // A shape draws its outline, wherever that lies against its layout box
  // (a circle's box is empty); an image view its fitted picture.
  if (n.kind.tag() == node::KindTag::Shape || n.kind.tag() == node::KindTag::ImageView) {
    picture = unite(picture, *box);
  }
  for (NodeId c : n.children) {
    const node::Node* child = ui.node(c);
    if (!child || !child->visible) continue;
    const std::optional<Rect> e = paint_extent(ui, c);
    if (!e) return std::nullopt;
    const Rect r = ui.local_transform(c).map_rect(*e);
    box = box ? unite(*box, r) : r;
    picture = unite(picture, r);
  }
  // Nothing it or its children draw shows outside its clip.
  if (n.clip && ui.live(*n.clip)) {
    if (const std::optional<Path> outline = clip_outline(ui, *n.clip)) {
      const Rect clip = outline->bounds().outset(kEdgeSlack, kEdgeSlack);
      if (box) box = meet(*box, clip);
      picture = meet(picture, clip);
    }
  }
  return Extent{box.value_or(Rect{}), picture};
}

// The extent, measured again only when something below the node changed.
std::optional<Extent> extent_of(const Ui& ui, NodeId id) {
  const node::Node& n = *ui.node(id);
  node::Node::PaintExtent& memo = n.paint_extent;
  if (!memo.known || memo.version != n.subtree_paint_version) {
    const std::optional<Extent> e = measure_extent(ui, id);
    memo = {n.subtree_paint_version, true, !e, e ? e->content : Rect{}, e ? e->picture : Rect{}};
  }
  if (memo.unbounded) return std::nullopt;
  return Extent{memo.content, memo.picture};
}

// The content box grown by what the node's effect adds around it; for a
// warp, the warp's reach (of the box its input spreads).
std::optional<Rect> paint_extent(const Ui& ui, NodeId id) {
  const css::EffectPtr& effect = ui.node(id)->computed->effect;
  const std::optional<Extent> e = extent_of(ui, id);
  if (!e) return std::nullopt;
  if (warps(effect)) {
    const auto& p = std::get<css::PerspectiveTransform>(effect->value);
    const std::optional<Matrix3> warp = warp_of(ui, id, p);
    return warp ? warped_reach(*warp, spread(e->content, p.input)) : std::nullopt;
  }
  return spread(e->content, effect);
}

// Where the clip node lets its node draw, in that node's units, with edge
// slack; none for a clip that is no live node.
std::optional<Rect> clip_reach(const Ui& ui, const std::optional<NodeId>& clip) {
  if (!clip || !ui.live(*clip)) return std::nullopt;
  if (const std::optional<dori_canvas::gfx::RRect> box = clip_box(ui, *clip)) {
    return box->rect().outset(kEdgeSlack, kEdgeSlack);
  }
  const std::optional<Path> outline = clip_outline(ui, *clip);
  if (!outline) return std::nullopt;
  return outline->bounds().outset(kEdgeSlack, kEdgeSlack);
}

// A box the node draws in, in its own units (its own effect's spread
// included), carried up to window coordinates through its ancestors, each
// clip above cutting it (a turning picture larger than the card that
// clips it changes the card's pixels alone) and each effect above widening
// it, a warp above making it the warp's reach; none when a warp can put its
// pixels anywhere.
std::optional<Rect> carried_to_window(const Ui& ui, NodeId id, std::optional<Rect> drawn) {
  for (const node::Node* n = ui.node(id); drawn;) {
    drawn = ui.local_transform(id).map_rect(*drawn);
    const std::optional<NodeId> up = n->parent ? n->parent : n->owner;
    n = up ? ui.node(*up) : nullptr;
    if (!n) break;
    id = *up;
    if (const std::optional<Rect> reach = clip_reach(ui, n->clip)) drawn = meet(drawn->sorted(), *reach);
    const css::EffectPtr& effect = n->computed->effect;
    // A change under a warp changes pixels anywhere in the warp's reach.
    drawn = warps(effect) ? paint_extent(ui, id) : spread(*drawn, effect);
  }
  return drawn;
}

// Where the node and its subtree draw, in window coordinates.
std::optional<Rect> drawn_in_window(const Ui& ui, NodeId id) { return carried_to_window(ui, id, paint_extent(ui, id)); }

// The nodes a window holds for its next repaint before it paints all of it.
constexpr std::size_t kMostUnpainted = 1 << 14;

// Adds a box in window coordinates, inside the window, to its changed
// area; all of the window for none (a warp above over the horizon).
void add_in_window(Window& w, const std::optional<Rect>& drawn) {
  if (!drawn) {
    w.full_repaint = true;
    return;
  }
  if (!drawn->finite()) return;
  const Rect inside = meet(drawn->sorted(), Rect{0, 0, w.width, w.height});
  if (inside.empty()) return;
  w.dirty.add(inside);
}

// Adds where the node draws now, inside the window, to its changed area.
void add_drawn(const Ui& ui, Window& w, NodeId id) { add_in_window(w, drawn_in_window(ui, id)); }

// Where the caret of a text input draws, in its own units with edge slack
// and its own effect's spread; none while a selection or a composition
// shows (what changes then is more than the caret).
std::optional<Rect> caret_box(const Ui& ui, NodeId id) {
  const node::Node* n = ui.node(id);
  const auto* input = n ? n->kind.get<node::TextInputData>() : nullptr;
  if (!input || !input->preedit.empty() || input->anchor != input->caret || warps(n->computed->effect)) {
    return std::nullopt;
  }
  const dori::Result<textinput::CaretPosition> caret = textinput::caret_position(ui, id);
  if (!caret) return std::nullopt;
  const double x = std::floor(caret->x);
  const Rect box = Rect{x, caret->top, x + 1, caret->top + caret->height}.outset(kEdgeSlack, kEdgeSlack);
  return spread(box, n->computed->effect);
}

}  // namespace

void sort_by_paint_order(const Ui& ui, std::vector<NodeId>& nodes) {
  auto key = [&ui](NodeId id) {
    const node::Node* n = ui.node(id);
    return order_key(n ? n->view_order : 0.0);
  };
  std::stable_sort(nodes.begin(), nodes.end(), [&](NodeId a, NodeId b) { return key(a) < key(b); });
}

std::shared_ptr<const dori_canvas::gfx::ImageFilter> Ui::make_image_filter(const css::Shadow& shadow) {
  return paint::shadow_filter(shadow);
}

namespace {

bool opaque_paint(const css::Paint& paint) {
  if (const auto* colour = std::get_if<color::Color>(&paint)) return colour->alpha >= 1;
  const auto all_opaque = [](const std::vector<css::Stop>& stops) {
    return !stops.empty() &&
           std::all_of(stops.begin(), stops.end(), [](const css::Stop& s) { return s.color.alpha >= 1; });
  };
  if (const auto* linear = std::get_if<std::shared_ptr<const css::LinearGradient>>(&paint)) {
    return *linear && all_opaque((*linear)->stops);
  }
  if (const auto* radial = std::get_if<std::shared_ptr<const css::RadialGradient>>(&paint)) {
    return *radial && all_opaque((*radial)->stops);
  }
  return false;
}

// A box painted as it is (no effect, layer or picture) whose first fill is
// opaque and square over all of its box: every pixel of the box it covers
// whole takes the fill's colour, whatever lay there.
bool opaque_box(const node::Node& n) {
  switch (n.kind.tag()) {
    case node::KindTag::Region:
    case node::KindTag::Pane:
    case node::KindTag::StackPane:
      break;
    default:
      return false;
  }
  if (!n.computed || n.clip) return false;
  const style::Style& style = *n.computed;
  if (!n.visible || style.visibility_hidden || style.effect || style.shape || n.still_picture ||
      style.backgrounds.empty() || !(n.width > 0) || !(n.height > 0)) {
    return false;
  }
  if (std::clamp(style.opacity.value_or(n.opacity), 0.0, 1.0) != 1.0) return false;
  const style::BackgroundLayer& fill = style.backgrounds.front();
  const css::Insets& in = fill.insets;
  if (in.top > 0 || in.right > 0 || in.bottom > 0 || in.left > 0) return false;
  if (std::any_of(fill.radii.corners.begin(), fill.radii.corners.end(),
                  [](const value::Dimension& d) { return d.number != 0; })) {
    return false;
  }
  return opaque_paint(fill.paint);
}

// A node drawn as its picture at its opacity, without a layer.
bool fades_as_image(const node::Node& n, double opacity) {
  return !n.computed->effect && opacity < 1 && n.children.empty() && n.kind.tag() == node::KindTag::ImageView &&
         !n.clip;
}

Rect whole_pixels_out(const Rect& r) {
  return {std::floor(r.left), std::floor(r.top), std::ceil(r.right), std::ceil(r.bottom)};
}

// A canvas whose painter paints its whole box opaque, painted as it is:
// its box.
std::optional<Rect> opaque_canvas_box(const node::Node& n) {
  const node::CanvasData* data = n.kind.get<node::CanvasData>();
  if (!data || !data->painter || !data->painter_opaque || !n.computed || n.clip || !n.visible) return std::nullopt;
  const style::Style& style = *n.computed;
  if (style.visibility_hidden || style.effect || n.still_picture ||
      std::clamp(style.opacity.value_or(n.opacity), 0.0, 1.0) != 1.0) {
    return std::nullopt;
  }
  return Rect{0, 0, data->width, data->height};
}

}  // namespace

std::optional<Rect> opaque_cover(const Ui& ui, const Canvas& canvas, NodeId child) {
  const node::Node* n = ui.node(child);
  if (!n) return std::nullopt;
  const std::optional<Rect> local = opaque_box(*n) ? Rect{0, 0, n->width, n->height} : opaque_canvas_box(*n);
  if (!local) return std::nullopt;
  const Matrix m = canvas.total_matrix() * ui.local_transform(child);
  if (m.xy != 0 || m.yx != 0) return std::nullopt;
  const Rect box = m.map_rect(*local).sorted();
  const Rect inner{std::ceil(box.left), std::ceil(box.top), std::floor(box.right), std::floor(box.bottom)};
  if (inner.empty() || !dori_canvas::gfx::clip_on_whole_pixels(canvas)) return std::nullopt;
  return inner;
}

bool drawn_inside(const Ui& ui, const Canvas& canvas, NodeId child, const Rect& cover) {
  const node::Node* n = ui.node(child);
  const Matrix m = canvas.total_matrix() * ui.local_transform(child);
  std::optional<Rect> drawn;
  if (n->clip && ui.live(*n->clip) && !n->computed->effect) {
    if (const std::optional<Path> outline = clip_outline(ui, *n->clip)) drawn = outline->bounds();
  }
  if (!drawn) drawn = paint_extent(ui, child);
  if (!drawn || !m.finite()) return false;
  const Rect box = whole_pixels_out(m.map_rect(*drawn).sorted());
  return box.left >= cover.left && box.top >= cover.top && box.right <= cover.right && box.bottom <= cover.bottom;
}

std::optional<FadedPixels> faded_pixels_of(const Ui& ui, const Canvas& canvas, NodeId id) {
  const node::Node* n = ui.node(id);
  if (!n || !n->visible || n->computed->visibility_hidden) return std::nullopt;
  const double opacity = std::clamp(n->computed->opacity.value_or(n->opacity), 0.0, 1.0);
  const node::ImageViewData* view = n->kind.get<node::ImageViewData>();
  if (!(opacity > 0) || !fades_as_image(*n, opacity) || !view || view->smooth ||
      ui.data_of<glass::GlassView>(id)) {
    return std::nullopt;
  }
  const std::optional<dori_canvas::gfx::PixelsAt> at =
      paint::own_pixels_of(ui, canvas.total_matrix() * ui.local_transform(id), id);
  if (!at) return std::nullopt;
  return FadedPixels{*at, opacity};
}

std::size_t first_shown_child(const Ui& ui, const Canvas& canvas, std::span<const NodeId> children) {
  if (!paint::paint_cache_enabled()) return 0;
  for (std::size_t i = children.size(); i-- > 0;) {
    const node::Node* n = ui.node(children[i]);
    if (!n || !opaque_box(*n)) continue;
    const Matrix m = canvas.total_matrix() * ui.local_transform(children[i]);
    if (m.xy != 0 || m.yx != 0) continue;
    const Rect box = m.map_rect(Rect{0, 0, n->width, n->height}).sorted();
    const Rect clip = canvas.device_clip_bounds();
    if (clip.empty() || !(box.left <= clip.left && box.top <= clip.top && box.right >= clip.right &&
                          box.bottom >= clip.bottom)) {
      continue;
    }
    if (dori_canvas::gfx::clip_on_whole_pixels(canvas)) return i;
  }
  return 0;
}

std::optional<ChildCover> topmost_cover(const Ui& ui, const Canvas& canvas, std::span<const NodeId> children,
                                        std::size_t from) {
  if (!paint::paint_cache_enabled()) return std::nullopt;
  for (std::size_t i = children.size(); i-- > from;) {
    if (const std::optional<Rect> pixels = opaque_cover(ui, canvas, children[i])) return ChildCover{i, *pixels};
  }
  return std::nullopt;
}

std::vector<NodeId> shown_children(const Ui& ui, const Canvas& canvas, std::span<const NodeId> children) {
  const std::size_t first = first_shown_child(ui, canvas, children);
  const std::optional<ChildCover> cover = topmost_cover(ui, canvas, children, first);
  std::vector<NodeId> shown;
  for (std::size_t i = first; i < children.size(); ++i) {
    const node::Node* n = ui.node(children[i]);
    if (!n || (cover && i < cover->at && n->visible && drawn_inside(ui, canvas, children[i], cover->pixels))) continue;
    shown.push_back(children[i]);
  }
  return shown;
}

namespace {

void paint_children(Ui& ui, Canvas& canvas, NodeId id);

// The node's children a paint draws, in paint order.
std::vector<NodeId> children_to_paint(const Ui& ui, const Canvas& canvas, NodeId id) {
  const node::Node* n = ui.node(id);
  if (!n) return {};
  std::vector<NodeId> children = n->children;
  const bool ordered = std::any_of(children.begin(), children.end(), [&ui](NodeId c) {
    const node::Node* child = ui.node(c);
    return child && !(child->view_order == 0);
  });
  if (ordered) sort_by_paint_order(ui, children);
  return shown_children(ui, canvas, children);
}

// The clip node's clip, the node's own content and its children in paint
// order.
// Whether a plain box's own drawing lies wholly under the opaque cover of
// one of the children shown over it (the arcade's card under its opaque
// picture).
bool own_drawing_hidden(const Ui& ui, const Canvas& canvas, const node::Node& n, std::span<const NodeId> shown) {
  const node::KindTag tag = n.kind.tag();
  if ((tag != node::KindTag::Region && tag != node::KindTag::Pane && tag != node::KindTag::StackPane) ||
      n.computed->shape || !canvas.total_matrix().finite()) {
    return false;
  }
  const Rect own =
      whole_pixels_out(canvas.total_matrix().map_rect(paint::background_bounds(*n.computed, n.width, n.height)).sorted());
  return std::any_of(shown.begin(), shown.end(), [&](NodeId child) {
    const std::optional<Rect> cover = opaque_cover(ui, canvas, child);
    return cover && own.left >= cover->left && own.top >= cover->top && own.right <= cover->right &&
           own.bottom <= cover->bottom;
  });
}

// The clip node's clip, the node's own content and its children in paint
// order; without a clip, its own content only where no child hides it.
void paint_inside(Ui& ui, Canvas& canvas, NodeId id) {
  const std::optional<paint::NodeClip> clip = node_clip(ui, id);
  if (clip) {
    paint::paint_content(ui, canvas, id, &*clip);
    paint_children(ui, canvas, id);
    return;
  }
  const std::vector<NodeId> shown = children_to_paint(ui, canvas, id);
  if (!own_drawing_hidden(ui, canvas, *ui.node(id), shown)) paint::paint_content(ui, canvas, id, nullptr);
  for (const NodeId child : shown) ui.paint_node(canvas, child);
}

// The node's children in paint order.
void paint_children(Ui& ui, Canvas& canvas, NodeId id) {
  for (const NodeId child : children_to_paint(ui, canvas, id)) ui.paint_node(canvas, child);
}

// A cached picture's box in whole device pixels.
struct DeviceBox {
  std::int32_t left = 0, top = 0, width = 0, height = 0;
};

// The local box widened by `pad` under the matrix, when its picture fits
// the cache's side limit.
std::optional<DeviceBox> device_box(const Matrix& m, const Rect& local, double pad) {
  const double x0 = m.xx * (local.left - pad) + m.x0;
  const double x1 = m.xx * (local.right + pad) + m.x0;
  const double y0 = m.yy * (local.top - pad) + m.y0;
  const double y1 = m.yy * (local.bottom + pad) + m.y0;
  const std::int32_t left = saturate(std::floor(std::min(x0, x1)));
  const std::int32_t right = saturate(std::ceil(std::max(x0, x1)));
  const std::int32_t top = saturate(std::floor(std::min(y0, y1)));
  const std::int32_t bottom = saturate(std::ceil(std::max(y0, y1)));
  const std::int64_t width = std::int64_t{right} - left;
  const std::int64_t height = std::int64_t{bottom} - top;
  if (width < 1 || width > kMaxCachedSide || height < 1 || height > kMaxCachedSide) return std::nullopt;
  return DeviceBox{left, top, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
}

LayerCacheEntry picture_key(const node::Node& n, const Matrix& m, const DeviceBox& box) {
  LayerCacheEntry key;
  key.style = n.computed;
  key.paint_requests = n.paint_requests;
  key.subtree_version = n.subtree_paint_version;
  key.scale_x = static_cast<float>(m.xx);
  key.scale_y = static_cast<float>(m.yy);
  key.translate_x = static_cast<float>(m.x0 - box.left);
  key.translate_y = static_cast<float>(m.y0 - box.top);
  key.width = box.width;
  key.height = box.height;
  key.layout_width = n.width;
  key.layout_height = n.height;
  return key;
}

// The node and its subtree through the filter, as a picture of the box;
// `live` tells whether anything in it changes with time, `placed` whether
// it shows what lies at its place in the window.
struct Made {
  dori_canvas::gfx::Image image;
  bool live = false;
  bool placed = false;
};

// What a cached picture of an effect node holds.
enum class Holds : std::uint8_t {
  Subtree,  // the node and its children through the filter
  OwnBox,   // the node's own drawing through the filter; the children are drawn apart
  OwnBoxAndChildren,  // the OwnBox picture with the children drawn over it
};

void paint_own_box_and_children(Ui& ui, Canvas& canvas, NodeId id, const css::Effect& effect,
                                const FilterPtr& filter);
std::optional<double> frosted_outline(const Ui& ui, NodeId id, const css::Effect& effect);
void paint_outline_shadow(Ui& ui, Canvas& canvas, NodeId id, double radius, const FilterPtr& filter, bool draw);

// Pictures being made on this thread, one inside another. What a kept
// picture holds is drawn in place: a picture inside it that moved is made
// again where it stands, not resampled.
thread_local int pictures_being_made = 0;

struct MakingPicture {
  MakingPicture() { ++pictures_being_made; }
  ~MakingPicture() { --pictures_being_made; }
  MakingPicture(const MakingPicture&) = delete;
  MakingPicture& operator=(const MakingPicture&) = delete;
};

// `effect` is none for a fading node; a picture with the children over an
// own box has one.
std::optional<Made> make_picture(Ui& ui, NodeId id, const Matrix& m, const DeviceBox& box, const Rect& content,
                                 const css::Effect* effect, const FilterPtr& filter, Holds holds) {
  dori_canvas::gfx::Image ready = paint::take_ready_pixels(box.width, box.height);
  std::unique_ptr<dori_canvas::gfx::Surface> surface =
      ready ? dori_canvas::gfx::Surface::on(ready) : dori_canvas::gfx::Surface::make(box.width, box.height);
  if (!surface) return std::nullopt;
  Canvas& off = surface->canvas();
  off.translate(-box.left, -box.top);
  off.concat(m);
  const bool outer = ui.exchange_live_picture(false);
  const bool outer_placed = paint::exchange_placed_picture(false);
  {
    const MakingPicture making;
    if (holds == Holds::OwnBoxAndChildren && effect) {
      // Drawn as a live paint draws them, the filter kept to the own box.
      paint_own_box_and_children(ui, off, id, *effect, filter);
    } else {
      // As big as the subtree's drawing, as the layer of a live paint. A
      // layer without a filter or an effect would be put back as it is over
      // the clear picture: the drawing goes straight into the picture,
      // inside the layer's bounds (whole device pixels), without a second
      // buffer of its size.
      // A frosted panel keeps its outline's shadow at hand for the paints
      // while its glass mixes.
      if (const std::optional<double> outline =
              holds == Holds::Subtree && filter && effect ? frosted_outline(ui, id, *effect) : std::nullopt) {
        paint_outline_shadow(ui, off, id, *outline, filter, false);
      }
      if (filter || effect) {
        off.save_layer({1.0, filter}, content);
      } else if (const Rect device = off.total_matrix().map_rect(content.sorted()); device.finite()) {
        const Rect whole{std::floor(device.left), std::floor(device.top), std::ceil(device.right),
                         std::ceil(device.bottom)};
        off.clip_boxes(std::span(&whole, 1));
      }
      if (holds == Holds::Subtree) {
        paint_inside(ui, off, id);
      } else {
        paint::paint_content(ui, off, id);
      }
    }
  }
  const bool changes = ui.exchange_live_picture(outer);
  const bool placed = paint::exchange_placed_picture(outer_placed);
  // The enclosing picture changes with time, or with its place, too.
  if (changes) ui.note_live_picture();
  if (placed) (void)paint::exchange_placed_picture(true);
  return Made{dori_canvas::gfx::Surface::into_image(std::move(surface)), changes, placed};
}

// True when a running animation with an end (an entrance, an exit) moves,
// turns or fades a node strictly below `id` now (past its delay): a
// picture of `id` made now would not hold at the next paint.
bool motion_below(const Ui& ui, NodeId id) {
  const auto below = [&ui, id](NodeId target) {
    const node::Node* n = ui.node(target);
    for (std::optional<NodeId> up = n ? n->parent : std::nullopt; up;) {
      if (*up == id) return true;
      const node::Node* above = ui.node(*up);
      up = above ? above->parent : std::nullopt;
    }
    return false;
  };
  return running_target(ui, [&below](const anim::Target& target) { return below(target.node); });
}

// The scale and place a running animation with an end leaves a node at,
// each none where no such animation drives it. False when one drives
// another of its transform's values, plays other than once forward, or
// two drive one value.
struct EndOfMotion {
  std::optional<double> scale_x, scale_y, translate_x, translate_y;
};

bool end_of_motion(const Ui& ui, NodeId id, EndOfMotion& out) {
  const auto once_forward = [](const anim::Animation* a) {
    return a->cycle_count <= 1 && !a->auto_reverse && a->rate > 0;
  };
  for (std::size_t i = 0; i < ui.animation_count(); ++i) {
    const anim::Animation* a = ui.animation(i);
    if (!running_with_end(ui, a)) continue;
    const std::vector<anim::KeyFrame>& frames = a->resolved ? *a->resolved : a->key_frames;
    const anim::KeyFrame* last = nullptr;
    for (const anim::KeyFrame& frame : frames) {
      const bool drives = std::any_of(frame.values.begin(), frame.values.end(), [id](const anim::KeyValue& v) {
        return v.target.is_node() && v.target.node == id;
      });
      if (drives && (!last || frame.time >= last->time)) last = &frame;
    }
    if (!last) continue;
    bool forward = once_forward(a);
    for (const anim::Animation* up = a; forward && up->parent;) {
      up = ui.animation(*up->parent);
      forward = up && once_forward(up);
    }
    if (!forward) return false;
    for (const anim::KeyValue& v : last->values) {
      if (!v.target.is_node() || v.target.node != id) continue;
      const double* value = std::get_if<double>(&v.value);
      std::optional<double>* slot = nullptr;
      switch (v.target.kind) {
        case anim::Target::Kind::ScaleX: slot = &out.scale_x; break;
        case anim::Target::Kind::ScaleY: slot = &out.scale_y; break;
        case anim::Target::Kind::TranslateX: slot = &out.translate_x; break;
        case anim::Target::Kind::TranslateY: slot = &out.translate_y; break;
        case anim::Target::Kind::Opacity: continue;
        default: return false;
      }
      if (!value || (*slot && **slot != *value)) return false;
      *slot = *value;
    }
  }
  return true;
}

bool same_matrix(const Matrix& a, const Matrix& b) {
  return a.xx == b.xx && a.yx == b.yx && a.xy == b.xy && a.yy == b.yy && a.x0 == b.x0 && a.y0 == b.y0;
}

// The matrix the window paints the node with once the entrance growing it
// (an ancestor's or its own scale running to 1) ends, the window's chain of
// transforms with the motion's end in place of where it stands now; none
// while no such growth runs, or when `m` is not the window's own chain for
// the node (drawn into a picture of something around it).
std::optional<Matrix> matrix_at_rest(const Ui& ui, NodeId id, const Matrix& m) {
  const std::optional<std::size_t> index = ui.window_of(id);
  if (!index) return std::nullopt;
  const Window& w = ui.windows()[*index];
  std::vector<NodeId> chain;
  for (std::optional<NodeId> at = id; at;) {
    const node::Node* n = ui.node(*at);
    if (!n) return std::nullopt;
    chain.push_back(*at);
    at = n->parent;
  }
  if (chain.back() != w.root && std::find(w.layers.begin(), w.layers.end(), chain.back()) == w.layers.end()) {
    return std::nullopt;
  }
  Matrix now = Matrix::scale(w.scale, w.scale);
  Matrix rest = now;
  bool grows = false;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const Matrix local = ui.local_transform(*it);
    now = now * local;
    EndOfMotion end;
    if (!end_of_motion(ui, *it, end)) return std::nullopt;
    if (!end.scale_x && !end.scale_y && !end.translate_x && !end.translate_y) {
      rest = rest * local;
      continue;
    }
    // At rest its transform is a move alone, as the window computes it.
    const node::Node& n = *ui.node(*it);
    const style::Style& style = *n.computed;
    if (style.scale_x || style.scale_y || style.rotate.value_or(n.rotate) != 0 ||
        end.scale_x.value_or(n.scale_x) != 1 || end.scale_y.value_or(n.scale_y) != 1) {
      return std::nullopt;
    }
    const double tx = style.translate_x.value_or(end.translate_x.value_or(n.translate_x));
    const double ty = style.translate_y.value_or(end.translate_y.value_or(n.translate_y));
    rest = rest * Matrix::translate(n.layout_x + tx, n.layout_y + ty);
    grows = grows || end.scale_x || end.scale_y;
  }
  if (!grows || !same_matrix(now, m) || same_matrix(rest, m) || rest.xy != 0 || rest.yx != 0) return std::nullopt;
  return rest;
}

// True when the clip shows at least half of the box.
bool mostly_within(const DeviceBox& box, const Rect& clip) {
  const double width = std::min<double>(box.left + box.width, clip.right) - std::max<double>(box.left, clip.left);
  const double height = std::min<double>(box.top + box.height, clip.bottom) - std::max<double>(box.top, clip.top);
  return width > 0 && height > 0 && 2 * width * height >= static_cast<double>(box.width) * box.height;
}

// A live paint's filter reads what the node draws inside the pixels drawn
// into now (the window's surface, or a layer's); a picture's reads all of
// it. True when the two read the same for an image view, whose picture is
// kept only then: one reaching out of the window (a cover at its edge) is
// blurred live.
bool reads_within_target(const Canvas& canvas, const node::Node& n, const Extent& extent) {
  if (n.kind.tag() != node::KindTag::ImageView) return true;
  const Rect read = canvas.total_matrix().map_rect(extent.content.sorted());
  const Rect target = dori_canvas::gfx::target_bounds(canvas);
  return std::floor(read.left) >= target.left && std::floor(read.top) >= target.top &&
         std::ceil(read.right) <= target.right && std::ceil(read.bottom) <= target.bottom;
}

// The device box of a cached picture of the node under the matrix, with
// its effect or none (a fading node); none when the cache cannot keep one
// (a kind it does not keep, a rotation or warp, a box over the side limit
// or the budget).
std::optional<DeviceBox> cache_box(Ui& ui, const node::Node& n, const Matrix& m, const css::Effect* effect,
                                   const Extent& extent) {
  // An image view of a still picture is kept through its effect too (a
  // blur made once).
  const bool kept_kind = cacheable_kind(n.kind.tag()) || (effect && still_image_view(n));
  if (!kept_kind || (effect && std::holds_alternative<css::PerspectiveTransform>(effect->value))) {
    return std::nullopt;
  }
  if (m.xy != 0 || m.yx != 0 || !std::isfinite(m.xx) || !std::isfinite(m.yy) || !std::isfinite(m.x0) ||
      !std::isfinite(m.y0) || m.xx == 0 || m.yy == 0) {
    return std::nullopt;
  }
  const std::optional<DeviceBox> box = device_box(m, extent.picture, (effect ? effect_margin(*effect) : 0) + 2);
  if (!box || std::size_t{4} * static_cast<std::size_t>(box->width) * static_cast<std::size_t>(box->height) >
                  ui.layer_cache().budget()) {
    return std::nullopt;
  }
  return box;
}

// A node marked still: drawn from its picture while its device size and
// placement within the pixel hold, whatever changed inside it; the picture
// is made at its first paint here (and kept even where parts of it change
// with time).
template <class Draw>
bool paint_still(Ui& ui, NodeId id, const Matrix& m, const DeviceBox& box, const Extent& extent,
                 const css::Effect* effect, const FilterPtr& filter, LayerCacheEntry key, const Draw& draw) {
  LayerCache& cache = ui.layer_cache();
  LayerCacheEntry* entry = cache.get_mut(id, Layer::Effect);
  const bool holds = entry && entry->image && entry->scale_x == key.scale_x && entry->scale_y == key.scale_y &&
                     entry->translate_x == key.translate_x && entry->translate_y == key.translate_y &&
                     entry->width == key.width && entry->height == key.height;
  if (!holds) {
    std::optional<Made> made = make_picture(ui, id, m, box, extent.content, effect, filter, Holds::Subtree);
    if (!made) return false;
    key.image = std::move(made->image);
    cache.insert(id, std::move(key), Layer::Effect);
    entry = cache.get_mut(id, Layer::Effect);
    if (!entry || !entry->image) return false;
  }
  entry->last_used = ui.paint_frames();
  draw(entry->image, Rect::xywh(box.left, box.top, box.width, box.height), dori_canvas::gfx::Sampling::Nearest);
  return true;
}

// Draws an effect node (or a fading one, `effect` none) and its subtree
// from the cached device picture.
// A key that changed since the last paint is painted live once (a running
// animation or a hover changes it paint after paint); the picture is made
// when the key held for a paint, or when there is none yet (for a picture
// with the children over an own box, at the second paint). A picture that
// changes with time is never kept. A moving picture of the node's effect
// follows it, resampled; one with the children over an own box does not
// (their own pictures follow). False when the cache declines: the caller
// paints live.
bool paint_from_cache(Ui& ui, Canvas& canvas, NodeId id, const css::Effect* effect, const FilterPtr& filter,
                      double opacity, const Extent& extent, Holds holds = Holds::Subtree) {
  const node::Node& n = *ui.node(id);
  const Matrix& m = canvas.total_matrix();
  const std::optional<DeviceBox> box = cache_box(ui, n, m, effect, extent);
  if (!box) return false;
  LayerCache& cache = ui.layer_cache();
  LayerCacheEntry key = picture_key(n, m, *box);
  // A picture of the node's own drawing outlives changes below it.
  if (holds == Holds::OwnBox) key.subtree_version = 0;
  key.last_used = ui.paint_frames();
  const Layer layer = holds == Holds::OwnBoxAndChildren ? Layer::WithChildren : Layer::Effect;

  const auto draw = [&canvas, opacity](const dori_canvas::gfx::Image& image, const Rect& to,
                                       dori_canvas::gfx::Sampling sampling) {
    dori_canvas::gfx::Paint paint;
    paint.color.a = static_cast<float>(opacity);
    canvas.save();
    canvas.reset_matrix();
    const Rect whole{0, 0, static_cast<double>(image.width()), static_cast<double>(image.height())};
    canvas.draw_image_rect(image, whole, to, sampling, paint, false);
    canvas.restore();
  };
  const std::pair<double, double> origin{m.x0, m.y0};
  const std::pair<double, double> scale{m.xx, m.yy};
  LayerCacheEntry* entry = cache.get_mut(id, layer);
  if (n.still_picture && layer == Layer::Effect) return paint_still(ui, id, m, *box, extent, effect, filter, key, draw);
  // A picture of what lies at its place in the window holds there only
  // (where the node's origin falls in the window, also when it is drawn
  // into a picture of an ancestor), while the glass it shows is the
  // published one.
  const GlassSource& glass = ui.glass();
  const Matrix to_window = ui.local_to_window(id);
  const std::pair<double, double> in_window{to_window.x0, to_window.y0};
  const bool placement_holds =
      !entry || !entry->placed_at ||
      (*entry->placed_at == in_window && entry->glass_version == glass.version && !glass.previous);
  // Made again in place: held still for a paint after moving or scaling,
  // or drawn into a picture being made.
  const bool held_after_moving =
      entry && ((entry->moved_to == origin && entry->moved_scale == scale) || pictures_being_made > 0) &&
      entry->matches_but_placement_and_scale(key);
  if (entry && entry->matches(key) && entry->image && placement_holds) {
    entry->last_used = key.last_used;
    // A frosted panel's outline shadow kept at hand stays with its picture.
    if (LayerCacheEntry* outline = layer == Layer::Effect ? cache.get_mut(id, Layer::Outline) : nullptr) {
      outline->last_used = key.last_used;
    }
    entry->moved_to.reset();
    entry->moved_scale.reset();
    // A picture being made around it follows its place too.
    if (entry->placed_at) (void)paint::exchange_placed_picture(true);
    draw(entry->image, Rect::xywh(box->left, box->top, box->width, box->height), dori_canvas::gfx::Sampling::Nearest);
    return true;
  }
  // The picture's size at this scale against the one it was made at.
  const double grown_x = m.xx / static_cast<double>(entry ? entry->scale_x : 1.0f);
  const double grown_y = m.yy / static_cast<double>(entry ? entry->scale_y : 1.0f);
  if (entry && entry->image && !entry->gpu && !entry->placed_at && layer == Layer::Effect && !held_after_moving &&
      entry->matches_but_placement_and_scale(key) && grown_x > 0 && grown_y > 0 && std::isfinite(grown_x) &&
      std::isfinite(grown_y)) {
    // Moving or growing (an entrance sliding in, a glow spreading out): the
    // picture follows, resampled at the new place and size, instead of
    // being painted and filtered again each frame; once the place and the
    // scale hold for a paint, it is made there afresh: the window is asked
    // for that paint, so that a motion's last frame does not stay resampled.
    entry->moved_to = origin;
    entry->moved_scale = scale;
    ui.request_placement_paint(id);
    entry->last_used = key.last_used;
    draw(entry->image,
         Rect::xywh(m.x0 - grown_x * entry->translate_x, m.y0 - grown_y * entry->translate_y, grown_x * entry->width,
                    grown_y * entry->height),
         dori_canvas::gfx::Sampling::Linear);
    return true;
  }
  // Moving or growing without a picture yet (its look changed on the way):
  // made here and followed from the next frame on, since its place and
  // scale may never hold for a paint while it moves.
  const bool moving_unchanged = entry && !entry->image && !entry->live && layer == Layer::Effect &&
                                entry->matches_but_placement_and_scale(key) && !entry->matches(key);
  if (entry && !held_after_moving && !moving_unchanged && (!entry->matches(key) || entry->live)) {
    key.live = entry->matches(key);
    // A picture that showed what lay at its place keeps saying so: moving
    // on, it is painted live, not made again at each place it passes.
    if (entry->placed_at) {
      key.placed_at = in_window;
      key.glass_version = glass.version;
    }
    cache.insert(id, std::move(key), layer);
    return false;
  }
  if (entry && !placement_holds && !held_after_moving) {
    // Moved, or over new glass: painted live, and made once its place and
    // the glass held for a paint.
    key.placed_at = in_window;
    key.glass_version = glass.version;
    cache.insert(id, std::move(key), layer);
    return false;
  }
  if (layer == Layer::WithChildren) {
    // Made on a later paint that shows at least half of it: the first
    // paint of the node (a page's first frame) and a repaint of a small
    // part of it paint it live, without a picture to allocate.
    if (!entry) {
      cache.insert(id, std::move(key), layer);
      return false;
    }
    if (!mostly_within(*box, canvas.device_clip_bounds())) return false;
  }
  if (!entry && !effect && layer == Layer::Effect && motion_below(ui, id)) {
    // A fade over children in motion (a splash leaving while its parts
    // still grow and turn): painted live, as every paint while they move
    // is; the picture is made once the key holds for a paint.
    cache.insert(id, std::move(key), layer);
    return false;
  }
  if (filter && !reads_within_target(canvas, n, extent)) return false;
  // Made while an entrance grows it: made as it will stand at rest and
  // drawn resampled till then, so that it is not made again once the
  // growth ends.
  if (const std::optional<Matrix> rest =
          effect && layer == Layer::Effect && !entry && pictures_being_made == 0 ? matrix_at_rest(ui, id, m)
                                                                                : std::nullopt) {
    const std::optional<DeviceBox> rest_box = cache_box(ui, n, *rest, effect, extent);
    std::optional<Made> made =
        rest_box ? make_picture(ui, id, *rest, *rest_box, extent.content, effect, filter, holds) : std::nullopt;
    if (made && !made->live && !made->placed) {
      LayerCacheEntry at_rest = picture_key(n, *rest, *rest_box);
      at_rest.subtree_version = key.subtree_version;
      at_rest.last_used = key.last_used;
      at_rest.image = made->image;
      at_rest.moved_to = origin;
      at_rest.moved_scale = scale;
      const double now_x = m.xx / static_cast<double>(at_rest.scale_x);
      const double now_y = m.yy / static_cast<double>(at_rest.scale_y);
      const Rect to = Rect::xywh(m.x0 - now_x * at_rest.translate_x, m.y0 - now_y * at_rest.translate_y,
                                 now_x * at_rest.width, now_y * at_rest.height);
      cache.insert(id, std::move(at_rest), layer);
      ui.request_placement_paint(id);
      draw(made->image, to, dori_canvas::gfx::Sampling::Linear);
      return true;
    }
  }
  std::optional<Made> made = make_picture(ui, id, m, *box, extent.content, effect, filter, holds);
  if (!made) return false;
  key.live = made->live;
  if (!made->live) key.image = made->image;
  if (made->placed) {
    key.placed_at = in_window;
    key.glass_version = glass.version;
  }
  cache.insert(id, std::move(key), layer);
  draw(made->image, Rect::xywh(box->left, box->top, box->width, box->height), dori_canvas::gfx::Sampling::Nearest);
  return true;
}

// Where the node's own backgrounds and borders draw, with edge slack, as
// the extent of a picture of them alone.
Extent own_extent(const node::Node& n) {
  const Rect drawn = paint::background_bounds(*n.computed, n.width, n.height);
  return Extent{unite(Rect{0, 0, n.width, n.height}, drawn).outset(kEdgeSlack, kEdgeSlack), drawn};
}

// A covering fill at least this opaque outlines the box on its own.
constexpr double kOutliningAlpha = 0.7;

// How far inside a container's covering fill its children draw: the
// least distance from what a child draws to where the rounded box of the
// first colour fill at least `alpha` opaque covering the box stops
// covering it (below 0 when a child draws out there). None without such a
// fill.
std::optional<double> room_inside_fill(const Ui& ui, const node::Node& n, double alpha) {
  if (n.clip || n.children.empty()) return std::nullopt;
  switch (n.kind.tag()) {
    case node::KindTag::Region:
    case node::KindTag::Pane:
    case node::KindTag::HBox:
    case node::KindTag::VBox:
    case node::KindTag::StackPane:
      break;
    default:
      return std::nullopt;
  }
  const style::Style& style = *n.computed;
  const auto covering = std::find_if(style.backgrounds.begin(), style.backgrounds.end(), [alpha](const auto& layer) {
    const auto* colour = std::get_if<color::Color>(&layer.paint);
    return colour && colour->alpha >= alpha && layer.insets.top <= 0 && layer.insets.right <= 0 &&
           layer.insets.bottom <= 0 && layer.insets.left <= 0;
  });
  if (covering == style.backgrounds.end()) return std::nullopt;
  double radius = 0;
  for (const value::Dimension& corner : covering->radii.corners) {
    const paint::CornerRadius r = paint::resolve_radius(corner, n.width, n.height, style.font_size);
    radius = std::max({radius, r.x, r.y});
  }
  // Every point this far in from the edges lies inside the rounded box.
  const double in = radius * (1 - 1 / std::sqrt(2.0));
  const Rect inside{in, in, n.width - in, n.height - in};
  double room = std::numeric_limits<double>::infinity();
  for (NodeId c : n.children) {
    const node::Node* child = ui.node(c);
    if (!child || !child->visible) continue;
    const std::optional<Rect> e = paint_extent(ui, c);
    if (!e) return std::nullopt;
    const Rect r = ui.local_transform(c).map_rect(e->outset(-kEdgeSlack, -kEdgeSlack));
    room = std::min({room, r.left - inside.left, r.top - inside.top, inside.right - r.right, inside.bottom - r.bottom});
  }
  return room;
}

// True when an outer shadow cast by the container's own background looks
// as one cast by the container with its children: a colour fill covering
// the box, opaque or nearly (a frosted tint), and every child drawing well
// inside its rounded corners, so the children add nothing to the outline
// (over a tint, only the little the fill lets through). Such a shadow is
// kept apart from the children and is not blurred again when something
// inside changes.
bool casts_from_own_box(const Ui& ui, const node::Node& n, const css::Effect& effect) {
  const auto* shadow = std::get_if<css::Shadow>(&effect.value);
  if (!shadow || shadow->inner) return false;
  const std::optional<double> room = room_inside_fill(ui, n, kOutliningAlpha);
  return room && *room >= 0;
}

// True when the children draw only over whole pixels of an opaque fill
// (a device pixel clear of its edges): drawn over the picture of the own
// box, or with that picture into one of their own, they come out the
// same, so a picture of both shows the same pixels.
bool children_on_opaque_fill(const Ui& ui, const node::Node& n, const Matrix& m) {
  const std::optional<double> room = room_inside_fill(ui, n, 1);
  return room && *room >= 1 / std::min(std::fabs(m.xx), std::fabs(m.yy));
}

// True when the box's own fills and borders keep inside its box, their
// corners apart, and are rounded at least `radius` at each corner asked for
// (top-left, top-right, bottom-right, bottom-left).
bool rounded_within(const node::Node& n, double radius, const std::array<bool, 4>& asked) {
  const style::Style& style = *n.computed;
  const auto within = [&](const style::CornerRadii& radii, const css::Insets& in) {
    if (in.top < 0 || in.right < 0 || in.bottom < 0 || in.left < 0) return false;
    // Corners that meet would be drawn less round than asked.
    const double wide = n.width - in.left - in.right, high = n.height - in.top - in.bottom;
    for (std::size_t k = 0; k < asked.size(); ++k) {
      const paint::CornerRadius r = paint::resolve_radius(radii.corners[k], n.width, n.height, style.font_size);
      if (2 * r.x > wide || 2 * r.y > high || (asked[k] && (r.x < radius || r.y < radius))) return false;
    }
    return true;
  };
  return std::all_of(style.backgrounds.begin(), style.backgrounds.end(),
                     [&](const style::BackgroundLayer& b) { return within(b.radii, b.insets); }) &&
         std::all_of(style.borders.begin(), style.borders.end(),
                     [&](const style::BorderLayer& b) { return within(b.radii, b.insets); });
}

// The corner radius of a glass panel's outline when it casts its outer
// shadow from that outline alone: its frost layer, unmoved and whole over
// its box, draws the published glass (opaque) through that rounded box, and
// all else it and its children draw lies inside it (its own fills and
// borders no rounder at the corners, the children well inside them). The
// shadow then differs from one cast by all of it only in the little the
// tint and the edge add to the frost's anti-aliased rim, and holds while
// its look, its glass and what it holds change (the plain switch gives the
// tint another colour and mixes two glass pictures for a while). None
// otherwise.
std::optional<double> frosted_outline(const Ui& ui, NodeId id, const css::Effect& effect) {
  const node::Node& n = *ui.node(id);
  const auto* shadow = std::get_if<css::Shadow>(&effect.value);
  if (!shadow || shadow->inner || !(n.width > 0) || !(n.height > 0) || n.computed->shape) return std::nullopt;
  const GlassSource& glass = ui.glass();
  if (!glass.root || !ui.live(*glass.root) || !glass.image || glass.image->frames().empty()) return std::nullopt;
  const std::shared_ptr<glass::GlassRecord> record = glass::record_of(ui, id);
  const node::Node* frost = record ? ui.node(record->frost) : nullptr;
  const node::Node* edge = record ? ui.node(record->edge) : nullptr;
  const node::GlassData* data = frost ? frost->kind.get<node::GlassData>() : nullptr;
  if (!data || !edge || !(data->value > 0)) return std::nullopt;
  const auto unmoved_over_box = [&ui, &n](NodeId layer_id, const node::Node& layer) {
    const Matrix m = ui.local_transform(layer_id);
    return layer.width == n.width && layer.height == n.height && m.xx == 1 && m.yx == 0 && m.xy == 0 &&
           m.yy == 1 && m.x0 == 0 && m.y0 == 0;
  };
  const style::Style& frosted = *frost->computed;
  if (!frost->visible || frosted.visibility_hidden || frosted.effect ||
      std::clamp(frosted.opacity.value_or(frost->opacity), 0.0, 1.0) != 1.0 ||
      !unmoved_over_box(record->frost, *frost) || !unmoved_over_box(record->edge, *edge)) {
    return std::nullopt;
  }
  const double radius = data->value;
  // What the panel draws itself, and each child with what it holds.
  if (!rounded_within(n, radius, {true, true, true, true})) return std::nullopt;
  const std::array<Rect, 4> corners{Rect{0, 0, radius, radius}, Rect{n.width - radius, 0, n.width, radius},
                                    Rect{n.width - radius, n.height - radius, n.width, n.height},
                                    Rect{0, n.height - radius, radius, n.height}};
  const auto meets = [](const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  };
  const auto drawn = [&ui](NodeId c, const Matrix& above) -> std::optional<Rect> {
    const std::optional<Rect> e = paint_extent(ui, c);
    if (!e) return std::nullopt;
    return (above * ui.local_transform(c)).map_rect(e->outset(-kEdgeSlack, -kEdgeSlack)).sorted();
  };
  for (const NodeId c : n.children) {
    const node::Node* child = ui.node(c);
    if (c == record->frost || c == record->edge || !child || !child->visible) continue;
    const std::optional<Rect> r = drawn(c, Matrix{});
    if (!r || r->left < 0 || r->top < 0 || r->right > n.width || r->bottom > n.height) return std::nullopt;
    std::array<bool, 4> at_corner{};
    for (std::size_t k = 0; k < corners.size(); ++k) at_corner[k] = meets(*r, corners[k]);
    if (std::none_of(at_corner.begin(), at_corner.end(), [](bool b) { return b; })) continue;
    // A child reaching into a rounded corner (a side column, a header) is
    // a box rounded there at least as much (inside the panel's box, so
    // inside its outline too), and what it holds keeps out of the corners.
    const Matrix m = ui.local_transform(c);
    if (m.xx != 1 || m.yx != 0 || m.xy != 0 || m.yy != 1 || child->computed->effect || child->clip ||
        child->computed->shape || !cacheable_kind(child->kind.tag()) || child->kind.tag() == node::KindTag::Label ||
        child->kind.tag() == node::KindTag::Shape) {
      return std::nullopt;
    }
    if (!rounded_within(*child, radius, at_corner)) return std::nullopt;
    for (const NodeId below : child->children) {
      const node::Node* grand = ui.node(below);
      if (!grand || !grand->visible) continue;
      const std::optional<Rect> g = drawn(below, m);
      if (!g || std::any_of(corners.begin(), corners.end(), [&](const Rect& k) { return meets(*g, k); })) {
        return std::nullopt;
      }
    }
  }
  return radius;
}

// The opaque rounded box that casts a frosted panel's shadow.
style::Style outline_style(const css::EffectPtr& effect, double radius) {
  style::Style outline;
  style::BackgroundLayer fill;
  fill.paint = color::Color{0, 0, 0, 1};
  for (value::Dimension& corner : fill.radii.corners) corner = value::Dimension{radius, value::Unit::Px};
  outline.backgrounds.push_back(std::move(fill));
  outline.effect = effect;
  return outline;
}

// True while the panel's frost mixes in the glass a plain switch leaves.
bool frost_mixes(const Ui& ui, NodeId id) {
  const GlassSource& glass = ui.glass();
  const std::shared_ptr<glass::GlassRecord> record = glass.previous ? glass::record_of(ui, id) : nullptr;
  const node::Node* frost = record ? ui.node(record->frost) : nullptr;
  const node::GlassData* data = frost ? frost->kind.get<node::GlassData>() : nullptr;
  return data && data->created <= glass.previous->switched_at && !glass.previous->image.frames().empty();
}

// A frosted panel's shadow cast from its outline of `radius`, drawn (with
// `draw`) from its kept picture while the device box, the place within the
// pixel, the radius and the shadow hold (made again otherwise; drawn live
// where no picture can be kept).
void paint_outline_shadow(Ui& ui, Canvas& canvas, NodeId id, double radius, const FilterPtr& filter, bool draw) {
  const node::Node& n = *ui.node(id);
  const css::EffectPtr& effect = n.computed->effect;
  const Rect box{0, 0, n.width, n.height};
  const style::Style outline = outline_style(effect, radius);
  const auto cast = [&](Canvas& onto) {
    onto.save_layer({1.0, filter}, box.outset(kEdgeSlack, kEdgeSlack));
    paint::paint_background(onto, outline, n.width, n.height);
    onto.restore();
  };
  const Matrix& m = canvas.total_matrix();
  const Extent extent{box.outset(kEdgeSlack, kEdgeSlack), box};
  const std::optional<DeviceBox> device =
      paint::paint_cache_enabled() ? cache_box(ui, n, m, effect.get(), extent) : std::nullopt;
  if (!device) {
    if (draw) cast(canvas);
    return;
  }
  LayerCache& cache = ui.layer_cache();
  LayerCacheEntry key = picture_key(n, m, *device);
  key.style = nullptr;
  key.paint_requests = 0;
  key.subtree_version = 0;
  key.last_used = ui.paint_frames();
  LayerCacheEntry* entry = cache.get_mut(id, Layer::Outline);
  const auto same_shadow = [&](const LayerCacheEntry& kept) {
    const auto* was = kept.style && kept.style->effect ? std::get_if<css::Shadow>(&kept.style->effect->value) : nullptr;
    const auto* now = std::get_if<css::Shadow>(&effect->value);
    return was && now && *was == *now && kept.style->backgrounds.front().radii == outline.backgrounds.front().radii;
  };
  // The kept outline stands for the look in the key.
  if (entry && same_shadow(*entry)) key.style = entry->style;
  if (!entry || !entry->image || !key.style || !entry->matches(key)) {
    std::unique_ptr<dori_canvas::gfx::Surface> surface = dori_canvas::gfx::Surface::make(device->width, device->height);
    if (!surface) {
      if (draw) cast(canvas);
      return;
    }
    Canvas& off = surface->canvas();
    off.translate(-device->left, -device->top);
    off.concat(m);
    cast(off);
    key.image = dori_canvas::gfx::Surface::into_image(std::move(surface));
    key.style = std::make_shared<const style::Style>(outline);
    cache.insert(id, std::move(key), Layer::Outline);
    entry = cache.get_mut(id, Layer::Outline);
    if (!entry || !entry->image) {
      if (draw) cast(canvas);
      return;
    }
  }
  entry->last_used = ui.paint_frames();
  if (!draw) return;
  dori_canvas::gfx::Paint copy;
  canvas.save();
  canvas.reset_matrix();
  const Rect whole{0, 0, static_cast<double>(entry->image.width()), static_cast<double>(entry->image.height())};
  canvas.draw_image_rect(entry->image, whole, Rect::xywh(device->left, device->top, device->width, device->height),
                         dori_canvas::gfx::Sampling::Nearest, copy, false);
  canvas.restore();
}

// A leaf box whose one drawing is a colour fill (a scrim, a bar) shows at
// an opacity as that fill with its alpha scaled, without a layer of its
// own: the same pixels for a fraction of the cost on a large box.
bool paint_faded_fill(Canvas& canvas, const node::Node& n, double opacity) {
  const style::Style& style = *n.computed;
  if (style.backgrounds.size() != 1 || !style.borders.empty() || style.shape) return false;
  if (!std::holds_alternative<color::Color>(style.backgrounds.front().paint)) return false;
  style::Style faded = style;
  std::get<color::Color>(faded.backgrounds.front().paint).alpha *= opacity;
  paint::paint_background(canvas, faded, n.width, n.height);
  return true;
}

void count_layer(const Ui& ui, NodeId id, bool filtered) {
  if (!perf::open()) return;
  perf::count(filtered ? "layer+filter " + trace_key(ui, id, 7) : "layer " + trace_key(ui, id, 2));
}

// The shadow of the node's own box from the cache (or through a filtered
// layer), then its children over it.
void paint_own_box_and_children(Ui& ui, Canvas& canvas, NodeId id, const css::Effect& effect,
                                const FilterPtr& filter) {
  const Extent own = own_extent(*ui.node(id));
  if (!paint_from_cache(ui, canvas, id, &effect, filter, 1, own, Holds::OwnBox)) {
    canvas.save_layer({1.0, filter}, own.content);
    count_layer(ui, id, true);
    paint::paint_content(ui, canvas, id);
    canvas.restore();
  }
  paint_children(ui, canvas, id);
}

// True when a running animation with an end scales the node now (past
// its delay).
bool scale_in_motion(const Ui& ui, NodeId id) {
  return running_target(ui, [id](const anim::Target& target) {
    return target.node == id && (target.kind == anim::Target::Kind::ScaleX || target.kind == anim::Target::Kind::ScaleY);
  });
}

// An entrance grows a node from a little under its size (0.985 at the
// least) to it.
constexpr double kLeastGrowingScale = 0.98;

// The growing node whose rest the text of the node's subtree is drawn at:
// the node itself while an entrance grows it to its size (`outer` the
// matrix above it, `grown` its own with its scale; its rest also that of a
// growing node above), the one held above it otherwise, none below a node
// scaled otherwise.
std::optional<paint::GrowingNode> growing_node(const Ui& ui, NodeId id, const node::Node& n, const Matrix& outer,
                                               const Matrix& grown) {
  const std::optional<paint::GrowingNode>& held = paint::GlyphsAtRest::held();
  const double sx = n.computed->scale_x.value_or(n.scale_x);
  const double sy = n.computed->scale_y.value_or(n.scale_y);
  if (sx == 1 && sy == 1) return held;
  const bool growing = sx == sy && sx >= kLeastGrowingScale && sx < 1 && n.computed->rotate.value_or(n.rotate) == 0 &&
                       outer.xy == 0 && outer.yx == 0 && scale_in_motion(ui, id);
  if (!growing) return std::nullopt;
  // Inside a node growing too: at the rest of both.
  Matrix outer_at_rest = outer;
  if (held) {
    const std::optional<Matrix> back = held->grown.inverse();
    if (!back) return std::nullopt;
    outer_at_rest = held->rest * (*back * outer);
  }
  const Matrix rest =
      outer_at_rest * Matrix::translate(n.layout_x + n.computed->translate_x.value_or(n.translate_x),
                                        n.layout_y + n.computed->translate_y.value_or(n.translate_y));
  return paint::GrowingNode{grown, rest};
}

// A still picture over the whole window under a filter (the player's own
// backdrop picture, blurred): the filter reads every pixel of the window
// live, so the layer is kept at the window's pixels as a whole paint makes
// it, and a repaint of the figure over it copies it, not blurs it again.
bool paint_filtered_over_window(Ui& ui, Canvas& canvas, NodeId id, const FilterPtr& filter, double opacity,
                                const Extent& extent) {
  const node::Node& n = *ui.node(id);
  const node::ImageViewData* view = n.kind.get<node::ImageViewData>();
  if (!view || !n.children.empty() || n.clip || view->viewport || !view->image || view->image->frames().size() != 1 ||
      ui.data_of<glass::GlassView>(id)) {
    return false;
  }
  const dori_canvas::gfx::Image& pixels = view->image->frames().front().image;
  const Bounds local = ui.bounds_in_local(id);
  return paint::draw_as_window_paints(
      ui, canvas, id, paint::WindowPictureLook{view->image->id(), view->smooth, n.computed->effect},
      Rect{0, 0, local.width, local.height}, pixels, view->pixel_side, opacity,
      [&](Canvas& onto, const dori_canvas::gfx::Image&) {
        onto.save_layer({1.0, filter}, extent.content);
        paint_inside(ui, onto, id);
        onto.restore();
      });
}

}  // namespace

void Ui::paint_node(Canvas& canvas, NodeId id) {
  node::Node* n = node(id);
  if (!n || !n->visible || n->computed->visibility_hidden) return;
  const double opacity = std::clamp(n->computed->opacity.value_or(n->opacity), 0.0, 1.0);
  if (!(opacity > 0)) return;
  const css::EffectPtr effect = n->computed->effect;
  const node::KindTag tag = n->kind.tag();
  const bool leaf = n->children.empty();
  const bool plain_box = tag == node::KindTag::Region || tag == node::KindTag::Pane || tag == node::KindTag::StackPane;
  if ((!(n->width > 0) || !(n->height > 0)) && leaf && plain_box && effect) return;

  const int saved = canvas.save();
  const Matrix outer = canvas.total_matrix();
  canvas.concat(local_transform(id));
  const paint::GlyphsAtRest glyphs(growing_node(*this, id, *n, outer, canvas.total_matrix()));
  if (effect) {
    if (const auto* p = std::get_if<css::PerspectiveTransform>(&effect->value)) {
      if (const std::optional<Matrix3> warp = warp_of(*this, id, *p)) canvas.save_warp(*warp);
    }
  }
  if (!effect && tag != node::KindTag::Group) {
    // With what it and its children draw around its box (kept per subtree
    // version, so a long list's rows outside the clip cost one test each).
    const std::optional<Extent> drawn = extent_of(*this, id);
    if (drawn && canvas.quick_reject(drawn->content)) {
      canvas.restore_to_count(saved);
      return;
    }
  }

  // An effect node whose pixels all fall outside the clip is skipped.
  const std::optional<Extent> extent =
      (effect || opacity < 1 || n->still_picture) ? extent_of(*this, id) : std::nullopt;
  if (effect && extent && !warps(effect)) {
    if (canvas.quick_reject(spread(extent->content, effect))) {
      canvas.restore_to_count(saved);
      return;
    }
  }

  n->painted = true;
  if (!effect && opacity < 1 && leaf && plain_box && !n->clip && paint_faded_fill(canvas, *n, opacity)) {
    canvas.restore_to_count(saved);
    return;
  }
  // The same for a picture (a still picture of the window fading out over
  // what changed under it, a scene's blinking stars).
  if (fades_as_image(*n, opacity)) {
    paint::paint_faded_image(*this, canvas, id, opacity);
    canvas.restore_to_count(saved);
    return;
  }
  const FilterPtr filter = effect ? paint::effect_filter(*effect) : nullptr;
  const std::optional<Extent> own =
      filter && extent && paint::paint_cache_enabled() && casts_from_own_box(*this, *n, *effect)
          ? std::optional(own_extent(*n))
          : std::nullopt;
  if (own && cache_box(*this, *n, canvas.total_matrix(), effect.get(), *own)) {
    // The shadow of the node's own box, then the children over it, the
    // node's opacity over both; the two kept as one picture while nothing
    // below changes, when that shows the same pixels.
    if (opacity < 1) canvas.save_layer({opacity, nullptr}, spread(extent->content, effect));
    if (!children_on_opaque_fill(*this, *n, canvas.total_matrix()) ||
        !paint_from_cache(*this, canvas, id, effect.get(), filter, 1, *extent, Holds::OwnBoxAndChildren)) {
      paint_own_box_and_children(*this, canvas, id, *effect, filter);
    }
    canvas.restore_to_count(saved);
    return;
  }
  // A fading node (an entrance, a fade out) is drawn from its picture too,
  // its opacity over it: what lies below it is not painted again each frame.
  // A still one is, from its first paint on.
  if ((filter || opacity < 1 || n->still_picture) && extent && paint::paint_cache_enabled() &&
      paint_from_cache(*this, canvas, id, effect.get(), filter, opacity, *extent)) {
    canvas.restore_to_count(saved);
    return;
  }
  if (filter && extent && paint::paint_cache_enabled() &&
      paint_filtered_over_window(*this, canvas, id, filter, opacity, *extent)) {
    canvas.restore_to_count(saved);
    return;
  }
  if (const std::optional<double> outline =
          filter && frost_mixes(*this, id) ? frosted_outline(*this, id, *effect) : std::nullopt) {
    // While its glass mixes (its frost, and so all of it, changes at each
    // frame), the shadow from its kept picture, the panel and its children
    // over it.
    if (opacity < 1) {
      canvas.save_layer({opacity, nullptr}, spread(extent ? extent->content : Rect{0, 0, n->width, n->height}, effect));
    }
    paint_outline_shadow(*this, canvas, id, *outline, filter, true);
  } else if (filter || opacity < 1) {
    // The layer holds the node and its children only, not the whole clip.
    if (extent) {
      canvas.save_layer({opacity, filter}, extent->content);
    } else {
      canvas.save_layer({opacity, filter});
    }
    count_layer(*this, id, filter != nullptr);
  }
  paint_inside(*this, canvas, id);
  canvas.restore_to_count(saved);
}

void Ui::hold_still(NodeId id) {
  node::Node* n = node(id);
  if (!n) return;
  n->still_picture = true;
  const std::optional<std::size_t> index = window_of(id);
  if (!index || !n->computed || !paint::paint_cache_enabled()) return;
  // The matrix its paint draws it under: the window's scale, then the way
  // down to it.
  const double scale = windows_[*index].scale;
  const Matrix m = Matrix::scale(scale, scale) * local_to_window(id);
  const std::optional<Extent> extent = extent_of(*this, id);
  const css::EffectPtr effect = n->computed->effect;
  const std::optional<DeviceBox> box = extent ? cache_box(*this, *n, m, effect.get(), *extent) : std::nullopt;
  if (box) paint::ready_pixels(box->width, box->height, *index);
}

void Ui::paint_window(std::size_t index, Canvas& canvas) { paint_window_over(index, canvas, std::nullopt); }

void Ui::paint_window_over(std::size_t index, Canvas& canvas, const std::optional<Rect>& area) {
  if (index >= windows_.size()) return;
  Window& w = windows_[index];
  w.needs_repaint = false;
  const NodeId root = w.root;
  const std::vector<NodeId> layers = w.layers;
  ++paint_frames_;
  if (area && paint::paint_cache_enabled()) {
    paint_root_through_backdrop(*this, index, canvas, *area);
  } else {
    if (area) canvas.clear({0, 0, 0, 0});
    paint_node(canvas, root);
  }
  for (NodeId layer : layers) paint_node(canvas, layer);
  // The window's own buttons answer above a modal scrim, and show so.
  for (const NodeId button : event::title_buttons_over_scrims(*this, index)) {
    canvas.save();
    canvas.concat(local_to_window(*node(button)->parent));
    paint_node(canvas, button);
    canvas.restore();
  }
  if (paint_frames_ % kSweepEvery == 0) {
    layer_cache_.sweep(paint_frames_);
    fill_cache_.sweep(paint_frames_);
    paint::sweep_turned_fills(paint_frames_);
  }
}

void Ui::drop_paint_pictures_unused_since(std::uint64_t frame) {
  fill_cache_.drop_unused_since(frame);
  paint::drop_turned_fills_unused_since(frame);
}

std::optional<Rect> Ui::repaint_window(std::size_t index, Canvas& canvas) {
  if (index >= windows_.size()) return std::nullopt;
  mark_due_repaints(index);
  place_unpainted(index);
  Window& w = windows_[index];
  w.repainted.clear();
  const Rect whole{0, 0, std::ceil(w.width * w.scale), std::ceil(w.height * w.scale)};
  if (w.full_repaint) {
    if (!whole.empty()) w.repainted.push_back(whole);
  } else {
    if (!w.dirty) {
      w.needs_repaint = false;
      return std::nullopt;
    }
    for (const Rect& d : w.dirty.boxes()) {
      // Whole device pixels, widened for anti-aliased edges.
      const Rect box{std::max(whole.left, std::floor(d.left * w.scale) - 1),
                     std::max(whole.top, std::floor(d.top * w.scale) - 1),
                     std::min(whole.right, std::ceil(d.right * w.scale) + 1),
                     std::min(whole.bottom, std::ceil(d.bottom * w.scale) + 1)};
      if (!box.empty()) w.repainted.push_back(box);
    }
  }
  w.full_repaint = false;
  w.dirty.reset();
  if (w.repainted.empty()) {
    w.needs_repaint = false;
    return std::nullopt;
  }
  Rect area = w.repainted.front();
  for (const Rect& box : w.repainted) area = unite(area, box);
  const double scale = w.scale;
  const dori::clock::SteadyTime started = dori::clock::steady_now();
  canvas.save();
  canvas.reset_matrix();
  take_still_part_from_last_paint(*this, index, canvas, area);
  // Each changed box alone: what lies between them keeps its pixels; the
  // paint replaces what the boxes held.
  canvas.clip_boxes(w.repainted);
  canvas.scale(scale, scale);
  paint_window_over(index, canvas, area);
  canvas.restore();
  paint::end_ready_pixels_paint(index);
  note_window_painted(*this, index, canvas);
  const auto took = dori::clock::steady_now() - started;
  if (took.count() > 0) paint_time_ += std::chrono::duration_cast<std::chrono::nanoseconds>(took);
  return area;
}

void Ui::mark_due_repaints(std::size_t index) {
  using std::chrono::milliseconds;
  const dori::clock::SteadyTime now = dori::clock::steady_now();
  // The loop's wait ends on whole milliseconds: 1 ms early is due.
  std::vector<TimedRepaint> ahead;
  for (const TimedRepaint& t : std::exchange(windows_[index].timed_repaints, {})) {
    if (t.due <= now + milliseconds(1)) {
      invalidate_bounds(t.node);
    } else if (live(t.node)) {
      ahead.push_back(t);
    }
  }
  Window& w = windows_[index];
  for (const TimedRepaint& t : ahead) {
    const auto left = std::chrono::ceil<milliseconds>(t.due - now);
    if (!w.repaint_after || left < *w.repaint_after) w.repaint_after = left;
  }
  w.timed_repaints = std::move(ahead);

  const std::optional<std::int64_t> phase = caret_phase_now(index);
  if (phase && phase != windows_[index].caret_phase) {
    // The blink turned: what holds the field is drawn again, and only the
    // caret's box (with what the effects above spread) is repainted.
    const NodeId field = *focused_node(index);
    const std::optional<Rect> caret = node(field)->painted ? caret_box(*this, field) : std::nullopt;
    if (caret && !windows_[index].full_repaint) {
      raise_paint_versions(field, false);
      add_in_window(windows_[index], carried_to_window(*this, field, caret));
    } else {
      invalidate_bounds(field);
    }
  }
  windows_[index].caret_phase = phase;
}

void Ui::invalidate_bounds(NodeId id) {
  raise_paint_versions(id);
  add_dirty_bounds(id);
}

void Ui::add_dirty_bounds(NodeId id) {
  if (!live(id)) return;
  if (const std::optional<std::size_t> index = window_of(id)) add_dirty_bounds_in(*index, id);
}

void Ui::add_dirty_bounds_in(std::size_t index, NodeId id) {
  Window& w = windows_[index];
  if (w.full_repaint) return;
  node::Node* n = node(id);
  if (!n) return;
  if (n->painted) {
    add_drawn(*this, w, id);
    return;
  }
  if (std::exchange(n->damage_waits, true)) return;
  w.unpainted.push_back(id);
  if (w.unpainted.size() > kMostUnpainted) {
    // So many new nodes at once: all of the window, and no list that grows.
    w.full_repaint = true;
    place_unpainted(index);
  }
}

void Ui::add_dirty_part_in(std::size_t index, NodeId id, const Rect& local) {
  Window& w = windows_[index];
  if (w.full_repaint) return;
  const node::Node* n = node(id);
  if (!n) return;
  if (!n->painted) {
    add_dirty_bounds_in(index, id);
    return;
  }
  // Of the node's own drawing only the part, spread by its own effect.
  const css::EffectPtr& effect = n->computed->effect;
  add_in_window(w, warps(effect) ? drawn_in_window(*this, id) : carried_to_window(*this, id, spread(local, effect)));
}

void Ui::place_unpainted(std::size_t index) {
  for (const NodeId id : std::exchange(windows_[index].unpainted, {})) {
    node::Node* n = node(id);
    if (!n) continue;  // gone before it drew
    n->damage_waits = false;
    if (windows_[index].full_repaint) continue;
    const std::optional<std::size_t> shown = window_of(id);
    if (shown == index) {
      add_drawn(*this, windows_[index], id);
    } else if (shown) {
      // It moved to another window before this one painted it.
      windows_[*shown].needs_repaint = true;
      add_dirty_bounds_in(*shown, id);
    }
  }
}

std::optional<Rect> Ui::changed_area(std::size_t index) {
  if (index >= windows_.size()) return std::nullopt;
  place_unpainted(index);
  const Window& w = windows_[index];
  if (w.full_repaint) return Rect{0, 0, w.width, w.height};
  if (!w.dirty) return std::nullopt;
  return w.dirty.bounds();
}

}  // namespace dori_ui::ui
