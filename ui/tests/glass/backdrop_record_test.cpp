// The window backdrop on a headless 1000 x 700 window: what each request
// shows, the glass it publishes and the plain surface.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "dori/canvas/gfx/blend.hpp"
#include "dori/testsupport/heap_in_use.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/wait.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/anim/step.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/glass/backdrop.hpp"
#include "dori/ui/glass/glass.hpp"
#include "dori/ui/glass/glass_view.hpp"
#include "dori/ui/glass/pixel_scenes.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/ui_motion/entrance.hpp"
#include "dori/ui/ui/ui.hpp"
#include "paint/paint_fixture.hpp"
#include "ui/backdrop.hpp"
#include "ui_fixture.hpp"

namespace dori_ui::glass::backdrop {
namespace {

using node::NodeId;

std::vector<std::uint32_t> solid(std::size_t count, std::uint32_t colour) { return std::vector<std::uint32_t>(count, colour); }

// A scene as a worker prepares it, without painting one: a flat base and
// overlays 1 and 3 in small boxes.
PreparedScene flat_scene(std::string id, std::uint32_t colour) {
  PreparedScene s;
  s.scene = std::move(id);
  s.sample = std::make_shared<const std::vector<std::uint32_t>>(solid(640 * 400, colour));
  s.base = image::Image::from_argb(1280, 800, solid(1280 * 800, colour));
  s.overlays[0] = {100, 50, 10, 10, image::Image::from_argb(10, 10, solid(100, 0xFFFFFFFF))};
  s.overlays[1] = {0, 0, 1280, 800, std::nullopt};
  s.overlays[2] = {300, 60, 40, 20, image::Image::from_argb(40, 20, solid(800, 0xFFFFFFFF))};
  s.overlays[3] = {0, 0, 1280, 800, image::Image::from_argb(1280, 800, solid(1280 * 800, 0x80FFFFFF))};
  return s;
}

void write_png(const std::filesystem::path& path, std::uint32_t w, std::uint32_t h, std::uint32_t colour) {
  const auto bytes = image::Image::from_argb(w, h, solid(std::size_t{w} * h, colour))->encode_png();
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
}

class BackdropOnWindow : public ::testing::Test {
 protected:
  BackdropOnWindow() {
    render_gate::gate() = render_gate::Gate{};
    ui.set_fixed_clock(0);
    backdrop = Backdrop::create(ui);
    window_root = ui.stack_pane({backdrop->root()});
    clip = ui.rectangle(0, 0);
    ui.set_clip(backdrop->root(), clip);
    window = dori_ui::testing::add_window(ui, window_root);
    ui.set_window_size(window, 1000, 700);
    ui.layout();
    backdrop->layout_layers(ui);
  }
  ~BackdropOnWindow() override { render_gate::gate() = render_gate::Gate{}; }

  // Runs the posted results until the condition holds.
  bool pump_until(const std::function<bool()>& done) {
    return dori::testsupport::eventually([&] {
      ui.stage_posted_tasks();
      ui.run_posted_tasks();
      return done();
    });
  }
  bool base_shows() const {
    const node::Node* n = ui.node(backdrop->layers().base);
    return n && n->kind.get<node::ImageViewData>()->image.has_value();
  }
  const node::Node& node_of(NodeId id) const { return *ui.node(id); }
  std::string style_of(NodeId id) const {
    const node::Node& n = node_of(id);
    return n.inline_style ? *n.inline_style : std::string();
  }
  // The window painted whole, on a surface of its own.
  dori_canvas::gfx::Image whole_paint() {
    auto s = dori_canvas::gfx::Surface::make(1000, 700);
    ui.paint_window(window, s->canvas());
    return s->snapshot();
  }
  void show_flat(const std::string& id, std::uint32_t colour = 0xFF204060) {
    backdrop->note_scene(id);
    backdrop->apply_scene(ui, flat_scene(id, colour));
  }
  // A node placed by hand under the parent.
  void place(NodeId id, NodeId parent, double x, double y, double w, double h) {
    ui.set_managed(id, false);
    ui.insert_child(parent, ui::Ui::kEnd, id);
    ui.relocate(id, x, y);
    ui.resize(id, w, h);
  }
  // Over scene "a", a page as large as the window, for frosted panels
  // (tinted, edged, "mark" boxes red) with a plain look to switch to.
  NodeId panel_page() {
    ui.add_stylesheet("page.css", R"(
.backdrop-plain { -fx-background-color: linear-gradient(#302818, #101418); }
.glass-on { -fx-background-color: rgba(20, 10, 30, 0.5); }
.glass-edge { -fx-border-color: rgba(255,255,255,0.15); -fx-border-width: 1; }
.mark { -fx-background-color: #c04040; }
)");
    show_flat("a");
    const NodeId page = ui.region();
    place(page, window_root, 0, 0, 1000, 700);
    return page;
  }

  ui::Ui ui;
  std::shared_ptr<Backdrop> backdrop;
  NodeId window_root, clip;
  std::size_t window = 0;
  dori::testsupport::TempDir dir;
};

TEST_F(BackdropOnWindow, ElevenLayersUnderTheGlassRootInPaintOrder) {
  const Layers& l = backdrop->layers();
  EXPECT_EQ(node_of(l.root).children,
            (std::vector<NodeId>{l.base, l.layer1, l.layer2, l.layer3, l.layer4, l.layer4_copy, l.picture, l.scrim,
                                 l.plain, l.plain_edge, l.fade}));
  EXPECT_EQ(ui.glass().root, l.root);
  EXPECT_EQ(current(ui), backdrop);
  EXPECT_TRUE(node_of(l.root).mouse_transparent);
  EXPECT_FALSE(node_of(l.picture).visible);
  EXPECT_FALSE(node_of(l.scrim).visible);
  EXPECT_EQ(node_of(l.plain).opacity, 0);
  EXPECT_EQ(node_of(l.plain_edge).opacity, 0);
  EXPECT_FALSE(node_of(l.fade).visible);
  EXPECT_EQ(node_of(l.root).width, 1000);
}

TEST_F(BackdropOnWindow, ARepeatOfTheShownSceneStartsNoWorker) {
  backdrop->show(ui, "space", std::nullopt, 0.3, 0.35, true);
  EXPECT_EQ(backdrop->workers_started(), 1u);
  ASSERT_TRUE(pump_until([&] { return base_shows(); }));
  const std::uint64_t version = ui.glass().version;
  backdrop->show(ui, "space", std::nullopt, 0.6, 0.5, false);
  EXPECT_EQ(backdrop->workers_started(), 1u) << "nothing is painted again";
  EXPECT_EQ(ui.glass().version, version);
  EXPECT_EQ(backdrop->blur(), 0.6);
  EXPECT_EQ(backdrop->darkness(), 0.5);
}

TEST_F(BackdropOnWindow, AResultOfAReplacedRequestIsDropped) {
  const std::filesystem::path wall = dir.path() / "wall.png";
  write_png(wall, 64, 40, 0xFF803020);
  backdrop->show(ui, "sunset", wall, 0.3, 0.35, true);
  backdrop->show(ui, "night", std::nullopt, 0.3, 0.35, true);
  EXPECT_FALSE(backdrop->pending_picture());
  // The picture's result, late: dropped.
  image::Image picture = *image::Image::from_argb(64, 40, solid(64 * 40, 0xFF803020));
  backdrop->picture_arrived(ui, LoadedPicture{wall, picture, picture_sample(picture)});
  EXPECT_FALSE(node_of(backdrop->layers().picture).visible);
  // A scene painted for an older id: dropped too.
  backdrop->scene_arrived(ui, flat_scene("space", 0xFF000000));
  EXPECT_FALSE(base_shows());
  backdrop->scene_arrived(ui, flat_scene("night", 0xFF102030));
  EXPECT_TRUE(base_shows());
}

TEST_F(BackdropOnWindow, AMissingPictureEndsOnSunsetAndSunsetShownStays) {
  const std::filesystem::path wall = dir.path() / "wall.png";
  write_png(wall, 2000, 1000, 0xFF808080);
  backdrop->show(ui, "sunset", wall, 0.3, 0.35, true);
  ASSERT_TRUE(pump_until([&] { return node_of(backdrop->layers().picture).visible; }));
  EXPECT_EQ(backdrop->sample_width(), 640u);
  EXPECT_EQ(backdrop->sample_height(), 320u);

  // Over a picture: the missing one falls back to "sunset", painted anew.
  backdrop->show(ui, "space", dir.path() / "gone.png", 0.3, 0.35, true);
  ASSERT_TRUE(pump_until([&] { return base_shows(); }));
  EXPECT_EQ(backdrop->scene(), "sunset");
  EXPECT_FALSE(node_of(backdrop->layers().picture).visible);
  const std::size_t workers = backdrop->workers_started();

  // Asked with "sunset" while "sunset" shows: the fallback is a repeat.
  backdrop->show(ui, "sunset", dir.path() / "gone.png", 0.3, 0.35, true);
  ASSERT_TRUE(pump_until([&] { return !backdrop->pending_picture(); }));
  EXPECT_EQ(backdrop->workers_started(), workers + 1) << "only the picture's worker";
  EXPECT_TRUE(base_shows());
}

TEST_F(BackdropOnWindow, ThePicturesBlurScrimSampleAndTint) {
  const struct {
    double blur, darkness;
    std::uint32_t w, h, colour;
    const char* scrim;
    bool scrim_shows;
    double radius;  // 0: no effect
    std::size_t sample_h;
  } cases[] = {
      {0.5, 0.35, 2000, 1000, 0xFF808080, "-fx-background-color: rgba(0,0,0,0.280)", true, 20, 320},
      {0.01, 0.01, 1, 3, 0xFF000000, "-fx-background-color: rgba(0,0,0,0.008)", false, 0, 1920},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.w);
    const std::filesystem::path path = dir.path() / ("p" + std::to_string(c.w) + ".png");
    write_png(path, c.w, c.h, c.colour);
    backdrop->show(ui, "sunset", path, c.blur, c.darkness, true);
    ASSERT_TRUE(pump_until([&] { return !backdrop->pending_picture(); }));
    const Layers& l = backdrop->layers();
    EXPECT_TRUE(node_of(l.picture).visible);
    EXPECT_EQ(style_of(l.scrim), c.scrim);
    EXPECT_EQ(node_of(l.scrim).visible, c.scrim_shows);
    const std::optional<css::EffectPtr>& effect = node_of(l.picture).style.get().effect;
    const bool has_blur = effect && *effect;
    EXPECT_EQ(has_blur, c.radius > 0);
    if (has_blur) {
      EXPECT_DOUBLE_EQ(std::get<css::GaussianBlur>((*effect)->value).radius, c.radius);
    }
    EXPECT_EQ(backdrop->sample_width(), 640u);
    EXPECT_EQ(backdrop->sample_height(), c.sample_h);
    EXPECT_EQ(backdrop->tint(), (Tint{0.1, 0.1, 0.1, 1.0})) << "grey and black have no hue";
    EXPECT_FALSE(base_shows());
  }
}

TEST_F(BackdropOnWindow, TheShadeIsKeptBetweenItsLimits) {
  for (const auto& [asked, kept] : {std::pair{0.9, 0.85}, {0.1, 0.15}, {0.5, 0.5}}) {
    backdrop->set_shade(ui, asked);
    EXPECT_DOUBLE_EQ(backdrop->shade(), kept);
  }
}

TEST_F(BackdropOnWindow, TheTintListenerHearsEveryNewSceneOnce) {
  std::vector<Tint> heard;
  backdrop->add_tint_listener([&](ui::Ui&, const Tint& t) { heard.push_back(t); });
  show_flat("a", 0xFF808080);
  show_flat("b", 0xFF808080);
  ASSERT_EQ(heard.size(), 2u) << "the same tint, a new scene";
  EXPECT_EQ(heard[1], (Tint{0.1, 0.1, 0.1, 1.0}));
  show_flat("c", 0xFF802020);
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_NEAR(heard[2].r, 0.1, 1e-12);
  EXPECT_NEAR(heard[2].g, 0.1 * (1 - 0.75), 1e-12) << "hue 0, saturation 1.1 x 0.75 capped at 0.75";
}

TEST_F(BackdropOnWindow, SwitchingPlainOnTwiceStartsOneFadeAndPublishesThePlainGlass) {
  show_flat("a");
  const std::size_t before = ui.animation_count();
  backdrop->set_plain(ui, true);
  const std::size_t after_first = ui.animation_count();
  EXPECT_GT(after_first, before);
  backdrop->set_plain(ui, true);
  EXPECT_EQ(ui.animation_count(), after_first);
  EXPECT_TRUE(backdrop->plain_mode());
  ASSERT_TRUE(ui.glass().previous) << "the scene's glass fades out";
  EXPECT_EQ(ui.glass().previous->image.width(), 640);
  ASSERT_TRUE(ui.glass().image);
  EXPECT_EQ(ui.glass().image->width(), kPlainWidth);
  // The window's height spans rows 200 to 240 of the plain picture.
  const ui::GlassTransform t = ui.glass().transform;
  const ui::GlassRect whole = ui::glass_rect(t, 0, 0, 1000, 700);
  EXPECT_DOUBLE_EQ(whole.y, 200);
  EXPECT_DOUBLE_EQ(whole.height, 40);
}

// Every step of a switch's fade over frosted panels shows what a whole
// paint of it shows: panels opaque and seen through, one that mixes in the
// glass left, one a clip cuts, one sliding in, a change inside a panel
// during the fade, and a change under the panels after it.
TEST_F(BackdropOnWindow, AFadeUnderOpaquePanelsShowsAWholePaintAtEveryStep) {
  const NodeId page = panel_page();
  // Under the two opaque panels at the top: its change after the fade
  // repaints a part of the window around and under them.
  const NodeId backing = ui.region();
  place(backing, page, 40, 60, 600, 320);
  ui.set_style(backing, "-fx-background-color: rgba(200, 200, 40, 0.4);");
  // A shelf whose clip cuts through its panel.
  const NodeId shelf = ui.region();
  place(shelf, page, 500, 380, 300, 260);
  ui.set_clip(shelf, ui.rectangle(300, 150));
  struct Panel {
    const char* name;
    NodeId parent;
    double x, y, opacity;
    bool made_before_the_switch;
    bool enters;
    NodeId card{};
    NodeId mark{};
  };
  std::vector<Panel> panels = {
      {"opaque", page, 60.4, 80.6, 1, false, false},
      {"opaque at whole units", page, 300, 80, 1, false, false},
      {"made before the switch", page, 60, 380, 1, true, false},
      {"seen through", page, 300, 380, 0.6, false, false},
      {"cut by the clip", shelf, 20, 100.5, 1, false, false},
      {"sliding in", page, 700, 40, 1, false, true},
  };
  const auto make = [&](Panel& p) {
    p.card = ui.region();
    place(p.card, p.parent, p.x, p.y, 200, 120);
    ui.set_opacity(p.card, p.opacity);
    p.mark = ui.region();
    ui.add_class(p.mark, "mark");
    // Clear of the rounded corners.
    place(p.mark, p.card, 40, 40, 120, 40);
    glass_panel(ui, p.card, 22);
  };
  for (Panel& p : panels) {
    if (p.made_before_the_switch) make(p);
  }
  std::unique_ptr<dori_canvas::gfx::Surface> surface = dori_ui::testing::paint_surface(ui, window);
  backdrop->set_plain(ui, true);
  for (Panel& p : panels) {
    if (p.made_before_the_switch) continue;
    make(p);
    if (p.enters) dori_ui::ui_motion::enter_after(ui, p.card, 120);
  }
  ui.layout();
  const auto whole = [this] { return whole_paint(); };
  const NodeId fade = backdrop->layers().fade;
  int steps = 0;
  for (int f = 0; f < 100 && (f < 3 || ui.node(fade)->visible); ++f) {
    if (f == 8) ui.set_style(panels.front().mark, "-fx-background-color: #40c040;");
    anim::pulse(ui, true);
    ui.layout();
    if (ui.node(fade)->visible) ++steps;
    (void)ui.repaint_window(window, surface->canvas());
    EXPECT_TRUE(dori_ui::testing::same_pixels(surface->snapshot(), whole())) << "frame " << f;
  }
  EXPECT_FALSE(ui.node(fade)->visible) << "the fade ends";
  EXPECT_GT(steps, 10);
  // After it, a change under the top panels alone.
  ui.set_style(backing, "-fx-background-color: rgba(40, 200, 200, 0.4);");
  ui.layout();
  ASSERT_TRUE(ui.repaint_window(window, surface->canvas()));
  ASSERT_FALSE(ui.windows()[window].repainted.empty());
  EXPECT_LT(ui.windows()[window].repainted.front().width(), 1000) << "a part of the window";
  EXPECT_TRUE(dori_ui::testing::same_pixels(surface->snapshot(), whole())) << "the change under the panels";
}

// On a window at scale 2 the picture of the look left is the backdrop's
// snapshot, drawn twice its size without smoothing as it fades out: each
// step shows what a whole paint shows, and none makes a layer as large as
// the window for it.
TEST_F(BackdropOnWindow, AtScaleTwoTheSwitchsFadeShowsAWholePaintWithoutALayerOfTheWindow) {
  ui.windows()[window].scale = 2;
  (void)panel_page();
  std::unique_ptr<dori_canvas::gfx::Surface> surface = dori_ui::testing::paint_surface(ui, window);
  const std::size_t window_bytes = std::size_t{2000} * 1400 * 4;
  backdrop->set_plain(ui, true);
  ui.layout();
  const NodeId fade = backdrop->layers().fade;
  int steps = 0;
  for (int f = 0; f < 100 && (f < 3 || ui.node(fade)->visible); ++f) {
    anim::pulse(ui, true);
    ui.layout();
    if (ui.node(fade)->visible) ++steps;
    (void)ui.repaint_window(window, surface->canvas());
    const dori_canvas::gfx::Image whole = dori_ui::testing::paint_surface(ui, window)->snapshot();
    EXPECT_TRUE(dori_ui::testing::same_pixels(surface->snapshot(), whole)) << "frame " << f;
  }
  EXPECT_GT(steps, 10);
  EXPECT_LT(surface->canvas().largest_layer(), window_bytes / 4);
}

// A frosted panel fading while it moves between pixels (an entrance's
// slide, a growth) shows what lies at its place: it is painted live at
// each place it passes, no picture made there, and gets its picture at the
// first paint where it stands, showing then what a whole paint shows.
TEST_F(BackdropOnWindow, AFadingFrostedPanelMovingBetweenPixelsMakesNoPictureUntilItStands) {
  const NodeId page = panel_page();
  const NodeId card = ui.region();
  place(card, page, 100, 100, 200, 120);
  const NodeId mark = ui.region();
  ui.add_class(mark, "mark");
  place(mark, card, 40, 40, 120, 40);
  glass_panel(ui, card, 22);
  ui.set_opacity(card, 0.6);
  ui.layout();
  std::unique_ptr<dori_canvas::gfx::Surface> surface = dori_ui::testing::paint_surface(ui, window);
  const auto picture_kept = [&] {
    const ui::LayerCacheEntry* entry = ui.layer_cache().get(card, ui::Layer::Effect);
    return entry && entry->image;
  };
  // A frame, and whether its paint left a picture of the panel.
  const auto frame = [&] {
    ui.layout();
    (void)ui.repaint_window(window, surface->canvas());
    return picture_kept();
  };
  EXPECT_TRUE(picture_kept()) << "made at its first paint";
  for (int step = 1; step <= 8; ++step) {
    ui.set_translate_y(card, 0.3 * step);
    EXPECT_FALSE(frame()) << "moving, it is painted live: step " << step;
  }
  // Standing, fading on.
  ui.set_opacity(card, 0.7);
  EXPECT_TRUE(frame()) << "standing, it is drawn from its picture again";
  EXPECT_TRUE(dori_ui::testing::same_pixels(surface->snapshot(), whole_paint()));
}

// The picture of the look a switch to plain mode and back leaves, which the
// backdrop's new look fades in under, is the snapshot of the backdrop as
// the switch's first frame painted it: over a root that draws nothing,
// over one drawing under an opaque base, and under a see-through base
// (where the window's paint cannot give it).
TEST_F(BackdropOnWindow, ThePictureOfTheLookLeftIsASnapshotOfTheBackdropAsThePaintShowedIt) {
  ui.add_stylesheet("plain.css", ".backdrop-plain { -fx-background-color: linear-gradient(#302818, #101418); }");
  const struct {
    const char* name;
    const char* root_style;
    std::uint32_t base;
  } cases[] = {
      {"a root drawing nothing", "", 0xFF204060},
      {"a root drawing under an opaque base",
       "-fx-background-color: #c08020; -fx-border-color: #20c040; -fx-border-width: 3;", 0xFF204060},
      {"a root drawing under a see-through base", "-fx-background-color: #c08020;", 0x80204060},
  };
  const NodeId fade = backdrop->layers().fade;
  std::unique_ptr<dori_canvas::gfx::Surface> surface = dori_ui::testing::paint_surface(ui, window);
  const auto frame = [&] {
    anim::pulse(ui, true);
    ui.layout();
    (void)ui.repaint_window(window, surface->canvas());
  };
  const auto fade_ends = [&] {
    for (int f = 0; f < 300 && node_of(fade).visible; ++f) frame();
    return !node_of(fade).visible;
  };
  for (const auto& c : cases) {
    ui.set_style(window_root, c.root_style);
    show_flat(c.name, c.base);
    ASSERT_TRUE(fade_ends()) << c.name << ": the scene's own fade";
    for (const bool on : {true, false}) {
      backdrop->set_plain(ui, on);
      ui.layout();
      (void)ui.repaint_window(window, surface->canvas());
      const std::optional<image::Image> painted = ui.snapshot(backdrop->root());
      ASSERT_TRUE(painted);
      frame();
      const node::ImageViewData* shown = node_of(fade).kind.get<node::ImageViewData>();
      ASSERT_TRUE(node_of(fade).visible && shown->image) << c.name << (on ? ", on" : ", off");
      EXPECT_TRUE(dori_ui::testing::same_pixels(shown->image->frames().front().image, painted->frames().front().image))
          << c.name << (on ? ", on" : ", off");
      EXPECT_TRUE(fade_ends()) << c.name;
    }
  }
}

// A backdrop a pixel inside the window (the window's frame around it):
// each step of a switch's fade is drawn in one pass within the backdrop's
// clip, the kept pixels alone around it, and shows what a whole paint
// shows.
TEST_F(BackdropOnWindow, AFadeInsideTheWindowsFrameShowsAWholePaintAtEveryStep) {
  ui.add_stylesheet("plain.css", ".backdrop-plain { -fx-background-color: linear-gradient(#302818, #101418); }");
  ui.set_style(window_root, "-fx-padding: 1; -fx-background-color: #c08040;");
  ui.layout();
  backdrop->layout_layers(ui);
  show_flat("a");
  std::unique_ptr<dori_canvas::gfx::Surface> surface = dori_ui::testing::paint_surface(ui, window);
  ASSERT_EQ(dori_ui::testing::pixel(surface->snapshot(), 0, 0), dori_ui::testing::pixel(surface->snapshot(), 999, 699))
      << "the frame shows at the corners";
  ASSERT_NE(dori_ui::testing::pixel(surface->snapshot(), 0, 0), dori_ui::testing::pixel(surface->snapshot(), 1, 1))
      << "the backdrop inside it";
  backdrop->set_plain(ui, true);
  const auto whole = [this] { return whole_paint(); };
  const NodeId fade = backdrop->layers().fade;
  int one_pass = 0;
  for (int f = 0; f < 100 && (f < 3 || ui.node(fade)->visible); ++f) {
    const std::uint64_t passes = dori_canvas::gfx::over_copies_drawn();
    anim::pulse(ui, true);
    ui.layout();
    (void)ui.repaint_window(window, surface->canvas());
    if (dori_canvas::gfx::over_copies_drawn() > passes) ++one_pass;
    EXPECT_TRUE(dori_ui::testing::same_pixels(surface->snapshot(), whole())) << "frame " << f;
  }
  EXPECT_FALSE(ui.node(fade)->visible) << "the fade ends";
  EXPECT_GT(one_pass, 10);
}

// Plain mode's glass is made as the mode turns on, in the shade set then,
// and goes with the mode: the scene's glass holds no plain picture.
TEST_F(BackdropOnWindow, ThePlainGlassIsHeldOnlyWhilePlainModeIsOn) {
  show_flat("a");
  const auto glass_pixels = [&] { return ui.glass().image->to_argb(); };
  const std::size_t scene_heap = dori::testsupport::heap_in_use();
  backdrop->set_plain(ui, true);
  ASSERT_TRUE(ui.glass().image);
  EXPECT_GE(dori::testsupport::heap_in_use(), scene_heap + std::size_t{kPlainWidth} * kPlainHeight * 4 * 9 / 10);
  EXPECT_EQ(glass_pixels(), plain_gradient_pixels(backdrop->shade()));
  backdrop->set_shade(ui, 0.8);
  EXPECT_EQ(glass_pixels(), plain_gradient_pixels(0.8));
  backdrop->set_plain(ui, false);
  EXPECT_EQ(ui.glass().image->width(), 640) << "the scene's glass";
  ui.glass().previous.reset();  // as the end of its fade leaves it
  EXPECT_LT(dori::testsupport::heap_in_use(), scene_heap + 100 * 1024) << "no plain picture kept";
  backdrop->set_plain(ui, true);
  EXPECT_EQ(glass_pixels(), plain_gradient_pixels(0.8)) << "made again in the shade set";
}

// A picture of the look a switch leaves, wanted from the next paint, is
// not kept where nothing takes it, nor made once its taker came without
// it: a switch to plain mode and back before a frame showed it (a page
// opened and left at once) leaves no look to fade out, and a switch whose
// layers change before any window painted (two pulses without a paint, as
// on a busy machine) fades a snapshot out. Either way the window ends as a
// whole paint of the end state shows it.
TEST_F(BackdropOnWindow, APictureOfTheLookLeftIsKeptOnlyForItsTaker) {
  ui.add_stylesheet("plain.css", ".backdrop-plain { -fx-background-color: linear-gradient(#302818, #101418); }");
  show_flat("a");
  std::unique_ptr<dori_canvas::gfx::Surface> surface = dori_ui::testing::paint_surface(ui, window);
  const auto repaint = [&] {
    ui.layout();
    (void)ui.repaint_window(window, surface->canvas());
  };
  const auto frame = [&] {
    anim::pulse(ui, true);
    repaint();
  };
  const NodeId fade = backdrop->layers().fade;
  const auto settled = [&] {
    for (int f = 0; f < 300 && (node_of(fade).visible || ui.glass().previous); ++f) frame();
    return !node_of(fade).visible && !ui.glass().previous;
  };
  ASSERT_TRUE(settled()) << "the scene's own fade";

  // There and back: the paint makes the picture, nothing takes it.
  backdrop->set_plain(ui, true);
  backdrop->set_plain(ui, false);
  repaint();
  EXPECT_TRUE(ui::holds_painted_picture(ui, window)) << "there and back: the paint made the picture wanted";
  ASSERT_TRUE(settled()) << "there and back: the glass left fades";
  EXPECT_FALSE(ui::holds_painted_picture(ui, window)) << "there and back: no picture of the look kept";
  EXPECT_TRUE(dori_ui::testing::same_pixels(surface->snapshot(), whole_paint())) << "there and back";

  // The layers change before a paint: a snapshot fades out, and the
  // paint after it makes no picture that nothing would take.
  backdrop->set_plain(ui, true);
  anim::pulse(ui, true);
  anim::pulse(ui, true);
  ASSERT_TRUE(node_of(fade).visible) << "no paint first: the look left fades out";
  repaint();
  EXPECT_FALSE(ui::holds_painted_picture(ui, window)) << "no paint first: no picture made";
  ASSERT_TRUE(settled()) << "no paint first: the fade ends";
  EXPECT_TRUE(dori_ui::testing::same_pixels(surface->snapshot(), whole_paint())) << "no paint first";
}

// The switch to plain mode and back: the frame that asks for it (the one
// that builds a page) shows the layers as they are and makes no picture;
// from the next one on, each frame is the backdrop as it was then, a
// picture made once, fading out over the layers in their end state, which
// the window keeps as still pixels; so each frame shows the two end
// pictures mixed and paints neither again, and the last one is a whole
// paint of the end state. A switch turned back halfway ends as the
// backdrop was before it.
TEST_F(BackdropOnWindow, ASwitchMixesTwoStillPicturesAndEndsExact) {
  ui.add_stylesheet("plain.css", ".backdrop-plain { -fx-background-color: linear-gradient(#302818, #101418); }");
  show_flat("a");
  const Layers& l = backdrop->layers();
  std::unique_ptr<dori_canvas::gfx::Surface> surface = dori_ui::testing::paint_surface(ui, window);
  const auto whole = [this] { return whole_paint(); };
  const dori_canvas::gfx::Image scene = surface->snapshot();
  // One frame as the loop runs it: the pulse, the layout, the repaint.
  const auto frame = [&] {
    anim::pulse(ui, true);
    ui.layout();
    (void)ui.repaint_window(window, surface->canvas());
    return surface->snapshot();
  };
  const auto switching = [&] { return node_of(l.fade).visible; };
  const auto fade_picture = [&] { return node_of(l.fade).kind.get<node::ImageViewData>()->image; };
  struct Case {
    const char* name;
    std::vector<bool> asked;  // plain mode asked, each after the frames before it
    int frames_between;
    bool plain;  // at the end
  };
  const Case cases[] = {
      {"to plain", {true}, 0, true},
      {"back to the scene", {false}, 0, false},
      {"to plain and back halfway", {true, false}, 12, false},
  };
  std::optional<dori_canvas::gfx::Image> plain_end;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<dori_canvas::gfx::Image> before;
    for (std::size_t i = 0; i < c.asked.size(); ++i) {
      if (i > 0) {
        for (int f = 0; f < c.frames_between; ++f) (void)frame();
        ASSERT_TRUE(switching());
      }
      before = surface->snapshot();
      const bool was_switching = switching();
      const std::optional<image::Image> was_picture = fade_picture();
      const double plain_was = node_of(l.plain).opacity;
      backdrop->set_plain(ui, c.asked[i]);
      // The asking frame: the layers as they were, no picture made.
      const dori_canvas::gfx::Image asking = frame();
      EXPECT_EQ(switching(), was_switching);
      EXPECT_EQ(fade_picture().has_value(), was_picture.has_value());
      if (was_picture) {
        EXPECT_EQ(fade_picture()->frames().front().image.pixels(), was_picture->frames().front().image.pixels());
      }
      EXPECT_EQ(node_of(l.plain).opacity, plain_was) << "the layers wait for the next frame";
      if (!was_switching) {
        EXPECT_TRUE(dori_ui::testing::same_pixels(asking, *before)) << "the asking frame shows the backdrop as it was";
      }
      before = asking;
    }
    // The next frame makes the picture of the look the layers leave.
    const bool still_before = c.asked.size() == 1;
    const dori_canvas::gfx::Image next = frame();
    ASSERT_TRUE(switching());
    ASSERT_TRUE(fade_picture());
    EXPECT_TRUE(dori_ui::testing::same_pixels(fade_picture()->frames().front().image, next))
        << "the picture of before is what the window shows";
    if (still_before) {
      EXPECT_TRUE(dori_ui::testing::same_pixels(next, *before)) << "the look before the switch";
    }
    const void* made = fade_picture()->frames().front().image.pixels();
    int frames = 0, mixed = 0;
    while (switching() && frames < 100) {
      ++frames;
      for (const NodeId still : {l.base, l.layer1, l.layer3, l.plain, l.fade}) ui.node(still)->painted = false;
      const double over = node_of(l.fade).opacity;
      const std::uint64_t passes = dori_canvas::gfx::over_copies_drawn();
      const dori_canvas::gfx::Image shown = frame();
      if (!switching()) break;
      EXPECT_EQ(fade_picture()->frames().front().image.pixels(), made) << "frame " << frames << ": made again";
      // The fade plays from the second frame on; the same split twice, then
      // the still pixels are made, and drawn from after.
      if (frames >= 6) {
        EXPECT_TRUE(ui::holds_backdrop(ui, window)) << "frame " << frames;
        for (const NodeId still : {l.base, l.layer1, l.layer3, l.plain}) {
          EXPECT_FALSE(ui.node(still)->painted) << "frame " << frames << ": a layer painted again";
        }
        // The picture at its opacity over the still pixels as they are
        // copied in, one pass.
        EXPECT_EQ(dori_canvas::gfx::over_copies_drawn(), passes + 1) << "frame " << frames;
        EXPECT_TRUE(ui.node(l.fade)->painted) << "frame " << frames;
      }
      EXPECT_EQ(node_of(l.plain).opacity, c.plain ? 1 : 0) << "the layers hold their end state";
      EXPECT_TRUE(dori_ui::testing::same_pixels(shown, whole())) << "frame " << frames;
      if (plain_end && c.asked.size() == 1 && over > 0.2 && over < 0.8) {
        // The mix of the end pictures, to the rounding of a blend.
        const dori_canvas::gfx::Image& from = c.plain ? scene : *plain_end;
        const dori_canvas::gfx::Image& to = c.plain ? *plain_end : scene;
        const double o = node_of(l.fade).opacity;
        for (int y = 0; y < 700; y += 7) {
          for (int x = 0; x < 1000; x += 7) {
            const std::uint32_t a = dori_ui::testing::pixel(from, x, y), b = dori_ui::testing::pixel(to, x, y);
            const std::uint32_t p = dori_ui::testing::pixel(shown, x, y);
            for (const int shift : {0, 8, 16}) {
              const double want = o * dori_ui::testing::channel(a, shift) + (1 - o) * dori_ui::testing::channel(b, shift);
              ASSERT_NEAR(dori_ui::testing::channel(p, shift), want, 2.0) << x << ", " << y;
            }
          }
        }
        ++mixed;
      }
    }
    EXPECT_FALSE(switching()) << "the switch ends";
    EXPECT_GT(frames, 10);
    if (plain_end && c.asked.size() == 1) {
      EXPECT_GT(mixed, 0);
    }
    EXPECT_FALSE(fade_picture()) << "the picture of before goes with it";
    EXPECT_EQ(node_of(l.plain).opacity, c.plain ? 1 : 0);
    // The frames after the end repaint nothing more and show a whole paint.
    const dori_canvas::gfx::Image end = frame();
    EXPECT_TRUE(dori_ui::testing::same_pixels(end, whole()));
    if (!c.plain) {
      EXPECT_TRUE(dori_ui::testing::same_pixels(end, scene)) << "as it was before the switch";
    } else {
      plain_end = end;
    }
  }
}

TEST_F(BackdropOnWindow, ThePlainTopCutsARoundedWindow) {
  const Layers& l = backdrop->layers();
  backdrop->set_plain_top(ui, 120);  // plain mode off: set at once
  EXPECT_EQ(style_of(l.plain),
            "-fx-scale-shape: false; -fx-position-shape: false; -fx-shape: \"M 0 0 H 104.0 V 86.0 A 34.0 34.0 0 0 0 "
            "138.0 120.0 H 950.0 A 34.0 34.0 0 0 0 984.0 86.0 V 0 H 1000.0 V 700.0 H 0 Z\";");
  EXPECT_TRUE(node_of(l.plain_edge).visible);
  EXPECT_EQ(*std::get<node::SvgPath>(node_of(l.plain_edge).kind.get<node::Shape>()->geometry).path,
            "M 104.0 0 V 86.0 A 34.0 34.0 0 0 0 138.0 120.0 H 950.0 A 34.0 34.0 0 0 0 984.0 86.0 V 0");
  backdrop->set_plain_top(ui, 20);
  EXPECT_NE(style_of(l.plain).find("V 0.0 A 20.0 20.0 0 0 0 124.0 20.0"), std::string::npos) << style_of(l.plain);
  backdrop->set_plain_top(ui, 0.5);
  EXPECT_EQ(style_of(l.plain), "");
  EXPECT_FALSE(node_of(l.plain_edge).visible);
  backdrop->set_plain_top(ui, -3);
  EXPECT_EQ(backdrop->plain_top(), 0);
}

TEST_F(BackdropOnWindow, ARootOfNoSizeOnlySizesItsClip) {
  show_flat("a");
  const double base_width = node_of(backdrop->layers().base).kind.get<node::ImageViewData>()->fit_width;
  ui.resize(backdrop->root(), 0, 700);
  backdrop->layout_layers(ui);
  EXPECT_EQ(std::get<node::Rectangle>(node_of(clip).kind.get<node::Shape>()->geometry).width, 0);
  EXPECT_EQ(node_of(backdrop->layers().base).kind.get<node::ImageViewData>()->fit_width, base_width);
}

TEST_F(BackdropOnWindow, TheCoverFitAndTheMovingLayers) {
  show_flat("a");
  const Layers& l = backdrop->layers();
  // 1000 x 700 covered by 1280 x 800 at scale 0.875: 1120 x 700, 60 to the left.
  EXPECT_DOUBLE_EQ(node_of(l.base).layout_x, -60);
  EXPECT_DOUBLE_EQ(node_of(l.base).kind.get<node::ImageViewData>()->fit_width, 1120);
  backdrop->set_animated(ui, true);
  const auto [blink1, blink2, streak, fall] = backdrop->scene_animations();
  const struct {
    double ms;
    double streak, opacity, fall;
  } cases[] = {{7200, 200.0 / 1300, 1.0, 0.15}, {8300, 1.0, 0.0, 8300.0 / 48000}, {24000, 0.0, 0.0, 0.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ms);
    std::vector<anim::Action> actions;
    anim::apply_at(ui, streak, anim::AnimationKind::Timeline, false, actions, std::fmod(c.ms, 9000));
    anim::apply_at(ui, fall, anim::AnimationKind::Timeline, false, actions, c.ms);
    EXPECT_NEAR(backdrop->streak(), c.streak, 1e-9);
    EXPECT_NEAR(node_of(l.layer3).opacity, c.opacity, 1e-9);
    EXPECT_NEAR(node_of(l.layer3).layout_x, (300 + 220 * c.streak) * 0.875 - 60, 1e-9);
    EXPECT_NEAR(node_of(l.layer3).layout_y, (60 + 110 * c.streak) * 0.875, 1e-9);
    if (c.ms != 7200) {
      EXPECT_NEAR(backdrop->fall(), c.fall, 1e-9);
      EXPECT_EQ(node_of(l.layer4).layout_y, std::floor(c.fall * 700 + 0.5)) << "on a whole pixel";
      EXPECT_EQ(node_of(l.layer4_copy).layout_y, node_of(l.layer4).layout_y - 700);
    }
  }
  (void)blink1;
  (void)blink2;
  backdrop->set_animated(ui, false);
  EXPECT_EQ(node_of(l.layer1).opacity, 1.0);
  EXPECT_EQ(node_of(l.layer2).opacity, 1.0);
  EXPECT_EQ(node_of(l.layer3).opacity, 0.0);
  for (const std::size_t a : backdrop->scene_animations()) EXPECT_NE(ui.animation(a)->state, anim::State::Running);
}

// The falling layer moves on whole device pixels: a step of its fall that
// moves it less than one repaints nothing, and over a second of 16 ms steps
// the window is repainted once per device pixel it fell, at either scale.
TEST_F(BackdropOnWindow, TheFallingLayerRepaintsOncePerDevicePixelItFalls) {
  for (const double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    ui.windows()[window].scale = scale;
    show_flat(scale == 1 ? "fall-1" : "fall-2");
    backdrop->set_animated(ui, true);
    const std::size_t fall = backdrop->scene_animations()[3];
    const Layers& l = backdrop->layers();
    const std::unique_ptr<dori_canvas::gfx::Surface> surface =
        dori_ui::testing::paint_surface(ui, window);
    int repaints = 0;
    std::vector<double> places;
    for (int step = 0; step <= 60; ++step) {
      std::vector<anim::Action> actions;
      anim::apply_at(ui, fall, anim::AnimationKind::Timeline, false, actions, 10000 + 16.0 * step);
      ui.layout();
      const double y = node_of(l.layer4).layout_y * scale;
      EXPECT_EQ(y, std::round(y)) << "step " << step;
      EXPECT_EQ(node_of(l.layer4_copy).layout_y * scale, std::round(node_of(l.layer4_copy).layout_y * scale));
      const bool moved = places.empty() || places.back() != y;
      if (moved) places.push_back(y);
      const bool repainted = ui.repaint_window(window, surface->canvas()).has_value();
      if (step > 0) {
        EXPECT_EQ(repainted, moved) << "step " << step;
        repaints += repainted;
      }
    }
    // 0.96 s of a 48 s fall through 700 units: about 14 units.
    EXPECT_NEAR(repaints, 14 * scale, 2) << "of 60 steps";
  }
}

// A layer without a picture draws nothing at any opacity (the sky and fort
// scenes have no shooting star, the player's picture no overlay at all):
// its animations step without a pixel to repaint, and a picture that comes
// later shows at the opacity its animation has reached.
TEST_F(BackdropOnWindow, AnOverlayWithoutAPictureRepaintsNothingWhileItsAnimationStepsOn) {
  PreparedScene no_streak = flat_scene("no-streak", 0xFF204060);
  no_streak.overlays[2] = {0, 0, 1280, 800, std::nullopt};
  backdrop->note_scene("no-streak");
  backdrop->apply_scene(ui, std::move(no_streak));
  const Layers& l = backdrop->layers();
  backdrop->set_animated(ui, true);
  const auto [blink1, blink2, streak, fall] = backdrop->scene_animations();
  (void)blink1;
  (void)fall;
  const std::unique_ptr<dori_canvas::gfx::Surface> surface = dori_ui::testing::paint_surface(ui, window);
  const auto step = [&](std::size_t animation, double ms) {
    std::vector<anim::Action> actions;
    anim::apply_at(ui, animation, anim::AnimationKind::Timeline, false, actions, ms);
  };
  const struct {
    const char* name;
    std::size_t animation;
    double ms;
  } steps[] = {{"the streak fading in", streak, 7100},
               {"the streak shown", streak, 7600},
               {"the streak fading out", streak, 8000},
               {"layer 2 dimmed", blink2, 2300},
               {"layer 2 back", blink2, 4600}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    step(s.animation, s.ms);
    EXPECT_FALSE(ui.changed_area(window)) << "nothing on the window changed";
    EXPECT_FALSE(ui.repaint_window(window, surface->canvas()));
  }
  EXPECT_EQ(node_of(l.layer3).opacity, 1.0) << "its own opacity untouched";
  // The streak at 8000 ms: 800 of the 1100 ms from full to none, eased in.
  step(streak, 8000);
  show_flat("with-streak");
  const double expected = 1 - anim::interpolate(anim::Interpolator::ease_in(), 800.0 / 1100);
  EXPECT_NEAR(node_of(l.layer3).opacity, expected, 1e-9) << "the new streak shows as far as its fade went";
  (void)ui.repaint_window(window, surface->canvas());
  // With a picture the streak's steps repaint the streak's box, not the window.
  step(streak, 8100);
  const std::optional<dori_canvas::gfx::Rect> changed = ui.changed_area(window);
  ASSERT_TRUE(changed);
  EXPECT_LT(changed->width(), 200);
  EXPECT_LT(changed->height(), 200);
}

// The plain surface hiding the whole scene holds the scene's animations:
// no step moves a layer under it and nothing is repainted; a window onto
// the scene at its top plays them again, and so does leaving plain mode.
TEST_F(BackdropOnWindow, ThePlainSurfaceHoldsTheSceneAnimationsWhileItHidesTheScene) {
  show_flat("a");
  backdrop->set_animated(ui, true);
  const auto running = [&] {
    int n = 0;
    for (const std::size_t a : backdrop->scene_animations()) n += ui.animation(a)->state == anim::State::Running;
    return n;
  };
  ASSERT_EQ(running(), 4);
  const std::unique_ptr<dori_canvas::gfx::Surface> surface = dori_ui::testing::paint_surface(ui, window);
  const auto frame = [&] {
    anim::pulse(ui, true);
    ui.layout();
    return ui.repaint_window(window, surface->canvas());
  };
  backdrop->set_plain(ui, true);
  const NodeId fade = backdrop->layers().fade;
  for (int f = 0; f < 100 && (f < 3 || ui.node(fade)->visible); ++f) (void)frame();
  ASSERT_FALSE(ui.node(fade)->visible) << "the switch's fade ends";
  EXPECT_TRUE(backdrop->scene_covered(ui));
  EXPECT_EQ(running(), 0) << "under the plain surface";
  const double fall = backdrop->fall();
  for (int f = 0; f < 60; ++f) EXPECT_FALSE(frame()) << "a repaint under the plain surface, frame " << f;
  EXPECT_EQ(backdrop->fall(), fall);
  // The render gate closing and opening again leaves them held.
  const auto gate_to = [&](bool open) {
    render_gate::gate().active = open;
    render_gate::update(ui);
  };
  render_gate::gate().window = window;
  ui.windows()[window].system_focus = true;
  gate_to(false);
  gate_to(true);
  EXPECT_EQ(running(), 0) << "the gate opened again";

  backdrop->set_plain_top(ui, 76);  // a page's window onto the scene
  for (int f = 0; f < 60 && backdrop->plain_top() < 76; ++f) (void)frame();
  EXPECT_FALSE(backdrop->scene_covered(ui));
  EXPECT_EQ(running(), 4) << "with a window onto the scene";
  backdrop->set_plain_top(ui, 0);
  for (int f = 0; f < 60 && backdrop->plain_top() > 0; ++f) (void)frame();
  EXPECT_EQ(running(), 0);
  // Held by the gate as the surface came: the gate opening leaves them held.
  backdrop->set_plain(ui, false);
  for (int f = 0; f < 3; ++f) (void)frame();
  EXPECT_EQ(running(), 4) << "plain mode left";
  gate_to(false);
  backdrop->set_plain(ui, true);
  for (int f = 0; f < 100 && (f < 3 || ui.node(fade)->visible); ++f) (void)frame();
  gate_to(true);
  EXPECT_EQ(running(), 0) << "the gate opened under the plain surface";
  backdrop->set_plain(ui, false);
  for (int f = 0; f < 3; ++f) (void)frame();
  EXPECT_EQ(running(), 4) << "plain mode left again";
  // Switched off meanwhile, they stay off once the scene shows.
  backdrop->set_plain(ui, true);
  for (int f = 0; f < 100 && (f < 3 || ui.node(fade)->visible); ++f) (void)frame();
  backdrop->set_animated(ui, false);
  backdrop->set_plain(ui, false);
  for (int f = 0; f < 3; ++f) (void)frame();
  EXPECT_EQ(running(), 0);
}

TEST_F(BackdropOnWindow, TheGlassInAnImageViewLinesUpWithTheAnchor) {
  show_flat("a");
  const NodeId anchor = ui.region();
  const NodeId view = ui.image_view(std::nullopt);
  ui.insert_child(window_root, ui::Ui::kEnd, anchor);
  ui.insert_child(window_root, ui::Ui::kEnd, view);
  ui.set_child_alignment(anchor, css::Pos::TopLeft);
  ui.set_max_size(anchor, 175, 87.5);
  ui.layout();
  show_glass_in_view(ui, anchor, view);
  ASSERT_TRUE(node_of(view).visible);
  const std::optional<ui::GlassRect> under = glass_under(ui, anchor);
  ASSERT_TRUE(under);
  // Window x 0 is scene x 60 / 0.875 = 68.57, half of it in the sample.
  EXPECT_NEAR(under->x, 60 / 0.875 / 2, 1e-9);
  EXPECT_NEAR(under->width, 100, 1e-9);
  ui.detach(anchor);
  show_glass_in_view(ui, anchor, view);
  EXPECT_FALSE(node_of(view).visible) << "not in a shown window";
}

// A scene whose glass changes colour across the window, red along x and
// green along y: a view showing a part of it off by a pixel draws other
// pixels.
PreparedScene ramp_scene(std::string id, std::uint32_t blue) {
  PreparedScene s = flat_scene(std::move(id), 0xFF000000 | blue);
  std::vector<std::uint32_t> sample(640 * 400);
  for (std::uint32_t y = 0; y < 400; ++y) {
    for (std::uint32_t x = 0; x < 640; ++x) {
      sample[y * 640 + x] = 0xFF000000 | (x * 255 / 639) << 16 | (y * 255 / 399) << 8 | blue;
    }
  }
  s.sample = std::make_shared<const std::vector<std::uint32_t>>(std::move(sample));
  return s;
}

// A card lined up once where it stands at its layout, under a holder that
// casts a shadow (drawn from a kept picture), is then moved without a word
// to the view: the window, repainted and painted whole, shows in the card
// what a plain view of the glass picture's rectangle under the card's box
// where it ends shows.
TEST_F(BackdropOnWindow, TheGlassInAnImageViewFollowsItsAnchorWhereverItMoves) {
  using Move = std::function<void(NodeId holder)>;
  const struct {
    const char* name;
    double held_y;  // the card's translate as it is lined up
    Move move;
  } cases[] = {
      {"an entrance ends", 10, [](NodeId) {}},
      {"the column above it shifts", 0,
       [this](NodeId holder) { ui.set_translate_x(holder, -23.5); }},
      {"a layout moves the holder, the card keeps its size", 0,
       [this](NodeId holder) { ui.set_padding(holder, {37, 0, 0, 61}); }},
      {"the window shrinks", 0,
       [this](NodeId) {
         ui.set_window_size(window, 640, 400);
         ui.layout();
         backdrop->layout_layers(ui);
       }},
      {"a new scene shows", 0,
       [this](NodeId) {
         backdrop->note_scene("b");
         backdrop->apply_scene(ui, ramp_scene("b", 0x60));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    show_flat("flat");
    // The scene at its own size: the glass picture's pixels fall on whole
    // halves of the window's.
    ui.set_window_size(window, 1280, 800);
    ui.layout();
    backdrop->layout_layers(ui);
    backdrop->note_scene("a");
    backdrop->apply_scene(ui, ramp_scene("a", 0x20));
    const NodeId card = ui.region();
    ui.set_min_size(card, 300, 160);
    ui.set_max_size(card, 300, 160);
    const NodeId view = ui.image_view(std::nullopt);
    ui.set_managed(view, false);
    ui.insert_child(card, ui::Ui::kEnd, view);
    ui.set_fit_width(view, 300);
    ui.set_fit_height(view, 160);
    const NodeId holder = ui.vbox({card}, 0);
    ui.set_padding(holder, {120, 0, 0, 140});
    ui.set_effect(holder, std::make_shared<const css::Effect>(css::Effect{css::Shadow{{0, 0, 0, 0.5}, 8, 0, 0, 3}}));
    ui.insert_child(window_root, ui::Ui::kEnd, holder);
    ui.set_child_alignment(window_root, css::Pos::TopLeft);
    ui.set_translate_y(card, c.held_y);
    ui.layout();
    show_glass_in_view(ui, card, view);
    // Painted a few times, so that the holder's picture is kept.
    const std::unique_ptr<dori_canvas::gfx::Surface> kept = dori_ui::testing::paint_surface(ui, window);
    for (int i = 0; i < 3; ++i) (void)ui.repaint_window(window, kept->canvas());

    ui.set_translate_y(card, 0);
    c.move(holder);
    ui.layout();
    (void)ui.repaint_window(window, kept->canvas());
    const dori_canvas::gfx::Image whole = dori_ui::testing::paint_surface(ui, window)->snapshot();
    EXPECT_TRUE(dori_ui::testing::same_pixels(
        dori_ui::testing::crop(kept->snapshot(), 0, 0, whole.width(), whole.height()), whole))
        << "the repaint after the move";

    const ui::Bounds at = ui.bounds_in_window(card);
    const ui::Bounds root = ui.bounds_in_window(backdrop->root());
    const ui::GlassRect r = ui::glass_rect(ui.glass().transform, at.x - root.x, at.y - root.y, at.width, at.height);
    ui.set_data<GlassView>(view, nullptr);
    ui.set_image(view, ui.glass().image);
    ui.set_viewport(view, node::Viewport{r.x, r.y, r.width, r.height});
    ui.layout();
    EXPECT_TRUE(dori_ui::testing::same_pixels(whole, dori_ui::testing::paint_surface(ui, window)->snapshot()))
        << "the glass under the card where it ends";
    ui.detach(holder);
  }
}

}  // namespace
}  // namespace dori_ui::glass::backdrop
