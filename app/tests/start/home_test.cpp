// The Home page over a real data folder: its texts, the launch bar parts it
// borrows, the centring, the tour nudge, the in-place refresh after an
// account change, and the whole page signed out and signed in with every
// card (described and pictured; DORI_UPDATE_GOLDEN=1 writes both anew).

#include "dori/launcher/screens/home/page.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "dori/clock.hpp"
#include "dori/core/data/badges.hpp"
#include "dori/core/settings/json_file.hpp"
#include "dori/core/settings/servers.hpp"
#include "dori/guards.hpp"
#include "dori/launcher/app/account.hpp"
#include "dori/launcher/app/news.hpp"
#include "dori/launcher/screens/home/party_lobby.hpp"
#include "dori/launcher/screens/home/player_stage.hpp"
#include "dori/launcher/screens/settings/launcher_tour.hpp"
#include "dori/launcher/shell/launch_bar.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/party.hpp"
#include "dori/net/social/presence.hpp"
#include "dori/net/social/social.hpp"
#include "dori/refuse_allowances.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/service_world.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/glass/glass_view.hpp"
#include "dori/ui/node/kind.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/field_drafts.hpp"
#include "start/home_cards_fixture.hpp"
#include "start/listed_game.hpp"
#include "start/shell_fixture.hpp"
#include "ui_fixture.hpp"
#include "zone_guard.hpp"

namespace dori_launcher::screens::home {
namespace {

using dori::testsupport::ServiceWorld;
using dori_core::Json;
using testing::BuiltShell;

// Noon local time of the day, in epoch milliseconds.
std::int64_t local_noon(int year, int month, int day) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             dori::testsupport::local_noon(year, month, day).time_since_epoch())
      .count();
}

TEST(HomeText, AdventSeasonIsTheFirst26DaysOfDecemberUnlessForced) {
  const struct {
    int month;
    int day;
    bool forced;
    bool want;
  } cases[] = {
      {12, 1, false, true}, {12, 26, false, true}, {12, 27, false, false},
      {11, 30, false, false}, {11, 30, true, true}, {1, 1, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(advent_season(c.forced, local_noon(2026, c.month, c.day)), c.want)
        << c.month << "/" << c.day << (c.forced ? " forced" : "");
  }
}

TEST(HomeText, CentreShiftKeepsTheStageInTheMiddleOfTheWindow) {
  const struct {
    double x;
    double want;
  } cases[] = {{0, 110}, {100, 110}, {250, 39}, {328, 0}, {500, 0}};
  for (const auto& c : cases) EXPECT_EQ(centre_shift(c.x, 304), c.want) << c.x;
}


// 2025-03-07 12:00 UTC: always a week or more ago.
constexpr std::int64_t kSeventhOfMarch = 1'741'348'800'000;

// The real clock with the date standing still at 2026-03-10 15:00 UTC: no
// advent season, no late night, the news post a year old.
class FixedDate final : public dori::clock::Source {
 public:
  FixedDate() : previous_(dori::clock::install(this)) {}
  ~FixedDate() override { close(previous_); }
  FixedDate(const FixedDate&) = delete;
  FixedDate& operator=(const FixedDate&) = delete;

  dori::clock::Duration sleep(dori::clock::Duration d) override { return d; }
  dori::clock::SteadyTime steady_now() override { return std::chrono::steady_clock::now(); }
  dori::clock::WallTime wall_now() override {
    return dori::clock::WallTime(std::chrono::milliseconds(1'773'154'800'000));
  }

 private:
  dori::clock::Source* previous_;
};

// A friend's id: 32 characters ending in the digit.
std::string friend_id(int i) { return std::string(31, 'f') + std::to_string(i); }

// The service's player Steve with seven friends, six of them online in as
// many ways, and his party of three with 55 chat messages: the friends' and
// his own, with a system line among them.
Json social_state() {
  const char* names[] = {"Maple", "Birch", "Cedar", "Aspen", "Rowan", "Hazel", "Elm"};
  const Json activities[] = {Json{{"kind", "server"}, {"detail", "play.maple.net"}},
                             Json{{"kind", "menu"}},
                             Json{{"kind", "singleplayer"}},
                             Json{{"kind", "launcher"}},
                             Json{{"kind", "server"}, {"detail", "s2.net"}},
                             Json::object(),
                             Json::object()};
  Json friends = Json::array();
  for (int i = 0; i < 7; ++i) {
    friends.push_back({{"uuid", friend_id(i)}, {"username", names[i]}, {"online", i < 6},
                       {"activity", activities[i]}, {"lastSeen", 0}, {"unread", 0}});
  }
  return Json{{"me", {{"uuid", ServiceWorld::kPlayer}, {"username", "Steve"}, {"invisible", false}}},
              {"friends", friends}, {"incoming", Json::array()}, {"outgoing", Json::array()},
              {"blocked", Json::array()}, {"seq", 5}};
}

Json party_state() {
  Json chat = Json::array();
  for (int i = 0; i < 55; ++i) {
    if (i == 50) {
      chat.push_back({{"kind", "system"}, {"from", friend_id(1)}, {"text", "Birch joined the party"}});
    } else if (i % 3 == 2) {
      chat.push_back({{"kind", "chat"}, {"from", ServiceWorld::kPlayer}, {"name", "Steve"},
                      {"text", "On my way, " + std::to_string(i)}});
    } else {
      const bool maple = i % 3 == 0;
      chat.push_back({{"kind", "chat"}, {"from", friend_id(maple ? 0 : 1)}, {"name", maple ? "Maple" : "Birch"},
                      {"text", maple ? "Meet at spawn? " + std::to_string(i) : "Bring torches " + std::to_string(i)}});
    }
  }
  const Json party{{"id", "p1"}, {"leader", friend_id(0)},
                   {"members", Json::array({friend_id(0), ServiceWorld::kPlayer, friend_id(1)})}, {"chat", chat}};
  return Json{{"party", party}, {"invites", Json::array()}};
}

// The same party with its members as the service describes them: three
// others beside Steve, one of them offline.
Json party_of_three_state() {
  Json state = party_state();
  Json members = Json::array();
  const std::pair<const char*, bool> others[] = {{"Maple", true}, {"Birch", true}, {"Cedar", false}};
  for (int i = 0; i < 3; ++i) {
    members.push_back({{"uuid", friend_id(i)}, {"name", others[i].first}, {"online", others[i].second}});
  }
  members.push_back({{"uuid", ServiceWorld::kPlayer}, {"name", "Steve"}, {"online", true}});
  state["party"]["members"] = members;
  return state;
}

class Home : public ::testing::Test {
 protected:
  dori_ui::ui::Ui& ui() { return w_.ui(); }
  const shell::launch_bar::LaunchBar& bar() { return *w_.handles.launch_bar; }
  app::HomeHandles handles() { return *w_.app->state().borrow()->home; }
  void show_home() {
    show(w_.app, ui());
    ui().layout();
  }
  std::filesystem::path config() { return w_.data_dir() / "config"; }
  // Home shown and settled: the page switch over, every entrance ended,
  // every background completion run and the endless animations at one
  // phase, laid out.
  void show_settled() {
    show_home();
    ASSERT_TRUE(w_.world.pulse_until([&] { return !w_.app->state().borrow()->leaving_page; }));
    // The entrances start in the second pulse (after the first frame): the
    // page's, its cards' staggered one, the rail's pill.
    w_.world.pulses(2);
    ASSERT_TRUE(w_.world.pulse_until([&] { return !testing::finite_motion_under(ui(), w_.handles.window_root); }));
    ASSERT_TRUE(w_.world.settle());
    // A completion the settling ran may start an entrance of its own (the
    // player's figure comes once its look is read).
    w_.world.pulses(2);
    ASSERT_TRUE(w_.world.pulse_until([&] { return !testing::finite_motion_under(ui(), w_.handles.window_root); }));
    testing::rewind_endless(ui());
    w_.world.pulse();
    ui().layout();
  }
  dori_canvas::gfx::Image picture() {
    ui().layout();
    return dori_ui::testing::paint_surface(ui(), w_.handles.window)->snapshot();
  }
  // Everything Home shows when signed in: two profiles, eight saved servers
  // and a quick-launch history, a news feed, and the service world's friends
  // and party fetched as the presence loop does.
  void fill_every_card() {
    w_.add_profile(testing::survival_profile());
    w_.add_profile(testing::game_profile("Creative", "1.20.1"));
    dori_core::settings::QuickLaunch recent;
    recent.instance_id = "survival";
    recent.server_address = "play.maple.localhost";
    recent.last_launched_epoch_millis = kSeventhOfMarch;
    ASSERT_TRUE(dori_core::settings::QuickLaunch::save(w_.data_dir(), {recent}));
    w_.save_servers({{"Maple SMP", "play.maple.localhost", 25565},
                     {"Hub", "s1.localhost", 25565},
                     {"Skyblock", "s2.localhost", 25565},
                     {"", "s3.localhost", 25566},
                     {"Parkour", "s4.localhost", 25565},
                     {"Creative Plots", "s5.localhost", 25565},
                     {"Minigames", "s6.localhost", 25565},
                     {"Anarchy", "s7.localhost", 25565}});
    app::keep_news(*w_.app, app::read_news(Json{{"posts", Json::array({Json{{"id", "spring"},
                                                                              {"published", true},
                                                                              {"accent", "#3A7BD5"},
                                                                              {"tag", "Update"},
                                                                              {"title", "The spring drop is live, with twelve new capes"},
                                                                              {"publishedAt", kSeventhOfMarch}}})}},
                                           w_.data_dir()));
    service_.server().route("GET", "/v1/party/state", dori::testsupport::Reply::json(party_state().dump()));
    w_.sign_in();
    fetch_social_state();
  }

  // The service world's friends fetched once, as the presence loop does.
  void fetch_social_state() {
    service_.server().route("GET", "/v1/social/state", dori::testsupport::Reply::json(social_state().dump()));
    dori::testsupport::write_file(config() / "network.json", R"({"serverUrl": ")" + service_.base_url() + "\"}");
    dori_net::social::Social& social = *w_.app->net()->social;
    social.context().token->set(ServiceWorld::kToken);
    std::uint64_t generation = 0;
    {
      auto state = social.lock_state();
      state->connected = true;
      generation = state->generation;
    }
    ASSERT_TRUE(dori_net::social::fetch_state(social, generation));
  }

  std::optional<NodeId> find(NodeId root, const std::string& text) { return w_.find_text(root, text); }
  bool inside(NodeId node, NodeId root) {
    for (std::optional<NodeId> at = node; at; at = ui().node(*at)->parent) {
      if (*at == root) return true;
    }
    return false;
  }

  testing::ZoneGuard zone_{"UTC0"};
  FixedDate date_;
  BuiltShell w_;
  ServiceWorld service_;
};

TEST_F(Home, FooterSaysTheVersionAndWhetherSignedIn) {
  EXPECT_EQ(footer_text(*w_.app), "DORI 2.0.0  \u00b7  SIGNED OUT");
  w_.sign_in();
  EXPECT_EQ(footer_text(*w_.app), "DORI 2.0.0  \u00b7  READY");
}

TEST_F(Home, FirstPageTakesTheBarsPartsAndTheSecondMovesTheSameOnes) {
  dori_core::instance::Instance p = testing::survival_profile();
  w_.add_profile(p);
  w_.sign_in();
  show_home();
  const auto& b = bar();
  EXPECT_TRUE(*b.label_flag);
  const NodeId first = handles().root;
  for (const NodeId part : {b.switcher, b.mods_button, b.play_stack}) EXPECT_TRUE(inside(part, first));
  EXPECT_EQ(ui().children(b.play_row), std::vector<NodeId>{b.play});
  EXPECT_FALSE(ui().node(b.caret)->parent);
  // The bar's update adds "play-button-solo": the caret is gone.
  EXPECT_EQ(ui().classes(b.play), (std::vector<std::string>{"button", "home-play", "play-button-solo"}));
  EXPECT_EQ(ui().classes(b.switcher), (std::vector<std::string>{"button", "home-switcher"}));
  EXPECT_EQ(ui().classes(b.mods_button), (std::vector<std::string>{"button", "home-mods"}));
  EXPECT_EQ(ui().text(b.play), "");
  EXPECT_EQ(ui().text(b.caret_label), "Play");
  EXPECT_EQ(ui().node(b.progress_box)->min_height, 76);
  EXPECT_TRUE(ui().has_class(b.caret_label, "home-play-title"));

  show_home();
  const NodeId second = handles().root;
  ASSERT_NE(second, first);
  for (const NodeId part : {b.switcher, b.mods_button, b.play_stack}) {
    EXPECT_TRUE(inside(part, second));
    EXPECT_FALSE(inside(part, first));
  }
  EXPECT_EQ(ui().children(b.play_row), std::vector<NodeId>{b.play});
  // Another page gives the parts back to the keep holder.
  w_.app->navigate(ui(), "store");
  EXPECT_TRUE(w_.world.pulse_until([&] { return !ui().live(second); }));
  for (const NodeId part : {b.switcher, b.mods_button, b.play_stack}) EXPECT_TRUE(ui().live(part));
}

// While the selected profile's game runs, the big button is the launch
// bar's run box (uptime, Stop, Relaunch) in the play card, on this page and
// the next; once the game has ended it is Play again.
TEST_F(Home, WhileTheProfilesGameRunsTheBigButtonIsTheRunBox) {
  w_.add_profile(testing::survival_profile());
  w_.sign_in();
  show_home();
  const auto& b = bar();
  const auto shown = [&](NodeId n) { return ui().node(n)->visible && ui().node(n)->managed; };
  EXPECT_TRUE(shown(b.play_row));
  EXPECT_FALSE(shown(b.run_box));
  {
    testing::ListedGame game(w_.world.home.path(), testing::survival_profile());
    ASSERT_TRUE(game.game);
    ASSERT_TRUE(w_.world.pulse_until([&] { return shown(b.run_box); }));
    for (int page = 0; page < 2; ++page) {
      EXPECT_TRUE(inside(b.run_box, handles().root)) << page;
      EXPECT_TRUE(shown(b.run_box)) << page;
      EXPECT_FALSE(shown(b.play_row)) << page;
      EXPECT_EQ(ui().text(b.uptime).rfind("Running  00:0", 0), 0u) << ui().text(b.uptime);
      EXPECT_EQ(ui().text(b.stop), "Stop");
      EXPECT_EQ(ui().text(b.relaunch), "Relaunch");
      show_home();
    }
  }
  ASSERT_TRUE(w_.world.pulse_until([&] { return shown(b.play_row); }));
  EXPECT_FALSE(shown(b.run_box));
  EXPECT_EQ(ui().text(b.caret_label), "Play");
}

// Home built before the first social state: once that comes, its Friends
// card lists the friends online, on the same page.
TEST_F(Home, TheFirstSocialStateFillsTheFriendsCard) {
  w_.sign_in();
  show_home();
  const NodeId root = handles().root;
  EXPECT_TRUE(find(root, "Sign in to see your friends."));
  fetch_social_state();
  dori_net::social::post_event(*w_.app->net()->social, dori_net::social::Event::make("state"));
  EXPECT_TRUE(w_.world.pulse_until([&] { return find(root, "Maple").has_value(); }));
  EXPECT_EQ(handles().root, root) << "the same page";
  EXPECT_FALSE(find(root, "Sign in to see your friends."));
  EXPECT_EQ(ui().lookup_all(root, ".home-card").size(), 2u) << "one Running card and one Friends card";
}

TEST_F(Home, NoProfileOffersTheSwitchFromAnotherClient) {
  show_home();
  const auto button = find(handles().root, "Switch from another client");
  ASSERT_TRUE(button);
  EXPECT_TRUE(ui().has_class(*button, "home-chip"));
  ui().fire_action(*button);
  EXPECT_TRUE(w_.world.pulse_until([&] { return find(w_.handles.content_host, "Switch to Dori Client").has_value(); }))
      << "the import page";
}

TEST_F(Home, SignedOutWithoutProfilesAt1240) {
  // The start's warm-up holder gone first: the window is described without it,
  // however many frames the waits below take.
  ASSERT_TRUE(w_.warm_up_over());
  show_settled();
  testing::expect_description(testing::without_breathing(ui().window_info(w_.handles.window)),
                              "home_signed_out_1240x790");
  EXPECT_TRUE(dori_ui::testing::matches_golden(picture(), "home_signed_out_x1"));
  EXPECT_FALSE(ui().node(handles().footer)->visible);
  EXPECT_TRUE(ui().children(handles().top_row).empty());
  EXPECT_FALSE(handles().chat);
}

TEST_F(Home, SignedInWithEveryCardAt1240) {
  fill_every_card();
  // The start's warm-up holder gone first: the window is described without it,
  // however many frames the waits below take.
  ASSERT_TRUE(w_.warm_up_over());
  show_settled();
  testing::expect_description(testing::without_breathing(ui().window_info(w_.handles.window)),
                              "home_every_card_1240x790");
  const dori_canvas::gfx::Image shown = picture();
  EXPECT_TRUE(dori_ui::testing::matches_golden(shown, "home_every_card_x1"));
  // The flow card shows the glass that lies under it where the page's
  // entrance left it: a plain view of that part draws the same card.
  const std::optional<std::pair<NodeId, NodeId>> slot = flow_card();
  ASSERT_TRUE(slot);
  const auto [card, view] = *slot;
  const dori_ui::ui::Bounds at = ui().bounds_in_window(card);
  const dori_ui::ui::Bounds root = ui().bounds_in_window(*ui().glass().root);
  const dori_ui::ui::GlassRect under =
      dori_ui::ui::glass_rect(ui().glass().transform, at.x - root.x, at.y - root.y, at.width, at.height);
  ui().set_data<dori_ui::glass::GlassView>(view, nullptr);
  ui().set_image(view, ui().glass().image);
  ui().set_viewport(view, dori_ui::node::Viewport{under.x, under.y, under.width, under.height});
  const auto inside_card = [&](const dori_canvas::gfx::Image& window) {
    return dori_ui::testing::crop(window, static_cast<int>(at.x), static_cast<int>(at.y),
                                  static_cast<int>(at.width), static_cast<int>(at.height));
  };
  EXPECT_TRUE(dori_ui::testing::same_pixels(inside_card(shown), inside_card(picture())));
  const std::vector<NodeId> cards = ui().children(handles().right_column);
  ASSERT_EQ(cards.size(), 5u) << "cover, Running, Friends, the chat's spacer and panel";
  EXPECT_TRUE(find(cards[0], "The spring drop is live, with twelve new capes"));
  EXPECT_TRUE(find(cards[1], "Running"));
  EXPECT_TRUE(find(cards[2], "Friends"));
  EXPECT_TRUE(find(cards[4], "Party chat \u00b7 3"));
  EXPECT_EQ(ui().text(handles().footer), "DORI 2.0.0  \u00b7  READY");
}

// The click goes through the whole page (its layers, the centring, the
// flow card) to a server chip, which takes the chosen mark from the last
// played server's. A server chip is named by its tooltip's second line.
TEST_F(Home, AChipClickOnThePageMovesTheChosenMarkToIt) {
  fill_every_card();
  show_settled();
  const auto key_of = [&](NodeId chip) {
    const auto& tip = ui().node(chip)->tooltip;
    if (!tip || !tip->text || tip->text->find('\n') == std::string::npos) return ui().text(chip);
    return tip->text->substr(tip->text->find('\n') + 1);
  };
  const auto chosen = [&] {
    std::vector<std::string> out;
    for (const NodeId chip : ui().lookup_all(handles().root, ".home-chip-on")) out.push_back(key_of(chip));
    return out;
  };
  ASSERT_EQ(chosen(), std::vector<std::string>{"play.maple.localhost"});
  std::optional<NodeId> skyblock;
  for (const NodeId chip : ui().lookup_all(handles().root, ".home-chip")) {
    if (key_of(chip) == "s2.localhost") skyblock = chip;
  }
  ASSERT_TRUE(skyblock);
  ui().layout();
  const auto b = ui().bounds_in_scene(*skyblock);
  dori_ui::testing::Pointer{ui(), w_.handles.window}.click_at(b.x + b.width / 2, b.y + b.height / 2);
  w_.world.pulses(2);
  EXPECT_EQ(w_.app->state().borrow()->play_into, std::optional<std::string>("s2.localhost"));
  EXPECT_EQ(chosen(), std::vector<std::string>{"s2.localhost"});
}

// What the player types in the party chat stays theirs while Home builds
// itself again: the new chat field has the old one's text and selection, and
// the focus when the old one had it then.
TEST_F(Home, ThePartyChatKeepsWhatIsTypedOverEachRebuild) {
  fill_every_card();
  // A session far from its end: the retry renews nothing.
  w_.app->state().borrow_mut()->account->access_token_expires_at_epoch_millis = std::int64_t{1} << 50;
  show_settled();
  const std::size_t window = w_.handles.window;
  const dori_ui::testing::Pointer pointer{ui(), window};
  const auto chat_part = [&](const char* selector) { return ui().lookup_all(handles().chat->second, selector).at(0); };
  const auto pick_other_target = [&] {
    pointer.click(bar().switcher);
    ASSERT_TRUE(w_.world.pulse_until([&] { return !ui().popups().empty(); }));
    ASSERT_TRUE(w_.settle_motion());
    const std::vector<NodeId> rows = ui().lookup_all(ui().popups().back().content, ".popover-row");
    const auto other = std::find_if(rows.begin(), rows.end(),
                                    [&](NodeId row) { return !ui().has_class(row, "popover-row-active"); });
    ASSERT_NE(other, rows.end());
    pointer.click(*other);
  };
  const testing::RebuildCase cases[] = {
      {"the connection back", true, [&] { w_.app->retry_online(ui()); }, true},
      {"the page shown again, the field left", false, [&] { w_.app->reload_page(ui()); }, false},
      // The clicks take the focus to the switcher, then to the list.
      {"another target picked in the switcher", true, pick_other_target, false},
  };
  const testing::TypedDraft draft{"see you at spawn", 4, 7};
  for (const auto& c : cases) {
    const NodeId root = handles().root;
    const NodeId typed = chat_part(".party-chat-input");
    testing::leave_draft(ui(), typed, draft, c, chat_part(".party-chat-send"));
    c.rebuild();
    ASSERT_TRUE(w_.world.pulse_until([&] { return handles().root != root; })) << c.name;
    testing::expect_draft(ui(), window, typed, chat_part(".party-chat-input"), draft, c);
    ASSERT_TRUE(w_.settle_motion()) << c.name;
  }
}

// The members' looks come from stand-ins that find no skin: each stands
// as the member's head.
TEST_F(Home, SignedInWithAPartyOfThreeAt1240) {
  screens::home::party_lobby::MemberSources sources;
  sources.skin = [](const std::string&) { return std::optional<screens::figure::Skin>(); };
  sources.cosmetics = [](const std::string&) { return std::optional<Json>(); };
  sources.wait_before_retry = [] {};
  screens::home::party_lobby::set_sources(sources);
  fill_every_card();
  service_.server().route("GET", "/v1/party/state", dori::testsupport::Reply::json(party_of_three_state().dump()));
  dori_net::social::party::fetch_state(*w_.app->net()->social);
  show_settled();
  screens::home::party_lobby::set_sources(std::nullopt);
  EXPECT_TRUE(dori_ui::testing::matches_golden(picture(), "home_party_of_three_x1"));
  const auto parts = w_.app->state().borrow()->home_parts;
  ASSERT_TRUE(parts);
  EXPECT_EQ(handles().centre, parts->party_lobby);
  EXPECT_TRUE(inside(parts->stage, parts->party_lobby));
  for (const char* text : {"Maple", "LEADER", "Birch", "READY", "Cedar", "OFFLINE"}) {
    EXPECT_TRUE(find(parts->party_lobby, text)) << text;
  }
  // The shifted lobby keeps its members clear of the right column.
  const NodeId right = ui().lookup_all(handles().root, ".home-right").at(0);
  const double column_left = ui().bounds_in_scene(right).x;
  for (const char* text : {"Cedar", "OFFLINE", "C"}) {
    const std::optional<NodeId> shown = find(parts->party_lobby, text);
    ASSERT_TRUE(shown) << text;
    const auto b = ui().bounds_in_scene(*ui().node(*shown)->parent);
    EXPECT_LT(b.x + b.width, column_left) << text;
  }
}

TEST_F(Home, CentringMovesStageAndCardOnlyWhenTheShiftChanges) {
  show_home();
  w_.world.pulses(3);
  const app::HomeHandles h = handles();
  const NodeId right = ui().lookup_all(h.root, ".home-right").at(0);
  const CentringRecord record{h.root, h.centre, right, *ui().node(h.footer)->parent};
  centre_stage(record, ui());
  const double x = ui().local_to_window(h.centre).map({0, 0}).x - ui().node(h.centre)->translate_x;
  const double want = centre_shift(x, ui().node(right)->width);
  EXPECT_EQ(ui().node(h.centre)->translate_x, want);
  EXPECT_EQ(ui().node(record.play_column)->translate_x, want);
  // Once more with nothing changed: no repaint is asked for.
  auto& window = ui().windows()[w_.handles.window];
  window.needs_repaint = false;
  window.dirty.reset();
  centre_stage(record, ui());
  EXPECT_FALSE(window.needs_repaint);
  EXPECT_FALSE(window.dirty);
}

TEST_F(Home, TourNudgeStartsTheTourAfter1100MsAndDeletesThePendingMarker) {
  dori::testsupport::write_file(config() / "launcher-tour-pending", "");
  show_home();
  ASSERT_TRUE(w_.world.pulse_until([] { return tour_nudge().has_value(); }));
  int pulses = 0;
  ASSERT_TRUE(w_.world.pulse_until([&] {
    ++pulses;
    return !tour_nudge();
  }));
  EXPECT_GE(pulses * 16, 1100 - 16);
  EXPECT_TRUE(w_.world.pulse_until([&] { return !std::filesystem::exists(config() / "launcher-tour-pending"); }));
  const auto tour = launcher_tour::running();
  ASSERT_TRUE(tour) << "the tour runs";
  EXPECT_EQ(tour->current, 0u);
}

TEST_F(Home, TourNudgeWaitsWhileSomethingIsOpenOverTheShell) {
  dori::testsupport::write_file(config() / "launcher-tour-pending", "");
  show_home();
  ASSERT_TRUE(w_.world.pulse_until([] { return tour_nudge().has_value(); }));
  ui().insert_child(w_.handles.window_root, dori_ui::ui::Ui::kEnd, ui().stack_pane({}));
  ASSERT_TRUE(w_.world.pulse_until([] { return !tour_nudge(); }));
  w_.world.pulses(5);
  EXPECT_TRUE(std::filesystem::exists(config() / "launcher-tour-pending"));
}

TEST_F(Home, TourNudgeIsNotScheduledOnceTheTourIsDone) {
  dori::testsupport::write_file(config() / "launcher-tour-pending", "");
  dori::testsupport::write_file(config() / "launcher-tour-done", "");
  show_home();
  w_.world.pulses(100);
  EXPECT_FALSE(tour_nudge());
  EXPECT_TRUE(std::filesystem::exists(config() / "launcher-tour-pending"));
}

TEST_F(Home, AccountChangeRefreshesFooterAndChatInPlace) {
  show_home();
  const NodeId root = handles().root;
  EXPECT_FALSE(handles().chat);
  w_.sign_in();
  app::refresh_for_account(w_.app, ui(), false);
  EXPECT_EQ(handles().root, root);  // not rebuilt
  EXPECT_EQ(ui().text(handles().footer), "DORI 2.0.0  \u00b7  READY");
  ASSERT_TRUE(handles().chat);
  const auto chat = *handles().chat;
  EXPECT_EQ(ui().node(chat.second)->parent, handles().right_column);

  w_.app->set_account(ui(), std::nullopt);
  app::refresh_for_account(w_.app, ui(), true);
  EXPECT_EQ(handles().root, root);
  EXPECT_EQ(ui().text(handles().footer), "DORI 2.0.0  \u00b7  SIGNED OUT");
  EXPECT_FALSE(handles().chat);
  EXPECT_FALSE(ui().live(chat.second));
}

TEST_F(Home, ALightRefreshRenewsTheNameTagOnlyForAnotherName) {
  w_.sign_in();
  show_home();
  remember_name("Alex");
  const NodeId centre = handles().centre;
  app::refresh_for_account(w_.app, ui(), true);
  EXPECT_EQ(handles().centre, centre);  // the stage stays
  const NodeId tag = ui().children(handles().stage_column).at(0);
  EXPECT_TRUE(find(tag, "Steve"));
  EXPECT_FALSE(name_changed("Steve"));
  app::refresh_for_account(w_.app, ui(), true);
  EXPECT_EQ(ui().children(handles().stage_column).at(0), tag);
}

// The name tag's badge is read beside the UI thread (the guards fail the
// test on a read made on it, a small record's too): a build shows the badge
// read last at once, none before the first read lands (never one the player
// may not wear), and a change of the file once its read lands.
// The badge is read from the file the OG badge's choice is saved in.
TEST_F(Home, TheNameTagShowsTheBadgeReadBesideTheUiThread) {
  w_.sign_in();
  show_home();
  // The width of the tag's badge picture (twice its width on screen), none
  // without one.
  const auto badge_width = [&]() -> std::optional<int> {
    const NodeId tag = ui().children(handles().stage_column).at(0);
    const dori_ui::node::Node* badge = ui().node(ui().children(tag).at(0));
    const auto* view = badge->kind.get<dori_ui::node::ImageViewData>();
    if (view == nullptr || !view->image) return std::nullopt;
    return view->image->width();
  };
  const auto build_on_ui_thread = [&] {
    const dori::thread::RefuseAllowances strict;
    const auto on_ui = dori::thread::mark_ui_thread();
    app::refresh_for_account(w_.app, ui(), false);
    ui().layout();
  };
  constexpr int kOg = 72;
  constexpr int kDori = 36;
  ASSERT_TRUE(w_.world.settle());
  EXPECT_EQ(badge_width(), kDori) << "the read of the first build";
  ASSERT_TRUE(dori_core::data::badges::save_og(w_.data_dir(), "eligible", true));
  ASSERT_TRUE(dori_core::data::badges::save_og(w_.data_dir(), "use", true));
  build_on_ui_thread();
  EXPECT_EQ(badge_width(), kDori) << "the last read until the next lands";
  ASSERT_TRUE(w_.world.settle());
  EXPECT_EQ(badge_width(), kOg) << "the OG badge once read";
  build_on_ui_thread();
  EXPECT_EQ(badge_width(), kOg) << "at once in the next build";
  // That build's own read lands before the file changes under it.
  ASSERT_TRUE(w_.world.settle());
  ASSERT_TRUE(dori_core::data::badges::save_og(w_.data_dir(), "use", false));
  ASSERT_TRUE(w_.world.settle());
  EXPECT_EQ(badge_width(), kOg) << "nothing is read without a build";
  build_on_ui_thread();
  ASSERT_TRUE(w_.world.settle());
  EXPECT_EQ(badge_width(), kDori);
}

}  // namespace
}  // namespace dori_launcher::screens::home
