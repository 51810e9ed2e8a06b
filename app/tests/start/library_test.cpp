// The Profiles page in the started shell over a real data folder, with the
// catalogue and the scan of other launchers answering from the test: the
// rules behind the cards (order, columns, ages, counts), the page with six
// cards (described and pictured; DORI_UPDATE_GOLDEN=1 writes both anew), the
// filter as the player types, the modpack search and the imports panel.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/clock.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/settings/servers.hpp"
#include "dori/launcher/screens/library/imports.hpp"
#include "dori/launcher/screens/library/modpacks.hpp"
#include "dori/launcher/screens/library/page.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/testsupport/stepping_clock.hpp"
#include "paint/paint_fixture.hpp"
#include "start/catalogue_replies.hpp"
#include "start/describe_fixture.hpp"
#include "start/shell_fixture.hpp"
#include "ui_fixture.hpp"

namespace dori_launcher::screens::library {
namespace {

using dori::testsupport::RecordedRequest;
using dori::testsupport::Reply;
using dori_core::data::client_import::Source;
using dori_core::instance::Instance;
using dori_core::settings::QuickLaunch;

constexpr std::int64_t kMinute = 60'000;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 24 * kHour;

Instance profile(const std::string& id, const std::string& name, const std::string& version, std::int64_t created) {
  Instance p;
  p.id = id;
  p.name = name;
  p.mc_version = version;
  p.created_at_epoch_millis = created;
  return p;
}

QuickLaunch launch(const std::string& id, std::int64_t at, const char* server = nullptr) {
  QuickLaunch q;
  q.instance_id = id;
  if (server) q.server_address = server;
  q.last_launched_epoch_millis = at;
  return q;
}

std::vector<std::string> names(const std::vector<Instance>& profiles) {
  std::vector<std::string> out;
  for (const Instance& p : profiles) out.push_back(p.name.value_or(""));
  return out;
}

std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(dori::clock::wall_now().time_since_epoch()).count();
}

TEST(LibraryRules, OrderByLastLaunchThenCreation) {
  const std::vector<Instance> all = {profile("a", "Old launch", "1.21.1", 500), profile("b", "Never new", "1.21.1", 900),
                                     profile("c", "Recent", "1.21.1", 100), profile("d", "Never old", "1.21.1", 200),
                                     profile("e", "Two records", "1.21.1", 50), profile("f", "Tie", "1.21.1", 200)};
  // The file keeps six launches: "a"'s is older than all of them and gone.
  const std::vector<QuickLaunch> launches = {launch("c", 9000), launch("e", 3000, "play.example.net"),
                                             launch("e", 8000), launch("x", 7000), launch("y", 6000),
                                             launch("z", 5000)};
  EXPECT_EQ(names(order_profiles(all, launches)),
            (std::vector<std::string>{"Recent", "Two records", "Never new", "Old launch", "Never old", "Tie"}))
      << "a launch older than the six kept counts as none; equal keys keep the loaded order";
  EXPECT_EQ(last_launch(all[4], launches), 8000) << "the later of a profile's two records";
  EXPECT_EQ(last_launch(all[0], launches), std::nullopt);
  Instance no_id;
  EXPECT_EQ(last_launch(no_id, {launch("", 4)}), 4) << "no id compares as the empty text";
}

TEST(LibraryRules, ColumnsFollowTheGridWidth) {
  const std::pair<double, int> cases[] = {{0, 2}, {500, 2}, {795, 2}, {796, 3}, {900, 3}, {1200, 4}, {2000, 4}};
  for (const auto& [width, columns] : cases) EXPECT_EQ(column_count(width), columns) << width;
}

TEST(LibraryRules, PlayedAgo) {
  const struct {
    std::int64_t ago;
    const char* text;
  } cases[] = {{-5000, "just now"},          {90'000, "just now"},         {2 * kMinute, "2 min ago"},
               {59 * kMinute, "59 min ago"}, {23 * kHour + 59 * kMinute, "23h ago"},
               {24 * kHour, "yesterday"},    {47 * kHour, "yesterday"},    {48 * kHour, "2 days ago"},
               {7 * kDay, "1 week ago"},     {13 * kDay, "1 week ago"},    {14 * kDay, "2 weeks ago"},
               {29 * kDay, "4 weeks ago"},   {30 * kDay, "1 month ago"},   {59 * kDay, "1 month ago"},
               {60 * kDay, "2 months ago"},  {400 * kDay, "13 months ago"}};
  const std::int64_t now = 1'800'000'000'000;
  for (const auto& c : cases) EXPECT_EQ(played_ago(now - c.ago, now), c.text) << c.ago;
}

TEST(LibraryRules, CardTexts) {
  Instance p = profile("a", "\u00c9t\u00e9 PACK", "1.21.4", 0);
  EXPECT_EQ(search_key(p), "\u00e9t\u00e9 pack 1.21.4");
  EXPECT_EQ(meta_text(p, 1), "1.21.4 \u00b7 1 mod");
  EXPECT_EQ(meta_text(p, 0), "1.21.4 \u00b7 0 mods");
  EXPECT_EQ(meta_text(Instance{}, 3), " \u00b7 3 mods");
  const std::pair<std::int64_t, const char*> downloads[] = {
      {999, "999"}, {1000, "1k"}, {1500, "1k"}, {12999, "12k"}, {1000000, "1.0M"}, {1250000, "1.3M"}, {2000000, "2.0M"}};
  for (const auto& [n, text] : downloads) EXPECT_EQ(downloads_text(n), text) << n;
}

TEST(LibraryRules, SourcesGroupByLauncher) {
  Source a;
  a.label = "Prism / MultiMC";
  Source b;
  b.label = "Lunar Client";
  const auto groups = group_sources({a, b, a});
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0], (std::pair<std::string, std::size_t>{"Prism / MultiMC", 2}));
  EXPECT_EQ(groups[1], (std::pair<std::string, std::size_t>{"Lunar Client", 1}));
  EXPECT_EQ(setups_text(1), "1 setup found");
  EXPECT_EQ(setups_text(2), "2 setups found");
}

// The shell with the Profiles page one navigation away; the scan answers
// with the sources the test sets.
class Library : public ::testing::Test {
 protected:
  Library() {
    saved_seam_ = import_seam();
    import_seam().scan = [this](const dori_core::Env&) { return sources_; };
    last_query().clear();
    w_.world.server.route("GET", "/v2/search", [](const RecordedRequest& r) {
      const auto p = testing::params_of(r.query);
      if (p.at("query") == "nothing") return Reply::json(testing::hits_json({}));
      std::vector<std::string> hits;
      const long long counts[] = {48'200'000, 1'250'000, 999, 12'999, 1000, 640};
      const char* titles[] = {"Fabulously Optimized", "Cobblemon Official", "Tiny Pack", "Create Plus", "Skyblock",
                              "Quiet Nights"};
      for (int i = 0; i < 6; ++i) {
        hits.push_back(testing::hit_json("pack" + std::to_string(i), "pack-" + std::to_string(i), titles[i], "Maker",
                                         counts[i], "modpack"));
      }
      return Reply::json(testing::hits_json(hits));
    });
  }
  ~Library() override {
    import_seam() = saved_seam_;
    last_query().clear();
  }

  dori_ui::ui::Ui& ui() { return w_.ui(); }
  void open() {
    w_.app->navigate(ui(), "library");
    settle();
  }
  void settle() {
    ASSERT_TRUE(w_.world.pulse_until([&] { return !w_.app->state().borrow()->leaving_page; }));
    ASSERT_TRUE(w_.settle_motion());
  }
  // The six profiles of the pictured page, launched and made at set times.
  void six_profiles() {
    const std::int64_t now = now_ms();
    const struct {
      const char* id;
      const char* name;
      const char* version;
      std::int64_t created_ago;
      std::vector<std::string> mods;
    } made[] = {{"survival", "Survival", "1.21.4", 30 * kDay, {"sodium.jar", "iris.jar", "dado-divovu-1.0.jar"}},
                {"skyblock", "Skyblock Island", "1.21.1", 20 * kDay, {"a.jar"}},
                {"pvp", "PvP Practice", "1.8.9", 10 * kDay, {}},
                {"create", "Create Adventures", "1.21.1", 8 * kDay,
                 {"create.jar", "fabric-api-0.92.jar", "dado-divovu-1.2.jar", "one.jar"}},
                {"new", "Brand New World", "1.21.10", 1 * kDay, {}},
                {"old", "Old Friends", "1.9.4", 60 * kDay, {"x.jar", "y.jar", "z.jar"}}};
    for (const auto& m : made) w_.add_profile(profile(m.id, m.name, m.version, now - m.created_ago), m.mods);
    ASSERT_TRUE(QuickLaunch::save(w_.data_dir(), {launch("survival", now - 90'000), launch("pvp", now - 2 * kDay),
                                                  launch("skyblock", now - 5 * kHour),
                                                  launch("pvp", now - 3 * kDay, "mc.hypixel.net")}));
  }
  std::vector<std::string> texts_of(const std::string& selector) {
    std::vector<std::string> out;
    for (const auto n : ui().lookup_all(w_.handles.content_host, selector)) out.push_back(ui().text(n));
    return out;
  }
  // The texts of the `inner` nodes inside each `outer` node, in tree order.
  std::vector<std::string> texts_in(const std::string& outer, const std::string& inner) {
    std::vector<std::string> out;
    for (const auto o : ui().lookup_all(w_.handles.content_host, outer)) {
      for (const auto n : ui().lookup_all(o, inner)) out.push_back(ui().text(n));
    }
    return out;
  }
  // The names on the cards shown in the grid, in grid order.
  std::vector<std::string> shown_cards() {
    std::vector<std::string> out;
    const auto grids = ui().lookup_all(w_.handles.content_host, ".profile-grid");
    if (grids.empty()) return out;
    for (const auto card : ui().children(grids.front())) {
      if (!ui().node(card)->visible) continue;
      const auto found = ui().lookup_all(card, ".profile-card-name");
      out.push_back(found.empty() ? std::string() : ui().text(found.front()));
    }
    return out;
  }
  dori_ui::node::NodeId search_field() {
    const auto fields = ui().lookup_all(w_.handles.content_host, ".topbar-search-field");
    EXPECT_FALSE(fields.empty());
    return fields.empty() ? dori_ui::node::NodeId{} : fields.front();
  }

  testing::BuiltShell w_;
  std::vector<Source> sources_;
  ImportSeam saved_seam_;
};

TEST_F(Library, SixCardsLastPlayedFirst) {
  six_profiles();
  Source prism;
  prism.label = "Prism / MultiMC";
  prism.name = "Fabric 1.21.1";
  Source prism_two = prism;
  prism_two.name = "Vanilla";
  Source lunar;
  lunar.label = "Lunar Client";
  sources_ = {prism, lunar, prism_two};
  open();
  EXPECT_EQ(w_.app->state().borrow()->page, "library");
  EXPECT_EQ(shown_cards(), (std::vector<std::string>{"Survival", "Skyblock Island", "PvP Practice", "Brand New World",
                                                     "Create Adventures", "Old Friends"}));
  EXPECT_EQ(texts_of(".profile-card-meta"),
            (std::vector<std::string>{"1.21.4 \u00b7 2 mods", "1.21.1 \u00b7 1 mod", "1.8.9 \u00b7 0 mods",
                                      "1.21.10 \u00b7 0 mods", "1.21.1 \u00b7 2 mods", "1.9.4 \u00b7 3 mods"}));
  const std::vector<std::string> status = texts_of(".profile-card-status");
  ASSERT_EQ(status.size(), 6u);
  // The doctor's count replaces the age where the jars are not mods.
  EXPECT_EQ(status[0], "3 things to fix");
  EXPECT_EQ(status[1], "1 thing to fix");
  EXPECT_EQ(status[2], "Played 2 days ago");
  EXPECT_EQ(status[3], "Not played yet");

  // The modpack panel asked once for the most downloaded nine.
  std::vector<std::map<std::string, std::string>> searches;
  for (const auto& r : w_.world.server.requests()) {
    if (r.path == "/v2/search") searches.push_back(testing::params_of(r.query));
  }
  ASSERT_EQ(searches.size(), 1u);
  EXPECT_EQ(searches[0].at("query"), "");
  EXPECT_EQ(searches[0].at("index"), "downloads");
  EXPECT_EQ(searches[0].at("limit"), "9");
  EXPECT_EQ(searches[0].at("offset"), "0");
  EXPECT_EQ(searches[0].at("facets").rfind(R"([["project_type:modpack"])", 0), 0u) << searches[0].at("facets");
  EXPECT_EQ(searches[0].at("facets").find("versions:"), std::string::npos);
  EXPECT_EQ(texts_in(".pack-row", ".run-sub"),
            (std::vector<std::string>{"48.2M downloads", "1.3M downloads", "999 downloads", "12k downloads",
                                      "1k downloads", "640 downloads"}));
  EXPECT_EQ(texts_in(".import-row", ".run-sub"), (std::vector<std::string>{"2 setups found", "1 setup found"}));
  EXPECT_EQ(texts_in(".import-row", ".run-name"), (std::vector<std::string>{"Prism / MultiMC", "Lunar Client"}));
  const auto dots = ui().lookup_all(w_.handles.content_host, ".profile-card-dot");
  ASSERT_EQ(dots.size(), 6u);
  EXPECT_TRUE(ui().has_class(dots[0], "profile-card-dot-fix"));
  EXPECT_FALSE(ui().has_class(dots[2], "profile-card-dot-fix"));

  // The start's warm-up holder goes after 25 s of frames, and the waits
  // above take more frames the busier the machine is: the window is
  // described and pictured without it.
  ASSERT_TRUE(w_.warm_up_over());
  testing::expect_description(ui().window_info(w_.handles.window), "library_six_cards_1240x790");
  EXPECT_TRUE(dori_ui::testing::matches_golden(dori_ui::testing::paint_surface(ui(), w_.handles.window)->snapshot(),
                                               "library_six_cards_x1"));
}

// A press and release on a card's button, routed as the window routes
// them, is the button's alone: the card under it does not open its page too.
// Arriving builds the cards in slices of time over frames: with cards that
// take 3 ms each, the first frame holds a few, the next frames the rest.
TEST_F(Library, ArrivingBuildsTheCardsInSlicesOfTime) {
  six_profiles();
  w_.app->navigate(ui(), "library");
  std::size_t first = 0;
  {
    const dori::testsupport::SteppingClock slow(std::chrono::milliseconds(3));
    ASSERT_TRUE(w_.world.pulse_until([&] { return !shown_cards().empty() && !shown_cards().front().empty(); }));
    first = shown_cards().size();
  }
  EXPECT_GE(first, 1u);
  EXPECT_LE(first, 3u) << "8 ms of 3 ms cards";
  settle();
  EXPECT_EQ(shown_cards().size(), 6u);
}

// The cards out of sight wait while the page enters: with a fade over the
// page that lasts, the grid stops growing once its last card is past the
// window's bottom, and the rest come once the page stands.
TEST_F(Library, TheCardsOutOfSightWaitWhileThePageEnters) {
  const std::int64_t now = now_ms();
  constexpr std::size_t kProfiles = 40;
  for (std::size_t i = 0; i < kProfiles; ++i) {
    const std::string n = std::to_string(i);
    w_.add_profile(profile("p" + n, "Profile " + n, "1.21.4", now - static_cast<std::int64_t>(i) * kDay));
  }
  w_.app->navigate(ui(), "library");
  const std::vector<dori_ui::node::NodeId> panes = ui().lookup_all(w_.handles.content_host, ".library-scroll");
  ASSERT_EQ(panes.size(), 1u);
  const std::size_t entering = ui().fade(panes.front(), std::nullopt, 1.0, 600'000);
  ui().play(entering);
  const auto grid = [&] { return ui().lookup_all(w_.handles.content_host, ".profile-grid").front(); };
  const auto out_of_sight = [&] {
    const std::vector<dori_ui::node::NodeId> cards = ui().children(grid());
    return !cards.empty() && !ui().lookup_all(cards.back(), ".profile-card-name").empty() &&
           !dori_ui::render_gate::node_in_view(ui(), cards.back());
  };
  ASSERT_TRUE(w_.world.pulse_until(out_of_sight));
  const std::size_t held = ui().children(grid()).size();
  EXPECT_LT(held, kProfiles);
  w_.world.pulses(5);
  EXPECT_EQ(ui().children(grid()).size(), held) << "no card built while the page enters";
  ui().stop_animation(entering);
  ASSERT_TRUE(w_.world.pulse_until([&] { return shown_cards().size() == kProfiles; }));
  settle();
  ui().remove_animation(entering);
}

// A query every card matches moves no card: the grid is laid out again,
// and the window repaints no card for it.
TEST_F(Library, AQueryThatKeepsEveryCardRepaintsNoCard) {
  const std::int64_t now = now_ms();
  for (int i = 0; i < 8; ++i) {
    const std::string n = std::to_string(i);
    w_.add_profile(profile("p" + n, "Profile " + n, "1.21.4", now - i * kDay));
  }
  open();
  const std::size_t window = w_.handles.window;
  const auto surface = dori_canvas::gfx::Surface::make(1240, 790);
  ui().windows()[window].full_repaint = true;
  ui().repaint_window(window, surface->canvas());
  ui().set_input_text(search_field(), "profile");
  ui().layout();
  const std::optional<dori_canvas::gfx::Rect> area = ui().changed_area(window);
  const std::vector<dori_ui::node::NodeId> cards = ui().lookup_all(w_.handles.content_host, ".profile-card");
  ASSERT_EQ(shown_cards().size(), 8u);
  for (std::size_t i = 0; i < cards.size(); ++i) {
    const auto b = ui().bounds_in_window(cards[i]);
    const auto inner = dori_canvas::gfx::Rect::xywh(b.x + 8, b.y + 8, b.width - 16, b.height - 16);
    EXPECT_FALSE(area && area->intersects(inner)) << "card " << i;
  }
  last_query().clear();
}

TEST_F(Library, ACardsButtonsTakeTheirClicksAlone) {
  six_profiles();
  open();
  const auto card_button = [&](const std::string& label) {
    const auto grids = ui().lookup_all(w_.handles.content_host, ".profile-grid");
    const auto card = ui().children(grids.front()).front();
    const auto found = w_.find_text(card, label);
    EXPECT_TRUE(found) << label;
    return *found;
  };
  const dori_ui::testing::Pointer pointer{ui(), w_.handles.window};
  const auto profile_pages = [&] { return ui().lookup_all(w_.handles.window_root, ".profile-header").size(); };
  pointer.click(card_button("Manage"));
  settle();
  EXPECT_EQ(profile_pages(), 1u);

  open();
  // Signed out, Play goes Home and asks for the sign-in there.
  pointer.click(card_button("Play"));
  settle();
  EXPECT_EQ(w_.app->state().borrow()->page, "home");
  EXPECT_EQ(profile_pages(), 0u) << "the card did not open its page over Home";
}

// A secondary click on a card opens the profile menu; "Delete profile" asks
// about that card's profile and, on OK, deletes it: the card is gone.
TEST_F(Library, ACardsMenuDeletesItsProfile) {
  six_profiles();
  open();
  const auto grids = ui().lookup_all(w_.handles.content_host, ".profile-grid");
  ASSERT_EQ(grids.size(), 1u);
  const NodeId card = ui().children(grids.front()).front();
  const dori_ui::ui::Bounds at = ui().bounds_in_window(card);
  const dori_ui::testing::Pointer pointer{ui(), w_.handles.window};
  pointer.click_at(at.x + 30, at.y + at.height / 2, dori_ui::event::MouseButton::Secondary);
  std::optional<NodeId> remove;
  for (const NodeId layer : ui().windows()[w_.handles.window].layers) {
    if (!remove) remove = w_.find_text(layer, "Delete profile");
  }
  ASSERT_TRUE(remove) << "the card's menu";
  pointer.click(*remove);
  settle();
  const std::vector<std::string> asked = w_.texts();
  EXPECT_NE(std::find(asked.begin(), asked.end(), "Delete \"Survival\"?"), asked.end())
      << ::testing::PrintToString(asked);
  std::optional<NodeId> ok;
  for (const NodeId layer : ui().windows()[w_.handles.window].layers) {
    if (!ok) ok = w_.find_text(layer, "OK");
  }
  ASSERT_TRUE(ok);
  pointer.click(*ok);
  ASSERT_TRUE(w_.world.pulse_until([&] { return w_.app->state().borrow()->page == "home"; }));
  EXPECT_FALSE(std::filesystem::exists(w_.data_dir() / "instances" / "survival"));
  open();
  EXPECT_EQ(shown_cards(), (std::vector<std::string>{"Skyblock Island", "PvP Practice", "Brand New World",
                                                     "Create Adventures", "Old Friends"}));
}

TEST_F(Library, TypingFiltersTheGridAndIsRemembered) {
  six_profiles();
  open();
  const auto cards_before = ui().lookup_all(w_.handles.content_host, ".profile-card");
  const dori_ui::node::NodeId grid = ui().lookup_all(w_.handles.content_host, ".profile-grid").front();
  const std::vector<dori_ui::node::NodeId> in_grid = ui().children(grid);
  ui().set_input_text(search_field(), "SKY");
  EXPECT_EQ(shown_cards(), std::vector<std::string>{"Skyblock Island"}) << "capitals find the name";
  ui().set_input_text(search_field(), "1.21");
  EXPECT_EQ(shown_cards(), (std::vector<std::string>{"Survival", "Skyblock Island", "Brand New World",
                                                     "Create Adventures"}));
  ui().set_input_text(search_field(), "   ");
  EXPECT_EQ(shown_cards().size(), 6u) << "only spaces show everything";
  ui().set_input_text(search_field(), "zzz");
  EXPECT_TRUE(shown_cards().empty());
  ui().set_input_text(search_field(), " friends ");
  EXPECT_EQ(shown_cards(), std::vector<std::string>{"Old Friends"});
  for (const auto card : ui().lookup_all(w_.handles.content_host, ".profile-card")) {
    EXPECT_NE(std::find(cards_before.begin(), cards_before.end(), card), cards_before.end()) << "no card rebuilt";
  }
  EXPECT_EQ(ui().children(grid), in_grid) << "the cards left out stay in the grid, hidden: none moved out and back";

  w_.app->navigate(ui(), "home");
  settle();
  open();
  EXPECT_EQ(ui().text(search_field()), " friends ");
  EXPECT_EQ(shown_cards(), std::vector<std::string>{"Old Friends"});
}

TEST_F(Library, ResizingRefillsOnlyWhenTheColumnCountChanges) {
  six_profiles();
  open();
  const auto grid = ui().lookup_all(w_.handles.content_host, ".profile-grid").front();
  const auto columns = [&] {
    return ui().node(grid)->kind.get<dori_ui::node::GridPaneData>()->column_constraints.size();
  };
  const auto fifth_column = [&] { return ui().node(ui().children(grid)[4])->column_index.value_or(0); };
  EXPECT_EQ(columns(), 4u);
  EXPECT_EQ(fifth_column(), 0u);
  ui().set_window_size(w_.handles.window, 1140, 790);
  ASSERT_TRUE(w_.settle_motion());
  ASSERT_LT(ui().node(grid)->width, 1066);
  EXPECT_EQ(columns(), 3u);
  EXPECT_EQ(fifth_column(), 1u) << "the fifth card moved up a row";
  ui().node(ui().children(grid)[4])->column_index = 2;  // a refill would put it back
  ui().set_window_size(w_.handles.window, 1120, 790);
  ASSERT_TRUE(w_.settle_motion());
  EXPECT_EQ(columns(), 3u);
  EXPECT_EQ(fifth_column(), 2u) << "no refill within the same count";
}

TEST_F(Library, NoProfilesNothingFoundAndNoLaunchers) {
  open();
  EXPECT_TRUE(shown_cards().empty());
  EXPECT_TRUE(w_.find_text(w_.handles.content_host,
                           "No other launcher found. You can still import a profile .zip or a profile code."));
  EXPECT_TRUE(w_.find_text(w_.handles.content_host, "Import anyway"));

  const auto fields = ui().lookup_all(w_.handles.content_host, ".topbar-search-field");
  ASSERT_EQ(fields.size(), 2u);
  ui().set_input_text(fields[1], "  nothing  ");
  ui().fire_action(fields[1]);
  settle();
  EXPECT_TRUE(ui().lookup_all(w_.handles.content_host, ".pack-row").empty());
  EXPECT_TRUE(w_.find_text(w_.handles.content_host, "Nothing found."));
  EXPECT_EQ(testing::params_of(w_.world.server.requests().back().query).at("query"), "nothing");
  EXPECT_EQ(testing::params_of(w_.world.server.requests().back().query).at("index"), "relevance");

  w_.world.server.route("GET", "/v2/search", Reply::text("down", 503));
  ui().set_input_text(fields[1], "x");
  ui().fire_action(fields[1]);
  settle();
  EXPECT_TRUE(w_.find_text(w_.handles.content_host, "Modrinth can't be reached right now."));
}

}  // namespace
}  // namespace dori_launcher::screens::library
