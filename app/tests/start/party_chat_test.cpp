// Home's party chat against the loopback service: the shown window, append
// versus rebuild, and the send and leave failures.

#include "dori/launcher/screens/home/party_chat.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dori/net/core/context.hpp"
#include "dori/net/social/party.hpp"
#include "dori/net/social/social.hpp"
#include "dori/ui/node/kind.hpp"
#include "start_fixture.hpp"

namespace dori_launcher::testing {
namespace {

using dori::testsupport::Reply;
using dori_core::Json;
using dori_ui::node::NodeId;
using dori_ui::node::ScrollPaneData;
using dori_ui::node::TextInputData;

// Each test puts a canned party record on the loopback server and has the social client fetch it,
// then creates the panel in a window's column and looks at its nodes. Later records go in by serve
// and reach the panel by refresh, so a test can compare rows before and after. The node ids are
// filled in by build, so it has to run before refresh is judged or a row is read.
constexpr const char* kMember = "1111111111111111aaaaaaaaaaaaaaaa";

// Messages `first` to `last - 1` from a member, as the service sends them.
Json chat(int first, int last) {
  Json messages = Json::array();
  for (int i = first; i < last; ++i) {
    // The text carries the message's index, so the first and last row tell which part of the chat
    // is shown.
    messages.push_back(Json{{"kind", "chat"}, {"from", kMember}, {"name", "Maple"}, {"text", "message " + std::to_string(i)}});
  }
  return messages;
}

// The member list is fixed at three, which is the 3 in the panel's title however many messages
// there are.
Json party(const std::string& id, Json messages) {
  return Json{{"id", id}, {"leader", kMember}, {"members", Json::array({kMember, "b", "c"})}, {"chat", std::move(messages)}};
}

class PartyChatTest : public ::testing::Test {
 protected:
  PartyChatTest() : app_(world_.set_up()) {
    social().context().token->set("session-1");
    column_ = world_.ui.vbox({}, 0);
    window_ = world_.ui.open_window(dori_ui::ui::WindowSpec{}, column_);
  }

  dori_net::social::Social& social() { return *app_->net()->social; }
  dori_ui::ui::Ui& ui() { return world_.ui; }

  // The service's party from now on, fetched as the presence loop would.
  void serve(const std::optional<Json>& record) {
    // Without a record the party field is a default-made Json, which stands for being in no party.
    const Json reply{{"party", record ? *record : Json()}, {"invites", Json::array()}};
    world_.server.route("GET", "/v1/party/state", Reply::json(reply.dump()));
    dori_net::social::party::fetch_state(social());
  }
  // The App's party listeners, as after a party event.
  void refresh() {
    // Copied, so the borrow ends with this statement: the listeners run with none held, and the
    // loop doesn't walk a list they could change.
    std::vector<std::pair<NodeId, app::UiAction>> listeners = app_->state().borrow()->party_chat_listeners;
    for (const auto& [node, action] : listeners) (*action)(ui());
  }
  void build() {
    std::tie(spacer_, panel_) = screens::home::party_chat::create(ui(), column_);
    // Nodes are picked by position: header, scroller, input row. Reordering the panel's children
    // means changing these indexes; at() throws when one is missing.
    const std::vector<NodeId> parts = ui().children(panel_);
    const std::vector<NodeId> header = ui().children(parts.at(0));
    title_ = header.at(0);
    leave_ = header.at(2);
    scroller_ = parts.at(1);
    // The rows hang under the pane's content node, not under the scroller itself.
    list_ = *ui().node(scroller_)->kind.get<ScrollPaneData>()->content;
    field_ = ui().children(parts.at(2)).at(0);
    send_ = ui().children(parts.at(2)).at(1);
  }
  std::vector<NodeId> rows() { return ui().children(list_); }
  // The text of a row: its bubble's, or the line's own.
  std::string text_of(NodeId row) {
    // Follows the last child down to a leaf. A member's row goes from head and column to the
    // column's name and bubble, and so ends at the bubble's text.
    if (!ui().children(row).empty()) return text_of(ui().children(row).back());
    return ui().text(row);
  }
  std::string prompt() {
    const auto& p = ui().node(field_)->kind.get<TextInputData>()->prompt;
    return p ? *p : std::string();
  }

  // Declared before app_, because members are initialised in this order and app_ comes from
  // world_.set_up().
  StartWorld world_;
  app::AppPtr app_;
  std::size_t window_ = 0;
  NodeId column_{}, spacer_{}, panel_{}, scroller_{}, title_{}, leave_{}, list_{}, field_{}, send_{};
};

TEST_F(PartyChatTest, ShowsTheLastFortyMessagesOldestFirst) {
  serve(party("p1", chat(0, 55)));
  build();
  EXPECT_EQ(ui().children(column_), (std::vector<NodeId>{spacer_, panel_}));
  EXPECT_TRUE(ui().node(panel_)->visible);
  EXPECT_EQ(ui().text(title_), "Party chat \u00b7 3");
  ASSERT_EQ(rows().size(), 40u);
  // 55 messages less the 40 shown leave out 0 to 14.
  EXPECT_EQ(text_of(rows().front()), "message 15");
  EXPECT_EQ(text_of(rows().back()), "message 54");
  for (const NodeId row : rows()) EXPECT_EQ(ui().node(row)->opacity, 1.0) << "a rebuild slides nothing in";
}

TEST_F(PartyChatTest, RowsBySender) {
  // The first message is from "me" and yet must come out as a system line, so the kind decides
  // before the sender. The other two have no kind and still become bubbles.
  Json messages = Json::array({Json{{"kind", "system"}, {"from", "me"}, {"text", "Maple joined"}},
                               Json{{"from", "me"}, {"text", "mine"}},
                               Json{{"from", kMember}, {"text", "no name"}}});
  serve(party("p1", messages));
  build();
  ASSERT_EQ(rows().size(), 3u);
  EXPECT_TRUE(ui().has_class(rows()[0], "party-chat-system"));
  EXPECT_EQ(ui().text(rows()[0]), "Maple joined");
  // An own row has its column as first child, where a member's row has the head.
  const std::vector<NodeId> mine = ui().children(ui().children(rows()[1]).at(0));
  EXPECT_EQ(ui().text(mine.at(0)), "You");
  EXPECT_TRUE(ui().has_class(mine.at(1), "party-bubble-mine"));
  const std::vector<NodeId> theirs = ui().children(rows()[2]);
  ASSERT_EQ(theirs.size(), 2u) << "head and column";
  const std::vector<NodeId> column = ui().children(theirs[1]);
  // A missing name leaves an empty label in place, so the bubble stays second in the column.
  EXPECT_EQ(ui().text(column.at(0)), "");
  EXPECT_TRUE(ui().has_class(column.at(1), "party-bubble"));
}

TEST_F(PartyChatTest, AppendsNewMessagesAndRebuildsWhenTheWindowMoved) {
  serve(party("p1", Json::array()));
  build();
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(ui().text(rows()[0]), "Say hi to your party.");

  serve(party("p1", chat(0, 3)));
  refresh();
  ASSERT_EQ(rows().size(), 3u) << "the empty line went";
  // Kept to tell the two paths apart: an append leaves this node as the first row.
  const NodeId kept = rows()[0];
  serve(party("p1", chat(0, 4)));
  refresh();
  ASSERT_EQ(rows().size(), 4u);
  EXPECT_EQ(rows()[0], kept) << "appended, not rebuilt";
  EXPECT_EQ(ui().node(rows()[3])->opacity, 0.0) << "the new row slides in";
  refresh();
  EXPECT_EQ(rows().size(), 4u) << "nothing new, nothing changes";

  // A full window: a new message keeps the count at 40 but moves the window.
  serve(party("p1", chat(0, 55)));
  refresh();
  // The window goes from messages 15-54 to 16-55. Comparing row counts alone would miss this, as
  // both are 40.
  serve(party("p1", chat(0, 56)));
  refresh();
  ASSERT_EQ(rows().size(), 40u);
  EXPECT_EQ(text_of(rows().front()), "message 16");
  EXPECT_EQ(text_of(rows().back()), "message 55");

  serve(party("p2", chat(100, 102)));
  refresh();
  ASSERT_EQ(rows().size(), 2u) << "another party rebuilds";
  // Full opacity marks a rebuilt row; an appended one would start at 0.
  EXPECT_EQ(ui().node(rows()[1])->opacity, 1.0);

  serve(std::nullopt);
  refresh();
  EXPECT_FALSE(ui().node(panel_)->visible);
  EXPECT_TRUE(rows().empty());
}

TEST_F(PartyChatTest, GrowingListStaysScrolledToTheNewest) {
  serve(party("p1", chat(0, 2)));
  build();
  ui().layout();
  serve(party("p1", chat(0, 30)));
  refresh();
  // The new rows need a layout before the scroll values and bounds below mean anything.
  ui().layout();
  const auto* pane = ui().node(scroller_)->kind.get<ScrollPaneData>();
  EXPECT_EQ(pane->v_value, pane->v_max);
  // Without overflow the scroll check above could hold with nothing to scroll.
  EXPECT_GT(ui().node_bounds(list_).height, ui().node_bounds(scroller_).height) << "the list overflows";
}

TEST_F(PartyChatTest, TourShowsTheDemoParty) {
  // Set before build, and no record is served: the four members and four rows come from the demo
  // alone.
  const dori::testsupport::ScopedEnv tour("DORI_TOUR_PARTY", "1");
  build();
  EXPECT_TRUE(ui().node(panel_)->visible);
  EXPECT_EQ(ui().text(title_), "Party chat \u00b7 4");
  ASSERT_EQ(rows().size(), 4u);
  EXPECT_EQ(ui().text(ui().children(ui().children(rows()[2]).at(0)).at(0)), "You");
}

TEST_F(PartyChatTest, SendFailureBecomesThePrompt) {
  serve(party("p1", chat(0, 2)));
  world_.server.route("POST", "/v1/party/chat", Reply::json(R"({"error":"Slow down"})", 429));
  build();
  ui().set_input_text(field_, "   ");
  ui().fire_action(send_);
  EXPECT_EQ(ui().text(field_), "   ") << "blanks send nothing";

  ui().set_input_text(field_, "  hello  ");
  // Fired on the field this time, so both the button and the field's own action are covered.
  ui().fire_action(field_);
  EXPECT_EQ(ui().text(field_), "") << "emptied before the reply";
  // The expected prompt is what the client returns for the same refused request, so its wording
  // isn't fixed here. The probe is recorded by the server too, hence the search through the bodies
  // below.
  const std::string failure = *social().request("/v1/party/chat", Json{{"text", "probe"}});
  ASSERT_TRUE(world_.pulse_until([&] { return prompt() == failure; }));
  std::vector<std::string> sent;
  for (const auto& request : world_.server.requests())
    if (request.path == "/v1/party/chat") sent.push_back(request.body);
  EXPECT_NE(std::find(sent.begin(), sent.end(), R"({"text":"hello"})"), sent.end()) << "sent trimmed";
}

TEST_F(PartyChatTest, LeaveFailureShowsAToastAndEnablesLeaveAgain) {
  serve(party("p1", chat(0, 2)));
  world_.server.route("POST", "/v1/party/leave", Reply::json(R"({"error":"Try again later"})", 500));
  build();
  ui().fire_action(leave_);
  // Read before any pulse, so the button is disabled by the click itself and not by the reply.
  EXPECT_TRUE(ui().node(leave_)->disabled);
  ASSERT_TRUE(world_.pulse_until([&] { return !ui().node(leave_)->disabled; }));
  const NodeId root = ui().windows()[window_].root;
  bool toast = false;
  for (const NodeId child : ui().children(root)) toast = toast || ui().has_class(child, "toast");
  EXPECT_TRUE(toast);
  EXPECT_EQ(world_.server.count("POST", "/v1/party/leave"), 1u);
}

}  // namespace
}  // namespace dori_launcher::testing
