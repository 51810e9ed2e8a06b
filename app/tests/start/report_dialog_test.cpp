// The report-a-player dialog over the shell against the loopback service:
// its body when sent at once, the reason chips, a failure and a second try,
// a report sent at most once, Cancel during the send, and the dialog
// described and pictured (DORI_UPDATE_GOLDEN=1 writes both anew); the clip
// link's Send to a friend, one message on its way at a time.

#include "dori/launcher/screens/social/report_dialog.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dori/launcher/screens/clips/view.hpp"
#include "dori/launcher/screens/social/on_its_way.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/event/keyboard.hpp"
#include "icon_look.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/friends_world.hpp"

namespace dori_launcher::screens::social {
namespace {

using dori::testsupport::Reply;
using dori_core::Json;
using testing::FriendsWorld;
using dori_ui::node::NodeId;
using testing::player_id;

// Opens the report dialog for Aspen over a shell, finds its controls by the text they show, and
// reads back the request bodies the loopback service received. Most tests call open(), act on the
// dialog, then settle so that the answer is in before they check. The two clip link tests share
// the fixture but not the dialog: they send a message to a friend picked in a combo box and check
// its toasts, and that one message is under way at a time.
const std::string kAspen = player_id('p', 1);
const std::string kRowan = player_id('p', 2);

class ReportDialog : public ::testing::Test {
 protected:
  // Work a test started must end while w_ still exists; a test that leaves some running fails
  // here.
  void TearDown() override { EXPECT_TRUE(w_.shell.world.settle()); }
  dori_ui::ui::Ui& ui() { return w_.ui(); }
  void open() {
    report_dialog::show(ui(), kAspen, "Aspen", "dm");
    w_.settle();
  }
  // A missing text fails the test but does not stop it: the caller gets an empty NodeId.
  // disabled() and style_of() accept a node that is not there, and disabled() then answers false,
  // so the failure recorded here is what tells the two cases apart.
  NodeId shown(const std::string& text) {
    const std::optional<NodeId> found = w_.find(text);
    EXPECT_TRUE(found) << text;
    return found.value_or(NodeId{});
  }
  bool disabled(NodeId node) { return ui().node(node) && ui().node(node)->disabled; }
  std::string style_of(NodeId node) {
    const dori_ui::node::Node* n = ui().node(node);
    return n && n->inline_style ? *n->inline_style : std::string();
  }
  // The picked chip is told by the red background in its inline style.
  bool highlighted(const std::string& chip) { return style_of(shown(chip)).find("#d93a3a") != std::string::npos; }
  // Holds every report since the fixture was made, failed ones included, in the order of the log.
  std::vector<Json> reports() {
    std::vector<Json> out;
    for (const auto& r : w_.sent("/v1/social/report")) out.push_back(Json::parse(r.body));
    return out;
  }

  FriendsWorld w_;
};

TEST_F(ReportDialog, SentAtOnceItReportsSpamWithTheHistory) {
  open();
  EXPECT_TRUE(w_.find("Report Aspen"));
  EXPECT_TRUE(highlighted("Spam"));
  ui().fire_action(shown("Send report"));
  // Checked before settling: the click itself changes the text and disables the button, without
  // waiting for the answer.
  EXPECT_TRUE(w_.find("Sending..."));
  EXPECT_TRUE(disabled(shown("Send report")));
  w_.settle();
  ASSERT_EQ(reports().size(), 1u);
  // Nothing was touched in the dialog, so the body shows its defaults: spam, an empty reason and
  // the history attached.
  EXPECT_EQ(reports()[0].dump(), Json({{"target", kAspen},
                                       {"category", "spam"},
                                       {"reason", ""},
                                       {"context", "dm"},
                                       {"includeHistory", true}})
                                     .dump())
      << "the keys in their order";
  EXPECT_TRUE(w_.find("Thanks - the Dori Client team will look at it."));
  const NodeId sent = shown("Sent");
  EXPECT_TRUE(disabled(sent));
  // Fires the action on the disabled button directly; the count below must stay at one all the
  // same.
  ui().fire_action(sent);
  w_.settle();
  EXPECT_EQ(reports().size(), 1u) << "sent at most once";
  EXPECT_TRUE(w_.find("Report Aspen")) << "the dialog stays open";
}

TEST_F(ReportDialog, TheLastChipPickedIsSentWithTheDescriptionAndTheBox) {
  open();
  ui().fire_action(shown("Scam"));
  // A second pick replaces the first, so one chip is red and one category goes out.
  ui().fire_action(shown("Other"));
  for (const char* chip : {"Spam", "Scam", "Insulting", "Harassment", "Inappropriate"}) {
    EXPECT_FALSE(highlighted(chip)) << chip;
  }
  EXPECT_TRUE(highlighted("Other"));
  EXPECT_EQ(style_of(shown("Other")),
            "-fx-background-radius: 14; -fx-padding: 5 12 5 12; -fx-cursor: hand; -fx-text-fill: white; "
            "-fx-background-color: #d93a3a;");
  ui().set_input_text(w_.in_layers("TextArea").at(0), "  spammed links\n");
  // The box starts ticked, as the default report shows, so activating it once takes the history
  // out.
  ui().activate(shown("Attach the recent messages of this chat for staff to read"));
  ui().fire_action(shown("Send report"));
  w_.settle();
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(reports()[0]["category"], "other");
  EXPECT_EQ(reports()[0]["reason"], "  spammed links\n") << "as typed";
  EXPECT_EQ(reports()[0]["includeHistory"], false);
}

// Enter while describing what happened starts a new line: the report is
// not sent with half a description.
TEST_F(ReportDialog, EnterInTheDescriptionIsANewLineAndSendsNothing) {
  open();
  const NodeId area = w_.in_layers("TextArea").at(0);
  ui().focus(area);
  // One full key stroke, the press and then the release, so that an action bound to either would
  // show.
  for (const bool down : {true, false}) {
    dori_ui::event::handle_key_event(ui(), w_.shell.handles.window, dori_ui::event::key::kEnter, down, {});
  }
  w_.settle();
  EXPECT_EQ(ui().text(area), "\n");
  EXPECT_TRUE(reports().empty());
  EXPECT_FALSE(disabled(shown("Send report")));
}

TEST_F(ReportDialog, AFailureShowsTheErrorAndAllowsAnotherTry) {
  w_.service.server().route("POST", "/v1/social/report", Reply::json(R"({"error":"Slow down"})", 429));
  open();
  ui().fire_action(shown("Send report"));
  w_.settle();
  EXPECT_TRUE(w_.find("Slow down"));
  EXPECT_FALSE(disabled(shown("Send report")));

  // Replaces the failing route for the second try. The refused request stays in the log, hence two
  // reports at the end.
  w_.service.server().route("POST", "/v1/social/report", Reply::json(R"({"ok":true})"));
  ui().fire_action(shown("Send report"));
  w_.settle();
  EXPECT_EQ(reports().size(), 2u);
  EXPECT_TRUE(w_.find("Sent"));
}

TEST_F(ReportDialog, CancelWhileSendingClosesIt) {
  Reply slow = Reply::json(R"({"ok":true})");
  // The answer takes 200 ms, so Cancel comes while the request is still out. The settle after it
  // lets the late answer arrive, and it must not bring the dialog or its thanks back.
  slow.delay = std::chrono::milliseconds(200);
  w_.service.server().route("POST", "/v1/social/report", slow);
  open();
  ui().fire_action(shown("Send report"));
  ui().fire_action(shown("Cancel"));
  w_.settle();
  EXPECT_FALSE(w_.find("Report Aspen"));
  EXPECT_FALSE(w_.find("Thanks - the Dori Client team will look at it."));
}

TEST_F(ReportDialog, TheDialog) {
  // The start's warm-up holder gone first: the window is described without it,
  // however many frames the waits below take.
  ASSERT_TRUE(w_.shell.warm_up_over());
  open();
  testing::expect_description(ui().window_info(w_.shell.handles.window), "report_dialog_1240x790");
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(ui(), w_.shell.handles.window)->snapshot(), "report_dialog_x1"));
}

// ---- The clip link -----------------------------------------------------------

TEST_F(ReportDialog, TheClipLinkGoesToTheChosenFriend) {
  const NodeId chooser = ui().combo_box({"Aspen", "Rowan", "Somebody"});
  w_.shell.app->set_content(ui(), ui().vbox({chooser}, 0));
  w_.settle();
  // Somebody is among the names but has no friend record, which the second half of the test relies
  // on.
  media::view::LinkSend send{{"Aspen", "Rowan", "Somebody"},
                             {testing::make_friend(kAspen, "Aspen", true), testing::make_friend(kRowan, "Rowan", true)},
                             "https://clips.example/c/42",
                             chooser,
                             chooser};
  ui().set_combo_value(chooser, "Rowan");
  media::view::send_link(ui(), send);
  w_.shell.world.settle();
  const auto sent = w_.sent("/v1/social/message");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Json::parse(sent[0].body), (Json{{"to", kRowan}, {"text", "Check out my clip: https://clips.example/c/42"}}));
  EXPECT_TRUE(w_.find("Sent to Rowan"));
  // Toasts are looked up from the window's root, as they are not part of the page content.
  const NodeId root = ui().windows()[w_.shell.handles.window].root;
  EXPECT_EQ(dori_launcher::testing::toast_icon(ui(), root, "Sent to Rowan"),
            dori_launcher::testing::toast_icon_of(ui(), "check", "#3DDC97"));

  ui().set_combo_value(chooser, "Somebody");  // no friend record for it
  media::view::send_link(ui(), send);
  // Nobody is not even among the names. Neither of these two sends adds a request, so the count
  // stays at the one sent to Rowan.
  ui().set_combo_value(chooser, "Nobody");
  media::view::send_link(ui(), send);
  w_.shell.world.settle();
  EXPECT_EQ(w_.sent("/v1/social/message").size(), 1u);

  // The error text of the reply is shown after "Couldn't send: ", so the player reads the
  // service's own reason.
  w_.service.server().route("POST", "/v1/social/message", Reply::json(R"({"error":"You can't message Aspen"})", 403));
  ui().set_combo_value(chooser, "Aspen");
  media::view::send_link(ui(), send);
  w_.shell.world.settle();
  EXPECT_TRUE(w_.find("Couldn't send: You can't message Aspen"));
  // The failure looks like one.
  EXPECT_EQ(dori_launcher::testing::toast_icon(ui(), root, "Couldn't send: You can't message Aspen"),
            dori_launcher::testing::toast_icon_of(ui(), "warning", "#FF7A7E"));
}

// While the message's answer is held, a second click, Enter and a click, or
// Send on the card built again send nothing more, and Send shows held; once
// the answer is in, Send sends again.
TEST_F(ReportDialog, OneClipLinkMessageOnItsWayWhateverKeyOrCard) {
  const NodeId card = ui().vbox({}, 0);
  w_.shell.app->set_content(ui(), ui().vbox({card}, 0));
  const std::vector<dori_net::social::Friend> friends{testing::make_friend(kAspen, "Aspen", true),
                                                      testing::make_friend(kRowan, "Rowan", true)};
  // Fills the same card anew and picks index 1, Rowan, because a rebuilt card starts with a new
  // combo box.
  const auto build = [&] {
    media::view::fill_link_card(ui(), card, "https://clips.example/c/42", std::nullopt, friends);
    ui().select(ui().lookup_all(card, "ComboBox").at(0), 1);  // Rowan
    ui().layout();
  };
  // Looked up on each call instead of stored: after a rebuild the button is another node, and a
  // stored id would name the old one.
  const auto send = [&] { return ui().children(ui().children(card).at(0)).back(); };
  const auto click = [&] { w_.click(send()); };
  const auto enter = [&] {
    ui().focus(send());
    dori_ui::event::handle_key_event(ui(), w_.shell.handles.window, dori_ui::event::key::kEnter, true, {});
    dori_ui::event::handle_key_event(ui(), w_.shell.handles.window, dori_ui::event::key::kEnter, false, {});
  };
  // Runs the button's action without a pointer or key, so the send itself has to refuse a second
  // message, not just the disabled look of the button.
  const auto past_the_button = [&] { ui().fire_action(send()); };
  const struct {
    const char* what;
    std::function<void()> first;
    std::function<void()> again;
  } cases[] = {
      {"click twice", click, [&] { click(); past_the_button(); }},
      {"Enter, then click", enter, [&] { click(); past_the_button(); }},
      {"the card built again, then Send", click,
       [&] {
         build();
         EXPECT_TRUE(disabled(send())) << "held on the card built again";
         past_the_button();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    build();
    ASSERT_FALSE(disabled(send()));
    // The second function runs while the first message's answer is held back, so everything
    // again() does falls within that time.
    w_.expect_one_request("/v1/social/message", c.first, [&] {
      EXPECT_TRUE(disabled(send()));
      c.again();
    });
    EXPECT_FALSE(disabled(send())) << "free again once the answer is in";
    click();
    w_.settle();
    // The held message and this click make two. The expected count is the same in each case
    // although the cases share w_.
    EXPECT_EQ(w_.sent("/v1/social/message").size(), 2u) << "a new send goes";
    // A message still marked as under way would leave Send held, and the next case would stop at
    // its first check.
    EXPECT_FALSE(social::on_its_way::any(ui()));
  }
}

}  // namespace
}  // namespace dori_launcher::screens::social
