#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dori/clock.hpp"
#include "dori/ui/app/mailbox.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/node/node_id.hpp"
#include "dori/ui/ui/glass_source.hpp"

namespace dori_ui::glass::backdrop {

// A box blur of 19 pixels along every line of 0xAARRGGBB pixels, written
// opaque into `dst` (the same layout as `src`). Lines start `line_step`
// pixels apart and neighbours on a line are `pixel_step` apart; positions
// outside a line count as its first or last pixel. Does nothing when a
// line is empty or the buffers are too small for the layout.
void box_blur_pass(std::span<const std::uint32_t> src, std::span<std::uint32_t> dst, std::size_t lines,
                   std::size_t length, std::size_t line_step, std::size_t pixel_step);

// An overlay of a pixel scene cut down to the box of its visible pixels:
// the box's place and size on the 1280 x 800 surface and its picture.
struct CroppedLayer {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 1;
  std::int32_t height = 1;
  std::optional<image::Image> picture;
};

// The smallest box holding every pixel of the overlay whose alpha is not 0,
// and a picture of it; (0, 0, 1, 1) without a picture when no pixel shows
// or the buffer is not a whole surface. Usable on any thread.
CroppedLayer crop_layer(std::span<const std::uint32_t> overlay);

// The side of the squares of like pixels a 1280 x 800 picture of a scene is
// made of (its cells): the largest of 8, 4 and 2 for which every pixel is
// the one at the corner of its square (the corners lying on multiples of
// it), else 1. Usable on any thread.
std::int32_t block_side(std::span<const std::uint32_t> picture);
// The picture with one pixel for each `block` x `block` square: the one at
// its corner; (1280 / block) x (800 / block) pixels. Empty for a buffer that
// is not a whole surface.
std::vector<std::uint32_t> one_pixel_a_block(std::span<const std::uint32_t> picture, std::int32_t block);

// ---- The glass picture's pixels (any thread) ------------------------------

// A colour with components from 0 to 1.
struct Tint {
  double r = 0, g = 0, b = 0, a = 1.0;
  friend bool operator==(const Tint&, const Tint&) = default;
};

// The very dark colour of the pixels' hue: the mean colour's hue with its
// saturation raised by a tenth (at most 0.75) at value 0.1; a grey mean
// (or no pixels) gives (0.1, 0.1, 0.1).
Tint average_tint(std::span<const std::uint32_t> pixels);

// The frosted copy of a w x h sample: three box blurs of 19 pixels each
// way, the colours a half further from their grey, then `shade` of the
// tint mixed in. Opaque 0xAARRGGBB pixels; empty for an empty sample.
std::vector<std::uint32_t> frost_pixels(std::span<const std::uint32_t> sample, std::size_t w, std::size_t h,
                                        const Tint& tint, double shade);

// The plain surface's glass: 400 x 440 opaque pixels, rows 0 to 200 in the
// top colour, a blend down to row 239, the bottom colour below; both
// colours darker as `shade` grows.
inline constexpr std::uint32_t kPlainWidth = 400;
inline constexpr std::uint32_t kPlainHeight = 440;
std::vector<std::uint32_t> plain_gradient_pixels(double shade);
std::optional<image::Image> plain_gradient(double shade);

// The 1280 x 800 base averaged over 2 x 2 blocks: 640 x 400 opaque pixels.
std::vector<std::uint32_t> half_sample(std::span<const std::uint32_t> base);

// The sample of a picture: its first frame drawn 640 wide (the height
// keeping its shape, at least 1) with linear filtering, halved first while
// it is more than twice as wide; each colour then darkened as the scrim
// of `darkness` darkens it. Opaque black when it cannot be drawn.
struct Sample {
  std::vector<std::uint32_t> pixels;
  std::size_t width = 0;
  std::size_t height = 0;
};
std::size_t picture_sample_height(double width, double height);
// The drawing, undarkened; slow for a large picture, for a worker.
Sample picture_sample(const image::Image& picture);
// Darkens the sample as the scrim of `darkness` does.
void darken(Sample& sample, double darkness);

// The smallest size of a width x height picture (its shape kept) that
// covers `cover`; the picture's own size when that is no larger.
dori_canvas::codec::Size covering_size(double width, double height, dori_canvas::codec::Size cover);
// The picture at its covering size: its first frame drawn as the sample is
// (the picture itself when it is no larger); for a worker.
std::optional<image::Image> kept_picture(const image::Image& picture, dori_canvas::codec::Size cover);

// ---- The backdrop ----------------------------------------------------------

// The pixels of a sample, shared by every copy of a prepared scene.
using SharedPixels = std::shared_ptr<const std::vector<std::uint32_t>>;

// A scene painted by a worker, ready for the UI thread.
struct PreparedScene {
  std::string scene;
  SharedPixels sample;  // 640 x 400
  // The 1280 x 800 base kept a pixel to each of its `base_side` x
  // `base_side` squares of like pixels (a view draws it as the whole one).
  std::optional<image::Image> base;
  std::int32_t base_side = 1;
  // Every pixel of the base opaque, as the worker found it: the UI thread
  // need not read the base's million pixels to learn it at a page change.
  bool base_opaque = false;
  std::array<CroppedLayer, 4> overlays;
};

// Paints the scene and prepares its pictures; slow, for a worker.
PreparedScene prepare_scene(std::string scene);

// A picture file as the worker read it: none when it could not be read or
// decoded, with its undarkened sample when it has a frame.
struct LoadedPicture {
  std::filesystem::path path;
  std::optional<image::Image> image;
  Sample sample;
};

// What a backdrop does with its loaded picture, on the UI thread.
using PictureCallback = std::function<void(ui::Ui&, LoadedPicture)>;

// What the own picture may be: up to an 8K screen's pixels, in any shape
// within the codec's sides; a larger one is refused by its header.
inline constexpr dori_canvas::codec::Bound kPictureBound{dori_canvas::codec::kMaxSide, dori_canvas::codec::kMaxSide,
                                                         1, std::uint64_t{7680} * 4320};

// The body of the picture's worker thread: reads the file and decodes it
// within kPictureBound, keeps it at the size that covers `cover` (the
// window's device pixels), draws its sample and posts one task with the
// result, named as the callback; a refused post is dropped.
void load_picture(const app::Wake& wake, const std::filesystem::path& path, dori_canvas::codec::Size cover,
                  PictureCallback apply);
// Runs load_picture on a new thread "dori-backdrop"; false when it could not
// start.
bool start_load_picture(app::Wake wake, std::filesystem::path path, dori_canvas::codec::Size cover,
                        PictureCallback apply);

using TintListener = std::shared_ptr<const std::function<void(ui::Ui&, const Tint&)>>;

// The nodes of the backdrop, painted in this order under `root`.
struct Layers {
  node::NodeId root;
  node::NodeId base, layer1, layer2, layer3, layer4, layer4_copy;
  node::NodeId picture, scrim, plain, plain_edge, fade;
};

// What lies behind every page of the main window: an animated pixel scene,
// the player's own picture, or (on every page but Home) a plain dark
// surface with a window at the top through which the scene still shows;
// and the glass that panels paint from. UI thread only; slow work runs on
// one worker per request, whose result is taken only while it is still
// the one asked for.
class Backdrop : public std::enable_shared_from_this<Backdrop> {
  // Only create makes one.
  struct Made {};

 public:
  explicit Backdrop(Made) {}
  // The nodes, the plain glass at shade 0.45, the glass root of the Ui and
  // the scene animations (the render gate holds them once they play, and so
  // does the backdrop while the plain surface hides the whole scene). The
  // Ui keeps a handle as its current backdrop.
  static std::shared_ptr<Backdrop> create(ui::Ui& ui);

  // Shows the scene, or the picture (a picture that cannot be shown is
  // replaced by "sunset"); returns at once, the worker's result shows it.
  void show(ui::Ui& ui, std::string scene, std::optional<std::filesystem::path> picture, double blur,
            double darkness, bool animate);
  void set_animated(ui::Ui& ui, bool animate);
  void set_plain(ui::Ui& ui, bool on);
  void set_plain_top(ui::Ui& ui, double top);
  // 0.15 to 0.85: how strongly the glass is tinted and the plain surface darkened.
  void set_shade(ui::Ui& ui, double shade);
  void add_tint_listener(std::function<void(ui::Ui&, const Tint&)> listener);

  // The steps of a result's arrival; callers that need a scene at once
  // store its id with note_scene and apply it themselves.
  void note_scene(std::string scene) { scene_ = std::move(scene); }
  void apply_scene(ui::Ui& ui, PreparedScene prepared);
  void scene_arrived(ui::Ui& ui, PreparedScene prepared);
  void picture_arrived(ui::Ui& ui, LoadedPicture loaded);
  // Places the layers for the root's size; the shell calls it on resizes.
  void layout_layers(ui::Ui& ui);

  const Layers& layers() const { return layers_; }
  node::NodeId root() const { return layers_.root; }
  const Tint& tint() const { return tint_; }
  bool plain_mode() const { return plain_mode_; }
  double shade() const { return shade_; }
  double blur() const { return blur_; }
  double darkness() const { return darkness_; }
  double plain_top() const { return plain_top_; }
  const std::string& scene() const { return scene_; }
  // Whether the scene animations are on (they hold while the scene is
  // covered all the same).
  bool animated() const { return animated_; }
  const std::optional<std::filesystem::path>& pending_picture() const { return pending_picture_; }
  std::size_t sample_width() const { return sample_w_; }
  std::size_t sample_height() const { return sample_h_; }
  const std::optional<image::Image>& frosted() const { return frosted_; }
  double streak() const { return streak_; }
  double fall() const { return fall_; }
  // How many workers the backdrop started.
  std::size_t workers_started() const { return workers_; }
  // How many scene workers have handed their scene to the UI thread's
  // mailbox (it shows when the loop runs the task).
  std::size_t scenes_posted() const { return scenes_posted_->load(); }
  // The glass transform of the mode shown now.
  ui::GlassTransform glass_transform(const ui::Ui& ui) const;
  const std::array<std::size_t, 4>& scene_animations() const { return scene_anims_; }
  // Whether the plain surface hides the whole scene now: on and shown
  // whole, with no window at its top (its animations then hold).
  bool scene_covered(const ui::Ui& ui) const;

 private:
  void start_scene_worker(ui::Ui& ui, std::string scene);
  void start_picture_worker(ui::Ui& ui, std::filesystem::path path);
  void cross_fade(ui::Ui& ui);
  // The plain layers in the mode's end state under a fading picture of the
  // look they leave.
  void show_plain_layers(ui::Ui& ui);
  bool base_hides_beneath(ui::Ui& ui);
  // The tint (false when it is the one held), then the frost and the
  // layers, then the tint listeners when it changed.
  bool store_tint(const Tint& tint);
  void tell_tint_listeners(ui::Ui& ui);
  void show_new_content(ui::Ui& ui, const Tint& tint);
  void refrost(ui::Ui& ui);
  void make_plain_picture();
  void publish_glass(ui::Ui& ui);
  void apply_plain_top(ui::Ui& ui);
  void place_streak(ui::Ui& ui);
  void place_fall(ui::Ui& ui);
  // The opacity of overlay 0 to 2 (layer 1 to 3) as its animation gives
  // it, kept, and given to the layer while the layer shows a picture.
  void set_overlay_opacity(ui::Ui& ui, std::size_t overlay, double value);
  void set_plain_top_now(ui::Ui& ui, double top);
  // Holds the scene animations while the scene is covered and plays them
  // again (where they are on) once it shows.
  void follow_cover(ui::Ui& ui);

  Layers layers_;
  std::optional<std::size_t> plain_top_anim_;
  std::optional<std::size_t> plain_fade_anim_;
  std::optional<std::size_t> previous_fade_anim_;
  std::optional<std::size_t> fade_anim_;
  std::string scene_;
  SharedPixels sample_;
  std::size_t sample_w_ = 0;
  std::size_t sample_h_ = 0;
  std::vector<TintListener> tint_listeners_;
  std::optional<std::filesystem::path> pending_picture_;
  std::optional<dori::clock::SteadyTime> plain_switched_at_;
  double shade_ = 0.45;
  double blur_ = 0.3;
  double darkness_ = 0.35;
  std::optional<image::Image> frosted_;
  std::optional<image::Image> plain_image_;
  double plain_top_ = 0;
  double scale_ = 1.0;
  double offset_x_ = 0;
  double offset_y_ = 0;
  double source_w_ = 1280;
  double source_h_ = 800;
  std::array<CroppedLayer, 4> boxes_{};
  Tint tint_{24.0 / 255, 10.0 / 255, 16.0 / 255, 1.0};
  bool plain_mode_ = false;
  // The plain layers wait for the frame that asked for the mode to show.
  bool layers_pending_ = false;
  // The base picture last found opaque in every pixel (its id), if any.
  std::uint64_t opaque_base_ = 0;
  double streak_ = 0;
  double fall_ = 0;
  std::array<double, 3> overlay_opacity_{1, 1, 1};
  std::array<std::size_t, 4> scene_anims_{};
  bool has_scene_anims_ = false;
  bool animated_ = false;      // the scene animations are on
  bool scene_held_ = false;    // held while the scene is covered
  std::size_t workers_ = 0;
  std::shared_ptr<std::atomic<std::size_t>> scenes_posted_ = std::make_shared<std::atomic<std::size_t>>(0);
};

// The Ui's current backdrop, or none.
std::shared_ptr<Backdrop> current(const ui::Ui& ui);

// Makes the image view a view onto the glass under the anchor, read where
// the anchor stands as the view is painted (see glass_view.hpp); hides it
// when there is nothing to show.
void show_glass_in_view(ui::Ui& ui, node::NodeId anchor, node::NodeId view);

}  // namespace dori_ui::glass::backdrop
