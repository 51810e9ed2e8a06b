/*
 * Checks whole layout passes started by ui.layout(): roots sized to their windows, the events
 * fired afterwards, popups placed in the window and the time spent. Handlers may dirty the tree
 * again or call layout() from inside a pass, and the tests pin down how many rounds follow and how
 * the time is counted. The last two tests lay out a complete page frame and a label whose font
 * arrives later from another thread. Each test builds its own tree, mostly through the Laid
 * fixture, and reads back rectangles, counters or the text layout.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "dori/guards.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/ui/controls/labelled.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "layout/layout_fixture.hpp"

namespace dori_ui::ui {
namespace {

using node::NodeId;
using testing::Laid;
using testing::Rect;

// Counts the events of a node by kind.
struct Events {
  // A kind that never fired has no entry, so comparing the whole map also proves that nothing else
  // was counted. Reading with [] adds a zero entry.
  std::map<std::uint8_t, int> count;
  // The handlers capture this, so the object must stay alive and in place while the Ui may fire
  // events.
  void watch(Ui& ui, NodeId id) {
    for (std::uint8_t kind : {event::kWidthChanged, event::kHeightChanged, event::kLayoutBoundsChanged,
                              event::kLayoutFinished}) {
      ui.on(id, kind, [this, kind](Ui&, NodeId) { ++count[kind]; });
    }
  }
};

TEST(LayoutPass, SizesTheRootToItsWindowAndFiresSizeEventsOnce) {
  Laid t;
  const NodeId root = t.ui.create(node::Kind::plain(node::KindTag::StackPane), "StackPane");
  Events e;
  e.watch(t.ui, root);
  t.show(root, 800, 600);
  EXPECT_EQ(t.at(root), (Rect{0, 0, 800, 600}));
  EXPECT_EQ(e.count, (std::map<std::uint8_t, int>{{0, 1}, {1, 1}, {2, 1}, {18, 1}}));
  t.ui.layout();
  EXPECT_EQ(e.count[event::kWidthChanged], 1);
  // The finished event fires at each pass, even when no size changed; the size events need a
  // change.
  EXPECT_EQ(e.count[event::kLayoutFinished], 2);

  Laid g;
  const NodeId group = g.ui.create(node::Kind::plain(node::KindTag::Group), "Group");
  Events ge;
  ge.watch(g.ui, group);
  g.show(group, 800, 600);
  // An empty Group as root is not stretched to the 800 by 600 window, so its width does not
  // change.
  EXPECT_EQ(ge.count[event::kWidthChanged], 0);
}

TEST(LayoutPass, StaleRootsAndClosedWindowsAreSkipped) {
  Laid t;
  // The window below keeps the id of a node that is already removed, which the pass has to step
  // over.
  const NodeId gone = t.ui.region();
  t.ui.remove(gone);
  const NodeId closed = t.ui.region();
  Events e;
  e.watch(t.ui, closed);
  testing::add_window(t.ui, gone);
  t.ui.windows()[testing::add_window(t.ui, closed)].open = false;
  t.ui.layout();
  EXPECT_TRUE(e.count.empty());
  EXPECT_TRUE(t.ui.resized().empty());
}

TEST(LayoutPass, HandlersThatKeepResizingStopAfterFourRounds) {
  Laid t;
  const NodeId a = t.fixed(10, 10);
  const NodeId root = t.ui.create(node::Kind::plain(node::KindTag::Pane), "Pane", {}, {a});
  int rounds = 0;
  t.ui.on(a, event::kWidthChanged, [&rounds](Ui& ui, NodeId id) {
    ++rounds;
    // Each answer asks for one unit more than the node has just got, so the tree is dirty again
    // after every round and the pass would never end without a limit. Widths 10, 11, 12 and 13 are
    // seen in the first call, and the wish for 14 is left over.
    ui.set_pref_width(id, ui.node(id)->width + 1);
  });
  t.show(root, 100, 100);
  EXPECT_EQ(rounds, 4);
  EXPECT_TRUE(t.ui.needs_layout());  // left for the next call
  t.ui.layout();
  EXPECT_EQ(rounds, 8);
}

TEST(LayoutPass, KeepsTheTimeItsPassesTookCountingANestedCallOnce) {
  using namespace std::chrono_literals;
  // The clock moves only when advanced, so the layout time is exactly what the handlers below add
  // to it.
  dori::testsupport::FakeClock clock;
  Laid t;
  const NodeId a = t.fixed(10, 10);
  const NodeId b = t.fixed(10, 10);
  const NodeId root = t.ui.create(node::Kind::plain(node::KindTag::Pane), "Pane", {}, {a, b});
  t.show(root, 100, 100);
  EXPECT_EQ(t.ui.layout_time(), 0ns);
  // A's handler takes 1 ms and lays out again from inside the pass, where
  // b's handler takes 4 ms.
  t.ui.on(a, event::kWidthChanged, [&clock, b](Ui& ui, NodeId) {
    clock.advance(1ms);
    ui.set_pref_width(b, 30);
    // This nested pass runs b's handler before the outer pass is over, so its 4 ms lie inside the
    // outer span. The total is 1 + 4 = 5 ms; adding the nested span a second time would give 9.
    ui.layout();
  });
  t.ui.on(b, event::kWidthChanged, [&clock](Ui&, NodeId) { clock.advance(4ms); });
  t.ui.set_pref_width(a, 20);
  clock.advance(7ms);  // time between passes is not theirs
  t.ui.layout();
  EXPECT_EQ(t.ui.node(b)->width, 30);
  EXPECT_EQ(t.ui.layout_time(), 5ms);
  t.ui.layout();
  // The sum is kept from call to call, and a pass during which the clock stands still adds
  // nothing.
  EXPECT_EQ(t.ui.layout_time(), 5ms);
}

TEST(LayoutPass, PopupsAreSizedAndKeptInsideScrimsFillTheWindow) {
  for (bool keep_inside : {true, false}) {
    Laid t;
    const NodeId root = t.ui.create(node::Kind::plain(node::KindTag::StackPane), "StackPane");
    const NodeId content = t.fixed(300, 200);
    const NodeId wide = t.fixed(900, 50);
    const NodeId scrim = t.ui.region();
    popup::Popup p;
    p.content = content;
    p.x = 700;
    p.y = 500;
    p.options.keep_inside = keep_inside;
    p.scrim = scrim;
    t.ui.popups().push_back(p);
    popup::Popup q;
    q.content = wide;
    q.x = 10;
    q.options.keep_inside = true;
    t.ui.popups().push_back(q);
    const std::size_t w = testing::add_window(t.ui, root);
    t.ui.windows()[w].width = 800;
    t.ui.windows()[w].height = 600;
    // The layers list the nodes to lay out above the root; the popup records say where their
    // content is wanted.
    t.ui.windows()[w].layers = {scrim, content, wide};
    t.ui.layout();
    EXPECT_EQ(t.at(scrim), (Rect{0, 0, 800, 600}));
    // At 700 the popup would end at 1000, so it moves left to 800 - 300 = 500; from 500 down it
    // would end at 700, so it moves up to 600 - 200 = 400. Without keep_inside it may stick out.
    EXPECT_EQ(t.at(content), keep_inside ? (Rect{500, 400, 300, 200}) : (Rect{700, 500, 300, 200}));
    // The popup is wider than the window, and 800 - 900 would be negative, so the left edge wins
    // and x stops at 0.
    EXPECT_EQ(t.at(wide).x, 0);
    EXPECT_EQ(t.ui.popups()[0].x, 700);  // the record keeps the requested place
  }
}

// A whole page frame laid out top-down, checked through its rectangles.
TEST(LayoutPass, APageFrame) {
  // The expected rectangles are the same at both scales, since layout works in logical units and
  // these sizes are whole numbers.
  for (double scale : {1.0, 2.0}) {
    Laid t;
    const NodeId frame = t.ui.create(node::Kind(node::BorderPaneData{}), "BorderPane");
    const NodeId bar = t.ui.hbox({t.fixed(32, 32), t.ui.region(), t.fixed(120, 28)}, 8);
    t.ui.set_hgrow(t.ui.node(bar)->children[1], 2);
    t.ui.set_style(bar, "-fx-padding: 6 12");
    t.ui.set_alignment(bar, css::Pos::CenterLeft);
    const NodeId rail = t.ui.vbox({t.fixed(48, 48), t.fixed(48, 48)}, 4);
    t.ui.set_style(rail, "-fx-padding: 12");
    const NodeId cards = t.ui.flow_pane({t.fixed(200, 120), t.fixed(200, 120), t.fixed(200, 120)}, 16, 16);
    t.ui.set_style(cards, "-fx-padding: 20");
    t.ui.insert_child(frame, Ui::kEnd, bar);
    t.ui.node(frame)->kind.get<node::BorderPaneData>()->top = bar;
    t.ui.set_left(frame, rail);
    t.ui.set_center(frame, cards);
    t.show(frame, 800, 600, scale);

    // The height is the tallest child plus the padding: 32 + 2 * 6 = 44.
    EXPECT_EQ(t.at(bar), (Rect{0, 0, 800, 44})) << scale;
    const std::vector<NodeId> bar_kids = t.ui.node(bar)->children;
    EXPECT_EQ(t.at(bar_kids[0]), (Rect{12, 6, 32, 32})) << scale;
    // The growing region gets what is left: 800 - 24 of padding - 16 of gaps - 32 - 120 = 608. It
    // starts at 12 + 32 + 8 = 52.
    EXPECT_EQ(t.at(bar_kids[1]), (Rect{52, 6, 608, 32})) << scale;
    // The child prefers a height of 28 but is stretched to the 32 of the row.
    EXPECT_EQ(t.at(bar_kids[2]), (Rect{668, 6, 120, 32})) << scale;
    // The rail is 48 + 2 * 12 = 72 wide and takes the height under the bar, 600 - 44 = 556.
    EXPECT_EQ(t.at(rail), (Rect{0, 44, 72, 556})) << scale;
    EXPECT_EQ(t.at(t.ui.node(rail)->children[1]), (Rect{12, 64, 48, 48})) << scale;
    EXPECT_EQ(t.at(cards), (Rect{72, 44, 728, 556})) << scale;
    const std::vector<NodeId> card = t.ui.node(cards)->children;
    // Columns are 200 + 16 = 216 apart, starting at 20. The third card ends at 652, within the
    // inner edge at 708, so all three share a row.
    EXPECT_EQ(t.at(card[1]), (Rect{236, 20, 200, 120})) << scale;
    EXPECT_EQ(t.at(card[2]), (Rect{452, 20, 200, 120})) << scale;
  }
}

// A label with a character of a font not known yet, laid out on
// the UI thread: the frame shows it at once with the face's missing glyph;
// the font worker's answer wakes the loop, and its task has the label laid
// out again with the font found, wider by the glyph's advance.
TEST(LayoutPass, ALabelWaitingForAFontIsLaidOutAgainOnceItsAnswerIsIn) {
  Laid t;
  std::atomic<int> wakes{0};
  // The callback can run on the font worker's thread while this one polls, hence the atomic
  // counter.
  t.ui.set_wake_callback([&wakes] { ++wakes; });
  const NodeId label = t.ui.label(node::kLabel, "Label", {}, "a" + testing::unasked_character());
  t.ui.set_style(label, "-fx-font-family: Geist; -fx-font-size: 13;");
  // Looks the layout up anew at each call, because laying the label out again replaces it.
  const auto laid = [&] { return t.ui.data_of<controls::LabelledLayout>(label)->text_layout; };
  const auto on_ui = dori::thread::mark_ui_thread();
  t.show(t.ui.hbox({label}, 0), 200, 50);
  ASSERT_TRUE(laid()->waits_for_fonts);
  EXPECT_EQ(laid()->lines[0].glyphs[1].glyph, 0);
  const double waiting_width = t.at(label).width;

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Ends at the first wake; the deadline turns an answer that never comes into a failure instead
  // of a hang.
  while (wakes == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_GT(wakes, 0) << "the answer wakes the loop";
  // The wake alone changes nothing in the tree. The posted task marks the label for layout, so it
  // has to run before layout() is called.
  t.ui.run_posted_tasks();
  EXPECT_TRUE(t.ui.needs_layout());
  t.ui.layout();
  EXPECT_FALSE(laid()->waits_for_fonts);
  const text::Glyph& found = laid()->lines[0].glyphs[1];
  EXPECT_NE(found.glyph, 0);
  EXPECT_EQ(found.face_index, 1);
  // The other glyph is unchanged, so the width differs by the new advance minus that of the
  // missing glyph. The tolerance of 1 leaves room for rounding.
  EXPECT_NEAR(t.at(label).width - waiting_width,
              laid()->face_of(found)->advance(found.glyph, 13) - laid()->face->advance(0, 13), 1.0);
}

}  // namespace
}  // namespace dori_ui::ui
