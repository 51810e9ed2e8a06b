// The top bar's search in the shell built in a temporary data folder:
// Ctrl+K focuses it, the popup fills from the data read off the UI thread,
// and choosing a row opens its page or selects its Play target.

#include <gtest/gtest.h>

#include <string>

#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/launcher/app/play_target.hpp"
#include "dori/launcher/app/root_input.hpp"
#include "dori/launcher/screens/store/item_pages.hpp"
#include "dori/launcher/shell/home_search.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/testsupport/raw_server.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/event/keyboard.hpp"
#include "start/start_fixture.hpp"

namespace dori_launcher::shell {
namespace {

namespace key = dori_ui::event::key;
using app::AppPtr;
using dori_ui::ui::Ui;
using testing::StartWorld;

class SearchInShell : public ::testing::Test {
 protected:
  SearchInShell() {
    const auto data = world_.home.data_dir();
    dori_core::instance::Instance profile;
    profile.id = "p1";
    profile.name = "Survival";
    profile.mc_version = "1.21.4";
    EXPECT_TRUE(dori_core::instance::Instance::save(data, profile));
    dori::testsupport::write_file(data / "config/quick_launch.json",
                                  R"([{"instanceId":"p1","serverAddress":"PLAY.localhost"}])");
    dori::testsupport::write_file(data / "config/servers.json",
                                  R"([{"id":"a","name":"Hub","host":"play.localhost","port":25565},
                                      {"id":"b","name":"Other","host":"other.localhost","port":25565}])");
    app_ = world_.build_shell();
    app_->set_play_data(app::read_play_data(app_->env()));
    shell_ = app_->shell_handles();
    app::install_text_focus(ui(), shell_.window, shell_.window_root);
    app::install_search_shortcut(ui(), shell_.window);
    ui().windows()[shell_.window].system_focus = true;
  }

  Ui& ui() { return world_.ui; }
  NodeId field() const { return shell_.top_bar->search_field; }
  void press(dori_ui::event::Key k, dori_ui::event::Modifiers m = {}) {
    dori_ui::event::handle_key_event(ui(), shell_.window, k, true, m);
  }
  std::size_t rows() {
    const auto nodes = home_search::popup_nodes(ui(), field());
    return nodes ? home_search::result_count(ui(), field()) : 0;
  }
  // Ctrl+K, then the rows once the data read off the UI thread has come:
  // the four entries of the data, the pages and this many store items.
  void open_search(std::size_t store_items = 0) {
    dori_ui::event::Modifiers ctrl;
    ctrl.command = true;
    press(key::letter('k'), ctrl);
    dori_ui::event::handle_key_event(ui(), shell_.window, key::letter('k'), false, {});
    ASSERT_TRUE(world_.pulse_until([&] { return rows() == 4 + home_search::PAGES.size() + store_items; })) << rows();
  }
  std::string page() { return app_->state().borrow()->page; }

  StartWorld world_;
  AppPtr app_;
  Shell shell_;
};

TEST_F(SearchInShell, CtrlKShowsTheRestyledFieldAndThePopup) {
  EXPECT_FALSE(ui().node(shell_.top_bar->search_holder)->visible);
  open_search();
  EXPECT_TRUE(ui().node(shell_.top_bar->search_holder)->visible);
  EXPECT_TRUE(ui().has_class(field(), "topbar-search-field"));
  EXPECT_TRUE(ui().has_class(field(), "text-field"));
  EXPECT_EQ(ui().node(field())->pref_width, 360);
  EXPECT_EQ(ui().node(field())->min_width, 160);
  EXPECT_TRUE(app::typing_in_field(ui(), shell_.window)) << "the letters typed next are the search's";
}

// A dialog over the window takes the keys: Ctrl+K opens nothing beneath it
// (typed letters would go nowhere), and works again once it is closed.
TEST_F(SearchInShell, CtrlKUnderADialogOpensNothingUntilItCloses) {
  app_->show_message(ui(), "Fabric API", "Couldn't install Fabric API.");
  ASSERT_TRUE(world_.pulse_until([&] { return dori_ui::event::key_layer(ui(), shell_.window).has_value(); }));
  dori_ui::event::Modifiers ctrl;
  ctrl.command = true;
  press(key::letter('k'), ctrl);
  world_.pulses(3);
  EXPECT_FALSE(ui().node(shell_.top_bar->search_holder)->visible);
  EXPECT_EQ(rows(), 0u);
  press(key::kEscape);
  ASSERT_TRUE(world_.pulse_until([&] { return !dori_ui::event::key_layer(ui(), shell_.window); }));
  open_search();
}

// The popup's list is as high as all its results, mostly outside the
// popup: with no effect on it, a caret blink in the field repaints no
// filtered layer the list's height.
TEST_F(SearchInShell, ThePopupsListDrawsThroughNoEffect) {
  open_search();
  const auto nodes = home_search::popup_nodes(ui(), field());
  ASSERT_TRUE(nodes);
  ui().layout();
  EXPECT_FALSE(ui().node(nodes->second)->computed->effect);
  EXPECT_FALSE(ui().node(nodes->first)->computed->effect);
}

TEST_F(SearchInShell, EnterOpensThePageOrSelectsThePlayTarget) {
  const struct {
    const char* typed;
    const char* page;
    bool selects;
  } cases[] = {
      {"servers", "servers", false},  // the Servers page comes first
      {"hub", "home", true},          // its address is a recent start's, in other letter case
      {"other", "servers", false},    // no Play target joins it
  };
  for (const auto& c : cases) {
    // The profile's plain entry is the target before each choice.
    app_->state().borrow_mut()->target_index = 1;
    app_->state().borrow_mut()->reselect_by_index = true;
    ASSERT_EQ(app_->sync_play_target()->server, std::nullopt);
    open_search();
    dori_ui::event::handle_typed_text(ui(), shell_.window, c.typed);
    press(key::kEnter);
    EXPECT_EQ(page(), c.page) << c.typed;
    const auto target = app_->state().borrow()->selected_target;
    ASSERT_TRUE(target) << c.typed;
    EXPECT_EQ(target->server, c.selects ? std::optional<std::string>("PLAY.localhost") : std::nullopt) << c.typed;
    EXPECT_EQ(ui().text(field()), "") << c.typed;
    EXPECT_EQ(rows(), 0u) << c.typed;
    ui().focus(shell_.top_bar->bell);  // the user leaves the field
    world_.pulses(2);
  }
}

// A store item of the catalogue is found by its name and Enter opens its
// store page; one out of the store is not offered.
TEST_F(SearchInShell, AStoreItemIsFoundByItsNameAndEnterOpensItsPage) {
  const auto item = [](const char* id, const char* type, const char* name, bool in_store) {
    return dori_core::Json{{"id", id}, {"type", type}, {"name", name}, {"inStore", in_store}};
  };
  dori_core::data::catalog::install(
      app_->env(), dori_core::Json{{"items",
                                    {item("shield_birch", "shield", "Birch Shield", true),
                                     item("shield_elm", "shield", "Elm Shield", false),
                                     item("wings_mothwing", "wings", "Mothwing", true)}}});
  screens::store::item_pages::last_shown().reset();
  open_search(2);
  dori_ui::event::handle_typed_text(ui(), shell_.window, "mothwing");
  ASSERT_TRUE(world_.pulse_until([&] { return rows() == 1; })) << rows();
  ui().set_text(field(), "elm shield");
  EXPECT_EQ(rows(), 0u) << "not in the store";
  ui().set_text(field(), "birch");
  ASSERT_EQ(rows(), 1u);
  // On the wishlist: the page reads the list off the UI thread, the Store
  // never opened.
  dori::testsupport::write_file(world_.home.data_dir() / "config/wishlist.json", R"(["shield_birch"])");
  press(key::kEnter);
  EXPECT_EQ(screens::store::item_pages::last_shown(), (screens::store::item_pages::Shown{"shield", "birch"}));
  EXPECT_EQ(ui().text(field()), "");
  EXPECT_TRUE(world_.pulse_until(
      [&] { return testing::find_text(ui(), shell_.content_host, "On your wishlist").has_value(); }));
}

// Escape closes the search and empties it: the next page finds no old text.
TEST_F(SearchInShell, EscapeClosesAndEmptiesTheField) {
  open_search();
  dori_ui::event::handle_typed_text(ui(), shell_.window, "hub");
  ASSERT_TRUE(world_.pulse_until([&] { return rows() > 0; }));
  press(key::kEscape);
  world_.pulses(2);
  EXPECT_EQ(ui().text(field()), "");
  EXPECT_EQ(rows(), 0u);
}

// Every keystroke rebuilds the rows and their favicons: 100 saved servers
// on a loopback port that accepts and never answers, ten refreshes of the
// popup, and the pings in flight are shared instead of started again.
TEST_F(SearchInShell, TenRefreshesOverAHundredServersStartAtMostAHundredPings) {
  dori::testsupport::RawServer silent([](dori::testsupport::RawServer::Session& s) { s.stay_silent(); });
  std::string list = "[";
  for (int i = 0; i < 100; ++i) {
    list += std::string(i > 0 ? "," : "") + R"({"id":"s)" + std::to_string(i) + R"(","name":"Server )" +
            std::to_string(i) + R"(","host":"127.0.0.1","port":)" + std::to_string(silent.port()) + "}";
  }
  dori::testsupport::write_file(world_.home.data_dir() / "config/servers.json", list + "]");
  app_->set_play_data(app::read_play_data(app_->env()));

  const std::uint64_t first = widgets::completions::last_id();
  dori_ui::event::Modifiers ctrl;
  ctrl.command = true;
  press(key::letter('k'), ctrl);  // the first refresh
  dori_ui::event::handle_key_event(ui(), shell_.window, key::letter('k'), false, {});
  ASSERT_TRUE(world_.pulse_until([&] { return rows() >= 100; })) << rows();
  for (const char* typed : {"s", "e", "r", "v", "e", "r"}) dori_ui::event::handle_typed_text(ui(), shell_.window, typed);
  for (int i = 0; i < 3; ++i) press(key::kDown);
  EXPECT_GE(rows(), 100u);
  // Each ping is a background task until its server answers, which this
  // one never does.
  EXPECT_LE(widgets::completions::waiting_after(first), 100u);
  ASSERT_TRUE(world_.pulse_until([&] { return silent.accepted() >= 1; }));
  world_.pulses(10);
  EXPECT_LE(silent.accepted(), 100);
  EXPECT_EQ(silent.accepted(), 1) << "the servers share one address: one ping in flight for all their rows";
}

}  // namespace
}  // namespace dori_launcher::shell
