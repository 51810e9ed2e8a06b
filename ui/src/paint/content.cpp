#include "dori/ui/paint/content.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "dori/ui/controls/labelled.hpp"
#include "dori/ui/glass/glass_view.hpp"
#include "dori/ui/paint/background.hpp"
#include "dori/ui/paint/conversions.hpp"
#include "dori/ui/paint/fill_cache.hpp"
#include "dori/ui/paint/glyphs.hpp"
#include "dori/ui/paint/progress.hpp"
#include "dori/ui/paint/shape.hpp"
#include "dori/ui/paint/text_input.hpp"
#include "dori/ui/ui/ui.hpp"
#include "ui/backdrop.hpp"
#include "paint/turned_fill.hpp"
#include "paint/window_picture.hpp"

namespace dori_ui::paint {

namespace {

using dori_canvas::gfx::Canvas;
using dori_canvas::gfx::Paint;
using dori_canvas::gfx::Rect;
using node::NodeId;

constexpr double kNoDurationRepaintMs = 20;

// Whether the kind's content starts with the style's fills and borders;
// the others (paint_content's first cases) draw their own picture, text or
// shape alone.
bool draws_background(node::KindTag kind) {
  switch (kind) {
    case node::KindTag::Group:
    case node::KindTag::Glass:
    case node::KindTag::Text:
    case node::KindTag::ImageView:
    case node::KindTag::Shape:
    case node::KindTag::Canvas:
      return false;
    default:
      return true;
  }
}

// The frame an animated picture shows now; asks for a paint when it ends.
const image::Frame& current_frame(ui::Ui& ui, NodeId id, const image::Image& picture) {
  const auto& frames = picture.frames();
  if (frames.size() == 1) return frames.front();
  std::uint64_t total = 0;
  for (const image::Frame& f : frames) total += f.duration_ms;
  std::uint64_t t = ui.clock_ms() % std::max<std::uint64_t>(total, 1);
  for (const image::Frame& f : frames) {
    if (t < f.duration_ms) {
      ui.request_paint_after(id, static_cast<double>(f.duration_ms - t));
      return f;
    }
    t -= f.duration_ms;
  }
  ui.request_paint_after(id, kNoDurationRepaintMs);
  return frames.front();
}

thread_local bool placed_picture = false;

// What an image view draws: its own picture and viewport, or for a view
// onto the glass the published picture under its anchor as it stands now.
std::pair<std::optional<image::Image>, std::optional<node::Viewport>> shown_picture(ui::Ui& ui, NodeId id,
                                                                                  const node::ImageViewData& view) {
  const std::shared_ptr<glass::GlassView> onto = ui.data_of<glass::GlassView>(id);
  if (!onto) return {view.image, view.viewport};
  // What it shows follows where it is, and the glass.
  placed_picture = true;
  const std::optional<ui::GlassRect> r = glass::glass_under(ui, onto->anchor);
  if (!r) return {};
  return {ui.glass().image, node::Viewport{r->x, r->y, r->width, r->height}};
}

// The image view's one still picture (no viewport) drawn as the window
// paints it, at `alpha`: false, drawing nothing, where the window keeps no
// picture or map of it.
bool paint_as_window_paints(ui::Ui& ui, Canvas& canvas, NodeId id, const image::Image& picture, double alpha) {
  const node::ImageViewData* view = ui.node(id)->kind.get<node::ImageViewData>();
  if (picture.frames().size() != 1) return false;
  const ui::Bounds local = ui.bounds_in_local(id);
  const Rect dst{0, 0, local.width, local.height};
  const auto sampling = view->smooth ? dori_canvas::gfx::Sampling::Linear : dori_canvas::gfx::Sampling::Nearest;
  const auto draw_whole = [&](Canvas& onto, const dori_canvas::gfx::Image& image) {
    const Rect whole{0, 0, static_cast<double>(image.width()), static_cast<double>(image.height())};
    Paint opaque;
    opaque.anti_alias = true;
    onto.draw_image_rect(image, whole, dst, sampling, opaque, false);
  };
  return draw_as_window_paints(ui, canvas, id, WindowPictureLook{picture.id(), view->smooth, nullptr}, dst,
                               picture.frames().front().image, view->pixel_side, alpha, draw_whole);
}

void paint_image_view(ui::Ui& ui, Canvas& canvas, NodeId id, double alpha = 1) {
  const node::ImageViewData* view = ui.node(id)->kind.get<node::ImageViewData>();
  const auto [shown, viewport] = shown_picture(ui, id, *view);
  if (!shown || shown->frames().empty()) return;
  const ui::Bounds local = ui.bounds_in_local(id);
  const Rect dst{0, 0, local.width, local.height};
  const image::Image& picture = *shown;
  const auto sampling = view->smooth ? dori_canvas::gfx::Sampling::Linear : dori_canvas::gfx::Sampling::Nearest;
  const image::Frame& frame = current_frame(ui, id, picture);
  Paint paint;
  paint.anti_alias = true;
  paint.color.a = static_cast<float>(alpha);
  if (!viewport && paint_as_window_paints(ui, canvas, id, picture, alpha)) return;
  const double side = std::max(view->pixel_side, 1);
  const Rect whole{0, 0, frame.image.width() * side, frame.image.height() * side};
  const Rect src = viewport ? Rect::xywh(viewport->x, viewport->y, viewport->width, viewport->height) : whole;
  // Elsewhere a picture kept a pixel to a square is drawn as the whole one,
  // made for this draw where it can sample it: the clip's box taken back
  // to the picture's pixels, two more each way for the sampling.
  std::optional<Rect> part;
  if (side > 1) {
    const std::optional<dori_canvas::gfx::Matrix> back = canvas.total_matrix().inverse();
    if (!back || dst.empty()) return;
    const Rect clip = back->map_rect(canvas.device_clip_bounds()).sorted();
    const double kx = src.width() / dst.width(), ky = src.height() / dst.height();
    part = Rect{src.left + (clip.left - dst.left) * kx - 2, src.top + (clip.top - dst.top) * ky - 2,
                src.left + (clip.right - dst.left) * kx + 2, src.top + (clip.bottom - dst.top) * ky + 2};
  }
  const dori_canvas::gfx::Image image = part ? whole_picture(frame.image, view->pixel_side, *part) : frame.image;
  canvas.draw_image_rect(image, src, dst, sampling, paint, viewport.has_value());
}

void paint_shape(Canvas& canvas, const node::Shape& shape, const style::Style& style, std::uint64_t frame) {
  const std::optional<dori_canvas::gfx::Path> path = shape_path(shape);
  if (!path) return;
  const Rect bounds = path->bounds();
  if (style.fill && !(paint_cache_enabled() && draw_turned_fill(canvas, *style.fill, *path, frame))) {
    canvas.draw_path(*path, make_paint(*style.fill, bounds));
  }
  if (!style.stroke || !(style.stroke_width > 0)) return;
  Paint stroke = make_paint(*style.stroke, bounds);
  stroke.style = Paint::Style::Stroke;
  stroke.stroke.width = style.stroke_width;
  stroke.stroke.cap = static_cast<dori_canvas::gfx::Cap>(style.stroke_line_cap);
  stroke.stroke.join = static_cast<dori_canvas::gfx::Join>(style.stroke_line_join);
  stroke.stroke.miter_limit = 10;
  if (style.dash_array) stroke.dash = dori_canvas::gfx::Dash::make(*style.dash_array, 0);
  canvas.save();
  if (style.stroke_type != style::StrokePlacement::Centered) {
    // Half of a doubled stroke on the chosen side of the outline.
    stroke.stroke.width *= 2;
    canvas.clip_path(*path,
                     style.stroke_type == style::StrokePlacement::Inside ? dori_canvas::gfx::ClipOp::Intersect
                                                                         : dori_canvas::gfx::ClipOp::Difference,
                     true);
  }
  canvas.draw_path(*path, stroke);
  canvas.restore();
}

void paint_label_text(const ui::Ui& ui, Canvas& canvas, NodeId id, const style::Style& style) {
  const std::shared_ptr<const controls::LabelledLayout> placed = ui.data_of<controls::LabelledLayout>(id);
  if (!placed || !placed->text_layout || !style.text_fill || !(placed->text_width > 0)) return;
  const text::TextLayout& layout = *placed->text_layout;
  const double x = placed->text_x;
  const double y = placed->text_y;
  const Paint paint = make_paint(*style.text_fill, Rect{x, y, x + layout.width, y + layout.height});
  const node::Node& n = *ui.node(id);
  const bool hovered_link =
      n.kind.get<node::LabelData>()->flavour == node::kHyperlink && (n.state & node::kHover) != 0;
  canvas.save();
  if (placed->clipped) {
    canvas.clip_rect(Rect::xywh(x, y, placed->available_width, placed->available_height),
                     dori_canvas::gfx::ClipOp::Intersect, true);
  }
  draw_glyphs(layout, canvas, x, y, layout.width, style.text_alignment, paint, true);
  draw_decorations(canvas, layout, style.text_alignment, paint, style.underline || hovered_link, style.strikethrough, x,
                   y, layout.width);
  canvas.restore();
}

// A Text child of a TextFlow: its pieces where the flow put them.
void paint_flow_text(Canvas& canvas, const text::FlowText& flow, const style::Style& style) {
  if (!style.fill) return;
  const Paint paint = make_paint(*style.fill, Rect::xywh(flow.x, flow.y, flow.width, flow.height));
  for (const text_flow::FlowPiece& piece : flow.pieces) {
    if (!piece.text) continue;
    const text::TextLayoutPtr layout = text::layout_text(style.font(), *piece.text, true, 0, 0);
    const double top = piece.baseline - layout->ascent;
    draw_glyphs(*layout, canvas, piece.x, top, piece.width, css::TextAlignment::Left, paint, false);
    draw_decorations(canvas, *layout, css::TextAlignment::Left, paint, style.underline, style.strikethrough, piece.x,
                     top, piece.width);
  }
}

// A Text node alone: its first baseline at y 0.
void paint_text(const ui::Ui& ui, Canvas& canvas, NodeId id, const style::Style& style) {
  const node::Node& n = *ui.node(id);
  if (const auto& flow = n.kind.get<node::TextData>()->laid_out;
      flow && n.parent && ui.node(*n.parent)->kind.tag() == node::KindTag::TextFlow) {
    paint_flow_text(canvas, *flow, style);
    return;
  }
  const text::TextLayoutPtr layout = text_node_layout(ui, id);
  const double top = -layout->ascent;
  const Rect box{0, top, layout->width, layout->height + top};
  if (style.fill) {
    const Paint fill = make_paint(*style.fill, box);
    draw_glyphs(*layout, canvas, 0, top, layout->width, style.text_alignment, fill, false);
    draw_decorations(canvas, *layout, style.text_alignment, fill, style.underline, style.strikethrough, 0, top,
                     layout->width);
  }
  if (style.stroke) {
    Paint stroke = make_paint(*style.stroke, box);
    stroke.style = Paint::Style::Stroke;
    stroke.stroke.width = style.stroke_width;
    draw_glyphs(*layout, canvas, 0, top, layout->width, style.text_alignment, stroke, false);
  }
}

// Where a picture made at the box's device size (its sides rounded, as
// the makers of such pictures round them) goes pixel for pixel: the box's
// device origin rounded to whole pixels, kept inside the whole pixels the
// box touches. Nothing for any other picture or transform, which is scaled
// into the box.
std::optional<dori_canvas::gfx::Point> pixel_place(const dori_canvas::gfx::Matrix& m, const node::CanvasData& data,
                                                   const dori_canvas::gfx::Image& raster) {
  if (m.xy != 0 || m.yx != 0 || !m.finite() || !(m.xx > 0) || !(m.yy > 0)) return std::nullopt;
  const double wide = data.width * m.xx, high = data.height * m.yy;
  if (std::round(wide) != raster.width() || std::round(high) != raster.height()) return std::nullopt;
  const auto place = [](double at, double extent, int pixels) {
    return std::clamp(std::floor(at + 0.5), std::floor(at), std::ceil(at + extent) - pixels);
  };
  return dori_canvas::gfx::Point{place(m.x0, wide, raster.width()), place(m.y0, high, raster.height())};
}

void paint_canvas(Canvas& canvas, const node::CanvasData& data) {
  const Rect dst{0, 0, data.width, data.height};
  if (data.image && !data.image->frames().empty()) {
    const dori_canvas::gfx::Image& raster = data.image->frames().front().image;
    if (const std::optional<dori_canvas::gfx::Point> at = pixel_place(canvas.total_matrix(), data, raster)) {
      // A plain copy: nothing resampled, no edge shaded.
      Paint copy;
      copy.anti_alias = false;
      canvas.save();
      canvas.reset_matrix();
      canvas.draw_image(raster, at->x, at->y, dori_canvas::gfx::Sampling::Nearest, copy);
      canvas.restore();
    } else {
      const Rect whole{0, 0, static_cast<double>(raster.width()), static_cast<double>(raster.height())};
      canvas.draw_image_rect(raster, whole, dst, dori_canvas::gfx::Sampling::Linear, Paint{}, false);
    }
  }
  if (data.painter) {
    const auto painter = data.painter;
    const int saved = canvas.save();
    canvas.clip_rect(dst);
    if (!data.painter_layers_itself) canvas.save_layer({});
    (*painter)(canvas, data.width, data.height);
    canvas.restore_to_count(saved);
  }
}

// Whether the panel under its frost layer `frost` clips to the frost's own
// outline: the layer lies on the panel unmoved, the panel's clip the same
// rounded box.
bool outlined_by_panel(const ui::Ui& ui, NodeId frost, const dori_canvas::gfx::RRect& outline) {
  const std::optional<NodeId> panel = ui.node(frost)->parent;
  if (!panel || !ui.node(*panel)->clip) return false;
  const dori_canvas::gfx::Matrix m = ui.local_transform(frost);
  if (m.xx != 1 || m.yx != 0 || m.xy != 0 || m.yy != 1 || m.x0 != 0 || m.y0 != 0) return false;
  const std::optional<NodeClip> clip = ui::node_clip(ui, *panel);
  return clip && clip->box && *clip->box == outline;
}

// A glass panel's frost: the part of the published glass picture that lies
// under the layer, through its rounded outline; during a plain-mode switch
// the picture it leaves fades out over it (only on layers made before the
// switch).
void paint_frost(ui::Ui& ui, Canvas& canvas, NodeId id, double width, double height) {
  const ui::GlassSource& glass = ui.glass();
  if (!glass.root || !ui.live(*glass.root) || !glass.image || glass.image->frames().empty()) return;
  if (!(width > 0) || !(height > 0)) return;
  const node::GlassData* data = ui.node(id)->kind.get<node::GlassData>();
  const bool mixes =
      glass.previous && data->created <= glass.previous->switched_at && !glass.previous->image.frames().empty();
  // What it shows follows where it is; while it mixes in the glass a switch
  // leaves, with time too.
  if (mixes) {
    ui.note_live_picture();
  } else {
    placed_picture = true;
  }
  const ui::Bounds at = ui.bounds_in_window(id);
  const ui::Bounds root = ui.bounds_in_window(*glass.root);
  const double x = at.x - root.x, y = at.y - root.y;
  const Rect dst{0, 0, width, height};
  const dori_canvas::gfx::RRect outline = dori_canvas::gfx::RRect::make(dst, data->value, data->value);
  const auto under = [&](const ui::GlassTransform& t) {
    const ui::GlassRect r = ui::glass_rect(t, x, y, width, height);
    return Rect::xywh(r.x, r.y, r.width, r.height);
  };
  const dori_canvas::gfx::Image& picture = glass.image->frames().front().image;
  if (!mixes) {
    // A panel at rest over the same glass draws its frost as one picture.
    // Where the panel clips to its own corners, that clip cuts the outline.
    const Rect from = under(glass.transform);
    const bool outlined = outlined_by_panel(ui, id, outline);
    const std::optional<std::uint64_t> fading =
        glass.previous ? std::optional(glass.previous->image.id()) : std::nullopt;
    if (!paint_cache_enabled() || !ui.fill_cache().draw_frost(canvas, picture, glass.image->id(), from, outline,
                                                              ui.paint_frames(), outlined, fading)) {
      if (outlined) {
        frost_without_outline(canvas, picture, from, dst);
      } else {
        frost_through(canvas, picture, from, outline);
      }
    }
    return;
  }
  // Each glass picture from the frost kept of it while the panel stands.
  canvas.save();
  canvas.clip_rrect(outline, dori_canvas::gfx::ClipOp::Intersect, true);
  auto draw = [&](const image::Image& from, const ui::GlassTransform& t, double alpha, const image::Image& other) {
    const dori_canvas::gfx::Image& pixels = from.frames().front().image;
    // The clip set cuts the outline.
    if (!paint_cache_enabled() || !ui.fill_cache().draw_frost(canvas, pixels, from.id(), under(t), outline,
                                                              ui.paint_frames(), true, other.id(), alpha)) {
      Paint paint;
      paint.color.a = static_cast<float>(alpha);
      canvas.draw_image_rect(pixels, under(t), dst, dori_canvas::gfx::Sampling::Linear, paint, false);
    }
  };
  draw(*glass.image, glass.transform, 1.0, glass.previous->image);
  draw(glass.previous->image, glass.previous->transform, glass.previous->alpha, *glass.image);
  canvas.restore();
}

}  // namespace

std::optional<dori_canvas::gfx::PixelsAt> own_pixels_of(const ui::Ui& ui, const dori_canvas::gfx::Matrix& m,
                                                       node::NodeId id) {
  const node::Node* n = ui.node(id);
  const node::ImageViewData* view = n ? n->kind.get<node::ImageViewData>() : nullptr;
  if (!view || !view->image || view->image->frames().size() != 1 || view->viewport) return std::nullopt;
  const dori_canvas::gfx::Image& raster = view->image->frames().front().image;
  const ui::Bounds local = ui.bounds_in_local(id);
  const bool own_pixels = m.xy == 0 && m.yx == 0 && m.xx * local.width == raster.width() &&
                          m.yy * local.height == raster.height() && m.x0 == std::floor(m.x0) &&
                          m.y0 == std::floor(m.y0);
  if (!own_pixels) return std::nullopt;
  return dori_canvas::gfx::PixelsAt{&raster, static_cast<int>(m.x0), static_cast<int>(m.y0)};
}

void paint_faded_image(ui::Ui& ui, dori_canvas::gfx::Canvas& canvas, node::NodeId id, double opacity) {
  // Drawn as at full opacity, at its opacity. A layer would hold what the
  // draw puts down inside the picture's box pixel for pixel (its own
  // pixels; a band of the window's map at a time; the picture scaled as
  // it stands), and be as large as the picture is on the window.
  paint_image_view(ui, canvas, id, opacity);
}

bool exchange_placed_picture(bool noted) { return std::exchange(placed_picture, noted); }

void paint_content(ui::Ui& ui, Canvas& canvas, NodeId id, const NodeClip* clip) {
  const node::Node* n = ui.node(id);
  if (!n) return;
  // Held for the whole call: painting may restyle nothing, but may mark.
  const std::shared_ptr<const style::Style> style = n->computed;
  const double width = n->width;
  const double height = n->height;
  FillCache* const fills = paint_cache_enabled() ? &ui.fill_cache() : nullptr;
  // The fills on the clip's rounded box first, then the clip.
  std::size_t unclipped = 0;
  if (clip) {
    if (clip->box && draws_background(n->kind.tag())) {
      unclipped = fills_on(*style, width, height, *clip->box);
      paint_fills(canvas, *style, width, height, 0, unclipped, fills, ui.paint_frames());
    }
    canvas.clip_path(clip->outline);
  }
  switch (n->kind.tag()) {
    case node::KindTag::Group:
      return;
    case node::KindTag::Glass:
      paint_frost(ui, canvas, id, width, height);
      return;
    case node::KindTag::Text:
      paint_text(ui, canvas, id, *style);
      return;
    case node::KindTag::ImageView:
      paint_image_view(ui, canvas, id);
      return;
    case node::KindTag::Shape:
      paint_shape(canvas, *n->kind.get<node::Shape>(), *style, ui.paint_frames());
      return;
    case node::KindTag::Canvas:
      if (const auto* data = n->kind.get<node::CanvasData>(); data->painter && data->painter_draws_with_time) {
        ui.note_live_picture();
      }
      paint_canvas(canvas, *n->kind.get<node::CanvasData>());
      return;
    default:
      break;
  }
  paint_background(canvas, *style, width, height, fills, ui.paint_frames(), unclipped);
  switch (n->kind.tag()) {
    case node::KindTag::Progress:
      paint_progress(ui, canvas, id);
      return;
    case node::KindTag::Custom: {
      const std::shared_ptr<node::Custom> custom = *n->kind.custom();
      if (custom->draws_with_time()) ui.note_live_picture();
      custom->paint(canvas, width, height);
      return;
    }
    case node::KindTag::Label:
      paint_label_text(ui, canvas, id, *style);
      return;
    case node::KindTag::TextInput:
      paint_text_input(ui, canvas, id);
      return;
    default:
      paint_spinner(ui, canvas, id);
  }
}

}  // namespace dori_ui::paint
