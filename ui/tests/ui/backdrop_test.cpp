#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/canvas/scratch.hpp"
#include "dori/clock.hpp"
#include "dori/ui/app/purge.hpp"
#include "dori/ui/glass/glass.hpp"
#include "dori/ui/node/custom.hpp"
#include "dori/ui/ui/canvas_handle.hpp"
#include "paint/paint_fixture.hpp"
#include "ui/backdrop.hpp"

namespace dori_ui::ui {
namespace {

using node::NodeId;
using testing::Scene;

// A page on an opaque window: a side column of cards, a stage with a
// figure that moves paint after paint, and a bar drawn over the stage by
// its view order (first among the children).
struct Page : Scene {
  NodeId column, card, stage, shade, figure, bar;
  std::unique_ptr<dori_canvas::gfx::Surface> window_surface;

  explicit Page(double scale = 1) : Scene(240, 160, scale) {
    ui.set_style(root, "-fx-background-color: #102030;");
    bar = place("-fx-background-color: rgba(255, 255, 255, 0.6);", 70, 130, 160, 14);
    ui.set_view_order(bar, 1);
    column = place("-fx-background-color: #203040; -fx-background-radius: 6;", 4, 4, 60, 150);
    card = place("-fx-background-color: rgba(200, 220, 255, 0.5); -fx-background-radius: 8;", 6, 10, 48, 40, column);
    place("-fx-background-color: #e0e0e0; -fx-background-radius: 3;", 6, 60, 48, 20, column);
    stage = place("-fx-background-color: linear-gradient(to bottom, #304050, #506070);", 70, 4, 160, 150);
    shade = place("-fx-background-color: rgba(0, 0, 0, 0.3); -fx-background-radius: 40;", 20, 90, 120, 40, stage);
    figure = place("-fx-background-color: #d04040; -fx-background-radius: 10;", 60, 30, 30, 70, stage);
    ui.restyle_subtree(root, false);
    window_surface = testing::paint_surface(ui, window);
  }
  // The window painted whole on a new surface, as a first paint does.
  dori_canvas::gfx::Image whole() {
    const double scale = ui.windows()[window].scale;
    auto s = dori_canvas::gfx::Surface::make(static_cast<int>(std::ceil(240 * scale)),
                                             static_cast<int>(std::ceil(160 * scale)));
    s->canvas().scale(scale, scale);
    ui.paint_window(window, s->canvas());
    return s->snapshot();
  }
  // The window's repaint of what changed, on the surface it keeps.
  dori_canvas::gfx::Image repaint() {
    ui.restyle_subtree(root, false);
    (void)ui.repaint_window(window, window_surface->canvas());
    return window_surface->snapshot();
  }
  // The repaint, then a whole paint of the state it left (the repaint
  // restyles first): in this order whatever order a compiler evaluates a
  // call's arguments in.
  ::testing::AssertionResult repaint_shows_whole() {
    const dori_canvas::gfx::Image repainted = repaint();
    return testing::same_pixels(repainted, whole());
  }
};

TEST(Backdrop, APartThatChangesEveryPaintIsPaintedOverThePixelsOfWhatStaysStill) {
  Page p;
  struct Step {
    const char* name;
    std::function<void(Page&)> change;
    bool kept;  // the still part's pixels are kept after the repaint
  };
  // The pixels are kept once the same split held for two paints running.
  const auto move = [](double x, double y) { return [x, y](Page& q) { q.ui.relocate(q.figure, x, y); }; };
  const Step steps[] = {
      {"the figure moves", move(61, 30), false},
      {"and again: the figure's stage is gone into", move(62, 31), false},
      {"and again: the same split twice", move(64, 33), true},
      {"and again, over the kept pixels", move(65, 33), true},
      // The figure's ancestors up to the root turn :contains-focus, which
      // nothing draws: their looks, and the kept pixels, stay.
      {"the figure takes the focus", [](Page& q) { q.ui.focus(q.figure); }, true},
      {"its colour", [](Page& q) { q.ui.set_style(q.figure, "-fx-background-color: #40d040;"); }, true},
      // The bar is painted after the stage: the kept pixels still hold,
      // grown over the bar's box.
      {"the bar over it", [](Page& q) { q.ui.set_style(q.bar, "-fx-background-color: rgba(255, 0, 0, 0.4);"); },
       true},
      {"the figure again", move(66, 33), true},
      {"and again", move(67, 34), true},
      {"and again, kept", move(68, 34), true},
      {"a still card changes", [](Page& q) { q.ui.set_style(q.card, "-fx-background-color: #ffcc00;"); }, false},
      // Back at the split the pixels were kept at: kept anew at once.
      {"the figure, after", move(69, 35), true},
      {"and again", move(70, 35), true},
      {"and again, kept anew", move(71, 36), true},
      {"the whole window, the still part grown over it", [](Page& q) { q.ui.windows()[q.window].full_repaint = true; },
       true},
  };
  for (const Step& step : steps) {
    step.change(p);
    const dori_canvas::gfx::Image repainted = p.repaint();
    EXPECT_TRUE(testing::same_pixels(repainted, p.whole())) << step.name;
    EXPECT_EQ(holds_backdrop(p.ui, p.window), step.kept) << step.name;
  }
}

// Kept pixels a repaint lets go of (a still card changed under them), or
// replaces by others of at most a third of the window, ask for the heap's
// copy of them to go back after the paint; a repaint through them asks
// nothing, nor one growing them over the whole window (a motion over all
// of it makes such buffers again).
TEST(Backdrop, KeptPixelsLetGoAskForAGiveBack) {
  Page p;
  (void)app::take_give_back_request();
  const auto move = [&](double x, double y) {
    p.ui.relocate(p.figure, x, y);
    EXPECT_TRUE(p.repaint_shows_whole());
  };
  move(61, 30);
  move(62, 31);
  move(64, 33);
  ASSERT_TRUE(holds_backdrop(p.ui, p.window));
  move(65, 33);
  (void)app::take_give_back_request();
  move(64, 33);
  move(65, 33);
  EXPECT_FALSE(app::take_give_back_request()) << "asked while the kept pixels hold";
  p.ui.windows()[p.window].full_repaint = true;
  EXPECT_TRUE(p.repaint_shows_whole());
  ASSERT_TRUE(holds_backdrop(p.ui, p.window)) << "grown over the whole window";
  EXPECT_FALSE(app::take_give_back_request()) << "asked for pixels of the window's size";
  move(66, 33);
  EXPECT_FALSE(app::take_give_back_request());
  p.ui.set_style(p.card, "-fx-background-color: #ffcc00;");
  EXPECT_TRUE(p.repaint_shows_whole());
  EXPECT_FALSE(holds_backdrop(p.ui, p.window));
  EXPECT_TRUE(app::take_give_back_request()) << "the window's copy went, the heap keeps it";
}

// What the still part costs while the split moves around the kept one, as
// on Home, where the figure changes every paint, the backdrop's stars now
// and then and nodes painted after the figure on their own: the stage's
// shade, under the figure, is painted only where the still part changed or
// is kept anew, and each repaint shows what a whole paint shows.
TEST(Backdrop, ASplitThatMovesAroundTheKeptOneCostsNoStillPaint) {
  Page p;
  p.ui.relocate(p.bar, 70, 141);  // clear of the shade
  p.ui.windows()[p.window].full_repaint = true;
  p.repaint();
  // The figure goes back and forth between places the kept pixels cover
  // once kept; 66 lies past the first two.
  const auto move = [](double x) { return [x](Page& q) { q.ui.relocate(q.figure, x, 30); }; };
  const auto restyle = [](NodeId Page::*which, const char* colour) {
    return [which, colour](Page& q) { q.ui.set_style(q.*which, std::string("-fx-background-color: ") + colour + ";"); };
  };
  const auto both = [](std::function<void(Page&)> a, std::function<void(Page&)> b) {
    return [a, b](Page& q) {
      a(q);
      b(q);
    };
  };
  const struct {
    const char* name;
    std::function<void(Page&)> change;
    bool shade_painted;
  } steps[] = {
      {"the figure moves", move(62), true},
      {"again: the stage gone into", move(61), true},
      {"again: kept", move(62), true},
      {"again, over the kept pixels", move(61), false},
      {"further: the kept pixels grow over its reach", move(66), true},
      {"back inside them", move(61), false},
      // The still part changes (as a star of the backdrop blinks): painted
      // where it changed; the way down comes back to the kept split at once
      // and keeps the still part again there, as far as the kept pixels
      // reached before.
      {"a still card, far from the figure", restyle(&Page::card, "#ffcc00"), false},
      {"the figure: the still part kept anew", move(62), true},
      {"the figure as far as it went before", move(66), false},
      {"the figure, over the new pixels", move(61), false},
      // A node painted after the kept part changes alone, for one paint:
      // the kept pixels grow to the box around its box (the shade painted
      // only there) and hold on.
      {"the bar alone, past the kept part", restyle(&Page::bar, "rgba(255, 0, 0, 0.4)"), true},
      {"the figure, back at the kept split", move(62), false},
      {"the figure", move(61), false},
      {"the bar and the figure", both(restyle(&Page::bar, "rgba(0, 255, 0, 0.4)"), move(62)), false},
      {"the figure after them", move(61), false},
      {"the card and the figure", both(restyle(&Page::card, "#00ccff"), move(62)), true},
      {"the figure after them, kept anew", move(61), true},
      {"and again", move(62), false},
  };
  for (const auto& step : steps) {
    p.ui.node(p.shade)->painted = false;
    step.change(p);
    const dori_canvas::gfx::Image repainted = p.repaint();
    EXPECT_EQ(p.ui.node(p.shade)->painted, step.shade_painted) << step.name;
    EXPECT_TRUE(testing::same_pixels(repainted, p.whole())) << step.name;
  }
}

// A see-through window: each repaint replaces what its boxes held, whether
// it paints whole or copies the kept pixels, so nothing of the frame before
// shows through the translucent stage.
TEST(Backdrop, ARepaintOfASeeThroughWindowLeavesNothingOfTheFrameBefore) {
  Page p;
  p.ui.set_style(p.root, "");
  p.ui.set_style(p.stage, "-fx-background-color: rgba(48, 64, 80, 0.5);");
  p.ui.restyle_subtree(p.root, false);
  p.window_surface = testing::paint_surface(p.ui, p.window);
  int kept = 0;
  for (int step = 1; step <= 5; ++step) {
    p.ui.relocate(p.figure, 60 + 3 * step, 30 + step);
    EXPECT_TRUE(p.repaint_shows_whole()) << step;
    kept += holds_backdrop(p.ui, p.window) ? 1 : 0;
  }
  EXPECT_GE(kept, 2) << "the later repaints copy the kept pixels";
}

// A repaint reaching past the kept pixels while the still part holds: the
// still part is painted only where they did not reach, and they grow to the
// box around both; a repaint inside that box paints none of it.
TEST(Backdrop, KeptPixelsGrowOverARepaintOutsideThem) {
  Page p;
  // A still mark on the stage, under the figure's first places.
  const NodeId mark = p.ui.create(node::Kind(), "Region");
  p.ui.insert_child(p.stage, 1, mark);
  p.ui.set_style(mark, "-fx-background-color: #ffee00;");
  p.ui.relocate(mark, 66, 40);
  p.ui.resize(mark, 8, 8);
  p.ui.restyle_subtree(p.root, false);
  p.window_surface = testing::paint_surface(p.ui, p.window);
  for (int step = 1; step <= 3; ++step) {
    p.ui.relocate(p.figure, 60 + step, 30);
    p.repaint();
  }
  ASSERT_TRUE(holds_backdrop(p.ui, p.window));
  // The places lie far enough from the column that the kept pixels'
  // room in growing does not reach it.
  const struct {
    const char* name;
    double x, y;         // where the figure goes
    bool mark_painted;   // the still mark painted again
  } steps[] = {
      {"far from the kept pixels", 40, 4, false},
      {"back, inside the grown box", 62, 30, false},
      {"inside it still", 30, 20, false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    p.ui.node(mark)->painted = false;
    p.ui.node(p.column)->painted = false;
    p.ui.relocate(p.figure, step.x, step.y);
    const dori_canvas::gfx::Image repainted = p.repaint();
    EXPECT_TRUE(holds_backdrop(p.ui, p.window));
    EXPECT_EQ(p.ui.node(mark)->painted, step.mark_painted) << "the still part painted again";
    EXPECT_FALSE(p.ui.node(p.column)->painted) << "outside every repaint";
    EXPECT_TRUE(testing::same_pixels(repainted, p.whole()));
  }
}

// A figure turning wider reaches a device pixel past the kept pixels now
// and then: they grow with room to spare on the side it reached past, so
// the next steps paint none of the still part. Each repaint shows what a
// whole paint shows, also where the room would reach past the window.
TEST(Backdrop, KeptPixelsGrowWithRoomAsTheFigureWidens) {
  const struct {
    const char* name;
    double scale;
    double x;  // the figure's place on the stage, its width growing to the right
  } cases[] = {
      {"scale 1", 1, 60},
      {"scale 1.25", 1.25, 60},
      {"scale 2", 2, 60},
      {"by the window's edge", 1, 125},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Page p(c.scale);
    p.window_surface = testing::paint_surface(p.ui, p.window);
    for (int step = 1; step <= 3; ++step) {
      p.ui.relocate(p.figure, c.x + step, 30);
      p.repaint();
    }
    ASSERT_TRUE(holds_backdrop(p.ui, p.window));
    int still_painted = 0;
    for (int step = 1; step <= 12; ++step) {
      p.ui.node(p.stage)->painted = false;
      p.ui.resize(p.figure, 30 + step, 70);
      const dori_canvas::gfx::Image repainted = p.repaint();
      EXPECT_TRUE(holds_backdrop(p.ui, p.window)) << step;
      still_painted += p.ui.node(p.stage)->painted ? 1 : 0;
      EXPECT_TRUE(testing::same_pixels(repainted, p.whole())) << step;
    }
    EXPECT_LE(still_painted, 1) << "the still part painted again as the figure widened a pixel at a time";
  }
}

// A node just added over the still part (a dialog coming in over the page,
// a mark put on the stage, a popup over the window) splits the window where
// it stands: the still part is kept from that first repaint on, so the next
// repaint, the node entering further, paints none of it. Each repaint shows
// what a whole paint shows.
TEST(Backdrop, ANodeJustAddedKeepsTheStillPartFromItsFirstRepaint) {
  enum class Where : std::uint8_t { OverPage, OnStage, Popup };
  const struct {
    const char* name;
    Where where;
  } cases[] = {
      {"a dialog over the page, last of the root's children", Where::OverPage},
      {"a mark over the stage's shade", Where::OnStage},
      {"a popup over the window", Where::Popup},
  };
  constexpr const char* kPane = "-fx-background-color: rgba(0, 0, 0, 0.5); -fx-background-radius: 12;";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Page p;
    p.ui.relocate(p.figure, 61, 30);
    p.repaint();
    NodeId added{};
    if (c.where == Where::OnStage) {
      added = p.place("-fx-background-color: #ffee00;", 60, 95, 20, 20, p.stage);
    } else if (c.where == Where::OverPage) {
      added = p.place(kPane, 20, 20, 200, 120);
    } else {
      added = p.ui.create(node::Kind(), "Region");
      p.ui.set_style(added, kPane);
      p.ui.resize(added, 200, 120);
      p.ui.show_popup(p.window, added, {}, 20, 20);
    }
    p.ui.restyle_subtree(p.root, false);
    p.ui.restyle_subtree(added, false);
    p.ui.windows()[p.window].full_repaint = true;
    const dori_canvas::gfx::Image first = p.repaint();
    EXPECT_TRUE(holds_backdrop(p.ui, p.window)) << "kept at once";
    EXPECT_TRUE(testing::same_pixels(first, p.whole())) << "its first repaint";
    for (int step = 1; step <= 2; ++step) {
      for (const NodeId n : {p.column, p.card, p.shade}) p.ui.node(n)->painted = false;
      p.ui.set_style(added, step == 1 ? "-fx-background-color: rgba(20, 0, 40, 0.6); -fx-background-radius: 12;"
                                      : "-fx-background-color: rgba(40, 0, 20, 0.7); -fx-background-radius: 12;");
      p.ui.restyle_subtree(added, false);
      const dori_canvas::gfx::Image repainted = p.repaint();
      EXPECT_TRUE(holds_backdrop(p.ui, p.window)) << step;
      EXPECT_FALSE(p.ui.node(p.column)->painted) << "the page painted again " << step;
      EXPECT_FALSE(p.ui.node(p.card)->painted) << step;
      if (c.where == Where::OnStage) {
        EXPECT_FALSE(p.ui.node(p.shade)->painted) << "the stage's children before it " << step;
      }
      EXPECT_TRUE(testing::same_pixels(repainted, p.whole())) << step;
    }
  }
}

// A dialog fades in over the page while its card moves: the way down stops
// at the fading dialog, the page kept under it. Once the fade ends while the
// card still moves, the way goes on into the dialog: the page's kept pixels
// stay under the dialog's own scrim, and the page is not painted again.
TEST(Backdrop, AFadeThatEndsUnderAMovingPartKeepsThePageUnderIt) {
  Page p;
  p.ui.relocate(p.figure, 61, 30);
  p.repaint();
  const NodeId dialog = p.place("-fx-background-color: rgba(0, 0, 0, 0.4);", 0, 0, 240, 160);
  const NodeId card = p.place("-fx-background-color: #e0d0c0; -fx-background-radius: 8;", 60, 40, 120, 80, dialog);
  p.ui.set_opacity(dialog, 0.5);
  for (int step = 0; step < 3; ++step) {
    p.ui.relocate(card, 60, 40 - step);
    EXPECT_TRUE(p.repaint_shows_whole()) << step;
  }
  ASSERT_TRUE(holds_backdrop(p.ui, p.window));
  const struct {
    const char* name;
    std::function<void()> change;
  } steps[] = {
      {"the fade ends as the card moves", [&] {
         p.ui.set_opacity(dialog, 1);
         p.ui.relocate(card, 60, 36);
       }},
      {"the card moves on", [&] { p.ui.relocate(card, 60, 35); }},
  };
  for (const auto& step : steps) {
    for (const NodeId n : {p.column, p.card, p.shade}) p.ui.node(n)->painted = false;
    step.change();
    const dori_canvas::gfx::Image repainted = p.repaint();
    EXPECT_TRUE(holds_backdrop(p.ui, p.window)) << step.name;
    EXPECT_FALSE(p.ui.node(p.column)->painted) << "the page painted again: " << step.name;
    EXPECT_FALSE(p.ui.node(p.shade)->painted) << step.name;
    EXPECT_TRUE(testing::same_pixels(repainted, p.whole())) << step.name;
  }
}

TEST(Backdrop, ThePurgeOfTheRenderCachesLetsGoOfTheKeptPixels) {
  Page p;
  for (int step = 1; step <= 3; ++step) {
    p.ui.relocate(p.figure, 60 + step, 30);
    p.repaint();
  }
  ASSERT_TRUE(holds_backdrop(p.ui, p.window));
  dori_ui::app::purge_render_caches(p.ui);
  EXPECT_FALSE(holds_backdrop(p.ui, p.window));
  // The next repaints draw what the window shows, then keep it again (the
  // way down found anew, then the same split twice).
  for (int step = 4; step <= 7; ++step) {
    p.ui.relocate(p.figure, 60 + step, 30);
    EXPECT_TRUE(p.repaint_shows_whole()) << step;
  }
  EXPECT_TRUE(holds_backdrop(p.ui, p.window));
}

// The working memory a shadow's blur keeps for the next frame goes with the
// purge; the shadow made again after it draws the same pixels.
TEST(Backdrop, ThePurgeLetsGoOfTheBlursWorkingMemory) {
  Page p;
  p.place("-fx-background-color: white; -fx-effect: dropshadow(gaussian, black, 12, 0, 0, 4);", 20, 100, 40, 30,
          p.stage);
  p.ui.restyle_subtree(p.root, false);
  dori_canvas::let_go_of_scratch();
  const dori_canvas::gfx::Image before = p.whole();
  const std::size_t kept = dori_canvas::kept_scratch_bytes();
  ASSERT_GT(kept, 0u) << "the shadow's blur keeps its rows";
  dori_ui::app::purge_render_caches(p.ui);
  EXPECT_EQ(dori_canvas::kept_scratch_bytes(), 0u);
  EXPECT_TRUE(testing::same_pixels(p.whole(), before));
  EXPECT_GT(dori_canvas::kept_scratch_bytes(), 0u) << "the shadow made again";
}

TEST(Backdrop, AStillPartThatChangesWithTimeIsNotKept) {
  Page p;
  p.ui.set_fixed_clock(0);
  const NodeId spinner = p.ui.progress_indicator();
  p.ui.insert_child(p.column, Ui::kEnd, spinner);
  p.ui.relocate(spinner, 10, 100);
  p.ui.resize(spinner, 30, 30);
  p.repaint();
  for (int step = 1; step <= 4; ++step) {
    p.ui.relocate(p.figure, 60 + step, 30);
    p.ui.windows()[p.window].full_repaint = true;
    p.ui.set_fixed_clock(400 * step);
    EXPECT_TRUE(p.repaint_shows_whole()) << step;
    EXPECT_FALSE(holds_backdrop(p.ui, p.window)) << step;
  }
}

TEST(Backdrop, AStillPartThatChangesWithTimeIsPaintedOnceARepaint) {
  // A sketch among the still cards that draws what it likes (changing with
  // time), counting its paints.
  Page p;
  auto paints = std::make_shared<int>(0);
  node::CanvasData sketch;
  sketch.width = 30;
  sketch.height = 20;
  sketch.painter = std::make_shared<const std::function<void(dori_canvas::gfx::Canvas&, double, double)>>(
      [paints](dori_canvas::gfx::Canvas& canvas, double w, double h) {
        ++*paints;
        dori_canvas::gfx::Paint fill;
        fill.color = {0.9f, 0.6f, 0.1f, 1.0f};
        canvas.draw_rect(dori_canvas::gfx::Rect{0, 0, w, h}, fill);
      });
  const NodeId canvas = p.ui.create(node::Kind(std::move(sketch)), "Canvas");
  p.ui.insert_child(p.column, Ui::kEnd, canvas);
  p.ui.relocate(canvas, 10, 100);
  p.repaint();
  for (int step = 1; step <= 4; ++step) {
    p.ui.relocate(p.figure, 60 + step, 30);
    p.ui.windows()[p.window].full_repaint = true;
    const int before = *paints;
    const dori_canvas::gfx::Image repainted = p.repaint();
    EXPECT_EQ(*paints - before, 1) << step;
    EXPECT_FALSE(holds_backdrop(p.ui, p.window)) << step;
    EXPECT_TRUE(testing::same_pixels(repainted, p.whole())) << step;
  }
}

// Moves the figure a step each repaint until the still part's pixels are
// kept, each repaint showing what a whole paint shows.
void move_until_kept(Page& p, const char* what) {
  for (int step = 0; step < 4; ++step) {
    p.ui.relocate(p.figure, 61 + step, 30 + step);
    EXPECT_TRUE(p.repaint_shows_whole()) << what << " " << step;
  }
  EXPECT_TRUE(holds_backdrop(p.ui, p.window)) << what;
}

// Whether the stage's shade, painted before the figure, was painted again
// by a repaint that moved the figure (to where it was a step before, inside
// the kept pixels' area).
bool shade_painted_again(Page& p, double x, double y) {
  p.ui.node(p.shade)->painted = false;
  p.ui.relocate(p.figure, x, y);
  const dori_canvas::gfx::Image repainted = p.repaint();
  const bool painted = p.ui.node(p.shade)->painted;
  EXPECT_TRUE(testing::same_pixels(repainted, p.whole())) << x;
  return painted;
}

TEST(Backdrop, AClippedNodeOnTheWayIsGoneIntoWithItsClipOverBothParts) {
  Page p;
  // A rounded clip that cuts the figure's right side and the shade's ends
  // (as a page host clips its page).
  const NodeId clip = p.ui.rectangle(80, 120);
  p.ui.set_arc_size(clip, 30, 30);
  p.ui.set_clip(p.stage, clip);
  p.ui.windows()[p.window].full_repaint = true;
  move_until_kept(p, "clipped");
  EXPECT_FALSE(shade_painted_again(p, 63, 32)) << "the stage's children before the figure are still pixels";
  // The clip changes: the pixels under it are painted again, inside it.
  p.ui.set_size(clip, 90, 130);
  p.ui.windows()[p.window].full_repaint = true;
  EXPECT_TRUE(shade_painted_again(p, 63, 32));
  move_until_kept(p, "a new clip");
  EXPECT_FALSE(shade_painted_again(p, 63, 32));
}

TEST(Backdrop, AGlassFrostStaysInTheStillPixelsWhileTheSameGlassIsPublished) {
  Page p;
  const NodeId glass_root = p.ui.region();
  p.ui.insert_child(p.root, 0, glass_root);
  p.ui.resize(glass_root, 240, 160);
  p.ui.glass().root = glass_root;
  const auto publish = [&p](std::uint32_t left, std::uint32_t right) {
    std::vector<std::uint32_t> pixels(60 * 40);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = (i % 60) < 20 ? left : right;
    p.ui.glass().image = *image::Image::from_argb(60, 40, pixels);
    p.ui.glass().transform = {4, 0, 0, 1};
    ++p.ui.glass().version;
    p.ui.windows()[p.window].full_repaint = true;  // as a published glass marks every window
  };
  publish(0xFF2060A0u, 0xFF603020u);
  glass::glass_panel(p.ui, p.stage, 12);
  p.ui.restyle_subtree(p.root, false);
  move_until_kept(p, "frosted");
  EXPECT_FALSE(shade_painted_again(p, 63, 32));
  p.ui.windows()[p.window].full_repaint = true;
  EXPECT_TRUE(shade_painted_again(p, 64, 33)) << "kept again over the whole window";
  // New glass: the frost shows it, not the kept pixels of the old.
  publish(0xFF10C040u, 0xFFC04010u);
  EXPECT_TRUE(shade_painted_again(p, 63, 32));
  EXPECT_FALSE(shade_painted_again(p, 64, 33)) << "kept anew with the new glass";
  // While a switch fades the old glass out, a frost made before it mixes
  // that glass in and changes with time; one made after shows the new glass
  // alone and stays in the kept pixels.
  const struct {
    const char* name;
    dori::clock::SteadyTime switched_at;
    bool kept;
  } switches[] = {
      {"a switch before the frost was made", dori::clock::steady_now() - std::chrono::hours(1), true},
      {"a switch after", dori::clock::steady_now(), false},
  };
  for (const auto& c : switches) {
    p.ui.glass().previous = PreviousGlass{*p.ui.glass().image, {4, 0, 0, 1}, 0.5, c.switched_at};
    ++p.ui.glass().version;
    p.ui.windows()[p.window].full_repaint = true;
    for (int step = 0; step < 4; ++step) {
      p.ui.relocate(p.figure, 63 + step % 2, 32 + step % 2);
      EXPECT_TRUE(p.repaint_shows_whole()) << c.name << " " << step;
    }
    EXPECT_EQ(holds_backdrop(p.ui, p.window), c.kept) << c.name;
  }
}

// A drawing of a node's own: a bar, and how many paints drew it.
struct OwnDrawing {
  int paints = 0;
  void draw(dori_canvas::gfx::Canvas& canvas, double width, double height) {
    ++paints;
    dori_canvas::gfx::Paint paint;
    paint.color = {0.9f, 0.5f, 0.2f, 0.8f};
    canvas.draw_rect(dori_canvas::gfx::Rect{3, 3, width - 3, height / 2}, paint);
  }
};

class DrawingKind final : public node::Custom {
 public:
  DrawingKind(std::shared_ptr<OwnDrawing> drawing, bool with_time)
      : drawing_(std::move(drawing)), with_time_(with_time) {}
  std::type_index type_identity() const override { return typeid(DrawingKind); }
  void layout_children(Ui&, NodeId) override {}
  void paint(dori_canvas::gfx::Canvas& canvas, double width, double height) override {
    drawing_->draw(canvas, width, height);
  }
  bool draws_with_time() const override { return with_time_; }

 private:
  std::shared_ptr<OwnDrawing> drawing_;
  bool with_time_;
};

// A node that draws on its own (a Custom kind, or a canvas with a painter)
// lies on the stage under the moving figure, before it in paint order. One
// whose drawing changes only with a paint request is part of the still
// pixels once the split held: a repaint draws only the figure's box over
// them, and the node's drawing is not painted again however many repaints
// follow. One that draws with time keeps the window from keeping them and
// is drawn afresh at every repaint. Each repaint shows what a whole paint
// shows.
TEST(Backdrop, ANodeThatDrawsOnItsOwnStaysInTheStillPixelsUnlessItDrawsWithTime) {
  struct Case {
    const char* name;
    bool custom;  // else a canvas with a painter
    bool with_time;
  };
  const Case cases[] = {
      {"a still custom kind", true, false},
      {"a custom kind that draws with time", true, true},
      {"a still canvas painter", false, false},
      {"a canvas painter that draws with time", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Page p;
    const auto drawing = std::make_shared<OwnDrawing>();
    NodeId node{};
    if (c.custom) {
      node = p.ui.create(node::Kind(std::make_shared<DrawingKind>(drawing, c.with_time)), "DrawingKind");
      p.ui.set_style(node, "-fx-background-color: rgba(40, 200, 120, 0.4);");
    } else {
      node = p.ui.canvas(60, 100).node;
      auto* data = p.ui.node(node)->kind.get<node::CanvasData>();
      data->painter = std::make_shared<const std::function<void(dori_canvas::gfx::Canvas&, double, double)>>(
          [drawing](dori_canvas::gfx::Canvas& canvas, double width, double height) {
            drawing->draw(canvas, width, height);
          });
      data->painter_draws_with_time = c.with_time;
    }
    p.ui.insert_child(p.stage, 1, node);  // over the shade, under the figure
    p.ui.relocate(node, 50, 20);
    p.ui.resize(node, 60, 100);
    p.ui.windows()[p.window].full_repaint = true;
    EXPECT_TRUE(p.repaint_shows_whole());
    for (int step = 0; step < 6; ++step) {
      p.ui.relocate(p.figure, 61 + step % 2, 30 + step % 2);  // to and fro, inside the kept area
      const int before = drawing->paints;
      p.ui.restyle_subtree(p.root, false);
      const std::optional<dori_canvas::gfx::Rect> area = p.ui.repaint_window(p.window, p.window_surface->canvas());
      const int painted = drawing->paints - before;
      EXPECT_TRUE(testing::same_pixels(p.window_surface->snapshot(), p.whole())) << step;
      ASSERT_TRUE(area) << step;
      // The figure (30 x 70) at its two places, widened for edges.
      EXPECT_LE(area->width(), 44) << "only the figure's box is repainted " << step;
      EXPECT_LE(area->height(), 84) << step;
      // The split is found at the first repaint and held at the second.
      const bool kept = !c.with_time && step >= 1;
      EXPECT_EQ(holds_backdrop(p.ui, p.window), kept) << step;
      if (c.with_time) {
        EXPECT_GE(painted, 1) << "drawn afresh at every repaint " << step;
      } else if (step >= 2) {
        EXPECT_EQ(painted, 0) << "drawn from the kept pixels " << step;
      }
    }
  }
}

// A node added over a page standing still, the whole window repainted for
// it: where the window's last paint, on the surface it keeps with nothing
// drawn on it since, showed just the still part (what comes after the new
// node at each level was added since, no popup lay over the page, nothing
// in it draws with time), the still part is kept from those pixels and not
// painted again; otherwise it is painted. Each repaint shows what a whole
// paint shows.
TEST(Backdrop, ANodeOpeningOverTheLastPaintKeepsItsPixelsWhereTheyShowJustTheStillPart) {
  enum class Added : std::uint8_t { Dialog, Popup, OnStage };
  struct Case {
    const char* name;
    Added added;
    std::function<void(Page&)> before_last_paint;
    std::function<void(Page&)> after_last_paint;
    bool taken;
  };
  const auto no_bar = [](Page& q) { q.ui.destroy(q.bar); };
  const auto nothing = [](Page&) {};
  const Case cases[] = {
      {"a dialog painted after all of the page", Added::Dialog, no_bar, nothing, true},
      {"a popup over the window", Added::Popup, nothing, nothing, true},
      {"a mark on the stage, the bar painted over the stage after it", Added::OnStage, nothing, nothing, false},
      {"a mark on the stage, nothing after it", Added::OnStage, no_bar, nothing, true},
      {"a dialog coming as the bar goes", Added::Dialog, nothing, no_bar, false},
      {"a popup lay over the window at the last paint", Added::Dialog, [](Page& q) {
         q.ui.destroy(q.bar);
         const NodeId tip = q.ui.create(node::Kind(), "Region");
         q.ui.set_style(tip, "-fx-background-color: #f0f0a0;");
         q.ui.resize(tip, 40, 16);
         q.ui.show_popup(q.window, tip, {}, 180, 8);
         q.ui.restyle_subtree(tip, false);
       }, nothing, false},
      {"something drawn on the window's surface since", Added::Dialog, no_bar, [](Page& q) {
         dori_canvas::gfx::Paint red;
         red.color = {1, 0, 0, 1};
         q.window_surface->canvas().draw_rect(dori_canvas::gfx::Rect{8, 20, 50, 60}, red);
       }, false},
      {"a card that draws with time", Added::Dialog, [](Page& q) {
         q.ui.destroy(q.bar);
         const NodeId sketch =
             q.ui.create(node::Kind(std::make_shared<DrawingKind>(std::make_shared<OwnDrawing>(), true)), "DrawingKind");
         q.ui.insert_child(q.column, Ui::kEnd, sketch);
         q.ui.relocate(sketch, 6, 90);
         q.ui.resize(sketch, 48, 30);
       }, nothing, false},
  };
  constexpr const char* kPane = "-fx-background-color: rgba(0, 0, 0, 0.5); -fx-background-radius: 12;";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Page p;
    c.before_last_paint(p);
    p.ui.windows()[p.window].full_repaint = true;
    p.repaint();
    p.ui.relocate(p.figure, 61, 30);
    p.repaint();
    c.after_last_paint(p);
    NodeId added{};
    if (c.added == Added::Popup) {
      added = p.ui.create(node::Kind(), "Region");
      p.ui.set_style(added, kPane);
      p.ui.resize(added, 200, 120);
      p.ui.show_popup(p.window, added, {}, 20, 20);
    } else {
      added = c.added == Added::Dialog ? p.place(kPane, 20, 20, 200, 120)
                                       : p.place("-fx-background-color: #ffee00;", 60, 95, 20, 20, p.stage);
    }
    p.ui.restyle_subtree(added, false);
    for (const NodeId n : {p.column, p.card, p.shade}) p.ui.node(n)->painted = false;
    p.ui.windows()[p.window].full_repaint = true;
    const dori_canvas::gfx::Image first = p.repaint();
    EXPECT_EQ(!p.ui.node(p.column)->painted, c.taken) << "the page painted again";
    EXPECT_EQ(!p.ui.node(p.card)->painted, c.taken);
    if (c.taken) {
      EXPECT_TRUE(holds_backdrop(p.ui, p.window));
    }
    EXPECT_TRUE(testing::same_pixels(first, p.whole()));
    // And the repaint after, the node changing over the kept pixels.
    p.ui.set_style(added, "-fx-background-color: rgba(20, 0, 40, 0.6); -fx-background-radius: 12;");
    p.ui.restyle_subtree(added, false);
    EXPECT_TRUE(p.repaint_shows_whole()) << "the next repaint";
  }
}


// A picture of the root's first child wanted at the next paint is copied
// from that paint where its pixels are what a snapshot of the child makes,
// and only there; the paint itself shows what a paint shows.
TEST(Backdrop, APictureWantedOfTheFirstChildComesFromTheWholePaintOnlyWhereASnapshotIsTheSame) {
  struct Case {
    const char* name;
    const char* root_style;
    double x, scale;
    bool hides_beneath;
    bool hides_when_taken;
    bool of_the_page;  // wanted of the second child
    std::function<void(Scene&, NodeId)> after;  // between the paint and the take
    bool from_paint;
  };
  const char* drawn = "-fx-background-color: #102030; -fx-border-color: #40c080; -fx-border-width: 3;";
  const auto restyle_card = [](Scene& s, NodeId layers) {
    s.ui.set_style(s.ui.node(layers)->children.back(), "-fx-background-color: #d0d040;");
  };
  const Case cases[] = {
      {"a root drawing nothing", "", 10, 1, false, false, false, {}, true},
      {"a root drawing under a child that hides it", drawn, 10, 1, true, true, false, {}, true},
      {"a root drawing under a child that may not hide it", drawn, 10, 1, false, false, false, {}, false},
      {"a root drawing under a child that hides it no longer when taken", drawn, 10, 1, true, false, false, {}, false},
      {"the child at part of a pixel", "", 10.5, 1, false, false, false, {}, false},
      {"a window at scale 2", "", 10, 2, false, false, false, {}, false},
      {"the page, not the first child", "", 10, 1, false, false, true, {}, false},
      {"the child changed after the paint", "", 10, 1, false, false, false, restyle_card, false},
  };
  for (const Case& c : cases) {
    Scene s(240, 160, c.scale);
    s.ui.set_style(s.root, c.root_style);
    // An opaque base over the whole box of the layers, a see-through card
    // at parts of a pixel over it; a see-through page over the layers.
    // Each where it is put (the layout moves none).
    const auto place = [&s](std::string_view style, double x, double y, double w, double h,
                            std::optional<NodeId> parent = {}) {
      const NodeId id = s.place(style, x, y, w, h, parent);
      s.ui.set_managed(id, false);
      return id;
    };
    const NodeId layers = place("", c.x, 6, 200, 120);
    place("-fx-background-color: linear-gradient(to right, #304050, #a06040);", 0, 0, 200, 120, layers);
    place("-fx-background-color: rgba(255, 255, 255, 0.4); -fx-background-radius: 12;", 20.3, 14.6, 90, 50, layers);
    const NodeId page = place("-fx-background-color: rgba(200, 40, 40, 0.5);", 30, 30, 180, 100);
    const NodeId wanted = c.of_the_page ? page : layers;
    s.ui.layout();
    want_painted_picture(s.ui, wanted, c.hides_beneath);
    const std::unique_ptr<dori_canvas::gfx::Surface> surface = s.surface();
    auto whole = dori_canvas::gfx::Surface::make(surface->width(), surface->height());
    whole->canvas().scale(c.scale, c.scale);
    s.ui.paint_window(s.window, whole->canvas());
    EXPECT_TRUE(testing::same_pixels(surface->snapshot(), whole->snapshot())) << c.name << ": the window";
    if (c.after) c.after(s, layers);
    const std::optional<dori_canvas::gfx::Image> taken = take_painted_picture(s.ui, wanted, c.hides_when_taken);
    ASSERT_EQ(taken.has_value(), c.from_paint) << c.name;
    if (!taken) continue;
    const std::optional<image::Image> shot = s.ui.snapshot(wanted);
    ASSERT_TRUE(shot) << c.name;
    EXPECT_TRUE(testing::same_pixels(*taken, shot->frames().front().image)) << c.name;
    EXPECT_FALSE(take_painted_picture(s.ui, wanted, c.hides_when_taken)) << c.name << ": taken once";
  }
}

// The arcade over the whole window: an opaque box inside the window's
// rounded frame, over a backdrop clipped to the same box that draws with
// time and the page, with a picture over all of it that changes at every
// repaint. Neither a whole paint nor a repaint draws the backdrop; where
// the box leaves a pixel of it showing, both draw it. Each repaint shows
// what a whole paint shows.
TEST(Backdrop, WhatAnOpaqueBoxInsideTheFrameHidesIsNotPaintedUnderIt) {
  const struct {
    const char* name;
    double x, y, w, h;  // the opaque box
    bool hidden;
  } cases[] = {
      {"over all the backdrop", 1, 1, 238, 158, true},
      {"a pixel short of its left edge", 2, 1, 237, 158, false},
      {"half a pixel off", 1.5, 1, 238, 158, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Page p;
    for (const NodeId gone : {p.column, p.stage, p.bar}) p.ui.destroy(gone);
    p.place("-fx-background-color: #e0e0e0; -fx-background-radius: 3;", 40, 30, 120, 90);
    p.ui.set_style(p.root,
                   "-fx-background-color: #102030; -fx-background-radius: 12; -fx-border-color: #8090a0; "
                   "-fx-border-width: 1; -fx-border-radius: 12;");
    const auto drawing = std::make_shared<OwnDrawing>();
    const NodeId backdrop = p.ui.create(node::Kind(std::make_shared<DrawingKind>(drawing, true)), "DrawingKind");
    p.ui.set_style(backdrop, "-fx-background-color: rgba(40, 200, 120, 0.4);");
    p.ui.insert_child(p.root, 0, backdrop);
    p.ui.relocate(backdrop, 1, 1);
    p.ui.resize(backdrop, 238, 158);
    const NodeId clip = p.ui.rectangle(238, 158);
    p.ui.set_clip(backdrop, clip);
    const NodeId cover = p.place("-fx-background-color: #303036;", c.x, c.y, c.w, c.h);
    const NodeId picture = p.place("", 0, 0, c.w, c.h, cover);
    p.ui.windows()[p.window].full_repaint = true;
    EXPECT_TRUE(p.repaint_shows_whole());
    for (int step = 0; step < 4; ++step) {
      p.ui.set_style(picture, "-fx-background-color: linear-gradient(to bottom, #40d0" + std::to_string(10 + step) +
                                  ", #204060);");
      const int before = drawing->paints;
      const dori_canvas::gfx::Image repainted = p.repaint();
      EXPECT_EQ(drawing->paints - before, c.hidden ? 0 : 1) << "the backdrop in the repaint " << step;
      EXPECT_TRUE(testing::same_pixels(repainted, p.whole())) << step;
      EXPECT_EQ(drawing->paints - before, c.hidden ? 0 : 2) << "and in a whole paint " << step;
    }
  }
}

}  // namespace
}  // namespace dori_ui::ui
