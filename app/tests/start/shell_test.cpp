// The main window's shell built in a temporary data folder at 1240 x 790:
// its tree described and painted, the rail, the top bar's search and the
// offline banner. DORI_UPDATE_GOLDEN=1 writes the expected description and
// picture anew.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "dori/launcher/res.hpp"
#include "dori/launcher/shell/build.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/launcher/shell/offline_banner.hpp"
#include "dori/system/connectivity.hpp"
#include "dori/ui/css/sheets.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/node/kind.hpp"
#include "paint/paint_fixture.hpp"
#include "start/start_fixture.hpp"

namespace dori_launcher::shell {
namespace {

using app::AppPtr;
using dori_ui::ui::Ui;
using testing::StartWorld;

// The nodes of the subtree carrying the class, in tree order.
std::vector<NodeId> with_class(const Ui& ui, NodeId root, std::string_view cls) {
  std::vector<NodeId> found;
  if (ui.has_class(root, cls)) found.push_back(root);
  for (const NodeId child : ui.children(root)) {
    const std::vector<NodeId> below = with_class(ui, child, cls);
    found.insert(found.end(), below.begin(), below.end());
  }
  return found;
}

NodeId one(const Ui& ui, NodeId root, std::string_view cls) {
  const std::vector<NodeId> found = with_class(ui, root, cls);
  EXPECT_EQ(found.size(), 1u) << cls;
  return found.empty() ? NodeId{} : found.front();
}

bool visible(const Ui& ui, NodeId node) { return ui.node(node) && ui.node(node)->visible; }

class ShellAt1240 : public ::testing::Test {
 protected:
  ShellAt1240() {
    app_ = world_.build_shell();
    shell_ = app_->shell_handles();
  }
  ~ShellAt1240() override { dori_system::connectivity::set_offline(false); }

  Ui& ui() { return world_.ui; }
  NodeId banner_holder() { return ui().node(one(ui(), shell_.root, "offline-banner"))->parent.value(); }

  StartWorld world_;
  AppPtr app_;
  Shell shell_;
};

TEST_F(ShellAt1240, TreeAndPicture) {
  const std::size_t window = shell_.window;
  const std::string file = std::string(DORI_APP_FIXTURE_DIR) + "/shell_1240x790.json";
  const std::string actual = ui().window_info(window).dump(1) + "\n";
  if (std::getenv("DORI_UPDATE_GOLDEN")) std::ofstream(file, std::ios::binary) << actual;
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(actual, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  EXPECT_TRUE(dori_ui::testing::matches_golden(dori_ui::testing::paint_surface(ui(), window)->snapshot(), "shell_x1"));
}

TEST_F(ShellAt1240, LayersAndTexts) {
  const std::vector<NodeId> layers = ui().children(shell_.window_root);
  ASSERT_GE(layers.size(), 2u);
  EXPECT_EQ(layers[0], shell_.backdrop->layer);
  EXPECT_EQ(ui().node(layers[0])->type_name, "Backdrop");
  EXPECT_TRUE(ui().has_class(layers[0], "backdrop"));
  EXPECT_EQ(layers[1], shell_.root);

  EXPECT_EQ(ui().text(shell_.top_bar->coins_label), "\u2013");
  EXPECT_EQ(ui().text(one(ui(), shell_.top_bar->bar, "kbd")), "Ctrl K");
  for (const NodeId hidden : {shell_.top_bar->left_slot, shell_.top_bar->search_holder, shell_.top_bar->bell_dot,
                              one(ui(), shell_.top_bar->bar, "topbar-friends")}) {
    EXPECT_FALSE(visible(ui(), hidden));
  }
  EXPECT_TRUE(ui().has_class(shell_.top_bar->search_field, "topbar-search-field"));

  const NodeId banner = one(ui(), shell_.root, "offline-banner");
  EXPECT_EQ(ui().text(one(ui(), banner, "offline-title")), "You're offline");
  EXPECT_EQ(ui().text(one(ui(), banner, "offline-text")),
            "Singleplayer and LAN still work with your saved account. Servers, Store, friends and mod downloads "
            "come back when you're online.");
  EXPECT_EQ(ui().text(one(ui(), banner, "offline-retry")), "Try again");
  EXPECT_EQ(ui().node_bounds(banner_holder()).height, 0) << "closed while online";
}

TEST_F(ShellAt1240, RailOrderAndTips) {
  std::vector<std::string> pages;
  for (const nav_rail::NavItem& item : shell_.rail->items()) pages.push_back(item.page);
  EXPECT_EQ(pages, (std::vector<std::string>{"home", "library", "locker", "store", "friends", "servers", "news",
                                             "clips", "customize", "settings"}));
  const std::vector<std::pair<std::string, std::string>> tips{
      {"home", "Home"},       {"library", "Profiles"}, {"locker", "Locker"},       {"store", "Store"},
      {"friends", "Friends"}, {"servers", "Servers"},  {"news", "News"},           {"clips", "Clips"},
      {"customize", "Customize"}, {"settings", "Settings"}};
  for (const auto& [page, tip] : tips) {
    const NodeId button = shell_.rail->item_for(page).value();
    const dori_ui::ui::Bounds item = ui().bounds_in_scene(button);
    dori_ui::event::handle_pointer_moved(ui(), shell_.window, std::pair{item.x + 24, item.y + 24});
    EXPECT_TRUE(visible(ui(), shell_.rail->tip())) << page;
    EXPECT_EQ(ui().text(shell_.rail->tip()), tip);
    const double tip_y = ui().node(shell_.rail->tip())->layout_y;
    const dori_ui::ui::Bounds rail = ui().bounds_in_scene(shell_.rail->tip());
    EXPECT_NEAR(rail.y + rail.height / 2, item.y + item.height / 2, 1.0) << page << " at " << tip_y;
    dori_ui::event::handle_pointer_moved(ui(), shell_.window, std::pair{600.0, 400.0});
    EXPECT_FALSE(visible(ui(), shell_.rail->tip())) << page;
  }
}

TEST_F(ShellAt1240, PillStretch) {
  struct Case {
    double distance;
    double stretch;
  };
  for (const Case& c : {Case{0, 1.0}, Case{70, 1.1}, Case{-70, 1.1}, Case{139.99, 1.19998}, Case{140, 1.2},
                        Case{700, 1.2}}) {
    EXPECT_NEAR(nav_rail::pill_stretch(c.distance), c.stretch, 1e-5) << c.distance;
  }
}

TEST_F(ShellAt1240, RailClicksSwitchPagesAndThePillFollows) {
  nav_rail::set_active(app_, ui(), "home");
  world_.pulses(30);
  const NodeId pill = shell_.rail->pill();
  const auto pill_top = [&] { return ui().bounds_in_scene(pill).y; };
  EXPECT_NEAR(pill_top(), ui().bounds_in_scene(shell_.rail->item_for("home").value()).y, 0.5);
  EXPECT_FALSE(shell_.backdrop->plain_page);

  ui().fire_action(shell_.rail->item_for("servers").value());
  EXPECT_EQ(app_->state().borrow()->page, "servers");
  EXPECT_TRUE(ui().has_class(shell_.rail->item_for("servers").value(), "nav-item-active"));
  EXPECT_FALSE(ui().has_class(shell_.rail->item_for("home").value(), "nav-item-active"));
  EXPECT_EQ(ui().node(shell_.rail->item_for("home").value())->opacity, 0.72);
  EXPECT_TRUE(shell_.backdrop->plain_page) << "every page but Home is plain";
  ASSERT_FALSE(ui().children(shell_.content_host).empty());
  EXPECT_TRUE(ui().has_class(ui().children(shell_.content_host).front(), "stand-in-page"));

  // Five items down: the pill stretches on its way and ends under Servers.
  world_.pulses(130 / 16);
  EXPECT_GT(ui().node(pill)->scale_y, 1.05);
  world_.pulses(30);
  EXPECT_NEAR(ui().node(pill)->scale_y, 1.0, 1e-6);
  EXPECT_NEAR(pill_top(), ui().bounds_in_scene(shell_.rail->item_for("servers").value()).y, 0.5);

  nav_rail::set_active(app_, ui(), "");
  world_.pulses(20);
  EXPECT_NEAR(ui().node(pill)->opacity, 0, 1e-6) << "no item: the pill fades out";
  for (const nav_rail::NavItem& item : shell_.rail->items()) EXPECT_EQ(ui().node(item.button)->opacity, 0.72);
}

TEST_F(ShellAt1240, SearchHintAndCollapse) {
  const TopBar& bar = *shell_.top_bar;
  const NodeId hint = one(ui(), bar.bar, "kbd");
  ui().windows()[shell_.window].system_focus = true;  // the window has the keyboard
  ui().set_visible(bar.search_holder, true);
  ui().focus(bar.search_field);
  EXPECT_FALSE(visible(ui(), hint)) << "focused";
  ui().set_input_text(bar.search_field, "s");
  ui().focus(shell_.rail->item_for("home").value());
  EXPECT_TRUE(visible(ui(), bar.search_holder)) << "text keeps it";
  EXPECT_FALSE(visible(ui(), hint));
  ui().set_input_text(bar.search_field, "");
  EXPECT_TRUE(visible(ui(), hint));
  ui().focus(bar.search_field);
  ui().focus(shell_.rail->item_for("home").value());
  EXPECT_FALSE(visible(ui(), bar.search_holder)) << "left empty";
}

TEST_F(ShellAt1240, OfflineBannerOpensAndTryAgainChecksFor4s) {
  dori_system::connectivity::set_offline(true);
  ASSERT_TRUE(world_.pulse_until([&] { return ui().node_bounds(banner_holder()).height >= 40; }));
  world_.pulses(340 / 16 + 2);
  const NodeId banner = one(ui(), shell_.root, "offline-banner");
  EXPECT_NEAR(ui().node_bounds(banner_holder()).height, std::max(ui().compute_size(banner, 1, 1, -1), 40.0), 0.5);

  const NodeId retry = one(ui(), banner, "offline-retry");
  ui().fire_action(retry);
  EXPECT_EQ(ui().text(retry), "Checking...");
  EXPECT_TRUE(ui().node(retry)->disabled);
  world_.pulses(3900 / 16);
  EXPECT_EQ(ui().text(retry), "Checking...") << "still within 4 s";
  world_.pulses(200 / 16);
  EXPECT_EQ(ui().text(retry), "Try again");
  EXPECT_FALSE(ui().node(retry)->disabled);

  dori_system::connectivity::set_offline(false);
  ASSERT_TRUE(world_.pulse_until([&] { return ui().node_bounds(banner_holder()).height == 0; }));
}

}  // namespace
}  // namespace dori_launcher::shell
