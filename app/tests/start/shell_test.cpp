// The main window's shell built in a temporary data folder at 1240 x 790:
// its tree described and painted, the rail, the top bar's search and the
// offline banner. DORI_UPDATE_GOLDEN=1 writes the expected description and
// picture anew.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dori/clock.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/launcher/app/news.hpp"
#include "dori/launcher/app/theme.hpp"
#include "dori/launcher/app/theme_sheet.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/launcher/screens/tester/report_questions.hpp"
#include "dori/launcher/shell/backdrop.hpp"
#include "dori/launcher/shell/build.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/launcher/shell/offline_banner.hpp"
#include "dori/launcher/shell/top_bar.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/social.hpp"
#include "dori/system/connectivity.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/css/sheets.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/filechooser/chooser.hpp"
#include "dori/ui/node/kind.hpp"
#include "css/style_difference.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/home_cards_fixture.hpp"
#include "start/open_watch.hpp"
#include "start/start_fixture.hpp"

namespace dori_launcher::shell {
namespace {

using app::AppPtr;
using dori_ui::ui::Ui;
using testing::StartWorld;

using testing::with_class;

// A count other than one fails the test but does not stop it: with no match the caller goes on
// with a default NodeId, with several it gets the first in the list.
NodeId one(const Ui& ui, NodeId root, std::string_view cls) {
  const std::vector<NodeId> found = with_class(ui, root, cls);
  EXPECT_EQ(found.size(), 1u) << cls;
  return found.empty() ? NodeId{} : found.front();
}

// False both for a hidden node and for one that no longer exists, so EXPECT_FALSE(visible(...))
// alone does not prove that the node is still in the tree.
bool visible(const Ui& ui, NodeId node) { return ui.node(node) && ui.node(node)->visible; }

// A missing node and a node without an inline style both give an empty string.
std::string style_of(const Ui& ui, NodeId node) {
  const dori_ui::node::Node* n = ui.node(node);
  return n && n->inline_style ? *n->inline_style : std::string();
}

// Each test gets a fixture of its own, with its own data folder, app and window. shell_ is taken
// once after the build, so a test that replaces nodes, such as pages or the account picture, has
// to look those up again.
class ShellAt1240 : public ::testing::Test {
 protected:
  ShellAt1240() {
    app_ = world_.build_shell();
    shell_ = app_->shell_handles();
  }
  // The offline flag is set through a free function and belongs to no object of the fixture. It is
  // put back here so that a test that ends offline does not leave the next one offline.
  ~ShellAt1240() override { dori_system::connectivity::set_offline(false); }

  Ui& ui() { return world_.ui; }
  // Writes the settings stored in the data folder; what the app already shows changes only once a
  // test applies or reads them. The ASSERT leaves just this helper, so a failed save is reported
  // while the test runs on.
  void change_settings(const std::function<void(dori_core::settings::Settings&)>& change) {
    ASSERT_TRUE(dori_core::settings::Settings::modify(world_.home.data_dir(), change).ok());
  }
  // Replaces the social state (none: before the first poll).
  void social(std::optional<dori_net::social::State> state) {
    // What lock_state() returns lives until the end of the statement, so the whole state is
    // swapped while it is held. No dot changes by this alone: the caller refreshes the badge
    // afterwards.
    app_->net()->social->lock_state()->state = std::move(state);
  }
  // Finds the dot by structure: a holder in the selection layer with exactly two children, the
  // item's button first and its dot second. Children of another shape are skipped. An unknown page
  // matches no holder and ends in the failure below, not in a quiet false that would look like a
  // hidden dot.
  bool dot(std::string_view page) {
    for (const NodeId holder : ui().children(shell_.rail->selection_layer())) {
      const std::vector<NodeId> pair = ui().children(holder);
      if (pair.size() == 2 && pair[0] == shell_.rail->item_for(page)) return visible(ui(), pair[1]);
    }
    ADD_FAILURE() << "no dot for " << page;
    return false;
  }
  // The node whose height slides open and shut. The banner inside it stays in the tree while
  // closed, so tests measure this parent to tell whether the banner is open.
  NodeId banner_holder() { return ui().node(one(ui(), shell_.root, "offline-banner"))->parent.value(); }
  void probes(bool up) { world_.probes(up); }
  void network(bool up) { world_.network(up); }
  // A check on a thread of its own, as a re-check that wakes makes it.
  static bool checked_up() {
    // The thread writes this local by reference. The join before the return makes the read well
    // ordered and keeps the variable alive for as long as the thread uses it.
    bool up = false;
    std::thread check([&up] { up = dori_system::connectivity::check_now(); });
    check.join();
    return up;
  }

  // Declared first, so it is destroyed last: the handles and the app pointer below go before the
  // Ui and the data folder they refer to.
  StartWorld world_;
  AppPtr app_;
  Shell shell_;
};

TEST_F(ShellAt1240, TreeAndPicture) {
  const std::size_t window = shell_.window;
  testing::expect_description(ui().window_info(window), "shell_1240x790");
  // Compares the painted window with the stored picture, which catches changes of colour or
  // drawing that leave the described tree the same.
  EXPECT_TRUE(dori_ui::testing::matches_golden(dori_ui::testing::paint_surface(ui(), window)->snapshot(), "shell_x1"));
}

TEST_F(ShellAt1240, LayersAndTexts) {
  const std::vector<NodeId> layers = ui().children(shell_.window_root);
  // An ASSERT, since the first two entries are read by index right after it.
  ASSERT_GE(layers.size(), 2u);
  // The order matters: later children lie over earlier ones, so the backdrop has to come first or
  // it would cover the shell.
  EXPECT_EQ(layers[0], shell_.backdrop->root());
  EXPECT_EQ(ui().node(layers[0])->type_name, "Backdrop");
  EXPECT_TRUE(ui().has_class(layers[0], "backdrop"));
  EXPECT_EQ(layers[1], shell_.root);

  EXPECT_EQ(ui().text(shell_.top_bar->coins_label), "\u2013");
  EXPECT_EQ(ui().text(one(ui(), shell_.top_bar->bar, "kbd")), "Ctrl K");
  for (const NodeId hidden : {shell_.top_bar->left_slot, shell_.top_bar->search_holder, shell_.top_bar->bell_dot,
                              one(ui(), shell_.top_bar->bar, "topbar-friends")}) {
    // Hidden, yet built: these nodes exist from the start and are only switched on later, so code
    // that shows them needs no building step.
    EXPECT_FALSE(visible(ui(), hidden));
  }
  EXPECT_TRUE(ui().has_class(shell_.top_bar->search_field, "topbar-search-field"));

  const NodeId banner = one(ui(), shell_.root, "offline-banner");
  EXPECT_EQ(ui().text(one(ui(), banner, "offline-title")), "You're offline");
  EXPECT_EQ(ui().text(one(ui(), banner, "offline-text")),
            "Singleplayer and LAN still work with your saved account. Servers, Store, friends and mod downloads "
            "come back when you're online.");
  EXPECT_EQ(ui().text(one(ui(), banner, "offline-retry")), "Try again");
  // The texts above are found even though the banner is closed, because closing takes away the
  // holder's height and not the nodes.
  EXPECT_EQ(ui().node_bounds(banner_holder()).height, 0) << "closed while online";
}

TEST_F(ShellAt1240, RailOrderAndTips) {
  std::vector<std::string> pages;
  for (const nav_rail::NavItem& item : shell_.rail->items()) pages.push_back(item.page);
  EXPECT_EQ(pages, (std::vector<std::string>{"home", "library", "locker", "store", "friends", "servers", "news",
                                             "clips", "customize", "settings"}));
  // The tip is not always the page id with a capital: "library" is shown as "Profiles".
  const std::vector<std::pair<std::string, std::string>> tips{
      {"home", "Home"},       {"library", "Profiles"}, {"locker", "Locker"},       {"store", "Store"},
      {"friends", "Friends"}, {"servers", "Servers"},  {"news", "News"},           {"clips", "Clips"},
      {"customize", "Customize"}, {"settings", "Settings"}};
  for (const auto& [page, tip] : tips) {
    const NodeId button = shell_.rail->item_for(page).value();
    const dori_ui::ui::Bounds item = ui().bounds_in_scene(button);
    // The item's bounds are in scene coordinates, the same as the pointer's, and 24 pixels in from
    // its top left corner puts the pointer on the button.
    dori_ui::event::handle_pointer_moved(ui(), shell_.window, std::pair{item.x + 24, item.y + 24});
    EXPECT_TRUE(visible(ui(), shell_.rail->tip())) << page;
    EXPECT_EQ(ui().text(shell_.rail->tip()), tip);
    const double tip_y = ui().node(shell_.rail->tip())->layout_y;
    // These are the bounds of the tip, not of the rail. The check below wants the tip's middle
    // level with the button's middle, within one pixel.
    const dori_ui::ui::Bounds rail = ui().bounds_in_scene(shell_.rail->tip());
    EXPECT_NEAR(rail.y + rail.height / 2, item.y + item.height / 2, 1.0) << page << " at " << tip_y;
    // A point in the middle of the window, away from the rail. The tip has to go here, or the next
    // item's visibility check would pass on a tip left over from this one.
    dori_ui::event::handle_pointer_moved(ui(), shell_.window, std::pair{600.0, 400.0});
    EXPECT_FALSE(visible(ui(), shell_.rail->tip())) << page;
  }
}

// The cases fit 1 + 0.2 * min(|distance|, 140) / 140: a distance of 70 either way gives 1.1, and
// 700 is capped at the same 1.2 as 140. The value just below 140 checks that the curve meets the
// cap without a jump.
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
  // Gives the pill time to arrive, so that the move measured later starts from rest under Home.
  world_.pulses(30);
  const NodeId pill = shell_.rail->pill();
  // Measured in scene coordinates, so that the pill and the buttons compare directly whatever
  // their parents are.
  const auto pill_top = [&] { return ui().bounds_in_scene(pill).y; };
  EXPECT_NEAR(pill_top(), ui().bounds_in_scene(shell_.rail->item_for("home").value()).y, 0.5);
  EXPECT_FALSE(shell_.backdrop->plain_mode());

  ui().fire_action(shell_.rail->item_for("servers").value());
  EXPECT_EQ(app_->state().borrow()->page, "servers");
  EXPECT_TRUE(ui().has_class(shell_.rail->item_for("servers").value(), "nav-item-active"));
  EXPECT_FALSE(ui().has_class(shell_.rail->item_for("home").value(), "nav-item-active"));
  // No pulse has run since the click, so the idle opacity must be set at once and not faded in.
  EXPECT_EQ(ui().node(shell_.rail->item_for("home").value())->opacity, 0.72);
  EXPECT_TRUE(shell_.backdrop->plain_mode()) << "every page but Home is plain";
  // Guards the front() on the next line, which is undefined on an empty list.
  ASSERT_FALSE(ui().children(shell_.content_host).empty());
  EXPECT_TRUE(ui().has_class(ui().children(shell_.content_host).front(), "page")) << "the Servers page";

  // Five items down: the pill stretches on its way and ends under Servers.
  world_.pulses(130 / 16);
  // 130 / 16 is 8 whole frames, about 128 ms, which catches the pill mid-way. Servers is sixth in
  // the rail and Home first, hence the five items; by the PillStretch cases a scale of 1.05
  // belongs to a distance of 35.
  EXPECT_GT(ui().node(pill)->scale_y, 1.05);
  world_.pulses(30);
  EXPECT_NEAR(ui().node(pill)->scale_y, 1.0, 1e-6);
  EXPECT_NEAR(pill_top(), ui().bounds_in_scene(shell_.rail->item_for("servers").value()).y, 0.5);

  // An empty page name means that no item is active. The pill keeps its place in the tree and only
  // loses its opacity, while every button goes back to the idle look.
  nav_rail::set_active(app_, ui(), "");
  world_.pulses(20);
  EXPECT_NEAR(ui().node(pill)->opacity, 0, 1e-6) << "no item: the pill fades out";
  for (const nav_rail::NavItem& item : shell_.rail->items()) EXPECT_EQ(ui().node(item.button)->opacity, 0.72);
}

TEST_F(ShellAt1240, SearchHintAndCollapse) {
  const TopBar& bar = *shell_.top_bar;
  const NodeId hint = one(ui(), bar.bar, "kbd");
  ui().windows()[shell_.window].system_focus = true;  // the window has the keyboard
  // The holder starts hidden, so it is shown before its field is given the focus.
  ui().set_visible(bar.search_holder, true);
  ui().focus(bar.search_field);
  EXPECT_FALSE(visible(ui(), hint)) << "focused";
  ui().set_input_text(bar.search_field, "s");
  // Moving the focus to a rail item is how the test leaves the field. Leaving is the moment that
  // decides whether the search collapses, and here the typed "s" keeps it open.
  ui().focus(shell_.rail->item_for("home").value());
  EXPECT_TRUE(visible(ui(), bar.search_holder)) << "text keeps it";
  EXPECT_FALSE(visible(ui(), hint));
  ui().set_input_text(bar.search_field, "");
  // The hint needs both an empty field and no focus in it: it was hidden above by the focus alone
  // and then by the text alone.
  EXPECT_TRUE(visible(ui(), hint));
  // Clearing the text did not collapse the search, because the focus was already elsewhere. The
  // field has to be entered and left once more.
  ui().focus(bar.search_field);
  ui().focus(shell_.rail->item_for("home").value());
  EXPECT_FALSE(visible(ui(), bar.search_holder)) << "left empty";
  ui().set_visible(bar.search_holder, true);
  ui().focus(bar.search_field);
  // Spaces alone count as no text, so leaving the field now collapses it just as an empty one
  // does.
  ui().set_input_text(bar.search_field, "   ");
  ui().focus(shell_.rail->item_for("home").value());
  EXPECT_FALSE(visible(ui(), bar.search_holder)) << "left blank";
}

// A desktop without a portal, zenity or kdialog: a file request tells the
// player what to install instead of doing nothing.
TEST_F(ShellAt1240, WithoutAnyFileChooserARequestSaysWhatToInstall) {
  // An empty folder as the whole PATH means that no chooser program can be found, and without a
  // session bus address there is no portal to ask. The folder is declared before the variable that
  // names it, so it outlives that use.
  const dori::testsupport::TempDir empty;
  const dori::testsupport::ScopedEnv path{"PATH", empty.path().string()};
  const dori::testsupport::ScopedEnv bus{"DBUS_SESSION_BUS_ADDRESS", std::nullopt};
  // Outside the inner block, because the callback holds it by reference and could still run during
  // the pulses below.
  int chosen = 0;
  {
    // Unset only around the request itself, so that it takes the path of a real desktop; the block
    // ends before the frames that wait for the message.
    const dori::testsupport::ScopedEnv shown{"DORI_UI_HEADLESS", std::nullopt};
    dori_ui::filechooser::show_open_dialog(ui(), dori_ui::filechooser::ChooserSpec("Choose an image"),
                                           [&](Ui&, std::string) { ++chosen; });
  }
  // The message may be shown in a popup layer or in the window's own tree, so both are searched.
  const auto told = [&] {
    for (const NodeId layer : ui().windows()[shell_.window].layers) {
      if (testing::find_text(ui(), layer, "No file chooser found")) return true;
    }
    return testing::find_text(ui(), shell_.window_root, "No file chooser found").has_value();
  };
  ASSERT_TRUE(world_.pulse_until(told));
  // Checked after the message has come, when the request has been answered: a missing chooser must
  // not call back as if a file had been picked.
  EXPECT_EQ(chosen, 0);
}

TEST_F(ShellAt1240, OfflineBannerOpensAndTryAgainChecksFor4s) {
  network(false);
  // Reaching 40 does not mean the slide is over. The 23 further frames (340 / 16 + 2) let it end
  // before the height is compared.
  ASSERT_TRUE(world_.pulse_until([&] { return ui().node_bounds(banner_holder()).height >= 40; }));
  world_.pulses(340 / 16 + 2);
  const NodeId banner = one(ui(), shell_.root, "offline-banner");
  // The open height is what the banner's content needs, but never under 40.
  EXPECT_NEAR(ui().node_bounds(banner_holder()).height, std::max(ui().compute_size(banner, 1, 1, -1), 40.0), 0.5);

  const NodeId retry = one(ui(), banner, "offline-retry");
  ui().fire_action(retry);
  EXPECT_EQ(ui().text(retry), "Checking...");
  EXPECT_TRUE(ui().node(retry)->disabled);
  // At 16 ms a frame, 243 frames make 3888 ms, just short of the 4 s. The 12 frames that follow
  // bring it to 4080 ms, just past them, so the two checks enclose the limit closely.
  world_.pulses(3900 / 16);
  EXPECT_EQ(ui().text(retry), "Checking...") << "still within 4 s";
  world_.pulses(200 / 16);
  EXPECT_EQ(ui().text(retry), "Try again");
  EXPECT_FALSE(ui().node(retry)->disabled);

  // The network is back: a re-check that wakes now (every 15 s, reached on
  // a slow machine) finds it too instead of going offline again.
  network(true);
  ASSERT_TRUE(world_.pulse_until([&] { return ui().node_bounds(banner_holder()).height == 0; }));
}

// The banner is a bar of its own under the top bar: its words lie on its
// own ground, whatever the window shows below it (the backdrop's stars
// showed through a see-through wash, right between the letters).
TEST_F(ShellAt1240, TheOfflineBannerHidesWhatLiesBelowIt) {
  // The slide must be over before the first picture: a banner still moving would differ between
  // the two pictures for a reason that has nothing to do with what lies below.
  network(false);
  ASSERT_TRUE(world_.pulse_until([&] { return ui().node_bounds(banner_holder()).height >= 40; }));
  world_.pulses(340 / 16 + 2);
  const NodeId banner = one(ui(), shell_.root, "offline-banner");
  const dori_ui::ui::Bounds b = ui().bounds_in_window(banner);
  ASSERT_GE(b.height, 40);
  // Takes only whole pixels inside the banner, since its edge pixels may blend with what is
  // beneath. With x at 10.5 and a width of 100.5 the crop starts at 12 and is 98 wide, so it ends
  // at 110, inside the banner's edge at 111.
  const auto banner_pixels = [&] {
    return dori_ui::testing::crop(dori_ui::testing::paint_surface(ui(), shell_.window)->snapshot(),
                                  static_cast<int>(std::ceil(b.x)) + 1, static_cast<int>(std::ceil(b.y)) + 1,
                                  static_cast<int>(std::floor(b.width)) - 2, static_cast<int>(std::floor(b.height)) - 2);
  };
  const dori_canvas::gfx::Image over_the_backdrop = banner_pixels();
  // A white sheet between the backdrop and the shell, under all of the banner.
  const NodeId sheet = ui().region();
  // Index 1 is right above the backdrop at 0 and pushes the shell's root up to 2, so the sheet
  // lies under the banner.
  ui().insert_child(shell_.window_root, 1, sheet);
  ui().set_style(sheet, "-fx-background-color: white;");
  // Placed and sized by hand to fill the window. The restyle then makes the inline colour count
  // before the layout and the second picture.
  ui().relocate(sheet, 0, 0);
  ui().resize(sheet, ui().windows()[shell_.window].width, ui().windows()[shell_.window].height);
  ui().restyle_subtree(sheet, false);
  ui().layout();
  EXPECT_TRUE(dori_ui::testing::same_pixels(banner_pixels(), over_the_backdrop));
}

// The requests are default-made entries, as only their number matters here; each number in
// `unread` becomes one friend.
dori_net::social::State social_state(std::size_t requests, std::vector<std::int32_t> unread) {
  dori_net::social::State state;
  state.incoming.resize(requests);
  for (const std::int32_t count : unread) {
    dori_net::social::Friend f;
    f.unread = count;
    state.friends.push_back(f);
  }
  return state;
}

TEST_F(ShellAt1240, FriendsDotCountsRequestsAndUnreadMessages) {
  struct Case {
    const char* name;
    std::optional<dori_net::social::State> state;
    bool shown;
  };
  // A negative count must not cancel anything out. One request and a friend at -1 would add up to
  // 0 and hide the dot, so that case is the one that shows negatives are taken as nothing.
  const Case cases[] = {
      {"no social state yet", std::nullopt, false},
      {"nothing waiting", social_state(0, {0, 0}), false},
      {"two requests, a friend at -1", social_state(2, {-1}), true},
      {"one request, a friend at -1", social_state(1, {-1}), true},
      {"negative counts only", social_state(0, {-3, 0}), false},
      {"unread messages", social_state(0, {0, 3}), true},
  };
  for (const Case& c : cases) {
    social(c.state);
    // This one call has to update both the rail's dot and the bell.
    nav_rail::refresh_friends_badge(app_, ui());
    EXPECT_EQ(dot("friends"), c.shown) << c.name;
    EXPECT_EQ(visible(ui(), shell_.top_bar->bell_dot), c.shown) << c.name << ": the bell follows";
    // The bell is shared between several sources, but the rail's dots are not: waiting friends
    // must leave the dot of News alone.
    EXPECT_FALSE(dot("news")) << c.name;
  }
}

TEST_F(ShellAt1240, NewsDotCountsUnreadPublishedPosts) {
  change_settings([](dori_core::settings::Settings& s) { s.news_seen_at = 100; });
  struct Case {
    const char* name;
    std::optional<dori_core::Json> feed;
    std::size_t unread;
  };
  const auto post = [](dori_core::Json published, dori_core::Json at) {
    return dori_core::Json{{"published", std::move(published)}, {"publishedAt", std::move(at)}};
  };
  // With the mark at 100 a post counts only when its time is greater and `published` is the
  // boolean true, so 101 and 300 count while 50, 100 and the string "true" do not. The largest
  // unsigned value must count as late: wrapped to a signed -1 it would look seen.
  const Case cases[] = {
      {"no feed", std::nullopt, 0},
      {"no posts list", dori_core::Json{{"posts", "none"}}, 0},
      {"seen already", dori_core::Json{{"posts", {post(true, 100)}}}, 0},
      {"newer", dori_core::Json{{"posts", {post(true, 101), post(true, 50), post(true, 300)}}}, 2},
      {"not published", dori_core::Json{{"posts", {post(false, 200), post("true", 200)}}}, 0},
      {"a time that is not an integer counts as 0", dori_core::Json{{"posts", {post(true, "200"), post(true, 200.5)}}},
       0},
      {"a time beyond 64-bit signed", dori_core::Json{{"posts", {post(true, 18446744073709551615ull)}}}, 1},
  };
  const std::filesystem::path data = world_.home.data_dir();
  for (const Case& c : cases) {
    if (c.feed) {
      app::keep_news(*app_, app::read_news(*c.feed, data));
    } else {
      // The cases share one app, so "no feed" has to clear what is kept instead of relying on a
      // fresh state.
      app_->state().borrow_mut()->news.reset();
    }
    // The dot and the bell read the count kept with the feed, no file.
    testing::OpenWatch watch({data, data / "config"});
    // The watch starts after the feed was stored, so whatever read_news opened is not held against
    // the count. From here on neither the count, the dot nor the bell may open a file.
    EXPECT_EQ(app::unread_news_count(*app_), c.unread) << c.name;
    nav_rail::refresh_news_dot(app_, ui());
    EXPECT_EQ(dot("news"), c.unread > 0) << c.name;
    EXPECT_EQ(visible(ui(), shell_.top_bar->bell_dot), c.unread > 0) << c.name << ": the bell follows";
    EXPECT_EQ(watch.opened(), std::vector<std::string>{}) << c.name;
  }
  // A mark of -1 is compared like any other number: 0 is greater, so the post is unread.
  EXPECT_EQ(app::unread_posts(dori_core::Json{{"posts", {post(true, 0)}}}, -1), 1u) << "a time of 0 after -1";
}

TEST_F(ShellAt1240, MarkingNewsSeenCountsTheKeptFeedAgain) {
  change_settings([](dori_core::settings::Settings& s) { s.news_seen_at = 100; });
  const auto post = [](std::int64_t at) { return dori_core::Json{{"published", true}, {"publishedAt", at}}; };
  app::keep_news(*app_, app::read_news(dori_core::Json{{"posts", {post(101), post(200), post(300)}}},
                                       world_.home.data_dir()));
  struct Step {
    std::int64_t seen;
    std::size_t unread;
  };
  // The steps build on one another. The first has no mark to set and checks the starting count of
  // 3; 200 leaves only the post at 300; 150 comes after 200 and must still give 1, where a mark
  // moved back would give 2.
  const Step steps[] = {{0, 3}, {200, 1}, {150, 1}, {300, 0}};  // the mark never goes back
  for (const Step& s : steps) {
    if (s.seen > 0) app::mark_news_seen(*app_, s.seen);
    nav_rail::refresh_news_dot(app_, ui());
    EXPECT_EQ(app::unread_news_count(*app_), s.unread) << s.seen;
    EXPECT_EQ(dot("news"), s.unread > 0) << s.seen;
  }
  // Marking must also cope with a feed that is gone, and must not bring a count back.
  app_->state().borrow_mut()->news.reset();
  app::mark_news_seen(*app_, 400);
  EXPECT_EQ(app::unread_news_count(*app_), 0u) << "no feed";
}

TEST_F(ShellAt1240, BellDotShowsUpdatesAndHidesWhenNothingIsUnread) {
  change_settings([](dori_core::settings::Settings& s) { s.news_seen_at = 100; });
  app::keep_news(*app_, app::read_news(dori_core::Json{{"posts", {{{"published", true}, {"publishedAt", 100}}}}},
                                       world_.home.data_dir()));
  refresh_bell(app_, ui());
  EXPECT_FALSE(visible(ui(), shell_.top_bar->bell_dot)) << "the newest post is the one seen";
  // An empty Release is enough, since the bell looks at whether one is there and not at what it
  // holds.
  app_->state().borrow_mut()->update_ready = dori_system::update_service::Release{};
  refresh_bell(app_, ui());
  EXPECT_TRUE(visible(ui(), shell_.top_bar->bell_dot)) << "an update is ready";
  app_->state().borrow_mut()->update_ready.reset();
  app_->state().borrow_mut()->downloading = true;
  // The state does not tell the bell about its changes, so each change in this test needs a
  // refresh before the dot is read.
  refresh_bell(app_, ui());
  EXPECT_TRUE(visible(ui(), shell_.top_bar->bell_dot)) << "an update is downloading";
  app_->state().borrow_mut()->downloading = false;
  refresh_bell(app_, ui());
  EXPECT_FALSE(visible(ui(), shell_.top_bar->bell_dot));
}

TEST_F(ShellAt1240, BellDotShowsUnreadReportAnswers) {
  struct Case {
    const char* name;
    std::vector<dori_core::Json> answers;
    bool dot;
  };
  // Only the boolean true counts. A missing key, the string "true", the number 1 and an answer
  // that is no object at all are taken as read, and none of them may break the refresh.
  const Case cases[] = {
      {"no answers", {}, false},
      {"all read", {{{"unread", false}}, {{"id", "r1"}}}, false},
      {"unread not a boolean", {{{"unread", "true"}}, {{"unread", 1}}, dori_core::Json("unread")}, false},
      {"one unread", {{{"unread", false}}, {{"unread", true}}}, true},
  };
  for (const Case& c : cases) {
    screens::report_questions::set_threads(c.answers);
    refresh_bell(app_, ui());
    EXPECT_EQ(visible(ui(), shell_.top_bar->bell_dot), c.dot) << c.name;
  }
  // The answers are set through a free function, outside the fixture, so they are emptied here to
  // keep them from lighting the bell in a later test.
  screens::report_questions::set_threads({});
}

TEST_F(ShellAt1240, AccountButtonShowsTheHeadOrTheUserIcon) {
  const auto picture = [&] {
    const std::vector<NodeId> children = ui().children(shell_.account_slot);
    // Exactly one child: a refresh has to replace the picture, not add another beside it.
    EXPECT_EQ(children.size(), 1u);
    return children.empty() ? NodeId{} : children.front();
  };
  const NodeId signed_out = picture();
  EXPECT_TRUE(ui().has_class(signed_out, "on-accent-icon"));
  EXPECT_EQ(style_of(ui(), signed_out), "-fx-background-color: -dori-accent;");

  dori_net::auth::session::MinecraftSession session;
  session.uuid = "0123456789abcdef0123456789abcdef";
  session.username = "Steve";
  app_->state().borrow_mut()->account = session;
  // Changing the account in the state does not redraw the button; this call does.
  app_->refresh_account_button(ui());
  const NodeId head = picture();
  EXPECT_FALSE(ui().has_class(head, "on-accent-icon"));
  // Being taken out of the slot is not enough. The node itself must be gone, or each sign-in and
  // sign-out would leave one behind.
  EXPECT_FALSE(ui().live(signed_out)) << "the old picture is destroyed";

  app_->state().borrow_mut()->account.reset();
  app_->refresh_account_button(ui());
  EXPECT_TRUE(ui().has_class(picture(), "on-accent-icon"));
  EXPECT_FALSE(ui().live(head));
}

TEST_F(ShellAt1240, BackdropFollowsTheSettingsAndTheThemeFollowsTheBackdrop) {
  const std::filesystem::path picture = world_.home.data_dir() / "backgrounds" / "home.png";
  struct Case {
    const char* name;
    bool picked;
    std::string backdrop;
    bool picture_file;
    double darkness;
    std::string scene;
    bool shows_picture;
    double shown_darkness;
  };
  // Until a backdrop is picked the stored name is ignored and "sunset" is shown. "custom" also
  // keeps "sunset" as the scene and adds a picture only if the file exists. The darkness is held
  // between 0.15 and 0.85, so 0.05 becomes 0.15 and 0.95 becomes 0.85.
  const Case cases[] = {
      {"never picked", false, "aurora", false, 0.5, "sunset", false, 0.5},
      {"picked", true, "aurora", false, 0.3, "aurora", false, 0.3},
      {"own picture", true, "custom", true, 0.7, "sunset", true, 0.7},
      {"own picture missing", true, "custom", false, 0.4, "sunset", false, 0.4},
      {"too light", true, "aurora", false, 0.05, "aurora", false, 0.15},
      {"too dark", true, "aurora", false, 0.95, "aurora", false, 0.85},
  };
  for (const Case& c : cases) {
    // Each case starts without the file, so the picture of an earlier case cannot make "own
    // picture missing" pass wrongly. Removing a file that is not there is no error.
    std::filesystem::remove(picture);
    if (c.picture_file) dori::testsupport::write_file(picture, "not read here");
    change_settings([&](dori_core::settings::Settings& s) {
      s.backdrop_picked = c.picked;
      s.backdrop = c.backdrop;
      s.glass_darkness = c.darkness;
    });
    apply_backdrop(app_, ui());
    const dori_ui::glass::backdrop::Backdrop& shown = *shell_.backdrop;
    EXPECT_EQ(shown.scene(), c.scene) << c.name;
    // Only asks whether a picture is awaited, which is why the file's content need not be an
    // image.
    EXPECT_EQ(shown.pending_picture().has_value(), c.shows_picture) << c.name;
    EXPECT_DOUBLE_EQ(shown.shade(), c.shown_darkness) << c.name;
    // The theme takes its panel colours from the backdrop's tint.
    app::apply_theme(*app_, ui());
    const dori_ui::glass::backdrop::Tint tint = shown.tint();
    // The darkness goes in as stored, not as the backdrop has limited it; the tint is the one of
    // the backdrop shown now, so apply_backdrop has to run first.
    const std::string variables =
        app::theme_variables(app_->theme(), c.darkness, shown.plain_mode(), {tint.r, tint.g, tint.b});
    // A search that may match only at position 0 tests for a prefix: the root's style has to begin
    // with the variables and may go on with more.
    EXPECT_EQ(style_of(ui(), shell_.window_root).rfind(variables, 0), 0u) << c.name;
  }
}

// Each node under `root` (children and clips, in order) with its style.
std::vector<std::pair<NodeId, std::shared_ptr<const dori_ui::style::Style>>> styles_below(const Ui& ui, NodeId root) {
  // Keeps shared pointers and not bare ones, so a style stays alive while it is listed and its
  // address cannot be reused by a new one between two walks.
  std::vector<std::pair<NodeId, std::shared_ptr<const dori_ui::style::Style>>> out;
  std::vector<NodeId> stack{root};
  while (!stack.empty()) {
    const NodeId id = stack.back();
    stack.pop_back();
    const dori_ui::node::Node* n = ui.node(id);
    if (!n) continue;
    out.emplace_back(id, n->computed);
    // Children are pushed in reverse so that the stack gives them back in order. The clip is
    // pushed last and is therefore visited before them.
    stack.insert(stack.end(), n->children.rbegin(), n->children.rend());
    if (n->clip) stack.push_back(*n->clip);
  }
  return out;
}

// Pages but Home turn plain mode on, and the theme's variables change on the
// window's root: the nodes that read none of them keep their styles, and
// every node must end as a whole restyle leaves it.
TEST_F(ShellAt1240, TheThemesVariablesRestyleTheWindowAsAWholeRestyleWould) {
  // Home alternates with other pages, so plain mode switches at each step and the variables really
  // change in both directions.
  for (const char* page : {"settings", "home", "friends", "home"}) {
    const std::string variables = style_of(ui(), shell_.window_root);
    const auto before = styles_below(ui(), shell_.window_root);
    app_->navigate(ui(), page);
    world_.pulses(40);
    EXPECT_NE(style_of(ui(), shell_.window_root), variables) << page;
    const auto walked = styles_below(ui(), shell_.window_root);
    std::size_t kept = 0;
    for (const auto& b : before) {
      // Compares the node and the pointer, so a node counts as kept only if it still holds the
      // very same style object, not merely an equal one.
      kept += std::any_of(walked.begin(), walked.end(), [&](const auto& w) { return w == b; });
    }
    EXPECT_GT(kept, 0u) << page;
    std::printf("%s: %zu of %zu kept\n", page, kept, before.size());
    // Restyles the same tree again to get the reference. No pulse runs between the two walks, so
    // entry i is the same node in both lists.
    ui().restyle_subtree(shell_.window_root, true);
    const auto whole = styles_below(ui(), shell_.window_root);
    ASSERT_EQ(walked.size(), whole.size()) << page;
    for (std::size_t i = 0; i < whole.size(); ++i) {
      const dori_ui::node::Node* n = ui().node(whole[i].first);
      // Compared by content this time, as the whole restyle may have made new objects with equal
      // values.
      EXPECT_EQ(dori_ui::testing::difference(*walked[i].second, *whole[i].second), "")
          << page << ": " << n->type_name << " " << (n->classes.empty() ? "" : n->classes.front());
    }
  }
}

TEST_F(ShellAt1240, EmptyOrUnknownPageClearsTheRail) {
  // Names must match exactly: "Home" with a capital and "home " with a space are as unknown to the
  // rail as "coins".
  for (const std::string_view page : {"", "coins", "account", "Home", "home "}) {
    nav_rail::set_active(app_, ui(), "home");
    // Fills the home slot and sets its flag by hand, so that the clearing checked below has
    // something to clear.
    ui().replace_children(shell_.top_bar->home_slot, {ui().region()});
    shell_.top_bar->home_slot_flag = true;
    world_.pulses(30);
    EXPECT_EQ(ui().children(shell_.top_bar->home_slot).size(), 1u) << "Home keeps its slot";

    nav_rail::set_active(app_, ui(), page);
    world_.pulses(20);
    // The name is kept as given even when no rail item carries it.
    EXPECT_EQ(app_->state().borrow()->page, page);
    EXPECT_EQ(shell_.rail->active(), page);
    for (const nav_rail::NavItem& item : shell_.rail->items()) {
      EXPECT_FALSE(ui().has_class(item.button, "nav-item-active")) << page << ": " << item.page;
      EXPECT_EQ(ui().node(item.button)->opacity, nav_rail::kIdleOpacity) << page << ": " << item.page;
    }
    EXPECT_NEAR(ui().node(shell_.rail->pill())->opacity, 0, 1e-6) << page;
    EXPECT_TRUE(ui().children(shell_.top_bar->home_slot).empty()) << page;
    EXPECT_FALSE(shell_.top_bar->home_slot_flag) << page;
    EXPECT_TRUE(shell_.backdrop->plain_mode()) << page;
  }
}

TEST_F(ShellAt1240, BackButtonSlotFollowsThePage) {
  const TopBar& bar = *shell_.top_bar;
  const NodeId back = ui().button("Back");
  // Setting the header does three things at once: it puts the button in the slot, shows the slot
  // and gives the bar a padding of its own.
  app::set_page_header(ui(), back);
  EXPECT_EQ(ui().children(bar.left_slot), std::vector<NodeId>{back});
  EXPECT_TRUE(visible(ui(), bar.left_slot));
  EXPECT_EQ(style_of(ui(), bar.bar), "-fx-padding: 12 12 0 32;");

  // New content without a header undoes all three. The inline padding is removed entirely, so the
  // style sheet's value applies again.
  app_->set_content(ui(), ui().region());
  EXPECT_TRUE(ui().children(bar.left_slot).empty()) << "a page without a back button";
  EXPECT_FALSE(visible(ui(), bar.left_slot));
  EXPECT_EQ(style_of(ui(), bar.bar), "");
}

// Both changes come before any frame runs. Whatever opens the banner must go by the state at the
// time it runs, not by the first change.
TEST_F(ShellAt1240, OfflineAndBackBeforeTheFirstTaskKeepsTheBannerShut) {
  network(false);
  network(true);
  world_.pulses(400 / 16);
  EXPECT_EQ(ui().node_bounds(banner_holder()).height, 0);
}

// Back online while the banner is still sliding open: the closing slide
// wins, and the opening one's last frames do not open it again.
TEST_F(ShellAt1240, BackOnlineWhileTheBannerOpensClosesItForGood) {
  network(false);
  EXPECT_FALSE(checked_up()) << "a re-check that wakes while the network is down";
  // Waits only for the first bit of height, so that the network comes back in the middle of the
  // opening slide and not after it.
  ASSERT_TRUE(world_.pulse_until([&] { return ui().node_bounds(banner_holder()).height > 0; }));
  network(true);
  ASSERT_TRUE(world_.pulse_until([&] { return ui().node_bounds(banner_holder()).height == 0; }));
  EXPECT_TRUE(checked_up()) << "a re-check that wakes once it is back";
  // Lets real time pass beyond the slide's length as well; the frames after it then give a late
  // step of the opening slide its chance to show.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  world_.pulses(3);
  EXPECT_EQ(ui().node_bounds(banner_holder()).height, 0);
}

TEST_F(ShellAt1240, TryAgainWithTheNetworkBackClosesTheBannerAndShowsThePageAgain) {
  nav_rail::set_active(app_, ui(), "home");
  app_->navigate(ui(), "servers");
  // Kept to compare with later: a page built again is a new node with another id, even though it
  // is still "servers".
  const NodeId page = ui().children(shell_.content_host).back();
  network(false);
  ASSERT_TRUE(world_.pulse_until([&] { return ui().node_bounds(banner_holder()).height >= 40; }));

  // Only the probes answer again, and the change of network is not announced, so the banner can
  // close only because a check finds it out.
  probes(true);
  const NodeId retry = one(ui(), shell_.root, "offline-retry");
  ui().fire_action(retry);
  EXPECT_EQ(ui().text(retry), "Checking...");
  ASSERT_TRUE(world_.pulse_until([&] { return ui().node_bounds(banner_holder()).height == 0; }));
  ASSERT_TRUE(world_.pulse_until([&] { return ui().children(shell_.content_host).back() != page; }))
      << "the page shown while offline is built again";
  EXPECT_EQ(app_->state().borrow()->page, "servers");
}

// The limit itself counts as soon. The session ends at 1'000'000, so at 970'000 exactly 30'000 ms
// are left and the answer is true, while one millisecond earlier it is false. The time is passed
// in, so no clock or fixture is needed.
TEST(SessionExpiry, ThirtySecondsAheadOrPast) {
  dori_net::auth::session::MinecraftSession session;
  session.access_token_expires_at_epoch_millis = 1'000'000;
  struct Case {
    std::int64_t now;
    bool soon;
  };
  for (const Case& c : {Case{969'999, false}, Case{970'000, true}, Case{999'999, true}, Case{1'000'000, true},
                        Case{2'000'000, true}}) {
    EXPECT_EQ(app::session_expires_soon(session, c.now), c.soon) << c.now;
  }
}

}  // namespace
}  // namespace dori_launcher::shell
