// The Friends page in the started shell against the loopback service: the
// frame and its Party column, the sign-in and connecting cards, the own
// status header, the requests panel and the three groups with their rows,
// the page described and pictured with an open chat drawer holding a
// waypoint (DORI_UPDATE_GOLDEN=1 writes both anew).

#include "dori/launcher/screens/social/friends/page.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "dori/launcher/screens/social/friends/list.hpp"
#include "dori/launcher/screens/social/friends/select.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/controls/labelled.hpp"
#include "dori/ui/style/style.hpp"
#include "dori/ui/ui/tooltip.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/friends_world.hpp"
#include "start/home_cards_fixture.hpp"
#include "zone_guard.hpp"

namespace dori_launcher::screens::social::friends {
namespace {

using dori::testsupport::Reply;
using dori_core::Json;
using dori_net::social::Activity;
using dori_net::social::State;
using testing::FriendsWorld;
using testing::make_friend;
using testing::player_id;
using testing::ServiceWorld;
using testing::texts;
using testing::tooltip_of;

// 2026-03-10 15:00:00 UTC.
constexpr std::int64_t kNow = 1'773'154'800'000;
// Times here are in milliseconds since the epoch, as kNow is, so an age is made by plain
// subtraction: kNow - 5 * kMinute lies 300,000 ms back.
constexpr std::int64_t kMinute = 60'000;
constexpr std::int64_t kHour = 60 * kMinute;

// The tests find rows by these ids rather than by name, so each one must stay different from the
// ids made on the spot for requests and blocked players.
const std::string kAspen = player_id('p', 1);
const std::string kRowan = player_id('p', 2);
const std::string kHazel = player_id('p', 3);
const std::string kElm = player_id('p', 4);
const std::string kOak = player_id('p', 5);

// Two requests in, one out; three friends online, two offline; one blocked.
State busy_state() {
  // The ages are picked to land in different units: 5 minutes, 2 hours, and 26 hours, which the
  // page rounds down to "1d ago". Aspen must stay first among the friends, since other tests
  // change friends[0] or cut the list down to one. Callers get their own copy and may alter it
  // freely.
  State s;
  s.me = dori_net::social::Me{ServiceWorld::kPlayer, "Steve", false};
  s.incoming = {{player_id('r', 1), "Maple", kNow - 5 * kMinute}, {player_id('r', 2), "Birch", kNow - 2 * kHour}};
  s.outgoing = {{player_id('r', 3), "Cedar", kNow - 26 * kHour}};
  // The unread counts cover a plain badge (3), one above the badge's limit (120) and none. Oak has
  // neither an activity nor a last-seen time.
  s.friends = {make_friend(kAspen, "Aspen", true, Activity{"server", "play.maple.net"}, 3),
               make_friend(kRowan, "Rowan", true, Activity{"launcher", std::nullopt}),
               make_friend(kHazel, "Hazel", true, Activity{"singleplayer", "Island"}, 120),
               make_friend(kElm, "Elm", false, std::nullopt, 0, kNow - 3 * kHour),
               make_friend(kOak, "Oak", false)};
  s.blocked = {{player_id('q', 1), "Willow"}};
  return s;
}

// A missing node and a node without an inline style both give the empty string, so comparing with
// "" tells that nothing is set inline.
std::string style_of(const dori_ui::ui::Ui& ui, NodeId node) {
  const dori_ui::node::Node* n = ui.node(node);
  return n && n->inline_style ? *n->inline_style : std::string();
}

class FriendsPage : public ::testing::Test {
 protected:
  // GoogleTest calls this before the fixture's members are destroyed, so the world is still whole
  // while it settles.
  void TearDown() override { EXPECT_TRUE(w_.shell.world.settle()); }

  dori_ui::ui::Ui& ui() { return w_.ui(); }
  std::vector<std::string> row_texts(NodeId row) { return w_.shell.texts_under(row); }
  // The friend row of the uuid.
  NodeId row_of(const std::string& uuid) {
    // The rows are searched anew on each call, so the result also holds after a rebuild. An id
    // without a row records a failure and returns an empty NodeId; the calling test still runs on
    // from there.
    for (const NodeId row : ui().lookup_all(w_.host(), ".friend-row")) {
      if (row_friend(ui(), row) == uuid) return row;
    }
    ADD_FAILURE() << "no row for " << uuid;
    return {};
  }
  // The titles come in the order of the lookup, which lets a test check the sequence of the groups
  // as well as their presence.
  std::vector<std::string> group_titles() {
    return texts(ui(), ui().lookup_all(w_.host(), ".friend-group-title"));
  }

  // Members are built in the order they are declared and destroyed in reverse, so the fixed time
  // and zone are in place before the world starts and last until it is gone.
  testing::FriendsTime time_{kNow};
  // A zero-offset zone keeps clock texts such as "14:45" the same on machines set to other zones.
  testing::ZoneGuard zone_{"UTC0"};
  FriendsWorld w_;
};

TEST_F(FriendsPage, TheFrameHoldsTheFriendsAreaAndThePartyColumn) {
  w_.set_state(busy_state());
  w_.open();
  const NodeId page = w_.page();
  EXPECT_TRUE(ui().has_class(page, "page"));
  EXPECT_EQ(w_.shell.app->state().borrow()->page, "friends");
  const std::vector<NodeId> parts = ui().children(page);
  // A fatal check, because parts[0] and parts[1] are read right after it and a shorter list would
  // be read past its end.
  ASSERT_EQ(parts.size(), 2u);
  ASSERT_TRUE(view_of(ui(), parts[0])) << "the view record hangs on the friends area";
  const std::vector<NodeId> column = ui().children(parts[1]);
  ASSERT_EQ(column.size(), 2u);
  EXPECT_EQ(ui().text(column[0]), "Party");
  EXPECT_EQ(ui().node(column[1])->type_name, "ScrollPane");
  // The four values run top, right, bottom, left, so the hairline is drawn on the left edge alone,
  // between the friends area and the column.
  EXPECT_EQ(style_of(ui(), parts[1]),
            "-fx-border-color: transparent transparent transparent -dori-hairline; -fx-border-width: 0 0 0 1;");
}

// The page is built before it is placed and frosted by the window's walk
// after its first layout: each group shows as glass in the frame that
// first shows it, its frost and edge over its bounds, on the first visit
// and on a rebuild in place.
TEST_F(FriendsPage, EveryGroupIsGlassInTheFrameThatFirstShowsIt) {
  w_.set_state(busy_state());
  // Starting on another page makes the navigate below the first visit to Friends; opening Friends
  // here would turn both rounds into rebuilds.
  w_.open("home");
  for (const bool rebuilt : {false, true}) {
    if (rebuilt) {
      render(ui(), w_.host());
    } else {
      w_.shell.app->navigate(ui(), "friends");
    }
    // Just one layout runs before the checks. Settling here would let further frames pass and hide
    // glass that arrives one frame late.
    ui().layout();
    const std::vector<NodeId> groups = ui().lookup_all(w_.host(), ".friend-group");
    ASSERT_EQ(groups.size(), 4u) << rebuilt;  // requests, online, offline, blocked
    for (const NodeId group : groups) {
      EXPECT_TRUE(ui().has_class(group, "glass-on")) << rebuilt;
      const dori_ui::ui::Bounds box = ui().bounds_in_local(group);
      for (const char* layer : {".glass-frost", ".glass-edge"}) {
        // Exactly one layer of each kind is expected, so a rebuild that stacked a second frost or
        // edge on a group would fail as well.
        const std::vector<NodeId> found = ui().lookup_all(group, layer);
        ASSERT_EQ(found.size(), 1u) << layer << " " << rebuilt;
        const dori_ui::node::Node* n = ui().node(found.front());
        EXPECT_EQ(n->width, box.width) << layer << " " << rebuilt;
        EXPECT_EQ(n->height, box.height) << layer << " " << rebuilt;
      }
    }
  }
  w_.settle();
}

TEST_F(FriendsPage, SignedOutShowsTheSignInCardUnlessTheDemoDataIsHeld) {
  // The account goes before the page opens, while a full friends state is still set: the card must
  // follow from the missing account and not from missing friends.
  w_.shell.app->state().borrow_mut()->account.reset();
  w_.set_state(busy_state());
  w_.open();
  EXPECT_TRUE(w_.find("Sign in to use Friends"));
  EXPECT_TRUE(w_.find("Friends, messages and \"join friend\" use your Minecraft account."));
  EXPECT_TRUE(w_.find("Sign In"));
  // find matches a whole text, not a part of it: the card's title contains the word "Friends" and
  // yet must not count here.
  EXPECT_FALSE(w_.find("Friends"));

  // The account is still missing at this point, so the held demo data alone is what replaces the
  // card once the page is rendered again.
  w_.social().load_demo(busy_state(), {});
  render(ui(), w_.host());
  EXPECT_TRUE(w_.find("Friends")) << "the demo's friends are shown signed out";
  EXPECT_FALSE(w_.find("Sign in to use Friends"));
}

TEST_F(FriendsPage, WithoutAStateTheConnectingCardShowsTheStatusLine) {
  w_.set_state(std::nullopt);
  w_.social().lock_state()->status = "Can't reach the Dori server - retrying";
  w_.open();
  const std::optional<NodeId> title = w_.find("Connecting to Dori Network...");
  const std::optional<NodeId> line = w_.find("Can't reach the Dori server - retrying");
  ASSERT_TRUE(title && line);
  // The status line stands centred under the title, also on one line.
  const auto text_centre = [&](NodeId label) {
    const auto placed = ui().data_of<dori_ui::controls::LabelledLayout>(label);
    return placed ? ui().bounds_in_window(label).x + placed->text_x + placed->text_width / 2 : -1.0;
  };
  EXPECT_NEAR(text_centre(*line), text_centre(*title), 1.0);
}

TEST_F(FriendsPage, OwnStatusHeaderVisibleAndInvisible) {
  const struct {
    std::optional<bool> invisible;  // none: no own record
    const char* status;
    const char* toggle;
    const char* tooltip;
  } cases[] = {
      {std::nullopt, "You're online", "Hide me",
       "Appear offline to all friends - stays that way until you switch back, also in game"},
      {false, "You're online", "Hide me",
       "Appear offline to all friends - stays that way until you switch back, also in game"},
      {true, "You appear offline", "Go online", "Let friends see you're online and where you play"},
  };
  for (const auto& c : cases) {
    State s = busy_state();
    // Without an own record the header must read the same as for a visible player, which is why
    // the first two cases expect equal texts.
    if (c.invisible) {
      s.me->invisible = *c.invisible;
    } else {
      s.me.reset();
    }
    w_.set_state(std::move(s));
    w_.open();
    const std::optional<NodeId> status = w_.find(c.status);
    const std::optional<NodeId> toggle = w_.find(c.toggle);
    ASSERT_TRUE(status && toggle) << c.status;
    // The square is no sibling of the status text but the label's own graphic, so it is reached
    // through the label's data.
    const NodeId square = *ui().node(*status)->kind.get<dori_ui::node::LabelData>()->graphic;
    // value_or(false) counts a missing own record as visible, so the off class is expected in the
    // third case only.
    EXPECT_EQ(ui().has_class(square, "status-square-off"), c.invisible.value_or(false)) << c.status;
    EXPECT_EQ(tooltip_of(ui(), *toggle), c.tooltip);
    EXPECT_TRUE(ui().has_class(*toggle, "ghost-button"));
  }
}

TEST_F(FriendsPage, RequestsPanelCountsAndRows) {
  State s = busy_state();
  w_.set_state(s);
  w_.open();
  EXPECT_EQ(group_titles(), (std::vector<std::string>{"REQUESTS", "ONLINE", "OFFLINE", "BLOCKED"}));
  // The dot before each title: green only for ONLINE.
  std::vector<std::optional<dori_ui::color::Color>> dots;
  // Headers come in the same order as the titles checked above, so dots[0] is REQUESTS, dots[1]
  // ONLINE, dots[2] OFFLINE and dots[3] BLOCKED.
  for (const NodeId header : ui().lookup_all(w_.host(), ".friend-group-header")) {
    const NodeId dot = ui().children(header).front();
    const auto& layers = ui().node(dot)->computed->backgrounds;
    // A dot without a background, or whose first layer is no plain colour, is kept as an empty
    // entry, so the positions still match the titles.
    const auto* colour = layers.empty() ? nullptr : std::get_if<dori_ui::color::Color>(&layers.front().paint);
    dots.push_back(colour ? std::optional(*colour) : std::nullopt);
  }
  ASSERT_EQ(dots.size(), 4u);
  EXPECT_NE(dots[0], dots[1]) << "REQUESTS";
  EXPECT_NE(dots[2], dots[1]) << "OFFLINE";
  EXPECT_NE(dots[3], dots[1]) << "BLOCKED";
  EXPECT_EQ(dots[2], dots[3]) << "OFFLINE and BLOCKED share the off colour";
  // The title's parent is its header row, so the lookup below finds this group's count and not
  // those of the other groups.
  const NodeId panel = *ui().node(*w_.find("REQUESTS"))->parent;
  EXPECT_EQ(texts(ui(), ui().lookup_all(panel, ".friend-group-count")), std::vector<std::string>{"2  \u00b7  1 sent"});
  EXPECT_TRUE(w_.find("Wants to be friends  \u00b7  5m ago"));
  EXPECT_TRUE(w_.find("Wants to be friends  \u00b7  2h ago"));
  EXPECT_TRUE(w_.find("Waiting for them  \u00b7  sent 1d ago"));

  // With no incoming request left, one sent request is enough to keep the panel, and its count
  // then starts with 0.
  s.incoming.clear();
  s.outgoing.resize(1);
  w_.set_state(s);
  // The changed state is shown by an explicit render, and the layout after it brings the new nodes
  // into place before they are read.
  render(ui(), w_.host());
  ui().layout();
  // REQUESTS is the first group on the page, so the first count found is its own.
  EXPECT_EQ(texts(ui(), ui().lookup_all(w_.host(), ".friend-group-count")).front(), "0  \u00b7  1 sent");
  const NodeId cancel = *w_.find("Cancel");
  const NodeId row = *ui().node(cancel)->parent;
  EXPECT_FALSE(ui().has_class(row, "friend-row-split"));
  EXPECT_FALSE(ui().has_class(row, "friend-row-last")) << "the panel's last row gets no separator class";

  // Both lists are empty now, and the whole panel goes instead of showing a count of zero.
  s.outgoing.clear();
  w_.set_state(s);
  render(ui(), w_.host());
  EXPECT_FALSE(w_.find("REQUESTS"));
}

TEST_F(FriendsPage, FriendRowsTellPresenceBadgesAndButtons) {
  State s = busy_state();
  // Two edge cases in one friend: a server detail of blanks only, which gives no Join button, and
  // 99 unread messages, the highest count still written out. Hazel's 120 becomes "99+".
  s.friends.push_back(make_friend(player_id('w', 1), "Spaces", true, Activity{"server", "  "}, 99));
  // Online with no activity at all: the row belongs under ONLINE and its line reads just "Online".
  s.friends.push_back(make_friend(player_id('w', 2), "Idle", true, std::nullopt));
  w_.set_state(s);
  // Rowan is the one friend listed as a party member, so Rowan's row is the one that must lack the
  // Party button.
  w_.set_party(Json{{"members", Json::array({Json{{"uuid", kRowan}}})}});
  w_.open();

  // The texts follow the row from left to right: avatar letter, name, presence, buttons, unread
  // badge. "Party" is listed although its button is still hidden, because the texts are read
  // whether or not their node is visible.
  EXPECT_EQ(row_texts(row_of(kAspen)), (std::vector<std::string>{"A", "Aspen", "Playing on play.maple.net", "Party", "Join", "3"}));
  EXPECT_EQ(row_texts(row_of(kHazel)).back(), "99+");
  EXPECT_EQ(row_texts(row_of(player_id('w', 1))),
            (std::vector<std::string>{"S", "Spaces", "Playing on   ", "Party", "99"}))
      << "a blank server detail: no Join";
  EXPECT_EQ(row_texts(row_of(kRowan)), (std::vector<std::string>{"R", "Rowan", "In the launcher"}))
      << "in the party: no Party button; no unread: no badge";
  EXPECT_EQ(row_texts(row_of(kElm)), (std::vector<std::string>{"E", "Elm", "Offline - last seen 3h ago", "Party"}));

  const NodeId idle = row_of(player_id('w', 2));
  EXPECT_TRUE(ui().has_class(idle, "friend-row")) << "online without activity: under ONLINE";
  // The presence line has the colour of the avatar's square.
  const auto paint = [](const std::optional<dori_ui::css::Paint>& p) {
    const auto* c = p ? std::get_if<dori_ui::color::Color>(&*p) : nullptr;
    return c ? *c : dori_ui::color::Color{};
  };
  const struct {
    std::string uuid;
    const char* line;
    const char* colour;
  } tones[] = {{kAspen, "Playing on play.maple.net", "#43d17a"},
               {kRowan, "In the launcher", "#f2c14e"},
               {kHazel, "Singleplayer - Island", "#43d17a"},
               {kElm, "Offline - last seen 3h ago", "#7a7a80"},
               {player_id('w', 2), "Online", "#f2c14e"}};
  for (const auto& t : tones) {
    const NodeId row = row_of(t.uuid);
    // The row's first child is the avatar, and the avatar's last child is the presence square.
    const NodeId square = ui().children(ui().children(row).front()).back();
    const auto line = testing::find_text(ui(), row, t.line);
    ASSERT_TRUE(line) << t.line;
    const auto want = dori_ui::color::Color::parse(t.colour);
    EXPECT_EQ(paint(ui().node(square)->computed->fill), want) << t.line;
    EXPECT_EQ(paint(ui().node(*line)->computed->text_fill), want) << t.line;
  }
  const auto opacity = [&](NodeId row, const char* name) {
    return ui().node(*testing::find_text(ui(), row, name))->opacity;
  };
  EXPECT_EQ(opacity(idle, "Idle"), 1.0);
  // Names of offline friends are dimmed, while an idle friend who is online keeps full opacity.
  EXPECT_EQ(opacity(row_of(kElm), "Elm"), 0.7);

  // The Party button shows while the pointer is over its row.
  const NodeId party = *testing::find_text(ui(), row_of(kAspen), "Party");
  EXPECT_FALSE(ui().node(party)->visible);
  w_.hover(row_of(kAspen));
  EXPECT_TRUE(ui().node(party)->visible);
  EXPECT_EQ(tooltip_of(ui(), party), "Invite Aspen to your party");
  // Moving to another row must hide the button again; the same node is checked before, during and
  // after the hover.
  w_.hover(row_of(kElm));
  EXPECT_FALSE(ui().node(party)->visible);

  // A row built again under a resting pointer (a sent message, a new
  // presence) shows its Party button in its place or not at all: never its
  // icon alone at the row's corner, over the avatar.
  w_.hover(*testing::find_text(ui(), row_of(kAspen), "Join"));
  for (int rebuild = 0; rebuild < 2; ++rebuild) {
    render(ui(), w_.host());
    w_.shell.world.pulse();  // one frame: layout, the pointer's new row, the picture
    // render replaces the rows, so the row, the button and the name are all looked up again in
    // each round instead of reusing earlier ids.
    const NodeId row = row_of(kAspen);
    const NodeId again = *testing::find_text(ui(), row, "Party");
    const dori_ui::node::Node* button = ui().node(again);
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->visible) << "the pointer rests on the row";
    const auto place = ui().bounds_in_scene(again);
    const auto name = ui().bounds_in_scene(*testing::find_text(ui(), row, "Aspen"));
    EXPECT_GT(place.width, 0) << "rebuild " << rebuild;
    // A button left at the row's corner would start left of the name; in its proper place it
    // stands to the right of it.
    EXPECT_GT(place.x, name.x) << "rebuild " << rebuild;
  }

  const NodeId join = *testing::find_text(ui(), row_of(kAspen), "Join");
  EXPECT_EQ(tooltip_of(ui(), join), "Launch your last profile straight into play.maple.net");
}

// One friend's long server address squeezes neither the chat drawer nor the
// friend's own lines: the drawer keeps 320 px and opens on a click on any
// friend; the lines wrap or end in an ellipsis inside the friend list.
TEST_F(FriendsPage, ALongPresenceLineLeavesTheChatDrawerItsWidth) {
  // The address adds 9 characters to the letters, giving lengths of 19, 129 and 259: one that is
  // short and two that are far too long for one line.
  for (const std::size_t letters : {10u, 120u, 250u}) {
    SCOPED_TRACE(letters);
    State s = busy_state();
    s.friends[0].activity = Activity{"server", "play." + std::string(letters, 'a') + ".net"};
    w_.set_state(s);
    w_.open();
    // Rowan has a short line and Aspen the long one, so the drawer is checked for a friend who did
    // not cause the squeeze too. The second click goes to another friend while the drawer is open,
    // and there must still be a single drawer.
    for (const auto& [uuid, name] : {std::pair{kRowan, "Rowan"}, std::pair{kAspen, "Aspen"}}) {
      // The click lands on the avatar, away from the row's own buttons, which would do something
      // else than open the chat.
      w_.click(ui().children(row_of(uuid)).front());
      w_.settle();
      const std::vector<NodeId> drawers = ui().lookup_all(w_.host(), ".chat-drawer");
      ASSERT_EQ(drawers.size(), 1u) << name;
      const dori_ui::ui::Bounds drawer = ui().bounds_in_window(drawers.front());
      EXPECT_GE(drawer.width, 320) << name;
      EXPECT_TRUE(w_.shell.find_text(drawers.front(), name));
      for (const NodeId label : ui().lookup_all(drawers.front(), ".label")) {
        const dori_ui::ui::Bounds b = ui().bounds_in_window(label);
        // Compares right edges in window coordinates: a label may wrap or be shortened, but must
        // not reach past the drawer.
        EXPECT_LE(b.x + b.width, drawer.x + drawer.width) << ui().text(label);
      }
    }
    // The first scroll pane under the host is the friend list; its right edge is the limit for the
    // labels of Aspen's row.
    const NodeId list = ui().lookup_all(w_.host(), ".scroll-pane").front();
    const dori_ui::ui::Bounds column = ui().bounds_in_window(list);
    for (const NodeId label : ui().lookup_all(row_of(kAspen), ".label")) {
      const dori_ui::ui::Bounds b = ui().bounds_in_window(label);
      EXPECT_LE(b.x + b.width, column.x + column.width) << ui().text(label);
    }
  }
}

TEST_F(FriendsPage, NoFriendsAndNoOneBlocked) {
  State s;
  s.me = dori_net::social::Me{ServiceWorld::kPlayer, "Steve", false};
  w_.set_state(s);
  w_.open();
  const NodeId none = *w_.find("No friends yet. Add one above - they get the request in the launcher or in game.");
  const NodeId box = *ui().node(none)->parent;
  const std::vector<NodeId> parts = ui().children(box);
  // With no requests and no friends, the box holds just the hint text and the blocked group, which
  // stays on the page even at a count of 0.
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(ui().node(parts[1])->margin, (dori_ui::css::Insets{12, 0, 0, 0}));
  EXPECT_EQ(texts(ui(), ui().lookup_all(parts[1], ".friend-group-count")), std::vector<std::string>{"0"});
  EXPECT_FALSE(w_.find("You haven't blocked anyone. Blocked players can't message you or send requests - they're "
                       "never told."));

  // Open, then away and back: the group stays open.
  w_.click(*w_.first(w_.host(), "friend-group-header"));
  EXPECT_TRUE(w_.find(
      "You haven't blocked anyone. Blocked players can't message you or send requests - they're never told."));
  w_.open("home");
  w_.open();
  // The open flag lives outside the page's nodes, so it outlasts the visit to home, and the page
  // built on return reads it.
  EXPECT_TRUE(blocked_expanded());
  EXPECT_TRUE(w_.find(
      "You haven't blocked anyone. Blocked players can't message you or send requests - they're never told."));
}

TEST_F(FriendsPage, TheBlockedGroupOpensAndClosesOnItsHeader) {
  State s = busy_state();
  // Emptying the requests and keeping only Aspen leaves just two groups, ONLINE and BLOCKED.
  s.incoming.clear();
  s.outgoing.clear();
  s.friends.resize(1);
  w_.set_state(s);
  w_.open();
  // The header is looked up again on every call, so the checks do not depend on a click keeping
  // the same nodes.
  const auto header = [&] { return *ui().node(*w_.find("BLOCKED"))->parent; };
  // Closed, the header is the whole visible group, so it is rounded on all corners and has no line
  // below it. Once open, the inline style is gone and the stylesheet's look applies.
  EXPECT_EQ(style_of(ui(), header()), "-fx-background-radius: 22; -fx-border-width: 0;");
  EXPECT_FALSE(w_.find("Willow"));
  w_.click(header());
  EXPECT_TRUE(w_.find("Willow"));
  EXPECT_TRUE(w_.find("Unblock"));
  EXPECT_EQ(style_of(ui(), header()), "");
  const NodeId row = *ui().node(*w_.find("Unblock"))->parent;
  // The only blocked player is also the last row and carries the class, unlike the last row of the
  // requests panel.
  EXPECT_TRUE(ui().has_class(row, "friend-row-last"));
  w_.click(header());
  EXPECT_FALSE(w_.find("Willow"));
}

TEST_F(FriendsPage, TheOpenChatWithAWaypoint) {
  // The start's warm-up holder gone first: the window is described without it,
  // however many frames the waits below take.
  ASSERT_TRUE(w_.shell.warm_up_over());
  w_.set_state(busy_state());
  // The route must be set before the row is clicked, since opening the chat is what asks for the
  // messages. The three messages cover one received, one sent and one waypoint, which has no text
  // of its own.
  w_.service.server().route(
      "GET", "/v1/social/messages",
      Reply::json(Json{{"messages",
                        Json::array({Json{{"id", 1}, {"from", kAspen}, {"to", ServiceWorld::kPlayer},
                                          {"text", "Meet at spawn?"}, {"time", kNow - 20 * kMinute}},
                                     Json{{"id", 2}, {"from", ServiceWorld::kPlayer}, {"to", kAspen},
                                          {"text", "On my way, bringing the iron."}, {"time", kNow - 18 * kMinute}},
                                     Json{{"id", 3},
                                          {"from", kAspen},
                                          {"to", ServiceWorld::kPlayer},
                                          {"time", kNow - 15 * kMinute},
                                          {"kind", "waypoint"},
                                          {"waypoint", Json{{"name", "Iron farm"},
                                                            {"color", 16711680},
                                                            {"worldName", "Maple SMP"},
                                                            {"x", 10.7},
                                                            {"y", -3.2},
                                                            {"z", 0}}}}})}}
                      .dump()));
  // Set before the page opens so that the blocked group is built open and its row appears in the
  // description and the picture.
  blocked_expanded() = true;
  w_.open();
  w_.click(row_of(kAspen));
  // The messages come over the loopback service, so the waypoint can be expected only after the
  // world has settled.
  w_.settle();
  ASSERT_TRUE(w_.find("Iron farm"));
  // Coordinates are rounded down, not cut off: 10.7 becomes 10, while -3.2 becomes -4, where
  // dropping the fraction would give -3.
  EXPECT_TRUE(w_.find("10, -4, 0  -  Maple SMP"));
  EXPECT_TRUE(w_.find("Join Aspen"));
  // The message is 15 minutes older than kNow, which is 15:00 in the fixture's zone.
  EXPECT_TRUE(w_.find("14:45")) << "the waypoint's time";
  // Aspen's row was just clicked and would keep its Party button showing, which would change the
  // picture.
  w_.hover(ui().children(ui().children(w_.page()).at(1)).at(0));  // the Party title: no row under the pointer
  ui().layout();
  // Beside the open chat every request row still shows its age.
  const NodeId requests = *ui().node(*ui().node(*w_.find("REQUESTS"))->parent)->parent;
  const std::vector<NodeId> subtitles = ui().lookup_all(requests, ".t-muted");
  // Two incoming requests and one sent give three muted lines.
  ASSERT_EQ(subtitles.size(), 3u);
  for (const NodeId subtitle : subtitles) {
    // The shown text is checked, not the label's full text, so an age lost to an ellipsis beside
    // the drawer would fail here.
    EXPECT_TRUE(testing::shown_text(ui(), subtitle).ends_with(" ago")) << testing::shown_text(ui(), subtitle);
  }
  testing::expect_description(ui().window_info(w_.shell.handles.window), "friends_page_chat_1240x790");
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(ui(), w_.shell.handles.window)->snapshot(), "friends_page_chat_x1"));
}

}  // namespace
}  // namespace dori_launcher::screens::social::friends
