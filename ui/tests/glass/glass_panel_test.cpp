// Glass panels: which nodes become panels, their layers and radii, and the
// frost they paint from the published glass.

#include "dori/ui/glass/glass.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/layer_cache.hpp"
#include "paint/paint_fixture.hpp"

namespace dori_ui::glass {
namespace {

using node::KindTag;
using node::NodeId;

constexpr std::string_view kSheet = R"(
.glass-on { -fx-background-color: rgba(20, 10, 30, 0.5); }
.glass-edge { -fx-border-color: rgba(255,255,255,0.15); -fx-border-width: 1; }
.r12 { -fx-background-radius: 12; }
.r12-5 { -fx-border-color: white; -fx-border-radius: 12.5; }
.half { -fx-background-radius: 50%; }
.tint { -fx-background-color: #202028; }
)";

struct Panels : dori_ui::testing::Scene {
  // The window root stands for a published backdrop: panels are only made
  // once there is one.
  explicit Panels(double scale = 1.0) : Scene(400, 300, scale) {
    ui.add_stylesheet("glass.css", kSheet);
    ui.glass().root = root;
  }

  NodeId box(std::vector<std::string> classes, std::optional<NodeId> parent = std::nullopt) {
    const NodeId id = ui.create(node::Kind::vbox(true), "VBox", std::move(classes));
    ui.insert_child(parent.value_or(root), ui::Ui::kEnd, id);
    return id;
  }
  bool is_panel(NodeId id) const { return ui.has_property(id, kGlassKey); }
  std::size_t raw_children(NodeId id) const { return ui.node(id)->children.size(); }
};

TEST(GlassPanel, MadeOnceWithItsLayersLeftOutOfTheChildren) {
  Panels p;
  const NodeId label = p.ui.label(0, "Label", {}, "x");
  const NodeId panel = p.box({"card"});
  p.ui.insert_child(panel, ui::Ui::kEnd, label);
  glass_panel(p.ui, panel, 14);
  glass_panel(p.ui, panel, 14);
  ASSERT_EQ(p.raw_children(panel), 3u);
  const std::vector<NodeId> all = p.ui.node(panel)->children;
  EXPECT_EQ(all.front(), label) << "the layers come after the panel's own children";
  EXPECT_EQ(p.ui.node(all[1])->kind.tag(), KindTag::Glass);
  EXPECT_TRUE(p.ui.has_class(all.back(), "glass-edge"));
  EXPECT_TRUE(p.ui.has_class(panel, "glass-on"));
  EXPECT_EQ(p.ui.children(panel), std::vector<NodeId>{label});
  for (const NodeId layer : {all[1], all.back()}) {
    EXPECT_FALSE(p.ui.node(layer)->managed);
    EXPECT_TRUE(p.ui.node(layer)->mouse_transparent);
  }
  glass_panel(p.ui, NodeId{}, 14);  // a stale node: nothing
}

TEST(GlassPanel, NothingChangesWhileNoBackdropIsPublished) {
  Panels p;
  p.ui.glass().root.reset();
  const NodeId outer = p.box({"card"});
  const NodeId inner = p.box({"tile"}, outer);
  glass_panel(p.ui, outer, 14);
  refresh_glass(p.ui, p.root, 0);
  for (const NodeId id : {outer, inner}) {
    EXPECT_FALSE(p.is_panel(id));
    EXPECT_FALSE(p.ui.has_class(id, "glass-on"));
  }
  EXPECT_EQ(p.raw_children(outer), 1u);
  EXPECT_EQ(p.raw_children(inner), 0u);
}

TEST(GlassPanel, PositionsCountedAmongTheChildrenStayRight) {
  Panels p;
  const NodeId panel = p.box({"card"});
  const NodeId a = p.ui.label(0, "Label", {}, "a");
  const NodeId c = p.ui.label(0, "Label", {}, "c");
  p.ui.insert_child(panel, ui::Ui::kEnd, a);
  p.ui.insert_child(panel, ui::Ui::kEnd, c);
  glass_panel(p.ui, panel, 14);
  // Where a page puts a row after the one it found in `Ui::children`.
  const NodeId b = p.ui.label(0, "Label", {}, "b");
  p.ui.insert_child(panel, 1, b);
  const NodeId first = p.ui.label(0, "Label", {}, "first");
  p.ui.insert_child(panel, 0, first);
  EXPECT_EQ(p.ui.children(panel), (std::vector<NodeId>{first, a, b, c}));
}

TEST(GlassPanel, TheWalkStopsAtLevelFortyAndGoesThroughLabels) {
  Panels p;
  NodeId at = p.box({});
  std::vector<NodeId> levels{at};
  for (int depth = 1; depth <= 42; ++depth) levels.push_back(at = p.box({"tile"}, at));
  const NodeId label = p.ui.label(0, "Label", {"card"}, "x");
  const NodeId inside = p.ui.create(node::Kind::plain(KindTag::StackPane), "StackPane", {"glass"});
  p.ui.set_graphic(label, inside);
  p.ui.insert_child(levels[3], ui::Ui::kEnd, label);
  refresh_glass(p.ui, levels[0], 0);
  EXPECT_TRUE(p.is_panel(levels[1]));
  EXPECT_TRUE(p.is_panel(levels[40]));
  EXPECT_FALSE(p.is_panel(levels[41]));
  EXPECT_FALSE(p.is_panel(levels[42]));
  EXPECT_FALSE(p.is_panel(label)) << "a Label is no container";
  EXPECT_TRUE(p.is_panel(inside)) << "but what it holds is walked";
}

// Many panels made in one walk move the node store under it; each panel is
// made once, with two layers, nested panels too, and the layers are left
// out of the walk. A walk over a tree that is all made edits nothing.
TEST(GlassPanel, OneWalkMakesEveryPanelOnceAndAnotherEditsNothing) {
  Panels p;
  constexpr int kTiles = 300;
  const NodeId grid = p.box({"card"});
  std::vector<NodeId> tiles, inner;
  for (int i = 0; i < kTiles; ++i) {
    tiles.push_back(p.box({"tile"}, grid));
    const NodeId row = p.box({}, tiles.back());
    inner.push_back(p.box({"card-2"}, row));
    p.ui.insert_child(tiles.back(), ui::Ui::kEnd, p.ui.label(0, "Label", {}, "name"));
  }
  refresh_glass(p.ui, p.root, 0);
  EXPECT_TRUE(p.is_panel(grid));
  EXPECT_EQ(p.raw_children(grid), static_cast<std::size_t>(kTiles) + 2);
  for (int i = 0; i < kTiles; ++i) {
    ASSERT_TRUE(p.is_panel(tiles[i])) << i;
    ASSERT_TRUE(p.is_panel(inner[i])) << i;
    EXPECT_EQ(p.raw_children(tiles[i]), 4u) << "a row, a label and the two layers";
    EXPECT_EQ(p.raw_children(inner[i]), 2u);
  }
  const std::uint64_t edits = p.ui.tree_edits();
  refresh_glass(p.ui, p.root, 0);
  EXPECT_EQ(p.ui.tree_edits(), edits) << "a walk over made panels changes nothing";
}

// The panels a walk makes in a window are styled as the walk ends, in one
// restyle: their layers are ready for the frame's paint, and like panels'
// layers share one style (a list of a thousand cards costs a few styles).
TEST(GlassPanel, AWalkStylesTheLayersOfLikePanelsAsOne) {
  Panels p;
  const NodeId grid = p.box({});
  std::vector<NodeId> tiles;
  for (int i = 0; i < 300; ++i) tiles.push_back(p.box({"tile", "tint", "r12"}, grid));
  p.ui.layout();
  GlassWalk walk;
  walk.refresh(p.ui, p.root);
  const auto layer = [&](NodeId tile, std::size_t from_end) {
    const std::vector<NodeId>& children = p.ui.node(tile)->children;
    return p.ui.node(children.at(children.size() - from_end));
  };
  for (const NodeId tile : tiles) {
    const node::Node* frost = layer(tile, 2);
    const node::Node* edge = layer(tile, 1);
    ASSERT_FALSE(p.ui.node(tile)->css_dirty);
    ASSERT_FALSE(edge->css_dirty);
    ASSERT_FALSE(frost->css_dirty);
    ASSERT_FALSE(edge->computed->borders.empty()) << "the sheet's edge";
    EXPECT_EQ(*edge->inline_style, "-fx-border-radius: 12.0; -fx-background-radius: 12.0;");
    EXPECT_DOUBLE_EQ(frost->kind.get<node::GlassData>()->value, 12);
    EXPECT_EQ(edge->computed.get(), layer(tiles.front(), 1)->computed.get());
    EXPECT_EQ(frost->computed.get(), layer(tiles.front(), 2)->computed.get());
  }
}

// A walk made again after each edit finds what the edit made (a row added,
// a subtree moved in, a class given) as a whole walk does, leaving nothing
// for one; and passes by what no edit touched: a class written behind the
// Ui's back, which raises no version, stays unmade until a whole walk.
TEST(GlassPanel, AWalkMadeAgainFindsEachEditAndPassesByTheRest) {
  struct Case {
    const char* name;
    std::function<NodeId(Panels&, const std::vector<NodeId>& rows)> edit;  // the node to be made a panel
  };
  const Case cases[] = {
      {"a tile added", [](Panels& p, const std::vector<NodeId>& rows) {
         return p.box({"tile"}, p.ui.node(rows[10])->parent);
       }},
      {"a class given", [](Panels& p, const std::vector<NodeId>& rows) {
         p.ui.add_class(rows[200], "card");
         return rows[200];
       }},
      {"classes set", [](Panels& p, const std::vector<NodeId>& rows) {
         p.ui.set_classes(rows[3], {"glass"});
         return rows[3];
       }},
      {"a subtree moved in", [](Panels& p, const std::vector<NodeId>& rows) {
         const NodeId outer = p.ui.create(node::Kind::vbox(true), "VBox", {});
         const NodeId inner = p.ui.create(node::Kind::vbox(true), "VBox", {"card-2"});
         p.ui.insert_child(outer, ui::Ui::kEnd, inner);
         p.ui.insert_child(rows[299], ui::Ui::kEnd, outer);
         return inner;
       }},
  };
  for (const Case& c : cases) {
    Panels p;
    const NodeId grid = p.box({"card"});
    std::vector<NodeId> rows;
    for (int i = 0; i < 300; ++i) rows.push_back(p.box({}, p.box({"tile"}, grid)));
    GlassWalk walk;
    walk.refresh(p.ui, p.root);
    ASSERT_TRUE(p.is_panel(grid)) << c.name;
    const NodeId made = c.edit(p, rows);
    walk.refresh(p.ui, p.root);
    EXPECT_TRUE(p.is_panel(made)) << c.name;
    const std::uint64_t edits = p.ui.tree_edits();
    refresh_glass(p.ui, p.root, 0);
    EXPECT_EQ(p.ui.tree_edits(), edits) << c.name << ": a whole walk finds nothing left";
    // Unannounced: no version moves, and the walk does not look.
    p.ui.node(rows[100])->classes.push_back("card");
    walk.refresh(p.ui, p.root);
    EXPECT_FALSE(p.is_panel(rows[100])) << c.name;
    refresh_glass(p.ui, p.root, 0);
    EXPECT_TRUE(p.is_panel(rows[100])) << c.name;
  }
}

TEST(GlassPanel, TheRadiusComesFromTheStyle) {
  const struct {
    std::vector<std::string> classes;
    double width;
    double radius;
    const char* edge;
  } cases[] = {
      {{"card", "r12"}, 100, 12, "-fx-border-radius: 12.0; -fx-background-radius: 12.0;"},
      {{"card", "r12-5"}, 100, 12.5, "-fx-border-radius: 12.5; -fx-background-radius: 12.5;"},
      {{"card", "half"}, 200, 100, "-fx-border-radius: 100.0; -fx-background-radius: 100.0;"},
      {{"card"}, 100, 18, "-fx-border-radius: 18.0; -fx-background-radius: 18.0;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edge);
    Panels p;
    const NodeId panel = p.box(c.classes);
    p.ui.resize(panel, c.width, 80);
    refresh_glass(p.ui, p.root, 0);
    const std::vector<NodeId>& layers = p.ui.node(panel)->children;
    const NodeId frost = layers.at(layers.size() - 2);
    const NodeId edge = layers.back();
    EXPECT_EQ(*p.ui.node(edge)->inline_style, c.edge);
    EXPECT_DOUBLE_EQ(p.ui.node(frost)->kind.get<node::GlassData>()->value, c.radius);
    EXPECT_DOUBLE_EQ(p.ui.node(frost)->width, c.width);
  }
}

// A glass source of one colour on a 400 x 300 glass root; the sample is
// 100 x 75, a quarter of the window.
struct FrostScene : Panels {
  explicit FrostScene(double scale = 1.0) : Panels(scale) {
    glass_root = ui.region();
    ui.insert_child(root, 0, glass_root);
    ui.resize(glass_root, 400, 300);
    ui.glass().root = glass_root;
    publish(stripes(), {4, 0, 0, 1});
  }
  // Over the glass of `slopes(slope)`.
  FrostScene(double scale, int slope) : FrostScene(scale) { publish(slopes(slope), {4, 0, 0, 1}); }
  static image::Image stripes() {
    std::vector<std::uint32_t> pixels(100 * 75);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = (i % 100) < 50 ? 0xFF2060A0u : 0xFF603020u;
    return *image::Image::from_argb(100, 75, pixels);
  }
  void publish(image::Image picture, ui::GlassTransform t) {
    ui.glass().image = std::move(picture);
    ui.glass().transform = t;
    ++ui.glass().version;
  }
  // Glass with the soft slopes of a frosted scene: no two neighbours alike.
  static image::Image slopes(int shift) {
    std::vector<std::uint32_t> pixels(100 * 75);
    for (int y = 0; y < 75; ++y) {
      for (int x = 0; x < 100; ++x) {
        const auto r = static_cast<std::uint32_t>(40 + 2 * x + shift), g = static_cast<std::uint32_t>(30 + 3 * y);
        const auto b = static_cast<std::uint32_t>(200 - x - y);
        pixels[static_cast<std::size_t>(y * 100 + x)] = 0xFF000000u | r << 16 | g << 8 | b;
      }
    }
    return *image::Image::from_argb(100, 75, pixels);
  }
  NodeId card(double x, double y) {
    const NodeId panel = place("", x, y, 200, 120, std::nullopt, node::Kind::vbox(true), "VBox");
    ui.add_class(panel, "card");
    glass_panel(ui, panel, 18);
    return panel;
  }
  NodeId glass_root;
};

TEST(GlassFrost, APanelShowsTheGlassUnderItThroughItsCorners) {
  FrostScene s;
  s.card(100, 90);
  const dori_canvas::gfx::Image picture = s.paint();
  // The card spans window x 100 to 300: sample columns 25 to 75, left of 50 blue.
  EXPECT_EQ(dori_ui::testing::pixel(picture, 150, 150), 0xFF2060A0u);
  EXPECT_EQ(dori_ui::testing::pixel(picture, 260, 150), 0xFF603020u);
  EXPECT_EQ(dori_ui::testing::alpha(dori_ui::testing::pixel(picture, 101, 91)), 128)
      << "the corner is cut: only the panel's own tint";
  EXPECT_TRUE(dori_ui::testing::matches_golden(picture, "glass_card_over_stripes_x1"));
}

// A card made a panel as it is built, before it joins a tree, is not
// styled out of its place (the window's restyle styles it once, with its
// layers); placed, it takes its radius from the style and paints what a
// panel made in place paints.
TEST(GlassFrost, APanelMadeAsItIsBuiltPaintsAsOneMadeInPlace) {
  for (const std::vector<std::string>& classes : {std::vector<std::string>{"card"}, {"card", "r12"}}) {
    SCOPED_TRACE(classes.back());
    FrostScene in_place;
    const NodeId made_there = in_place.place("", 100, 90, 200, 120, std::nullopt, node::Kind::vbox(true), "VBox");
    for (const std::string& c : classes) in_place.ui.add_class(made_there, c);
    in_place.ui.set_pref_size(made_there, 200, 120);
    glass_panel(in_place.ui, made_there, 18);
    in_place.ui.layout();

    FrostScene built;
    const NodeId card = built.ui.create(node::Kind::vbox(true), "VBox", classes);
    glass_panel(built.ui, card, 18);
    EXPECT_TRUE(built.ui.node(card)->computed->backgrounds.empty()) << "not styled before it is placed";
    built.ui.insert_child(built.root, ui::Ui::kEnd, card);
    built.ui.relocate(card, 100, 90);
    built.ui.set_pref_size(card, 200, 120);
    built.ui.layout();

    const dori_canvas::gfx::Image expected = in_place.paint();
    const dori_canvas::gfx::Image picture = built.paint();
    const auto layers = [](const FrostScene& s, NodeId panel) {
      const std::vector<NodeId>& all = s.ui.node(panel)->children;
      const node::Node& frost = *s.ui.node(all.at(all.size() - 2));
      return std::tuple{frost.kind.get<node::GlassData>()->value, frost.width, frost.height,
                        *s.ui.node(all.back())->inline_style};
    };
    EXPECT_EQ(layers(built, card), layers(in_place, made_there));
    ASSERT_EQ(picture.stride(), expected.stride());
    ASSERT_EQ(picture.height(), expected.height());
    const std::size_t count = static_cast<std::size_t>(picture.stride() / 4) * static_cast<std::size_t>(picture.height());
    EXPECT_TRUE(std::equal(picture.pixels(), picture.pixels() + count, expected.pixels())) << "the same pixels";
  }
}

// The largest difference of a channel between two pictures, and the number
// of pixels that differ at all.
std::pair<int, int> difference(const dori_canvas::gfx::Image& a, const dori_canvas::gfx::Image& b) {
  int most = 0, pixels = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const std::uint32_t p = dori_ui::testing::pixel(a, x, y), q = dori_ui::testing::pixel(b, x, y);
      int here = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        here = std::max(here, std::abs(dori_ui::testing::channel(p, shift) - dori_ui::testing::channel(q, shift)));
      }
      most = std::max(most, here);
      pixels += here > 0;
    }
  }
  return {most, pixels};
}

struct FrostPlace {
  const char* name;
  double scale, x, y;
};

const FrostPlace kFrostPlaces[] = {
    {"on whole pixels", 1, 100, 90},
    {"between pixels", 1, 100.5, 90.25},
    {"at 1.25", 1.25, 100, 90.4},
    {"at 2", 2, 100.25, 90},
};

// A repaint from kept frost pictures against the paint that drew the frost
// in place: to a level, in one pixel in fifty at most; painted again, its
// own pixels.
void expect_kept_as_drawn(FrostScene& s, const dori_canvas::gfx::Image& direct, const dori_canvas::gfx::Image& kept) {
  const auto [most, pixels] = difference(direct, kept);
  EXPECT_LE(most, 1);
  EXPECT_LE(pixels, kept.width() * kept.height() / 50) << "one pixel in fifty at most";
  EXPECT_TRUE(dori_ui::testing::same_pixels(s.paint(), kept));
}

// A panel at rest repainting draws its frost as one kept picture, made at
// its second paint: what the glass drawn through the outline shows, to a
// level in a few pixels (the resampling steps from the picture's corner
// instead of the window's); drawn again, the picture's own pixels.
TEST(GlassFrost, APanelAtRestRepaintsItsFrostFromOnePicture) {
  for (const FrostPlace& p : kFrostPlaces) {
    SCOPED_TRACE(p.name);
    FrostScene s(p.scale, 0);
    s.card(p.x, p.y);
    const dori_canvas::gfx::Image direct = s.paint();
    EXPECT_EQ(s.ui.fill_cache().pictures_made(), 0u) << "a first paint only notes the frost";
    const dori_canvas::gfx::Image kept = s.paint();
    EXPECT_EQ(s.ui.fill_cache().pictures_made(), 1u);
    expect_kept_as_drawn(s, direct, kept);
    EXPECT_EQ(s.ui.fill_cache().pictures_made(), 1u);
  }
}

// A panel moving over the glass keeps no picture of where it was: it shows
// the glass under each place; new glass drops the pictures of the old.
TEST(GlassFrost, AMovingPanelOrNewGlassShowsWhatLiesUnderItNow) {
  for (const FrostPlace& p : kFrostPlaces) {
    SCOPED_TRACE(p.name);
    FrostScene s(p.scale, 0);
    const NodeId card = s.card(p.x, p.y);
    (void)s.paint();
    (void)s.paint();
    ASSERT_EQ(s.ui.fill_cache().pictures_made(), 1u);
    for (int step = 1; step <= 4; ++step) {
      s.ui.relocate(card, p.x + 0.25 * step, p.y + 3 * step);
      FrostScene fresh(p.scale, 0);
      fresh.card(p.x + 0.25 * step, p.y + 3 * step);
      EXPECT_TRUE(dori_ui::testing::same_pixels(s.paint(), fresh.paint())) << "step " << step;
    }
    EXPECT_EQ(s.ui.fill_cache().pictures_made(), 1u) << "none made while it moves";

    s.publish(FrostScene::slopes(30), {4, 0, 0, 1});
    FrostScene fresh(p.scale, 30);
    fresh.card(p.x + 1, p.y + 12);
    EXPECT_TRUE(dori_ui::testing::same_pixels(s.paint(), fresh.paint()));
    // What stays is the coverage of the card's border strokes.
    EXPECT_EQ(s.ui.fill_cache().bytes(), s.ui.fill_cache().strokes().bytes()) << "the old glass's pictures are let go";
  }
}

// Panels coming to rest together make their pictures within a frame's
// share of bytes (always one): four cards of 200 x 120 at scale 1 in one
// frame, at scale 2 (some 390 KB a picture) one a frame.
TEST(GlassFrost, PanelsComingToRestTogetherShareOutTheirPicturesOverFrames) {
  struct Case {
    double scale;
    std::vector<std::size_t> made;  // pictures after each paint from the second on
  };
  for (const Case& c : {Case{1, {4}}, Case{2, {1, 2}}}) {
    SCOPED_TRACE(c.scale);
    FrostScene s(c.scale);
    s.publish(FrostScene::slopes(0), {4, 0, 0, 1});
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {200.0, 0.0}, {0.0, 160.0}, {200.0, 160.0}}) s.card(x, y);
    const dori_canvas::gfx::Image direct = s.paint();
    for (const std::size_t made : c.made) {
      const dori_canvas::gfx::Image now = s.paint();
      EXPECT_EQ(s.ui.fill_cache().pictures_made(), made);
      EXPECT_LE(difference(direct, now).first, 1);
    }
  }
}

TEST(GlassFrost, OnlyPanelsMadeBeforeASwitchShowTheGlassThatFadesOut) {
  FrostScene s;
  const NodeId before = s.card(0, 0);
  auto flat = [](std::uint32_t colour) {
    return *image::Image::from_argb(400, 300, std::vector<std::uint32_t>(400 * 300, colour));
  };
  s.ui.glass().previous = ui::PreviousGlass{flat(0xFFFF0000), {1, 0, 0, 1}, 1.0, dori::clock::steady_now()};
  s.publish(flat(0xFF00FF00), {1, 0, 0, 1});
  const NodeId after = s.card(200, 150);
  (void)before;
  (void)after;
  const dori_canvas::gfx::Image picture = s.paint();
  EXPECT_EQ(dori_ui::testing::pixel(picture, 100, 60), 0xFFFF0000u) << "the old glass still lies over it";
  EXPECT_EQ(dori_ui::testing::pixel(picture, 300, 210), 0xFF00FF00u) << "only the new glass";
  s.ui.glass().previous->alpha = 0;
  s.ui.windows()[s.window].full_repaint = true;
  EXPECT_EQ(dori_ui::testing::pixel(s.paint(), 100, 60), 0xFF00FF00u);
}

// A panel made before a switch, at rest while the glass it leaves fades
// out, repaints each of the two glass pictures from a kept picture of its
// own (made from its second paint on, within a frame's share of bytes):
// what the two drawn through the outline show, to a level in a few pixels;
// drawn again, the pictures' own pixels. Once the fade is over, the kept
// frost of the glass left goes.
TEST(GlassFrost, APanelMixingTwoGlassPicturesRepaintsEachFromAKeptPicture) {
  for (const FrostPlace& p : kFrostPlaces) {
    SCOPED_TRACE(p.name);
    FrostScene s(p.scale, 30);
    s.card(p.x, p.y);
    const image::Image left = *s.ui.glass().image;
    s.ui.glass().previous = ui::PreviousGlass{left, {4, 0, 0, 1}, 0.6, dori::clock::steady_now()};
    s.publish(FrostScene::slopes(0), {4, 0, 0, 1});
    const dori_canvas::gfx::Image direct = s.paint();
    EXPECT_EQ(s.ui.fill_cache().pictures_made(), 0u) << "a first paint only notes the frost";
    for (int paint = 0; paint < 3 && s.ui.fill_cache().pictures_made() < 2; ++paint) (void)s.paint();
    ASSERT_EQ(s.ui.fill_cache().pictures_made(), 2u) << "a picture of each glass";
    const dori_canvas::gfx::Image kept = s.paint();
    expect_kept_as_drawn(s, direct, kept);
    EXPECT_EQ(s.ui.fill_cache().pictures_made(), 2u);

    s.ui.glass().previous.reset();
    s.ui.windows()[s.window].full_repaint = true;
    (void)s.paint();
    const std::size_t one = s.ui.fill_cache().bytes() - s.ui.fill_cache().strokes().bytes();
    EXPECT_LE(one, 4 * static_cast<std::size_t>((200 * p.scale + 4) * (120 * p.scale + 4)))
        << "only the kept frost of the glass shown";
  }
}

// A frosted card's shadow, cast from its rounded outline.
constexpr std::string_view kShadowed =
    "-fx-background-radius: 18; -fx-effect: dropshadow(gaussian, rgba(0,0,0,0.5), 20, 0.2, 0, 6);";

// The largest difference of a channel between two pictures outside a box.
int most_outside(const dori_canvas::gfx::Image& a, const dori_canvas::gfx::Image& b, const dori_canvas::gfx::Rect& box) {
  int most = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (x >= box.left && x < box.right && y >= box.top && y < box.bottom) continue;
      const std::uint32_t p = dori_ui::testing::pixel(a, x, y), q = dori_ui::testing::pixel(b, x, y);
      for (int shift = 0; shift < 32; shift += 8) {
        most = std::max(most, std::abs(dori_ui::testing::channel(p, shift) - dori_ui::testing::channel(q, shift)));
      }
    }
  }
  return most;
}

// A frosted card keeps the shadow its outline casts at hand, made with its
// picture; while its glass mixes two (a plain switch), it draws that shadow
// and paints itself over it, instead of blurring all of it again at each
// frame: the shadow around it as at rest, to a level or two. The kept
// shadow holds while the card's tint, the glass under it and what it holds
// change, and is made again where the card lies otherwise within the pixel.
TEST(GlassShadow, AFrostedPanelKeepsItsOutlinesShadowForTheFramesItsGlassMixes) {
  struct Case {
    const char* change;
    std::function<void(FrostScene&, NodeId card, NodeId inside)> apply;
    bool made_again;
  };
  const auto mix = [](FrostScene& s) {
    s.ui.glass().previous = ui::PreviousGlass{*s.ui.glass().image, {4, 0, 0, 1}, 0.6, dori::clock::steady_now()};
    s.publish(FrostScene::slopes(40), {4, 0, 0, 1});
  };
  const Case cases[] = {
      {"the tint",
       [](FrostScene& s, NodeId card, NodeId) {
         s.ui.set_style(card, std::string(kShadowed) + " -fx-background-color: rgba(60, 20, 10, 0.5);");
       },
       false},
      {"the glass", [](FrostScene&, NodeId, NodeId) {}, false},
      {"what it holds",
       [](FrostScene& s, NodeId, NodeId inside) { s.ui.set_style(inside, "-fx-background-color: white;"); }, false},
      {"its place within the pixel", [](FrostScene& s, NodeId card, NodeId) { s.ui.relocate(card, 100.5, 90.25); },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    FrostScene s(1, 0);
    const NodeId card = s.card(100, 90);
    s.ui.set_style(card, kShadowed);
    const NodeId inside = s.place("-fx-background-color: #405060;", 24, 24, 120, 40, card);
    (void)s.paint();
    const dori_canvas::gfx::Image rest = s.paint();
    const ui::LayerCacheEntry* kept = s.ui.layer_cache().get(card, ui::Layer::Outline);
    ASSERT_TRUE(kept && kept->image) << "the outline's shadow is kept with the card's picture";
    const std::uint32_t* pixels = kept->image.pixels();

    c.apply(s, card, inside);
    // A move is followed resampled for a paint, then painted where it stands.
    (void)s.paint();
    (void)s.paint();
    mix(s);
    const dori_canvas::gfx::Image mixing = s.paint();
    kept = s.ui.layer_cache().get(card, ui::Layer::Outline);
    ASSERT_TRUE(kept && kept->image);
    EXPECT_EQ(kept->image.pixels() != pixels, c.made_again);
    if (!c.made_again) {
      EXPECT_LE(most_outside(rest, mixing, {100, 90, 300, 210}), 2) << "around the card";
    }
  }
}

TEST(GlassFrost, NothingIsPaintedWithoutAGlassRootOrPicture) {
  FrostScene s;
  s.card(100, 90);
  s.ui.glass().root.reset();
  const dori_canvas::gfx::Image picture = s.paint();
  // Only the tint of .glass-on: rgba(20, 10, 30, 0.5).
  EXPECT_EQ(dori_ui::testing::alpha(dori_ui::testing::pixel(picture, 150, 150)), 128);
}

}  // namespace
}  // namespace dori_ui::glass
