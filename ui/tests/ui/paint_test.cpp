// Painting node trees: goldens of the main looks at scales 1 and 2, paint
// order, hiding, the effect layer cache and repainting what changed.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <unordered_map>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/clock.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/wait.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/builders.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/app/purge.hpp"
#include "dori/ui/controls/labelled.hpp"
#include "dori/ui/glass/glass.hpp"
#include "dori/ui/paint/shape.hpp"
#include "dori/ui/textinput/model.hpp"
#include "dori/ui/ui/canvas_handle.hpp"
#include "paint/paint_fixture.hpp"
#include "paint/ready_pixels.hpp"
#include "paint/window_picture.hpp"

namespace dori_ui::ui {
namespace {

using node::NodeId;
using testing::alpha;
using testing::Scene;
using namespace std::chrono_literals;

class Golden : public ::testing::TestWithParam<double> {};

TEST_P(Golden, BackgroundsAndBorders) {
  Scene s(120, 64, GetParam());
  s.place("-fx-background-color: #e04040; -fx-background-radius: 50%;", 4, 4, 40, 20);
  s.place("-fx-border-color: #2050c0; -fx-border-width: 3; -fx-border-insets: 0;", 52, 4, 28, 20);
  s.place("-fx-border-color: #2050c0; -fx-border-width: 3; -fx-border-insets: 0; -fx-border-style: solid centered;",
          88, 4, 28, 20);
  s.place("-fx-border-color: #2050c0; -fx-border-width: 3; -fx-border-style: solid outside;", 8, 36, 28, 20);
  s.place("-fx-border-color: #208040; -fx-border-width: 2; -fx-border-style: dashed;", 44, 36, 32, 20);
  s.place("-fx-border-color: #208040; -fx-border-width: 2; -fx-border-style: dotted; -fx-border-radius: 6;", 84, 36,
          32, 20);
  EXPECT_TRUE(testing::matches_golden(s.paint(), "borders_x" + std::to_string(static_cast<int>(GetParam()))));
}

TEST_P(Golden, Shadows) {
  Scene s(100, 60, GetParam());
  s.place("-fx-background-color: white; -fx-effect: dropshadow(gaussian, rgba(0,0,0,0.6), 10, 0, 0, 8);", 12, 8, 30,
          30);
  s.place("-fx-background-color: #80c0ff; -fx-effect: innershadow(gaussian, #203060, 6, 0, 3, 3);", 58, 8, 30, 30);
  EXPECT_TRUE(testing::matches_golden(s.paint(), "shadows_x" + std::to_string(static_cast<int>(GetParam()))));
}

TEST_P(Golden, OrderOpacityAndClip) {
  Scene s(90, 40, GetParam());
  // View orders 0, 2, 1: the second square ends on top.
  const NodeId a = s.place("-fx-background-color: #d03030;", 4, 4, 20, 20);
  const NodeId b = s.place("-fx-background-color: #30a030;", 12, 10, 20, 20);
  const NodeId c = s.place("-fx-background-color: #3030d0;", 20, 16, 20, 20);
  s.ui.node(a)->view_order = 0;
  s.ui.node(b)->view_order = 2;
  s.ui.node(c)->view_order = 1;
  // A clipped box: only the clip circle's part shows.
  const NodeId clipped = s.place("-fx-background-color: #e0a020;", 48, 4, 32, 32);
  s.ui.set_clip(clipped, s.ui.circle(12));
  s.ui.relocate(*s.ui.node(clipped)->clip, 4, 4);
  // Opacity 0 hides a whole subtree.
  const NodeId hidden = s.place("-fx-background-color: black; -fx-opacity: 0;", 60, 0, 30, 40);
  s.place("-fx-background-color: black;", 0, 0, 10, 10, hidden);
  EXPECT_TRUE(testing::matches_golden(s.paint(), "order_x" + std::to_string(static_cast<int>(GetParam()))));
}

TEST_P(Golden, LabelClippedByItsClipFlag) {
  Scene s(120, 44, GetParam());
  const auto add_label = [&s](double y, double height) {
    const NodeId label = s.ui.label(node::kLabel, "Label", {"label"}, "Quick Play");
    s.ui.insert_child(s.root, Ui::kEnd, label);
    s.ui.set_style(label, "-fx-font-family: Geist; -fx-font-size: 20; -fx-text-fill: #203060; "
                          "-fx-background-color: #f0e0a0;");
    s.ui.relocate(label, 4, y);
    s.ui.resize(label, 112, height);
    return label;
  };
  // The same text whole, then in a box lower than its line: cut at the box.
  const NodeId whole = add_label(2, 26);
  const NodeId cut = add_label(30, 12);
  s.restyle(s.root);
  for (const NodeId label : {whole, cut}) {
    s.ui.layout_labelled(label, css::Pos::CenterLeft, 0, 0, s.ui.node(label)->width, s.ui.node(label)->height);
  }
  ASSERT_TRUE(s.ui.data_of<controls::LabelledLayout>(cut)->clipped);
  ASSERT_FALSE(s.ui.data_of<controls::LabelledLayout>(whole)->clipped);
  EXPECT_TRUE(testing::matches_golden(s.paint(), "label_x" + std::to_string(static_cast<int>(GetParam()))));
}

INSTANTIATE_TEST_SUITE_P(Scales, Golden, ::testing::Values(1.0, 2.0));

TEST(PaintOrder, SortsByTheTotalOrderOfDoubles) {
  Ui ui;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> orders{nan, 1, -0.0, 0.0, -nan, -2, 0.0, 5};
  std::vector<NodeId> nodes;
  for (double v : orders) {
    nodes.push_back(ui.region());
    ui.node(nodes.back())->view_order = v;
  }
  std::vector<NodeId> sorted = nodes;
  sort_by_paint_order(ui, sorted);
  const std::vector<std::size_t> expected{4, 5, 2, 3, 6, 1, 7, 0};
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(sorted[i], nodes[expected[i]]) << i;
}

TEST(PaintNode, HiddenNodesPaintNothingBelowThem) {
  for (const char* style : {"-fx-opacity: 0;", "visibility: hidden;"}) {
    Scene s(20, 20);
    const NodeId parent = s.place(style, 0, 0, 20, 20);
    s.place("-fx-background-color: red;", 0, 0, 20, 20, parent);
    EXPECT_EQ(alpha(testing::pixel(s.paint(), 10, 10)), 0) << style;
  }
}

// A canvas of width x 20 in `parent` whose painter draws a rectangle with
// the paint over its box, `inset` in from its top-left corner.
node::CanvasData* rect_canvas(Scene& s, NodeId parent, double width, double inset, dori_canvas::gfx::Paint paint) {
  const NodeId canvas = s.ui.canvas(width, 20).node;
  s.ui.set_managed(canvas, false);
  s.ui.insert_child(parent, ui::Ui::kEnd, canvas);
  auto* data = s.ui.node(canvas)->kind.get<node::CanvasData>();
  data->painter = std::make_shared<const std::function<void(dori_canvas::gfx::Canvas&, double, double)>>(
      [paint, inset](dori_canvas::gfx::Canvas& target, double w, double h) {
        target.draw_rect(dori_canvas::gfx::Rect{inset, inset, w, h}, paint);
      });
  return data;
}

// A canvas painter drawing a see-through colour as it is (source, not
// over): in the layer the canvas opens for it, over what lies under it; a
// painter that layers itself draws straight onto the window.
TEST(PaintNode, ACanvasPainterThatLayersItselfDrawsStraightOntoWhatLiesUnder) {
  for (const bool itself : {false, true}) {
    Scene s(20, 20);
    s.ui.set_style(s.root, "-fx-background-color: red;");
    dori_canvas::gfx::Paint paint;
    paint.color = {0, 0, 1, 0.5f};
    paint.blend = dori_canvas::gfx::BlendMode::Src;
    rect_canvas(s, s.root, 20, 0, paint)->painter_layers_itself = itself;
    const std::uint32_t at = testing::pixel(s.paint(), 10, 10);
    if (itself) {
      EXPECT_LT(alpha(at), 200) << "as drawn, see-through";
      EXPECT_EQ(testing::red(at), 0) << "nothing of the red under it";
    } else {
      EXPECT_EQ(alpha(at), 255) << "over the red";
      EXPECT_GT(testing::red(at), 100);
    }
  }
}

// A card whose canvas paints all of the card's box opaque (the arcade's
// picture): the card's own fill lies under it and is not painted; the
// canvas's corner the painter leaves out here shows the window's clear
// pixels, not the fill. A painter not known to be opaque, or a canvas a
// pixel short of the card, leaves the fill painted.
TEST(PaintNode, ACardsFillUnderAnOpaqueCanvasIsNotPainted) {
  const struct {
    const char* name;
    bool opaque;
    double width;
    bool fill_painted;
  } cases[] = {
      {"an opaque painter over all of the card", true, 20, false},
      {"a painter not known to be opaque", false, 20, true},
      {"an opaque painter a pixel short", true, 19, true},
  };
  for (const auto& c : cases) {
    Scene s(20, 20);
    const NodeId card = s.place("-fx-background-color: red;", 0, 0, 20, 20, std::nullopt, node::Kind::plain(node::KindTag::StackPane), "StackPane");
    dori_canvas::gfx::Paint paint;
    paint.color = {0, 0, 1, 1};
    rect_canvas(s, card, c.width, 1, paint)->painter_opaque = c.opaque;
    const auto painted = s.paint();
    EXPECT_EQ(testing::blue(testing::pixel(painted, 10, 10)), 255) << c.name;
    EXPECT_EQ(alpha(testing::pixel(painted, 0, 0)), c.fill_painted ? 255 : 0) << c.name;
  }
}

TEST(PaintNode, SaveDepthIsKept) {
  Scene s(40, 40);
  const NodeId box = s.place("-fx-background-color: red; -fx-opacity: 0.5;", 0, 0, 20, 20);
  s.place("-fx-background-color: blue; -fx-effect: dropshadow(gaussian, black, 4, 0, 0, 2);", 0, 0, 10, 10, box);
  s.restyle(s.root);
  auto surface = dori_canvas::gfx::Surface::make(40, 40);
  const int before = surface->canvas().save_count();
  s.ui.paint_node(surface->canvas(), s.root);
  EXPECT_EQ(surface->canvas().save_count(), before);
}

// Effect layers are only as big as the node and its children, and effect
// nodes outside the clip are skipped: what reaches into view still shows,
// in a partial repaint too.
TEST(PaintNode, EffectLayersKeepOverflowAndShadowsFromOutside) {
  Scene s(60, 60);
  const NodeId card = s.place("-fx-background-color: white; -fx-effect: dropshadow(gaussian, black, 4, 0, 0, 2);", 4,
                              4, 20, 20);
  s.place("-fx-background-color: red;", 30, 30, 10, 10, card);
  // Far outside, shadow and all.
  const NodeId away = s.place("-fx-effect: dropshadow(gaussian, black, 2, 0, 0, 4);", 200, 200, 10, 10);
  s.place("-fx-background-color: blue;", -195, -160, 10, 10, away);
  auto surface = s.surface();
  const auto image = surface->snapshot();
  EXPECT_EQ(testing::pixel(image, 38, 38), 0xFFFF0000u) << "a child past its card's box";
  EXPECT_EQ(testing::pixel(image, 15, 15), 0xFFFFFFFFu);
  EXPECT_GT(alpha(testing::pixel(image, 14, 26)), 20) << "the card's shadow";
  EXPECT_EQ(alpha(testing::pixel(image, 50, 10)), 0);
  EXPECT_EQ(testing::pixel(image, 10, 45), 0xFF0000FFu) << "an overflowing child brings its node into view";
  // Repainting only rows of the card's shadow paints them as before.
  s.ui.windows()[s.window].dirty = dori_ui::ui::Damage(dori_canvas::gfx::Rect{4, 25, 24, 29});
  s.ui.repaint_window(s.window, surface->canvas());
  const auto repainted = surface->snapshot();
  for (int y = 24; y < 30; ++y) {
    for (int x = 3; x < 25; ++x) ASSERT_EQ(testing::pixel(repainted, x, y), testing::pixel(image, x, y)) << x << "," << y;
  }
}

// A layer for opacity holds all the node draws: backgrounds and borders
// reaching out of its box, and a child's, are not cut at the box.
TEST(PaintNode, OpacityLayersHoldWhatANodeDrawsOutsideItsBox) {
  struct Case {
    const char* name;
    const char* node_style;
    const char* child_style;  // a child over the whole box, when given
  };
  const Case cases[] = {
      {"background insets", "-fx-background-color: red; -fx-background-insets: -12;", nullptr},
      {"border insets", "-fx-border-color: red; -fx-border-width: 4; -fx-border-insets: -12;", nullptr},
      {"outside border", "-fx-border-color: red; -fx-border-width: 24; -fx-border-insets: 0;"
                         "-fx-border-style: solid outside;", nullptr},
      {"a child's background", "", "-fx-background-color: red; -fx-background-insets: -12;"},
      {"with an effect", "-fx-background-color: red; -fx-background-insets: -12;"
                         "-fx-effect: dropshadow(gaussian, black, 2, 0, 0, 0);", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s(100, 100);
    const NodeId box = s.place(c.node_style, 40, 40, 20, 20);
    if (c.child_style) s.place(c.child_style, 0, 0, 20, 20, box);
    const int opaque = alpha(testing::pixel(s.paint(), 30, 50));
    EXPECT_EQ(opaque, 255) << "9 px left of the box";
    s.ui.set_opacity(box, 0.5);
    const auto image = s.paint();
    EXPECT_NEAR(alpha(testing::pixel(image, 30, 50)), 128, 2);
    EXPECT_NEAR(alpha(testing::pixel(image, 50, 30)), 128, 2) << "9 px above the box";
  }
}

struct CacheScene : Scene {
  NodeId shadowed;
  CacheScene() : Scene(200, 120) {
    shadowed = place("-fx-background-color: white; -fx-effect: dropshadow(gaussian, black, 10, 0, 0, 8);", 30, 30, 20,
                     20);
  }
  const LayerCacheEntry* entry() { return ui.layer_cache().get(shadowed); }
};

TEST(LayerCache, ShadowNodeIsCachedWithItsMarginAndReused) {
  CacheScene s;
  s.paint();
  ASSERT_NE(s.entry(), nullptr);
  // Margin 8 + 10 + 4 = 22, plus 2 on each side.
  EXPECT_EQ(s.entry()->width, 20 + 2 * 24);
  EXPECT_EQ(s.entry()->height, 20 + 2 * 24);
  const cairo_surface_t* first = s.entry()->image.surface();
  s.paint();
  EXPECT_EQ(s.entry()->image.surface(), first) << "an unchanged node reuses its picture";
  s.ui.set_translate_x(s.shadowed, 0.5);
  s.paint();
  EXPECT_EQ(s.entry()->image.surface(), first) << "while it moves, the picture follows it";
  s.paint();
  EXPECT_NE(s.entry()->image.surface(), first) << "held still for a paint, it is made at the new place";
  EXPECT_FLOAT_EQ(s.entry()->translate_x, 30.5f - std::floor(30.5 - 24));
}

TEST(LayerCache, DeclinedUnderRotationAndForHugePictures) {
  CacheScene rotated;
  rotated.ui.node(rotated.shadowed)->rotate = 45;
  rotated.paint();
  EXPECT_EQ(rotated.entry(), nullptr);

  CacheScene huge;
  huge.ui.resize(huge.shadowed, 1501 - 48, 10);
  huge.paint();
  EXPECT_EQ(huge.entry(), nullptr);
  huge.ui.resize(huge.shadowed, 1500 - 48, 10);
  huge.paint();
  EXPECT_NE(huge.entry(), nullptr);
}

TEST(LayerCache, ZeroWidthShadowRegionPaintsNothing) {
  Scene s(40, 40);
  const NodeId empty = s.place("-fx-background-color: red; -fx-effect: dropshadow(gaussian, black, 10, 0, 0, 8);", 10,
                               10, 0, 20);
  const auto image = s.paint();
  EXPECT_EQ(s.ui.layer_cache().get(empty), nullptr);
  for (int x = 0; x < 40; x += 3) EXPECT_EQ(alpha(testing::pixel(image, x, 25)), 0);
}

TEST(LayerCache, EntriesUnusedFor240PaintsAreSwept) {
  CacheScene s;
  s.paint();
  s.ui.node(s.shadowed)->visible = false;
  auto surface = dori_canvas::gfx::Surface::make(200, 120);
  while (s.ui.paint_frames() < 240) s.ui.paint_window(s.window, surface->canvas());
  EXPECT_NE(s.entry(), nullptr) << "used at frame 1, kept at the sweep of 240";
  while (s.ui.paint_frames() < 360) s.ui.paint_window(s.window, surface->canvas());
  EXPECT_EQ(s.entry(), nullptr);
}

// What a card's background lets through.
enum class CardFill : std::uint8_t {
  SeeThrough,  // its children shape its shadow: the picture holds them
  Tinted,      // a frosted tint: its own box casts its shadow, as if opaque
  Opaque,      // its own box casts its shadow: the picture holds that alone
};

// A card (a VBox with a drop shadow) laid out by the layout pass: a title,
// a button with a hover look, two overlapping squares in a Pane and a
// badge. A budget of 0 bytes keeps no picture, so such a scene paints
// every effect live: the reference for the cached one. The window leaves
// room around the shadows, so that none is cut at its edges.
struct CardScene : Scene {
  NodeId card, title, button, pair, red, blue, badge;
  std::unordered_map<NodeId, std::uint64_t> label_versions;

  explicit CardScene(std::size_t budget = LayerCache::kDefaultBudget, CardFill fill = CardFill::SeeThrough)
      : Scene(220, 200) {
    ui.layer_cache().set_budget(budget);
    ui.add_stylesheet("card.css",
                      ".card { -fx-background-color: white; -fx-padding: 6; "
                      "-fx-effect: dropshadow(gaussian, rgba(0, 0, 0, 0.5), 8, 0, 0, 3); }\n"
                      ".see-through { -fx-background-color: rgba(255, 255, 255, 0.5); }\n"
                      ".tinted { -fx-background-color: rgba(255, 255, 255, 0.75); }\n"
                      ".title { -fx-font-family: Geist; -fx-font-size: 14; -fx-text-fill: #203060; }\n"
                      ".dark .title { -fx-text-fill: #30a060; }\n"
                      ".go { -fx-font-family: Geist; -fx-background-color: #cccccc; -fx-padding: 2 8; }\n"
                      ".go:hover { -fx-background-color: #e04040; }\n"
                      ".red { -fx-background-color: #d03030; }\n"
                      ".blue { -fx-background-color: #3030d0; }\n"
                      ".badge { -fx-background-color: #30a030; }\n"
                      ".quiet .elsewhere { -fx-padding: 1; }\n");
    card = ui.vbox({}, 4);
    ui.add_class(card, "card");
    if (fill == CardFill::SeeThrough) ui.add_class(card, "see-through");
    if (fill == CardFill::Tinted) ui.add_class(card, "tinted");
    ui.insert_child(root, Ui::kEnd, card);
    ui.relocate(card, 24, 20);
    ui.set_pref_width(card, 120);
    title = ui.label(node::kLabel, "Label", {"title"}, "Quick Play");
    button = ui.label(node::kButton, "Button", {"go"}, "Go");
    pair = ui.create(node::Kind::plain(node::KindTag::Pane), "Pane");
    ui.set_pref_size(pair, 40, 16);
    red = square(pair, "red", 0);
    blue = square(pair, "blue", 10);
    for (const NodeId child : {title, button, pair}) ui.insert_child(card, Ui::kEnd, child);
    badge = add_badge();
  }
  NodeId square(NodeId parent, std::string_view cls, double x) {
    const NodeId id = add("Region", {std::string(cls)}, parent);
    ui.set_pref_size(id, 20, 14);
    ui.relocate(id, x, 1);
    return id;
  }
  NodeId add_badge() {
    const NodeId id = add("Region", {"badge"}, card);
    ui.set_pref_size(id, 10, 10);
    return id;
  }
  // The layout pass, then the text of the labels that changed placed in
  // their boxes.
  void lay_out() {
    ui.layout();
    for (const NodeId label : ui.lookup_all(root, "Label")) {
      const node::Node& n = *ui.node(label);
      std::uint64_t& seen = label_versions[label];
      if (seen != 0 && seen == n.subtree_paint_version) continue;
      ui.layout_labelled(label, css::Pos::CenterLeft, 0, 0, n.width, n.height);
      seen = ui.node(label)->subtree_paint_version;
    }
  }
  // A whole frame: the layout, then the window painted whole.
  dori_canvas::gfx::Image frame() {
    lay_out();
    return paint();
  }
  // Whether the card is drawn from a kept picture.
  bool kept() {
    const LayerCacheEntry* e = ui.layer_cache().get(card);
    return e && e->image;
  }
  // The picture of the card's own box with its children over it, when
  // kept.
  const cairo_surface_t* whole() {
    const LayerCacheEntry* e = ui.layer_cache().get(card, Layer::WithChildren);
    return e && e->image ? e->image.surface() : nullptr;
  }
};

// A node taken out of the tree never shows its pictures again (its handle
// is stale): they go with it, not at a sweep 240 paints later, so a page
// left behind holds no picture as large as the window while the next one
// makes its own. A node taken out alone takes only its own.
TEST(LayerCache, ANodeTakenOutOfTheTreeTakesItsPicturesWithIt) {
  struct Case {
    const char* name;
    bool card;  // the card taken out, or only its badge
  };
  for (const Case c : {Case{"the card with its children", true}, Case{"the badge alone", false}}) {
    CardScene s(LayerCache::kDefaultBudget, CardFill::Opaque);
    s.ui.set_style(s.root, "-fx-background-color: #405060;");
    s.ui.set_style(s.badge, "-fx-effect: dropshadow(gaussian, black, 4, 0, 0, 2);");
    for (int i = 0; i < 3; ++i) s.frame();
    ASSERT_TRUE(s.kept()) << c.name;
    ASSERT_TRUE(s.ui.layer_cache().get(s.badge) && s.ui.layer_cache().get(s.badge)->image) << c.name;
    const std::size_t badge_bytes = s.ui.layer_cache().get(s.badge)->bytes();
    const std::size_t before = s.ui.layer_cache().bytes();

    const NodeId badge = s.badge, card = s.card;
    s.ui.destroy(c.card ? card : badge);
    EXPECT_EQ(s.ui.layer_cache().get(badge), nullptr) << c.name;
    if (c.card) {
      EXPECT_EQ(s.ui.layer_cache().get(card), nullptr) << c.name;
      EXPECT_EQ(s.ui.layer_cache().get(card, Layer::WithChildren), nullptr) << c.name;
      EXPECT_EQ(s.ui.layer_cache().size(), 0u) << c.name;
      EXPECT_EQ(s.ui.layer_cache().bytes(), 0u) << c.name;
    } else {
      EXPECT_TRUE(s.kept()) << c.name << ": the card keeps its own";
      EXPECT_EQ(s.ui.layer_cache().bytes(), before - badge_bytes) << c.name;
    }
  }
}

TEST(LayerCache, ACardIsKeptWithItsChildrenAndRepaintsEveryChangeBelowIt) {
  struct Change {
    const char* name;
    std::function<void(CardScene&)> apply;
  };
  const Change changes[] = {
      {"label text", [](CardScene& s) { s.ui.set_text(s.title, "Quick Join"); }},
      {"label colour", [](CardScene& s) { s.ui.set_style(s.title, "-fx-text-fill: #e02020;"); }},
      {"button hover", [](CardScene& s) { s.ui.set_pseudo_class(s.button, "hover", true); }},
      {"view order", [](CardScene& s) { s.ui.set_view_order(s.red, 1); }},
      {"moved square", [](CardScene& s) { s.ui.relocate(s.blue, 16, 1); }},
      {"hidden badge", [](CardScene& s) { s.ui.set_visible(s.badge, false); }},
      {"badge opacity", [](CardScene& s) { s.ui.set_opacity(s.badge, 0.3); }},
      {"badge destroyed", [](CardScene& s) { s.ui.destroy(s.badge); }},
      {"badge freed in place", [](CardScene& s) { s.ui.remove(s.badge); }},
      {"badge added", [](CardScene& s) { s.add_badge(); }},
      {"restyled from above", [](CardScene& s) { s.ui.add_class(s.root, "dark"); }},
  };
  for (const Change& c : changes) {
    CardScene cached;
    CardScene live(0);
    const auto before = live.frame();
    cached.frame();
    ASSERT_TRUE(cached.kept()) << c.name;
    const cairo_surface_t* picture = cached.ui.layer_cache().get(cached.card)->image.surface();
    EXPECT_TRUE(testing::same_pixels(cached.frame(), before)) << c.name;
    EXPECT_EQ(cached.ui.layer_cache().get(cached.card)->image.surface(), picture) << c.name << ": reused";
    EXPECT_EQ(live.ui.layer_cache().size(), 0u);

    c.apply(cached);
    c.apply(live);
    const auto after = live.frame();
    ASSERT_FALSE(testing::same_pixels(after, before)) << c.name << " shows";
    // Painted live once, then kept again, then drawn from the new picture.
    for (int paint = 0; paint < 3; ++paint) {
      EXPECT_TRUE(testing::same_pixels(cached.frame(), after)) << c.name << ", paint " << paint;
    }
    EXPECT_TRUE(cached.kept()) << c.name;
    EXPECT_NE(cached.ui.layer_cache().get(cached.card)->image.surface(), picture) << c.name;
  }
}

TEST(LayerCache, AnOpaqueCardKeepsItsShadowWhileItsChildrenChange) {
  struct Change {
    const char* name;
    std::function<void(CardScene&)> apply;
    bool reshapes;  // the card's own box changes: a new picture
  };
  const Change changes[] = {
      {"label colour", [](CardScene& s) { s.ui.set_style(s.title, "-fx-text-fill: #e02020;"); }, false},
      {"button hover", [](CardScene& s) { s.ui.set_pseudo_class(s.button, "hover", true); }, false},
      {"view order", [](CardScene& s) { s.ui.set_view_order(s.red, 1); }, false},
      {"moved square", [](CardScene& s) { s.ui.relocate(s.blue, 16, 1); }, false},
      {"badge opacity", [](CardScene& s) { s.ui.set_opacity(s.badge, 0.3); }, false},
      {"badge added", [](CardScene& s) { s.add_badge(); }, true},
      {"card restyled", [](CardScene& s) { s.ui.set_style(s.card, "-fx-background-color: #f0f0ff;"); }, true},
  };
  for (const Change& c : changes) {
    CardScene cached(LayerCache::kDefaultBudget, CardFill::Opaque);
    CardScene live(0, CardFill::Opaque);
    const auto before = live.frame();
    EXPECT_TRUE(testing::same_pixels(cached.frame(), before)) << c.name;
    ASSERT_TRUE(cached.kept()) << c.name;
    const cairo_surface_t* picture = cached.ui.layer_cache().get(cached.card)->image.surface();

    c.apply(cached);
    c.apply(live);
    const auto after = live.frame();
    ASSERT_FALSE(testing::same_pixels(after, before)) << c.name << " shows";
    for (int paint = 0; paint < 3; ++paint) {
      EXPECT_TRUE(testing::same_pixels(cached.frame(), after)) << c.name << ", paint " << paint;
    }
    ASSERT_TRUE(cached.kept()) << c.name;
    EXPECT_EQ(cached.ui.layer_cache().get(cached.card)->image.surface() != picture, c.reshapes) << c.name;
  }
}

// A restyle that draws the card as before gives it a new style record and
// asks for no paint (a class above it that a rule asks of ancestors but
// that reaches none of its values, its own style set to what the sheet
// gives): its kept picture stays, whatever holds the shadow.
TEST(LayerCache, ARestyleThatDrawsTheCardAsBeforeKeepsItsPicture) {
  struct Change {
    const char* name;
    std::function<void(CardScene&)> apply;
  };
  const Change changes[] = {
      {"a class a rule asks above it", [](CardScene& s) { s.ui.add_class(s.root, "quiet"); }},
      {"its own style the sheet's values", [](CardScene& s) { s.ui.set_style(s.card, "-fx-padding: 6;"); }},
  };
  for (const CardFill fill : {CardFill::SeeThrough, CardFill::Opaque}) {
    for (const Change& c : changes) {
      SCOPED_TRACE(std::string(c.name) + (fill == CardFill::Opaque ? ", opaque" : ", see-through"));
      CardScene cached(LayerCache::kDefaultBudget, fill);
      const auto before = cached.frame();
      ASSERT_TRUE(cached.kept());
      const cairo_surface_t* picture = cached.ui.layer_cache().get(cached.card)->image.surface();
      const auto record = cached.ui.node(cached.card)->computed;

      c.apply(cached);
      for (int paint = 0; paint < 3; ++paint) EXPECT_TRUE(testing::same_pixels(cached.frame(), before));
      EXPECT_NE(cached.ui.node(cached.card)->computed, record) << "restyled";
      ASSERT_TRUE(cached.kept());
      EXPECT_EQ(cached.ui.layer_cache().get(cached.card)->image.surface(), picture) << "the same picture";
    }
  }
}

// The largest difference of a channel between the two pictures, inside
// the box and outside it.
std::pair<int, int> largest_differences(const dori_canvas::gfx::Image& a, const dori_canvas::gfx::Image& b,
                                        const Bounds& box) {
  std::pair<int, int> most{0, 0};
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const bool in = x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height;
      for (int shift = 0; shift < 32; shift += 8) {
        const int d = std::abs(testing::channel(testing::pixel(a, x, y), shift) -
                               testing::channel(testing::pixel(b, x, y), shift));
        int& slot = in ? most.first : most.second;
        slot = std::max(slot, d);
      }
    }
  }
  return most;
}

TEST(LayerCache, ATintedCardKeepsItsShadowLookingAsTheWholeCardCastIt) {
  CardScene cached(LayerCache::kDefaultBudget, CardFill::Tinted);
  CardScene live(0, CardFill::Tinted);
  // Where the card's children stand, the whole card would cast a slightly
  // darker shadow: seen through the tint, and where they come close to its
  // edges, a little in the shadow around it; at most about 3% of a channel.
  const auto compare = [&] {
    // The card's box is read once both frames are laid out: arguments are
    // evaluated in no fixed order (GCC reads the last one first).
    const auto got = cached.frame();
    const auto want = live.frame();
    const auto [inside, outside] = largest_differences(got, want, live.ui.bounds_in_scene(live.card));
    EXPECT_LE(inside, 8);
    EXPECT_LE(outside, 4);
  };
  compare();
  ASSERT_TRUE(cached.kept());
  const cairo_surface_t* picture = cached.ui.layer_cache().get(cached.card)->image.surface();
  for (CardScene* s : {&cached, &live}) s->ui.set_pseudo_class(s->button, "hover", true);
  compare();
  EXPECT_EQ(cached.ui.layer_cache().get(cached.card)->image.surface(), picture);
}

TEST(LayerCache, AnOpaqueCardIsKeptWholeWithItsChildrenUntilOneChanges) {
  struct Change {
    const char* name;
    std::function<void(CardScene&)> apply;
  };
  const Change changes[] = {
      {"label colour", [](CardScene& s) { s.ui.set_style(s.title, "-fx-text-fill: #e02020;"); }},
      {"button hover", [](CardScene& s) { s.ui.set_pseudo_class(s.button, "hover", true); }},
      {"badge added", [](CardScene& s) { s.add_badge(); }},
      {"card restyled", [](CardScene& s) { s.ui.set_style(s.card, "-fx-background-color: #f0f0ff;"); }},
  };
  for (const Change& c : changes) {
    CardScene cached(LayerCache::kDefaultBudget, CardFill::Opaque);
    CardScene live(0, CardFill::Opaque);
    // On a window background, as a page shows its cards.
    for (CardScene* s : {&cached, &live}) s->ui.set_style(s->root, "-fx-background-color: #405060;");
    const auto before = live.frame();
    EXPECT_TRUE(testing::same_pixels(cached.frame(), before)) << c.name;
    EXPECT_EQ(cached.whole(), nullptr) << c.name << ": the first paint makes no picture of it";
    EXPECT_TRUE(testing::same_pixels(cached.frame(), before)) << c.name;
    const cairo_surface_t* picture = cached.whole();
    ASSERT_NE(picture, nullptr) << c.name << ": made whole at the second";
    EXPECT_TRUE(testing::same_pixels(cached.frame(), before)) << c.name;
    EXPECT_EQ(cached.whole(), picture) << c.name << ": reused";

    c.apply(cached);
    c.apply(live);
    const auto after = live.frame();
    ASSERT_FALSE(testing::same_pixels(after, before)) << c.name << " shows";
    EXPECT_TRUE(testing::same_pixels(cached.frame(), after)) << c.name << ", the paint after the change";
    EXPECT_EQ(cached.whole(), nullptr) << c.name << ": painted live once";
    EXPECT_TRUE(testing::same_pixels(cached.frame(), after)) << c.name << ", still for a paint";
    picture = cached.whole();
    EXPECT_NE(picture, nullptr) << c.name << ": made whole again";
    EXPECT_TRUE(testing::same_pixels(cached.frame(), after)) << c.name;
    EXPECT_EQ(cached.whole(), picture) << c.name;
  }
}

TEST(LayerCache, ACardIsKeptWholeOnlyWhereItsChildrenStandOnWholePixelsOfAnOpaqueFill) {
  struct Case {
    const char* name;
    CardFill fill;
    const char* card_style;
    bool whole;
  };
  const Case cases[] = {
      {"opaque, padded", CardFill::Opaque, "", true},
      {"opaque, rounded", CardFill::Opaque, "-fx-background-radius: 8; -fx-padding: 8;", true},
      {"opaque, children at its edges", CardFill::Opaque, "-fx-padding: 0;", false},
      {"frosted tint", CardFill::Tinted, "", false},
      {"see-through", CardFill::SeeThrough, "", false},
  };
  for (const Case& c : cases) {
    CardScene cached(LayerCache::kDefaultBudget, c.fill);
    CardScene live(0, c.fill);
    for (CardScene* s : {&cached, &live}) s->ui.set_style(s->card, c.card_style);
    const auto want = live.frame();
    for (int paint = 0; paint < 2; ++paint) {
      const auto got = cached.frame();
      if (c.fill != CardFill::Tinted) {
        EXPECT_TRUE(testing::same_pixels(got, want)) << c.name << ", paint " << paint;
      }
    }
    EXPECT_EQ(cached.whole() != nullptr, c.whole) << c.name;
  }
}

TEST(LayerCache, ARepaintShowingLessThanHalfACardPaintsItLiveAndMakesNoPicture) {
  CardScene cached(LayerCache::kDefaultBudget, CardFill::Opaque);
  CardScene live(0, CardFill::Opaque);
  cached.lay_out();
  auto surface = cached.surface();
  for (CardScene* s : {&cached, &live}) s->ui.set_pseudo_class(s->button, "hover", true);
  cached.lay_out();
  ASSERT_TRUE(cached.ui.repaint_window(cached.window, surface->canvas()));
  ASSERT_EQ(cached.whole(), nullptr) << "painted live after the hover";
  const auto repaint = [&](const dori_canvas::gfx::Rect& area) {
    cached.ui.windows()[cached.window].dirty = dori_ui::ui::Damage(area);
    EXPECT_TRUE(cached.ui.repaint_window(cached.window, surface->canvas()));
    return surface->snapshot();
  };
  const auto want = live.frame();
  EXPECT_TRUE(testing::same_pixels(repaint({30, 30, 90, 50}), want));
  EXPECT_EQ(cached.whole(), nullptr) << "a strip of the card";
  EXPECT_TRUE(testing::same_pixels(repaint({0, 0, 220, 200}), want));
  EXPECT_NE(cached.whole(), nullptr) << "all of it";
}

TEST(LayerCache, ACardStoppingAfterASlideIsKeptWholeWithThePicturesInsideMadeInPlace) {
  CardScene cached(LayerCache::kDefaultBudget, CardFill::Opaque);
  CardScene live(0, CardFill::Opaque);
  for (CardScene* s : {&cached, &live}) {
    // A badge with a shadow of its own, kept as its own picture.
    s->ui.set_style(s->card, "-fx-padding: 16;");
    s->ui.set_style(s->badge, "-fx-effect: dropshadow(gaussian, rgba(0, 0, 0, 0.6), 3, 0, 0, 1);");
  }
  for (int paint = 0; paint < 2; ++paint) EXPECT_TRUE(testing::same_pixels(cached.frame(), live.frame()));
  ASSERT_NE(cached.whole(), nullptr);
  ASSERT_NE(cached.ui.layer_cache().get(cached.badge), nullptr);
  for (const double y : {5.5, 3.3, 1.7}) {
    for (CardScene* s : {&cached, &live}) s->ui.set_translate_y(s->card, y);
    cached.frame();
    EXPECT_EQ(cached.whole(), nullptr) << "sliding, at " << y;
  }
  // Stopped at a part of a pixel: a paint with every picture resampled,
  // then everything is made again where it stands.
  const auto want = live.frame();
  cached.frame();
  for (int paint = 0; paint < 2; ++paint) {
    EXPECT_TRUE(testing::same_pixels(cached.frame(), want)) << "paint " << paint;
    EXPECT_NE(cached.whole(), nullptr) << "paint " << paint;
  }
}

TEST(LayerCache, AChildReachingOutOfAnOpaqueCardShapesItsShadowAgain) {
  CardScene cached(LayerCache::kDefaultBudget, CardFill::Opaque);
  CardScene live(0, CardFill::Opaque);
  cached.frame();
  ASSERT_TRUE(cached.kept());
  // The square now hangs out of the card's left edge: the card's box alone
  // no longer casts the shadow.
  for (CardScene* s : {&cached, &live}) s->ui.relocate(s->blue, -30, 1);
  const auto after = live.frame();
  for (int paint = 0; paint < 3; ++paint) {
    EXPECT_TRUE(testing::same_pixels(cached.frame(), after)) << "paint " << paint;
  }
}

TEST(LayerCache, ASlidingCardIsDrawnFromItsPictureAndMadeAgainWhereItStops) {
  for (const CardFill fill : {CardFill::SeeThrough, CardFill::Opaque}) {
    CardScene cached(LayerCache::kDefaultBudget, fill);
    CardScene live(0, fill);
    cached.frame();
    ASSERT_TRUE(cached.kept());
    const cairo_surface_t* picture = cached.ui.layer_cache().get(cached.card)->image.surface();
    // An entrance: 10 lower, sliding up by whole and by part pixels.
    for (const double y : {10.0, 7.0, 4.35, 2.6, 1.25, 0.4}) {
      for (CardScene* s : {&cached, &live}) s->ui.set_translate_y(s->card, y);
      const auto want = live.frame();
      const auto got = cached.frame();
      EXPECT_EQ(cached.ui.layer_cache().get(cached.card)->image.surface(), picture) << "not filtered again at " << y;
      if (y == std::floor(y)) {
        EXPECT_TRUE(testing::same_pixels(got, want)) << "a whole-pixel move draws the same pixels, at " << y;
      } else {
        // Resampled at the part of a pixel: each edge spreads over two,
        // and the window asks for the paint that makes it afresh.
        EXPECT_TRUE(cached.ui.windows()[cached.window].needs_repaint) << y;
        const auto [inside, outside] = largest_differences(got, want, live.ui.bounds_in_scene(live.card));
        EXPECT_LE(outside, 64) << y;
      }
    }
    cached.frame();
    EXPECT_NE(cached.ui.layer_cache().get(cached.card)->image.surface(), picture);
    EXPECT_FALSE(cached.ui.windows()[cached.window].needs_repaint) << "made afresh: no paint more";
    EXPECT_TRUE(testing::same_pixels(cached.frame(), live.frame())) << "made again where it stopped";
  }
}

// A card growing into place (an entrance scaling from 0.96, a glow
// spreading out): its picture is drawn at each new size instead of being
// painted and filtered again, the window asks for the paint that makes it
// afresh, and where the scale holds it is made again, the same pixels as
// painted live.
TEST(LayerCache, AGrowingCardIsDrawnFromItsPictureScaledAndMadeAgainWhereItsScaleHolds) {
  for (const CardFill fill : {CardFill::SeeThrough, CardFill::Opaque}) {
    CardScene cached(LayerCache::kDefaultBudget, fill);
    CardScene live(0, fill);
    for (CardScene* s : {&cached, &live}) {
      s->ui.set_transform_field(s->card, &node::Node::scale_x, 0.96);
      s->ui.set_transform_field(s->card, &node::Node::scale_y, 0.96);
    }
    for (int paint = 0; paint < 2; ++paint) EXPECT_TRUE(testing::same_pixels(cached.frame(), live.frame()));
    ASSERT_TRUE(cached.kept());
    const cairo_surface_t* picture = cached.ui.layer_cache().get(cached.card)->image.surface();
    for (const double scale : {0.97, 0.985, 0.996, 1.0}) {
      for (CardScene* s : {&cached, &live}) {
        s->ui.set_transform_field(s->card, &node::Node::scale_x, scale);
        s->ui.set_transform_field(s->card, &node::Node::scale_y, scale);
      }
      (void)cached.frame();
      EXPECT_EQ(cached.ui.layer_cache().get(cached.card)->image.surface(), picture) << "not filtered again at " << scale;
      EXPECT_TRUE(cached.ui.windows()[cached.window].needs_repaint) << scale;
    }
    cached.frame();
    EXPECT_NE(cached.ui.layer_cache().get(cached.card)->image.surface(), picture);
    EXPECT_FALSE(cached.ui.windows()[cached.window].needs_repaint) << "made afresh: no paint more";
    EXPECT_TRUE(testing::same_pixels(cached.frame(), live.frame())) << "made again where its scale held";
  }
}

// The same slide played by an animation, as an entrance plays it: each
// step moves the card without changing what it draws, so its picture
// follows it, and is made again where it stops.
TEST(LayerCache, ACardSlidByAnAnimationIsDrawnFromItsPicture) {
  CardScene cached;
  CardScene live(0);
  cached.frame();
  live.frame();
  ASSERT_TRUE(cached.kept());
  const cairo_surface_t* picture = cached.ui.layer_cache().get(cached.card)->image.surface();
  for (CardScene* s : {&cached, &live}) {
    const anim::KeyValue to{10.0, anim::Interpolator::linear(),
                            anim::Target::of(anim::Target::Kind::TranslateY, s->card)};
    s->ui.play(s->ui.add_animation(anim::AnimationKind::Timeline, {}, {{48, {to}, nullptr}}, 48));
  }
  for (int step = 0; step < 3; ++step) {
    for (CardScene* s : {&cached, &live}) anim::pulse(s->ui, true);
    (void)live.frame();
    (void)cached.frame();
    ASSERT_TRUE(cached.kept()) << step;
    EXPECT_EQ(cached.ui.layer_cache().get(cached.card)->image.surface(), picture) << "not painted again, step " << step;
  }
  cached.frame();
  EXPECT_TRUE(testing::same_pixels(cached.frame(), live.frame())) << "made again where it stopped";
}

// A card with no effect fading in, as an entrance fades a new tile: its
// children are painted once into its picture, which each later opacity
// draws; the pixels are those of the card painted live at that opacity.
TEST(LayerCache, AFadingCardIsDrawnFromItsPictureAtEachOpacity) {
  CardScene cached;
  CardScene live(0);
  for (CardScene* s : {&cached, &live}) s->ui.set_style(s->card, "-fx-effect: null;");
  const cairo_surface_t* picture = nullptr;
  for (const double opacity : {0.1, 0.25, 0.5, 0.8, 0.95}) {
    for (CardScene* s : {&cached, &live}) s->ui.set_opacity(s->card, opacity);
    EXPECT_TRUE(testing::same_pixels(cached.frame(), live.frame())) << opacity;
    ASSERT_TRUE(cached.kept()) << opacity;
    const cairo_surface_t* now = cached.ui.layer_cache().get(cached.card)->image.surface();
    if (picture) {
      EXPECT_EQ(now, picture) << "not painted again at " << opacity;
    }
    picture = now;
  }
  EXPECT_EQ(live.ui.layer_cache().size(), 0u);
  // At full opacity it is painted as any other card, without a picture.
  for (CardScene* s : {&cached, &live}) s->ui.set_opacity(s->card, 1);
  EXPECT_TRUE(testing::same_pixels(cached.frame(), live.frame()));
}

// A card fading while an animation moves a child in it (a splash leaving
// while its parts still grow and turn): a picture made now would not hold
// at the next paint, so it is painted live, with the same pixels, until the
// motion ends; then its picture is made where the key holds. A motion still
// in its delay, or paused, moves nothing: the picture is made at once.
TEST(LayerCache, AFadeOverAChildInMotionIsPaintedLiveUntilTheMotionEnds) {
  struct Case {
    const char* name;
    double delay;
    bool paused;
    bool kept_at_once;
  };
  const Case cases[] = {
      {"moving", 0, false, false},
      {"in its delay", 1000, false, true},
      {"paused", 0, true, true},
  };
  for (const Case& c : cases) {
    CardScene cached;
    CardScene live(0);
    std::unordered_map<const CardScene*, std::size_t> slides;
    for (CardScene* s : {&cached, &live}) {
      s->ui.set_style(s->card, "-fx-effect: null;");
      const anim::KeyValue to{30.0, anim::Interpolator::linear(),
                              anim::Target::of(anim::Target::Kind::TranslateX, s->blue)};
      const std::size_t slide = s->ui.add_animation(anim::AnimationKind::Timeline, {}, {{48, {to}, nullptr}}, 48);
      s->ui.animation(slide)->set_delay(c.delay);
      s->ui.play(slide);
      slides[s] = slide;
      anim::pulse(s->ui, true);
      if (c.paused) s->ui.pause_animation(slide);
      s->ui.set_opacity(s->card, 0.5);
    }
    EXPECT_TRUE(testing::same_pixels(cached.frame(), live.frame())) << c.name;
    EXPECT_EQ(cached.kept(), c.kept_at_once) << c.name;
    if (c.kept_at_once) continue;
    // Moving at every paint: still no picture.
    for (int step = 0; step < 2; ++step) {
      for (CardScene* s : {&cached, &live}) {
        s->ui.set_transform_field(s->blue, &node::Node::translate_x, 8.0 * (step + 1));
      }
      EXPECT_TRUE(testing::same_pixels(cached.frame(), live.frame())) << c.name << ", step " << step;
      EXPECT_FALSE(cached.kept()) << c.name << ", step " << step;
    }
    // The motion over, the card holds for a paint and is kept.
    for (CardScene* s : {&cached, &live}) s->ui.stop_animation(slides[s]);
    EXPECT_TRUE(testing::same_pixels(cached.frame(), live.frame())) << c.name;
    EXPECT_TRUE(cached.kept()) << c.name;
  }
}

// A card marked still (a page fading out while the next comes in) keeps the
// picture made at its first paint, still opaque: a spinner turning inside it
// and a label changing are not painted again; the picture takes each opacity.
TEST(LayerCache, AStillCardFadesFromThePictureOfItsFirstPaint) {
  // A card without a shadow holding a spinner, its clock at `ms`.
  const auto spinning = [](CardScene& s, double opacity, double ms) {
    s.ui.set_style(s.card, "-fx-effect: null;");
    s.ui.set_fixed_clock(ms);
    const NodeId spinner = s.ui.progress_indicator();
    s.ui.set_pref_size(spinner, 30, 30);
    s.ui.insert_child(s.card, Ui::kEnd, spinner);
    s.ui.set_opacity(s.card, opacity);
  };
  CardScene still;
  CardScene live(0);
  for (CardScene* s : {&still, &live}) spinning(*s, 1, 0);
  still.ui.node(still.card)->still_picture = true;
  EXPECT_TRUE(testing::same_pixels(still.frame(), live.frame()));
  ASSERT_TRUE(still.kept()) << "kept, though a spinner turns in it";
  const cairo_surface_t* picture = still.ui.layer_cache().get(still.card)->image.surface();
  for (const double opacity : {0.6, 0.3}) {
    for (CardScene* s : {&still, &live}) {
      s->ui.set_fixed_clock(opacity < 0.5 ? 3400 : 1700);
      s->ui.set_text(s->title, "Play now");
      s->ui.set_opacity(s->card, opacity);
    }
    const auto drawn = still.frame();
    EXPECT_FALSE(testing::same_pixels(drawn, live.frame())) << "the live card moves on at " << opacity;
    EXPECT_EQ(still.ui.layer_cache().get(still.card)->image.surface(), picture) << "not painted again at " << opacity;
    CardScene first_look(0);
    spinning(first_look, opacity, 0);
    EXPECT_TRUE(testing::same_pixels(drawn, first_look.frame())) << "its first look at " << opacity;
  }
}

// A large card (a page leaving the window) held still: the pixels of the
// picture its next paint makes are readied before that paint, on pages a
// worker makes resident, and the paint draws into them the pixels a fresh
// picture shows (to a level). Pixels no paint took go at the end of the
// paint; a small card readies none.
struct LargeCardScene : Scene {
  NodeId card;
  LargeCardScene() : Scene(400, 300, 2.0) {
    ui.set_style(root, "-fx-background-color: #f4f0e8;");
    card = put("-fx-background-color: #3060c0; -fx-background-radius: 14;", 20, 20, 360, 260);
    put("-fx-background-color: #d03030;", 30, 40, 120, 80, card);
    put("-fx-background-color: rgba(255, 255, 255, 0.5);", 100, 90, 200, 120, card);
    ui.layout();
  }
  const dori_canvas::gfx::Image* picture() {
    const LayerCacheEntry* e = ui.layer_cache().get(card);
    return e && e->image ? &e->image : nullptr;
  }
  const std::uint8_t* picture_pixels() {
    return picture() ? reinterpret_cast<const std::uint8_t*>(picture()->pixels()) : nullptr;
  }
};

TEST(LayerCache, ALargeCardHeldStillIsDrawnIntoPixelsReadiedBeforeItsPaint) {
  LargeCardScene held;
  LargeCardScene marked;
  for (LargeCardScene* s : {&held, &marked}) (void)s->paint();
  held.ui.hold_still(held.card);
  marked.ui.node(marked.card)->still_picture = true;
  EXPECT_TRUE(held.ui.node(held.card)->still_picture);
  const auto [width, height] = paint::ready_pixels_size();
  // At the window's scale, with the margin a picture keeps.
  EXPECT_GE(width, 720);
  EXPECT_GE(height, 520);
  const std::uint8_t* readied = paint::ready_pixels_data();
  ASSERT_NE(readied, nullptr);
  EXPECT_TRUE(dori::testsupport::eventually([] { return paint::ready_pixels_resident(); }))
      << "the worker made every page resident";

  const dori_canvas::gfx::Image drawn = held.paint();
  EXPECT_EQ(paint::ready_pixels_data(), nullptr) << "taken by the paint";
  ASSERT_NE(held.picture(), nullptr);
  EXPECT_EQ(held.picture_pixels(), readied) << "drawn into the readied pixels";
  EXPECT_EQ(held.picture()->width(), width);
  EXPECT_EQ(held.picture()->height(), height);
  // Pixman may round an anti-aliased edge one level apart where the rows
  // start at another alignment.
  EXPECT_TRUE(testing::same_pixels(drawn, marked.paint(), 1));
  for (LargeCardScene* s : {&held, &marked}) s->ui.set_opacity(s->card, 0.4);
  EXPECT_TRUE(testing::same_pixels(held.paint(), marked.paint(), 1)) << "fading from its picture";
  EXPECT_EQ(held.picture_pixels(), readied);

  // Laid out at another size before its paint: the paint makes its picture
  // afresh and lets the readied pixels go.
  LargeCardScene resized;
  (void)resized.paint();
  resized.ui.hold_still(resized.card);
  const std::uint8_t* unused = paint::ready_pixels_data();
  ASSERT_NE(unused, nullptr);
  resized.ui.set_pref_size(resized.card, 300, 240);
  resized.ui.layout();
  (void)resized.paint();
  EXPECT_EQ(paint::ready_pixels_data(), nullptr) << "let go of at the end of the paint";
  EXPECT_NE(resized.picture_pixels(), nullptr);
  EXPECT_NE(resized.picture_pixels(), unused);

  // A small card's picture faults too few pages to ready.
  CardScene small;
  (void)small.frame();
  small.ui.hold_still(small.card);
  EXPECT_TRUE(small.ui.node(small.card)->still_picture);
  EXPECT_EQ(paint::ready_pixels_data(), nullptr);
}

// A glow as a splash draws it: a filled circle (its layout box empty, its
// outline about its centre), fading, in a scene with its layer cache or
// without one.
struct GlowScene : Scene {
  NodeId glow;
  explicit GlowScene(std::size_t budget = LayerCache::kDefaultBudget) : Scene(200, 200) {
    ui.layer_cache().set_budget(budget);
    glow = ui.circle(40);
    ui.insert_child(root, Ui::kEnd, glow);
    ui.relocate(glow, 100, 100);
    look("#e04040");
    ui.set_opacity(glow, 0.6);
  }
  void look(std::string_view colour) { ui.set_style(glow, "-fx-fill: " + std::string(colour) + ";"); }
  void grow(double scale) {
    ui.set_transform_field(glow, &node::Node::scale_x, scale);
    ui.set_transform_field(glow, &node::Node::scale_y, scale);
  }
  const cairo_surface_t* picture() {
    const LayerCacheEntry* e = ui.layer_cache().get(glow);
    return e && e->image ? e->image.surface() : nullptr;
  }
};

// Its picture holds the whole circle, not the empty box it is laid out in.
TEST(LayerCache, AFadingCircleIsDrawnWholeFromItsPicture) {
  GlowScene cached;
  GlowScene live(0);
  for (const double opacity : {0.6, 0.3}) {
    for (GlowScene* s : {&cached, &live}) s->ui.set_opacity(s->glow, opacity);
    EXPECT_TRUE(testing::same_pixels(cached.paint(), live.paint())) << opacity;
    EXPECT_NE(cached.picture(), nullptr) << opacity;
  }
}

// Growing at every frame after its look changed (a glow spreading out as
// the splash leaves): its picture is made again at once and followed,
// instead of painting the circle through a layer at every frame while
// its scale never holds.
TEST(LayerCache, AGlowGrowingAfterItsLookChangedIsMadeOnceAndFollowed) {
  GlowScene s;
  (void)s.paint();
  ASSERT_NE(s.picture(), nullptr);
  s.look("#40a0e0");
  s.grow(1.1);
  (void)s.paint();
  EXPECT_EQ(s.picture(), nullptr) << "its new look painted live once";
  s.grow(1.2);
  (void)s.paint();
  const cairo_surface_t* made = s.picture();
  ASSERT_NE(made, nullptr) << "made while it grows";
  for (const double scale : {1.4, 1.7, 2.0}) {
    s.grow(scale);
    (void)s.paint();
    EXPECT_EQ(s.picture(), made) << "followed, not painted again, at " << scale;
  }
  // Where its scale holds, it is made afresh there: the picture of a glow
  // that stood at that scale from the start.
  GlowScene rest;
  rest.look("#40a0e0");
  rest.grow(2.0);
  (void)rest.paint();
  (void)s.paint();
  EXPECT_NE(s.picture(), made);
  EXPECT_TRUE(testing::same_pixels(s.paint(), rest.paint()));
}

// A dialog's shadowed plate growing in, as an entrance grows it (its frame
// scaled from 0.94 to 1, rising or not): the plate's picture is made at its
// first paint as the plate will stand at rest, each frame of the growth
// draws that picture, and at rest it is shown as made, the same pixels as
// the plate painted live there: a blur as large as the plate made once.
TEST(LayerCache, AShadowGrowingInIsMadeOnceAsItWillStandAtRest) {
  const struct {
    const char* name;
    bool rises;
  } cases[] = {{"growing", false}, {"growing and rising", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    struct Dialog : Scene {
      NodeId frame, plate;
      explicit Dialog(bool rises) : Scene(300, 240) {
        ui.layer_cache().set_budget(LayerCache::kDefaultBudget);
        frame = place("", 40, 30, 200, 150, {}, node::Kind::plain(node::KindTag::StackPane), "StackPane");
        plate = place("-fx-background-color: #151317; -fx-background-radius: 18; "
                      "-fx-effect: dropshadow(gaussian, rgba(0, 0, 0, 0.55), 36, 0.2, 0, 10);",
                      0, 0, 200, 150, frame);
        ui.set_pref_size(plate, 200, 150);
        std::vector<std::size_t> motion{ui.scale_to(frame, {0.94, 0.94}, {1.0, 1.0}, 320)};
        if (rises) motion.push_back(ui.translate_to(frame, {std::nullopt, 18.0}, {std::nullopt, 0.0}, 320));
        for (const std::size_t a : motion) {
          ui.animation(a)->set_interpolator(anim::Interpolator::spline_of(0.16, 1, 0.3, 1));
          ui.play(a);
        }
      }
      const LayerCacheEntry* picture() { return ui.layer_cache().get(plate); }
    };
    Dialog cached(c.rises);
    Dialog live(c.rises);
    live.ui.layer_cache().set_budget(0);
    anim::pulse(cached.ui, true);
    (void)cached.paint();
    ASSERT_NE(cached.picture(), nullptr);
    ASSERT_TRUE(cached.picture()->image);
    EXPECT_EQ(cached.picture()->scale_x, 1.0f) << "made at its size at rest";
    const cairo_surface_t* made = cached.picture()->image.surface();
    for (int frame = 1; frame <= 24; ++frame) {
      anim::pulse(cached.ui, true);
      (void)cached.paint();
      ASSERT_NE(cached.picture(), nullptr) << frame;
      EXPECT_EQ(cached.picture()->image.surface(), made) << "drawn from it, not made again, frame " << frame;
    }
    EXPECT_EQ(cached.ui.node(cached.frame)->scale_x, 1.0) << "the growth ended";
    for (int frame = 0; frame < 24; ++frame) anim::pulse(live.ui, true);
    EXPECT_TRUE(testing::same_pixels(cached.paint(), live.paint()));
    EXPECT_EQ(cached.picture()->image.surface(), made) << "at rest";
  }
}

TEST(LayerCache, WhatAClipCutsOffAChildDoesNotShapeTheCardsShadow) {
  CardScene cached(LayerCache::kDefaultBudget, CardFill::Opaque);
  CardScene live(0, CardFill::Opaque);
  for (CardScene* s : {&cached, &live}) {
    // The squares' pane clips to its box: the square moved out of the card
    // is cut off at the pane's edge, as a scrolled list is in its viewport.
    s->ui.set_clip(s->pair, s->ui.rectangle(40, 16));
    s->ui.relocate(s->blue, -30, 1);
  }
  const auto before = live.frame();
  EXPECT_TRUE(testing::same_pixels(cached.frame(), before));
  ASSERT_TRUE(cached.kept());
  const cairo_surface_t* picture = cached.ui.layer_cache().get(cached.card)->image.surface();
  for (CardScene* s : {&cached, &live}) s->ui.relocate(s->blue, -10, 1);
  const auto after = live.frame();
  ASSERT_FALSE(testing::same_pixels(after, before));
  EXPECT_TRUE(testing::same_pixels(cached.frame(), after));
  EXPECT_EQ(cached.ui.layer_cache().get(cached.card)->image.surface(), picture) << "the card's own box casts it";
}

// A picture of noise, so that a blur changes every pixel.
image::Image noise(std::uint32_t seed) {
  std::vector<std::uint32_t> pixels(60 * 40);
  for (std::uint32_t& p : pixels) {
    seed = seed * 1664525u + 1013904223u;
    p = 0xFF000000u | (seed >> 8);
  }
  return *image::Image::from_argb(60, 40, pixels);
}

// An image view through a blur at a fraction of a pixel; `cached` false:
// no picture kept, so every paint is live.
struct BlurredView : Scene {
  NodeId view;
  explicit BlurredView(bool cached, double x = 20.5, double y = 10) : Scene(120, 80) {
    if (!cached) ui.layer_cache().set_budget(0);
    view = ui.image_view(noise(1));
    ui.insert_child(root, Ui::kEnd, view);
    ui.relocate(view, x, y);
    ui.set_fit_width(view, 80);
    ui.set_fit_height(view, 50);
    ui.set_smooth(view, true);
    ui.set_effect(view, std::make_shared<const css::Effect>(css::Effect{css::GaussianBlur{6}}));
  }
  const cairo_surface_t* kept() { return kept_picture().surface(); }
  dori_canvas::gfx::Image kept_picture() {
    const LayerCacheEntry* e = ui.layer_cache().get(view);
    return e && e->image ? e->image : dori_canvas::gfx::Image();
  }
};

// A blurred image view of a still picture is kept as its picture while what
// it shows holds: painted again, it is not blurred again; another picture
// of the same size, another part of it or a change of the node's look makes
// it again; an animated picture is painted live, frame after frame. Each
// paint shows what a live paint shows.
TEST(LayerCache, ABlurredStillPictureIsKeptWhileWhatItShowsHolds) {
  BlurredView cached(true);
  BlurredView live(false);
  const auto both = [&](const std::function<void(BlurredView&)>& change) {
    change(cached);
    change(live);
  };
  EXPECT_TRUE(testing::same_pixels(cached.paint(), live.paint()));
  const cairo_surface_t* first = cached.kept();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(live.kept(), nullptr);
  EXPECT_TRUE(testing::same_pixels(cached.paint(), live.paint()));
  EXPECT_EQ(cached.kept(), first) << "painted again without blurring again";

  const struct {
    const char* name;
    std::function<void(BlurredView&)> change;
  } changes[] = {
      {"another picture of the same size", [](BlurredView& s) { s.ui.set_image(s.view, noise(2)); }},
      {"another part of it", [](BlurredView& s) { s.ui.set_viewport(s.view, node::Viewport{10, 5, 40, 30}); }},
      {"another blur", [](BlurredView& s) {
         s.ui.set_effect(s.view, std::make_shared<const css::Effect>(css::Effect{css::GaussianBlur{3}}));
       }},
  };
  for (const auto& c : changes) {
    // Held, so that the picture made again cannot take the freed one's
    // place in memory and read as the same.
    const dori_canvas::gfx::Image held = cached.kept_picture();
    const cairo_surface_t* before = held.surface();
    both(c.change);
    EXPECT_TRUE(testing::same_pixels(cached.paint(), live.paint())) << c.name;
    (void)cached.paint();
    EXPECT_NE(cached.kept(), nullptr) << c.name;
    EXPECT_NE(cached.kept(), before) << c.name;
  }

  const image::Image a = noise(3);
  const image::Image b = noise(4);
  const image::Image animated = image::Image::from_frames({{a.frames().front().image, 100}, {b.frames().front().image, 100}});
  both([&](BlurredView& s) {
    s.ui.set_fixed_clock(0);
    s.ui.set_image(s.view, animated);
  });
  const auto shown = live.paint();
  EXPECT_TRUE(testing::same_pixels(cached.paint(), shown));
  both([](BlurredView& s) { s.ui.set_fixed_clock(150); });
  const auto next = live.paint();
  ASSERT_FALSE(testing::same_pixels(next, shown)) << "the next frame";
  EXPECT_TRUE(testing::same_pixels(cached.paint(), next)) << "an animated picture is painted live";
}

// A live paint's blur reads only the window's pixels (or those of the
// layer it is drawn into); a picture of the view would read all of the
// view. So one whose blur would read past the window's sides is blurred
// live, paint after paint, and only one wholly inside is kept.
TEST(LayerCache, ABlurredImageViewIsKeptOnlyWhereItsBlurReadsWithinTheWindow) {
  const struct {
    const char* name;
    double x, y;  // the 80 x 50 view's place in the 120 x 80 window
    bool kept;
  } cases[] = {
      {"inside", 20.5, 10, true},
      {"its reach just inside the left side", 4, 10, true},
      {"over the left side", -6, 10, false},
      {"its reach past the top", 20, 3, false},
      {"over the bottom", 20, 40, false},
      {"past the right side", 45, 10, false},
  };
  for (const auto& c : cases) {
    BlurredView cached(true, c.x, c.y);
    BlurredView live(false, c.x, c.y);
    for (int paint = 0; paint < 2; ++paint) {
      EXPECT_TRUE(testing::same_pixels(cached.paint(), live.paint())) << c.name << " " << paint;
      EXPECT_EQ(cached.kept() != nullptr, c.kept) << c.name << " " << paint;
    }
  }
}

TEST(LayerCache, SubtreesThatChangeWithTimeArePaintedLive) {
  dori::testsupport::FakeClock fake;
  struct Case {
    const char* name;
    std::function<void(CardScene&)> set_up;
    // Moves the time on for both scenes.
    std::function<void(CardScene&, CardScene&)> later;
    // Painted live while it holds; a caret's blink is not: the card is kept
    // between its turns, each of which draws the field again.
    bool live;
  };
  const Case cases[] = {
      {"spinner",
       [](CardScene& s) {
         s.ui.set_fixed_clock(0);
         const NodeId spinner = s.ui.progress_indicator();
         s.ui.set_pref_size(spinner, 30, 30);
         s.ui.insert_child(s.card, Ui::kEnd, spinner);
       },
       [](CardScene& a, CardScene& b) {
         a.ui.set_fixed_clock(1700);
         b.ui.set_fixed_clock(1700);
       },
       true},
      {"caret",
       [](CardScene& s) {
         const NodeId field = s.ui.text_field("Hello", false, "text-field", "TextField");
         s.ui.set_style(field, "-fx-font-family: Geist; -fx-text-fill: black; -fx-padding: 2;");
         s.ui.insert_child(s.card, Ui::kEnd, field);
         s.ui.windows()[s.window].system_focus = true;
         s.ui.focus(field);
       },
       [&fake](CardScene&, CardScene&) { fake.advance(std::chrono::milliseconds(500)); },
       false},
  };
  for (const Case& c : cases) {
    CardScene cached;
    CardScene live(0);
    c.set_up(cached);
    c.set_up(live);
    const auto before = live.frame();
    EXPECT_TRUE(testing::same_pixels(cached.frame(), before)) << c.name;
    EXPECT_TRUE(testing::same_pixels(cached.frame(), before)) << c.name;
    EXPECT_EQ(cached.kept(), !c.live) << c.name;
    c.later(cached, live);
    const auto after = live.frame();
    ASSERT_FALSE(testing::same_pixels(after, before)) << c.name << " moves on";
    EXPECT_TRUE(testing::same_pixels(cached.frame(), after)) << c.name;
    if (c.live) {
      EXPECT_FALSE(cached.kept()) << c.name;
    }
    EXPECT_TRUE(testing::same_pixels(cached.frame(), after)) << c.name << ", from the picture made again";
  }
}

TEST(LayerCache, ASubtreeChangingAtEveryPaintIsPaintedLiveUntilItHoldsStill) {
  CardScene s;
  s.frame();
  ASSERT_TRUE(s.kept());
  for (int step = 1; step <= 3; ++step) {
    s.ui.relocate(s.blue, 10 + step, 1);
    s.frame();
    EXPECT_FALSE(s.kept()) << step;
  }
  s.frame();
  EXPECT_TRUE(s.kept()) << "still for a paint";
}

// A published glass of two colours side by side, as a backdrop publishes
// it: every window repaints whole.
void publish_glass(Scene& s, std::uint32_t left, std::uint32_t right) {
  if (!s.ui.glass().root) {
    const NodeId glass_root = s.ui.region();
    s.ui.insert_child(s.root, 0, glass_root);
    s.ui.resize(glass_root, s.ui.windows()[s.window].width, s.ui.windows()[s.window].height);
    s.ui.glass().root = glass_root;
  }
  std::vector<std::uint32_t> pixels(60 * 50);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = (i % 60) < 30 ? left : right;
  s.ui.glass().image = *image::Image::from_argb(60, 50, pixels);
  s.ui.glass().transform = {4, 0, 0, 1};
  ++s.ui.glass().version;
  s.ui.windows()[s.window].full_repaint = true;
}

TEST(LayerCache, AFrostedCardIsKeptWhereItStandsWhileTheSameGlassIsPublished) {
  // Its frost shows the glass under its place in the window: the picture
  // holds at that place only, and only over the glass it was made with.
  CardScene cached;
  CardScene live(0);
  // A box painted before the card that changes at every paint: the card is
  // painted each time, not kept among the window's still pixels.
  std::unordered_map<CardScene*, NodeId> ticker;
  for (CardScene* s : {&cached, &live}) {
    publish_glass(*s, 0xFF2060A0u, 0xFF603020u);
    glass::glass_panel(s->ui, s->card, 8);
    ticker[s] = s->place("", 2, 2, 12, 12);
    s->ui.set_view_order(ticker[s], -1);
  }
  int tick = 0;
  struct Step {
    const char* name;
    std::function<void(CardScene&)> change;
    bool kept;  // drawn from a picture after the paint
    bool made;  // a new picture
  };
  const auto move = [](double x) { return [x](CardScene& s) { s.ui.relocate(s.card, x, 20); }; };
  const auto previous = [](CardScene& s) {
    s.ui.glass().previous = PreviousGlass{*s.ui.glass().image, {4, 0, 0, 1}, 0.5, dori::clock::steady_now()};
    s.ui.windows()[s.window].full_repaint = true;
  };
  const auto settled = [](CardScene& s) {
    s.ui.glass().previous.reset();
    s.ui.windows()[s.window].full_repaint = true;
  };
  const Step steps[] = {
      {"the first paint", [](CardScene&) {}, true, true},
      {"nothing changed", [](CardScene&) {}, true, false},
      {"moved over the other colour", move(70), false, false},
      {"still there for a paint", [](CardScene&) {}, true, true},
      {"and again", [](CardScene&) {}, true, false},
      {"new glass", [](CardScene& s) { publish_glass(s, 0xFF10C040u, 0xFFC04010u); }, false, false},
      {"the same glass for a paint", [](CardScene&) {}, true, true},
      {"the old glass fading out", previous, false, false},
      {"and still fading", [](CardScene&) {}, false, false},
      {"faded out: the same glass as at the last paint", settled, true, true},
      {"held", [](CardScene&) {}, true, false},
  };
  const cairo_surface_t* picture = nullptr;
  for (const Step& step : steps) {
    ++tick;
    for (CardScene* s : {&cached, &live}) {
      step.change(*s);
      s->ui.set_style(ticker[s], "-fx-background-color: #" + std::to_string(100000 + tick) + ";");
    }
    const auto want = live.frame();
    EXPECT_TRUE(testing::same_pixels(cached.frame(), want)) << step.name;
    EXPECT_EQ(cached.kept(), step.kept) << step.name;
    const LayerCacheEntry* e = cached.ui.layer_cache().get(cached.card);
    const cairo_surface_t* now = e && e->image ? e->image.surface() : nullptr;
    if (step.kept) {
      EXPECT_EQ(now != picture, step.made) << step.name;
    }
    picture = now;
  }
}

// A frosted card on the page and a clip over it: none, the card's own
// rounded outline (a card clipping its content to its corners), one inside
// it that cuts the frost, one around it that cuts nothing. The frost is the
// same at its first paint, at every later one (from its kept picture) and
// after a move, as a paint in place draws it: where a clip cuts pixels in
// part, the kept frost's outline is not cut a second time.
TEST(FillCache, AFrostedCardUnderAClipShowsTheFrostOfAPaintInPlaceAtEveryPaint) {
  enum class Clip : std::uint8_t { None, Own, Inside, Around };
  struct Case {
    const char* name;
    double radius;
    Clip clip;
  };
  const Case cases[] = {
      {"no clip", 8, Clip::None},    {"its own outline", 8, Clip::Own}, {"its own outline", 14, Clip::Own},
      {"inside", 14, Clip::Inside}, {"around", 14, Clip::Around},
  };
  constexpr double kWidth = 120, kHeight = 80;
  struct Frosted : Scene {
    NodeId card;
    Frosted(const Case& c, double scale, double x, double y) : Scene(200, 140, scale) {
      publish_glass(*this, 0xFF2060A0u, 0xFF603020u);
      card = place("-fx-background-color: rgba(255, 255, 255, 0.25);", x, y, kWidth, kHeight);
      ui.set_pref_size(card, kWidth, kHeight);
      glass::glass_panel(ui, card, c.radius);
      if (c.clip != Clip::None) {
        const double inset = c.clip == Clip::Inside ? 10 : c.clip == Clip::Around ? -6 : 0;
        const NodeId outline = ui.rectangle(kWidth - 2 * inset, kHeight - 2 * inset);
        ui.relocate(outline, inset, inset);
        ui.set_arc_size(outline, 2 * c.radius, 2 * c.radius);
        ui.set_clip(card, outline);
      }
      ui.layout();
    }
    dori_canvas::gfx::Image frame() {
      ui.layout();
      ui.windows()[window].full_repaint = true;
      return paint();
    }
  };
  struct Place {
    double x, y;
  };
  // The first place, then moves between pixels and by whole pixels.
  const Place places[] = {{24, 20}, {24.5, 20.25}, {40.5, 31.25}};
  for (const Case& c : cases) {
    for (const double scale : {1.0, 1.25, 2.0}) {
      SCOPED_TRACE(std::string(c.name) + ", radius " + std::to_string(c.radius) + ", scale " + std::to_string(scale));
      Frosted cached(c, scale, places[0].x, places[0].y);
      cached.ui.layer_cache().set_budget(0);
      for (const Place& at : places) {
        SCOPED_TRACE(std::to_string(at.x) + ", " + std::to_string(at.y));
        cached.ui.relocate(cached.card, at.x, at.y);
        Frosted direct(c, scale, at.x, at.y);
        direct.ui.layer_cache().set_budget(0);
        direct.ui.fill_cache().set_budget(0);  // never a picture: drawn in place
        const dori_canvas::gfx::Image reference = direct.frame();
        for (int paint = 0; paint < 3; ++paint) {
          ASSERT_TRUE(testing::same_pixels(cached.frame(), reference)) << "paint " << paint;
        }
      }
      EXPECT_GT(cached.ui.fill_cache().pictures_made(), 0u) << "the frost is drawn from a picture";
    }
  }
}

TEST(LayerCache, PartialRepaintsWithKeptPicturesMatchWholePaints) {
  // Two cards whose shadows meet, the second to the right of the first.
  const auto second_card = [](CardScene& s) {
    const NodeId other = s.ui.vbox({}, 4);
    s.ui.add_class(other, "card");
    s.ui.insert_child(s.root, Ui::kEnd, other);
    s.ui.relocate(other, 150, 30);
    s.ui.set_pref_width(other, 20);
    s.ui.insert_child(other, Ui::kEnd, s.ui.label(node::kButton, "Button", {"go"}, "B"));
    return other;
  };
  CardScene cached;
  CardScene live(0);
  second_card(cached);
  second_card(live);
  cached.lay_out();
  auto surface = cached.surface();
  ASSERT_TRUE(cached.kept());
  const auto repaint = [&] {
    cached.lay_out();
    EXPECT_TRUE(cached.ui.repaint_window(cached.window, surface->canvas()));
    return surface->snapshot();
  };
  struct Step {
    const char* name;
    std::function<void(CardScene&)> apply;
  };
  const Step steps[] = {
      {"hover in the first card", [](CardScene& s) { s.ui.set_pseudo_class(s.button, "hover", true); }},
      {"the first card again, now kept",
       [](CardScene& s) { s.ui.windows()[s.window].dirty = dori_ui::ui::Damage(dori_canvas::gfx::Rect{20, 40, 160, 60}); }},
      {"a moved square", [](CardScene& s) { s.ui.relocate(s.blue, 3, 1); }},
      {"across both cards", [](CardScene& s) { s.ui.windows()[s.window].dirty = dori_ui::ui::Damage(dori_canvas::gfx::Rect{130, 25, 170, 45}); }},
  };
  for (const Step& step : steps) {
    step.apply(cached);
    step.apply(live);
    EXPECT_TRUE(testing::same_pixels(repaint(), live.frame())) << step.name;
  }
  EXPECT_TRUE(cached.kept());
}

// A window whose root holds a drawing, an opaque box over it and a small
// box over that; a second scene holds the same without the drawing.
struct CoveredScene {
  Scene scene;
  NodeId under, cover, top;
  CoveredScene(const std::string& cover_style, double x, double y, double w, double h, double scale, bool rounded,
               bool with_under)
      : scene(60, 40, scale) {
    if (rounded) {
      const NodeId clip = scene.ui.rectangle(60, 40);
      scene.ui.set_arc_size(clip, 16, 16);
      scene.ui.set_clip(scene.root, clip);
    }
    under = scene.place("-fx-background-color: #e02020; -fx-background-radius: 6;", 4, 4, 40, 24);
    const NodeId label = scene.ui.label(node::kLabel, "Label", {}, "Hidden");
    scene.ui.set_style(label, "-fx-font-family: Geist; -fx-text-fill: white;");
    scene.ui.insert_child(under, ui::Ui::kEnd, label);
    scene.ui.set_visible(under, with_under);
    cover = scene.place(cover_style, x, y, w, h);
    top = scene.place("-fx-background-color: #2050e0;", 30, 20, 12, 8);
  }
};

TEST(Paint, WhatAnOpaqueBoxCoversOfAllTheCanvasShowsIsNotPaintedUnderIt) {
  struct Case {
    const char* name;
    std::string style;
    double x, y, w, h;
    double scale;
    bool rounded;  // the root clipped to a rounded box
    bool hidden;   // the drawing under it is left out
  };
  const std::string flat = "-fx-background-color: #303036;";
  const Case cases[] = {
      {"an opaque colour over all of the window", flat, 0, 0, 60, 40, 1, false, true},
      {"an opaque gradient reaching past the window", "-fx-background-color: linear-gradient(to bottom, #1b191e, #121115);",
       -3, -2, 70, 50, 1, false, true},
      {"at a scale that puts its edges on whole pixels", flat, 0, 0, 60, 40, 1.5, false, true},
      {"a colour let through in part", "-fx-background-color: rgba(48,48,54,0.9);", 0, 0, 60, 40, 1, false, false},
      {"a gradient with a see-through end", "-fx-background-color: linear-gradient(to bottom, #1b191e, transparent);",
       0, 0, 60, 40, 1, false, false},
      {"rounded corners", flat + " -fx-background-radius: 4;", 0, 0, 60, 40, 1, false, false},
      {"inset from its box", flat + " -fx-background-insets: 1;", 0, 0, 60, 40, 1, false, false},
      {"a pixel short of the window", flat, 0, 0, 59, 40, 1, false, false},
      {"half a pixel off the window's edge", flat, 0.5, 0, 60, 40, 1, false, false},
      {"over a rounded clip whose corners are drawn in part", flat, 0, 0, 60, 40, 1, true, false},
  };
  for (const Case& c : cases) {
    CoveredScene with(c.style, c.x, c.y, c.w, c.h, c.scale, c.rounded, true);
    CoveredScene without(c.style, c.x, c.y, c.w, c.h, c.scale, c.rounded, false);
    const auto painted = with.scene.paint();
    EXPECT_EQ(with.scene.ui.node(with.under)->painted, !c.hidden) << c.name;
    if (!c.hidden) continue;
    // Drawn or left out, it never shows.
    EXPECT_TRUE(testing::same_pixels(painted, without.scene.paint())) << c.name;
    // Repaints of a part changing over it: what the window keeps of the
    // still part is painted without the drawing too.
    auto surface = with.scene.surface();
    auto reference = without.scene.surface();
    for (int step = 0; step < 3; ++step) {
      const std::string colour = "-fx-background-color: #2050" + std::to_string(10 + step) + ";";
      for (CoveredScene* s : {&with, &without}) s->scene.ui.set_style(s->top, colour);
      with.scene.ui.restyle_subtree(with.scene.root, false);
      without.scene.ui.restyle_subtree(without.scene.root, false);
      with.scene.ui.repaint_window(with.scene.window, surface->canvas());
      without.scene.ui.repaint_window(without.scene.window, reference->canvas());
      EXPECT_TRUE(testing::same_pixels(surface->snapshot(), reference->snapshot())) << c.name << " " << step;
    }
    EXPECT_FALSE(with.scene.ui.node(with.under)->painted) << c.name;
  }
}

TEST(Paint, AFadingPictureShowsWhatALayerOfItShowsWithoutALayer) {
  // A picture with see-through pixels over a striped ground, at an opacity,
  // against the same picture at full opacity in a fading box painted
  // through a layer of its own. Every pixel inside the picture's box on the
  // device is the layer's; one its edge cuts through (covered in part) is
  // within two levels of it (the cover and the opacity are rounded in
  // another order). None opens a layer: one scaled up without smoothing
  // over all of the window (the picture of the look a backdrop switch
  // leaves, at scale 2) or a scene's stars over a part of it would open
  // one as large as they are there.
  std::vector<std::uint32_t> pixels(60 * 40);
  std::uint32_t seed = 7;
  for (std::uint32_t& p : pixels) {
    seed = seed * 1664525u + 1013904223u;
    p = seed;
  }
  const image::Image picture = *image::Image::from_argb(60, 40, pixels);
  struct Case {
    const char* name;
    double x, y, width, height;
    bool smooth;
    double scale;
    double scene_width = 100, scene_height = 60;
  };
  const Case cases[] = {
      {"at its own pixels", 10, 6, 60, 40, false, 1},
      {"at its own pixels, smoothed", 10, 6, 60, 40, true, 1},
      {"at its own pixels at a scale", 10, 6, 40, 80.0 / 3, false, 1.5},
      {"half a pixel over", 10.5, 6, 60, 40, true, 1},
      {"scaled", 10, 6, 80, 50, true, 1},
      {"a scene's stars over a part of the window", 13.1, 4.7, 70.5, 47, false, 1, 100, 60},
      {"over most of a window", 10.5, 6.25, 860, 540, false, 1.25, 900, 600},
      {"over most of a window, smoothed", 10.5, 6.25, 860, 540, true, 1.5, 900, 600},
      {"over all of a window, smoothed", 0, 0, 900, 600, true, 1.5, 900, 600},
      {"over all of a window", 0, 0, 900, 600, false, 1.25, 900, 600},
      {"past the window's edges", -7.5, -3.25, 921, 610.5, false, 1.5, 900, 600},
      {"over all of a window at scale 2", 0, 0, 960, 600, false, 2, 960, 600},
  };
  for (const Case& c : cases) {
    for (const double opacity : {0.2, 0.37, 0.81}) {
      Scene faded(c.scene_width, c.scene_height, c.scale);
      Scene layered(c.scene_width, c.scene_height, c.scale);
      layered.ui.layer_cache().set_budget(0);
      const double stripe = c.scene_width / 5;
      for (Scene* s : {&faded, &layered}) {
        for (int i = 0; i < 5; ++i) {
          s->place("-fx-background-color: #" + std::string(i % 2 ? "20a060" : "d04030") + ";", stripe * i, 0, stripe,
                   c.scene_height);
        }
      }
      const auto view_in = [&](Scene& s, NodeId parent) {
        const NodeId view = s.ui.image_view(picture);
        s.ui.insert_child(parent, Ui::kEnd, view);
        s.ui.set_fit_width(view, c.width);
        s.ui.set_fit_height(view, c.height);
        s.ui.set_smooth(view, c.smooth);
        return view;
      };
      const NodeId view = view_in(faded, faded.root);
      faded.ui.relocate(view, c.x, c.y);
      faded.ui.set_opacity(view, opacity);
      const NodeId box = layered.place("", c.x, c.y, c.width, c.height);
      (void)view_in(layered, box);
      layered.ui.set_opacity(box, opacity);
      const auto faded_surface = faded.surface();
      const auto layered_surface = layered.surface();
      const dori_canvas::gfx::Image shown = faded_surface->snapshot(), wanted = layered_surface->snapshot();
      // The device pixels the picture covers whole.
      const double left = std::ceil(c.x * c.scale), top = std::ceil(c.y * c.scale);
      const double right = std::floor((c.x + c.width) * c.scale), bottom = std::floor((c.y + c.height) * c.scale);
      int inside = 0, edge = 0;
      for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
          const std::uint32_t a = shown.pixels()[y * shown.stride() / 4 + x];
          const std::uint32_t b = wanted.pixels()[y * wanted.stride() / 4 + x];
          int most = 0;
          for (const int shift : {0, 8, 16, 24}) most = std::max(most, std::abs(testing::channel(a, shift) - testing::channel(b, shift)));
          if (x >= left && x < right && y >= top && y < bottom) {
            inside += most > 0;
          } else {
            edge += most > 2;
          }
        }
      }
      EXPECT_EQ(inside, 0) << c.name << " at " << opacity << ": pixels inside unlike the layer's";
      EXPECT_EQ(edge, 0) << c.name << " at " << opacity << ": pixels on its edge over two levels off";
      EXPECT_EQ(faded_surface->canvas().largest_layer(), 0u) << c.name << " at " << opacity;
      EXPECT_GE(layered_surface->canvas().largest_layer(),
                std::size_t{4} * static_cast<std::size_t>(std::floor(std::min(c.width, c.scene_width) * c.scale)) *
                    static_cast<std::size_t>(std::floor(std::min(c.height, c.scene_height) * c.scale)) / 2)
          << c.name << ": the layer drawn against";
    }
  }
}

TEST(Repaint, AHoverRepaintsOnlyThatButton) {
  Scene s(300, 200);
  s.ui.add_stylesheet("test.css", ".button { -fx-background-color: #ccc; } .button:hover { -fx-background-color: red; }");
  std::vector<NodeId> buttons;
  for (int i = 0; i < 4; ++i) {
    buttons.push_back(s.place("", 10 + 70 * i, 20, 60, 30));
    s.ui.add_class(buttons.back(), "button");
  }
  auto surface = s.surface();
  EXPECT_EQ(s.ui.repaint_window(s.window, surface->canvas()), std::nullopt) << "nothing changed";

  s.ui.set_pseudo_class(buttons[2], "hover", true);
  s.ui.apply_css(buttons[2]);
  const auto area = s.ui.repaint_window(s.window, surface->canvas());
  ASSERT_TRUE(area);
  EXPECT_LE(area->left, 150);
  EXPECT_GE(area->right, 210);
  EXPECT_GT(area->left, 130) << "the neighbours are left alone";
  EXPECT_LT(area->right, 230);
  const auto image = surface->snapshot();
  EXPECT_EQ(testing::pixel(image, 170, 30), 0xFFFF0000u);
  EXPECT_EQ(testing::red(testing::pixel(image, 100, 30)), 0xCC);
}

TEST(Repaint, AMovedNodeRepaintsWhereItWasAndWhereItIs) {
  Scene s(300, 100);
  const NodeId box = s.place("-fx-background-color: blue;", 10, 10, 20, 20);
  auto surface = s.surface();
  s.ui.relocate(box, 200, 10);
  const auto area = s.ui.repaint_window(s.window, surface->canvas());
  ASSERT_TRUE(area);
  EXPECT_LE(area->left, 10);
  EXPECT_GE(area->right, 220);
  const auto image = surface->snapshot();
  EXPECT_EQ(alpha(testing::pixel(image, 15, 15)), 0);
  EXPECT_EQ(testing::pixel(image, 205, 15), 0xFF0000FFu);
}

// A card appended to a grid of 80 x 40 cards, three a row, in a 300 x 200
// window's ScrollPane: before its first paint it showed nowhere, so the
// repaint covers only where the layout puts it, cut to the window; the
// repainted frame is the whole paint's.
TEST(Repaint, ANewCardRepaintsOnlyWhereItLandsInsideTheWindow) {
  struct Case {
    const char* name;
    int cards;     // before the new one
    double value;  // the scroll position, 0 top to 1 end
    bool shown;    // whether the new card lands in the window
  };
  const Case cases[] = {
      {"a short grid", 4, 0, true},
      {"a grid scrolled to its end", 22, 1, true},
      {"below the fold", 22, 0, false},
  };
  for (const Case& c : cases) {
    Scene s(300, 200);
    const auto card = [&s] {
      const NodeId id = s.ui.region();
      s.ui.set_style(id, "-fx-background-color: #3a6;");
      s.ui.set_pref_size(id, 80, 40);
      return id;
    };
    std::vector<NodeId> cards;
    for (int i = 0; i < c.cards; ++i) cards.push_back(card());
    const NodeId grid = s.ui.flow_pane(cards, 10, 10);
    const NodeId pane = s.ui.scroll_pane(grid);
    s.ui.set_fit_to_width(pane);
    s.ui.insert_child(s.root, Ui::kEnd, pane);
    s.ui.set_pref_size(pane, 300, 200);
    s.ui.layout();
    s.ui.set_vvalue(pane, c.value);
    s.ui.layout();
    auto surface = s.surface();
    ASSERT_EQ(s.ui.changed_area(s.window), std::nullopt) << c.name;

    const NodeId added = card();
    s.ui.insert_child(grid, Ui::kEnd, added);
    s.ui.layout();
    const Bounds at = s.ui.bounds_in_window(added);
    const std::optional<dori_canvas::gfx::Rect> area = s.ui.changed_area(s.window);
    if (c.shown) {
      ASSERT_TRUE(area) << c.name;
      EXPECT_LE(area->left, at.x) << c.name;
      EXPECT_LE(area->top, at.y) << c.name;
      EXPECT_GE(area->right, at.x + at.width) << c.name;
      EXPECT_GE(area->bottom, at.y + at.height) << c.name;
      EXPECT_GE(area->left, at.x - 5) << c.name << ": not from the grid's corner";
      EXPECT_GE(area->top, at.y - 5) << c.name;
      EXPECT_LE(area->right, at.x + at.width + 5) << c.name;
      EXPECT_LE(area->bottom, at.y + at.height + 5) << c.name;
    } else {
      EXPECT_GT(at.y, 200) << c.name;
      EXPECT_EQ(area, std::nullopt) << c.name << ": nothing shown changed";
    }
    s.ui.repaint_window(s.window, surface->canvas());
    EXPECT_TRUE(testing::same_pixels(surface->snapshot(), s.paint())) << c.name;
  }
}

// A painted card moved to the grid's end, and a new card put where it was:
// both places repaint.
TEST(Repaint, AMovedCardAndANewOneInItsPlaceRepaintBothPlaces) {
  Scene s(300, 200);
  std::vector<NodeId> cards;
  for (const char* colour : {"#3a6", "#36a", "#a36", "#aa3"}) {
    cards.push_back(s.ui.region());
    s.ui.set_style(cards.back(), std::string("-fx-background-color: ") + colour + ";");
    s.ui.set_pref_size(cards.back(), 80, 40);
  }
  const NodeId grid = s.ui.flow_pane({cards[0], cards[1], cards[2]}, 10, 10);
  s.ui.insert_child(s.root, Ui::kEnd, grid);
  s.ui.set_pref_size(grid, 300, 200);
  s.ui.layout();
  auto surface = s.surface();
  s.ui.detach(cards[0]);
  s.ui.insert_child(grid, Ui::kEnd, cards[0]);
  s.ui.insert_child(grid, 0, cards[3]);
  s.ui.layout();
  s.ui.repaint_window(s.window, surface->canvas());
  EXPECT_TRUE(testing::same_pixels(surface->snapshot(), s.paint()));
}

// A picture larger than the card that clips it, turning on the card (the
// reward reveal's rays): each turn repaints the card's box, not the box
// around the turned picture reaching over the window, and shows what a
// whole paint shows; a rounded clip cuts it to its box as well.
TEST(Repaint, APictureTurningInsideAClipRepaintsOnlyTheClippedBox) {
  for (const bool round : {false, true}) {
    SCOPED_TRACE(round);
    Scene s(600, 400);
    s.put("-fx-background-color: #224;", 0, 0, 600, 400);
    const NodeId card = s.put("-fx-background-color: #112;", 200, 120, 200, 160);
    const NodeId clip = s.ui.rectangle(200, 160);
    if (round) s.ui.set_arc_size(clip, 26, 26);
    s.ui.set_clip(card, clip);
    const NodeId rays = s.put("-fx-background-color: linear-gradient(to right, #fa3, #3af);", -100, -120, 400, 400, card);
    s.ui.layout();
    (void)s.surface();
    // The window's own first paint, on a canvas of its own.
    const std::unique_ptr<dori_canvas::gfx::Surface> surface = dori_canvas::gfx::Surface::make(600, 400);
    s.ui.windows()[s.window].full_repaint = true;
    s.ui.repaint_window(s.window, surface->canvas());
    ASSERT_EQ(s.ui.changed_area(s.window), std::nullopt);
    for (const double degrees : {7.0, 33.0, 60.0}) {
      s.ui.set_transform_field(rays, &node::Node::rotate, degrees);
      s.ui.layout();
      const std::optional<dori_canvas::gfx::Rect> area = s.ui.repaint_window(s.window, surface->canvas());
      ASSERT_TRUE(area) << degrees;
      EXPECT_GE(area->left, 200 - 5) << degrees;
      EXPECT_GE(area->top, 120 - 5) << degrees;
      EXPECT_LE(area->right, 400 + 5) << degrees;
      EXPECT_LE(area->bottom, 280 + 5) << degrees;
      EXPECT_TRUE(testing::same_pixels(surface->snapshot(), s.paint())) << degrees;
    }
  }
}

// A small picture drawn over all that a window shows inside its one-pixel
// frame (a scene): each repaint of a small box over it, wherever the box
// falls, shows what a whole paint shows. Drawn smooth it is scaled once at
// the window's pixels, as the frame clips it in a whole paint, and copied
// from there; drawn nearest it is worked out pixel by pixel through a map of
// which picture pixel each window row and column takes.
// A 200 x 120 window with a one-pixel frame, a 64 x 40 scene drawn over all
// of it inside the frame, and a small box moving over the scene.
struct SceneInFrame {
  Scene s{200, 120};
  NodeId scene;
  NodeId dot;
  explicit SceneInFrame(bool smooth = false) {
    const NodeId frame = s.put("", 1, 1, 198, 118);
    s.ui.set_clip(frame, s.ui.rectangle(198, 118));
    std::vector<std::uint32_t> pixels(std::size_t{64} * 40);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      pixels[i] = 0xFF000000u | static_cast<std::uint32_t>((i * 37) & 0xFF) << 16 |
                  static_cast<std::uint32_t>((i * 11) & 0xFF);
    }
    scene = s.ui.image_view(image::Image::from_argb(64, 40, pixels));
    s.ui.set_smooth(scene, smooth);
    // As wide as the frame, past it above and below.
    s.ui.set_fit_width(scene, 198);
    s.ui.set_fit_height(scene, 150);
    s.ui.set_managed(scene, false);
    s.ui.insert_child(frame, Ui::kEnd, scene);
    s.ui.relocate(scene, 0, -16);
    dot = s.put("-fx-background-color: #fff;", 10, 10, 7, 5, frame);
    s.ui.layout();
  }
  // Moves the box and repaints what changed.
  bool repaint_moved(dori_canvas::gfx::Canvas& canvas, double x, double y) {
    s.ui.relocate(dot, x, y);
    s.ui.layout();
    return s.ui.repaint_window(s.window, canvas).has_value();
  }
  // A whole repaint of the window onto a new surface, and how many window
  // pictures or maps it worked out.
  std::uint64_t repaint_whole(std::unique_ptr<dori_canvas::gfx::Surface>& surface) {
    const std::uint64_t before = paint::window_pictures_made();
    surface = dori_canvas::gfx::Surface::make(200, 120);
    s.ui.windows()[s.window].full_repaint = true;
    s.ui.repaint_window(s.window, surface->canvas());
    return paint::window_pictures_made() - before;
  }
  // Moves the box 24 times over the scene, each repaint checked against a
  // whole paint.
  void check_repaints(dori_canvas::gfx::Surface& surface) {
    for (int step = 0; step < 24; ++step) {
      ASSERT_TRUE(repaint_moved(surface.canvas(), 17.3 + 7.3 * step, 14.1 + 4.1 * step)) << step;
      EXPECT_TRUE(testing::same_pixels(surface.snapshot(), s.paint())) << step;
    }
  }
};

TEST(Repaint, ASmoothSceneInsideTheWindowsFrameIsScaledOnceAndRepaintsShowTheWholePaint) {
  SceneInFrame f(true);
  Scene& s = f.s;
  (void)s.surface();  // the first whole paint draws it straight
  std::unique_ptr<dori_canvas::gfx::Surface> surface;
  EXPECT_EQ(f.repaint_whole(surface), 1u) << "scaled once at the window's pixels";
  const std::uint64_t made = paint::window_pictures_made();
  f.check_repaints(*surface);
  EXPECT_EQ(paint::window_pictures_made(), made) << "the scene was scaled again";

  // The window's pixels of the scene go back with the frames' buffers; the
  // next repaint over it makes them again, with the same pixels.
  EXPECT_GE(paint::window_picture_bytes(), std::size_t{200} * 120 * 4);
  app::give_back_frame_buffers();
  EXPECT_EQ(paint::window_picture_bytes(), 0u) << "kept after the frames' buffers went back";
  ASSERT_TRUE(f.repaint_moved(surface->canvas(), 120.5, 70.25));
  EXPECT_EQ(paint::window_pictures_made(), made + 1);
  EXPECT_TRUE(testing::same_pixels(surface->snapshot(), s.paint()));
}

// The first whole paint of a window that keeps no pixels of its scene
// draws the scene onto the window as the kept pixels would show it, and
// makes none (after the frames' buffers went back, the page a player opens
// next took a window's worth of fresh memory for them in its opening
// frame); the whole paint after it keeps them, with the same pixels, and
// the ones after that copy them: the scene whole in the frame or past it on
// each side. (A scene drawn nearest keeps no window's pixels at all.)
TEST(Repaint, AWholePaintKeepingNoPixelsOfTheSceneDrawsItStraightWithTheKeptPixels) {
  struct Case {
    double x, y, width, height;
  };
  for (const Case c : {Case{0, -16, 198, 150}, Case{-7.3, -2.6, 213.9, 124.7}, Case{-0.5, -30.25, 199.5, 171.5}}) {
    SCOPED_TRACE(::testing::Message() << c.x << " " << c.y);
    SceneInFrame f(true);
    Scene& s = f.s;
    s.ui.set_fit_width(f.scene, c.width);
    s.ui.set_fit_height(f.scene, c.height);
    s.ui.relocate(f.scene, c.x, c.y);
    s.ui.layout();
    paint::let_go_of_window_pictures();
    const std::uint64_t before = paint::window_pictures_made();
    const dori_canvas::gfx::Image straight = s.paint();
    EXPECT_EQ(paint::window_pictures_made(), before) << "a window's pixels made for the first whole paint";
    EXPECT_EQ(paint::window_picture_bytes(), 0u);
    EXPECT_TRUE(testing::same_pixels(s.paint(), straight)) << "the whole paint that keeps them";
    EXPECT_EQ(paint::window_pictures_made(), before + 1);
    EXPECT_TRUE(testing::same_pixels(s.paint(), straight)) << "a whole paint from the kept pixels";
    // A repaint in parts copies them too.
    const std::unique_ptr<dori_canvas::gfx::Surface> surface = s.surface();
    ASSERT_TRUE(f.repaint_moved(surface->canvas(), 120.5, 70.25));
    ASSERT_TRUE(f.repaint_moved(surface->canvas(), 10, 10));
    EXPECT_TRUE(testing::same_pixels(surface->snapshot(), straight)) << "the repaints";
    EXPECT_EQ(paint::window_pictures_made(), before + 1);
  }
}

// Drawn nearest, no pixels as large as the window are kept (the old code
// kept the scene at the window's pixels), the map is worked out once for
// the window's size, and it stays through a give back of the frames'
// buffers.
TEST(Repaint, ASceneDrawnNearestKeepsNoWindowsPixelsAndRepaintsShowTheWholePaint) {
  SceneInFrame f;
  Scene& s = f.s;
  paint::let_go_of_window_pictures();
  std::unique_ptr<dori_canvas::gfx::Surface> surface;
  EXPECT_EQ(f.repaint_whole(surface), 1u) << "its map worked out once";
  const std::uint64_t made = paint::window_pictures_made();
  EXPECT_EQ(paint::window_picture_bytes(), 0u) << "the scene kept at the window's pixels";
  f.check_repaints(*surface);
  app::give_back_frame_buffers();
  app::let_go_of_still_parts(s.ui);
  ASSERT_TRUE(f.repaint_moved(surface->canvas(), 120.5, 70.25));
  EXPECT_TRUE(testing::same_pixels(surface->snapshot(), s.paint()));
  EXPECT_EQ(paint::window_pictures_made(), made) << "the map was worked out again";
  EXPECT_EQ(paint::window_picture_bytes(), 0u);
}

// A scene kept a pixel to each of its squares of like pixels and drawn
// nearest over all a window shows inside its frame shows, pixel for pixel,
// what the whole picture drawn over the same box shows (the old draw), at
// window sizes, places and scales whose pixel centres fall within the
// sampling's rounding of a square's edge (1240 x 790, 1366 x 768: a smaller
// picture drawn over the same box through its own matrix put an edge a
// pixel over there), whole and in repaints of small parts; and drawn where
// no whole paint's pixels apply (over part of the window only) it shows
// what the whole picture shows there too.
TEST(Repaint, ASceneKeptAPixelToASquareShowsTheWholePicturesPixels) {
  constexpr int kWidth = 1280, kHeight = 800;
  struct Case {
    double width, height, scale;
    int side;
    double dx, dy;  // added to where the backdrop places the scene (along its longer side)
    double inset = 1;  // the frame's, in the window's units
  };
  for (const Case c : {Case{1240, 790, 1, 2, 0, 0}, Case{1366, 768, 1, 4, 0, 0}, Case{1001, 999, 1, 2, -3.3, 0},
                       Case{1280, 800, 1, 8, 0, 0}, Case{1537, 941, 1, 2, 0, -1.5}, Case{601, 411, 2, 2, 0, 0, 2},
                       Case{640, 500, 1.5, 4, -0.4, 0, 2}}) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " at " << c.scale << ", side " << c.side);
    // Squares of `side` of a colour each, and the same kept a pixel a square.
    std::vector<std::uint32_t> whole(std::size_t{kWidth} * kHeight);
    std::vector<std::uint32_t> kept;
    std::uint32_t seed = 12345;
    for (int y = 0; y < kHeight; y += c.side) {
      for (int x = 0; x < kWidth; x += c.side) {
        seed = seed * 1103515245u + 12345u;
        kept.push_back(0xFF000000u | (seed >> 8));
      }
    }
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const std::size_t square = std::size_t(y / c.side) * (kWidth / c.side) + std::size_t(x / c.side);
        whole[std::size_t(y) * kWidth + x] = kept[square];
      }
    }
    const auto picture = image::Image::from_argb(kWidth, kHeight, whole);
    const auto small = image::Image::from_argb(kWidth / c.side, kHeight / c.side, kept);
    ASSERT_TRUE(picture && small);
    Scene s(c.width, c.height, c.scale);
    const double inner_width = c.width - 2 * c.inset, inner_height = c.height - 2 * c.inset;
    const NodeId frame = s.put("", c.inset, c.inset, inner_width, inner_height);
    s.ui.set_clip(frame, s.ui.rectangle(inner_width, inner_height));
    const NodeId scene = s.ui.image_view(std::nullopt);
    s.ui.set_image(scene, small, c.side);
    s.ui.set_smooth(scene, false);
    s.ui.set_managed(scene, false);
    s.ui.insert_child(frame, Ui::kEnd, scene);
    // Covering the frame, centred, as the backdrop lays its scene.
    const double k = std::max(inner_width / kWidth, inner_height / kHeight);
    s.ui.set_fit_width(scene, kWidth * k);
    s.ui.set_fit_height(scene, kHeight * k);
    s.ui.relocate(scene, (inner_width - kWidth * k) / 2 + c.dx, (inner_height - kHeight * k) / 2 + c.dy);
    const NodeId dot = s.put("-fx-background-color: #fff;", 10, 10, 7, 5, frame);
    s.ui.layout();
    const int width = static_cast<int>(std::ceil(c.width * c.scale));
    const int height = static_cast<int>(std::ceil(c.height * c.scale));

    // The old draw: the whole picture over the box, clipped to the frame.
    const std::unique_ptr<dori_canvas::gfx::Surface> old = dori_canvas::gfx::Surface::make(width, height);
    old->canvas().clip_rect(dori_canvas::gfx::Rect{c.inset * c.scale, c.inset * c.scale, (c.width - c.inset) * c.scale,
                                                   (c.height - c.inset) * c.scale});
    old->canvas().set_matrix(dori_canvas::gfx::Matrix::scale(c.scale, c.scale) * s.ui.local_to_window(scene));
    dori_canvas::gfx::Paint opaque;
    opaque.anti_alias = true;
    old->canvas().draw_image_rect(picture->frames().front().image, dori_canvas::gfx::Rect{0, 0, kWidth, kHeight},
                                  dori_canvas::gfx::Rect{0, 0, kWidth * k, kHeight * k},
                                  dori_canvas::gfx::Sampling::Nearest, opaque, false);
    s.ui.set_visible(dot, false);
    s.ui.layout();
    const std::uint64_t made = paint::window_pictures_made();
    ASSERT_TRUE(testing::same_pixels(s.paint(), old->snapshot())) << "a whole paint";
    EXPECT_EQ(paint::window_pictures_made(), made + 1) << "worked out through a map of the window's pixels";

    // Repaints of small parts show what a whole paint shows.
    s.ui.set_visible(dot, true);
    s.ui.layout();
    const std::unique_ptr<dori_canvas::gfx::Surface> surface = dori_canvas::gfx::Surface::make(width, height);
    s.ui.windows()[s.window].full_repaint = true;
    s.ui.repaint_window(s.window, surface->canvas());
    for (int step = 0; step < 6; ++step) {
      s.ui.relocate(dot, 17.3 + 97.3 * step, 14.1 + 84.1 * step);
      s.ui.layout();
      ASSERT_TRUE(s.ui.repaint_window(s.window, surface->canvas()).has_value()) << step;
      EXPECT_TRUE(testing::same_pixels(surface->snapshot(), s.paint())) << step;
    }
    EXPECT_EQ(paint::window_picture_bytes(), 0u);
    EXPECT_EQ(paint::window_pictures_made(), made + 1) << "the map was worked out again";

    // Over part of the window only, as the whole picture there.
    s.ui.set_visible(dot, false);
    s.ui.set_fit_width(scene, 301.7);
    s.ui.set_fit_height(scene, 188.3);
    s.ui.relocate(scene, 20.4, 30.6);
    s.ui.layout();
    const dori_canvas::gfx::Image drawn_kept = s.paint();
    s.ui.set_image(scene, picture);
    s.ui.layout();
    EXPECT_TRUE(testing::same_pixels(drawn_kept, s.paint())) << "over part of the window";
  }
}

// Twinkles kept a pixel to each of their 4 x 4 squares over part of a
// window (drawn as the whole picture, made for each draw where it can
// sample it) show in every paint, whole or a repaint of a part, the pixels
// the whole picture shows in the same paint.
TEST(Repaint, TwinklesKeptAPixelToASquareDrawAsTheWholePictureInEveryPaint) {
  constexpr int kWidth = 400, kHeight = 240;
  std::vector<std::uint32_t> whole(std::size_t{kWidth} * kHeight);
  std::vector<std::uint32_t> kept;
  std::uint32_t seed = 777;
  for (int y = 0; y < kHeight; y += 4) {
    for (int x = 0; x < kWidth; x += 4) {
      seed = seed * 1103515245u + 12345u;
      kept.push_back(seed >> 29 == 0 ? 0xC0000000u | (seed >> 8 & 0xFFFFFF) : 0);
    }
  }
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      whole[std::size_t(y) * kWidth + x] = kept[std::size_t(y / 4) * (kWidth / 4) + std::size_t(x / 4)];
    }
  }
  struct Case {
    double width, height, k, x, y;  // the window, the scene's scale and the twinkles' place
  };
  for (const Case c : {Case{1240, 790, 0.9875, 51.2, 39.5}, Case{1366, 768, 1.0672, 40.1, 41.6},
                       Case{1001, 999, 1.2462, -2.7, 49.8}}) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
    // The same window twice: the twinkles kept and whole.
    std::vector<std::unique_ptr<Scene>> scenes;
    std::vector<NodeId> dots;
    for (const bool small : {true, false}) {
      auto s = std::make_unique<Scene>(c.width, c.height);
      const NodeId view = s->ui.image_view(std::nullopt);
      if (small) {
        s->ui.set_image(view, image::Image::from_argb(kWidth / 4, kHeight / 4, kept), 4);
      } else {
        s->ui.set_image(view, image::Image::from_argb(kWidth, kHeight, whole));
      }
      s->ui.set_smooth(view, false);
      s->ui.set_managed(view, false);
      s->ui.insert_child(s->root, Ui::kEnd, view);
      s->ui.set_fit_width(view, kWidth * c.k);
      s->ui.set_fit_height(view, kHeight * c.k);
      s->ui.relocate(view, c.x, c.y);
      dots.push_back(s->put("-fx-background-color: #fff;", 10, 10, 7, 5));
      s->ui.layout();
      scenes.push_back(std::move(s));
    }
    ASSERT_TRUE(testing::same_pixels(scenes[0]->paint(), scenes[1]->paint())) << "a whole paint";
    std::vector<std::unique_ptr<dori_canvas::gfx::Surface>> surfaces;
    for (const auto& s : scenes) {
      surfaces.push_back(dori_canvas::gfx::Surface::make(static_cast<int>(c.width), static_cast<int>(c.height)));
      s->ui.windows()[s->window].full_repaint = true;
      s->ui.repaint_window(s->window, surfaces.back()->canvas());
    }
    for (int step = 0; step < 8; ++step) {
      for (std::size_t i = 0; i < scenes.size(); ++i) {
        scenes[i]->ui.relocate(dots[i], 33.3 + 51.7 * step, 27.1 + 33.9 * step);
        scenes[i]->ui.layout();
        ASSERT_TRUE(scenes[i]->ui.repaint_window(scenes[i]->window, surfaces[i]->canvas()).has_value()) << step;
      }
      EXPECT_TRUE(testing::same_pixels(surfaces[0]->snapshot(), surfaces[1]->snapshot())) << step;
    }
  }
}

// Kept pixels of a scene that no paint drew for five seconds go (a repaint
// needed them while no input came, so no give back follows); drawing them
// keeps them.
TEST(Repaint, AWindowsPictureNoPaintDrewForFiveSecondsGoes) {
  dori::testsupport::FakeClock clock;
  SceneInFrame f(true);
  paint::let_go_of_window_pictures();
  const std::unique_ptr<dori_canvas::gfx::Surface> surface = dori_canvas::gfx::Surface::make(200, 120);
  f.s.ui.windows()[f.s.window].full_repaint = true;
  f.s.ui.repaint_window(f.s.window, surface->canvas());
  ASSERT_TRUE(f.repaint_moved(surface->canvas(), 60.5, 20.25));  // a repaint in parts keeps them
  const std::size_t kept = paint::window_picture_bytes();
  ASSERT_GE(kept, std::size_t{200} * 120 * 4);
  clock.advance(std::chrono::seconds(4));
  EXPECT_FALSE(paint::let_go_of_idle_window_pictures(dori::clock::steady_now()));
  ASSERT_TRUE(f.repaint_moved(surface->canvas(), 40.5, 30.25));  // drawn again
  clock.advance(std::chrono::milliseconds(4900));
  EXPECT_FALSE(paint::let_go_of_idle_window_pictures(dori::clock::steady_now())) << "drawn 4.9 s ago";
  EXPECT_EQ(paint::window_picture_bytes(), kept);
  clock.advance(std::chrono::milliseconds(100));
  EXPECT_TRUE(paint::let_go_of_idle_window_pictures(dori::clock::steady_now()));
  EXPECT_EQ(paint::window_picture_bytes(), 0u);
  EXPECT_FALSE(paint::let_go_of_idle_window_pictures(dori::clock::steady_now())) << "none left";
}

// Two changes far apart repaint a box each: what lies between them keeps
// the pixels it had (a mark left there stays), and the boxes show what a
// whole paint shows: through an opacity layer, and under a shadow cast by
// the children, which also blurs in a child lying outside the box.
TEST(Repaint, FarApartChangesRepaintABoxEachAndLeaveWhatLiesBetween) {
  struct Case {
    const char* name;
    const char* card;  // the two cards holding the changing squares
  };
  const Case cases[] = {
      {"plain cards", "-fx-background-color: #ddd;"},
      {"half see-through cards", "-fx-background-color: #ddd; -fx-opacity: 0.6;"},
      {"children casting a shadow", "-fx-effect: dropshadow(gaussian, black, 24, 0, 0, 0);"},
  };
  for (const double scale : {1.0, 2.0}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", scale " + std::to_string(scale));
      Scene s(400, 160, scale);
      s.put("-fx-background-color: #246;", 0, 0, 400, 160);
      std::vector<NodeId> changing;
      for (const auto& [x, y] : {std::pair{40.0, 40.0}, std::pair{300.0, 90.0}}) {
        const NodeId card = s.put(c.card, x, y, 80, 30);
        changing.push_back(s.put("-fx-background-color: red;", 0, 0, 20, 30, card));
        // Past the changing square's box and its slack, within the blur.
        s.put("-fx-background-color: #fc0;", 60, 0, 20, 30, card);
      }
      s.ui.layout();
      auto surface = s.surface();
      const auto mark = [scale](dori_canvas::gfx::Canvas& canvas) {
        dori_canvas::gfx::Paint magenta;
        magenta.color = {1, 0, 1, 1};
        canvas.draw_rect(dori_canvas::gfx::Rect::xywh(200 * scale, 70 * scale, 6 * scale, 6 * scale), magenta);
      };
      mark(surface->canvas());
      for (const NodeId square : changing) s.ui.set_style(square, "-fx-background-color: #0c4;");
      s.ui.layout();
      ASSERT_TRUE(s.ui.repaint_window(s.window, surface->canvas()));
      EXPECT_EQ(s.ui.windows()[s.window].repainted.size(), 2u);
      auto whole = s.surface();
      mark(whole->canvas());
      EXPECT_TRUE(testing::same_pixels(surface->snapshot(), whole->snapshot()));
    }
  }
}

// The loop's frame after a change: restyle and layout, then a repaint of
// the changed area onto the last frame; it must show what a whole paint of
// the same tree shows.
struct Repainted {
  Scene s;
  std::unique_ptr<dori_canvas::gfx::Surface> surface;
  dori_canvas::gfx::Image before;

  explicit Repainted(double scale) : s(140, 120, scale) {}
  NodeId put(std::string_view style, double x, double y, double w, double h, std::optional<NodeId> parent = {}) {
    return s.put(style, x, y, w, h, parent);
  }
  void first_frame() {
    s.ui.layout();
    surface = s.surface();
    before = surface->snapshot();
  }
  ::testing::AssertionResult matches_whole_paint() {
    s.ui.layout();
    s.ui.repaint_window(s.window, surface->canvas());
    const auto repainted = surface->snapshot();
    const auto whole = s.paint();
    if (testing::same_pixels(whole, before)) return ::testing::AssertionFailure() << "the change shows nothing";
    return testing::same_pixels(repainted, whole);
  }
};

// Nodes that draw around their box (a drop shadow, outward insets, an
// outside border, a child past its parent, a child under its parent's
// shadow) recoloured, moved, hidden, detached or freed: a partial repaint
// covers where they drew before and where they draw now.
TEST(Repaint, WhatANodeDrawsAroundItsBoxIsRepaintedWhereItWasAndWhereItIs) {
  struct Look {
    const char* name;
    const char* style;
    const char* child_style;  // a child at (child_x, child_y), 16 x 16
    double child_x = 0, child_y = 0;
    bool child_changes = false;  // the child is moved, hidden or removed, not the node
  };
  const Look looks[] = {
      {"drop shadow", "-fx-background-color: blue; -fx-effect: dropshadow(gaussian, black, 4, 0, 14, 14);", nullptr},
      {"outward insets", "-fx-background-color: blue; -fx-background-insets: -12;", nullptr},
      {"outside border", "-fx-border-color: blue; -fx-border-width: 16; -fx-border-insets: 0;"
                         "-fx-border-style: solid outside;", nullptr},
      {"child past its box", "", "-fx-background-color: blue;", 30, 30},
      {"child under a shadow", "-fx-effect: dropshadow(gaussian, black, 4, 0, 14, 14);",
       "-fx-background-color: blue;", 2, 2, true},
  };
  struct Change {
    const char* name;
    std::function<void(Ui&, NodeId subject, NodeId coloured)> apply;
  };
  const Change changes[] = {
      {"recoloured",
       [](Ui& ui, NodeId, NodeId coloured) {
         // Half clear: the shadows it casts lighten too.
         std::string style = *ui.node(coloured)->inline_style;
         style.replace(style.find("blue"), 4, "rgba(0, 255, 0, 0.5)");
         ui.set_style(coloured, style);
       }},
      {"moved", [](Ui& ui, NodeId subject, NodeId) { ui.relocate(subject, 70, 50); }},
      {"hidden", [](Ui& ui, NodeId subject, NodeId) { ui.set_visible(subject, false); }},
      {"destroyed", [](Ui& ui, NodeId subject, NodeId) { ui.destroy(subject); }},
      {"freed in place", [](Ui& ui, NodeId subject, NodeId) { ui.remove(subject); }},
      {"slid by an animation",
       [](Ui& ui, NodeId subject, NodeId) {
         // 20 a pulse: past the edge slack of where it was.
         const anim::KeyValue to{60.0, anim::Interpolator::linear(),
                                 anim::Target::of(anim::Target::Kind::TranslateX, subject)};
         ui.play(ui.add_animation(anim::AnimationKind::Timeline, {}, {{48, {to}, nullptr}}, 48));
         for (int pulse = 0; pulse < 3; ++pulse) anim::pulse(ui, true);
       }},
  };
  for (const double scale : {1.0, 2.0}) {
    for (const Look& look : looks) {
      for (const Change& change : changes) {
        SCOPED_TRACE(std::string(look.name) + ", " + change.name + ", scale " + std::to_string(scale));
        Repainted r(scale);
        // In a holder smaller than the window: what changes in the holder
        // does not repaint all of it.
        const NodeId holder = r.put("", 10, 10, 30, 30);
        const NodeId node = r.put(look.style, 10, 10, 20, 20, holder);
        const NodeId child =
            look.child_style ? r.put(look.child_style, look.child_x, look.child_y, 16, 16, node) : node;
        r.first_frame();
        change.apply(r.s.ui, look.child_changes ? child : node, child);
        EXPECT_TRUE(r.matches_whole_paint());
      }
    }
  }
}

// Parsed outlines are kept by their text: an outline whose text changes
// draws the new outline, in a repaint and in a whole paint.
TEST(Repaint, AnOutlineWhoseTextChangesDrawsTheNewOne) {
  constexpr const char* kLeft = "M0 0 H20 V20 H0 Z";
  constexpr const char* kRight = "M40 0 H60 V20 H40 Z";
  auto set_text = [](Ui& ui, NodeId id, const char* text) {
    std::get<node::SvgPath>(ui.node(id)->kind.get<node::Shape>()->geometry).path =
        std::make_shared<const std::string>(text);
    ui.request_layout(id);
  };
  auto region_style = [](const char* text) {
    return "-fx-background-color: blue; -fx-scale-shape: false; -fx-position-shape: false; -fx-shape: \"" +
           std::string(text) + "\";";
  };
  struct Case {
    const char* name;
    std::function<NodeId(Repainted&)> build;
    std::function<void(Ui&, NodeId)> change;
  };
  const Case cases[] = {
      {"an SVG path",
       [](Repainted& r) {
         const NodeId path = r.s.ui.svg_path(kLeft);
         r.s.ui.insert_child(r.s.root, Ui::kEnd, path);
         r.s.ui.set_style(path, "-fx-fill: blue;");
         r.s.ui.relocate(path, 10, 10);
         return path;
       },
       [&](Ui& ui, NodeId id) { set_text(ui, id, kRight); }},
      {"a region's shape", [&](Repainted& r) { return r.put(region_style(kLeft), 10, 10, 80, 30); },
       [&](Ui& ui, NodeId id) { ui.set_style(id, region_style(kRight)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Repainted r(1);
    const NodeId id = c.build(r);
    r.first_frame();
    EXPECT_EQ(testing::pixel(r.before, 15, 15), 0xFF0000FFu);
    c.change(r.s.ui, id);
    EXPECT_TRUE(r.matches_whole_paint());
    const auto image = r.surface->snapshot();
    EXPECT_EQ(alpha(testing::pixel(image, 15, 15)), 0);
    EXPECT_EQ(testing::pixel(image, 55, 15), 0xFF0000FFu);
  }
}

// A neighbour that changes repaints the part of a node drawn around its
// box that lies in the neighbour's area, well past the box's edge slack.
TEST(Repaint, ANeighbourRepaintsWhatANodeDrawsOverItsArea) {
  const char* const styles[] = {
      "-fx-background-color: blue; -fx-background-insets: -20;",
      "-fx-border-color: blue; -fx-border-width: 24; -fx-border-insets: 0; -fx-border-style: solid outside;",
  };
  for (const char* style : styles) {
    SCOPED_TRACE(style);
    Repainted r(1);
    r.put(style, 20, 20, 20, 20);
    const NodeId neighbour = r.put("-fx-background-color: #808080;", 52, 24, 6, 6);
    r.first_frame();
    r.s.ui.set_style(neighbour, "-fx-background-color: #ff8000;");
    EXPECT_TRUE(r.matches_whole_paint());
  }
}

// A change under a warp repaints the warp's reach: the box of what the
// warped node draws and the box round its warped corners, not the whole
// window (a door swung open on the advent calendar, whose sheen moves on
// under the warp, repainted the whole window at every step), and shows what
// a whole paint shows.
TEST(Repaint, AChangeUnderAWarpRepaintsWhereTheWarpPutsIt) {
  css::PerspectiveTransform far;
  far.upper_left_x = far.lower_left_x = 80;
  far.upper_right_x = far.lower_right_x = 100;
  far.lower_left_y = far.lower_right_y = 40;
  // Swung open about its left edge, its far side lifted.
  css::PerspectiveTransform swung;
  swung.upper_right_x = swung.lower_right_x = 20 * std::cos(1.45);
  swung.upper_right_y = -4;
  swung.lower_right_y = 24;
  swung.lower_left_y = 20;
  const struct {
    const char* name;
    css::PerspectiveTransform warp;
    // Where the repaint ends at most in the 140 x 120 window: the warped
    // box, and the edge slack round the node's box warped with it.
    double right, bottom;
  } cases[] = {{"moved away", far, 10 + 100 + 10, 10 + 40 + 20}, {"swung open", swung, 10 + 20 + 10, 10 + 24 + 16}};
  for (const double scale : {1.0, 2.0}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(scale));
      Repainted r(scale);
      const NodeId warped = r.put("", 10, 10, 20, 20);
      r.s.ui.set_effect(warped, std::make_shared<const css::Effect>(css::Effect{c.warp}));
      const NodeId child = r.put("-fx-background-color: blue;", 0, 0, 20, 20, warped);
      r.first_frame();
      r.s.ui.set_style(child, "-fx-background-color: lime;");
      r.s.ui.layout();
      const std::optional<dori_canvas::gfx::Rect> area = r.s.ui.changed_area(r.s.window);
      ASSERT_TRUE(area);
      EXPECT_LE(area->right, c.right) << "not the whole window";
      EXPECT_LE(area->bottom, c.bottom);
      EXPECT_GE(area->left, 10 - 6);
      EXPECT_TRUE(r.matches_whole_paint());
    }
  }
}

// Content that shrinks or moves without its node being moved: a partial
// repaint clears what it drew before.
TEST(Repaint, ContentThatShrinksIsRepaintedWhereItWas) {
  constexpr const char* kText = "-fx-font-family: Geist; -fx-font-size: 20; -fx-fill: blue; -fx-text-fill: blue;";
  struct Case {
    const char* name;
    // Builds the node on the root; returns what the change acts on.
    std::function<NodeId(Ui&, NodeId root)> build;
    std::function<void(Ui&, NodeId)> change;
  };
  auto placed = [](Ui& ui, NodeId root, NodeId node, const char* style) {
    ui.insert_child(root, Ui::kEnd, node);
    ui.set_style(node, style);
    ui.relocate(node, 10, 30);
    return node;
  };
  const Case cases[] = {
      {"a text's words", [&](Ui& ui, NodeId root) { return placed(ui, root, ui.text_node("Quick Play"), kText); },
       [](Ui& ui, NodeId text) { ui.set_text(text, "Q"); }},
      {"a shadowed label's words",
       [&](Ui& ui, NodeId root) {
         const std::string style = std::string(kText) + "-fx-effect: dropshadow(gaussian, black, 4, 0, 14, 14);";
         return placed(ui, root, ui.label(node::kLabel, "Label", {"label"}, "Quick Play"), style.c_str());
       },
       [](Ui& ui, NodeId label) { ui.set_text(label, "Q"); }},
      {"the words after a shortened one in a text flow",
       [&](Ui& ui, NodeId root) {
         // Of a fixed size: the flow itself does not change.
         const NodeId flow = placed(ui, root, ui.create(node::Kind::plain(node::KindTag::TextFlow), "TextFlow"), "");
         ui.set_pref_size(flow, 120, 40);
         const NodeId first = ui.text_node("Quick ");
         for (const NodeId text : {first, ui.text_node("Play")}) {
           ui.insert_child(flow, Ui::kEnd, text);
           ui.set_style(text, kText);
         }
         return first;
       },
       [](Ui& ui, NodeId first) { ui.set_text(first, "Q "); }},
      {"a rectangle",
       [&](Ui& ui, NodeId root) { return placed(ui, root, ui.rectangle(60, 40), "-fx-fill: blue;"); },
       [](Ui& ui, NodeId rectangle) { ui.set_size(rectangle, 20, 10); }},
      {"a picture",
       [&](Ui& ui, NodeId root) {
         const std::vector<std::uint32_t> pixels(60 * 40, 0xFF0000FF);
         return placed(ui, root, ui.image_view(image::Image::from_argb(60, 40, pixels)), "");
       },
       [](Ui& ui, NodeId view) { ui.set_fit_width(view, 20); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Repainted r(1);
    const NodeId node = c.build(r.s.ui, r.s.root);
    r.first_frame();
    c.change(r.s.ui, node);
    EXPECT_TRUE(r.matches_whole_paint());
  }
}

// A box that grows because one child grew: a box that draws nothing of its
// own (no background, or a see-through one) repaints only what that child
// covered and covers, never its other children; one with a background
// repaints itself whole.
TEST(Repaint, ABoxThatGrowsRepaintsItselfOnlyWhenItDrawsSomething) {
  struct Case {
    const char* name;
    const char* box_style;
    bool whole;
  };
  const Case cases[] = {{"drawing nothing", "", false},
                        {"with a see-through background", "-fx-background-color: transparent;", false},
                        {"with a background", "-fx-background-color: lime;", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Repainted r(1);
    Ui& ui = r.s.ui;
    const NodeId box = ui.create(node::Kind::plain(node::KindTag::VBox), "VBox");
    ui.insert_child(r.s.root, Ui::kEnd, box);
    ui.set_style(box, c.box_style);
    ui.relocate(box, 4, 4);
    NodeId last = box;
    for (int i = 0; i < 2; ++i) {
      last = ui.create(node::Kind(), "Region");
      ui.insert_child(box, Ui::kEnd, last);
      ui.set_style(last, "-fx-background-color: blue;");
      ui.set_pref_size(last, 40, 20);
    }
    r.first_frame();

    ui.set_pref_size(last, 40, 40);
    ui.layout();
    const std::optional<dori_canvas::gfx::Rect> area = ui.repaint_window(r.s.window, r.surface->canvas());
    ASSERT_TRUE(area);
    const double first_bottom = ui.bounds_in_window(box).y + 20;
    if (c.whole) {
      EXPECT_LE(area->top, ui.bounds_in_window(box).y);
    } else {
      // The grown child with the slack for anti-aliased edges.
      EXPECT_GE(area->top, first_bottom - 6) << "the first child is left alone";
    }
    EXPECT_TRUE(r.matches_whole_paint());
  }
}

// A child added beside others that keep their places: only the child is
// repainted, whether its parent draws a background or not.
TEST(Repaint, AnAddedChildRepaintsOnlyItsOwnArea) {
  for (const char* parent_style : {"", "-fx-background-color: lime;"}) {
    SCOPED_TRACE(parent_style);
    Repainted r(1);
    Ui& ui = r.s.ui;
    const NodeId parent = r.put(parent_style, 4, 4, 120, 100);
    r.put("-fx-background-color: blue;", 4, 4, 30, 30, parent);
    r.first_frame();

    // Placed before it is added, as a layout would place it.
    const NodeId added = ui.create(node::Kind(), "Region");
    ui.set_style(added, "-fx-background-color: red;");
    ui.set_pref_size(added, 30, 30);
    ui.relocate(added, 70, 60);
    ui.resize(added, 30, 30);
    ui.insert_child(parent, Ui::kEnd, added);
    ui.layout();
    const std::optional<dori_canvas::gfx::Rect> area = ui.repaint_window(r.s.window, r.surface->canvas());
    ASSERT_TRUE(area);
    const Bounds at = ui.bounds_in_window(added);
    EXPECT_GE(area->left, at.x - 6) << "the other child is left alone";
    EXPECT_GE(area->top, at.y - 6);
    EXPECT_TRUE(r.matches_whole_paint());
  }
}

// What the loop does when a timed repaint falls due: the repaint flag, the
// scheduled delay forgotten, then a repaint of what changed.
std::optional<dori_canvas::gfx::Rect> due_repaint(Scene& s, dori_canvas::gfx::Surface& surface) {
  if (s.ui.next_window_wake(s.window)) s.ui.windows()[s.window].needs_repaint = true;
  s.ui.forget_window_repaint(s.window);
  return s.ui.repaint_window(s.window, surface.canvas());
}

TEST(Repaint, ATimedRepaintRepaintsOnlyItsNodeWhenDue) {
  dori::testsupport::FakeClock clock;
  Scene s(300, 100);
  const NodeId spinner =
      s.place("", 10, 10, 40, 40, std::nullopt, node::Kind(node::ProgressData{-1, true}), "ProgressIndicator");
  s.place("", 0, 0, 40, 40, spinner);
  s.place("-fx-background-color: blue;", 200, 10, 40, 40);
  auto surface = s.surface();
  const auto before = surface->snapshot();
  EXPECT_EQ(s.ui.next_window_wake(s.window), 16ms);
  clock.advance(16ms);
  const auto area = due_repaint(s, *surface);
  ASSERT_TRUE(area) << "a spinner keeps turning";
  EXPECT_LE(area->left, 10);
  EXPECT_GE(area->right, 50);
  EXPECT_LT(area->right, 200) << "the still box is left alone";
  EXPECT_FALSE(testing::same_pixels(before, surface->snapshot()));
  EXPECT_EQ(s.ui.next_window_wake(s.window), 16ms) << "and asks again";
}

TEST(Repaint, ATimedRepaintNotYetDueOutlivesAnEarlierRepaint) {
  dori::testsupport::FakeClock clock;
  Scene s(300, 100);
  const NodeId slow = s.place("-fx-background-color: red;", 10, 10, 20, 20);
  const NodeId hovered = s.place("-fx-background-color: blue;", 200, 10, 20, 20);
  auto surface = s.surface();
  s.ui.repaint_after(slow, 100);
  clock.advance(16ms);
  s.ui.request_paint(hovered);
  const auto early = due_repaint(s, *surface);
  ASSERT_TRUE(early);
  EXPECT_GT(early->left, 150) << "not due yet";
  EXPECT_EQ(s.ui.next_window_wake(s.window), 84ms);
  clock.advance(84ms);
  const auto due = due_repaint(s, *surface);
  ASSERT_TRUE(due);
  EXPECT_LE(due->left, 10);
  EXPECT_LT(due->right, 150);
  EXPECT_EQ(s.ui.next_window_wake(s.window), std::nullopt);
}

TEST(Repaint, TheFocusedCaretRepaintsWhenItsBlinkTurns) {
  dori::testsupport::FakeClock clock;
  Scene s(300, 100);
  const NodeId input = s.ui.text_field("abc", false, "text-field", "TextField");
  s.ui.insert_child(s.root, Ui::kEnd, input);
  s.ui.relocate(input, 100, 10);
  s.ui.resize(input, 80, 24);
  s.ui.windows()[s.window].system_focus = true;
  s.ui.focus(input);
  auto surface = s.surface();
  struct Step {
    std::chrono::milliseconds advance;
    bool repaints;
  } const steps[] = {{200ms, false}, {300ms, true}, {499ms, false}, {1ms, true}};
  for (const Step& step : steps) {
    clock.advance(step.advance);
    const auto area = due_repaint(s, *surface);
    ASSERT_EQ(area.has_value(), step.repaints) << step.advance.count();
    if (!area) continue;
    // The caret's box, a pixel wide with edge slack: not the whole field.
    const double caret = 100 + std::floor(textinput::caret_position(s.ui, input)->x);
    EXPECT_LE(area->left, caret);
    EXPECT_GE(area->right, caret + 1);
    EXPECT_LE(area->right - area->left, 12) << "only the caret";
  }
}

TEST(Repaint, ABlinkRepaintsTheCaretsBoxAndACardAroundItKeepsItsShadowedPicture) {
  // A see-through card casting a wide shadow (its picture holds the shadow
  // with its children) with a focused field on it, as a dialog shows one.
  dori::testsupport::FakeClock clock;
  struct Dialog {
    Scene s{400, 240};
    NodeId card, input;
    explicit Dialog(std::size_t budget) {
      s.ui.layer_cache().set_budget(budget);
      card = s.place("-fx-background-color: rgba(240, 240, 250, 0.6); -fx-background-radius: 16; "
                     "-fx-effect: dropshadow(gaussian, rgba(0, 0, 0, 0.55), 40, 0, 0, 16);",
                     70, 40, 260, 140);
      input = s.ui.text_field("abc", false, "text-field", "TextField");
      s.ui.insert_child(card, Ui::kEnd, input);
      s.ui.relocate(input, 30, 50);
      s.ui.resize(input, 200, 26);
      s.ui.windows()[s.window].system_focus = true;
      s.ui.focus(input);
    }
    const cairo_surface_t* picture() {
      const LayerCacheEntry* e = s.ui.layer_cache().get(card);
      return e && e->image ? e->image.surface() : nullptr;
    }
  };
  Dialog kept(LayerCache::kDefaultBudget);
  Dialog live(0);
  auto surface = kept.s.surface();
  EXPECT_TRUE(testing::same_pixels(surface->snapshot(), live.s.paint()));
  const cairo_surface_t* made = kept.picture();
  ASSERT_NE(made, nullptr) << "a focused caret does not keep the card from its picture";
  // Another change over the card: drawn from the same picture, the shadow
  // not blurred again.
  for (Dialog* d : {&kept, &live}) d->s.place("-fx-background-color: #30a060;", 90, 150, 20, 10);
  kept.s.ui.restyle_subtree(kept.s.root, false);
  ASSERT_TRUE(kept.s.ui.repaint_window(kept.s.window, surface->canvas()));
  EXPECT_TRUE(testing::same_pixels(surface->snapshot(), live.s.paint()));
  EXPECT_EQ(kept.picture(), made);

  // The blink turns twice: each time only the caret's box (grown by what
  // the card's shadow spreads) is repainted, with the pixels of a whole
  // paint, and the card is drawn live inside it alone: its picture is
  // not made again for a box that small.
  const double caret = 70 + 30 + std::floor(textinput::caret_position(kept.s.ui, kept.input)->x);
  for (int turn = 0; turn < 2; ++turn) {
    clock.advance(500ms);
    const auto area = due_repaint(kept.s, *surface);
    ASSERT_TRUE(area) << turn;
    EXPECT_LE(area->left, caret) << turn;
    EXPECT_GE(area->right, caret + 1) << turn;
    EXPECT_LE(area->right - area->left, 2 * (16 + 40 + 4) + 1 + 2 * 4 + 2)
        << turn << ": the caret and the shadow's reach";
    EXPECT_TRUE(testing::same_pixels(surface->snapshot(), live.s.paint())) << turn;
    EXPECT_EQ(kept.picture(), nullptr) << turn << ": no picture of the whole card for the caret's box";
  }
  // Once the card holds still for a paint of it, its picture is made again.
  kept.s.ui.windows()[kept.s.window].full_repaint = true;
  kept.s.ui.repaint_window(kept.s.window, surface->canvas());
  kept.s.ui.windows()[kept.s.window].full_repaint = true;
  kept.s.ui.repaint_window(kept.s.window, surface->canvas());
  EXPECT_TRUE(testing::same_pixels(surface->snapshot(), live.s.paint()));
  EXPECT_NE(kept.picture(), nullptr);
}

}  // namespace
}  // namespace dori_ui::ui

