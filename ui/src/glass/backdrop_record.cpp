// The window backdrop: its layers, what it shows, plain mode and the glass
// it publishes.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include <cairo.h>

#include "dori/thread.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/glass/backdrop.hpp"
#include "dori/ui/glass/glass_view.hpp"
#include "dori/ui/glass/pixel_scenes.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/ui/ui.hpp"
#include "ui/backdrop.hpp"

namespace dori_ui::glass::backdrop {

namespace {

using anim::Interpolator;
using anim::KeyFrame;
using anim::KeyValue;
using anim::Target;
using node::NodeId;

constexpr std::string_view kFallbackScene = "sunset";
constexpr double kCrossFadeMs = 520;
constexpr double kPlainFadeMs = 380;
constexpr double kPlainTopMs = 340;
constexpr double kPlainWindowLeft = 104;
constexpr double kPlainWindowRight = 16;
constexpr double kPlainCorner = 34;
constexpr double kPlainRows = 40;
constexpr double kPlainFirstRow = 200;

std::string one_decimal(double v) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.1f", v);
  return buffer;
}

NodeId scene_view(ui::Ui& ui) {
  const NodeId view = ui.image_view(std::nullopt);
  ui.set_smooth(view, false);
  ui.set_managed(view, false);
  return view;
}

bool shows_image(const ui::Ui& ui, NodeId view) {
  const node::Node* n = ui.node(view);
  const node::ImageViewData* data = n ? n->kind.get<node::ImageViewData>() : nullptr;
  return data && data->image.has_value();
}

std::optional<image::Image> image_of(const ui::Ui& ui, NodeId view) {
  const node::Node* n = ui.node(view);
  const node::ImageViewData* data = n ? n->kind.get<node::ImageViewData>() : nullptr;
  return data ? data->image : std::nullopt;
}

bool is_visible(const ui::Ui& ui, NodeId id) {
  const node::Node* n = ui.node(id);
  return n && n->visible;
}

double width_of(const ui::Ui& ui, NodeId id) {
  const node::Node* n = ui.node(id);
  return n ? n->width : 0;
}

double height_of(const ui::Ui& ui, NodeId id) {
  const node::Node* n = ui.node(id);
  return n ? n->height : 0;
}

void place_view(ui::Ui& ui, NodeId view, double x, double y, double w, double h) {
  ui.set_fit_width(view, w);
  ui.set_fit_height(view, h);
  ui.set_layout_position(view, x, y);
}

void set_opacity_if(ui::Ui& ui, NodeId id, double value) {
  const node::Node* n = ui.node(id);
  if (n && n->opacity != value) ui.set_opacity(id, value);
}

// Stops and frees the animation and the ones it drives.
void free_animation(ui::Ui& ui, std::optional<std::size_t>& slot) {
  if (!slot) return;
  std::vector<std::size_t> children;
  if (const anim::Animation* a = ui.animation(*slot)) children = a->children;
  ui.remove_animation(*slot);
  for (const std::size_t c : children) ui.remove_animation(c);
  slot.reset();
}

Target custom_target(std::function<void(ui::Ui&, double)> set, std::function<double(ui::Ui&)> get) {
  return Target::custom(std::make_shared<const std::function<void(ui::Ui&, double)>>(std::move(set)),
                        std::make_shared<const std::function<double(ui::Ui&)>>(std::move(get)));
}

// Shows the backdrop as it looks now (a fade still running included) as a
// picture over its layers, fading out over `ms` once played: what changed
// beneath shows through it, one blend a frame, while the layers hold still.
// The picture goes when the fade ends, and `ended` hears of it. None, and
// no picture, when the backdrop has no size. `hides_beneath`: the base
// covers the backdrop opaque now (see Backdrop::base_hides_beneath).
std::optional<std::size_t> fade_out_look(ui::Ui& ui, const Layers& l, std::optional<std::size_t>& slot, double ms,
                                         bool hides_beneath, std::function<void(ui::Ui&, std::size_t)> ended) {
  const double w = width_of(ui, l.root), h = height_of(ui, l.root);
  free_animation(ui, slot);
  if (!(w > 0)) {
    ui.set_image(l.fade, std::nullopt);
    if (is_visible(ui, l.fade)) ui.set_visible(l.fade, false);
    return std::nullopt;
  }
  // Taken from the window's last paint where it gave it, else painted.
  std::optional<image::Image> shot;
  if (std::optional<dori_canvas::gfx::Image> painted = ui::take_painted_picture(ui, l.root, hides_beneath)) {
    shot = image::Image::from_raster(std::move(*painted));
  } else {
    shot = ui.snapshot(l.root);
  }
  ui.set_image(l.fade, std::move(shot));
  place_view(ui, l.fade, 0, 0, w, h);
  ui.set_opacity(l.fade, 1);
  ui.set_visible(l.fade, true);
  const std::size_t index = ui.fade(l.fade, std::nullopt, 0, ms);
  slot = index;
  const NodeId fade = l.fade;
  ui.animation(index)->set_on_finished(anim::make_action([fade, index, ended = std::move(ended)](ui::Ui& u) {
    u.set_image(fade, std::nullopt);
    u.set_visible(fade, false);
    ended(u, index);
    u.remove_animation(index);  // the action runs from its own copy
  }));
  return index;
}

// How much of the plain surface shows: its opacity, and while a switch's
// picture of the look before it covers it, as much as that lets through.
double plain_shown(const ui::Ui& ui, const Layers& l, bool switching) {
  const node::Node* plain = ui.node(l.plain);
  const node::Node* fade = ui.node(l.fade);
  if (!plain) return 0;
  return plain->opacity * (switching && fade && fade->visible ? 1 - fade->opacity : 1.0);
}

bool every_pixel_opaque(const dori_canvas::gfx::Image& image) {
  if (!image) return false;
  if (cairo_image_surface_get_format(image.surface()) == CAIRO_FORMAT_RGB24) return true;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const std::uint8_t*>(image.pixels()) +
                                                             static_cast<std::ptrdiff_t>(y) * image.stride());
    if (!std::all_of(row, row + image.width(), [](std::uint32_t p) { return (p >> 24) == 0xFF; })) return false;
  }
  return true;
}

void mark_all_windows(ui::Ui& ui) {
  for (ui::Window& w : ui.windows()) w.full_repaint = true;
  ui.wake();
}

}  // namespace

std::shared_ptr<Backdrop> current(const ui::Ui& ui) { return ui.glass().current; }

std::shared_ptr<Backdrop> Backdrop::create(ui::Ui& ui) {
  auto self = std::make_shared<Backdrop>(Made{});
  Layers& l = self->layers_;
  l.base = scene_view(ui);
  l.layer1 = scene_view(ui);
  l.layer2 = scene_view(ui);
  l.layer3 = scene_view(ui);
  l.layer4 = scene_view(ui);
  l.layer4_copy = scene_view(ui);
  l.picture = ui.image_view(std::nullopt);
  ui.set_visible(l.picture, false);
  l.scrim = ui.region();
  ui.set_visible(l.scrim, false);
  l.plain = ui.create(node::Kind(), "Region", {"backdrop-plain"});
  ui.set_opacity(l.plain, 0);
  l.plain_edge = ui.svg_path("");
  ui.set_fill(l.plain_edge, std::nullopt);
  ui.set_stroke(l.plain_edge, css::Paint(color::Color{1, 1, 1, 0.13}));
  ui.set_style(l.plain_edge, "-fx-stroke-width: 1.0;");
  ui.set_opacity(l.plain_edge, 0);
  l.fade = scene_view(ui);
  ui.set_visible(l.fade, false);
  // A plain box over layers it does not manage: it gives no size of its
  // own and never moves them (the backdrop places them itself), and it
  // draws nothing that changes with time, so the window keeps what it shows
  // while a page above it changes.
  for (const NodeId layer : {l.picture, l.scrim, l.plain, l.plain_edge}) ui.set_managed(layer, false);
  l.root = ui.create(node::Kind::plain(node::KindTag::Pane), "Backdrop", {"backdrop"},
                     {l.base, l.layer1, l.layer2, l.layer3, l.layer4, l.layer4_copy, l.picture, l.scrim, l.plain,
                      l.plain_edge, l.fade});
  if (node::Node* root = ui.node(l.root)) root->mouse_transparent = true;
  ui.glass().root = l.root;
  ui.glass().current = self;

  const std::weak_ptr<Backdrop> weak = self;
  // An overlay's opacity reaches its layer only while the layer shows a
  // picture (see set_overlay_opacity).
  const auto overlay_opacity = [&weak](std::size_t overlay) {
    return custom_target(
        [weak, overlay](ui::Ui& u, double v) {
          if (const std::shared_ptr<Backdrop> b = weak.lock()) b->set_overlay_opacity(u, overlay, v);
        },
        [weak, overlay](ui::Ui&) {
          const std::shared_ptr<Backdrop> b = weak.lock();
          return b ? b->overlay_opacity_[overlay] : 1.0;
        });
  };
  auto blink = [&](std::size_t overlay, double half, double delay) {
    const Target opacity = overlay_opacity(overlay);
    std::vector<KeyFrame> frames(3);
    frames[0] = {0, {KeyValue{1.0, Interpolator::discrete(), opacity}}, {}};
    frames[1] = {half, {KeyValue{0.2, Interpolator::discrete(), opacity}}, {}};
    frames[2] = {2 * half, {KeyValue{1.0, Interpolator::discrete(), opacity}}, {}};
    const std::size_t index = ui.timeline(std::move(frames));
    ui.animation(index)->set_cycle_count(-1);
    ui.animation(index)->set_delay(delay);
    return index;
  };
  const Target streak = custom_target(
      [weak](ui::Ui& u, double v) {
        if (const std::shared_ptr<Backdrop> b = weak.lock()) {
          b->streak_ = v;
          b->place_streak(u);
        }
      },
      [weak](ui::Ui&) {
        const std::shared_ptr<Backdrop> b = weak.lock();
        return b ? b->streak_ : 0.0;
      });
  const Target streak_opacity = overlay_opacity(2);
  std::vector<KeyFrame> streak_frames{
      {0, {KeyValue{0.0, Interpolator::linear(), streak_opacity}, KeyValue{0.0, Interpolator::linear(), streak}}, {}},
      {7000, {KeyValue{0.0, Interpolator::linear(), streak_opacity}, KeyValue{0.0, Interpolator::linear(), streak}}, {}},
      {7200, {KeyValue{1.0, Interpolator::linear(), streak_opacity}}, {}},
      {8300, {KeyValue{0.0, Interpolator::ease_in(), streak_opacity}, KeyValue{1.0, Interpolator::linear(), streak}}, {}},
      {9000, {}, {}}};
  const std::size_t streak_anim = ui.timeline(std::move(streak_frames));
  ui.animation(streak_anim)->set_cycle_count(-1);
  const Target fall = custom_target(
      [weak](ui::Ui& u, double v) {
        if (const std::shared_ptr<Backdrop> b = weak.lock()) {
          b->fall_ = v;
          b->place_fall(u);
        }
      },
      [weak](ui::Ui&) {
        const std::shared_ptr<Backdrop> b = weak.lock();
        return b ? b->fall_ : 0.0;
      });
  std::vector<KeyFrame> fall_frames{{0, {KeyValue{0.0, Interpolator::linear(), fall}}, {}},
                                    {48000, {KeyValue{1.0, Interpolator::linear(), fall}}, {}}};
  const std::size_t fall_anim = ui.timeline(std::move(fall_frames));
  ui.animation(fall_anim)->set_cycle_count(-1);
  self->scene_anims_ = {blink(0, 1700, 0), blink(1, 2300, 1700), streak_anim, fall_anim};
  self->has_scene_anims_ = true;  // the render gate takes them when they play
  return self;
}

void Backdrop::add_tint_listener(std::function<void(ui::Ui&, const Tint&)> listener) {
  tint_listeners_.push_back(std::make_shared<const std::function<void(ui::Ui&, const Tint&)>>(std::move(listener)));
}

// ---- Showing ---------------------------------------------------------------

void Backdrop::show(ui::Ui& ui, std::string scene, std::optional<std::filesystem::path> picture, double blur,
                    double darkness, bool animate) {
  blur_ = blur;
  darkness_ = darkness;
  bool repeat = false;
  if (picture) {
    pending_picture_ = picture;
  } else if (!pending_picture_ && scene_ == scene) {
    repeat = true;
  } else {
    pending_picture_.reset();
  }
  set_animated(ui, animate);
  if (repeat && shows_image(ui, layers_.base)) return;
  scene_ = scene;
  if (picture) {
    start_picture_worker(ui, std::move(*picture));
  } else {
    start_scene_worker(ui, std::move(scene));
  }
}

void Backdrop::start_scene_worker(ui::Ui& ui, std::string scene) {
  ++workers_;
  // Painting the scene waits for the cores a frame leaves: it starts beside
  // the window's first frames.
  (void)dori::thread::spawn_behind(
      "dori-backdrop", [wake = ui.waker(), scene = std::move(scene), posted = scenes_posted_]() mutable {
        PreparedScene prepared = prepare_scene(std::move(scene));
        wake.post(app::Task{[prepared = std::move(prepared)](ui::Ui& u) mutable {
                              if (const std::shared_ptr<Backdrop> b = current(u)) b->scene_arrived(u, std::move(prepared));
                            },
                            "dori_ui::glass::backdrop::Backdrop::show::scene"});
        ++*posted;
      });
}

namespace {

// The device pixels the own picture is kept at: the window's at the largest
// a display lets it grow (so a window made as large as its display needs no
// second read), and never less than the scene's surface.
dori_canvas::codec::Size picture_cover(const ui::Ui& ui, NodeId root) {
  const double scale = ui.window_scale(root);
  double w = std::max<double>(width_of(ui, root), pixel_scenes::kSceneWidth) * scale;
  double h = std::max<double>(height_of(ui, root), pixel_scenes::kSceneHeight) * scale;
  for (const app::DisplayInfo& display : ui.displays()) {
    w = std::max(w, display.width * display.scale);
    h = std::max(h, display.height * display.scale);
  }
  const auto side = [](double v) {
    return static_cast<std::uint32_t>(std::clamp(std::ceil(v), 1.0, double{dori_canvas::codec::kMaxSide}));
  };
  return {side(w), side(h)};
}

}  // namespace

void Backdrop::start_picture_worker(ui::Ui& ui, std::filesystem::path path) {
  ++workers_;
  start_load_picture(ui.waker(), std::move(path), picture_cover(ui, layers_.root), [](ui::Ui& u, LoadedPicture loaded) {
    if (const std::shared_ptr<Backdrop> b = current(u)) b->picture_arrived(u, std::move(loaded));
  });
}

void Backdrop::scene_arrived(ui::Ui& ui, PreparedScene prepared) {
  if (prepared.scene != scene_ || pending_picture_) return;  // a newer request replaced it
  apply_scene(ui, std::move(prepared));
}

void Backdrop::apply_scene(ui::Ui& ui, PreparedScene prepared) {
  cross_fade(ui);
  if (is_visible(ui, layers_.picture)) ui.set_visible(layers_.picture, false);
  ui.set_image(layers_.picture, std::nullopt);
  ui.set_effect(layers_.picture, nullptr);
  if (is_visible(ui, layers_.scrim)) ui.set_visible(layers_.scrim, false);
  if (prepared.base && prepared.base_opaque) opaque_base_ = prepared.base->id();
  ui.set_image(layers_.base, std::move(prepared.base), prepared.base_side);
  source_w_ = pixel_scenes::kSceneWidth;
  source_h_ = pixel_scenes::kSceneHeight;
  const std::array<NodeId, 4> overlays{layers_.layer1, layers_.layer2, layers_.layer3, layers_.layer4};
  for (std::size_t i = 0; i < overlays.size(); ++i) {
    CroppedLayer& o = prepared.overlays[i];
    boxes_[i] = CroppedLayer{o.x, o.y, o.width, o.height, std::nullopt};
    ui.set_image(overlays[i], std::move(o.picture));
    if (i < overlay_opacity_.size()) set_overlay_opacity(ui, i, overlay_opacity_[i]);
  }
  ui.set_image(layers_.layer4_copy, image_of(ui, layers_.layer4));
  sample_ = prepared.sample ? std::move(prepared.sample) : std::make_shared<const std::vector<std::uint32_t>>();
  const Tint tint = average_tint(*sample_);
  sample_w_ = 640;
  sample_h_ = 400;
  tint_ = Tint{0, 0, 0, 0};  // so that the listeners always hear of a new scene
  show_new_content(ui, tint);
}

void Backdrop::picture_arrived(ui::Ui& ui, LoadedPicture loaded) {
  if (!pending_picture_ || pending_picture_->lexically_normal() != loaded.path.lexically_normal()) return;
  pending_picture_.reset();
  cross_fade(ui);
  if (!loaded.image || !(loaded.image->width() > 0) || loaded.image->frames().empty() || loaded.sample.pixels.empty()) {
    show(ui, std::string(kFallbackScene), std::nullopt, blur_, darkness_, true);
    return;
  }
  for (const NodeId view : {layers_.base, layers_.layer1, layers_.layer2, layers_.layer3, layers_.layer4,
                            layers_.layer4_copy}) {
    ui.set_image(view, std::nullopt);
  }
  const double width = loaded.image->width(), height = loaded.image->height();
  ui.set_image(layers_.picture, std::move(loaded.image));
  ui.set_visible(layers_.picture, true);
  ui.set_effect(layers_.picture, blur_ > 0.01
                                     ? std::make_shared<const css::Effect>(css::Effect{css::GaussianBlur{40 * blur_}})
                                     : nullptr);
  char alpha[32];
  std::snprintf(alpha, sizeof alpha, "%.3f", 0.8 * darkness_);
  ui.set_style(layers_.scrim, std::string("-fx-background-color: rgba(0,0,0,") + alpha + ")");
  ui.set_visible(layers_.scrim, darkness_ > 0.01);
  Sample sample = std::move(loaded.sample);
  darken(sample, darkness_);
  const Tint tint = average_tint(sample.pixels);
  source_w_ = width;
  source_h_ = height;
  sample_ = std::make_shared<const std::vector<std::uint32_t>>(std::move(sample.pixels));
  sample_w_ = sample.width;
  sample_h_ = sample.height;
  show_new_content(ui, tint);
}

void Backdrop::show_new_content(ui::Ui& ui, const Tint& tint) {
  // The listeners last: whatever they do, the backdrop is whole by then.
  const bool changed = store_tint(tint);
  refrost(ui);
  layout_layers(ui);
  if (changed) tell_tint_listeners(ui);
}

void Backdrop::cross_fade(ui::Ui& ui) {
  const bool old_content = shows_image(ui, layers_.base) || is_visible(ui, layers_.picture);
  if (!old_content) return;
  free_animation(ui, plain_fade_anim_);
  const std::weak_ptr<Backdrop> weak = weak_from_this();
  const std::optional<std::size_t> index =
      fade_out_look(ui, layers_, fade_anim_, kCrossFadeMs, false, [weak](ui::Ui&, std::size_t done) {
        const std::shared_ptr<Backdrop> b = weak.lock();
        if (b && b->fade_anim_ == done) b->fade_anim_.reset();
      });
  if (index) ui.play(*index);
}

bool Backdrop::store_tint(const Tint& tint) {
  const Tint next{tint.r, tint.g, tint.b, 1.0};
  if (tint_ == next) return false;
  tint_ = next;
  return true;
}

void Backdrop::tell_tint_listeners(ui::Ui& ui) {
  const std::vector<TintListener> listeners = tint_listeners_;
  const Tint tint = tint_;
  for (const TintListener& listener : listeners) (*listener)(ui, tint);
}

void Backdrop::refrost(ui::Ui& ui) {
  if (!sample_ || sample_->empty()) return;
  const std::vector<std::uint32_t> pixels = frost_pixels(*sample_, sample_w_, sample_h_, tint_, shade_);
  frosted_ = image::Image::from_argb(static_cast<std::uint32_t>(sample_w_), static_cast<std::uint32_t>(sample_h_),
                                     pixels);
  publish_glass(ui);
}

void Backdrop::set_shade(ui::Ui& ui, double shade) {
  shade_ = std::clamp(shade, 0.15, 0.85);
  make_plain_picture();
  refrost(ui);
  publish_glass(ui);
}

// Plain mode's glass, made as it turns on (some 0.7 MB, a fill of rows):
// the scene's glass does without it.
void Backdrop::make_plain_picture() {
  if (plain_mode_) {
    plain_image_ = plain_gradient(shade_);
  } else {
    plain_image_.reset();
  }
}

ui::GlassTransform Backdrop::glass_transform(const ui::Ui& ui) const {
  if (plain_mode_) {
    const double scale = std::max(height_of(ui, layers_.root), 1.0) / kPlainRows;
    return {scale, 0, -kPlainFirstRow * scale, 1.0};
  }
  return {scale_, offset_x_, offset_y_, source_w_ != 0 ? static_cast<double>(sample_w_) / source_w_ : 1.0};
}

void Backdrop::publish_glass(ui::Ui& ui) {
  ui::GlassSource& glass = ui.glass();
  glass.image = plain_mode_ ? plain_image_ : frosted_;
  glass.transform = glass_transform(ui);
  ++glass.version;
  ui.request_paint(layers_.root);
  mark_all_windows(ui);
}

// ---- Layout ----------------------------------------------------------------

void Backdrop::layout_layers(ui::Ui& ui) {
  const double w = width_of(ui, layers_.root), h = height_of(ui, layers_.root);
  if (const node::Node* root = ui.node(layers_.root); root && root->clip) ui.set_size(*root->clip, w, h);
  if (!(w > 0) || !(h > 0)) return;
  scale_ = std::max(w / source_w_, h / source_h_);
  offset_x_ = (w - source_w_ * scale_) / 2;
  offset_y_ = (h - source_h_ * scale_) / 2;
  place_view(ui, layers_.base, offset_x_, offset_y_, source_w_ * scale_, source_h_ * scale_);
  place_view(ui, layers_.picture, offset_x_, offset_y_, source_w_ * scale_, source_h_ * scale_);
  const std::array<NodeId, 4> overlays{layers_.layer1, layers_.layer2, layers_.layer3, layers_.layer4};
  for (std::size_t i = 0; i < overlays.size(); ++i) {
    const CroppedLayer& b = boxes_[i];
    place_view(ui, overlays[i], b.x * scale_ + offset_x_, b.y * scale_ + offset_y_, b.width * scale_,
               b.height * scale_);
  }
  place_view(ui, layers_.layer4_copy, boxes_[3].x * scale_ + offset_x_, boxes_[3].y * scale_ + offset_y_,
             boxes_[3].width * scale_, boxes_[3].height * scale_);
  for (const NodeId region : {layers_.scrim, layers_.plain}) {
    ui.resize(region, w, h);
    ui.set_layout_position(region, 0, 0);
  }
  apply_plain_top(ui);
  place_streak(ui);
  place_fall(ui);
  publish_glass(ui);
}

void Backdrop::place_streak(ui::Ui& ui) {
  if (!shows_image(ui, layers_.layer3)) return;
  const CroppedLayer& b = boxes_[2];
  ui.set_layout_position(layers_.layer3, (b.x + 220 * streak_) * scale_ + offset_x_,
                         (b.y + 110 * streak_) * scale_ + offset_y_);
}

void Backdrop::place_fall(ui::Ui& ui) {
  if (!shows_image(ui, layers_.layer4)) return;
  const CroppedLayer& b = boxes_[3];
  const double x = b.x * scale_ + offset_x_, y = b.y * scale_ + offset_y_, m = source_h_ * scale_;
  // On whole device pixels: a step of the fall that moves the layer less
  // than one (most steps: the layer falls a scene's height in 48 s) moves
  // nothing and repaints nothing, and the pixels are never resampled
  // between two places.
  // The copy keeps one whole height above, so the two move together.
  const double k = ui.window_scale(layers_.root);
  const auto whole = [k](double v) { return k > 0 ? std::floor(v * k + 0.5) / k : v; };
  const double top = whole(y + fall_ * m);
  ui.set_layout_position(layers_.layer4, x, top);
  ui.set_layout_position(layers_.layer4_copy, x, top - whole(m));
}

// ---- Animations --------------------------------------------------------------

void Backdrop::set_animated(ui::Ui& ui, bool animate) {
  animated_ = animate;
  if (has_scene_anims_) {
    for (const std::size_t a : scene_anims_) {
      anim::Animation* record = ui.animation(a);
      if (!record) continue;
      if (animate) {
        // A covered scene plays once it shows.
        if (scene_held_) continue;
        if (record->state != anim::State::Running) ui.play(a);
        render_gate::register_animation(ui, a);
      } else {
        ui.stop_animation(a);
        ui.reset_animation(a);
      }
    }
  }
  if (animate) return;
  set_overlay_opacity(ui, 0, 1.0);
  set_overlay_opacity(ui, 1, 1.0);
  set_overlay_opacity(ui, 2, 0.0);
}

bool Backdrop::scene_covered(const ui::Ui& ui) const {
  const node::Node* plain = ui.node(layers_.plain);
  return plain_mode_ && plain && plain->opacity >= 1 && plain_top_ < 1;
}

void Backdrop::follow_cover(ui::Ui& ui) {
  const bool covered = scene_covered(ui);
  if (covered == scene_held_) return;
  scene_held_ = covered;
  if (!has_scene_anims_ || !animated_) return;
  for (const std::size_t a : scene_anims_) {
    const anim::Animation* record = ui.animation(a);
    if (!record) continue;
    if (covered) {
      // Held here, not by the gate: it neither plays them again when it
      // opens nor holds them while they are held here.
      if (record->state == anim::State::Running) ui.pause_animation(a);
      render_gate::forget(a);
    } else {
      if (record->state != anim::State::Running) ui.play(a);
      render_gate::register_animation(ui, a);
    }
  }
}

void Backdrop::set_overlay_opacity(ui::Ui& ui, std::size_t overlay, double value) {
  overlay_opacity_[overlay] = value;
  // A layer without a picture draws nothing at any opacity: writing it
  // would only repaint all it covers (a whole window for a scene that has
  // no shooting star) at every step of its animation.
  const std::array<NodeId, 3> layers{layers_.layer1, layers_.layer2, layers_.layer3};
  if (shows_image(ui, layers[overlay])) set_opacity_if(ui, layers[overlay], value);
}

// ---- Plain mode ----------------------------------------------------------------

void Backdrop::set_plain(ui::Ui& ui, bool on) {
  if (on == plain_mode_) return;
  const std::optional<image::Image> leaving = plain_mode_ ? plain_image_ : frosted_;
  const ui::GlassTransform leaving_transform = glass_transform(ui);
  plain_mode_ = on;
  follow_cover(ui);
  make_plain_picture();
  const dori::clock::SteadyTime now = dori::clock::steady_now();
  plain_switched_at_ = now;
  mark_all_windows(ui);
  const std::weak_ptr<Backdrop> weak = weak_from_this();
  if (leaving) {
    ui.glass().previous = ui::PreviousGlass{*leaving, leaving_transform, 1.0, now};
    const Target alpha = custom_target(
        [](ui::Ui& u, double v) {
          if (u.glass().previous) u.glass().previous->alpha = v;
          // Every frost made before the switch mixes the two; the backdrop's
          // own layers hold still under the picture fading over them.
          for (ui::Window& w : u.windows()) w.full_repaint = true;
        },
        [](ui::Ui& u) { return u.glass().previous ? u.glass().previous->alpha : 0.0; });
    free_animation(ui, previous_fade_anim_);
    const std::size_t index =
        ui.timeline({KeyFrame{kPlainFadeMs, {KeyValue{0.0, Interpolator::ease_both(), alpha}}, {}}});
    previous_fade_anim_ = index;
    ui.animation(index)->set_on_finished(anim::make_action([weak, index](ui::Ui& u) {
      u.glass().previous.reset();
      const std::shared_ptr<Backdrop> b = weak.lock();
      if (b && b->previous_fade_anim_ == index) b->previous_fade_anim_.reset();
      u.remove_animation(index);
    }));
  }
  publish_glass(ui);
  // The picture of the look left comes from the paint of this frame.
  ui::want_painted_picture(ui, layers_.root, base_hides_beneath(ui));
  // The layers change once the frame that opens the page (and builds it)
  // is on screen: that frame shows them as they are, and the picture of
  // the look they leave is made in a frame of its own.
  if (std::exchange(layers_pending_, true)) return;
  anim::after_painted(ui, [weak](ui::Ui& u) {
    if (const std::shared_ptr<Backdrop> b = weak.lock()) b->show_plain_layers(u);
  });
}

// Whether the base, drawn first, covers the whole backdrop with opaque
// pixels: the backdrop and the base each whole and unfaded, the base's
// picture opaque in every pixel and reaching over the backdrop's box.
bool Backdrop::base_hides_beneath(ui::Ui& ui) {
  const node::Node* root = ui.node(layers_.root);
  const node::Node* base = ui.node(layers_.base);
  if (!root || !base || !base->visible || base->computed->visibility_hidden || root->computed->effect ||
      base->computed->effect ||
      root->computed->opacity.value_or(root->opacity) != 1 || base->computed->opacity.value_or(base->opacity) != 1) {
    return false;
  }
  const node::ImageViewData* data = base->kind.get<node::ImageViewData>();
  if (!data || !data->image || data->image->frames().size() != 1) return false;
  const dori_canvas::gfx::Matrix m = ui.local_transform(layers_.base);
  const double w = data->fit_width > 0 ? data->fit_width : data->image->width();
  const double h = data->fit_height > 0 ? data->fit_height : data->image->height();
  if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0 || m.x0 > 0 || m.y0 > 0 || m.x0 + w < root->width ||
      m.y0 + h < root->height) {
    return false;
  }
  if (opaque_base_ != data->image->id()) {
    if (!every_pixel_opaque(data->image->frames().front().image)) return false;
    opaque_base_ = data->image->id();
  }
  return true;
}

void Backdrop::show_plain_layers(ui::Ui& ui) {
  layers_pending_ = false;
  const std::weak_ptr<Backdrop> weak = weak_from_this();
  // The frosts' mix of the glass left starts with the layers' own.
  if (const anim::Animation* mix = previous_fade_anim_ ? ui.animation(*previous_fade_anim_) : nullptr;
      mix && mix->state != anim::State::Running) {
    ui.play(*previous_fade_anim_);
  }
  const double to = plain_mode_ ? 1.0 : 0.0;
  const node::Node* plain = ui.node(layers_.plain);
  if (plain && plain->opacity == to) {
    // Switched there and back before it showed: no look was left.
    ui::let_go_of_painted_picture(ui, layers_.root);
    return;
  }
  // The surface takes its end state at once, under a picture of the
  // backdrop as it looks now that fades out: each frame of the switch is
  // the two still pictures mixed, not the layers painted again.
  free_animation(ui, fade_anim_);
  const std::optional<std::size_t> fade =
      fade_out_look(ui, layers_, plain_fade_anim_, kPlainFadeMs, base_hides_beneath(ui), [weak](ui::Ui&, std::size_t done) {
        const std::shared_ptr<Backdrop> b = weak.lock();
        if (b && b->plain_fade_anim_ == done) b->plain_fade_anim_.reset();
      });
  set_opacity_if(ui, layers_.plain, to);
  set_opacity_if(ui, layers_.plain_edge, to);
  if (fade) ui.play(*fade);
  mark_all_windows(ui);
  follow_cover(ui);
}

void Backdrop::set_plain_top(ui::Ui& ui, double top) {
  free_animation(ui, plain_top_anim_);
  top = std::max(top, 0.0);
  if (top == plain_top_) return;
  if (plain_mode_ && plain_shown(ui, layers_, plain_fade_anim_.has_value()) >= 0.05 && ui.window_of(layers_.root)) {
    const std::weak_ptr<Backdrop> weak = weak_from_this();
    const Target target = custom_target(
        [weak](ui::Ui& u, double v) {
          if (const std::shared_ptr<Backdrop> b = weak.lock()) b->set_plain_top_now(u, v);
        },
        [weak](ui::Ui&) {
          const std::shared_ptr<Backdrop> b = weak.lock();
          return b ? b->plain_top_ : 0.0;
        });
    const std::size_t index = ui.timeline(
        {KeyFrame{kPlainTopMs, {KeyValue{top, Interpolator::spline_of(0.2, 0.8, 0.25, 1.0), target}}, {}}});
    plain_top_anim_ = index;
    anim::after_first_frame(ui, [weak, index](ui::Ui& u) {
      const std::shared_ptr<Backdrop> b = weak.lock();
      if (b && b->plain_top_anim_ == index) u.play(index);
    });
    mark_all_windows(ui);
    return;
  }
  set_plain_top_now(ui, top);
}

void Backdrop::set_plain_top_now(ui::Ui& ui, double top) {
  plain_top_ = top;
  apply_plain_top(ui);
  follow_cover(ui);
}

void Backdrop::apply_plain_top(ui::Ui& ui) {
  const double w = width_of(ui, layers_.root), h = height_of(ui, layers_.root);
  const double t = plain_top_;
  if (!(w > 0) || !(h > 0) || t < 1) {
    ui.set_style(layers_.plain, "");
    if (is_visible(ui, layers_.plain_edge)) ui.set_visible(layers_.plain_edge, false);
    return;
  }
  const double r = std::min(t, kPlainCorner);
  const double left = kPlainWindowLeft, right = w - kPlainWindowRight;
  // Down the left side of the window, round its two lower corners, up the right side.
  const std::string outline = " V " + one_decimal(t - r) + " A " + one_decimal(r) + " " + one_decimal(r) + " 0 0 0 " +
                              one_decimal(left + r) + " " + one_decimal(t) + " H " + one_decimal(right - r) + " A " +
                              one_decimal(r) + " " + one_decimal(r) + " 0 0 0 " + one_decimal(right) + " " +
                              one_decimal(t - r) + " V 0";
  const std::string window = "M " + one_decimal(left) + " 0" + outline;
  const std::string surface =
      "M 0 0 H " + one_decimal(left) + outline + " H " + one_decimal(w) + " V " + one_decimal(h) + " H 0 Z";
  ui.set_style(layers_.plain, "-fx-scale-shape: false; -fx-position-shape: false; -fx-shape: \"" + surface + "\";");
  if (node::Node* edge = ui.node(layers_.plain_edge)) {
    if (node::Shape* shape = edge->kind.get<node::Shape>()) {
      if (auto* svg = std::get_if<node::SvgPath>(&shape->geometry); svg && (!svg->path || *svg->path != window)) {
        svg->path = std::make_shared<const std::string>(window);
        ui.request_layout(layers_.plain_edge);
      }
    }
  }
  ui.set_visible(layers_.plain_edge, true);
}

// ---- Glass in an image view -------------------------------------------------------

void show_glass_in_view(ui::Ui& ui, NodeId anchor, NodeId view) {
  if (!glass_under(ui, anchor)) {
    if (is_visible(ui, view)) ui.set_visible(view, false);
    return;
  }
  // The part shown is read as the view is painted, where the anchor stands
  // then: a layout run while an entrance still holds the anchor elsewhere
  // would line it up with a place it leaves.
  const std::shared_ptr<GlassView> onto = ui.data_of<GlassView>(view);
  if (!onto || onto->anchor != anchor) {
    ui.set_image(view, std::nullopt);
    ui.set_viewport(view, std::nullopt);
    ui.set_data(view, std::make_shared<GlassView>(GlassView{anchor}));
    ui.request_paint(view);
  }
  if (!is_visible(ui, view)) ui.set_visible(view, true);
}

}  // namespace dori_ui::glass::backdrop

namespace dori_ui::glass {

std::optional<ui::GlassRect> glass_under(const ui::Ui& ui, node::NodeId anchor) {
  const std::shared_ptr<backdrop::Backdrop> b = backdrop::current(ui);
  const ui::GlassSource& glass = ui.glass();
  const node::Node* n = ui.node(anchor);
  if (!b || !glass.image || !n || !(n->width > 0) || !ui.window_of(anchor)) return std::nullopt;
  const ui::Bounds at = ui.bounds_in_window(anchor);
  const ui::Bounds root = ui.bounds_in_window(b->root());
  return ui::glass_rect(glass.transform, at.x - root.x, at.y - root.y, at.width, at.height);
}

}  // namespace dori_ui::glass

namespace dori_ui::ui {

GlassRect glass_rect(const GlassTransform& t, double x, double y, double w, double h) {
  const double k = t.factor / t.scale;
  return {(x - t.offset_x) * k, (y - t.offset_y) * k, std::max(w * k, 1.0), std::max(h * k, 1.0)};
}

}  // namespace dori_ui::ui
