// The bug report dialog over the shell, against the loopback service: its
// form, its one send, its results, the earlier reports beside it, and the
// staff questions about reports.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/log_file.hpp"
#include "dori/launcher/app/activity.hpp"
#include "dori/launcher/screens/tester/bug_report.hpp"
#include "dori/launcher/screens/tester/report_questions.hpp"
#include "dori/launcher/widgets/selected.hpp"
#include "dori/system/log.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/event/keyboard.hpp"
#include "dori/ui/event/routing.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/held_replies.hpp"
#include "start/shell_fixture.hpp"
#include "ui_fixture.hpp"

namespace dori_launcher::testing {
namespace {

using dori::testsupport::RecordedRequest;
using dori::testsupport::Reply;
using dori_core::Json;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;
namespace bug_report = screens::bug_report;
namespace report_questions = screens::report_questions;
namespace key = dori_ui::event::key;

// A built shell wired to a loopback server for one test, already signed in, with an empty report
// list and an accepting send route as defaults. Tests build one, replace the routes they care
// about, open a dialog and drive it through the helpers below. QuestionShell extends it for the
// staff questions.
struct ReportShell {
  BuiltShell shell;
  dori::testsupport::TempDir logs;

  explicit ReportShell(bool scripted = false) : shell(scripted) {
    // The log goes to the temporary directory. The destructor body runs before the members are
    // destroyed, so the path is cleared while that directory still exists.
    dori_system::log::set_log_path(logs.path() / "launcher.log");
    dori::testsupport::write_file(shell.data_dir() / "config/network.json",
                                  R"({"serverUrl": ")" + shell.world.server.base_url() + "\"}");
    // With a session token set, the dialogs ask the server; the signed-out test clears it again.
    shell.app->net()->core->token->set("session-1");
    // Registering the same method and path again replaces the answer, which is how tests change
    // these two defaults, even between two sends.
    server().route("GET", "/v1/reports/mine", Reply::json(R"({"reports":[]})"));
    server().route("POST", "/v1/reports", Reply::json(R"({"id":7})"));
    // The question threads live outside the shell and are reached through free functions, so they
    // are emptied on both sides of a test to keep one test's list out of the next.
    report_questions::set_threads({});
  }
  ~ReportShell() {
    report_questions::set_threads({});
    dori_system::log::set_log_path({});
  }
  Ui& ui() { return shell.ui(); }
  dori::testsupport::FixtureServer& server() { return shell.world.server; }
  std::size_t window() const { return shell.handles.window; }

  // The newest dialog pane, none without one.
  std::optional<NodeId> pane() {
    // Searches from the newest popup back, and passes over content that is no longer live, so a
    // dialog that has been torn down does not count as open.
    for (auto it = ui().popups().rbegin(); it != ui().popups().rend(); ++it) {
      if (ui().has_class(it->content, "dori-dialog") && ui().live(it->content)) return it->content;
    }
    return std::nullopt;
  }
  // A missing text is recorded as a failure but does not stop the test; the caller goes on with a
  // default NodeId. Use dialog_shows where absence is a valid answer.
  NodeId in_dialog(const std::string& text) {
    const auto root = pane();
    const auto found = root ? shell.find_text(*root, text) : std::nullopt;
    EXPECT_TRUE(found) << text;
    return found.value_or(NodeId{});
  }
  bool dialog_shows(const std::string& text) {
    const auto root = pane();
    return root && shell.find_text(*root, text);
  }
  // The dialog opened and its earlier reports loaded.
  void open(std::optional<std::string> summary = std::nullopt, std::optional<Json> context = std::nullopt,
            std::optional<Json> doctor = std::nullopt) {
    bug_report::show(ui(), std::move(summary), std::move(context), std::move(doctor));
    // The list of earlier reports is requested on opening, so its route must be set before this
    // call. A failed ASSERT here leaves open() but not the calling test.
    ASSERT_TRUE(shell.world.settle());
    ui().layout();
  }
  // The form is the first child of the dialog's content. This and aside_list dereference pane()
  // unchecked, so a dialog has to be open.
  NodeId form() {
    const auto content = ui().lookup_all(*pane(), ".bug-report");
    EXPECT_EQ(content.size(), 1u);
    return ui().children(content.front()).front();
  }
  // Takes the second VBox the lookup yields for the aside. Its children are the report rows, or
  // one label when there is a message to show instead.
  NodeId aside_list() {
    const auto aside = ui().lookup_all(*pane(), ".report-aside");
    return ui().lookup_all(aside.front(), "VBox").at(1);
  }
  // The positions 5 and 6 are those pinned by the test of the form's twelve parts; adding a part
  // above them means changing these, the chips at 3 and the tick box at 8.
  NodeId summary() { return ui().children(form()).at(5); }
  NodeId description() { return ui().children(form()).at(6); }
  NodeId send() { return in_dialog("Send report"); }
  std::vector<Json> bodies() {
    std::vector<Json> out;
    for (const auto& r : server().requests()) {
      if (r.method == "POST" && r.path == "/v1/reports") out.push_back(Json::parse(r.body));
    }
    return out;
  }
  // Keeps the bodies as sent, so tests can compare key order and escaping, which parsing would
  // hide in part.
  std::vector<std::string> raw_bodies(const std::string& path) {
    std::vector<std::string> out;
    for (const auto& r : server().requests()) {
      if (r.method == "POST" && r.path == path) out.push_back(r.body);
    }
    return out;
  }
  // Sends the key down and then up with the same modifiers, through the same handler for both.
  void press(dori_ui::event::Key k, dori_ui::event::Modifiers m = {}) {
    dori_ui::event::handle_key_event(ui(), window(), k, true, m);
    dori_ui::event::handle_key_event(ui(), window(), k, false, m);
  }
  // Layout runs first so the pointer works with current positions after any change to the tree.
  // Unlike fire_action, this goes through pointer handling.
  void click(NodeId node) {
    ui().layout();
    dori_ui::testing::Pointer{ui(), window()}.click(node);
  }
  std::string log_text() {
    dori_core::flush_log();  // lines still on their way are written
    return dori::testsupport::read_or_empty(logs.path() / "launcher.log");
  }
  // Waits for the pane to go and no longer: a request still in flight is left running, which the
  // test of closing during a send relies on.
  void close_dialog() {
    ui().fire_action(in_dialog("Close"));
    ASSERT_TRUE(shell.world.pulse_until([&] { return !pane(); }));
  }
};

// Lists the keys in the order the object holds them. The tests compare that order too, so it
// relies on Json keeping keys as they were parsed rather than sorting them.
std::vector<std::string> keys_of(const Json& object) {
  std::vector<std::string> out;
  for (const auto& [key, value] : object.items()) out.push_back(key);
  return out;
}

TEST(BugReportDialog, TheFormsTwelvePartsWithLauncherChosenAndTheSummaryFocused) {
  ReportShell r;
  r.open();
  const std::vector<NodeId> parts = r.ui().children(r.form());
  ASSERT_EQ(parts.size(), 12u);
  EXPECT_EQ(r.ui().text(parts[0]), "Report a bug");
  EXPECT_TRUE(r.ui().has_class(parts[0], "error-dialog-title"));
  EXPECT_EQ(r.ui().text(parts[1]), "Tell us what went wrong - it goes straight to the Dori team.");
  EXPECT_EQ(r.ui().text(parts[2]), "What is it about?");
  EXPECT_TRUE(r.ui().has_class(parts[2], "report-label"));
  std::vector<std::string> chips;
  for (const NodeId chip : r.ui().children(parts[3])) {
    chips.push_back(r.ui().text(chip));
    // The chip's text has just been added, so the size is 1 for the first chip alone: "Launcher"
    // must be active and the other five must not. The class and the selected state are checked
    // separately because they could drift apart.
    EXPECT_EQ(r.ui().has_class(chip, "fchip-active"), chips.size() == 1) << chips.back();
    EXPECT_EQ(widgets::is_selected(r.ui(), chip), chips.size() == 1) << chips.back();
  }
  EXPECT_EQ(chips, (std::vector<std::string>{"Launcher", "In-game", "Cosmetics", "Store & coins", "Mods & profiles",
                                             "Something else"}));
  EXPECT_EQ(r.ui().text(parts[4]), "What happened?");
  EXPECT_EQ(r.ui().node(parts[5])->type_name, "TextField");
  EXPECT_EQ(r.ui().node(parts[6])->type_name, "TextArea");
  EXPECT_EQ(r.ui().text(parts[8]), "Attach logs and system info (recommended)");
  EXPECT_TRUE(widgets::is_selected(r.ui(), parts[8]));
  std::vector<std::string> attached;
  for (const NodeId line : r.ui().children(parts[9])) attached.push_back(r.ui().text(line));
  EXPECT_EQ(attached, (std::vector<std::string>{
                          "Launcher log (this run and the one before)",
                          "Game log, newest crash report and mod list of the last profile you played",
                          "System info: OS, Java, launcher version"}));
  EXPECT_TRUE(r.ui().node(parts[9])->visible);
  EXPECT_EQ(r.ui().text(parts[10]), "Passwords, tokens and your IP are never part of a report.");
  EXPECT_EQ(r.ui().focused_node(r.window()), parts[5]) << "the summary takes the keys";
  EXPECT_TRUE(r.ui().node(r.send())->disabled) << "nothing typed yet";

  // Another chip takes the choice; unticking hides the list.
  r.click(r.ui().children(parts[3])[2]);
  EXPECT_TRUE(r.ui().has_class(r.ui().children(parts[3])[2], "fchip-active"));
  EXPECT_FALSE(r.ui().has_class(r.ui().children(parts[3])[0], "fchip-active"));
  // The tick box is set directly here; the list of attachments below it has to follow the selected
  // state both ways.
  r.ui().set_selected(parts[8], false);
  EXPECT_FALSE(r.ui().node(parts[9])->visible);
  r.ui().set_selected(parts[8], true);
  EXPECT_TRUE(r.ui().node(parts[9])->visible);
}

TEST(BugReportDialog, SendingPostsOnceAndSaysThanks) {
  ReportShell r;
  r.open();
  // Three blanks are enough to enable the button, yet they make no title: the posted title below
  // comes from the first line of the description.
  r.ui().set_input_text(r.summary(), "   ");
  EXPECT_FALSE(r.ui().node(r.send())->disabled) << "spaces count as typed";
  // Even with no chip selected the report has an area; the body expected below still says
  // "launcher".
  for (const NodeId chip : r.ui().children(r.ui().children(r.form())[3])) r.ui().set_selected(chip, false);
  // The line break is there for the title, which must stop before the carriage return, while the
  // message keeps both characters.
  r.ui().set_input_text(r.description(), "Play does nothing\r\nsecond line");
  // The button, Enter in the summary and the button again: one report.
  const NodeId send = r.send();
  // All three sends happen without a pulse in between, so the guard against a second post must
  // take hold at the first one, not when the reply arrives.
  r.ui().fire_action(send);
  r.ui().fire_action(r.summary());
  r.ui().fire_action(send);
  EXPECT_EQ(r.ui().text(r.in_dialog("Sending...")), "Sending...");
  ASSERT_TRUE(r.shell.world.settle());
  EXPECT_TRUE(r.dialog_shows("Thanks! Report #7 reached the Dori team."));
  EXPECT_EQ(r.ui().text(send), "Sent");
  EXPECT_TRUE(r.ui().node(send)->disabled);
  // A press after success must do nothing either. Settling afterwards gives a stray post time to
  // reach the server before the requests are counted.
  r.ui().fire_action(send);
  ASSERT_TRUE(r.shell.world.settle());
  const auto raw = r.raw_bodies("/v1/reports");
  ASSERT_EQ(raw.size(), 1u);
  EXPECT_TRUE(raw[0].starts_with(R"({"kind":"bug","source":"launcher","title":"Play does nothing",)"
                                 R"("message":"Play does nothing\r\nsecond line","area":"launcher",)"))
      << raw[0].substr(0, 200);
  // With the box ticked, "system" and "log" close the body. There is no "doctor" key because
  // open() was given no such value.
  EXPECT_EQ(keys_of(Json::parse(raw[0])),
            (std::vector<std::string>{"kind", "source", "title", "message", "area", "system", "log"}));
}

// Typing while "Sending..." and after "Sent" leaves "Send report" disabled:
// neither Enter in the summary nor the button posts a second report.
TEST(BugReportDialog, TypingNeverSendsADialogsSecondReport) {
  ReportShell r;
  // Shared with the route's handler, so the held replies exist as long as the handler can be
  // called.
  auto held = std::make_shared<HeldReplies>();
  held->body = R"({"id":7})";
  r.server().route("POST", "/v1/reports", [held](const RecordedRequest&) { return held->answer(); });
  // A shared_ptr runs its deleter even for a null pointer, so this releases the reply on any way
  // out, including a failed ASSERT. It is declared after the shell and therefore runs before the
  // shell and its server go. On the normal path release() is called twice.
  const std::shared_ptr<void> let_go(nullptr, [&](void*) { held->release(); });
  r.open();
  r.ui().set_input_text(r.summary(), "Play does nothing");
  r.ui().focus(r.summary());
  r.press(key::kEnter);
  // Waits for the handler to have been entered, so the attempts that follow happen while the first
  // post is truly in flight.
  ASSERT_TRUE(StartWorld::wait_for([&] { return held->count() == 1; })) << "the first report's post";
  const NodeId send = r.send();
  // Tries each way to send: typing in both fields, which could enable the button again, then Enter
  // twice, a pointer click and the bare action. It runs once during the send and once after it.
  const auto try_again = [&](const char* when) {
    for (const NodeId input : {r.summary(), r.description()}) {
      r.ui().set_input_text(input, r.ui().text(input) + " more");
      EXPECT_TRUE(r.ui().node(send)->disabled) << when << ": typing";
    }
    r.ui().focus(r.summary());
    r.press(key::kEnter);
    r.press(key::kEnter);
    r.click(send);
    r.ui().fire_action(send);
    // A few pulses let anything queued by those attempts start. Settling is left until the reply
    // is released.
    r.shell.world.pulses(3);
  };
  try_again("sending");
  EXPECT_EQ(r.ui().text(r.in_dialog("Sending...")), "Sending...");
  held->release();
  ASSERT_TRUE(r.shell.world.settle());
  EXPECT_TRUE(r.dialog_shows("Thanks! Report #7 reached the Dori team."));
  EXPECT_EQ(r.ui().text(send), "Sent");
  try_again("sent");
  ASSERT_TRUE(r.shell.world.settle());
  // Counted in the handler and again in the server's own record of requests.
  EXPECT_EQ(held->count(), 1) << "one report a dialog";
  EXPECT_EQ(r.server().count("POST", "/v1/reports"), 1u);
  EXPECT_EQ(r.ui().text(send), "Sent");
}

TEST(BugReportDialog, AFailedSendCanBeSentAgainAndUntickedSendsNoAttachments) {
  ReportShell r;
  // A successful reply without an id counts as a failed send, and the dialog shows the general
  // text about not reaching the server.
  r.server().route("POST", "/v1/reports", Reply::json(R"({"ok":true})"));
  r.open("Doctor couldn't fix: Missing Fabric API", std::nullopt, Json{{"problem", "fabric"}});
  EXPECT_EQ(r.ui().text(r.summary()), "Doctor couldn't fix: Missing Fabric API");
  EXPECT_FALSE(r.ui().node(r.send())->disabled) << "a given summary can be sent at once";
  // Child 8 of the form is the tick box for the attachments.
  r.ui().set_selected(r.ui().children(r.form())[8], false);
  r.ui().fire_action(r.send());
  ASSERT_TRUE(r.shell.world.settle());
  EXPECT_TRUE(r.dialog_shows("Couldn't send it: Couldn't reach the Dori server"));
  EXPECT_FALSE(r.ui().node(r.send())->disabled);
  // The id is a string here and a number in the default route; both must end up in the thanks
  // line.
  r.server().route("POST", "/v1/reports", Reply::json(R"({"id":"8"})"));
  r.ui().fire_action(r.send());
  ASSERT_TRUE(r.shell.world.settle());
  EXPECT_TRUE(r.dialog_shows("Thanks! Report #8 reached the Dori team."));
  const auto bodies = r.bodies();
  ASSERT_EQ(bodies.size(), 2u);
  // Unticking drops "system" and "log" but not "doctor", which came with the call to open(). The
  // area is then "mods", although no chip was touched.
  EXPECT_EQ(keys_of(bodies[1]), (std::vector<std::string>{"kind", "source", "title", "message", "area", "doctor"}));
  EXPECT_EQ(bodies[1]["area"], "mods");
}

TEST(BugReportDialog, ClosedWhileSendingTheReportStillGoesAndNothingElseChanges) {
  ReportShell r;
  Reply slow = Reply::json(R"({"id":9})");
  // The delay keeps the post pending while the dialog closes; with an immediate reply the test
  // could pass without covering that case.
  slow.delay = std::chrono::milliseconds(200);
  r.server().route("POST", "/v1/reports", slow);
  r.open("Crash on start");
  r.ui().fire_action(r.send());
  r.close_dialog();
  ASSERT_TRUE(r.shell.world.settle());
  EXPECT_EQ(r.server().count("POST", "/v1/reports"), 1u);
  EXPECT_FALSE(r.pane());
  // Looks through the texts of the whole shell, not just a dialog, since the late reply must not
  // show its thanks anywhere.
  const std::vector<std::string> texts = r.shell.texts();
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "Thanks! Report #9 reached the Dori team."), texts.end());
}

TEST(BugReportDialog, TheKeysEscapeClosesAndShiftCtrlBOpensIt) {
  ReportShell r;
  app::install_bug_report_shortcut(r.shell.app, r.ui());
  dori_ui::event::Modifiers m;
  m.shift = true;
  m.control = true;
  // Control and command are both held, so the chord matches whichever of the two the shortcut
  // looks for.
  m.command = true;
  r.press(key::kB, m);
  ASSERT_TRUE(r.shell.world.settle());
  ASSERT_TRUE(r.pane());
  EXPECT_TRUE(r.dialog_shows("YOUR REPORTS"));
  r.press(key::kEscape);
  ASSERT_TRUE(r.shell.world.pulse_until([&] { return !r.pane(); }));
  r.shell.app->navigate(r.ui(), "bug-report");
  ASSERT_TRUE(r.shell.world.settle());
  EXPECT_TRUE(r.pane()) << "the page name opens it too";
}

TEST(BugReportEarlier, RowsBadgesAndMessages) {
  ReportShell r;
  Json twelve = Json::array();
  // Twelve reports are served to show the cap: the aside lists eight of them.
  for (int i = 1; i <= 12; ++i) twelve.push_back({{"title", "Report " + std::to_string(i)}, {"status", "seen"}});
  r.server().route("GET", "/v1/reports/mine", Reply::json(Json{{"reports", twelve}}.dump()));
  r.open();
  EXPECT_EQ(r.ui().children(r.aside_list()).size(), 8u);
  r.close_dialog();

  // Odd data must still give rows. A blank or missing title becomes "Report"; an unknown status
  // reads "OPEN" but keeps its own name in the class, as in report-badge-odd; a missing status
  // counts as new. The times 0 and 1.5 and a missing time all leave the date empty.
  const Json reports = Json::array({Json{{"title", "   "}, {"status", "wontfix"}, {"createdAt", 0}},
                                    Json{{"title", "Crash"}, {"status", "odd"}, {"createdAt", 1.5}}, Json{}});
  r.server().route("GET", "/v1/reports/mine", Reply::json(Json{{"reports", reports}}.dump()));
  r.open();
  const std::vector<NodeId> rows = r.ui().children(r.aside_list());
  ASSERT_EQ(rows.size(), 3u);
  const struct {
    const char* title;
    const char* badge;
    const char* badge_class;
  } expected[] = {{"Report", "CLOSED", "report-badge-wontfix"},
                  {"Crash", "OPEN", "report-badge-odd"},
                  {"Report", "OPEN", "report-badge-new"}};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const NodeId header = r.ui().children(rows[i])[0];
    EXPECT_EQ(r.ui().text(r.ui().children(header)[0]), expected[i].title);
    const NodeId badge = r.ui().children(header)[1];
    EXPECT_EQ(r.ui().text(badge), expected[i].badge);
    EXPECT_TRUE(r.ui().has_class(badge, "report-badge") && r.ui().has_class(badge, expected[i].badge_class));
    EXPECT_EQ(r.ui().text(r.ui().children(rows[i])[1]), "") << "no date";
  }
  r.close_dialog();

  // One message stands in for the rows in each case. An empty list and a 401 have their own texts,
  // while a 500 and a successful reply whose "reports" is an object instead of an array share the
  // third.
  const struct {
    Reply reply;
    const char* shown;
  } failures[] = {
      {Reply::json(R"({"reports":[]})"),
       "Nothing sent yet. When you report something, you'll see here when it's looked at and fixed."},
      {Reply::json(R"({"error":"Sign in to see this"})", 401), "Sign in to see your earlier reports."},
      {Reply::json(R"({"nope":1})", 500), "Couldn't load your reports right now."},
      {Reply::json(R"({"reports":{}})"), "Couldn't load your reports right now."},
  };
  for (const auto& f : failures) {
    // The route is replaced before the dialog opens, because each opening loads the list afresh.
    r.server().route("GET", "/v1/reports/mine", f.reply);
    r.open();
    const auto shown = r.ui().children(r.aside_list());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(r.ui().text(shown.front()), f.shown);
    r.close_dialog();
  }
}

TEST(BugReportEarlier, TheScriptedModeAsksNothing) {
  // In scripted mode the aside shows its failure text without a request, even though the route is
  // there to answer.
  ReportShell r(true);
  r.open();
  EXPECT_EQ(r.ui().text(r.ui().children(r.aside_list()).front()), "Couldn't load your reports right now.");
  EXPECT_EQ(r.server().count("GET", "/v1/reports/mine"), 0u);
}

TEST(BugReportDialog, TheDialogWithItsAsideDescribedAndPictured) {
  // The rows show dates, so the time zone is fixed. For example, 1710000000000 ms is 16:00 on 9
  // March 2024 in UTC but already 10 March in zones eight or more hours ahead. The tzset call
  // makes the C library take up the new value.
  const dori::testsupport::ScopedEnv tz("TZ", "UTC");
  tzset();
  ReportShell r;
  r.ui().windows()[r.window()].system_focus = true;  // the window the player works in
  r.server().route("GET", "/v1/reports/mine",
                   Reply::json(R"({"reports":[{"title":"The game froze on the title screen","status":"fixed",)"
                               R"("createdAt":1709640000000},{"title":"Skins don't load","status":"seen",)"
                               R"("createdAt":1710000000000},{"title":"Coins missing after buying","status":"new",)"
                               R"("createdAt":1710500000000},{"title":"Old idea","status":"wontfix",)"
                               R"("createdAt":1700000000000}]})"));
  r.open();
  // Opening motion has to end first, or the description and the picture would depend on how far it
  // had got.
  ASSERT_TRUE(r.shell.settle_motion());
  EXPECT_EQ(r.ui().focused_node(r.window()), r.summary()) << "the summary keeps the keys";
  expect_description(describe_subtree(r.ui(), *r.pane()), "bug_report_dialog");
  // A fixed clock keeps anything painted by time the same from run to run. It is released after
  // the comparison.
  r.ui().set_fixed_clock(0);
  r.ui().layout();
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(r.ui(), r.window())->snapshot(), "bug_report_dialog_x1"));
  r.ui().set_fixed_clock(std::nullopt);
}

// ---- Report questions ----------------------------------------------------

Json question(const std::string& id, bool unread, Json thread) {
  // The title is the same for each question, so a test that must tell two apart overwrites it, as
  // with "Second".
  return Json{{"id", id}, {"title", "Play does nothing"}, {"unread", unread}, {"thread", std::move(thread)}};
}

// The name may be empty or blank on purpose; the author line then falls back to "Dori team".
Json staff(const std::string& name, const std::string& text) {
  return Json{{"from", "team"}, {"name", name}, {"text", text}};
}

// Starts with the main window focused, because a check opens a question only in a focused window
// that is not minimised.
struct QuestionShell : ReportShell {
  QuestionShell() { focus_main(true); }
  void focus_main(bool on) { ui().windows()[window()].system_focus = on; }
  void serve(const Json& questions) {
    server().route("GET", "/v1/reports/questions", Reply::json(Json{{"questions", questions}}.dump()));
  }
  // Runs one check and lets its request and any dialog it opens settle. What it opens depends on
  // the window's state, the served list and what earlier checks opened.
  void check() {
    report_questions::check(shell.app, ui());
    ASSERT_TRUE(shell.world.settle());
  }
  // The open question's "About your report" line, empty without one.
  std::string open_about() {
    const auto root = pane();
    if (!root || !dialog_shows("Message from the Dori team")) return "";
    for (const NodeId label : ui().lookup_all(*root, ".t-muted")) {
      if (ui().text(label).starts_with("About your report")) return ui().text(label);
    }
    return "";
  }
  std::vector<std::string> bubble_authors() {
    std::vector<std::string> out;
    // The search is limited to the scrolling thread, since the "About your report" line outside it
    // carries the same muted class.
    const auto scroll = ui().lookup_all(*pane(), ".edge-to-edge");
    for (const NodeId label : ui().lookup_all(scroll.front(), ".t-muted")) out.push_back(ui().text(label));
    return out;
  }
};

TEST(ReportQuestions, SignedOutAsksNothingAndABadReplyIsLogged) {
  QuestionShell q;
  q.shell.app->net()->core->token->set(std::nullopt);
  q.check();
  EXPECT_EQ(q.server().count("GET", "/v1/reports/questions"), 0u);

  q.shell.app->net()->core->token->set("session-1");
  // An earlier list is put in place first, to show that a reply without "questions" is logged and
  // leaves it untouched.
  report_questions::set_threads({question("old", true, Json::array())});
  q.server().route("GET", "/v1/reports/questions", Reply::json(R"({"items":[]})"));
  q.check();
  EXPECT_EQ(q.server().count("GET", "/v1/reports/questions"), 1u);
  EXPECT_NE(q.log_text().find("[INFO] Report questions: Couldn't reach the Dori server"), std::string::npos)
      << q.log_text();
  EXPECT_EQ(report_questions::threads().size(), 1u) << "the old list stays";
}

TEST(ReportQuestions, OneUnreadOpensPerCheckAndOnlyWhileTheWindowIsUp) {
  QuestionShell q;
  const Json first = question("sq1", true, Json::array({staff("Mira", "Which card?")}));
  Json second = question("sq2", true, Json::array({staff("", "And the driver?")}));
  second["title"] = "Second";
  // The already read sq0 comes first, so a check must skip it to find sq1. It also puts sq1 at
  // index 1 of the threads, which the check of the read state below uses.
  q.serve(Json::array({Json{{"id", "sq0"}, {"unread", false}}, first, second}));

  q.focus_main(false);
  // The questions are still fetched and stored, but sq1 does not count as opened, so it can open
  // once the window is back.
  q.check();
  EXPECT_FALSE(q.pane()) << "an unfocused window opens nothing";
  EXPECT_TRUE(report_questions::any_unread(report_questions::threads())) << "the bell still has them";
  q.focus_main(true);
  q.ui().windows()[q.window()].minimized = true;
  q.check();
  EXPECT_FALSE(q.pane()) << "nor a minimised one";
  q.ui().windows()[q.window()].minimized = false;

  q.check();
  EXPECT_EQ(q.open_about(), "About your report \"Play does nothing\"");
  // Opening a question tells the server it was read. The route goes on serving sq1 as unread, so
  // the checks that follow rest on what the launcher remembers itself.
  ASSERT_TRUE(q.shell.world.pulse_until([&] { return q.server().count("POST", "/v1/reports/read") == 1; }));
  EXPECT_EQ(q.raw_bodies("/v1/reports/read").front(), R"({"id":"sq1"})");
  EXPECT_FALSE(report_questions::any_unread({report_questions::threads()[1]})) << "read here at once";
  q.check();
  EXPECT_EQ(q.open_about(), "About your report \"Play does nothing\"") << "no second dialog while one is open";
  q.close_dialog();
  // With the first dialog closed, the next check moves on to sq2 and does not return to sq1,
  // although both are still served as unread.
  q.check();
  EXPECT_EQ(q.open_about(), "About your report \"Second\"");
  EXPECT_EQ(q.bubble_authors(), (std::vector<std::string>{"Dori team"}));
  q.close_dialog();
  q.check();
  EXPECT_FALSE(q.pane()) << "both were opened once";

  // Staff write again: the first opens anew.
  q.serve(Json::array({question("sq1", true, Json::array({staff("Mira", "Which card?"), staff("  ", "Still there?")})),
                       second}));
  // sq1 now has two messages instead of one, which is enough to open it again; sq2 is unchanged
  // and stays shut. The new message's name is two blanks, which counts as no name.
  q.check();
  EXPECT_EQ(q.open_about(), "About your report \"Play does nothing\"");
  EXPECT_EQ(q.bubble_authors(), (std::vector<std::string>{"Mira \u00b7 Dori team", "Dori team"}));
  q.close_dialog();
}

TEST(ReportQuestions, AnAnswerIsSentAndTheThreadComesBack) {
  QuestionShell q;
  // The second entry of the thread is a plain string. It must not break the dialog, and as it is
  // not from the team it is shown as "You".
  const Json asked = question("aq1", true, Json::array({staff("Mira", "Which card?"), "not an object"}));
  report_questions::show(q.shell.app, q.ui(), asked);
  ASSERT_TRUE(q.shell.world.settle());
  EXPECT_EQ(q.bubble_authors(), (std::vector<std::string>{"Mira \u00b7 Dori team", "You"}));
  const NodeId send = q.in_dialog("Send answer");
  const NodeId field = q.ui().lookup_all(*q.pane(), "TextArea").front();
  EXPECT_EQ(q.ui().focused_node(q.window()), field);
  EXPECT_TRUE(q.ui().node(send)->disabled);
  // Blanks enable the button, as in the report form, but here the text is trimmed on sending and
  // an empty result is not posted.
  q.ui().set_input_text(field, "   ");
  EXPECT_FALSE(q.ui().node(send)->disabled);
  q.ui().fire_action(send);
  ASSERT_TRUE(q.shell.world.settle());
  EXPECT_EQ(q.server().count("POST", "/v1/reports/reply"), 0u) << "blanks send nothing";

  q.server().route("POST", "/v1/reports/reply", Reply::json(R"({"error":"Too fast"})", 429));
  // The outer blanks show two things: a failed send leaves the field exactly as typed, and the
  // posted text is trimmed to "An RX 6600".
  q.ui().set_input_text(field, "  An RX 6600  ");
  q.ui().fire_action(send);
  EXPECT_TRUE(q.dialog_shows("Sending..."));
  ASSERT_TRUE(q.shell.world.settle());
  EXPECT_TRUE(q.dialog_shows("Couldn't send it: Too fast"));
  EXPECT_EQ(q.ui().text(field), "  An RX 6600  ");

  // The reply brings the whole list of questions. The dialog must find its own by id: "other"
  // comes first with an empty thread, so taking the first entry would clear the bubbles.
  const Json thread = Json::array({staff("Mira", "Which card?"), Json{{"from", "user"}, {"text", "An RX 6600"}},
                                   staff("Mira", "Thanks!")});
  q.server().route("POST", "/v1/reports/reply",
                   Reply::json(Json{{"questions", Json::array({question("other", false, Json::array()),
                                                               question("aq1", false, thread)})}}
                                   .dump()));
  q.ui().fire_action(send);
  ASSERT_TRUE(q.shell.world.settle());
  EXPECT_TRUE(q.dialog_shows("Sent - thanks! The team sees it right away."));
  EXPECT_EQ(q.ui().text(field), "");
  EXPECT_TRUE(q.ui().node(send)->disabled);
  EXPECT_EQ(q.bubble_authors(), (std::vector<std::string>{"Mira \u00b7 Dori team", "You", "Mira \u00b7 Dori team"}));
  const auto sent = q.raw_bodies("/v1/reports/reply");
  // One post failed with the 429 and one succeeded; the blank attempt added none.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent.back(), R"({"id":"aq1","text":"An RX 6600"})");
  q.close_dialog();
}

// Typing while an answer is on its way leaves "Send answer" disabled: no
// press sends the answer twice.
TEST(ReportQuestions, TypingNeverSendsAnAnswerTwice) {
  QuestionShell q;
  auto held = std::make_shared<HeldReplies>();
  q.server().route("POST", "/v1/reports/reply", [held](const RecordedRequest&) { return held->answer(); });
  // Releases the held reply on any way out of the test, before the shell and its server are
  // destroyed.
  const std::shared_ptr<void> let_go(nullptr, [&](void*) { held->release(); });
  report_questions::show(q.shell.app, q.ui(), question("tq1", true, Json::array({staff("Mira", "Which card?")})));
  ASSERT_TRUE(q.shell.world.settle());
  const NodeId send = q.in_dialog("Send answer");
  const NodeId field = q.ui().lookup_all(*q.pane(), "TextArea").front();
  q.ui().set_input_text(field, "An RX 6600");
  q.ui().fire_action(send);
  ASSERT_TRUE(StartWorld::wait_for([&] { return held->count() == 1; })) << "the first answer's post";
  // The text changes after the post has left. The body checked at the end must still hold the
  // earlier text, without "XT".
  q.ui().set_input_text(field, "An RX 6600 XT");
  EXPECT_TRUE(q.ui().node(send)->disabled) << "typing";
  q.click(send);
  q.ui().fire_action(send);
  q.shell.world.pulses(3);
  EXPECT_TRUE(q.dialog_shows("Sending..."));
  held->release();
  ASSERT_TRUE(q.shell.world.settle());
  EXPECT_TRUE(q.dialog_shows("Sent - thanks! The team sees it right away."));
  EXPECT_EQ(held->count(), 1) << "one answer a press";
  EXPECT_EQ(q.raw_bodies("/v1/reports/reply"), (std::vector<std::string>{R"({"id":"tq1","text":"An RX 6600"})"}));
  // Unlike the report form, which stays at "Sent", this dialog takes another answer once the last
  // one has gone through.
  q.ui().set_input_text(field, "Also a second one");
  EXPECT_FALSE(q.ui().node(send)->disabled) << "the next answer can go";
  q.close_dialog();
}

TEST(ReportQuestions, TheQuestionDialogPictured) {
  QuestionShell q;
  report_questions::show(q.shell.app, q.ui(),
                         question("pq1", true,
                                  Json::array({Json{{"from", "user"}, {"text", "The title screen froze after the logo."}},
                                               staff("Mira", "Which graphics card do you have?")})));
  // As with the report dialog, motion must be over and the clock fixed before painting, or the
  // picture would differ between runs.
  ASSERT_TRUE(q.shell.settle_motion());
  q.ui().set_fixed_clock(0);
  q.ui().layout();
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(q.ui(), q.window())->snapshot(), "report_question_dialog_x1"));
  q.ui().set_fixed_clock(std::nullopt);
  q.close_dialog();
}

}  // namespace
}  // namespace dori_launcher::testing
