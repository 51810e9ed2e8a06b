#include "ui/backdrop.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "dori/canvas/gfx/blend.hpp"
#include "dori/canvas/gfx/surface.hpp"
#include "dori/canvas/gfx/target.hpp"
#include "dori/ui/app/purge.hpp"
#include "dori/ui/css/cascade.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/paint/content.hpp"
#include "dori/ui/paint/conversions.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::ui {

// What a window's Backdrop keeps of the way down (named, as the Backdrop
// holds them).
namespace backdrop_parts {

bool draws_alike(const std::shared_ptr<const style::Style>& a, const std::shared_ptr<const style::Style>& b) {
  return a == b || (a && b && css::draws_alike(*a, *b));
}

// What a node's paint depends on, as seen at a paint.
struct Mark {
  NodeId id;
  std::uint64_t version = 0;  // its subtree's paint version
  std::uint32_t requests = 0;
  // Held, so a record a restyle replaced by one that draws alike still
  // compares.
  std::shared_ptr<const style::Style> style;
  dori_canvas::gfx::Matrix transform;
  double width = 0, height = 0, opacity = 1;
  bool visible = true;
  // Its clip node and that node's paint version.
  std::optional<NodeId> clip;
  std::uint64_t clip_version = 0;

  // The same node with the same look, place and size; what lies below it
  // may have changed.
  bool same_own(const Mark& o) const {
    const dori_canvas::gfx::Matrix& a = transform;
    const dori_canvas::gfx::Matrix& b = o.transform;
    return id == o.id && requests == o.requests && draws_alike(style, o.style) && a.xx == b.xx && a.yx == b.yx &&
           a.xy == b.xy && a.yy == b.yy && a.x0 == b.x0 && a.y0 == b.y0 && width == o.width &&
           height == o.height && opacity == o.opacity && visible == o.visible && clip == o.clip &&
           clip_version == o.clip_version;
  }
  bool same(const Mark& o) const { return same_own(o) && version == o.version; }
};

// One node on the way down to the changing subtree: its children before
// `split` are still; the child at `split` is the next level's node, or the
// first changed child.
struct Level {
  Mark own;
  std::vector<Mark> children;
  std::size_t split = 0;
};

}  // namespace backdrop_parts

namespace {

using backdrop_parts::Level;
using backdrop_parts::Mark;
using dori_canvas::gfx::Canvas;
using dori_canvas::gfx::Rect;

// A child gone from the tree (destroyed, its list not yet tidied) paints
// nothing: marked as an unseen node.
Mark mark_of(const Ui& ui, NodeId id) {
  const node::Node* n = ui.node(id);
  if (!n) {
    Mark gone;
    gone.id = id;
    gone.visible = false;
    return gone;
  }
  const node::Node* clip = n->clip ? ui.node(*n->clip) : nullptr;
  return {id,
          n->subtree_paint_version,
          n->paint_requests,
          n->computed,
          ui.local_transform(id),
          n->width,
          n->height,
          n->opacity,
          n->visible,
          clip ? n->clip : std::nullopt,
          clip ? clip->subtree_paint_version : 0};
}

bool same_split(const std::vector<Level>& a, const std::vector<Level>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const Level& x, const Level& y) {
           return x.own.id == y.own.id && x.split == y.split;
         });
}

// Whether the still part of `now` is that of `held`: the same nodes along
// the way, each with its own look, and the same still children.
bool same_still_part(const std::vector<Level>& now, const std::vector<Level>& held) {
  if (!same_split(now, held)) return false;
  for (std::size_t i = 0; i < now.size(); ++i) {
    if (!now[i].own.same_own(held[i].own)) return false;
    for (std::size_t c = 0; c < now[i].split; ++c) {
      if (!now[i].children[c].same(held[i].children[c])) return false;
    }
  }
  return true;
}

// A node the way down may go into: painted as its content, then its
// children in paint order, straight onto the window (inside its clip).
bool plain(const Ui& ui, NodeId id) {
  const node::Node* n = ui.node(id);
  if (!n || !n->visible || n->computed->visibility_hidden || n->computed->effect) return false;
  return std::clamp(n->computed->opacity.value_or(n->opacity), 0.0, 1.0) == 1.0;
}

// A level of a way down at `at`: its own look and its children's, in paint
// order, split at `split`.
Level level_at(const Ui& ui, NodeId at, std::size_t split) {
  Level level{mark_of(ui, at), {}, split};
  std::vector<NodeId> children = ui.node(at)->children;
  sort_by_paint_order(ui, children);
  for (const NodeId c : children) level.children.push_back(mark_of(ui, c));
  return level;
}

// The way down from the root, against the one seen at the last paint; none
// when the root is no plain node. Below where the last paint's way ended
// (a change high up, such as the backdrop's, cut it short), it goes on
// against the way `kept` holds the still part of, so it comes back to that
// split at once instead of one level a paint.
std::optional<std::vector<Level>> way_down(const Ui& ui, NodeId root, const std::vector<Level>& seen,
                                           const std::vector<Level>& kept = {}) {
  if (!plain(ui, root)) return std::nullopt;
  std::vector<Level> levels;
  for (NodeId at = root;;) {
    Level level = level_at(ui, at, 0);
    const std::size_t depth = levels.size();
    const auto on = [&](const std::vector<Level>& way) {
      return depth < way.size() && way[depth].own.id == at ? &way[depth] : nullptr;
    };
    const bool on_kept = !on(seen);
    const Level* before = on_kept ? on(kept) : on(seen);
    if (before && level.own.same_own(before->own)) {
      const auto& was = before->children;
      const auto [now_end, was_end] =
          std::mismatch(level.children.begin(), level.children.end(), was.begin(), was.end(),
                        [](const Mark& a, const Mark& b) { return a.same(b); });
      (void)was_end;
      level.split = static_cast<std::size_t>(now_end - level.children.begin());
      // Against the kept way, at its split or before: what lies past it
      // is painted over the kept pixels whether it changed since or not.
      if (on_kept) level.split = std::min(level.split, before->split);
    }
    levels.push_back(std::move(level));
    const Level& last = levels.back();
    if (!before || last.split >= last.children.size() || (on_kept && levels.size() >= kept.size())) break;
    // Into the changed child when only what lies below it changed.
    const Mark& changed = last.children[last.split];
    const auto was = std::find_if(before->children.begin(), before->children.end(),
                                  [&](const Mark& m) { return m.id == changed.id; });
    if (was == before->children.end() || !changed.same_own(*was) || !plain(ui, changed.id)) break;
    at = changed.id;
  }
  return levels;
}

// Whether a split seen for the first time is one that holds on the next
// paints as a rule: at the deepest level, a node gone into before as it is,
// the first changed child is one just added (a dialog, an overlay coming
// in), or no child changed at all while the window shows popups over the
// root (one of them changed). Its still part is kept from this paint on,
// not painted once more at the next.
bool opens_over_still_part(const std::vector<Level>& now, const std::vector<Level>& seen, bool popups_over) {
  const std::size_t depth = now.size() - 1;
  const Level& level = now[depth];
  if (depth >= seen.size() || !level.own.same_own(seen[depth].own)) return false;
  if (level.split >= level.children.size()) return popups_over;
  const NodeId changed = level.children[level.split].id;
  const std::vector<Mark>& was = seen[depth].children;
  return std::none_of(was.begin(), was.end(), [changed](const Mark& m) { return m.id == changed; });
}

// Whether the way down now goes one level further than the one `held`
// keeps the still part of, into the node that changed there (a dialog whose
// fade ended while it still moves), the way above unchanged: the still part
// now is the held one with that node's own drawing and its still children
// over it.
bool deepens(const std::vector<Level>& now, const std::vector<Level>& held) {
  if (held.empty() || now.size() != held.size() + 1) return false;
  const std::vector<Level> above(now.begin(), now.end() - 1);
  if (!same_still_part(above, held)) return false;
  const Level& last = held.back();
  return last.split < last.children.size() && last.children[last.split].id == now.back().own.id;
}

// The way down `held` keeps the still part of, as the window stands now:
// the same nodes and splits with what each shows now. None when a node on
// it is gone, no longer plain, or no longer has the next one where it was.
std::optional<std::vector<Level>> way_along(const Ui& ui, const std::vector<Level>& held) {
  std::vector<Level> levels;
  for (std::size_t i = 0; i < held.size(); ++i) {
    const NodeId at = held[i].own.id;
    if (!ui.node(at) || !plain(ui, at)) return std::nullopt;
    Level level = level_at(ui, at, held[i].split);
    if (level.children.size() < level.split) return std::nullopt;
    const bool deeper = i + 1 < held.size();
    if (deeper && (level.split >= level.children.size() || level.children[level.split].id != held[i + 1].own.id)) {
      return std::nullopt;
    }
    levels.push_back(std::move(level));
  }
  return levels;
}

enum class Part : std::uint8_t { Still, Rest };

// The still part of the way down from level `i` (each node's own drawing
// and its children before the split), or the rest after it (the changing
// child and everything after it, the deepest first).
void paint_part(Ui& ui, Canvas& canvas, const std::vector<Level>& levels, std::size_t i, Part part,
                std::optional<NodeId> drawn = std::nullopt) {
  const Level& level = levels[i];
  const bool deeper = i + 1 < levels.size();
  canvas.save();
  canvas.concat(ui.local_transform(level.own.id));
  // Each part inside the node's clip, as its whole paint is.
  const std::optional<paint::NodeClip> clip = node_clip(ui, level.own.id);
  if (part == Part::Still) {
    ui.node(level.own.id)->painted = true;
    paint::paint_content(ui, canvas, level.own.id, clip ? &*clip : nullptr);
    std::vector<NodeId> still;
    for (std::size_t c = 0; c < level.split; ++c) still.push_back(level.children[c].id);
    for (std::size_t c = first_shown_child(ui, canvas, still); c < still.size(); ++c) {
      ui.paint_node(canvas, still[c]);
    }
    if (deeper) paint_part(ui, canvas, levels, i + 1, part);
  } else {
    if (clip) canvas.clip_path(clip->outline);
    if (deeper) paint_part(ui, canvas, levels, i + 1, part, drawn);
    for (std::size_t c = level.split + (deeper ? 1 : 0); c < level.children.size(); ++c) {
      if (level.children[c].id != drawn) ui.paint_node(canvas, level.children[c].id);
    }
  }
  canvas.restore();
}

// The first node the rest part paints, when it is a picture fading at its
// own pixels (a still picture of the look being left): drawn over the kept
// pixels `still` (lying at `at`) as they are copied over `area`, one pass
// instead of a copy and a drawing over it. None, with nothing drawn, where
// that pass could not show the same pixels.
std::optional<NodeId> fade_over_still(Ui& ui, Canvas& canvas, const std::vector<Level>& levels,
                                      const dori_canvas::gfx::Image& still, const Rect& at, const Rect& area) {
  const Level& deepest = levels.back();
  if (deepest.split >= deepest.children.size() || at.left != std::floor(at.left) || at.top != std::floor(at.top)) {
    return std::nullopt;
  }
  const NodeId first = deepest.children[deepest.split].id;
  // Its matrix and clips as the rest part paints it. The clips on the way
  // down cut the drawing but not the copy: the picture is drawn within
  // them only, when they cut whole pixels.
  canvas.save();
  for (const Level& level : levels) {
    canvas.concat(ui.local_transform(level.own.id));
    if (const std::optional<NodeId> clip = ui.node(level.own.id)->clip; clip && ui.live(*clip)) {
      if (std::optional<dori_canvas::gfx::Path> outline = clip_outline(ui, *clip)) canvas.clip_path(*outline);
    }
  }
  const std::optional<std::vector<Rect>> within = dori_canvas::gfx::whole_pixel_clip(canvas);
  const std::optional<FadedPixels> fade = within ? faded_pixels_of(ui, canvas, first) : std::nullopt;
  canvas.restore();
  const dori_canvas::gfx::PixelsAt below{&still, static_cast<int>(at.left), static_cast<int>(at.top)};
  if (!fade || !dori_canvas::gfx::draw_over_copy(canvas, area, below, fade->pixels, fade->opacity, &*within)) {
    return std::nullopt;
  }
  ui.node(first)->painted = true;
  return first;
}

Rect box_around(const Rect& a, const Rect& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Device pixels of room kept pixels take on each side they grow past: a
// figure that turns or sways wider reaches a pixel further now and then,
// and pays for the still part once instead of at every such step.
constexpr double kGrowRoom = 32;

// The box around the kept pixels and the repaint, with that room on each
// side where the repaint reached past them, inside the window.
Rect grown_with_room(const Rect& kept, const Rect& area, const Rect& window) {
  Rect grown = box_around(kept, area);
  if (grown.left < kept.left) grown.left = std::max(window.left, grown.left - kGrowRoom);
  if (grown.top < kept.top) grown.top = std::max(window.top, grown.top - kGrowRoom);
  if (grown.right > kept.right) grown.right = std::min(window.right, grown.right + kGrowRoom);
  if (grown.bottom > kept.bottom) grown.bottom = std::min(window.bottom, grown.bottom + kGrowRoom);
  return grown;
}

bool same_box(const Rect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool covers(const Rect& outer, const Rect& inner) {
  return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
         outer.bottom >= inner.bottom;
}

// The still part painted on its own over `area` of the window, as the
// window would paint it there: over the pixels `keep` holds of `kept`
// (which they were painted over before; taken over when they are the
// area's own), from level `from` down only (the levels above in `keep`,
// their places and clips kept). Whether the still part changes with time,
// or shows what lies at its place, comes back through `live` and `placed`.
std::unique_ptr<dori_canvas::gfx::Surface> paint_still_over(Ui& ui, const Window& w, const std::vector<Level>& levels,
                                                             const Rect& area, dori_canvas::gfx::Image* keep,
                                                             const Rect& kept, bool& live, bool& placed,
                                                             std::size_t from = 0) {
  // Kept pixels over all of the area that nothing else holds are painted
  // on where they are: no second picture as large as the window, no copy.
  const bool over_all = keep && kept.left == area.left && kept.top == area.top && keep->width() == area.width() &&
                        keep->height() == area.height();
  std::unique_ptr<dori_canvas::gfx::Surface> surface = over_all ? dori_canvas::gfx::Surface::on(*keep) : nullptr;
  if (surface) {
    keep = nullptr;
  } else {
    surface = dori_canvas::gfx::Surface::make(static_cast<int>(area.width()), static_cast<int>(area.height()));
  }
  if (!surface) return nullptr;
  Canvas& off = surface->canvas();
  if (keep) {
    // The pixels kept before, where they lie.
    dori_canvas::gfx::Paint copy;
    copy.color.a = 1;
    copy.blend = dori_canvas::gfx::BlendMode::Src;
    off.draw_image(*keep, kept.left - area.left, kept.top - area.top, dori_canvas::gfx::Sampling::Nearest, copy);
  }
  off.translate(-area.left, -area.top);
  off.scale(w.scale, w.scale);
  const bool outer = ui.exchange_live_picture(false);
  // Pixels kept where they were painted: a part that follows its place
  // in the window is right in them.
  const bool outer_placed = paint::exchange_placed_picture(false);
  for (std::size_t i = 0; i < from; ++i) {
    off.concat(ui.local_transform(levels[i].own.id));
    if (const std::optional<NodeId> clip = ui.node(levels[i].own.id)->clip; clip && ui.live(*clip)) {
      if (std::optional<dori_canvas::gfx::Path> outline = clip_outline(ui, *clip)) off.clip_path(*outline);
    }
  }
  paint_part(ui, off, levels, from, Part::Still);
  live = ui.exchange_live_picture(outer);
  placed = paint::exchange_placed_picture(outer_placed);
  return surface;
}

// `pixels`, kept of the still part at `at`, grown over `over` (around
// them, inside `window`): the still part is painted only where they did not
// reach. A shape cut by the edge of a surface or a clip is drawn a level
// apart in the pixels along the cut, so each box of the growth is painted
// on a surface of its own a pixel wider (but at the window's edge, where a
// paint of the whole window is cut too), and the kept pixels' own
// outermost ones towards the growth, drawn along such a cut, are painted
// again with it.
std::unique_ptr<dori_canvas::gfx::Surface> grow_still_over(Ui& ui, const Window& w, const std::vector<Level>& levels,
                                                            const Rect& over, const dori_canvas::gfx::Image& pixels,
                                                            const Rect& at, const Rect& window, bool& live,
                                                            bool& placed) {
  Rect inner = at;
  if (over.left < at.left) inner.left += 1;
  if (over.top < at.top) inner.top += 1;
  if (over.right > at.right) inner.right -= 1;
  if (over.bottom > at.bottom) inner.bottom -= 1;
  std::unique_ptr<dori_canvas::gfx::Surface> surface =
      dori_canvas::gfx::Surface::make(static_cast<int>(over.width()), static_cast<int>(over.height()));
  if (!surface) return nullptr;
  Canvas& off = surface->canvas();
  dori_canvas::gfx::Paint copy;
  copy.color.a = 1;
  copy.blend = dori_canvas::gfx::BlendMode::Src;
  // `image` lying at `from` copied into the surface within `box`.
  const auto copy_within = [&](const dori_canvas::gfx::Image& image, const Rect& from, const Rect& box) {
    off.save();
    off.clip_boxes(std::vector<Rect>{
        Rect{box.left - over.left, box.top - over.top, box.right - over.left, box.bottom - over.top}});
    off.draw_image(image, from.left - over.left, from.top - over.top, dori_canvas::gfx::Sampling::Nearest, copy);
    off.restore();
  };
  live = false;
  placed = false;
  const std::vector<Rect> growth = inner.empty() ? std::vector<Rect>{over} : dori_canvas::gfx::outside_of(over, inner);
  for (const Rect& box : growth) {
    const Rect wider{std::max(window.left, box.left - 1), std::max(window.top, box.top - 1),
                     std::min(window.right, box.right + 1), std::min(window.bottom, box.bottom + 1)};
    bool part_live = false, part_placed = false;
    std::unique_ptr<dori_canvas::gfx::Surface> part =
        paint_still_over(ui, w, levels, wider, nullptr, wider, part_live, part_placed);
    if (!part) return nullptr;
    live = live || part_live;
    placed = placed || part_placed;
    copy_within(dori_canvas::gfx::Surface::into_image(std::move(part)), wider, box);
  }
  if (!inner.empty()) copy_within(pixels, at, inner);
  return surface;
}

}  // namespace

struct Backdrop {
  std::vector<Level> seen;  // the way down at the last paint
  // Where the last paint went: the canvas, its count of drawings after it,
  // whether popups were painted over the root, and the published glass.
  const Canvas* painted_on = nullptr;
  std::uint64_t painted_generation = 0;
  bool painted_over_root = false;
  std::uint64_t painted_glass = 0;
  // The kept pixels, where they lie in the window, and the way down they
  // hold the still part of.
  std::optional<dori_canvas::gfx::Image> pixels;
  Rect area;
  std::vector<Level> held;
  double width = 0, height = 0, scale = 0;
  // The published glass the kept pixels' frosts show.
  std::uint64_t glass_version = 0;
  // The split's still part changes with time: not kept again while it holds.
  bool live = false;
  // The root's first child a picture is wanted of at the next whole paint
  // (and whether it hides what lies beneath it), and the one that paint
  // left: its pixels as drawn, and its look then.
  std::optional<NodeId> wanted;
  bool wanted_hides_beneath = false;
  struct Picture {
    Mark mark;
    dori_canvas::gfx::Image pixels;
    bool over_the_root = false;  // over what the root drew: exact while the node hides it
  };
  std::optional<Picture> picture;
  // What a whole paint leaves round an opaque child hiding the still part
  // (the clear and the root's own drawing), kept as the strips round its
  // inside, with the root's look and where they lie.
  struct Ring {
    Mark root;
    Rect area, inner;
    std::vector<std::pair<Rect, dori_canvas::gfx::Image>> strips;
  };
  std::optional<Ring> ring;
};

namespace {

bool draws_with_time(const Ui& ui, NodeId id, bool glass_mixes);

bool is_identity_matrix(const dori_canvas::gfx::Matrix& m) {
  return m.xx == 1 && m.yy == 1 && m.xy == 0 && m.yx == 0 && m.x0 == 0 && m.y0 == 0;
}

bool on_whole_pixel(double v) { return std::isfinite(v) && v == std::floor(v); }

// Whether the root, at its place in the window and unclipped, draws
// nothing of its own (a box without background or border), or nothing that
// shows through a child hiding what lies beneath it.
bool root_draws_nothing(const Ui& ui, NodeId root, bool child_hides_beneath) {
  const node::Node* n = ui.node(root);
  if (n->clip || !is_identity_matrix(ui.local_transform(root))) return false;
  if (child_hides_beneath) return true;
  const node::KindTag tag = n->kind.tag();
  const bool plain_box = tag == node::KindTag::Region || tag == node::KindTag::Pane || tag == node::KindTag::StackPane;
  return plain_box && n->computed->backgrounds.empty() && n->computed->borders.empty();
}

// Where in the window's pixels a whole paint of the root, from a cleared
// canvas, leaves what `Ui::snapshot` of its first child `wanted` makes once
// that child is painted: the window at scale 1, the root drawing nothing
// that shows below it, the child moved by whole pixels only, nothing over it hiding
// it from the paint, nothing in it drawing with time, and its box inside
// the area. None where that does not hold.
std::optional<Rect> picture_box(const Ui& ui, const Window& w, const Canvas& canvas, const Level& level,
                                NodeId wanted, bool hides_beneath, const Rect& area) {
  if (w.scale != 1 || level.children.empty() || level.children.front().id != wanted || !ui.live(wanted) ||
      !is_identity_matrix(canvas.total_matrix()) || !root_draws_nothing(ui, level.own.id, hides_beneath) ||
      draws_with_time(ui, wanted, true)) {
    return std::nullopt;
  }
  std::vector<NodeId> children;
  for (const Mark& m : level.children) children.push_back(m.id);
  if (first_shown_child(ui, canvas, children) != 0) return std::nullopt;
  const dori_canvas::gfx::Matrix t = ui.local_transform(wanted);
  const Bounds b = ui.bounds_in_local(wanted);
  if (t.xx != 1 || t.yy != 1 || t.xy != 0 || t.yx != 0 || !on_whole_pixel(t.x0 + b.x) || !on_whole_pixel(t.y0 + b.y) ||
      !on_whole_pixel(b.width) || !on_whole_pixel(b.height) || !(b.width > 0) || !(b.height > 0)) {
    return std::nullopt;
  }
  const Rect box = Rect::xywh(t.x0 + b.x, t.y0 + b.y, b.width, b.height);
  if (!covers(area, box)) return std::nullopt;
  return box;
}

// Paints the root whole over the cleared area, a picture of its first
// child wanted: where this paint can give it, the child's pixels are
// copied from the canvas once it is drawn, before the rest goes over it.
void paint_root_whole(Ui& ui, Window& w, Canvas& canvas, const Rect& area) {
  Backdrop& b = *w.backdrop;
  const std::optional<NodeId> wanted = std::exchange(b.wanted, std::nullopt);
  b.picture.reset();
  const std::vector<Level> levels{level_at(ui, w.root, 1)};
  const std::optional<Rect> box = picture_box(ui, w, canvas, levels.front(), *wanted, b.wanted_hides_beneath, area);
  if (!box) {
    ui.paint_node(canvas, w.root);
    return;
  }
  paint_part(ui, canvas, levels, 0, Part::Still);
  if (dori_canvas::gfx::Image pixels = dori_canvas::gfx::copy_of_surface(canvas, *box)) {
    b.picture = Backdrop::Picture{levels.front().children.front(), std::move(pixels),
                                  !root_draws_nothing(ui, w.root, false)};
  }
  paint_part(ui, canvas, levels, 0, Part::Rest);
}

// The root's child at the way down's split or after it whose opaque box
// hides every still child a whole paint of the root would draw (the
// arcade over the whole window hides the backdrop inside the window's
// frame), when below the root the still part is nothing but the own
// drawing of the nodes on the way; none when there is no such child.
std::optional<ChildCover> hiding_still_children(const Ui& ui, Canvas& canvas, const std::vector<Level>& levels) {
  const Level& root = levels.front();
  if (root.split == 0 ||
      std::any_of(levels.begin() + 1, levels.end(), [](const Level& level) { return level.split > 0; })) {
    return std::nullopt;
  }
  std::vector<NodeId> children;
  for (const Mark& m : root.children) children.push_back(m.id);
  canvas.save();
  canvas.concat(ui.local_transform(root.own.id));
  if (const std::optional<paint::NodeClip> clip = node_clip(ui, root.own.id)) canvas.clip_path(clip->outline);
  const std::size_t first = first_shown_child(ui, canvas, children);
  std::optional<ChildCover> cover = topmost_cover(ui, canvas, children, first);
  for (std::size_t i = first; cover && i < cover->at; ++i) {
    const node::Node* n = ui.node(children[i]);
    const bool draws = n && n->visible && !n->computed->visibility_hidden &&
                       std::clamp(n->computed->opacity.value_or(n->opacity), 0.0, 1.0) > 0;
    if (draws && !drawn_inside(ui, canvas, children[i], cover->pixels)) cover.reset();
  }
  canvas.restore();
  if (!cover || cover->at < root.split) return std::nullopt;
  return cover;
}

// The strips round `inner` of what the root's own drawing leaves over
// the cleared window, painted whole (no clip cuts it) and kept; none
// when a picture could not be made.
std::optional<Backdrop::Ring> ring_of(Ui& ui, const Window& w, const Level& root, const Rect& area, const Rect& inner) {
  std::unique_ptr<dori_canvas::gfx::Surface> surface =
      dori_canvas::gfx::Surface::make(static_cast<int>(area.width()), static_cast<int>(area.height()));
  if (!surface) return std::nullopt;
  Canvas& off = surface->canvas();
  off.translate(-area.left, -area.top);
  off.scale(w.scale, w.scale);
  off.concat(ui.local_transform(root.own.id));
  const std::optional<paint::NodeClip> clip = node_clip(ui, root.own.id);
  paint::paint_content(ui, off, root.own.id, clip ? &*clip : nullptr);
  off.reset_matrix();
  Backdrop::Ring ring{root.own, area, inner, {}};
  for (const Rect& strip : dori_canvas::gfx::outside_of(area, inner)) {
    const Rect at{strip.left - area.left, strip.top - area.top, strip.right - area.left, strip.bottom - area.top};
    dori_canvas::gfx::Image pixels = dori_canvas::gfx::copy_of_surface(off, at);
    if (!pixels) return std::nullopt;
    ring.strips.emplace_back(strip, std::move(pixels));
  }
  return ring;
}

// The root painted as a whole paint paints it, with the still children
// `cover` hides left out: the clear and the root's own drawing only round
// the cover, then the cover and what lies after it over all. Round the
// cover of a whole window's repaint they come from the strips kept of
// them; else they are painted under a clip whose cut lies a pixel inside
// the cover, where its opaque box paints over what is cut.
void paint_round_cover(Ui& ui, Window& w, Canvas& canvas, const Level& root, const ChildCover& cover,
                       const Rect& area) {
  Backdrop& b = *w.backdrop;
  const Rect& c = cover.pixels;
  const Rect inner{c.left + 1, c.top + 1, c.right - 1, c.bottom - 1};
  const Rect window{0, 0, std::ceil(w.width * w.scale), std::ceil(w.height * w.scale)};
  ui.node(root.own.id)->painted = true;
  const bool whole = same_box(area, window) && !inner.empty() && covers(area, inner);
  if (whole && !(b.ring && b.ring->root.same_own(root.own) && same_box(b.ring->area, area) &&
                 same_box(b.ring->inner, inner))) {
    b.ring = ring_of(ui, w, root, area, inner);
  }
  if (whole && b.ring) {
    dori_canvas::gfx::Paint copy;
    copy.color.a = 1;
    copy.blend = dori_canvas::gfx::BlendMode::Src;
    canvas.save();
    canvas.reset_matrix();
    for (const auto& [at, pixels] : b.ring->strips) {
      canvas.draw_image(pixels, at.left, at.top, dori_canvas::gfx::Sampling::Nearest, copy);
    }
    canvas.restore();
  } else {
    const std::vector<Rect> round = inner.empty() ? std::vector<Rect>{area} : dori_canvas::gfx::outside_of(area, inner);
    if (!round.empty()) {
      canvas.save();
      canvas.clip_boxes(round);
      canvas.clear({0, 0, 0, 0});
      canvas.concat(ui.local_transform(root.own.id));
      const std::optional<paint::NodeClip> clip = node_clip(ui, root.own.id);
      paint::paint_content(ui, canvas, root.own.id, clip ? &*clip : nullptr);
      canvas.restore();
    }
  }
  paint_part(ui, canvas, std::vector<Level>{Level{root.own, root.children, cover.at}}, 0, Part::Rest);
}

}  // namespace

namespace {

// The kept pixels' bytes and where they lie (none: 0 and null).
std::pair<std::size_t, const void*> kept_of(const Window& w) {
  if (!w.backdrop || !w.backdrop->pixels) return {0, nullptr};
  const dori_canvas::gfx::Image& pixels = *w.backdrop->pixels;
  return {static_cast<std::size_t>(pixels.stride()) * static_cast<std::size_t>(pixels.height()), pixels.pixels()};
}

void paint_root_over_kept(Ui& ui, std::size_t index, Canvas& canvas, const Rect& area);

}  // namespace

void paint_root_through_backdrop(Ui& ui, std::size_t index, Canvas& canvas, const Rect& area) {
  const auto [before, was] = kept_of(ui.windows()[index]);
  paint_root_over_kept(ui, index, canvas, area);
  // Kept pixels of some size let go of, or replaced by others of at most a
  // third of the window (the still part under the splash's exit kept round
  // the figure's stage once the splash is gone, or grown round the figure
  // as it enters, which makes the larger before the smaller go): the
  // heap's copy of them goes back after this paint, as at the end of a
  // motion, instead of staying mapped for buffers the small repaints after
  // it do not make. Kept pixels of the window's size come and go with
  // motions over all of it, whose frames make such buffers again.
  const Window& w = ui.windows()[index];
  const double window_bytes = std::ceil(w.width * w.scale) * std::ceil(w.height * w.scale) * 4;
  const auto [after, now] = kept_of(w);
  if (now != was && static_cast<double>(before) * kGiveBackKeptShare >= window_bytes &&
      static_cast<double>(after) * 3 <= window_bytes) {
    app::request_give_back();
  }
}

namespace {

void paint_root_over_kept(Ui& ui, std::size_t index, Canvas& canvas, const Rect& area) {
  Window& w = ui.windows()[index];
  if (!w.backdrop) w.backdrop = std::make_shared<Backdrop>();
  Backdrop& b = *w.backdrop;
  const NodeId root = w.root;
  if (b.width != w.width || b.height != w.height || b.scale != w.scale) {
    b = Backdrop{};
    b.width = w.width;
    b.height = w.height;
    b.scale = w.scale;
  }
  std::optional<std::vector<Level>> levels = way_down(ui, root, b.seen, b.held);
  if (!levels) {
    b.seen.clear();
    b.pixels.reset();
    b.wanted.reset();
    b.picture.reset();
    canvas.clear({0, 0, 0, 0});
    ui.paint_node(canvas, root);
    return;
  }
  // A paint a picture is wanted of is painted whole: the node wanted
  // changes at the next frame, and what a still part kept now would hold
  // for no paint after it.
  if (b.wanted) {
    b.pixels.reset();
    canvas.clear({0, 0, 0, 0});
    paint_root_whole(ui, w, canvas, area);
    b.seen = std::move(*levels);
    return;
  }
  // Painted whole, the window shows nothing of the still children: what
  // was kept of them stays for when they show again.
  if (const std::optional<ChildCover> cover = hiding_still_children(ui, canvas, *levels)) {
    paint_round_cover(ui, w, canvas, levels->front(), *cover, area);
    b.seen = std::move(*levels);
    return;
  }
  b.ring.reset();
  // Frosts show the published glass; one that mixes in the glass a switch
  // leaves changes with time, and so is never kept.
  const bool same_glass = b.glass_version == ui.glass().version;
  bool still_held = b.pixels && same_glass && same_still_part(*levels, b.held);
  const bool held_still = same_split(*levels, b.seen);
  // A split that moved for this paint alone (a node after the kept part
  // changed, the kept part did not) still finds the kept pixels right: the
  // window is painted through them along the kept way down. A split that
  // holds for two paints is kept anew, as one the way down finds.
  std::optional<std::vector<Level>> along;
  if (!still_held && !held_still && b.pixels && same_glass && !deepens(*levels, b.held)) {
    along = way_along(ui, b.held);
    still_held = along && same_still_part(*along, b.held);
    if (!still_held) along.reset();
  }
  const std::vector<Level>& split = along ? *along : *levels;
  const bool kept = still_held && covers(b.area, area);
  if (!held_still) b.live = false;
  // The split the kept pixels were taken at, come back after a change in
  // their still part, is kept again at once.
  const bool back_at_kept = !b.held.empty() && same_split(*levels, b.held);
  const bool keep_now = held_still || back_at_kept ||
                        (!b.seen.empty() && opens_over_still_part(*levels, b.seen, !w.layers.empty()));
  // Kept pixels that hold but do not reach over all of the area grow to
  // the box around both, with room: the still part is painted only where
  // they did not reach.
  std::optional<dori_canvas::gfx::Image> grown_from;
  Rect grown_over;
  const Rect window{0, 0, std::ceil(w.width * w.scale), std::ceil(w.height * w.scale)};
  if (still_held && !kept) {
    grown_over = grown_with_room(b.area, area, window);
    grown_from = std::move(b.pixels);
  }
  // Kept pixels the new still part begins with, painted on over them.
  std::optional<dori_canvas::gfx::Image> deepened_from;
  if (!still_held && b.pixels && same_glass && covers(b.area, area) && deepens(*levels, b.held)) {
    deepened_from = std::move(b.pixels);
  }
  if (!kept) b.pixels.reset();
  // The still part painted for this repaint but not kept (it changes with
  // time): this repaint still shows it, instead of painting it again.
  std::optional<dori_canvas::gfx::Image> painted_once;
  Rect painted_at = area;
  if (!kept && (keep_now || grown_from || deepened_from) && !b.live) {
    Rect over = grown_from ? grown_over : deepened_from ? b.area : area;
    // Kept anew at the split kept before: over the box the pixels reached
    // then too (as far as a turning figure went), unless that is much more
    // than this repaint's, so the repaints after it need not grow them
    // again step by step.
    if (back_at_kept && !grown_from && !deepened_from && !b.area.empty()) {
      const Rect around = box_around(b.area, area);
      if (around.width() * around.height() <= 2 * area.width() * area.height()) over = around;
    }
    bool placed = false;
    std::unique_ptr<dori_canvas::gfx::Surface> surface =
        grown_from      ? grow_still_over(ui, w, split, over, *grown_from, b.area, window, b.live, placed)
        : deepened_from ? paint_still_over(ui, w, split, over, &*deepened_from, b.area, b.live, placed, b.held.size())
                        : paint_still_over(ui, w, split, over, nullptr, over, b.live, placed);
    if (surface && (grown_from || deepened_from) && b.live) {
      // It changes with time after all: what was kept of it may not show
      // it as it is now.
      over = area;
      surface = paint_still_over(ui, w, split, over, nullptr, over, b.live, placed);
    }
    if (surface) {
      if (b.live) {
        // Painted as the window paints it, with what that notes.
        ui.note_live_picture();
        if (placed) (void)paint::exchange_placed_picture(true);
        painted_once = dori_canvas::gfx::Surface::into_image(std::move(surface));
        painted_at = over;
      } else {
        b.pixels = dori_canvas::gfx::Surface::into_image(std::move(surface));
        b.area = over;
        b.held = split;
        b.glass_version = ui.glass().version;
      }
    }
  }
  if (b.pixels || painted_once) {
    const dori_canvas::gfx::Image& still = b.pixels ? *b.pixels : *painted_once;
    const Rect& at = b.pixels ? b.area : painted_at;
    // Copied over the whole area, the kept pixels replace what it held:
    // no clear before them.
    const std::optional<NodeId> drawn = fade_over_still(ui, canvas, split, still, at, area);
    if (!drawn) {
      dori_canvas::gfx::Paint copy;
      copy.color.a = 1;
      copy.blend = dori_canvas::gfx::BlendMode::Src;
      canvas.save();
      canvas.reset_matrix();
      const Rect from = Rect::xywh(area.left - at.left, area.top - at.top, area.width(), area.height());
      canvas.draw_image_rect(still, from, area, dori_canvas::gfx::Sampling::Nearest, copy);
      canvas.restore();
    }
    paint_part(ui, canvas, split, 0, Part::Rest, drawn);
  } else {
    canvas.clear({0, 0, 0, 0});
    ui.paint_node(canvas, root);
  }
  b.seen = std::move(*levels);
}

}  // namespace

namespace {

// Whether the last paint's way down `seen` shows what the still part of
// `now` shows and nothing more: each node along the way the same, with the
// same still children and nothing painted after them (the node gone into
// next the last): what comes after the split now was added since.
bool last_paint_is_still_part(const std::vector<Level>& now, const std::vector<Level>& seen) {
  if (seen.size() < now.size()) return false;
  for (std::size_t i = 0; i < now.size(); ++i) {
    const Level& level = now[i];
    const Level& then = seen[i];
    const bool deeper = i + 1 < now.size();
    const std::size_t painted = level.split + (deeper ? 1 : 0);
    if (!level.own.same_own(then.own) || then.children.size() != painted) return false;
    for (std::size_t c = 0; c < level.split; ++c) {
      if (!level.children[c].same(then.children[c])) return false;
    }
    if (deeper && then.children[level.split].id != now[i + 1].own.id) return false;
  }
  return true;
}

// Whether anything shown in the subtree may draw anew with time alone (a
// painter that draws with time, a frost while a glass switch mixes): a
// copy of what it showed does not hold.
bool own_drawing_with_time(const node::Node& n, bool glass_mixes) {
  if (const auto* canvas = n.kind.get<node::CanvasData>(); canvas && canvas->painter && canvas->painter_draws_with_time) {
    return true;
  }
  if (const auto* custom = n.kind.custom(); custom && *custom && (*custom)->draws_with_time()) return true;
  return glass_mixes && n.kind.tag() == node::KindTag::Glass;
}

bool draws_with_time(const Ui& ui, NodeId id, bool glass_mixes) {
  const node::Node* n = ui.node(id);
  if (!n || !n->visible || (n->computed && n->computed->visibility_hidden)) return false;
  return own_drawing_with_time(*n, glass_mixes) ||
         std::any_of(n->children.begin(), n->children.end(),
                     [&](NodeId c) { return draws_with_time(ui, c, glass_mixes); });
}

// The same for the still part of the way down: each node's own drawing
// and its still children.
bool still_part_draws_with_time(const Ui& ui, const std::vector<Level>& levels) {
  const bool glass_mixes = ui.glass().previous.has_value();
  for (const Level& level : levels) {
    const node::Node* n = ui.node(level.own.id);
    if (!n || own_drawing_with_time(*n, glass_mixes)) return true;
    for (std::size_t c = 0; c < level.split; ++c) {
      if (draws_with_time(ui, level.children[c].id, glass_mixes)) return true;
    }
  }
  return false;
}

}  // namespace

void take_still_part_from_last_paint(Ui& ui, std::size_t index, const Canvas& canvas, const Rect& area) {
  Window& w = ui.windows()[index];
  if (!paint::paint_cache_enabled() || !w.backdrop) return;
  Backdrop& b = *w.backdrop;
  if (b.painted_on != &canvas || b.painted_generation != canvas.generation() || b.painted_over_root ||
      b.painted_glass != ui.glass().version || b.width != w.width || b.height != w.height || b.scale != w.scale ||
      b.seen.empty()) {
    return;
  }
  const std::optional<std::vector<Level>> levels = way_down(ui, w.root, b.seen);
  if (!levels || !opens_over_still_part(*levels, b.seen, !w.layers.empty()) ||
      !last_paint_is_still_part(*levels, b.seen) || still_part_draws_with_time(ui, *levels)) {
    return;
  }
  dori_canvas::gfx::Image pixels = dori_canvas::gfx::copy_of_surface(canvas, area);
  if (!pixels) return;
  b.pixels = std::move(pixels);
  b.area = area;
  b.held = *levels;
  b.glass_version = ui.glass().version;
  b.live = false;
}

void note_window_painted(Ui& ui, std::size_t index, const Canvas& canvas) {
  Window& w = ui.windows()[index];
  if (!w.backdrop) return;
  Backdrop& b = *w.backdrop;
  // Only a paint through the backdrop leaves the way down it showed.
  b.painted_on = paint::paint_cache_enabled() ? &canvas : nullptr;
  b.painted_generation = canvas.generation();
  b.painted_over_root = !w.layers.empty();
  b.painted_glass = ui.glass().version;
}

namespace {

// What the window keeps, where it keeps anything.
const Backdrop* backdrop_at(const Ui& ui, std::size_t index) {
  const auto& windows = ui.windows();
  return index < windows.size() ? windows[index].backdrop.get() : nullptr;
}

// What the window showing the node keeps, where it keeps anything.
Backdrop* backdrop_of(Ui& ui, NodeId id) {
  const std::optional<std::size_t> index = ui.window_of(id);
  return index ? ui.windows()[*index].backdrop.get() : nullptr;
}

}  // namespace

bool holds_backdrop(const Ui& ui, std::size_t index) {
  const Backdrop* b = backdrop_at(ui, index);
  return b && b->pixels.has_value();
}

bool holds_painted_picture(const Ui& ui, std::size_t index) {
  const Backdrop* b = backdrop_at(ui, index);
  return b && b->picture.has_value();
}

void want_painted_picture(Ui& ui, NodeId id, bool hides_beneath) {
  const std::optional<std::size_t> index = ui.window_of(id);
  if (!index) return;
  Window& w = ui.windows()[*index];
  if (!w.backdrop) {
    // Made for the window as it is: a paint at another size starts anew.
    w.backdrop = std::make_shared<Backdrop>();
    w.backdrop->width = w.width;
    w.backdrop->height = w.height;
    w.backdrop->scale = w.scale;
  }
  w.backdrop->wanted = id;
  w.backdrop->wanted_hides_beneath = hides_beneath;
  w.backdrop->picture.reset();
}

std::optional<dori_canvas::gfx::Image> take_painted_picture(Ui& ui, NodeId id, bool hides_beneath) {
  Backdrop* kept = backdrop_of(ui, id);
  if (!kept) return std::nullopt;
  Backdrop& b = *kept;
  // Taken before a paint made it, it is no longer wanted: a snapshot makes it.
  if (b.wanted == id) b.wanted.reset();
  std::optional<Backdrop::Picture> picture = std::exchange(b.picture, std::nullopt);
  if (!picture || picture->mark.id != id || (picture->over_the_root && !hides_beneath)) return std::nullopt;
  // As a snapshot sees it: restyled and laid out first.
  ui.apply_css(id);
  ui.layout_node(id);
  if (!mark_of(ui, id).same(picture->mark) || draws_with_time(ui, id, true)) return std::nullopt;
  return std::move(picture->pixels);
}

void let_go_of_painted_picture(Ui& ui, NodeId id) {
  Backdrop* b = backdrop_of(ui, id);
  if (!b) return;
  if (b->wanted == id) b->wanted.reset();
  if (b->picture && b->picture->mark.id == id) {
    b->picture.reset();
    app::request_give_back();
  }
}

}  // namespace dori_ui::ui
