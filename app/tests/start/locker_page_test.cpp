// The Locker page in the main window's shell, headless: a signed-in player
// with cosmetics files made here; the fixture server answers the wallet.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dori/core/data/wear.hpp"
#include "dori/launcher/screens/locker/name_style_editor.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/screens/store/grid.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/store.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/ui/ui.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/shell_fixture.hpp"
#include "ui_fixture.hpp"

namespace dori_launcher::testing {
namespace {

namespace locker = screens::locker::view;
using dori::testsupport::Reply;
using dori::testsupport::write_file;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

constexpr const char* kWallet = R"({"balance":120,"owned":["wings_angel"]})";

struct LockerWorld {
  BuiltShell shell{true};

  LockerWorld() {
    // The record and the name-style cache last the whole run: each test
    // starts from fresh ones.
    *locker::state() = locker::LockerState{};
    screens::locker::name_style_editor::forget_remembered_style();
    shell.app->net()->core->token->set("session-1");
    shell.world.server.route("GET", "/v1/store/wallet", Reply::json(kWallet));
    dori_net::auth::session::MinecraftSession s;
    s.uuid = "0123456789abcdef0123456789abcdef";
    s.username = "Steve";
    shell.app->state().borrow_mut()->account = s;
  }

  Ui& ui() { return shell.ui(); }
  std::size_t wallet_gets() const { return shell.world.server.count("GET", "/v1/store/wallet"); }
  // Opens the page by name and waits for its refreshes and its motion.
  NodeId open(std::string_view name) {
    shell.app->navigate(ui(), name);
    EXPECT_TRUE(shell.settle_motion());
    ui().layout();
    return page();
  }
  // The Locker's page StackPane in the content area.
  NodeId page() {
    const std::vector<NodeId> pages = ui().children(shell.handles.content_host);
    return pages.empty() ? NodeId{} : pages.back();
  }
  std::string active_tab() {
    const std::vector<NodeId> active = ui().lookup_all(page(), ".locker-kind-active");
    if (active.size() != 1) return "";
    const NodeId name = ui().lookup_all(active.front(), ".locker-tab-name").front();
    return ui().label_display_text(name);
  }
  std::vector<std::string> tab_names() {
    std::vector<std::string> names;
    for (const NodeId n : ui().lookup_all(page(), ".locker-tab-name")) names.push_back(ui().label_display_text(n));
    return names;
  }
  bool shows(const std::string& text) {
    const std::vector<std::string> all = shell.texts();
    return std::find(all.begin(), all.end(), text) != all.end();
  }
};

TEST(LockerPage, SkinsAndLockerChooseTheKindAndTheColumnShowsTwelveTabs) {
  LockerWorld w;
  locker::state()->selected_kind = 2;
  w.open("locker");
  EXPECT_EQ(w.shell.app->state().borrow()->page, "locker");
  EXPECT_EQ(w.active_tab(), "Wings") << "\"locker\" keeps the kind selected last";
  EXPECT_EQ(w.tab_names(), (std::vector<std::string>{"Skin", "Cloaks", "Wings", "Auras", "Emotes", "Kill effect",
                                                     "Headwear", "Bodywear", "Pets", "Shield", "Badges", "Name style"}));
  for (const char* text : {"Locker", "Wings", "0", "Get more", "None"}) EXPECT_TRUE(w.shows(text)) << text;
  w.open("home");
  w.open("skins");
  EXPECT_EQ(w.active_tab(), "Skin") << "\"skins\" opens the SKIN kind";
  EXPECT_EQ(w.shell.app->state().borrow()->page, "locker");
}

TEST(LockerPage, TheWalletIsAskedTwiceWithoutOneAndOnceWithOne) {
  {
    LockerWorld w;
    w.open("locker");
    // The wallet load and the owned-items refresh; a refresh that found
    // no earlier wallet may open the page once more (whichever of its tasks
    // ends first), and that visit's own refresh then settles: never more.
    EXPECT_GE(w.wallet_gets(), 2u);
    EXPECT_LE(w.wallet_gets(), 3u);
  }
  LockerWorld w;
  ASSERT_TRUE(dori_net::social::store::apply_wallet(*w.shell.app->net()->store, dori_core::Json::parse(kWallet)));
  const NodeId first = w.open("locker");
  EXPECT_EQ(w.wallet_gets(), 1u) << "only the owned-items refresh";
  EXPECT_EQ(w.page(), first) << "the same owned set leaves the page as it is";
}

TEST(LockerPage, AWalletArrivingAfterLeavingRebuildsNothing) {
  LockerWorld w;
  w.shell.app->navigate(w.ui(), "locker");
  const NodeId page = w.page();
  w.open("home");
  EXPECT_FALSE(w.ui().live(page));
  EXPECT_EQ(w.shell.app->state().borrow()->page, "home");
  EXPECT_TRUE(w.ui().lookup_all(w.shell.handles.content_host, ".locker-kinds").empty());
}

TEST(LockerPage, AKindSwitchSlidesTheSectionInAndARebuildKeepsTheKind) {
  LockerWorld w;
  const NodeId page = w.open("locker");
  const std::uint8_t before = locker::state()->selected_kind;
  locker::select_kind(w.ui(), page, 11);
  EXPECT_EQ(locker::state()->kind_direction, 0) << "the build read the direction";
  EXPECT_EQ(w.active_tab(), "Badges");
  EXPECT_TRUE(w.shows("Badges"));
  locker::select_kind(w.ui(), page, locker::kNameStyle);
  EXPECT_EQ(w.active_tab(), "Name style");
  locker::select_kind(w.ui(), page, before);
  ASSERT_TRUE(w.shell.settle_motion());
  const NodeId body = w.ui().children(page).front();
  locker::select_kind(w.ui(), page, before);
  EXPECT_EQ(w.ui().children(page).front(), body) << "the kind already selected changes nothing";
  locker::rebuild(w.ui(), page);
  EXPECT_NE(w.ui().children(page).front(), body);
  EXPECT_EQ(w.ui().children(page).size(), 1u);
  locker::rebuild(w.ui(), NodeId{});  // a stale page: nothing
}

TEST(LockerPage, AKeptViewerOutlivesAVisitToHome) {
  LockerWorld w;
  const NodeId page = w.open("locker");
  const NodeId left = w.ui().children(w.ui().children(page).front()).front();
  const NodeId viewer = w.ui().region();
  w.ui().insert_child(left, Ui::kEnd, viewer);
  locker::state()->kept_viewers.push_back({"outfit", viewer, std::nullopt, nullptr});
  locker::rebuild(w.ui(), page);
  EXPECT_TRUE(w.ui().live(viewer));
  EXPECT_FALSE(w.ui().node(viewer)->parent) << "a rebuild lets the kept viewer go before the old body does";
  w.ui().insert_child(w.ui().children(w.ui().children(page).front()).front(), Ui::kEnd, viewer);
  w.open("home");
  EXPECT_FALSE(w.ui().live(page));
  ASSERT_TRUE(w.ui().live(viewer)) << "the page leaving the window released it";
  EXPECT_FALSE(w.ui().node(viewer)->parent);
  locker::state()->kept_viewers.clear();
  w.ui().destroy(viewer);
}

TEST(LockerPage, TheActionBarHookWearsOnceAndOnlyTheFirstHookActs) {
  LockerWorld w;
  const NodeId page = w.open("locker");
  int wears = 0;
  std::vector<locker::Point> menus;
  locker::set_menu_opener([&](Ui&, locker::Point at, std::string, bool, locker::Action, locker::Action,
                              std::vector<locker::MenuRow>) { menus.push_back(at); });
  const auto wear = std::make_shared<const std::function<void(Ui&)>>([&](Ui&) { ++wears; });
  {
    auto s = locker::state();
    s->built_after_click = true;
    s->action_bar_point = locker::Point{40, 60};
  }
  const NodeId hidden = locker::action_bar_with(w.ui(), page, "Angel", false, wear, nullptr, {});
  locker::action_bar_with(w.ui(), page, "Angel", false, wear, nullptr, {});
  EXPECT_FALSE(w.ui().node(hidden)->visible);
  EXPECT_FALSE(w.ui().node(hidden)->managed);
  EXPECT_EQ(wears, 0) << "the wear runs after the build";
  w.shell.world.pulses(2);
  EXPECT_EQ(wears, 1);
  EXPECT_EQ(menus, (std::vector<locker::Point>{{40, 60}}));
  // A worn item is only selected; a build not after a click does nothing.
  locker::state()->built_after_click = true;
  locker::action_bar_with(w.ui(), page, "Angel", true, wear, nullptr, {});
  locker::action_bar_with(w.ui(), page, "Angel", false, wear, nullptr, {});
  w.shell.world.pulses(2);
  EXPECT_EQ(wears, 1);
  locker::set_menu_opener(nullptr);
}

TEST(LockerPage, ClicksOnTabsAndCellsByButton) {
  LockerWorld w;
  locker::state()->selected_kind = 0;
  const NodeId page = w.open("locker");
  const auto click = [&](NodeId node, dori_ui::event::MouseButton button) {
    const dori_ui::ui::Bounds at = w.ui().bounds_in_window(node);
    dori_ui::testing::Pointer{w.ui(), w.shell.handles.window}.click_at(at.x + at.width / 2, at.y + at.height / 2,
                                                                     button);
  };
  const std::vector<NodeId> tabs = w.ui().lookup_all(page, ".locker-kind");
  ASSERT_EQ(tabs.size(), 11u);
  click(tabs.back(), dori_ui::event::MouseButton::Primary);  // the last inactive one: NAME STYLE
  EXPECT_EQ(w.active_tab(), "Name style");
  EXPECT_EQ(locker::state()->selected_kind, 4);

  ASSERT_TRUE(w.shell.settle_motion());
  w.ui().layout();
  const std::vector<NodeId> cells = w.ui().lookup_all(page, ".locker-cell-worn");
  ASSERT_EQ(cells.size(), 1u) << "the \"None\" cell, worn with nothing worn";
  struct Case {
    dori_ui::event::MouseButton button;
    bool clicked;
    bool point;
  };
  for (const Case c : {Case{dori_ui::event::MouseButton::Middle, false, false},
                       Case{dori_ui::event::MouseButton::Primary, true, false},
                       Case{dori_ui::event::MouseButton::Secondary, false, true}}) {
    {
      auto s = locker::state();
      s->cell_clicked = false;
      s->pending_click.reset();
    }
    click(cells.front(), c.button);
    auto s = locker::state();
    EXPECT_EQ(s->cell_clicked, c.clicked) << static_cast<int>(c.button);
    EXPECT_EQ(s->pending_click.has_value(), c.point) << static_cast<int>(c.button);
  }
  locker::state()->pending_click.reset();
}

TEST(LockerPage, TheWingsKindWithAnEmptySectionFrame) {
  LockerWorld w;
  locker::state()->selected_kind = 2;
  w.open("locker");
  expect_description(without_breathing(w.ui().window_info(w.shell.handles.window)), "locker_page_1240x790");
  // The rail's icons glide to their new colours through a setter: the
  // picture waits for them too.
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return !testing::any_finite_motion(w.ui()); }));
  w.ui().set_fixed_clock(0);
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot(), "locker_wings_x1"));
  w.ui().set_window_size(w.shell.handles.window, 1280, 720);
  w.ui().layout();
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot(), "locker_wings_1280x720_x1"));
}

}  // namespace
}  // namespace dori_launcher::testing
