// A page the idle release took down while the window was minimised comes
// back, once the window is, as the player left it: the chat open with its
// draft, the texts typed, the focus and the scroll positions; a page built
// again in place keeps the same.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "dori/launcher/screens/social/friends/select.hpp"
#include "dori/ui/node/kind.hpp"
#include "start/party_world.hpp"

namespace dori_launcher::testing {
namespace {

using dori_ui::node::NodeId;

// 2026-03-10 15:00:00 UTC.
constexpr std::int64_t kNow = 1'773'154'800'000;

const std::string kAnn = player_id('p', 1);

// What the page shows that a player leaves on it: each field's prompt and
// text, the node with the focus, each scroll pane's vertical value, the
// open chat drawers and the Settings cards in sight.
std::vector<std::string> what_it_shows(PartyWorld& w) {
  dori_ui::ui::Ui& ui = w.ui();
  const NodeId page = w.page();
  std::vector<std::string> out;
  for (const NodeId field : ui.lookup_all(page, "TextField")) {
    out.push_back("field " + ui.input_prompt(field).value_or("") + ": " + ui.text(field));
  }
  const std::optional<NodeId> focused = ui.focused_node(w.shell.handles.window);
  out.push_back(focused ? "focus " + std::string(ui.node(*focused)->type_name) + " " +
                              ui.input_prompt(*focused).value_or(ui.text(*focused))
                        : "no focus");
  for (const NodeId pane : ui.lookup_all(page, "ScrollPane")) {
    const double value = ui.node(pane)->kind.get<dori_ui::node::ScrollPaneData>()->v_value;
    out.push_back("scrolled to " + std::to_string(std::lround(value * 1000)));
  }
  out.push_back(std::to_string(ui.lookup_all(page, ".chat-drawer").size()) + " chat drawer");
  std::size_t cards = 0;
  for (const NodeId card : ui.lookup_all(page, ".settings-card")) cards += ui.node(card)->visible;
  out.push_back(std::to_string(cards) + " cards in sight");
  return out;
}

void type_into(PartyWorld& w, NodeId field, const std::string& text) {
  w.ui().set_input_text(field, text);
  w.ui().focus(field);
}

struct LeftOnPage {
  const char* name;
  const char* page;
  std::function<void(PartyWorld&)> leave;  // what the player leaves on the page
  std::vector<std::string> left;           // lines of what it shows that say so
};

const std::vector<LeftOnPage>& left_on_pages() {
  static const std::vector<LeftOnPage> cases = {
      {"Friends: a chat open with half a message",
       "friends",
       [](PartyWorld& w) {
         screens::social::friends::select(w.ui(), player_id('s', 3), w.host());
         w.settle();
         type_into(w, w.ui().lookup_all(w.first(w.host(), "chat-drawer").value_or(NodeId{}), "TextField").at(0),
                   "see you at");
       },
       {"field Message Friend3...: see you at", "focus TextField Message Friend3...", "1 chat drawer"}},
      {"Friends: a name typed to add and the list scrolled",
       "friends",
       [](PartyWorld& w) {
         type_into(w, w.ui().lookup_all(w.host(), "#add-friend").at(0), "Ste");
         w.ui().set_vvalue(w.ui().lookup_all(w.host(), "ScrollPane").at(0), 0.6);
         w.settle();
       },
       {"field Add by username: Ste", "focus TextField Add by username", "scrolled to 600"}},
      {"Party: the chat's draft",
       "party",
       [](PartyWorld& w) { type_into(w, w.party_view()->chat_field, "ready?"); },
       {"field Message your party...: ready?", "focus TextField Message your party..."}},
      {"Settings: a search narrowing the cards",
       "settings",
       [](PartyWorld& w) {
         type_into(w, w.first(w.page(), "topbar-search-field").value_or(NodeId{}), "theme");
         w.settle();
       },
       {"field Search settings: theme", "focus TextField Search settings"}},
      {"Settings: the cards scrolled down",
       "settings",
       [](PartyWorld& w) { w.ui().set_vvalue(w.ui().lookup_all(w.page(), "ScrollPane").at(0), 0.5); },
       {"scrolled to 500"}},
  };
  return cases;
}

// Each page left as its case says, taken down and brought back by
// `again`, shows what it showed.
void expect_kept(const std::function<void(PartyWorld&, FriendsTime&, const LeftOnPage&)>& again) {
  for (const LeftOnPage& c : left_on_pages()) {
    FriendsTime time{kNow};
    PartyWorld w;
    w.set_state(crowd(40, 10, 0, 0, kNow));
    w.serve(party_record(kSelf, {party_member(kSelf, "Steve", true, true), party_member(kAnn, "Ann")}));
    w.open(c.page);
    c.leave(w);
    w.settle();
    const std::vector<std::string> before = what_it_shows(w);
    for (const std::string& line : c.left) {
      EXPECT_NE(std::find(before.begin(), before.end(), line), before.end()) << c.name << ": " << line;
    }
    again(w, time, c);
    w.settle();
    EXPECT_EQ(what_it_shows(w), before) << c.name;
  }
}

TEST(ReleasedPage, ComesBackAfterTheWindowWasMinimisedAsThePlayerLeftIt) {
  expect_kept([](PartyWorld& w, FriendsTime& time, const LeftOnPage& c) {
    ASSERT_TRUE(w.shell.minimise_past_release(time.clock)) << c.name;
    EXPECT_TRUE(w.ui().children(w.shell.handles.content_host).empty()) << c.name << ": the page was released";
    w.shell.bring_back();
  });
}

// Built again in place (data read late, a failed save, the offline
// banner's Retry), a page keeps the same.
TEST(ReleasedPage, ABuiltAgainPageKeepsWhatThePlayerLeftOnIt) {
  expect_kept([](PartyWorld& w, FriendsTime&, const LeftOnPage& c) {
    const NodeId old = w.page();
    w.shell.app->reload_page(w.ui());
    EXPECT_NE(w.page(), old) << c.name << ": the page was built again";
  });
}

// Opened anew from another page, the page starts with nothing the player
// left on the released one.
TEST(ReleasedPage, OpenedAnewAfterARestoreStartsWithoutTheOldChat) {
  FriendsTime time{kNow};
  PartyWorld w;
  w.set_state(crowd(40, 10, 0, 0, kNow));
  w.open("friends");
  screens::social::friends::select(w.ui(), player_id('s', 3), w.host());
  w.settle();
  ASSERT_TRUE(w.shell.minimise_past_release(time.clock));
  w.shell.bring_back();
  w.settle();
  ASSERT_TRUE(w.view()->borrow()->chat_open) << "the restore brought the chat back";
  w.open("home");
  w.open("friends");
  EXPECT_FALSE(w.view()->borrow()->selected);
  EXPECT_TRUE(w.ui().lookup_all(w.host(), ".chat-drawer").empty());
}

}  // namespace
}  // namespace dori_launcher::testing
