// Home's side cards in the shell built at 1240 x 790, with the social client
// pointed at the loopback service world: the card frame, the Friends card
// (Home's presence texts, the first four online friends, Join, Invite and its
// failures, the card click) and the Running card (count, rows, uptime, the
// two-step stop, the starting row, the ticker's end with its card).

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "dori/launcher/screens/home/panels.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/social.hpp"
#include "dori/testsupport/service_world.hpp"
#include "start/home_cards_fixture.hpp"
#include "start/listed_game.hpp"

namespace dori_launcher::screens::home::panels {
namespace {

using dori::testsupport::Reply;
using dori::testsupport::ServiceWorld;
using dori_net::social::Activity;
using dori_net::social::Friend;
using dori_net::social::State;
using dori_ui::ui::Ui;
using testing::texts;
using testing::tooltip_of;
using testing::with_class;

// An empty result means either that the node is gone or that it has no inline style, so a check
// against "" does not tell these two apart.
std::string style_of(const Ui& ui, NodeId node) {
  const dori_ui::node::Node* n = ui.node(node);
  return n && n->inline_style ? *n->inline_style : std::string();
}

// A node that no longer exists reads as enabled, so waiting for this to turn false also ends when
// the button has been freed.
bool disabled(const Ui& ui, NodeId node) {
  const dori_ui::node::Node* n = ui.node(node);
  return n && n->disabled;
}

// The uuid is the identity: an invitation names it as its target and the party's lists are matched
// against it, while the username is what the row and the tooltip show.
Friend make_friend(std::string uuid, std::string name, bool online, std::optional<Activity> activity = {}) {
  Friend f;
  f.uuid = std::move(uuid);
  f.username = std::move(name);
  f.online = online;
  f.activity = std::move(activity);
  return f;
}

// Each test gets its own service world and shell. The card's callbacks only record into joined_
// and opened_, so a test tells a Join click from a click on the card by which of the two changed.
class HomePanels : public ::testing::Test {
 protected:
  // The address of the loopback service has to be in config/network.json before the shell is
  // built. CardsShell runs this callback on the data folder first and calls build_shell() after
  // it, so the client finds the file when it starts.
  HomePanels()
      : shell_([this](const std::filesystem::path& data) {
          dori::testsupport::write_file(data / "config/network.json",
                                        R"({"serverUrl": ")" + service_.base_url() + "\"}");
        }) {}
  // Every background completion has run: none stays parked for a later test.
  void TearDown() override {
    EXPECT_TRUE(world_.settle());
  }

  Ui& ui() { return shell_.ui(); }
  dori_net::social::Social& social() { return *shell_.app->net()->social; }
  // The lock lives in a temporary and is held for this one statement only. The tests set the state
  // first and then build a new card from it.
  void set_state(std::optional<State> state) { social().lock_state()->state = std::move(state); }
  void set_party(std::optional<dori_core::Json> party) { social().lock_state()->party = std::move(party); }
  void sign_in() { shell_.app->net()->core->token->set(ServiceWorld::kToken); }
  NodeId show(NodeId node) { return shell_.show(node); }
  void click(NodeId node) { shell_.click(node); }
  // Builds a new card from the present state and party and shows it as the page, laid out and
  // ready for clicks. Node ids taken from an earlier card belong to that card, so look the rows
  // and buttons up again after each call.
  NodeId friends_card() {
    return show(friends(
        ui(), [this](Ui&, const std::string& address) { joined_.push_back(address); },
        [this](Ui&) { ++opened_; }));
  }
  // The server's record runs over the whole test, so a test that sends more than one invitation
  // compares with a count taken just before the click.
  std::vector<dori::testsupport::RecordedRequest> invites() {
    std::vector<dori::testsupport::RecordedRequest> out;
    for (auto& request : service_.server().requests())
      if (request.path == "/v1/party/invite") out.push_back(std::move(request));
    return out;
  }

  // The order of these members matters. The constructor of shell_ runs the callback that asks
  // service_ for its address, so service_ must be declared before it, and world_ refers into
  // shell_, so it must come after.
  ServiceWorld service_;
  testing::CardsShell shell_;
  testing::StartWorld& world_ = shell_.world;
  std::vector<std::string> joined_;
  int opened_ = 0;
};

// ---- The card frame and the row buttons ---------------------------------------

TEST_F(HomePanels, CardHeaderHoldsTitleSpacerAndNote) {
  const NodeId note = ui().label(dori_ui::node::kLabel, "Label", {"label"}, "2 RUNNING");
  // card() makes only the frame and its header: title, a Region as spacer, and the note when one
  // is given. The note is the caller's own label moved in, not a copy, and card() adds the
  // home-card-note class to it.
  const NodeId box = card(ui(), "Running", note);
  EXPECT_TRUE(ui().has_class(box, "home-card"));
  const std::vector<NodeId> parts = ui().children(box);
  ASSERT_EQ(parts.size(), 1u) << "the caller appends the rows";
  const std::vector<NodeId> header = ui().children(parts[0]);
  ASSERT_EQ(header.size(), 3u);
  EXPECT_EQ(ui().text(header[0]), "Running");
  EXPECT_EQ(ui().node(header[0])->classes, (std::vector<std::string>{"label", "home-card-title"}));
  EXPECT_EQ(ui().node(header[1])->type_name, "Region");
  EXPECT_EQ(header[2], note);
  EXPECT_TRUE(ui().has_class(note, "home-card-note"));
  EXPECT_EQ(ui().children(ui().children(card(ui(), "Friends"))[0]).size(), 2u) << "no note";
}

TEST_F(HomePanels, RowIconButtonsSizeTheStopIconSmaller) {
  const struct {
    const char* icon;
    bool danger;
    double size;
    const char* look;
  } cases[] = {{"stop", true, 11, "run-icon-danger"}, {"terminal", false, 15, "run-icon-plain"},
               {"refresh", false, 15, "run-icon-plain"}};
  for (const auto& c : cases) {
    const NodeId button = run_icon_button(ui(), c.icon, "Tip", c.danger);
    EXPECT_EQ(ui().node(button)->classes, (std::vector<std::string>{"button", "run-icon", c.look})) << c.icon;
    EXPECT_EQ(tooltip_of(ui(), button), "Tip");
    // The button carries its icon as a single node of class vicon somewhere below it, and the
    // preferred width of that node is the icon size the table lists.
    const std::vector<NodeId> icon = with_class(ui(), button, "vicon");
    ASSERT_EQ(icon.size(), 1u) << c.icon;
    EXPECT_EQ(ui().node(icon[0])->pref_width, c.size) << c.icon;
  }
}

// ---- Friends ----------------------------------------------------------------

TEST(FriendPresence, JoinAddressOfAServerActivity) {
  // The address comes back exactly as the friend's client reported it: " play.example.net " keeps
  // its blanks, and only a detail of nothing but blanks counts as missing. The kind is compared
  // with case, so "Server" gives no address.
  const struct {
    std::optional<Activity> activity;
    std::optional<std::string> join;
  } cases[] = {
      {std::nullopt, std::nullopt},
      {Activity{"menu", std::nullopt}, std::nullopt},
      {Activity{"server", " play.example.net "}, " play.example.net "},
      {Activity{"server", "   "}, std::nullopt},
      {Activity{"server", std::nullopt}, std::nullopt},
      {Activity{"Server", "mc.example"}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(join_address(c.activity), c.join) << (c.activity ? c.activity->kind.value_or("-") : "none");
  }
}

TEST(FriendInvites, VisibilityByParty) {
  // The last invited entry has no uuid. It must be passed over without matching a friend or
  // stopping the check.
  const dori_core::Json party = dori_core::Json::parse(
      R"({"leader":"me","members":[{"uuid":"me"},{"uuid":"m1"}],"invited":[{"uuid":"i1"},{"name":"no id"}]})");
  // A friend can be invited unless their uuid stands among the members or the invited. A party
  // that is absent, is a JSON null or has a members value that is no list holds nobody, so m1 is
  // invitable in those rows.
  const struct {
    std::optional<dori_core::Json> party;
    const char* friend_id;
    bool shown;
  } cases[] = {
      {std::nullopt, "m1", true},
      {party, "m1", false},
      {party, "i1", false},
      {party, "f9", true},
      {dori_core::Json::parse(R"({"members":"not a list"})"), "m1", true},
      {dori_core::Json(nullptr), "m1", true},
  };
  for (const auto& c : cases) EXPECT_EQ(invitable(c.party, c.friend_id), c.shown) << c.friend_id;
}

TEST_F(HomePanels, EmptyCardTexts) {
  // No state at all asks the player to sign in. A state whose friends are all offline, as set
  // below, has a text of its own, and the two must not be mixed up.
  set_state(std::nullopt);
  NodeId box = friends_card();
  EXPECT_EQ(texts(ui(), with_class(ui(), box, "home-card-empty")),
            (std::vector<std::string>{"Sign in to see your friends."}));
  EXPECT_TRUE(with_class(ui(), box, "friend-mini").empty());

  State state;
  state.friends = {make_friend("a", "Ann", false)};
  set_state(state);
  box = friends_card();
  EXPECT_EQ(texts(ui(), with_class(ui(), box, "home-card-empty")),
            (std::vector<std::string>{"No friends online right now."}));
  // The hand cursor is there even on an empty card, because the whole card is the link to the
  // friends page.
  EXPECT_EQ(style_of(ui(), box), "-fx-cursor: hand;");
  EXPECT_EQ(ui().text(ui().children(ui().children(box)[0])[0]), "Friends");
}

TEST_F(HomePanels, FirstFourOnlineFriendsOfSixInSnapshotOrder) {
  State state;
  // Six of the eight are online. The offline ones are dropped before the cut to four, so Bo and Ed
  // take no place and the card shows Ann, Cy, Di and Fay. Cutting first would leave just Ann, Cy
  // and Di. Gus and Hal fall off the end.
  state.friends = {make_friend("1", "Ann", true),  make_friend("2", "Bo", false), make_friend("3", "Cy", true),
                   make_friend("4", "Di", true),   make_friend("5", "Ed", false), make_friend("6", "Fay", true),
                   make_friend("7", "Gus", true),  make_friend("8", "Hal", true)};
  set_state(state);
  const NodeId box = friends_card();
  const std::vector<NodeId> rows = with_class(ui(), box, "friend-mini");
  ASSERT_EQ(rows.size(), 4u);
  std::vector<std::string> names;
  for (const NodeId row : rows) names.push_back(texts(ui(), with_class(ui(), row, "run-name")).at(0));
  EXPECT_EQ(names, (std::vector<std::string>{"Ann", "Cy", "Di", "Fay"}));
  EXPECT_EQ(texts(ui(), with_class(ui(), rows[0], "friend-mini-sub")), (std::vector<std::string>{"Online"}));
}

// Home's card has its own short table of what a friend does, read here off
// the card: a Realm or an unknown activity is only "Online".
TEST_F(HomePanels, EachFriendReadsAsHomesTableSays) {
  // The server text is "Playing on " followed by the untrimmed detail, which is why the row with
  // blanks round its address expects two spaces after "on". A blank or missing detail falls back
  // to "a server".
  const struct {
    std::optional<Activity> activity;
    const char* text;
  } cases[] = {
      {std::nullopt, "Online"},
      {Activity{std::nullopt, std::nullopt}, "Online"},
      {Activity{"afk", "x"}, "Online"},
      {Activity{"realm", "Maple"}, "Online"},
      {Activity{"menu", std::nullopt}, "In the menus"},
      {Activity{"server", " play.example.net "}, "Playing on  play.example.net "},
      {Activity{"server", "   "}, "Playing on a server"},
      {Activity{"server", std::nullopt}, "Playing on a server"},
      {Activity{"Server", "mc.example"}, "Online"},
      {Activity{"launcher", std::nullopt}, "In the launcher"},
      {Activity{"singleplayer", "My World"}, "Playing singleplayer"},
  };
  for (const auto& c : cases) {
    State state;
    state.friends = {make_friend("1", "Ann", true, c.activity)};
    set_state(state);
    const std::vector<NodeId> rows = with_class(ui(), friends_card(), "friend-mini");
    ASSERT_EQ(rows.size(), 1u) << c.text;
    const std::vector<NodeId> presence = with_class(ui(), rows[0], "friend-mini-sub");
    EXPECT_EQ(texts(ui(), presence), std::vector<std::string>{c.text});
    // The line is set in the card's text face, as the name above it.
    for (const NodeId line : presence) {
      // The computed style is read after show() has laid the card out. The assertion guards the
      // two pointers and the optional font that the next line follows.
      const dori_ui::node::Node* n = ui().node(line);
      ASSERT_TRUE(n && n->computed && n->computed->font_family);
      EXPECT_EQ(*n->computed->font_family, "Geist") << c.text;
    }
  }
}

TEST_F(HomePanels, JoinAndInviteButtonsFollowActivityAndParty) {
  State state;
  // Each friend covers one mix. Mia has an address and is a member: Join without Invite. Ivo has a
  // blank address and is already invited: neither button. Fin is in the menus and outside the
  // party: Invite without Join.
  state.friends = {make_friend("m1", "Mia", true, Activity{"server", "mc.example.org"}),
                   make_friend("i1", "Ivo", true, Activity{"server", "  "}),
                   make_friend("f1", "Fin", true, Activity{"menu", std::nullopt})};
  set_state(state);
  set_party(dori_core::Json::parse(R"({"members":[{"uuid":"m1"}],"invited":[{"uuid":"i1"}]})"));
  const NodeId box = friends_card();
  const std::vector<NodeId> rows = with_class(ui(), box, "friend-mini");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(with_class(ui(), rows[0], "mini-join").size(), 1u);
  EXPECT_EQ(with_class(ui(), rows[1], "mini-join").size(), 0u) << "blank detail";
  EXPECT_EQ(with_class(ui(), rows[2], "mini-join").size(), 0u);
  EXPECT_EQ(with_class(ui(), rows[0], "mini-invite").size(), 0u) << "a member";
  EXPECT_EQ(with_class(ui(), rows[1], "mini-invite").size(), 0u) << "invited";
  const std::vector<NodeId> invite = with_class(ui(), rows[2], "mini-invite");
  ASSERT_EQ(invite.size(), 1u);
  EXPECT_EQ(tooltip_of(ui(), invite[0]), "Invite Fin to your party");
  EXPECT_EQ(texts(ui(), with_class(ui(), rows[0], "friend-mini-sub")), (std::vector<std::string>{"Playing on mc.example.org"}));

  // The click lands on a button inside the clickable card. The button has to keep it, or the same
  // press would both join the server and open the friends page.
  click(with_class(ui(), rows[0], "mini-join")[0]);
  EXPECT_EQ(joined_, (std::vector<std::string>{"mc.example.org"}));
  EXPECT_EQ(opened_, 0) << "a button click does not open the page";
  click(invite[0]);
  EXPECT_EQ(opened_, 0);
  // Ivo's name has no action of its own, so the click reaches the card behind it and counts as one
  // opening.
  click(with_class(ui(), rows[1], "run-name")[0]);
  EXPECT_EQ(opened_, 1) << "a click on a name opens the friends page";

  // The party is read when the card is built, so the card is built again. With no party nobody is
  // a member or invited, and Mia and Ivo get the Invite button too.
  set_party(std::nullopt);
  const NodeId without_party = friends_card();
  EXPECT_EQ(with_class(ui(), without_party, "mini-invite").size(), 3u) << "no party: every friend";
}

TEST_F(HomePanels, InvitePostsOnceAndKeepsTheCheckMark) {
  // The invitation needs a session token. Without one it ends in "Not connected to the Dori
  // server", as the next test shows.
  sign_in();
  service_.server().route("POST", "/v1/party/invite", Reply::json("{}"));
  State state;
  state.friends = {make_friend("f1", "Fin", true)};
  set_state(state);
  const NodeId box = friends_card();
  const NodeId invite = with_class(ui(), box, "mini-invite").at(0);
  click(invite);
  // No pulse has run since the click, so the button is disabled by the click itself and not by the
  // reply. That closes the gap in which the second click below could send another invitation.
  EXPECT_TRUE(disabled(ui(), invite));
  click(invite);
  ASSERT_TRUE(world_.pulse_until([&] { return !invites().empty(); }));
  // The body holds the friend's uuid under "target" and nothing else.
  EXPECT_EQ(dori_core::Json::parse(invites().at(0).body), (dori_core::Json{{"target", "f1"}}));
  // The extra pulses give a second request time to show up and the reply time to be handled, so
  // the checks below see the settled button.
  world_.pulses(5);
  EXPECT_EQ(invites().size(), 1u) << "the disabled button sends no second invitation";
  EXPECT_TRUE(disabled(ui(), invite));
}

TEST_F(HomePanels, FailedInviteShowsTheErrorAndAllowsAnotherTry) {
  // The order of the rows matters: sign_in() is not undone between them, so the case without a
  // session must come first. Its route would answer with success, so the error shown there cannot
  // come from the server's reply.
  const struct {
    const char* name;
    bool signed_in;
    Reply reply;
    const char* tooltip;
  } cases[] = {
      {"no session", false, Reply::json("{}"), "Not connected to the Dori server"},
      {"refused", true, Reply::json(R"({"error":"That party is full"})", 400), "That party is full"},
  };
  for (const auto& c : cases) {
    if (c.signed_in) sign_in();
    service_.server().route("POST", "/v1/party/invite", c.reply);
    State state;
    state.friends = {make_friend("f1", "Fin", true)};
    set_state(state);
    const NodeId invite = with_class(ui(), friends_card(), "mini-invite").at(0);
    click(invite);
    // The click disables the button at once, so its return to enabled marks the end of the failed
    // try. The tooltip is read only after that: the client's own message without a session, the
    // server's "error" text for a refused request.
    ASSERT_TRUE(world_.pulse_until([&] { return !disabled(ui(), invite); })) << c.name;
    EXPECT_EQ(tooltip_of(ui(), invite), c.tooltip) << c.name;
  }
  // A second try that succeeds keeps the check mark.
  service_.server().route("POST", "/v1/party/invite", Reply::json("{}"));
  const NodeId invite = with_class(ui(), friends_card(), "mini-invite").at(0);
  // The refused try above is already in the server's record, so the wait is for one more than the
  // present count and not for exactly one.
  const std::size_t before = invites().size();
  click(invite);
  ASSERT_TRUE(world_.pulse_until([&] { return invites().size() == before + 1; }));
  world_.pulses(5);
  EXPECT_TRUE(disabled(ui(), invite));
}

// ---- Running ----------------------------------------------------------------

TEST(RunningUptime, DurationTexts) {
  // Times are in milliseconds and parts are cut off, never rounded up: 59,999 is still "59 s" and
  // 3,599,999 still "59 min". 5,430,000 is 90 minutes and 30 seconds, which reads "1 h 30 min"
  // without the seconds. A start after now counts as zero.
  const struct {
    std::int64_t elapsed;
    const char* text;
  } cases[] = {{0, "0 s"},          {59'999, "59 s"},          {60'000, "1 min"},          {3'599'999, "59 min"},
               {3'600'000, "1 h 0 min"}, {5'430'000, "1 h 30 min"}, {-5'000, "0 s"}, {-1, "0 s"}};
  const std::int64_t now = 1'700'000'000'000;
  for (const auto& c : cases) EXPECT_EQ(duration_text(now - c.elapsed, now), c.text) << c.elapsed;
}

// The card's panel is built once per test, and each call of running() fills the same list box
// again from the listed games and the launch under way. The three row actions are recorded as a
// word and the game's id, so calls_ shows both which action ran and in what order.
class RunningCard : public HomePanels {
 protected:
  RunningCard() {
    panel_ = shell_.running_card(card_);
    panel_.show_window = [this](Ui&, const auto& game) { calls_.push_back("window " + game->id); };
    panel_.show_logs = [this](Ui&, const auto& game) { calls_.push_back("logs " + game->id); };
    panel_.relaunch = [this](Ui&, const auto& game) { calls_.push_back("relaunch " + game->id); };
  }
  // Read from the list box at each call, because running() rebuilds the rows and ids kept from
  // before it may be stale.
  std::vector<NodeId> rows() { return ui().children(panel_.list_box); }

  NodeId card_;
  RunningPanel panel_;
  std::vector<std::string> calls_;
};

TEST_F(RunningCard, NothingRunningShowsTheHint) {
  running(panel_, ui());
  EXPECT_EQ(ui().text(panel_.count_label), "");
  EXPECT_EQ(style_of(ui(), panel_.count_label), "");
  // The hint is itself a child of the list box, so an idle card has one row although no game runs.
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(ui().text(rows()[0]), "Nothing running. Press Play and your games show up here.");
  EXPECT_TRUE(ui().has_class(rows()[0], "home-card-empty"));
  EXPECT_TRUE(panel_.tickers->empty());
}

TEST_F(RunningCard, GamesThenTheStartingRowWithCountAndUptime) {
  // The line under the name prefers the server's address, then the game version. Survival has both
  // and shows the address, Creative shows its version, and Bare has neither, which leaves the
  // separator and the uptime alone.
  testing::ListedGame server_game(world_.home.path() / "a", testing::game_profile("Survival", "1.21.4"), "play.example.net");
  testing::ListedGame version_game(world_.home.path() / "b", testing::game_profile("Creative", "1.20.1"));
  testing::ListedGame bare_game(world_.home.path() / "c", testing::game_profile("Bare", std::nullopt));
  for (auto* g : {&server_game, &version_game, &bare_game}) {
    ASSERT_TRUE(g->game);
    // A start one minute ahead keeps the uptime at "0 s" however long the test takes, since a
    // negative duration reads as zero.
    g->game->started_at = dori::clock::now_millis() + 60'000;  // in the future: "0 s"
  }
  // The starting row needs both this name and a visible progress box. Further down the box alone
  // is hidden while the name stays, and the count drops from four to three.
  panel_.starting_name = "Modded";
  ui().set_visible(panel_.progress_box, true);
  running(panel_, ui());
  EXPECT_EQ(ui().text(panel_.count_label), "4 RUNNING");
  EXPECT_EQ(style_of(ui(), panel_.count_label), "-fx-text-fill: #4cd07d;");
  ASSERT_EQ(rows().size(), 4u);
  EXPECT_EQ(texts(ui(), with_class(ui(), panel_.list_box, "run-name")),
            (std::vector<std::string>{"Survival", "Creative", "Bare", "Modded"}));
  EXPECT_EQ(texts(ui(), with_class(ui(), panel_.list_box, "run-sub")),
            (std::vector<std::string>{"play.example.net \u00b7 0 s", "1.20.1 \u00b7 0 s", " \u00b7 0 s", "Starting"}));
  EXPECT_TRUE(ui().has_class(rows()[3], "run-row-starting"));
  // One ticker entry for each running game. The starting row says "Starting" in place of an
  // uptime, so it adds none.
  EXPECT_EQ(panel_.tickers->size(), 3u);
  EXPECT_EQ(tooltip_of(ui(), rows()[0]), "Show the game");

  ui().set_visible(panel_.progress_box, false);
  running(panel_, ui());
  EXPECT_EQ(ui().text(panel_.count_label), "3 RUNNING") << "no starting row once the launch is prepared";
}

TEST_F(RunningCard, TwoRunningWithALaunch) {
  testing::ListedGame game(world_.home.path() / "a", testing::game_profile("Survival", "1.21.4"));
  ASSERT_TRUE(game.game);
  // The launch counts as running in the header: one listed game and one being started make two.
  panel_.starting_name = "Next";
  ui().set_visible(panel_.progress_box, true);
  running(panel_, ui());
  EXPECT_EQ(ui().text(panel_.count_label), "2 RUNNING");
  EXPECT_EQ(texts(ui(), with_class(ui(), panel_.list_box, "run-name")),
            (std::vector<std::string>{"Survival", "Next"}));
}

TEST_F(RunningCard, RowClickShowsTheGameAndButtonsKeepTheirClicks) {
  testing::ListedGame game(world_.home.path() / "a", testing::game_profile("Survival", "1.21.4"));
  ASSERT_TRUE(game.game);
  running(panel_, ui());
  const NodeId row = rows().at(0);
  // The clicks go to the name, then to the first and second icon in tree order, which are logs and
  // relaunch. The recorded list must hold exactly three entries: a button that let its click
  // through to the row would add another "window".
  click(with_class(ui(), row, "run-name").at(0));
  click(with_class(ui(), row, "run-icon").at(0));
  click(with_class(ui(), row, "run-icon").at(1));
  const std::string id = game.game->id;
  EXPECT_EQ(calls_, (std::vector<std::string>{"window " + id, "logs " + id, "relaunch " + id}));
}

TEST_F(RunningCard, StopAsksFirstAndEndsTheGameOnTheSecondClick) {
  // The script ignores the TERM signal and loops without end, so a polite request to stop leaves
  // it running. That keeps the game alive for the second click, which has to end it by force.
  testing::ListedGame game(world_.home.path() / "a", testing::game_profile("Survival", "1.21.4"),
                           std::nullopt, "trap '' TERM\nwhile true; do sleep 1; done\n");
  ASSERT_TRUE(game.game);
  running(panel_, ui());
  const NodeId stop = with_class(ui(), rows().at(0), "run-icon-danger").at(0);
  click(stop);
  EXPECT_TRUE(game.game->stop_started);
  EXPECT_EQ(tooltip_of(ui(), stop), "Still running? Click again to end it right away");
  EXPECT_TRUE(game.game->is_running());
  // That a stop was asked for is kept on the game, not on the row. The new button therefore starts
  // at the second step, and its click ends the game without asking again.
  running(panel_, ui());  // a rebuilt row of the same game forces it too
  click(with_class(ui(), rows().at(0), "run-icon-danger").at(0));
  EXPECT_TRUE(game.game->process->wait_timeout(std::chrono::seconds(20)));
  EXPECT_TRUE(calls_.empty()) << "Stop is not a row click";
}

TEST_F(RunningCard, StartingRowFillFollowsTheLaunchProgress) {
  panel_.starting_name = "Modded";
  ui().set_visible(panel_.progress_box, true);
  running(panel_, ui());
  ui().layout();
  const NodeId fill = with_class(ui(), panel_.list_box, "run-fill").at(0);
  const NodeId track = with_class(ui(), panel_.list_box, "run-track").at(0);
  // The track has a width only after the layout above. The assertion below matters because with a
  // track of width zero every expected fill would be zero too and the loop would prove nothing.
  const double width = ui().node_bounds(track).width;
  ASSERT_GT(width, 0);
  // The fill is the track's width times the progress, held at the full track: 0.5 gives half of
  // it, and 1.7 gives the same width as 1.
  for (const auto& [progress, expected] : std::vector<std::pair<double, double>>{{0, 0}, {0.5, 0.5}, {1, 1}, {1.7, 1}}) {
    // running() is not called again in this loop, so the fill has to follow the progress bar by
    // itself, with just a new layout.
    ui().set_progress(panel_.progress_bar, progress);
    ui().layout();
    EXPECT_DOUBLE_EQ(ui().node_bounds(fill).width, width * expected) << progress;
  }
}

TEST_F(RunningCard, TickerRunsInAWindowAndIsFreedWithItsCard) {
  testing::ListedGame game(world_.home.path() / "a", testing::game_profile("Survival", "1.21.4"));
  ASSERT_TRUE(game.game);
  running(panel_, ui());
  // The returned number is kept so that the animation can still be looked up after its card has
  // been destroyed.
  const std::size_t ticker = start_uptime_ticker(ui(), card_, panel_.tickers);
  world_.pulse();
  ASSERT_NE(ui().animation(ticker), nullptr);
  const NodeId uptime = with_class(ui(), rows().at(0), "run-sub").at(0);
  // Emptying the text makes the ticker's work visible at once: whatever appears here next was
  // written by it. Otherwise the test would have to wait until the uptime changes.
  ui().set_text(uptime, "");
  ASSERT_TRUE(world_.pulse_until([&] { return !ui().text(uptime).empty(); })) << "the ticker runs";

  show(ui().region());  // the card's page is replaced and destroyed
  // The card's end is awaited first and the ticker's after it, since the ticker ends as a result
  // of its card being gone.
  ASSERT_TRUE(world_.pulse_until([&] { return !ui().live(card_); }));
  EXPECT_TRUE(world_.pulse_until([&] { return ui().animation(ticker) == nullptr; })) << "the ticker is freed";
}

}  // namespace
}  // namespace dori_launcher::screens::home::panels
