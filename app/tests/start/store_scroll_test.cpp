// The Store page keeps the player's place across its builds: a wallet
// change, the way back from an item page and a bundle page opened and
// closed bring each place back where the player left it, while a tab of
// 200 cloaks fills in over many frames (motion is not reduced); a tab
// change starts at the top, a player's wheel turn during the wait wins,
// and the focus and the tab strip's sideways offset stay too.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "dori/core/data/catalog/catalog.hpp"
#include "dori/guards.hpp"
#include "dori/testsupport/stepping_clock.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/launcher/widgets/scroll_hold.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/event/keyboard.hpp"
#include "start/store_fixture.hpp"

namespace dori_launcher::testing {
namespace {

using namespace store_fixture;

constexpr int kCloaks = 200;
constexpr double kDown = 3000;

// Cloaks "cape_0" to "cape_199" in the store, and the bundle "big" of the
// first 40 of them.
Json many_cloaks() {
  Json items = Json::array();
  for (int i = 0; i < kCloaks; ++i) {
    items.push_back({{"id", "cape_" + std::to_string(i)}, {"type", "cape"}, {"name", "Cloak " + std::to_string(i)},
                     {"price", 700}, {"inStore", true}});
  }
  return Json{{"items", items}};
}

std::string big_bundle() {
  Json ids = Json::array();
  for (int i = 0; i < 40; ++i) ids.push_back("cape_" + std::to_string(i));
  return Json{{"bundles", {{{"id", "big"}, {"name", "Big set"}, {"items", ids}, {"price", 9000}}}}}.dump();
}

struct ScrollWorld : StoreWorld {
  // The cloaks are this world's catalogue on disk as well as in memory; one
  // fill for another folder is made here, so the world never depends on
  // when such a fill comes.
  ScrollWorld() : StoreWorld(false) {
    const dori::thread::AllowBlocking allow;
    const dori_core::Env& env = shell.app->env();
    use_catalogue(many_cloaks());
    const std::size_t offers = dori_core::data::catalog::load(env).size();
    EXPECT_GE(offers, static_cast<std::size_t>(kCloaks));
    dori_core::Env elsewhere = env;
    elsewhere.data_dir = env.data_dir / "another-world";
    (void)dori_core::data::catalog::lock_cache(elsewhere);
    EXPECT_EQ(dori_core::data::catalog::load(env).size(), offers) << "the cloaks outlived a fill for another folder";
    server().route("GET", "/v1/store/catalog", Reply::json(big_bundle()));
  }
  // The row filler's state lasts the run: its next step is not left queued
  // on this world's Ui.
  ~ScrollWorld() {
    EXPECT_TRUE(shell.world.pulse_until([&] {
      const auto& timers = ui().frame_timers();
      return std::none_of(timers.begin(), timers.end(), [](const dori_ui::anim::FrameTimer& t) {
        return t.active && std::string_view(t.name) == "dori_ui::anim::after_first_frame";
      });
    }));
  }

  // The page the App shows (the one it left may still fade out above it).
  NodeId store_page() { return shell.app->state().borrow()->last_page.value_or(NodeId{}); }
  NodeId pane() { return ui().children(store_page()).at(1); }
  NodeId strip() { return ui().children(ui().children(store_page()).at(0)).at(1); }
  const dori_ui::node::ScrollPaneData& data() { return *ui().node(pane())->kind.get<dori_ui::node::ScrollPaneData>(); }
  double down() {
    ui().layout();
    return widgets::scroll_offset(ui(), pane()).first;
  }
  // The room the content gives to scroll down now.
  double room() {
    ui().layout();
    return data().content_height - data().viewport_height;
  }
  std::size_t tiles() { return ui().lookup_all(store_page(), ".tile").size(); }
  // The Cloaks tab's grid is whole.
  bool filled() {
    const bool whole = shell.world.pulse_until([&] { return tiles() >= static_cast<std::size_t>(kCloaks); });
    ui().layout();
    return whole;
  }
  void scroll_down(double px) {
    widgets::apply_scroll_offset(ui(), pane(), {px, 0});
    ui().layout();
  }
  // The Cloaks tab, whole, scrolled down.
  void on_cloaks_scrolled() {
    open();
    view::select_tab(ui(), 2);
    ASSERT_TRUE(filled());
    scroll_down(kDown);
    ASSERT_NEAR(down(), kDown, 0.5);
  }
  // Runs `steps` on a clock on which each reading is 3 ms later, as on a
  // slow machine: a frame's share of the grid is then the same on every
  // machine (a quick one builds most of the grid in one frame's budget).
  static void slowly(const std::function<void()>& steps) {
    const dori::testsupport::SteppingClock slow(std::chrono::milliseconds(3));
    steps();
  }
  // `build` builds the page again; on its first frame the grid has only
  // begun, the content still too short to stand at the kept place. The
  // frame's layout, which fills in the rows it shows, runs slowly too.
  void expect_begun_after(const std::function<void()>& build) {
    slowly([&] {
      build();
      if (::testing::Test::HasFatalFailure()) return;
      ui().layout();
      EXPECT_LT(tiles(), static_cast<std::size_t>(kCloaks) / 2);
      EXPECT_LT(room(), kDown) << "the first frame's content already reached the place";
    });
  }
  // A point in the middle of the node, on screen.
  std::pair<double, double> middle(NodeId node) {
    ui().layout();
    const auto b = ui().bounds_in_scene(node);
    return {b.x + b.width / 2, b.y + b.height / 2};
  }
  // The tile nearest the middle of the pane's view.
  NodeId tile_in_view() {
    const double mid = middle(pane()).second;
    NodeId nearest;
    double best = 1e9;
    for (const NodeId tile : ui().lookup_all(store_page(), ".tile")) {
      const double off = std::abs(middle(tile).second - mid);
      if (off < best) {
        best = off;
        nearest = tile;
      }
    }
    return nearest;
  }
  std::optional<NodeId> focused() { return ui().focused_node(shell.handles.window); }
};

TEST(StoreScroll, AWalletChangeBuildsThePageAgainWhereThePlayerWasWithTheFocus) {
  ScrollWorld w;
  w.on_cloaks_scrolled();
  w.ui().focus(w.pane());
  const NodeId scrolled = w.store_page();
  w.settle();
  EXPECT_EQ(w.store_page(), scrolled) << "the wallet that build asked for came unchanged";
  // The wallet changed on the service; the next build (a purchase builds the
  // page again where the player is) asks for it and builds once more. A
  // reply held back until the grid was whole would outlast the request's
  // 20 s limit on a loaded machine, and the page would rightly stay.
  w.server().route("GET", "/v1/store/wallet", Reply::json(R"({"balance":1,"owned":["cape_3"]})"));
  ASSERT_NO_FATAL_FAILURE(w.expect_begun_after([&] {
    view::show(w.shell.app, w.ui());
    const NodeId before = w.store_page();
    ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.store_page() != before; })) << "the new wallet built nothing";
  }));
  ASSERT_TRUE(w.filled());
  EXPECT_NEAR(w.down(), kDown, 0.5);
  EXPECT_EQ(w.focused(), w.pane()) << "the content pane keeps the focus";
  EXPECT_TRUE(w.shell.find_text(w.store_page(), "Owned")) << "the page shows the new wallet";

  // The kept focus takes the keys: Page Down moves on from the kept place.
  dori_ui::event::handle_key_event(w.ui(), w.shell.handles.window, dori_ui::event::key::kPageDown, true, {});
  EXPECT_NEAR(w.down(), kDown + w.data().viewport_height, 0.5);
}

TEST(StoreScroll, BackFromAnItemPageTheTabIsWhereThePlayerLeftItAndATabStartsAtTheTop) {
  ScrollWorld w;
  w.on_cloaks_scrolled();
  const NodeId store = w.store_page();
  const NodeId tile = w.tile_in_view();
  ASSERT_TRUE(w.ui().live(tile));
  const std::string name = tile_name(w.ui(), tile);
  w.click(tile);
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.store_page() != store; }));
  const NodeId item = w.store_page();
  ASSERT_FALSE(w.ui().has_class(item, "store-page"));
  ASSERT_TRUE(w.shell.find_text(item, name)) << "the tile's item page";
  w.settle();

  ASSERT_NO_FATAL_FAILURE(w.expect_begun_after([&] {
    w.click(w.shell.find_text(item, "Store").value_or(NodeId{}));
    ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.ui().has_class(w.store_page(), "store-page"); }));
  }));
  ASSERT_TRUE(w.filled());
  EXPECT_NEAR(w.down(), kDown, 0.5);
  EXPECT_EQ(view::page_state().tab, 2);

  // A tab chosen, even the same one again, shows its top. It is clicked once
  // the page's entrance has played: while the tab strip still slides in, the
  // strip's clip hides the middle of the tab, and a click there takes the page.
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return !testing::finite_motion_under(w.ui(), w.store_page()); }));
  w.click(w.ui().lookup_all(w.store_page(), ".store-tab").at(2));
  ASSERT_TRUE(w.filled());
  w.settle();
  EXPECT_EQ(w.down(), 0);
  view::select_tab(w.ui(), 3);
  view::select_tab(w.ui(), 2);
  ASSERT_TRUE(w.filled());
  w.settle();
  EXPECT_EQ(w.down(), 0);
}

TEST(StoreScroll, ABundlePageOpensAtItsTopAndClosingItBringsTheTabBack) {
  ScrollWorld w;
  w.on_cloaks_scrolled();
  ASSERT_TRUE(StartWorld::wait_for([] { return !view::catalog_prefetch_running(); }));
  const auto open_big = [&] {
    view::open_bundle(w.ui(), "big");
    w.settle();
    ASSERT_TRUE(w.shell.find_text(w.store_page(), "Big set")) << "the bundle page";
    ASSERT_GT(w.room(), 600) << "the bundle's tiles give room to scroll";
  };
  open_big();
  EXPECT_EQ(w.down(), 0) << "the tab's place is not the bundle's";
  w.scroll_down(300);

  // A purchase or a wallet change builds the bundle page again in its place,
  // and so does the way back from another page.
  view::show(w.shell.app, w.ui());
  w.settle();
  EXPECT_NEAR(w.down(), 300, 0.5);
  w.open("locker");
  w.open("store");
  EXPECT_NEAR(w.down(), 300, 0.5);

  open_big();
  EXPECT_EQ(w.down(), 0) << "opened again, the bundle starts at its top";

  const NodeId back = w.ui().lookup_all(w.store_page(), ".ghost-button").at(0);
  ASSERT_EQ(w.ui().text(back), "Bundles");
  ASSERT_NO_FATAL_FAILURE(w.expect_begun_after([&] { w.click(back); }));
  ASSERT_TRUE(w.filled());
  EXPECT_NEAR(w.down(), kDown, 0.5);
  EXPECT_FALSE(view::page_state().open_bundle);
}

TEST(StoreScroll, AWheelTurnWhileTheGridFillsWinsOverTheKeptPlace) {
  ScrollWorld w;
  w.on_cloaks_scrolled();
  view::show(w.shell.app, w.ui());
  // Wait until the content can scroll but not yet as far as the kept place:
  // the pane stands at the end of what there is, the fill's frames taken
  // slowly: a quick machine may build past the kept place in one frame.
  ASSERT_NO_FATAL_FAILURE(
      ScrollWorld::slowly([&] { ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.room() > 300; })); }));
  ASSERT_LT(w.room(), kDown);
  ASSERT_TRUE(widgets::scroll_held(w.pane()));
  const auto [x, y] = w.middle(w.pane());
  dori_ui::event::handle_pointer_moved(w.ui(), w.shell.handles.window, std::pair{x, y});
  dori_ui::event::handle_scroll(w.ui(), w.shell.handles.window, {}, true, 0, 120);  // up
  w.ui().layout();
  EXPECT_FALSE(widgets::scroll_held(w.pane())) << "the wheel turn ended the wait";
  const double value = w.data().v_value;
  ASSERT_LT(value, 1);

  ASSERT_TRUE(w.filled());
  w.settle();
  EXPECT_EQ(w.data().v_value, value) << "the grown page was not pulled back";
  const double left_at = w.down();
  EXPECT_GT(std::abs(left_at - kDown), 100);

  // Where the player went is the place kept from now on.
  view::show(w.shell.app, w.ui());
  ASSERT_TRUE(w.filled());
  EXPECT_NEAR(w.down(), left_at, 0.5);
}

TEST(StoreScroll, TheTabStripKeepsItsSidewaysOffsetAndItsFocus) {
  ScrollWorld w;
  w.open();
  w.ui().set_window_size(w.shell.handles.window, 900, 700);
  w.ui().layout();
  const auto h_value = [&] { return w.ui().node(w.strip())->kind.get<dori_ui::node::ScrollPaneData>()->h_value; };
  const auto [x, y] = w.middle(w.ui().lookup_all(w.strip(), ".store-tab").at(1));
  dori_ui::event::handle_pointer_moved(w.ui(), w.shell.handles.window, std::pair{x, y});
  dori_ui::event::handle_scroll(w.ui(), w.shell.handles.window, {}, false, 0, -80);
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return h_value() > 0 && !testing::any_finite_motion(w.ui()); }));
  const double sideways = widgets::scroll_offset(w.ui(), w.strip()).second;
  ASSERT_GT(sideways, 1);

  // The tab under the pointer: the press gives the strip the focus.
  const NodeId tab = w.ui().lookup_all(w.strip(), ".store-tab").at(2);
  ASSERT_EQ(w.ui().text(tab), "Cloaks");
  w.click(tab);
  EXPECT_EQ(view::page_state().tab, 2);
  w.ui().layout();
  EXPECT_NEAR(widgets::scroll_offset(w.ui(), w.strip()).second, sideways, 0.5) << "the tabs did not jump back";
  EXPECT_EQ(w.focused(), w.strip());
  w.settle();
  EXPECT_NEAR(widgets::scroll_offset(w.ui(), w.strip()).second, sideways, 0.5);
}

}  // namespace
}  // namespace dori_launcher::testing
