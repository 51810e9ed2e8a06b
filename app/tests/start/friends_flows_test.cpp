// The Friends page's flows against the loopback service: every friend
// action's exact body and notice, the confirm buttons (one request for
// three presses), the add-friend field across failures, the coalesced
// rebuilds, the chat refreshed in place, loading, reading and sending
// messages, the listener leaving with the page, the focus kept across a
// rebuild, the texts typed kept for the same player only, and the Party
// column rule.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <unordered_set>
#include <string>
#include <vector>

#include "dori/launcher/app/account.hpp"
#include "dori/launcher/app/free_in_steps.hpp"
#include "dori/launcher/screens/social/friends/actions.hpp"
#include "dori/launcher/screens/social/friends/chat.hpp"
#include "dori/launcher/screens/social/friends/list.hpp"
#include "dori/launcher/screens/social/friends/page.hpp"
#include "dori/launcher/screens/social/friends/select.hpp"
#include "dori/launcher/screens/social/on_its_way.hpp"
#include "dori/net/social/presence.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/player_text.hpp"
#include "dori/testsupport/stepping_clock.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/event/focus.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/event/keyboard.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/render_gate.hpp"
#include "start/field_drafts.hpp"
#include "start/friends_world.hpp"
#include "start/home_cards_fixture.hpp"

namespace dori_launcher::screens::social::friends {
namespace {

using dori::testsupport::Reply;
using dori_core::Json;
using dori_net::social::Activity;
using dori_net::social::Event;
using dori_net::social::Friend;
using dori_net::social::Message;
using dori_net::social::State;
using testing::FriendsWorld;
using testing::make_friend;
using testing::player_id;
using testing::ServiceWorld;

constexpr std::int64_t kNow = 1'773'154'800'000;

const std::string kAspen = player_id('p', 1);
const std::string kRowan = player_id('p', 2);
const std::string kMaple = player_id('r', 1);
const std::string kBirch = player_id('r', 2);
const std::string kCedar = player_id('r', 3);
const std::string kWillow = player_id('q', 1);

State state() {
  State s;
  s.me = dori_net::social::Me{ServiceWorld::kPlayer, "Steve", false};
  s.incoming = {{kMaple, "Maple", kNow - 60'000}, {kBirch, "Birch", kNow - 120'000}};
  s.outgoing = {{kCedar, "Cedar", kNow - 180'000}};
  s.friends = {make_friend(kAspen, "Aspen", true, Activity{"server", "  play.maple.net  "}, 3),
               make_friend(kRowan, "Rowan", true, Activity{"launcher", std::nullopt})};
  s.blocked = {{kWillow, "Willow"}};
  return s;
}

Json body_of(const testing::RecordedRequest& request) { return Json::parse(request.body); }

std::optional<dori_ui::color::Color> fill_of(const dori_ui::ui::Ui& ui, NodeId node) {
  const dori_ui::node::Node* n = ui.node(node);
  if (!n || !n->style.get().text_fill) return std::nullopt;
  return std::get<dori_ui::color::Color>(*n->style.get().text_fill);
}

// The friend rows of a list by the friend each shows, in their order.
std::vector<std::pair<std::string, NodeId>> friend_rows(dori_ui::ui::Ui& ui, NodeId host) {
  std::vector<std::pair<std::string, NodeId>> rows;
  for (const NodeId row : ui.lookup_all(host, ".friend-row")) {
    if (const std::optional<std::string> uuid = row_friend(ui, row)) rows.emplace_back(*uuid, row);
  }
  return rows;
}

// The friend list's scroll pane (the only one of the friends area).
NodeId list_pane(dori_ui::ui::Ui& ui, NodeId host) { return ui.lookup_all(host, "ScrollPane").at(0); }

// The list scrolled by `pixels` (down when more than 0), its frames run.
void scroll_by(FriendsWorld& w, double pixels) {
  const NodeId pane = list_pane(w.ui(), w.host());
  const auto* data = w.ui().node(pane)->kind.get<dori_ui::node::ScrollPaneData>();
  const double range = data->content_height - data->viewport_height;
  ASSERT_GT(range, 0);
  w.ui().set_vvalue(pane, data->v_value + pixels / range * (data->v_max - data->v_min));
  w.settle();
}

// Scrolls the list down half a view at a time to its end, each step's
// frames run: every row comes on the way.
void scroll_through(FriendsWorld& w) {
  const NodeId pane = list_pane(w.ui(), w.host());
  for (int step = 0; step < 1000; ++step) {
    const auto* data = w.ui().node(pane)->kind.get<dori_ui::node::ScrollPaneData>();
    if (data->v_value >= data->v_max) return;
    scroll_by(w, data->viewport_height / 2);
  }
  ADD_FAILURE() << "the list never reached its end";
}

// The nodes of the subtree.
std::size_t nodes_under(const dori_ui::ui::Ui& ui, NodeId root) {
  std::size_t count = 0;
  std::vector<NodeId> pending{root};
  while (!pending.empty()) {
    const dori_ui::node::Node* n = ui.node(pending.back());
    pending.pop_back();
    if (!n) continue;
    ++count;
    pending.insert(pending.end(), n->children.begin(), n->children.end());
  }
  return count;
}

class FriendsFlows : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_TRUE(w_.shell.world.settle()); }

  dori_ui::ui::Ui& ui() { return w_.ui(); }
  void open(State s = state()) {
    w_.set_state(std::move(s));
    w_.open();
  }
  NodeId host() { return w_.host(); }
  // The node showing the text inside the subtree; a failure when none does.
  NodeId in(NodeId root, const std::string& text) {
    const std::optional<NodeId> found = testing::find_text(ui(), root, text);
    EXPECT_TRUE(found) << text;
    return found.value_or(NodeId{});
  }
  NodeId shown(const std::string& text) { return in(w_.shell.handles.window_root, text); }
  // The row (friend or request) that names the player.
  NodeId row_named(const std::string& name) {
    for (const NodeId row : ui().lookup_all(host(), ".friend-row")) {
      if (testing::find_text(ui(), row, name)) return row;
    }
    ADD_FAILURE() << "no row for " << name;
    return {};
  }
  NodeId add_field() { return ui().lookup_all(host(), "#add-friend").at(0); }
  std::shared_ptr<ViewCell> view() { return w_.view(); }
  // The open drawer's message input.
  NodeId chat_input() {
    const std::vector<NodeId> drawers = ui().lookup_all(host(), ".chat-drawer");
    EXPECT_EQ(drawers.size(), 1u);
    return ui().lookup_all(drawers.at(0), "TextField").at(0);
  }
  void press(NodeId node) { ui().fire_action(node); }
  void settle() { w_.settle(); }
  // Opens Aspen's chat and waits for it.
  void open_chat() {
    select(ui(), kAspen, host());
    settle();
  }
  std::size_t count(const std::string& path) { return w_.sent(path).size(); }
  // Aspen's chat open, the button pressed and confirmed.
  void confirm_twice(const std::string& text) {
    open_chat();
    const NodeId b = shown(text);
    press(b);
    press(b);
  }

  testing::FriendsTime time_{kNow};
  FriendsWorld w_;
};

// ---- Friend actions ---------------------------------------------------------

TEST_F(FriendsFlows, EachActionSendsItsBodyAndShowsItsNotice) {
  blocked_expanded() = true;
  const struct {
    const char* what;
    std::function<void()> run;
    const char* path;
    Json body;
    const char* notice;
  } cases[] = {
      {"accept", [&] { press(in(row_named("Maple"), "Accept")); }, "/v1/social/respond",
       Json{{"uuid", kMaple}, {"accept", true}}, "You're now friends with Maple"},
      {"decline", [&] { press(in(row_named("Birch"), "Decline")); }, "/v1/social/respond",
       Json{{"uuid", kBirch}, {"accept", false}}, "Declined Birch"},
      {"cancel", [&] { press(in(row_named("Cedar"), "Cancel")); }, "/v1/social/cancel", Json{{"uuid", kCedar}},
       "Cancelled request to Cedar"},
      {"unblock", [&] { press(in(row_named("Willow"), "Unblock")); }, "/v1/social/unblock", Json{{"uuid", kWillow}},
       "Unblocked Willow"},
      {"invite",
       [&] {
         w_.hover(row_named("Rowan"));
         press(in(row_named("Rowan"), "Party"));
       },
       "/v1/party/invite", Json{{"target", kRowan}},
       "Invited Rowan to your party"},
      {"unfriend", [&] { confirm_twice("Unfriend"); }, "/v1/social/unfriend", Json{{"uuid", kAspen}}, "Removed Aspen"},
      {"block", [&] { confirm_twice("Block"); }, "/v1/social/block", Json{{"target", kAspen}}, "Blocked Aspen"},
  };
  open();
  for (const auto& c : cases) {
    w_.service.server().clear_log();
    c.run();
    settle();
    const std::vector<testing::RecordedRequest> sent = w_.sent(c.path);
    ASSERT_EQ(sent.size(), 1u) << c.what;
    EXPECT_EQ(body_of(sent[0]), c.body) << c.what;
    EXPECT_EQ(sent[0].header("Authorization"), std::string("Bearer ") + ServiceWorld::kToken) << c.what;
    EXPECT_EQ(fill_of(ui(), shown(c.notice)), dori_ui::color::Color::parse("#6fe39a")) << c.what;
    EXPECT_EQ(view()->borrow()->notice, c.notice);
    if (std::string(c.path) == "/v1/party/invite") {
      EXPECT_EQ(count("/v1/party/state"), 1u) << "the party refreshed";
    }
  }
}

// A second press, or the row's other answer, while an action's request is
// on its way sends nothing: one request each.
TEST_F(FriendsFlows, EachActionSendsOneRequestUntilItsAnswerIsIn) {
  blocked_expanded() = true;
  const auto tap = [&](const char* name, const char* text) {
    return [this, name, text] { press(in(row_named(name), text)); };
  };
  const auto party = [&] {
    w_.hover(row_named("Rowan"));
    press(in(row_named("Rowan"), "Party"));
  };
  const auto confirm = [&](const char* text) {
    return [this, text] {
      const NodeId b = shown(text);
      press(b);
      press(b);
    };
  };
  // Again on the page left and opened again while the first answer is held.
  const auto reopened = [&](const char* name, const char* text) {
    return [this, name, again = tap(name, text)] {
      const NodeId before = host();
      w_.open_again_unsettled("friends", [&] { return host() != before && testing::find_text(ui(), host(), name); });
      again();
    };
  };
  const struct {
    const char* what;
    std::function<void()> first;
    std::function<void()> again;
    const char* path;
    bool in_chat;
  } cases[] = {
      {"accept, then decline", tap("Maple", "Accept"), tap("Maple", "Decline"), "/v1/social/respond", false},
      {"decline", tap("Birch", "Decline"), tap("Birch", "Decline"), "/v1/social/respond", false},
      {"cancel, the page opened again", tap("Cedar", "Cancel"), reopened("Cedar", "Cancel"), "/v1/social/cancel",
       false},
      {"cancel", tap("Cedar", "Cancel"), tap("Cedar", "Cancel"), "/v1/social/cancel", false},
      {"unblock", tap("Willow", "Unblock"), tap("Willow", "Unblock"), "/v1/social/unblock", false},
      {"invite", party, party, "/v1/party/invite", false},
      {"unfriend", confirm("Unfriend"), confirm("Unfriend"), "/v1/social/unfriend", true},
      {"block", confirm("Block"), confirm("Block"), "/v1/social/block", true},
  };
  open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.in_chat) open_chat();
    w_.expect_one_request(c.path, c.first, c.again);
    EXPECT_FALSE(social::on_its_way::any(ui()));
  }
}

TEST_F(FriendsFlows, AFailedActionShowsTheServiceErrorInRed) {
  w_.service.server().route("POST", "/v1/social/cancel", Reply::json(R"({"error":"That request is gone"})", 404));
  open();
  press(in(row_named("Cedar"), "Cancel"));
  settle();
  EXPECT_EQ(fill_of(ui(), shown("That request is gone")), dori_ui::color::Color::parse("#ff7070"));
  EXPECT_TRUE(view()->borrow()->notice_is_error);

  w_.social().context().token->set(std::nullopt);
  press(in(row_named("Cedar"), "Cancel"));
  settle();
  EXPECT_TRUE(testing::find_text(ui(), host(), "Not connected to the Dori server"));
}

// A bare code word of the service is no sentence: the notice says what the
// status means instead.
TEST_F(FriendsFlows, AnErrorCodeFromTheServiceReadsAsASentence) {
  const struct {
    const char* what;
    std::function<void()> run;
    const char* path;
    const char* code;
    std::uint16_t status;
    const char* notice;
  } cases[] = {
      {"add",
       [&] {
         ui().set_input_text(add_field(), "Zed");
         press(add_field());
       },
       "/v1/social/request", "not_found", 404, "The Dori server turned that down"},
      {"accept", [&] { press(in(row_named("Maple"), "Accept")); }, "/v1/social/respond", "forbidden", 403,
       "The Dori server turned that down"},
      {"invite",
       [&] {
         w_.hover(row_named("Rowan"));
         press(in(row_named("Rowan"), "Party"));
       },
       "/v1/party/invite", "internal_error", 503, "The Dori server is unavailable right now"},
  };
  open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    w_.service.server().route("POST", c.path, Reply::json(Json{{"error", c.code}}.dump(), c.status));
    c.run();
    settle();
    ASSERT_EQ(w_.sent(c.path).size(), 1u);
    EXPECT_EQ(fill_of(ui(), shown(c.notice)), dori_ui::color::Color::parse("#ff7070"));
    EXPECT_FALSE(testing::find_text(ui(), host(), c.code));
    for (const std::string& t : w_.shell.texts_under(host())) EXPECT_FALSE(dori::testsupport::internal_word(t)) << t;
  }
}

TEST_F(FriendsFlows, ThePartyButtonDoesNotSelectItsFriend) {
  open();
  const NodeId row = row_named("Rowan");
  w_.hover(row);
  w_.click(in(row, "Party"));
  settle();
  EXPECT_EQ(count("/v1/party/invite"), 1u);
  EXPECT_FALSE(view()->borrow()->selected);
  EXPECT_TRUE(ui().lookup_all(host(), ".chat-drawer").empty());

  w_.click(row_named("Rowan"));
  settle();
  EXPECT_EQ(view()->borrow()->selected, kRowan) << "the row itself selects";
}

TEST_F(FriendsFlows, ConfirmButtonsArmForThreeSecondsAndSendOnceForThreePresses) {
  open();
  open_chat();
  const NodeId unfriend = shown("Unfriend");
  press(unfriend);
  EXPECT_EQ(ui().text(unfriend), "Sure?");
  EXPECT_TRUE(ui().has_class(unfriend, "button-danger"));
  // 2992 ms of fixed 16 ms frames: still armed; past 3000 ms: back.
  w_.shell.world.pulses(187);
  EXPECT_EQ(ui().text(unfriend), "Sure?");
  w_.shell.world.pulses(2);
  EXPECT_EQ(ui().text(unfriend), "Unfriend");
  EXPECT_FALSE(ui().has_class(unfriend, "button-danger"));
  EXPECT_EQ(count("/v1/social/unfriend"), 0u);

  // Arm, confirm, and a third press before the answer: one request.
  press(unfriend);
  press(unfriend);
  EXPECT_EQ(ui().text(unfriend), "Unfriend") << "the confirming press disarms";
  press(unfriend);
  EXPECT_EQ(ui().text(unfriend), "Sure?") << "a third press only arms again";
  settle();
  EXPECT_EQ(count("/v1/social/unfriend"), 1u);
}

TEST_F(FriendsFlows, AddFriendTrimsSendsAndKeepsTheTextOnFailure) {
  open();
  ui().set_input_text(add_field(), "  Steve  ");
  press(shown("Add"));
  settle();
  ASSERT_EQ(count("/v1/social/request"), 1u);
  EXPECT_EQ(body_of(w_.sent("/v1/social/request")[0]), (Json{{"target", "Steve"}}));
  EXPECT_EQ(fill_of(ui(), shown("Friend request sent to Steve")), dori_ui::color::Color::parse("#6fe39a"));
  EXPECT_EQ(ui().text(add_field()), "");

  w_.service.server().route("POST", "/v1/social/request", Reply::json(R"({"error":"No player called Zed"})", 404));
  ui().set_input_text(add_field(), "  Zed  ");
  press(add_field());  // Enter
  settle();
  EXPECT_EQ(body_of(w_.sent("/v1/social/request").back()), (Json{{"target", "Zed"}}));
  EXPECT_EQ(ui().text(add_field()), "  Zed  ") << "the field keeps what was typed";
  EXPECT_EQ(fill_of(ui(), shown("No player called Zed")), dori_ui::color::Color::parse("#ff7070"));

  ui().set_input_text(add_field(), " \u3000\t ");
  press(shown("Add"));
  settle();
  EXPECT_EQ(count("/v1/social/request"), 2u) << "white space only sends nothing";
}

// Enter and Add while a friend request is on its way send no other, also
// after a social change built the page again.
TEST_F(FriendsFlows, AddFriendSendsOneRequestUntilItsAnswerIsIn) {
  open();
  ui().set_input_text(add_field(), "Steve");
  const auto enter_and_add = [&] {
    press(add_field());
    press(shown("Add"));
  };
  w_.expect_one_request(
      "/v1/social/request", [&] { press(add_field()); },
      [&] {
        enter_and_add();
        const NodeId body = *view()->borrow()->body;
        dori_net::social::post_event(w_.social(), Event::make("state"));
        ASSERT_TRUE(w_.shell.world.pulse_until([&] { return *view()->borrow()->body != body; }))
            << "the page built again";
        EXPECT_EQ(ui().text(add_field()), "Steve");
        enter_and_add();
      });
  EXPECT_TRUE(testing::find_text(ui(), host(), "Friend request sent to Steve"));
  ui().set_input_text(add_field(), "Zed");
  press(add_field());
  settle();
  EXPECT_EQ(body_of(w_.sent("/v1/social/request").back()), (Json{{"target", "Zed"}})) << "the next one goes";
}

TEST_F(FriendsFlows, TheToggleSendsTheOppositeOfWhatItShowed) {
  open();
  press(shown("Hide me"));
  settle();
  ASSERT_EQ(count("/v1/social/status"), 1u);
  EXPECT_EQ(body_of(w_.sent("/v1/social/status")[0]), (Json{{"invisible", true}}));
  EXPECT_TRUE(testing::find_text(ui(), host(), "You now appear offline"));
  EXPECT_TRUE(testing::find_text(ui(), host(), "Hide me")) << "the header follows the state, not the press";
  EXPECT_EQ(Json::parse(dori::testsupport::read_file(w_.shell.data_dir() / "config/social.json")),
            (Json{{"invisible", true}}));

  State hidden = state();
  hidden.me->invisible = true;
  open(hidden);
  press(shown("Go online"));
  settle();
  EXPECT_EQ(body_of(w_.sent("/v1/social/status").back()), (Json{{"invisible", false}}));
  EXPECT_TRUE(testing::find_text(ui(), host(), "Friends can see you again"));
}

// ---- Rebuilds and the listener -------------------------------------------

TEST_F(FriendsFlows, TenSocialChangesInOneFrameRenderOnce) {
  open();
  // Every render puts a new column in.
  std::unordered_set<NodeId> columns;
  ui().on(host(), dori_ui::event::kChildrenChanged, [&columns](dori_ui::ui::Ui& u, NodeId self) {
    for (const NodeId child : u.children(self)) columns.insert(child);
  });
  for (int i = 0; i < 10; ++i) dori_net::social::post_event(w_.social(), Event::make("state"));
  settle();
  EXPECT_EQ(columns.size(), 1u);
  EXPECT_FALSE(view()->borrow()->rebuild_queued);
}

// A social change builds the list again where the player left it.
TEST_F(FriendsFlows, ASocialChangeKeepsTheListsScrollValue) {
  open(testing::crowd(200, 60, 0, 0, kNow));
  const auto pane = [&] {
    const std::vector<NodeId> panes = ui().lookup_all(host(), "ScrollPane");
    EXPECT_EQ(panes.size(), 1u);
    return panes.at(0);
  };
  const NodeId before = pane();
  ui().set_vvalue(before, 0.8);
  ui().layout();
  dori_net::social::post_event(w_.social(), Event::make("presence"));
  settle();
  const NodeId after = pane();
  EXPECT_NE(after, before) << "the list was built again";
  EXPECT_EQ(ui().node(after)->kind.get<dori_ui::node::ScrollPaneData>()->v_value, 0.8);
}

// A first visit builds the rows of a long list in sight in its first frame
// (which holds only what its share of the frame built), those near the
// view over the frames after, and the others as a scroll brings them near,
// in order. The first frame is taken on a clock on which each reading is
// 3 ms later, as on a slow machine: its share runs out the same way on
// every machine.
TEST(FriendsFill, ALongListsRowsComeInOrderAsAScrollBringsThemNear) {
  blocked_expanded() = true;
  FriendsWorld w;
  w.set_state(testing::crowd(200, 100, 5, 10, dori::clock::now_millis()));
  std::size_t first = 0;
  {
    const dori::testsupport::SteppingClock slow(std::chrono::milliseconds(3));
    w.shell.app->navigate(w.ui(), "friends");
    w.ui().layout();
    first = friend_rows(w.ui(), w.host()).size();
  }
  EXPECT_GE(first, 1u);
  EXPECT_LT(first, 200u) << "the rest come over the frames after";
  w.settle();
  EXPECT_LT(friend_rows(w.ui(), w.host()).size(), 100u) << "rows far below the view wait for a scroll";
  scroll_through(w);
  const auto rows = friend_rows(w.ui(), w.host());
  ASSERT_EQ(rows.size(), 200u);
  for (int i = 0; i < 200; ++i) {
    // ONLINE first (the first 100), then OFFLINE, each in the state's order.
    EXPECT_EQ(rows[static_cast<std::size_t>(i)].first, player_id('s', i));
  }
  EXPECT_EQ(w.ui().lookup_all(w.host(), ".friend-row-last").size(), 3u) << "the last row of each group";
  EXPECT_EQ(w.ui().lookup_all(w.host(), ".friend-row").size(), 200u + 5 + 10) << "the requests and the blocked";
  blocked_expanded() = false;
  EXPECT_TRUE(w.shell.world.settle());
}

// The first frame of a long list builds the rows it shows, not as many as
// its budget would allow: with the clock held still (a budget that never
// runs out) the rows out of sight come over the frames after, only those
// near the view.
TEST(FriendsFill, TheFirstFrameBuildsOnlyTheRowsInSight) {
  dori::testsupport::FakeClock clock;
  clock.drive_from_this_thread();
  FriendsWorld w;
  w.set_state(testing::crowd(200, 100, 5, 10, dori::clock::now_millis()));
  w.shell.app->navigate(w.ui(), "friends");
  w.ui().layout();
  const auto first = friend_rows(w.ui(), w.host());
  const auto in_sight = std::count_if(first.begin(), first.end(), [&](const auto& row) {
    return dori_ui::render_gate::node_in_view(w.ui(), row.second);
  });
  EXPECT_GE(in_sight, 4);
  EXPECT_LE(first.size(), static_cast<std::size_t>(in_sight + 1)) << "a row cut by the view's edge at most";
  w.settle();
  const auto settled = friend_rows(w.ui(), w.host());
  EXPECT_GT(settled.size(), first.size()) << "the rows near the view came";
  EXPECT_LT(settled.size(), 100u) << "rows far below the view wait for a scroll";
}

// A settled page holds the rows near its view, not every row: as many
// nodes with a thousand friends as with fifty, so the rebuild that replaces
// it walks and lets go of no more.
TEST(FriendsNearRows, ASettledPageHoldsAsManyNodesWhateverTheFriends) {
  const auto settled_nodes = [](int friends) {
    FriendsWorld w;
    w.set_state(testing::crowd(friends, friends / 2, 5, 10, dori::clock::now_millis()));
    w.open();
    return nodes_under(w.ui(), w.host());
  };
  const std::size_t fifty = settled_nodes(50);
  for (const int friends : {200, 1000}) {
    SCOPED_TRACE(friends);
    EXPECT_EQ(settled_nodes(friends), fifty);
  }
}

// Tab from the last control of the last row built goes on to the first
// control of the next friend's row, built then; Shift+Tab from the first
// row built after a jump to the end goes back to the last control of the
// friend before it. Nothing is skipped either way.
TEST(FriendsNearRows, TabOntoARowNotBuiltYetBuildsItAndGoesIntoIt) {
  const struct {
    const char* name;
    bool backwards;
  } cases[] = {{"Tab", false}, {"Shift+Tab", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FriendsWorld w;
    w.set_state(testing::crowd(200, 100, 0, 0, dori::clock::now_millis()));
    w.open();
    if (c.backwards) {
      w.ui().set_vvalue(list_pane(w.ui(), w.host()), 1e9);
      w.settle();
    }
    const auto rows = friend_rows(w.ui(), w.host());
    ASSERT_FALSE(rows.empty());
    const auto number = [](const std::string& id) { return std::stoi(id.substr(id.find_first_not_of('s'))); };
    // Backwards, the first row after the friends not built.
    std::size_t at = rows.size() - 1;
    if (c.backwards) {
      for (at = 1; at < rows.size() && number(rows[at].first) == number(rows[at - 1].first) + 1; ++at) {
      }
      ASSERT_LT(at, rows.size()) << "rows between the top and the end are not built";
    }
    const auto& [from_id, from_row] = rows[at];
    const int from = number(from_id);
    ASSERT_TRUE(c.backwards ? from > 0 : from < 199) << "a friend is left to build";
    const std::vector<NodeId> controls = dori_ui::event::focus_traversal_order(w.ui(), from_row);
    ASSERT_FALSE(controls.empty());
    w.ui().focus(c.backwards ? controls.front() : controls.back());
    dori_ui::event::Modifiers shift;
    shift.shift = c.backwards;
    const std::size_t window = w.shell.handles.window;
    dori_ui::event::handle_key_event(w.ui(), window, dori_ui::event::key::kTab, true, shift);
    w.settle();
    const std::string next = player_id('s', c.backwards ? from - 1 : from + 1);
    std::optional<NodeId> next_row;
    for (const auto& [id, row] : friend_rows(w.ui(), w.host())) {
      if (id == next) next_row = row;
    }
    ASSERT_TRUE(next_row) << "the next friend's row was built";
    const std::vector<NodeId> its = dori_ui::event::focus_traversal_order(w.ui(), *next_row);
    ASSERT_FALSE(its.empty());
    EXPECT_EQ(w.ui().focused_node(window), std::optional(c.backwards ? its.back() : its.front()));
    EXPECT_TRUE(w.ui().node(*w.ui().focused_node(window))->state & dori_ui::node::kFocusVisible) << "its ring shows";
  }
}

// A list scrolled to its middle, over rows of different heights (every
// third friend's name wraps over lines), comes back with the same friend at
// the same place after a rebuild: the page built again by a navigation
// (its scroll kept in pixels) or by a social change (as a share of the
// list's length).
TEST(FriendsNearRows, AKeptScrollComesBackOverRowsOfDifferentHeights) {
  const struct {
    const char* name;
    bool navigation;
  } cases[] = {{"navigation", true}, {"social change", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FriendsWorld w;
    State s = testing::crowd(200, 100, 0, 0, dori::clock::now_millis());
    for (std::size_t i = 0; i < s.friends.size(); i += 3) s.friends[i].username = std::string(120, 'W') + std::to_string(i);
    w.set_state(s);
    w.open();
    for (int step = 0; step < 8; ++step) scroll_by(w, w.ui().viewport_bounds(list_pane(w.ui(), w.host())).height / 2);
    std::set<double> heights;
    for (const auto& row : friend_rows(w.ui(), w.host())) heights.insert(w.ui().bounds_in_window(row.second).height);
    ASSERT_GE(heights.size(), 2u) << "rows of different heights";
    // The first friend whose row starts in the view, and where.
    const auto first_in_view = [&w]() -> std::pair<std::string, double> {
      const double top = w.ui().viewport_bounds(list_pane(w.ui(), w.host())).y;
      for (const auto& [id, row] : friend_rows(w.ui(), w.host())) {
        const double y = w.ui().bounds_in_window(row).y;
        if (y >= top) return {id, y};
      }
      return {};
    };
    const auto before = first_in_view();
    ASSERT_FALSE(before.first.empty());
    ASSERT_NE(before.first, player_id('s', 0)) << "scrolled";
    if (c.navigation) {
      w.open();
    } else {
      dori_net::social::post_event(w.social(), Event::make("presence"));
      w.settle();
    }
    const auto after = first_in_view();
    EXPECT_EQ(after.first, before.first);
    EXPECT_NEAR(after.second, before.second, 0.5);
  }
}

// A first build's requests panel longer than the page builds every row in
// sight in its frame, even with the frame's budget used up (the clock moved
// on before the layout): rows coming in later would push the list below it
// out of sight after it showed. The others come over the frames after, in
// order, each marked as a row of the panel is.
TEST(FriendsFill, ALongRequestsPanelBuildsTheRowsInSightFirst) {
  dori::testsupport::FakeClock clock;
  clock.drive_from_this_thread();
  FriendsWorld w;
  State s = testing::crowd(200, 100, 30, 10, dori::clock::now_millis());
  s.outgoing = {{player_id('o', 1), "Sent0", dori::clock::now_millis()}, {player_id('o', 2), "Sent1", 0}};
  w.set_state(s);
  w.shell.app->navigate(w.ui(), "friends");
  clock.advance(std::chrono::milliseconds(50));
  w.ui().layout();
  const auto request_rows = [&] {
    const NodeId panel = w.ui().lookup_all(w.host(), ".friend-group").at(0);
    std::vector<NodeId> rows = w.ui().children(panel);
    rows.erase(rows.begin());  // the header
    return rows;
  };
  const std::vector<NodeId> first = request_rows();
  const auto in_sight = std::count_if(first.begin(), first.end(),
                                      [&](NodeId row) { return dori_ui::render_gate::node_in_view(w.ui(), row); });
  EXPECT_GE(in_sight, 4);
  EXPECT_LT(first.size(), 32u) << "rows out of sight wait for the frames after";
  EXPECT_LE(first.size(), static_cast<std::size_t>(2 * in_sight + 4));
  EXPECT_FALSE(dori_ui::render_gate::node_in_view(w.ui(), first.back())) << "the panel reaches out of sight";
  const auto friends = friend_rows(w.ui(), w.host());
  ASSERT_FALSE(friends.empty());
  EXPECT_FALSE(dori_ui::render_gate::node_in_view(w.ui(), friends.front().second)) << "the list stands below it";
  w.settle();
  const std::vector<NodeId> rows = request_rows();
  ASSERT_EQ(rows.size(), 32u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string name = i < 30 ? "Asker" + std::to_string(i) : "Sent" + std::to_string(i - 30);
    EXPECT_EQ(w.ui().text(w.ui().lookup_all(rows[i], ".t-strong").at(0)), name) << i;
    EXPECT_EQ(w.ui().has_class(rows[i], "friend-row-split"), i + 1 < rows.size()) << i;
    EXPECT_FALSE(w.ui().has_class(rows[i], "friend-row-last")) << i;
  }
  // Every request stays in reach: the panel scrolls with the list below it.
  NodeId pane = rows.back();
  while (!w.ui().has_class(pane, "scroll-pane")) {
    ASSERT_TRUE(w.ui().node(pane)->parent) << "the panel lies in a scroll pane";
    pane = *w.ui().node(pane)->parent;
  }
  // The values run from 0 at the top to 1 at the bottom.
  const dori_ui::ui::Bounds last = w.ui().bounds_in_window(rows.back());
  const NodeId panel = *w.ui().node(rows.back())->parent;
  const dori_ui::ui::Bounds content = w.ui().bounds_in_window(*w.ui().node(panel)->parent);
  const double shown = w.ui().viewport_bounds(pane).height;
  w.ui().set_vvalue(pane, (last.y + last.height - content.y - shown) / (content.height - shown));
  w.ui().layout();
  EXPECT_TRUE(dori_ui::render_gate::node_in_view(w.ui(), rows.back())) << "the last request scrolls into sight";
  w.ui().set_vvalue(pane, 1e9);
  w.settle();
  EXPECT_EQ(friend_rows(w.ui(), w.host()).back().first, player_id('s', 199));
  EXPECT_TRUE(dori_ui::render_gate::node_in_view(w.ui(), friend_rows(w.ui(), w.host()).back().second));
  EXPECT_TRUE(w.shell.world.settle());
}

// A rebuild keeps every row whose friend shows the same, builds the one
// that changed, and moves the selection's mark on the kept rows.
TEST_F(FriendsFlows, ARebuildKeepsTheRowsThatShowTheSame) {
  open(testing::crowd(200, 100, 5, 10, kNow));
  const auto rows = friend_rows(ui(), host());
  ASSERT_GT(rows.size(), 7u);
  {
    const auto locked = w_.social().lock_state();  // held while the list is walked
    for (Friend& f : locked->state->friends) {
      if (f.uuid == player_id('s', 7)) f.unread = 5;
    }
  }
  select(ui(), player_id('s', 0), host());  // one without unread messages: its row shows the same
  dori_net::social::post_event(w_.social(), Event::make("presence"));
  settle();
  // The rows near the view of both builds.
  const auto again = friend_rows(ui(), host());
  ASSERT_GT(again.size(), 7u);
  for (std::size_t i = 0; i < std::min(rows.size(), again.size()); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(again[i].first, rows[i].first);
    EXPECT_EQ(again[i].second != rows[i].second, i == 7) << "only the changed friend's row is new";
    EXPECT_EQ(ui().has_class(again[i].second, "friend-row-selected"), i == 0);
  }
  EXPECT_EQ(ui().text(in(again[7].second, "5")), "5") << "its new badge";
}

// The list built again under a still pointer: a row that shows the same is
// kept, and a row built anew because its friend changed is hovered; either
// shows its Party button without the pointer moving.
TEST_F(FriendsFlows, ARowRebuiltUnderAStillPointerKeepsItsPartyButton) {
  open();
  const NodeId before = row_named("Rowan");
  w_.hover(before);
  ASSERT_TRUE(ui().node(in(before, "Party"))->visible);
  dori_net::social::post_event(w_.social(), Event::make("presence"));
  settle();
  EXPECT_EQ(row_named("Rowan"), before) << "nothing changed: the row is kept";
  EXPECT_TRUE(ui().node(in(before, "Party"))->visible);

  {
    const auto locked = w_.social().lock_state();  // held while the list is walked
    for (Friend& f : locked->state->friends) {
      if (f.uuid == kRowan) f.activity = Activity{"server", "play.rowan.net"};
    }
  }
  dori_net::social::post_event(w_.social(), Event::make("presence"));
  settle();
  const NodeId after = row_named("Rowan");
  ASSERT_NE(after, before) << "the row was built again";
  EXPECT_TRUE(ui().node(in(after, "Party"))->visible);
  EXPECT_FALSE(ui().node(in(row_named("Aspen"), "Party"))->visible) << "only the row under the pointer";
}

TEST_F(FriendsFlows, AMessageForTheOpenChatRefreshesOnlyTheDrawerAndMarksItRead) {
  open();
  open_chat();
  const NodeId body = *view()->borrow()->body;
  const NodeId chat_host = *view()->borrow()->chat_host;
  const NodeId drawer = ui().children(chat_host).at(1);
  const std::size_t reads = count("/v1/social/read");

  Message m;
  m.from = kAspen;
  m.to = ServiceWorld::kPlayer;
  m.text = "yo";
  m.time = kNow;
  w_.social().lock_state()->conversation(kAspen).push_back(m.clone());
  Event event = Event::make("message");
  event.message = std::move(m);
  dori_net::social::post_event(w_.social(), std::move(event));
  settle();
  ASSERT_TRUE(w_.shell.world.wait_for([&] { return count("/v1/social/read") == reads + 1; }));
  EXPECT_EQ(body_of(w_.sent("/v1/social/read").back()), (Json{{"uuid", kAspen}}));
  EXPECT_EQ(*view()->borrow()->body, body) << "the list stays";
  EXPECT_TRUE(ui().live(body));
  EXPECT_FALSE(ui().live(drawer)) << "the drawer was built again";
  EXPECT_TRUE(testing::find_text(ui(), host(), "yo"));

  // With the chat closed the same event rebuilds the page.
  close_conversation(ui(), host());
  const NodeId closed_body = *view()->borrow()->body;
  Event again = Event::make("message");
  dori_net::social::post_event(w_.social(), std::move(again));
  settle();
  EXPECT_NE(*view()->borrow()->body, closed_body);
}

TEST_F(FriendsFlows, TenThousandServedKeepTheNewest200AndANewMessageBuildsOneRow) {
  const auto message = [](int id) {
    Message m;
    m.id = id;
    m.from = id % 2 == 0 ? kAspen : ServiceWorld::kPlayer;
    m.to = id % 2 == 0 ? ServiceWorld::kPlayer : kAspen;
    m.text = "m" + std::to_string(id);
    m.time = kNow;
    return m;
  };
  Json served = Json::array();
  for (int id = 1; id <= 10'000; ++id) {
    const Message m = message(id);
    served.push_back(Json{{"id", m.id}, {"from", m.from}, {"to", m.to}, {"text", *m.text}, {"time", m.time}});
  }
  w_.service.server().route("GET", "/v1/social/messages", Reply::json(Json{{"messages", served}}.dump()));
  open();
  open_chat();
  const auto kept = [&] {
    std::vector<std::int64_t> ids;
    const auto locked = w_.social().lock_state();  // held while the conversation is walked
    for (const Message& m : locked->conversation(kAspen)) ids.push_back(m.id);
    return ids;
  };
  ASSERT_EQ(kept().size(), 200u);
  EXPECT_EQ(kept().front(), 9'801);
  EXPECT_EQ(kept().back(), 10'000);
  const NodeId list = view()->borrow()->messages.value();
  const std::vector<NodeId> rows = ui().children(list);
  ASSERT_EQ(rows.size(), 200u);
  EXPECT_TRUE(testing::find_text(ui(), rows.front(), "m9801"));

  // A message filed as the presence loop files it: one new row, the oldest goes.
  Message next = message(10'001);
  w_.social().lock_state()->file_message(kAspen, next.clone());
  Event event = Event::make("message");
  event.message = std::move(next);
  dori_net::social::post_event(w_.social(), std::move(event));
  settle();
  EXPECT_EQ(kept().size(), 200u);
  EXPECT_EQ(kept().front(), 9'802);
  const std::vector<NodeId> after = ui().children(list);
  ASSERT_EQ(after.size(), 200u) << "the same list";
  EXPECT_EQ(std::vector<NodeId>(after.begin(), after.end() - 1), std::vector<NodeId>(rows.begin() + 1, rows.end()))
      << "the rows shown stay as they are";
  EXPECT_FALSE(ui().live(rows.front()));
  EXPECT_TRUE(testing::find_text(ui(), after.back(), "m10001"));

  // Filed twice, it is still one message and one row.
  w_.social().lock_state()->file_message(kAspen, message(10'001));
  dori_net::social::post_event(w_.social(), Event::make("message"));
  settle();
  EXPECT_EQ(kept().size(), 200u);
  EXPECT_EQ(ui().children(list), after);
}

TEST_F(FriendsFlows, AChatRefreshWhileARebuildIsQueuedRebuilds) {
  open();
  open_chat();
  const NodeId body = *view()->borrow()->body;
  queue_rebuild(ui(), host());
  queue_chat_refresh(ui(), host());
  settle();
  EXPECT_FALSE(ui().live(body)) << "one full rebuild";
  EXPECT_FALSE(view()->borrow()->chat_refresh_queued);

  // A host taken out of the window falls back to a rebuild too.
  const NodeId chat_host = *view()->borrow()->chat_host;
  ui().detach(chat_host);
  refresh_chat(ui(), host());
  EXPECT_TRUE(view()->borrow()->rebuild_queued);
  settle();
  EXPECT_TRUE(view()->borrow()->chat_host);
  ui().destroy(chat_host);
}

// The list's listener and the party section's (its invite chips) go with
// the page.
TEST_F(FriendsFlows, LeavingThePageRemovesItsListener) {
  const std::size_t before = w_.social().event_listeners().size();
  open();
  EXPECT_EQ(w_.social().event_listeners().size(), before + 2);
  w_.open("home");
  EXPECT_EQ(w_.social().event_listeners().size(), before);
  dori_net::social::post_event(w_.social(), Event::make("state"));
  settle();
}

// The page a rebuild replaces leaves the window in that frame and is freed
// over the frames after; a late answer's rebuild of it meanwhile builds
// nothing in it (its nodes would outlive the page), and every node goes.
TEST_F(FriendsFlows, AReplacedPageIsFreedOverTheFramesAfterAndBuildsNothingMeanwhile) {
  open(testing::crowd(200, 100, 5, 10, kNow));
  const std::size_t nodes = ui().live_count();
  const NodeId old = host();
  w_.shell.app->navigate(ui(), "friends");
  ASSERT_TRUE(ui().live(old)) << "freed over the frames after, not in the frame of the new page";
  EXPECT_FALSE(ui().window_of(old));
  EXPECT_GE(app::subtrees_to_free(ui()), 1u);
  const std::vector<NodeId> kids = ui().children(old);
  render(ui(), old);
  EXPECT_EQ(ui().children(old), kids) << "nothing is built in a page that left";
  settle();
  ASSERT_TRUE(w_.shell.world.pulse_until([&] { return app::subtrees_to_free(ui()) == 0; }));
  EXPECT_FALSE(ui().live(old));
  EXPECT_EQ(ui().live_count(), nodes) << "the new page holds what the old one did, and no node of the old is left";
}

TEST_F(FriendsFlows, BackToThePageStartsWithoutSelectionOrText) {
  open();
  ui().set_input_text(add_field(), "Half typed");
  open_chat();
  w_.open("home");
  w_.open();
  EXPECT_FALSE(view()->borrow()->selected);
  EXPECT_EQ(ui().text(add_field()), "");
  EXPECT_TRUE(ui().lookup_all(host(), ".chat-drawer").empty());
}

// ---- Selecting and the conversation ----------------------------------------

TEST_F(FriendsFlows, ConversationRepliesAndWhatTheyStore) {
  open();
  dori_net::social::Social& social = w_.social();
  const auto stored = [&] {
    const auto shared = social.lock_state();
    const auto found = shared->conversations.find(kAspen);
    return found == shared->conversations.end() ? -1 : static_cast<int>(found->second.size());
  };
  const Json good{{"id", 1}, {"from", kAspen}, {"to", ServiceWorld::kPlayer}, {"text", "hi"}, {"time", kNow}};
  const struct {
    const char* what;
    std::string reply;
    std::optional<std::string> error;
    int stored;
  } cases[] = {
      {"two messages", Json{{"messages", Json::array({good, good})}}.dump(), std::nullopt, 2},
      {"an array", "[]", "unexpected answer: messages", 2},
      {"no messages key", "{}", "unexpected answer: messages", 2},
      {"messages not an array", R"({"messages":{}})", "unexpected answer: messages", 2},
      {"one bad element", Json{{"messages", Json::array({good, Json{{"id", "one"}}})}}.dump(), "bad", 2},
      {"empty", R"({"messages":[]})", std::nullopt, 0},
  };
  for (const auto& c : cases) {
    w_.service.server().route("GET", "/v1/social/messages", Reply::json(c.reply));
    const std::optional<std::string> error = load_conversation(social, kAspen);
    if (c.error && *c.error == "bad") {
      EXPECT_TRUE(error) << c.what;
    } else {
      EXPECT_EQ(error, c.error) << c.what;
    }
    EXPECT_EQ(stored(), c.stored) << c.what;
  }
  const testing::RecordedRequest asked = w_.sent("/v1/social/messages").back();
  EXPECT_EQ(asked.query, "with=" + kAspen);

  open_chat();
  EXPECT_TRUE(testing::find_text(ui(), host(), "Say hi to Aspen!"));
}

TEST_F(FriendsFlows, TheDemoDataAsksNothing) {
  open();
  std::map<std::string, std::vector<Message>> demo;
  Message m;
  m.from = kAspen;
  m.text = "Welcome to the demo";
  demo[kAspen].push_back(std::move(m));
  w_.social().load_demo(state(), std::move(demo));
  open_chat();
  EXPECT_EQ(count("/v1/social/messages"), 0u);
  EXPECT_EQ(count("/v1/social/read"), 0u);
  EXPECT_TRUE(testing::find_text(ui(), host(), "Welcome to the demo"));
}

TEST_F(FriendsFlows, SelectingLoadsOnceAndMarksReadOnlyWithUnreadMessages) {
  open();
  select(ui(), kRowan, host());
  settle();
  EXPECT_EQ(count("/v1/social/messages"), 1u);
  EXPECT_EQ(count("/v1/social/read"), 0u) << "nothing unread";

  ui().set_input_text(chat_input(), "draft");
  EXPECT_EQ(view()->borrow()->chat_draft, "draft");
  select(ui(), kRowan, host());
  settle();
  EXPECT_EQ(count("/v1/social/messages"), 1u) << "loaded once per page";
  EXPECT_EQ(view()->borrow()->chat_draft, "");

  open_chat();
  EXPECT_EQ(count("/v1/social/read"), 1u) << "three unread";
  select(ui(), "nobody", host());
  settle();
  EXPECT_EQ(count("/v1/social/read"), 2u) << "a uuid not in the list is marked read too";
  EXPECT_TRUE(ui().lookup_all(host(), ".chat-drawer").empty()) << "no drawer for someone not listed";
}

// A conversation the service didn't give says so in the drawer and loads
// again at the next selection; an empty one says hi.
TEST_F(FriendsFlows, AConversationThatFailedToLoadSaysSo) {
  open();
  const std::string failed = "Your messages with Aspen couldn't be loaded. Open the chat again to retry.";
  const struct {
    const char* what;
    Reply reply;
    std::string shown;
  } cases[] = {
      {"an error code", Reply::json(R"({"error":"internal_error"})", 500), failed},
      {"no list", Reply::json(R"({"messages":"none"})"), failed},
      {"an empty list", Reply::json(R"({"messages":[]})"), "Say hi to Aspen!"},
  };
  std::size_t asked = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    w_.service.server().route("GET", "/v1/social/messages", c.reply);
    open_chat();
    EXPECT_EQ(count("/v1/social/messages"), ++asked) << "asked again after a failure";
    const std::vector<NodeId> drawers = ui().lookup_all(host(), ".chat-drawer");
    ASSERT_EQ(drawers.size(), 1u);
    EXPECT_TRUE(testing::find_text(ui(), drawers[0], c.shown));
    for (const std::string& t : w_.shell.texts_under(drawers[0])) EXPECT_FALSE(dori::testsupport::internal_word(t)) << t;
  }
}

// Once the open chat is marked read, the row's badge and the held count go.
TEST_F(FriendsFlows, TheReadChatLosesItsUnreadBadge) {
  open();
  ASSERT_EQ(ui().lookup_all(row_named("Aspen"), ".unread-badge").size(), 1u);
  open_chat();
  ASSERT_TRUE(w_.shell.world.pulse_until([&] { return count("/v1/social/read") == 1; }));
  settle();
  EXPECT_TRUE(ui().lookup_all(row_named("Aspen"), ".unread-badge").empty());
  EXPECT_EQ(w_.social().find_friend(kAspen)->unread, 0);
}

// Replies held until the test lets them go; let go for good at the end, so
// no server thread outlives the test waiting.
struct HeldReplies {
  std::mutex mutex;
  std::condition_variable changed;
  bool held = true;

  void wait() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return !held; });
  }
  void set_held(bool on) {
    const std::lock_guard lock(mutex);
    held = on;
    changed.notify_all();
  }
};

// A message arriving in the open chat leaves no badge on its friend's row,
// whichever reaches the launcher first: the state the service sent with the
// message counted, or the reply to the chat's read.
TEST_F(FriendsFlows, AMessageInTheOpenChatLeavesNoBadgeWhicheverReplyComesFirst) {
  open();
  open_chat();
  ASSERT_EQ(w_.social().find_friend(kAspen)->unread, 0);
  const auto held = std::make_shared<HeldReplies>();
  struct LetGo {
    std::shared_ptr<HeldReplies> replies;
    ~LetGo() { replies->set_held(false); }
  } let_go{held};
  w_.service.server().route("POST", "/v1/social/read", [held](const testing::RecordedRequest&) {
    held->wait();
    return Reply::json(R"({"ok":true})");
  });
  const auto badges = [&] { return ui().lookup_all(row_named("Aspen"), ".unread-badge").size(); };
  // What the service's state says once it counted the message: one unread.
  const auto counted_state_arrives = [&] {
    const NodeId body = *view()->borrow()->body;
    {
      auto shared = w_.social().lock_state();
      for (dori_net::social::Friend& f : shared->state->friends) {
        if (f.uuid == kAspen) f.unread = 1;
      }
    }
    dori_net::social::post_event(w_.social(), Event::make("state"));
    ASSERT_TRUE(w_.shell.world.pulse_until([&] { return *view()->borrow()->body != body; })) << "the list built again";
  };

  for (const bool state_first : {true, false}) {
    SCOPED_TRACE(state_first ? "the counted state first" : "the read's reply first");
    held->set_held(true);
    const std::size_t reads = count("/v1/social/read");
    Message m;
    m.from = kAspen;
    m.to = ServiceWorld::kPlayer;
    m.text = state_first ? "first" : "second";
    m.time = kNow;
    w_.social().lock_state()->conversation(kAspen).push_back(m.clone());
    Event event = Event::make("message");
    event.message = std::move(m);
    dori_net::social::post_event(w_.social(), std::move(event));
    ASSERT_TRUE(w_.shell.world.pulse_until([&] { return count("/v1/social/read") == reads + 1; }));
    if (state_first) {
      counted_state_arrives();
      EXPECT_EQ(badges(), 0u) << "the open chat's row while its read is on the way";
      held->set_held(false);
      settle();
    } else {
      held->set_held(false);
      settle();
      held->set_held(true);
      counted_state_arrives();
      EXPECT_EQ(badges(), 0u);
      // The service is told again: its count must go too.
      ASSERT_TRUE(w_.shell.world.pulse_until([&] { return count("/v1/social/read") == reads + 2; }));
      EXPECT_EQ(body_of(w_.sent("/v1/social/read").back()), (Json{{"uuid", kAspen}}));
      held->set_held(false);
      settle();
    }
    EXPECT_EQ(badges(), 0u);
    EXPECT_EQ(w_.social().find_friend(kAspen)->unread, 0);
    EXPECT_TRUE(testing::find_text(ui(), host(), state_first ? "first" : "second"));
  }
}

TEST_F(FriendsFlows, SwitchingFriendsSwapsTheDrawerInPlace) {
  open();
  open_chat();
  const NodeId chat_host = *view()->borrow()->chat_host;
  select(ui(), kRowan, host());
  EXPECT_EQ(*view()->borrow()->chat_host, chat_host) << "the same split row";
  const NodeId drawer = ui().children(chat_host).at(1);
  EXPECT_EQ(ui().node(drawer)->opacity, 1.0) << "no opening animation";
  EXPECT_FALSE(testing::finite_motion_under(ui(), drawer));
  const std::vector<NodeId> selected = ui().lookup_all(host(), ".friend-row-selected");
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(row_friend(ui(), selected[0]), kRowan);

  // Closed, then opened again: the opening plays once.
  close_conversation(ui(), host());
  select(ui(), kAspen, host());
  const NodeId reopened = ui().children(*view()->borrow()->chat_host).at(1);
  EXPECT_TRUE(testing::finite_motion_under(ui(), reopened));
  settle();
}

TEST_F(FriendsFlows, EscapeClosesTheDrawer) {
  open();
  open_chat();
  ui().focus(chat_input());
  dori_ui::event::handle_key_event(ui(), w_.shell.handles.window, dori_ui::event::key::kEscape, true, {});
  settle();
  EXPECT_FALSE(view()->borrow()->chat_open);
  EXPECT_TRUE(ui().lookup_all(host(), ".chat-drawer").empty());
}

// ---- Sending messages ----------------------------------------------------------

TEST_F(FriendsFlows, SendingAChatMessage) {
  open();
  open_chat();
  ui().set_input_text(chat_input(), "   ");
  press(chat_input());
  settle();
  EXPECT_EQ(count("/v1/social/message"), 0u);
  EXPECT_EQ(ui().text(chat_input()), "   ") << "blank text stays";

  ui().set_input_text(chat_input(), "  hi  ");
  press(chat_input());
  EXPECT_EQ(ui().text(chat_input()), "");
  EXPECT_EQ(view()->borrow()->chat_draft, "");
  settle();
  ASSERT_EQ(count("/v1/social/message"), 1u);
  EXPECT_EQ(body_of(w_.sent("/v1/social/message")[0]), (Json{{"to", kAspen}, {"text", "hi"}}));
  EXPECT_TRUE(view()->borrow()->notice.empty()) << "a sent message changes nothing";

  w_.service.server().route("POST", "/v1/social/message", Reply::json("{}", 503));
  ui().set_input_text(chat_input(), "are you there");
  press(shown("Send"));
  settle();
  EXPECT_EQ(view()->borrow()->chat_draft, "are you there");
  EXPECT_EQ(ui().text(chat_input()), "are you there") << "the unsent text is back";
  EXPECT_EQ(fill_of(ui(), shown("The Dori server is unavailable right now")), dori_ui::color::Color::parse("#ff7070"));
}

TEST_F(FriendsFlows, JoinStartsTheTrimmedAddress) {
  open();
  open_chat();
  EXPECT_TRUE(testing::find_text(ui(), host(), "Join Aspen"));
  const NodeId row_join = in(row_named("Aspen"), "Join");
  EXPECT_EQ(testing::tooltip_of(ui(), row_join), "Launch your last profile straight into play.maple.net");
}

// ---- Focus and the Party column -----------------------------------------------

TEST_F(FriendsFlows, ARebuildKeepsTheAddFieldsFocusOnlyWhileItHasIt) {
  open();
  ui().focus(add_field());
  ASSERT_EQ(ui().focused_node(w_.shell.handles.window), std::optional<NodeId>(add_field()));
  ui().set_input_text(add_field(), "Ste");
  queue_rebuild(ui(), host());
  settle();
  const std::optional<NodeId> focused = ui().focused_node(w_.shell.handles.window);
  ASSERT_TRUE(focused);
  EXPECT_EQ(*focused, add_field()) << "the new field has the focus";
  EXPECT_EQ(ui().text(add_field()), "Ste");
  EXPECT_EQ(ui().node(add_field())->kind.get<dori_ui::node::TextInputData>()->caret, 3u);

  ui().focus(shown("Hide me"));
  queue_rebuild(ui(), host());
  settle();
  EXPECT_NE(ui().focused_node(w_.shell.handles.window), std::optional<NodeId>(add_field()));
}

// The page built again for the same player, by the offline banner's Retry
// or another reload of the page shown, keeps what the player left: the
// name typed to add, the open chat with its draft, and the focus in either.
TEST_F(FriendsFlows, ARebuildForTheSamePlayerKeepsTheTypedTextsAndTheFocus) {
  w_.shell.app->state().borrow_mut()->account->access_token_expires_at_epoch_millis = std::int64_t{1} << 50;
  open();
  open_chat();
  const auto retry = [&] { w_.shell.app->retry_online(ui()); };
  const auto reload = [&] { w_.shell.app->reload_page(ui()); };
  const struct {
    testing::RebuildCase rebuild;
    bool chat;  // typed into the chat, else into the add-friend field
  } cases[] = {
      {{"the connection back, a name typed", true, retry, true}, false},
      {{"the page shown again, the name field left", false, reload, false}, false},
      {{"the connection back, a message typed", true, retry, true}, true},
      {{"the page shown again, a message typed", true, reload, true}, true},
  };
  for (const auto& c : cases) {
    const std::string text = c.chat ? "see you at spawn" : "Notch";
    const testing::TypedDraft draft{text, text.size(), text.size()};
    const NodeId old_host = host();
    const NodeId typed = c.chat ? chat_input() : add_field();
    testing::leave_draft(ui(), typed, draft, c.rebuild, shown("Hide me"));
    c.rebuild.rebuild();
    ASSERT_TRUE(w_.shell.world.pulse_until([&] { return host() != old_host; })) << c.rebuild.name;
    settle();
    ASSERT_EQ(ui().lookup_all(host(), ".chat-drawer").size(), 1u) << c.rebuild.name << ": the chat stays open";
    testing::expect_draft(ui(), w_.shell.handles.window, typed, c.chat ? chat_input() : add_field(), draft,
                          c.rebuild);
  }
}

// A page built for another player shows nothing the one before left on it.
TEST_F(FriendsFlows, APageBuiltForAnotherPlayerStartsEmpty) {
  open();
  open_chat();
  ui().set_input_text(chat_input(), "see you at spawn");
  ui().set_input_text(add_field(), "Notch");
  ui().focus(add_field());
  // The social client keeps the state shown: only the page changes.
  w_.social().lock_state()->hold = true;
  dori_net::auth::session::MinecraftSession other = *w_.shell.app->account();
  other.uuid = player_id('a', 9);
  other.username = "Alex";
  w_.shell.app->set_account(ui(), other);
  app::refresh_for_account(w_.shell.app, ui(), true);
  settle();
  EXPECT_EQ(ui().text(add_field()), "");
  EXPECT_NE(ui().focused_node(w_.shell.handles.window), std::optional<NodeId>(add_field()));
  EXPECT_TRUE(ui().lookup_all(host(), ".chat-drawer").empty());
  EXPECT_EQ(view()->borrow()->chat_draft, "");
  EXPECT_FALSE(view()->borrow()->selected);
}

TEST_F(FriendsFlows, ThePartyColumnShowsForPartyAndOnWideRows) {
  open();
  const auto column_shown = [&] { return ui().node(ui().children(w_.page()).at(1))->visible; };
  const auto row_width = [&] { return ui().node(w_.page())->width; };
  const double width = row_width();
  ASSERT_GT(width, 980) << "the default window is wide enough";
  EXPECT_TRUE(column_shown());

  // A window 900 px of row wide.
  const std::size_t window = w_.shell.handles.window;
  ui().set_window_size(window, 1240 - (width - 900), 790);
  settle();
  ASSERT_EQ(row_width(), 900);
  EXPECT_FALSE(column_shown()) << "friends";
  w_.open("party");
  EXPECT_TRUE(column_shown()) << "party";
  EXPECT_EQ(w_.shell.app->state().borrow()->page, "friends") << "the rail's Friends item";
  EXPECT_FALSE(party_requested());
  w_.open("friends");
  EXPECT_FALSE(column_shown());
  ui().set_window_size(window, 1240 - (width - 980), 790);
  settle();
  EXPECT_FALSE(column_shown()) << "exactly 980";
  ui().set_window_size(window, 1240 - (width - 981), 790);
  settle();
  EXPECT_TRUE(column_shown()) << "981";
}

}  // namespace
}  // namespace dori_launcher::screens::social::friends
