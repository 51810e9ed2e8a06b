// The tester window's test plan against a loopback tester service: which
// build's plan shows (or the local preview), the answers carried over from
// earlier patch builds, the progress card, the rows and their kinds, and
// the answers: Works and Skip sent as feedback events, Broken through a
// report in a window of its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "dori/core/files/files.hpp"
#include "dori/launcher/screens/tester/window.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/event/keyboard.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/textinput/dispatch.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/tester_shell.hpp"

namespace dori_launcher::testing {
namespace {

namespace fs = std::filesystem;
namespace tw = screens::tester::window;
using dori::testsupport::RecordedRequest;
using dori::testsupport::Reply;
using dori_core::Json;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

// The tester window on its test plan, the service answering with `me` and
// `builds`.
struct PlanShell : TesterShell {
  // Both arguments are raw JSON text: `me` is handed to the base shell and `builds` is the array
  // spliced into the builds answer. The defaults stand for a tester with no saved answers and a
  // service with no builds.
  explicit PlanShell(const std::string& me = R"({"owner":false})", const std::string& builds = "[]")
      : TesterShell(me) {
    serve_builds(builds);
  }
  // Tests splice this into their JSON so that a build or a saved answer matches the running
  // launcher, whatever its version number is.
  std::string own() { return shell.app->env().launcher_version; }
  // Routing the same path again replaces the answer for later requests. The page keeps what it has
  // drawn until show() makes it ask again, so tests call the two in that order.
  void serve_builds(const std::string& builds) {
    shell.world.server.route("GET", "/v1/tester/builds", Reply::json(R"({"builds":)" + builds + "}"));
  }
  fs::path preview() { return dori_core::files::data_dir(shell.app->env()) / tw::kPlanPreview; }
  // Shows the plan (again) and waits for it.
  void show() {
    // The window state lives in tw::state(), outside this fixture. The first call opens the
    // window; later calls select the plan page again, which loads it anew. A failed ASSERT here
    // ends only show(), not the test that called it.
    if (!tw::state().window) {
      open();
    } else {
      tw::show_page(ui(), "plan");
      ASSERT_TRUE(shell.world.settle());
    }
    // Laid out here so that a test can read measured sizes, such as the width of the progress
    // fill, straight after show().
    ui().layout();
  }
  NodeId box() { return page_box(); }
  // The test rows and group headers sit in the page box's last child. This holds only while a plan
  // is showing, not when the page has just a message. An empty plan still has the list, with no
  // rows in it.
  NodeId list() { return ui().children(box()).back(); }
  // Looked up afresh on each call, because an answer rebuilds the rows and node ids kept from
  // before it would be stale.
  std::vector<NodeId> rows() {
    std::vector<NodeId> out;
    for (const NodeId n : ui().children(list()))
      if (ui().has_class(n, "tw-test")) out.push_back(n);
    return out;
  }
  std::vector<std::string> headers() {
    std::vector<std::string> out;
    // Whatever in the list is not a test row counts as a group header. Its first two children are
    // joined with a blank, so "LAUNCH" and "0 / 2" read as "LAUNCH 0 / 2".
    for (const NodeId n : ui().children(list()))
      if (!ui().has_class(n, "tw-test")) out.push_back(ui().text(ui().children(n).at(0)) + " " +
                                                       ui().text(ui().children(n).at(1)));
    return out;
  }
  std::string progress() { return ui().text(ui().lookup_all(box(), ".tw-progress-text").at(0)); }
  std::string counts() { return ui().text(ui().lookup_all(box(), ".tw-progress-counts").at(0)); }
  // Each row: its title, state or "NEXT UP", and whether it is open.
  std::vector<std::string> summary() {
    std::vector<std::string> out;
    for (const NodeId row : rows()) {
      // The row's first child is its header line, where child 0 is the number, child 1 the title
      // and child 3, if there is one, the state badge. A second child of the row is the opened
      // body.
      const auto header = ui().children(ui().children(row).at(0));
      std::string line = ui().text(header.at(1));
      if (header.size() > 3) line += " " + ui().text(header.at(3));
      if (ui().children(row).size() > 1) line += " (open)";
      // The class marks an unanswered row that is folded up. An answered row folded up has neither
      // mark, so it reads "Test 0 WORKS" while a waiting one reads "Test 3 (closed)".
      if (ui().has_class(row, "tw-test-closed")) line += " (closed)";
      out.push_back(line);
    }
    return out;
  }
  // The row must show this text at the time of the call, since the result is dereferenced
  // unchecked. Answer buttons are found in open rows and "Change" in answered ones, so the order
  // in which a test presses them matters.
  NodeId button(std::size_t row, const std::string& text) { return *shell.find_text(rows().at(row), text); }
  // Holds what has reached the server so far. An answer is sent in the background, so tests wait
  // for the expected size before they read an entry.
  std::vector<RecordedRequest> events() { return requests_to("/v1/tester/event"); }
};

// Builds the JSON of n tests: 2 gives ids t0 and t1 with the titles "Test 0" and "Test 1", and 0
// gives "[]".
std::string tests_of(int n) {
  std::string out = "[";
  for (int i = 0; i < n; ++i) {
    out += (i ? "," : "") + std::string(R"({"id":"t)") + std::to_string(i) + R"(","title":"Test )" +
           std::to_string(i) + "\"}";
  }
  return out + "]";
}

TEST(TesterPlanChoice, TheOwnBuildsPlanElseTheFirstAndAPreviewWins) {
  {
    // The block ends this shell's life before the next one is made, as both work on the same
    // global window state.
    PlanShell p;
    // The own build stands second, so the test would fail if the page simply took the first entry.
    p.serve_builds(R"([{"version":"1.0.0","notes":{"title":"First plan","test":[]}},
                       {"version":")" + p.own() + R"(","notes":{"title":"Own plan","test":[]}}])");
    p.show();
    EXPECT_EQ(p.page_texts().at(1), "Own plan");
    // No build here has the own version, so the first is the fallback. Its notes have no test
    // list, which counts as a plan of 0 tests rather than as no plan.
    p.serve_builds(R"([{"version":"1.0.0","notes":{"title":"First plan"}},{"version":"0.9.0","notes":{}}])");
    p.show();
    EXPECT_EQ(p.page_texts(),
              (std::vector<std::string>{"Test plan", "First plan", "0 of 0 checked", "0 work  ·  0 broken  ·  0 skipped"}));
    // With 0 of 0 there is no share to compute, and the fill must still come out as 0 wide.
    EXPECT_EQ(p.ui().node(p.ui().lookup_all(p.box(), ".tw-track-fill").at(0))->max_width, 0);

    // A preview object wins, named under the title; with no version it is
    // "next", where no saved answer applies.
    dori::testsupport::write_file(p.preview(), R"({"title":"Preview plan","test":[{"id":"a","title":"Alpha"}]})");
    p.show();
    // The preview line takes the place right under the heading and pushes the plan's title from
    // index 1 to 2.
    EXPECT_EQ(p.page_texts().at(1), "PREVIEW - from tester-plan-preview.json on this PC only");
    EXPECT_EQ(p.page_texts().at(2), "Preview plan");
    p.ui().fire_action(p.button(0, "Works"));
    // The ASSERT also guards the next line, which reads the first event.
    ASSERT_TRUE(StartWorld::wait_for([&] { return p.events().size() == 1; }));
    EXPECT_EQ(p.events()[0].body, R"({"kind":"feedback","version":"next","item":"a","state":"works"})");

    // An array is no plan: logged, the service's build shows.
    dori::testsupport::write_file(p.preview(), "[1]");
    p.show();
    EXPECT_EQ(p.page_texts().at(1), "First plan");
    EXPECT_NE(p.log_text().find("[WARN] [tester] plan preview unreadable"), std::string::npos);
  }
  PlanShell folder;
  // Puts a directory where the preview file would be. It has to be passed over without a log line,
  // unlike the unreadable file above.
  fs::create_directories(folder.preview());
  folder.serve_builds(R"([{"version":"1.0.0"}])");
  folder.show();
  EXPECT_EQ(folder.page_texts(), (std::vector<std::string>{"Test plan", "No test plan for this build yet."}));
  EXPECT_EQ(folder.log_text().find("plan preview"), std::string::npos) << "a folder is no preview";
  // Notes that are text instead of an object still count as a plan, one without title or tests. So
  // the page shows the progress card with zeros, where the build without notes before it gave the
  // message.
  folder.serve_builds(R"([{"version":"1.0.0","notes":"see the forum"}])");
  folder.show();
  EXPECT_EQ(folder.page_texts(),
            (std::vector<std::string>{"Test plan", "0 of 0 checked", "0 work  ·  0 broken  ·  0 skipped"}));
  EXPECT_TRUE(folder.rows().empty());

  // Without a token the builds request fails, and the page shows the error's own text after its
  // prefix.
  folder.shell.app->net()->core->token->set(std::nullopt);
  folder.show();
  EXPECT_EQ(folder.page_texts(),
            (std::vector<std::string>{"Test plan", "Couldn't load the test plan: Sign in to the Dori Network first"}));
  // The directory must go first, or the file could not be written at the same path. The token is
  // still unset, so this also shows that a preview needs no answer from the service.
  fs::remove(folder.preview());
  dori::testsupport::write_file(folder.preview(), R"({"version":"9.9.9","test":[]})");
  folder.show();
  EXPECT_EQ(folder.page_texts().at(1), "PREVIEW - from tester-plan-preview.json on this PC only");
}

TEST(TesterPlanChoice, AnswersOfEarlierPatchBuildsOfTheLineCarryOver) {
  // For 1.6.3 the line is "1.6." up to patch 3. "a" is works in 1.6.1 and broken in 1.6.3, and the
  // later patch wins; "b" comes over from 1.6.1. Left out are "c" from the newer 1.6.4, "d" from
  // another line, "e" because "10a" is no number, and 1.6.0, whose feedback is a list.
  const Json me = Json::parse(R"({"mine":{
    "1.6.1":{"feedback":{"a":{"state":"works"},"b":{"state":"skip"}}},
    "1.6.3":{"feedback":{"a":{"state":"broken"}}},
    "1.6.4":{"feedback":{"c":{"state":"works"}}},
    "1.5.9":{"feedback":{"d":{"state":"works"}}},
    "1.6.10a":{"feedback":{"e":{"state":"works"}}},
    "1.6.0":{"feedback":[1]}}})");
  EXPECT_EQ(tw::saved_answers(me, "1.6.3").dump(), R"({"a":{"state":"broken"},"b":{"state":"skip"}})");
  // "next" belongs to no patch line, so nothing carries over. An answer that is not an object, as
  // in the line below, gives an empty result as well instead of an error.
  EXPECT_EQ(tw::saved_answers(me, "next").dump(), "{}");
  EXPECT_EQ(tw::saved_answers(Json::parse("[]"), "1.6.3").dump(), "{}");
  struct Patch {
    const char* prefix;
    const char* key;
    // Empty where the key has no usable patch number behind the prefix.
    std::optional<int> n;
  };
  // "0010" reads as 10 despite its leading zeros, while "10000", an empty rest, a trailing letter
  // and a key of another line give no number.
  for (const Patch& c : {Patch{"1.6.", "1.6.3", 3}, Patch{"1.6.", "1.6.0010", 10}, Patch{"1.6.", "1.6.10000", {}},
                         Patch{"1.6.", "1.6.", {}}, Patch{"1.6.", "1.6.1a", {}}, Patch{"1.6.", "1.7.1", {}}}) {
    EXPECT_EQ(tw::patch_number(c.prefix, c.key), c.n) << c.key;
  }

  // On the page: a saved entry without a text state is unanswered.
  PlanShell p(R"({"mine":{"OWN":{"feedback":{"t0":{"state":"works"},"t1":{"state":3},"t2":{"state":"skip"}}}}})");
  // The own version can be asked only once the shell exists, so the real answer is routed here, in
  // place of the constructor's, before show() opens the window.
  p.shell.world.server.route(
      "GET", "/v1/tester/me",
      Reply::json(R"({"mine":{")" + p.own() +
                  R"(":{"feedback":{"t0":{"state":"works"},"t1":{"state":3},"t2":{"state":"skip"},"t4":{"state":"works"}}}}})"));
  p.serve_builds(R"([{"version":")" + p.own() + R"(","notes":{"test":)" + tests_of(8) + "}}]");
  p.show();
  // t0 and t4 work and t2 is skipped, which makes 3. The state of t1 is the number 3, not a text,
  // so it stays unanswered.
  EXPECT_EQ(p.progress(), "3 of 8 checked");
  EXPECT_EQ(p.counts(), "2 work  ·  0 broken  ·  1 skipped");
  // "NEXT UP" goes to the first unanswered test in list order, here Test 1, even though later ones
  // have answers. It is the one row that opens by itself.
  EXPECT_EQ(p.summary(), (std::vector<std::string>{"Test 0 WORKS", "Test 1 NEXT UP (open)", "Test 2 SKIPPED",
                                                    "Test 3 (closed)", "Test 4 WORKS", "Test 5 (closed)",
                                                    "Test 6 (closed)", "Test 7 (closed)"}));
}

TEST(TesterPlanAnswers, WorksAndSkipCountAtOnceAndTellTheService) {
  PlanShell p;
  // t1 has no title, so its row is named by its id.
  p.serve_builds(R"([{"version":")" + p.own() + R"(","notes":{"title":"Plan","test":[
    {"id":"t0","title":"Sign in","how":"Use a fresh account."},{"id":"t1"},{"id":"t2","title":"Play"}]}}])");
  p.show();
  EXPECT_EQ(p.summary(), (std::vector<std::string>{"Sign in NEXT UP (open)", "t1 (closed)", "Play (closed)"}));
  EXPECT_TRUE(p.shell.find_text(p.rows()[0], "Use a fresh account."));
  p.ui().fire_action(p.button(0, "Works"));
  // Checked with no wait in between: the page takes the answer over at once and does not hold back
  // for the service.
  EXPECT_EQ(p.summary(), (std::vector<std::string>{"Sign in WORKS", "t1 NEXT UP (open)", "Play (closed)"}));
  EXPECT_TRUE(p.ui().has_class(p.rows()[0], "tw-test-done"));
  EXPECT_TRUE(p.shell.find_text(p.rows()[0], "Change"));
  // Goes from the row to its header and on to the header's first child, the number, which is
  // styled by the answer.
  EXPECT_TRUE(p.ui().has_class(p.ui().children(p.ui().children(p.rows()[0]).at(0)).at(0), "tw-number-works"));
  ASSERT_TRUE(StartWorld::wait_for([&] { return p.events().size() == 1; }));
  EXPECT_EQ(p.events()[0].body,
            R"({"kind":"feedback","version":")" + p.own() + R"(","item":"t0","state":"works"})");
  EXPECT_NE(p.log_text().find("[INFO] [tester] test item t0 (Sign in): works"), std::string::npos);
  EXPECT_EQ(p.progress(), "1 of 3 checked");

  // Change, then Skip: the count moves from works to skipped.
  p.ui().fire_action(p.button(0, "Change"));
  // Change only opens the row again. The old answer stands and is counted until another button is
  // pressed.
  EXPECT_EQ(p.summary().at(0), "Sign in WORKS (open)");
  p.ui().fire_action(p.button(0, "Skip"));
  EXPECT_EQ(p.counts(), "0 work  ·  0 broken  ·  1 skipped");
  // The new answer replaces the old one for the same id, so the total stays at 1 while the kinds
  // shift.
  EXPECT_EQ(p.progress(), "1 of 3 checked");

  // Row 1 has its buttons because it is next up, and answering it opens row 2 for the line below.
  // The other way round, row 2 would still be closed.
  p.ui().fire_action(p.button(1, "Skip"));
  p.ui().fire_action(p.button(2, "Works"));
  EXPECT_EQ(p.progress(), "3 of 3 checked - all done, thank you!");
  EXPECT_EQ(p.summary(), (std::vector<std::string>{"Sign in SKIPPED", "t1 SKIPPED", "Play WORKS"}));
  // The last answer rebuilt the page, and the track has no measured width to compare with until it
  // is laid out.
  p.ui().layout();
  const auto* track = p.ui().node(p.ui().lookup_all(p.box(), ".tw-track").at(0));
  EXPECT_EQ(p.ui().node(p.ui().lookup_all(p.box(), ".tw-track-fill").at(0))->max_width, track->width);
}

TEST(TesterPlanAnswers, BrokenOpensAReportWindowAndCountsOnlyOnceItIsSent) {
  PlanShell p;
  p.serve_builds(R"([{"version":")" + p.own() + R"(","notes":{"test":[{"id":"t0","title":"Skins"},{"id":"t1"}]}}])");
  p.shell.world.server.route("POST", "/v1/tester/report", Reply::json(R"({"id":"r5"})"));
  p.show();
  const std::size_t before = p.ui().windows().size();
  p.ui().fire_action(p.button(0, "Broken"));
  ASSERT_EQ(p.ui().windows().size(), before + 1);
  // The new window was added at the end, so its index is the old count. A closed window stays in
  // the list with `open` false, which keeps the index usable after Escape.
  const std::size_t report = before;
  EXPECT_EQ(p.ui().windows()[report].spec.title, "Report: Skins");
  EXPECT_EQ(p.ui().windows()[report].spec.width, 640);
  EXPECT_EQ(p.ui().windows()[report].spec.height, 600);
  EXPECT_NE(p.log_text().find("[INFO] [tester] test item t0: broken - report opened"), std::string::npos);
  const NodeId root = p.ui().windows()[report].root;
  EXPECT_TRUE(p.ui().has_class(root, "root"));
  EXPECT_TRUE(p.shell.find_text(root, "What's broken?"));
  EXPECT_TRUE(p.shell.find_text(root, "Skins"));

  // Its first field has the focus; Escape closes it unsent, and so does
  // closing the window: nothing changes.
  const std::optional<NodeId> focused = p.ui().focused_node(report);
  ASSERT_TRUE(focused);
  EXPECT_TRUE(p.ui().node(*focused)->kind.get<dori_ui::node::TextInputData>()) << "a field has the focus";
  dori_ui::event::handle_key_event(p.ui(), report, dori_ui::event::key::kEscape, true, {});
  EXPECT_FALSE(p.ui().windows()[report].open) << "Escape closes it";
  EXPECT_EQ(p.summary(), (std::vector<std::string>{"Skins NEXT UP (open)", "t1 (closed)"}));
  p.ui().fire_action(p.button(0, "Broken"));
  // The form just opened is the last in the list. It is closed through the window this time, not
  // by a key.
  p.ui().close_window(p.ui().windows().size() - 1);
  EXPECT_EQ(p.summary(), (std::vector<std::string>{"Skins NEXT UP (open)", "t1 (closed)"}));

  p.ui().fire_action(p.button(0, "Broken"));
  const std::size_t second = p.ui().windows().size() - 1;
  const NodeId form = p.ui().windows()[second].root;
  p.ui().set_text(p.ui().lookup_all(form, ".text-area").at(0), "Steve is grey");
  // Enter in the focused field sends it.
  dori_ui::event::handle_key_event(p.ui(), second, dori_ui::event::key::kEnter, true, {});
  // The row turns to BROKEN only after the service has taken the report, so the request has to
  // finish first.
  ASSERT_TRUE(p.shell.world.settle());
  // One request in all, which also proves that the two forms closed before sent nothing.
  EXPECT_EQ(p.requests_to("/v1/tester/report").size(), 1u);
  EXPECT_FALSE(p.ui().windows()[second].open);
  EXPECT_EQ(p.summary(), (std::vector<std::string>{"Skins BROKEN", "t1 NEXT UP (open)"}));
  EXPECT_EQ(p.counts(), "0 work  ·  1 broken  ·  0 skipped");
  EXPECT_TRUE(p.events().empty()) << "Broken sends no feedback event";
}

TEST(TesterPlanAnswers, GroupsOtherAnswersAndRowsOpenedByTheirId) {
  PlanShell p(R"({"mine":{}})");
  const auto serve = [&](const std::string& tests) {
    p.serve_builds(R"([{"version":")" + p.own() + R"(","notes":{"test":)" + tests + "}}]");
  };
  serve(R"([{"id":"a","group":"Launch"},{"id":"b"},{"id":"c","group":"Launch"}])");
  p.show();
  // "b" has no group: it is left out of the count of 2 and does not break the group, so "c" gets
  // no second header.
  EXPECT_EQ(p.headers(), std::vector<std::string>{"LAUNCH 0 / 2"});
  serve(R"([{"id":"a","group":"Launch"},{"id":"b","group":"Play"},{"id":"c","group":"Launch"}])");
  p.show();
  // A different group in between does bring the Launch header back. Both headers count the whole
  // group, 2, and not just the tests under them.
  EXPECT_EQ(p.headers(), (std::vector<std::string>{"LAUNCH 0 / 2", "PLAY 0 / 1", "LAUNCH 0 / 2"}));

  p.shell.world.server.route(
      "GET", "/v1/tester/me",
      Reply::json(R"({"mine":{")" + p.own() + R"(":{"feedback":{"a":{"state":"maybe"},"b":{"state":"works"}}}}})"));
  serve(R"([{"id":"a","title":"A"},{"id":"b","title":"B"},{"id":"c","title":"C"},{"id":"d","title":"D"}])");
  p.show();
  // "maybe" is a state the page does not know. The row counts as answered and is labelled SKIPPED,
  // but its badge class below keeps the raw word.
  EXPECT_EQ(p.summary(), (std::vector<std::string>{"A SKIPPED", "B WORKS", "C NEXT UP (open)", "D (closed)"}));
  const NodeId badge = p.ui().children(p.ui().children(p.rows()[0]).at(0)).at(3);
  EXPECT_TRUE(p.ui().has_class(badge, "tw-state-maybe"));
  // The unknown state is in none of the three counts, yet it is in the progress: one works plus
  // one "maybe" gives 2 of 4.
  EXPECT_EQ(p.counts(), "1 work  ·  0 broken  ·  0 skipped");
  EXPECT_EQ(p.progress(), "2 of 4 checked");

  // A closed row opened by a click stays open after a rebuild; an answered
  // row opened again does not.
  dori_ui::event::InputEvent click;
  click.type = dori_ui::event::EventType::Clicked;
  // The click goes to the row itself through the input handling, as D is closed and has no button
  // to fire.
  dori_ui::textinput::handle_input(p.ui(), p.rows()[3], click);
  p.ui().fire_action(p.button(1, "Change"));
  EXPECT_EQ(p.summary(), (std::vector<std::string>{"A SKIPPED", "B WORKS (open)", "C NEXT UP (open)", "D (open)"}));
  p.show();
  EXPECT_EQ(p.summary(), (std::vector<std::string>{"A SKIPPED", "B WORKS", "C NEXT UP (open)", "D (open)"}));
  // The ids of rows opened by hand are global and outlive this shell. Left in place, they would
  // open a row with the same id in a later test.
  tw::opened_test_ids().clear();
}

TEST(TesterPlanAnswers, ThePlanPage) {
  PlanShell p;
  p.shell.world.server.route(
      "GET", "/v1/tester/me",
      Reply::json(R"({"mine":{")" + p.own() + R"(":{"feedback":{"sign-in":{"state":"works"}}}}})"));
  // The three tests cover an answered row, the open next row with its instructions and a closed
  // one, spread over two groups, so one picture holds all these looks.
  p.serve_builds(R"([{"version":")" + p.own() + R"(","notes":{"title":"This build: new sign-in and the skin stage","test":[
    {"id":"sign-in","title":"Sign in with Microsoft","group":"Account"},
    {"id":"skins","title":"Change your skin on the stage","group":"Account","how":"Open Locker, pick a skin and press Apply. The stage should turn to show it."},
    {"id":"join","title":"Join the partner server","group":"Play"}]}}])");
  p.show();
  // Freezes the interface's time so that nothing that depends on it can change the picture between
  // runs.
  p.ui().set_fixed_clock(0);
  p.ui().layout();
  expect_description(describe_subtree(p.ui(), p.root()), "tester_plan_page");
  EXPECT_TRUE(dori_ui::testing::matches_golden(dori_ui::testing::paint_surface(p.ui(), p.window())->snapshot(),
                                               "tester_plan_page_x1"));
  p.ui().set_fixed_clock(std::nullopt);
}

// The page rebuilds every row per answer: a 60-test plan against one of 6
// in the same run. The figures go to the test's output.
TEST(TesterPlanAnswers, FiguresAnAnswerWith60TestsAgainst6) {
  double per_answer[2] = {0, 0};
  const int sizes[2] = {6, 60};
  for (int k = 0; k < 2; ++k) {
    PlanShell p;
    p.serve_builds(R"([{"version":")" + p.own() + R"(","notes":{"test":)" + tests_of(sizes[k]) + "}}]");
    p.show();
    // As many answers as the small plan has tests. Both sizes do the same number of steps, and
    // only the small plan ends as all done.
    constexpr int kAnswers = 6;
    for (int i = 0; i < kAnswers; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      // Row i is next up when its turn comes, since each Skip opens the row after it. Finding the
      // button is part of the measured time.
      p.ui().fire_action(p.button(static_cast<std::size_t>(i), "Skip"));
      p.ui().layout();
      per_answer[k] += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() /
                       kAnswers;
    }
    EXPECT_EQ(p.progress(), std::to_string(kAnswers) + " of " + std::to_string(sizes[k]) + " checked" +
                                (sizes[k] == kAnswers ? " - all done, thank you!" : ""));
  }
  // Only printed and not checked against a limit, so a slow machine cannot fail the test.
  std::printf("[ figures ] a test plan answer (render + layout): 6 tests %.1f ms, 60 tests %.1f ms (%.1fx)\n",
              per_answer[0], per_answer[1], per_answer[1] / per_answer[0]);
}

}  // namespace
}  // namespace dori_launcher::testing
