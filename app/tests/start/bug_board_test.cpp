// The bug-report board over the shell against the loopback service: which
// rows each view lists, the row texts and tags, a failed load keeping the
// records, one report's details with its sections, its status, copy,
// export and delete, the grouped view with its order and the marking of a
// group, the export of the open reports, and the board pictured
// (DORI_UPDATE_GOLDEN=1 writes the pictures anew).

#include "dori/launcher/screens/news/bug_reports.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dori/guards.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/refuse_allowances.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/textinput/dispatch.hpp"
#include "paint/paint_fixture.hpp"
#include "start/staff_world.hpp"
#include "zone_guard.hpp"

namespace dori_launcher::screens::news::bug_reports {
namespace {

using dori::testsupport::RecordedRequest;
using dori::testsupport::Reply;
using dori_ui::ui::Ui;

// 2025-03-07 12:00 UTC.
constexpr std::int64_t kNow = 1'741'348'800'000;
// Milliseconds, the unit of createdAt. A record made below is dated three days before kNow, at
// noon on 4 March, which its row words as "3 days ago".
constexpr std::int64_t kDay = 86'400'000;

// One report as the service lists it. A null status or kind leaves the field out altogether, which
// is a different case from an unknown word. The extras are written last, so they replace the title
// or date set here.
Json record(const std::string& id, const char* status, const char* kind, Json extra = Json::object()) {
  Json r = Json::object();
  r["id"] = id;
  if (status) r["status"] = status;
  if (kind) r["kind"] = kind;
  r["title"] = "Report " + id;
  r["createdAt"] = kNow - 3 * kDay;
  for (auto& [k, v] : extra.items()) r[k] = v;
  return r;
}

// The envelope the board expects. A reply without the "reports" key counts as a failed load, even
// with a status of 200.
Json reply_of(const std::vector<Json>& reports) { return Json{{"reports", reports}}; }

// A staff shell with the board in it, the zone pinned to UTC and the clock to kNow, so that day
// names and dates come out the same on any machine. The board object is shared with the code under
// test: its filter, list and detail nodes, its records and its opened group are read from here
// directly.
struct BoardWorld : testing::StaffWorld {
  testing::ZoneGuard zone{"UTC0"};
  dori::testsupport::FakeClock clock;
  BoardPtr board = std::make_shared<Board>();
  NodeId page;

  BoardWorld() {
    clock.set_wall(dori::clock::WallTime(std::chrono::milliseconds(kNow)));
    // Only the test moves the time: another thread's sleep (a poll of the
    // shell, or one an earlier test left running) would move it a sleep at
    // a time, and the rows' "3 days ago" with it.
    clock.drive_from_this_thread();
  }
  // This only changes what the next load will get. An open board keeps its records until Refresh
  // or a change that reloads.
  void serve(const std::vector<Json>& reports) { server().route("GET", "/v1/admin/reports", Reply::json(reply_of(reports).dump())); }
  // The route must be in place before the board is built, because opening it makes the first load.
  // The tests' counts of list requests therefore start at 1.
  void open(const std::vector<Json>& reports) {
    serve(reports);
    // The board opens from the News page, on the plain backdrop.
    shell::nav_rail::set_active(shell.app, ui(), "news");
    page = build(ui(), board);
    shell.app->set_content(ui(), page);
    ASSERT_TRUE(shell.settle_motion());
    rows_built();
  }
  // Every row built (a long list comes over frames), laid out.
  void rows_built() {
    ASSERT_TRUE(shell.world.pulse_until([&] { return screens::kit::rows_waiting(ui()) == 0; }));
    ui().layout();
  }
  // Switching the view builds the rows anew over several frames, so the wait belongs to the
  // choice; without it the list could be read half built.
  void choose(const char* view) {
    ui().set_combo_value(board->filter, view);
    rows_built();
  }
  // The list's rows (an opened group's head first), or its one message.
  std::vector<NodeId> rows() {
    std::vector<NodeId> out;
    for (const NodeId n : ui().children(board->list)) {
      // An opened group sits in a plain box of its own, whose children are taken out here. The
      // class is checked as well as the type, so that a report's row is not taken apart in the
      // same way.
      if (ui().node(n)->type_name == "VBox" && !ui().has_class(n, "report-row")) {
        for (const NodeId row : ui().children(n)) out.push_back(row);
      } else {
        out.push_back(n);
      }
    }
    return out;
  }
  // The rows' titles, or the list's one message.
  std::vector<std::string> listed() {
    std::vector<std::string> out;
    for (const NodeId row : rows()) {
      // A report's row has three children: the line of tags at 0, the title at 1 and the line
      // about its sender at 2. The other entries carry their text themselves.
      out.push_back(ui().has_class(row, "report-row") ? ui().text(ui().children(row).at(1)) : ui().text(row));
    }
    return out;
  }
  std::optional<NodeId> find(const std::string& text) { return shell.find_text(page, text); }
  // Rows take a click as an input event, while buttons are fired by their action. The wait covers
  // only the rows of the list; a caller that needs the report's details must settle the world too.
  void click(NodeId node) {
    dori_ui::event::InputEvent e;
    e.type = dori_ui::event::EventType::Clicked;
    dori_ui::textinput::handle_input(ui(), node, e);
    rows_built();
  }
};

TEST(BugBoard, EachViewListsItsRecords) {
  // One record for each way the fields can be filled: the two open and two closed statuses, no
  // status, an unknown status without a kind, a kind in another case, and an entry that is not an
  // object.
  const std::vector<Json> reports = {record("n", "new", "crash"),    record("s", "seen", "Crash"),
                                     record("f", "fixed", "bug"),    record("w", "wontfix", "bug"),
                                     record("m", nullptr, "bug"),    record("x", "Weird", nullptr), Json("no record")};
  // Open takes just the words new and seen, so the records m and x are missing there. Crashes
  // compares the kind exactly, so "Crash" with a capital is left out, and Bugs does not pick it up
  // either. The entry that is no object turns up under All alone.
  const struct {
    const char* view;
    std::vector<std::string> titles;
  } cases[] = {
      {"Open", {"Report n", "Report s"}},
      {"Fixed", {"Report f", "Report w"}},
      {"Crashes", {"Report n"}},
      {"Bugs", {"Report f", "Report w", "Report m"}},
      {"All", {"Report n", "Report s", "Report f", "Report w", "Report m", "Report x", "(no message)"}},
  };
  BoardWorld w;
  w.open(reports);
  EXPECT_TRUE(w.find("Bug reports"));
  EXPECT_TRUE(w.find("Pick a report on the left."));
  EXPECT_EQ(std::string(*w.ui().combo_value(w.board->filter)), "Open");
  for (const auto& c : cases) {
    w.choose(c.view);
    EXPECT_EQ(w.listed(), c.titles) << c.view;
  }
  EXPECT_EQ(w.server().count("GET", "/v1/admin/reports"), 1u) << "choosing never reloads";

  w.serve({record("f", "fixed", "bug")});
  w.ui().fire_action(*w.find("Refresh"));
  ASSERT_TRUE(w.shell.world.settle());
  EXPECT_EQ(std::string(*w.ui().combo_value(w.board->filter)), "All") << "the choice stays";
  // The one record left is fixed, so the Open view is empty although the board has records. The
  // message differs from the one for a board without any, which is checked further down.
  w.choose("Open");
  EXPECT_EQ(w.listed(), std::vector<std::string>{"Nothing here."});

  // An answer that arrives but lacks the "reports" key. The list shows the failure, while the
  // record from the load before stays in the board.
  w.server().route("GET", "/v1/admin/reports", Reply::json(R"({"items":[]})"));
  w.ui().fire_action(*w.find("Refresh"));
  ASSERT_TRUE(w.shell.world.settle());
  EXPECT_EQ(w.listed(), std::vector<std::string>{"Couldn't reach the Dori server"});
  EXPECT_EQ(w.board->reports.size(), 1u) << "the old records kept";

  w.serve({});
  w.ui().fire_action(*w.find("Refresh"));
  ASSERT_TRUE(w.shell.world.settle());
  // With no records at all, each of these views gives the same message, the grouped one included.
  for (const char* view : {"Open", "All", "Grouped by cause"}) {
    w.choose(view);
    EXPECT_EQ(w.listed(), std::vector<std::string>{"No reports yet."}) << view;
  }
}

TEST(BugBoard, RowTextsAndTags) {
  BoardWorld w;
  // The first record is dated 6 March at 12:01, 23 hours and 59 minutes before kNow. The others
  // cover the fallbacks: a blank title gives way to the message, a blank message to a fixed text,
  // and the last record has neither title nor date.
  w.open({record("a", "new", "crash", {{"createdAt", kNow - kDay + 60'000}}),
          record("b", "seen", "bug", {{"title", "  "}, {"message", "It froze"}}),
          record("c", "fixed", nullptr, {{"title", ""}, {"message", " \n"}, {"username", "Alex"}, {"source", "tester"}}),
          record("d", "wontfix", "bug", {{"version", "2.1.0"}, {"minecraft", "1.21.4"}, {"auto", true}}),
          record("e", "Weird", "bug"), Json{{"status", "new"}}});
  w.choose("All");
  // Gives the kind tag and the status tag, each with its last class, and then the date. The date
  // is child 3 of the head line, not child 2.
  const auto tags = [&](std::size_t row) {
    const NodeId head = w.ui().children(w.rows().at(row)).at(0);
    std::vector<std::string> out;
    for (std::size_t i : {0u, 1u}) {
      const NodeId tag = w.ui().children(head).at(i);
      out.push_back(w.ui().text(tag) + "|" + w.ui().classes(tag).back());
    }
    out.push_back(w.ui().text(w.ui().children(head).at(3)));
    return out;
  };
  const auto meta = [&](std::size_t row) { return w.ui().text(w.ui().children(w.rows().at(row)).at(2)); };
  EXPECT_EQ(tags(0), (std::vector<std::string>{"CRASH|report-kind-crash", "New|report-status-new", "Yesterday"}))
      << "yesterday by the local day, under 24 hours ago";
  EXPECT_EQ(tags(1), (std::vector<std::string>{"BUG|report-kind-bug", "Seen|report-status-seen", "3 days ago"}));
  EXPECT_EQ(tags(2)[1], "Fixed|report-status-fixed");
  EXPECT_EQ(tags(3)[1], "Won't fix|report-status-wontfix");
  // An unknown status is labelled as new, but its class is made from the word as it came.
  EXPECT_EQ(tags(4)[1], "New|report-status-Weird");
  EXPECT_EQ(tags(5)[2], "Draft") << "no createdAt";
  EXPECT_EQ(w.listed()[1], "It froze");
  EXPECT_EQ(w.listed()[2], "(no message)");
  EXPECT_EQ(meta(0), "Anonymous  \u00b7  null");
  EXPECT_EQ(meta(2), "Alex  \u00b7  tester");
  // Version, game version and the auto mark are added in this order, each only when the record has
  // it; the first record's line ends after the source.
  EXPECT_EQ(meta(3), "Anonymous  \u00b7  null  \u00b7  Dori 2.1.0  \u00b7  MC 1.21.4  \u00b7  auto");
  EXPECT_EQ(w.ui().node(w.ui().children(w.rows().at(0)).at(1))->max_height, 40);
}

TEST(BugBoard, TheDetailsOfOneReport) {
  BoardWorld w;
  // The id holds a space and an ampersand to test the encoding of the query. The mods have a
  // number among 13 names, the log is nothing but line breaks, and the date is 2 hours 35 minutes
  // before kNow, so 09:25.
  const Json full = Json::parse(R"({"id":"r 1&2","kind":"crash","title":"  Boom  ","status":"new","createdAt":1741339500000,
    "message":"It **crashed** on load","system":{"ram":16,"os":"Linux","gpu":null,"flags":["a","b"],"Zed":1,"apple":2},
    "modules":["Zoom","Minimap","Sprint"],"mods":["sodium.jar","lithium.jar",7,"iris.jar","a","b","c","d","e","f","g","h","i","j"],
    "crash":"java.lang.NullPointerException","log":"\n\n"})");
  w.server().route("GET", "/v1/admin/reports/get", Reply::json(full.dump()));
  w.server().route("POST", "/v1/admin/reports/status", Reply::json("{}"));
  w.open({record("r 1&2", "new", "crash")});
  // The service keeps the details back until release is called, which leaves time to see the
  // skeleton. The guard below lets them go at the end of the scope too, so that a failed assertion
  // does not leave the request waiting.
  testing::HeldReplies held;
  held.body = full.dump();
  const testing::ReleasedAtEnd release{held};
  // This takes the place of the plain route set above for the same path.
  w.server().route("GET", "/v1/admin/reports/get", [&held](const RecordedRequest&) { return held.answer(); });
  w.click(w.rows().at(0));
  EXPECT_FALSE(w.ui().lookup_all(w.board->detail, ".skeleton-block").empty()) << "a skeleton while it loads";
  held.release();
  ASSERT_TRUE(w.shell.world.settle());
  const auto gets = w.sent("/v1/admin/reports/get");
  ASSERT_EQ(gets.size(), 1u);
  // The space becomes a plus sign and the ampersand %26, so "r 1&2" is sent as r+1%262. Unencoded,
  // the ampersand would end the id.
  EXPECT_EQ(gets[0].query, "id=r+1%262");
  EXPECT_TRUE(w.find("CRASH"));
  EXPECT_TRUE(w.find("  Boom  ")) << "a title shown as it came";
  EXPECT_TRUE(w.find("Anonymous  \u00b7  from the null  \u00b7  7 Mar 2025, 09:25  \u00b7  #r 1&2"));
  EXPECT_TRUE(w.find("WHAT THEY SAID"));
  EXPECT_TRUE(w.find("SYSTEM"));
  // The keys are sorted by their bytes, which puts the capital Z before the small a. A null
  // becomes an empty value, a number its digits, and a list stays compact JSON.
  EXPECT_EQ(system_rows(full["system"]),
            (std::vector<std::pair<std::string, std::string>>{
                {"Zed", "1"}, {"apple", "2"}, {"flags", R"(["a","b"])"}, {"gpu", ""}, {"os", "Linux"}, {"ram", "16"}}));
  const std::vector<NodeId> panes = w.ui().lookup_all(w.board->detail, ".titled-pane");
  ASSERT_EQ(panes.size(), 3u) << "modules, mods, crash; no blank log";
  const auto title_of = [&](NodeId pane) {
    return w.ui().text(w.ui().node(pane)->kind.get<dori_ui::node::TitledPaneData>()->title);
  };
  const auto rows_of = [&](NodeId pane) {
    const NodeId area = w.ui().lookup_all(pane, "TextArea").at(0);
    return w.ui().node(area)->kind.get<dori_ui::node::TextInputData>()->rows;
  };
  EXPECT_EQ(title_of(panes[0]), "Enabled Dori modules (3)");
  EXPECT_EQ(rows_of(panes[0]), 3u);
  EXPECT_EQ(title_of(panes[1]), "Mods (13)") << "the number skipped";
  // A text area has a row for each line up to 12, so the 13 mods get 12 where the three modules
  // got 3.
  EXPECT_EQ(rows_of(panes[1]), 12u);
  EXPECT_EQ(title_of(panes[2]), "Crash report");
  EXPECT_EQ(rows_of(panes[2]), 18u);
  // The list of modules starts folded, the crash report unfolded.
  EXPECT_FALSE(w.ui().node(panes[0])->kind.get<dori_ui::node::TitledPaneData>()->expanded);
  EXPECT_TRUE(w.ui().node(panes[2])->kind.get<dori_ui::node::TitledPaneData>()->expanded);
  const auto seen = w.sent("/v1/admin/reports/status");
  ASSERT_EQ(seen.size(), 1u) << "a new report is marked seen once";
  EXPECT_EQ(seen[0].body, R"({"id":"r 1&2","status":"seen"})");

  // A status change reloads the list.
  const NodeId box = w.ui().lookup_all(w.board->detail, ".combo-box").at(0);
  EXPECT_EQ(std::string(*w.ui().combo_value(box)), "new");
  // Entry 2 of the box is "fixed", as the request below shows. This second post comes from the
  // choice; the first came from opening a new report.
  w.ui().select(box, 2);
  ASSERT_TRUE(w.shell.world.settle());
  EXPECT_EQ(w.sent("/v1/admin/reports/status").back().body, R"({"id":"r 1&2","status":"fixed"})");
  // One load from opening the board and one from this change. Marking the report seen did not load
  // the list again.
  EXPECT_EQ(w.server().count("GET", "/v1/admin/reports"), 2u);

  w.ui().fire_action(*w.find("Copy all"));
  EXPECT_TRUE(w.find("Copied"));
  EXPECT_EQ(report_file_name("r 1&2"), "dori-report-r 1&2.json");
  EXPECT_EQ(report_file_name(""), "dori-report-.json");
  // The slash and the line break each become an underscore, while the dots stay. The result is a
  // single file name with no folder in it.
  EXPECT_EQ(report_file_name("../a\nb"), "dori-report-.._a_b.json") << "the id stays in the name";
  {
    // The click itself looks at no folder: the dialog's start is found on a worker.
    const dori::thread::RefuseAllowances strict;
    // Both guards cover just the click and end with this block, so the settling below, where the
    // worker's part finishes, is not held to them.
    const auto ui_thread = dori::thread::mark_ui_thread();
    w.ui().fire_action(*w.find("Export"));
  }
  ASSERT_TRUE(w.shell.world.settle());
  EXPECT_TRUE(w.find("Export")) << "headless: no dialog, nothing written";

  // Deleting asks first.
  w.server().route("POST", "/v1/admin/reports/delete", Reply::json("{}"));
  w.ui().fire_action(*w.find("Delete"));
  // The question comes up over frames, so it can only be looked for after a few pulses.
  w.shell.world.pulses(2);
  EXPECT_TRUE(w.in_dialog("Delete this report?"));
  EXPECT_TRUE(w.in_dialog("It can't be restored."));
  w.ui().fire_action(*w.in_dialog("Cancel"));
  ASSERT_TRUE(w.shell.world.settle());
  EXPECT_TRUE(w.sent("/v1/admin/reports/delete").empty());
  // Delete is held while the delete is on its way (Delete and OK again send
  // no second one) and once it is done; a failure lets it go and says why.
  const NodeId remove = *w.find("Delete");
  // The failure must come first: after a delete that succeeded the button stays disabled, and
  // nothing could be tried after it.
  const struct {
    int code;
    const char* reply;
    const char* told;
    bool held_after;
  } deletes[] = {
      {403, R"({"error":"Staff only"})", "Couldn't delete the report: Staff only", false},
      {200, "{}", nullptr, true},
  };
  for (const auto& d : deletes) {
    SCOPED_TRACE(d.code);
    // The route's handler keeps its own share of the held reply, because the route stays in place
    // after this round of the loop has ended.
    const auto held_delete = std::make_shared<testing::HeldReplies>();
    held_delete->status = d.code;
    held_delete->body = d.reply;
    const testing::ReleasedAtEnd release_delete{*held_delete};
    w.server().route("POST", "/v1/admin/reports/delete",
                     [held_delete](const RecordedRequest&) { return held_delete->answer(); });
    w.ui().fire_action(remove);
    w.shell.world.pulses(2);
    w.ui().fire_action(*w.in_dialog("OK"));
    // Waits until the service has the request in hand. From here until release the delete is truly
    // on its way, which is the state the next checks are about.
    ASSERT_TRUE(testing::StartWorld::wait_for([&] { return held_delete->count() == 1; }));
    EXPECT_TRUE(w.ui().node(remove)->disabled);
    w.ui().fire_action(remove);
    w.shell.world.pulses(2);
    // The second press may bring up no question at all. If it does, it is answered with OK, so
    // that a second delete would be sent and counted.
    if (w.in_dialog("Delete this report?")) w.ui().fire_action(*w.in_dialog("OK"));
    held_delete->release();
    ASSERT_TRUE(w.shell.world.settle());
    EXPECT_EQ(held_delete->count(), 1) << "one delete";
    EXPECT_EQ(w.ui().node(remove)->disabled, d.held_after);
    if (d.told) {
      EXPECT_TRUE(w.find(d.told));
    }
  }
  ASSERT_EQ(w.sent("/v1/admin/reports/delete").size(), 2u);
  EXPECT_EQ(w.sent("/v1/admin/reports/delete")[1].body, R"({"id":"r 1&2"})");
  // The three loads are the opening, the status change and the delete that succeeded. The refused
  // delete made none.
  EXPECT_EQ(w.server().count("GET", "/v1/admin/reports"), 3u) << "and a reload after the one that was done";
  EXPECT_TRUE(w.find("  Boom  ")) << "the pane keeps the deleted report";
}

// A status picked is sent once, with the box held until its answer; one
// picked while the "seen" of a new report is on its way goes after that
// landed (the last to land would win); a failed change puts the status
// shown before back and says why.
TEST(BugBoard, AStatusChangeIsHeldWaitsForTheSeenAndAFailureIsTold) {
  // One report's path: the status it has, the one picked, how the service answers that, and what
  // the box and the pane show at the end. The last three fields matter only for a report listed as
  // new and default to a "seen" that succeeds.
  struct Case {
    const char* listed;  // the report's status
    const char* pick;
    int code;
    const char* reply;
    const char* shown_after;
    const char* told;  // the sentence shown, none on a success
    // The answer to the "seen" of a new report, and the sentence its failure shows.
    int seen_code = 200;
    const char* seen_reply = "{}";
    const char* seen_told = nullptr;
  };
  // The sentences show how an error is put into words. One written for people, such as "Staff
  // only", is shown as it is; an empty one becomes "Something went wrong"; without one, or with a
  // code like not_found, the text comes from the kind of failure.
  const Case cases[] = {
      {"seen", "fixed", 200, "{}", "fixed", nullptr},
      {"seen", "wontfix", 400, "{}", "seen", "Couldn't change the status: The Dori server turned that down"},
      {"fixed", "new", 500, R"({"error":""})", "fixed", "Couldn't change the status: Something went wrong"},
      {"new", "fixed", 200, "{}", "fixed", nullptr},
      {"new", "wontfix", 403, R"({"error":"Staff only"})", "new", "Couldn't change the status: Staff only"},
      {"new", "fixed", 200, "{}", "fixed", nullptr, 500, R"({"error":"not_found"})",
       "Couldn't mark the report seen: The Dori server is unavailable right now"},
      {"new", "wontfix", 200, "{}", "wontfix", nullptr, 404, R"({"error":"Gone already"})",
       "Couldn't mark the report seen: Gone already"},
  };
  BoardWorld w;
  std::vector<Json> listed;
  for (std::size_t i = 0; i < std::size(cases); ++i) listed.push_back(record("s" + std::to_string(i), cases[i].listed, "bug"));
  // Answers with the record whose id was asked for, so that each case opens its own report. The
  // ids are s0 to s7, which need no encoding in the query.
  w.server().route("GET", "/v1/admin/reports/get", [&](const RecordedRequest& r) {
    for (const Json& one : listed) {
      if ("id=" + one["id"].get<std::string>() == r.query) return Reply::json(one.dump());
    }
    return Reply::json("{}", 404);
  });
  w.open(listed);
  // The view has to be All: rows are picked by the index of their case, and Open would leave out
  // the fixed one. The list route keeps giving the records as first listed, so the indexes hold
  // after each reload.
  w.choose("All");
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const std::string id = "s" + std::to_string(i);
    SCOPED_TRACE(id);
    const bool fresh = std::string(c.listed) == "new";
    const auto seen = std::make_shared<testing::HeldReplies>();
    seen->body = c.seen_reply;
    seen->status = c.seen_code;
    const testing::ReleasedAtEnd release{*seen};
    // Counts the changes that reach the service while a "seen" is still waiting there. It must
    // stay 0, since the two would otherwise race to be the last one written.
    const auto while_seen_held = std::make_shared<std::atomic<int>>(0);
    // The case and the shared counters are copied into the handler, as it may still be called when
    // this round's own variables are gone.
    w.server().route("POST", "/v1/admin/reports/status", [seen, while_seen_held, c](const RecordedRequest& r) {
      if (Json::parse(r.body)["status"] == "seen") return seen->answer();
      {
        // The number waiting is changed by the requests being answered, so it is read under their
        // lock.
        const std::lock_guard lock(seen->mutex);
        if (seen->waiting > 0) ++*while_seen_held;
      }
      return Reply::json(c.reply, c.code);
    });
    // The service adds up its requests over all the cases; these two marks let the checks below
    // look at this case alone.
    const std::size_t statuses = w.sent("/v1/admin/reports/status").size();
    const std::size_t loads = w.server().count("GET", "/v1/admin/reports");
    w.click(w.rows().at(i));
    // The world cannot be settled here for a new report, because its "seen" is held back on
    // purpose. Waiting for that request to arrive is enough: the details have been shown by then.
    if (fresh) {
      ASSERT_TRUE(w.shell.world.pulse_until([&] { return seen->count() == 1; }));
    } else {
      ASSERT_TRUE(w.shell.world.settle());
    }
    const NodeId box = w.ui().lookup_all(w.board->detail, ".combo-box").at(0);
    EXPECT_EQ(std::string(*w.ui().combo_value(box)), c.listed);
    EXPECT_FALSE(w.ui().node(box)->disabled);
    // For a new report this pick is made while the "seen" is held, so the change has to wait its
    // turn. The box is disabled at once all the same.
    w.ui().set_combo_value(box, c.pick);
    EXPECT_TRUE(w.ui().node(box)->disabled) << "held while the change is on its way";
    seen->release();
    ASSERT_TRUE(w.shell.world.settle());
    EXPECT_EQ(*while_seen_held, 0) << "sent after the seen landed";
    std::vector<std::string> bodies;
    for (const auto& r : w.sent("/v1/admin/reports/status")) bodies.push_back(r.body);
    // Drops the posts of the earlier cases. For s4 this leaves two bodies, the "seen" and then the
    // "fixed"; for s0 only the "fixed".
    bodies.erase(bodies.begin(), bodies.begin() + static_cast<std::ptrdiff_t>(statuses));
    std::vector<std::string> expected;
    if (fresh) expected.push_back(R"({"id":")" + id + R"(","status":"seen"})");
    expected.push_back(R"({"id":")" + id + R"(","status":")" + c.pick + "\"}");
    EXPECT_EQ(bodies, expected) << "each once, in this order";
    EXPECT_EQ(std::string(*w.ui().combo_value(box)), c.shown_after);
    EXPECT_FALSE(w.ui().node(box)->disabled);
    // Only the picked change reloads the list. In s5 the "seen" succeeds and the change is
    // refused, and no load follows.
    EXPECT_EQ(w.server().count("GET", "/v1/admin/reports"), loads + (c.told ? 0 : 1)) << "a reload after a success";
    // Either sentence may be absent. When the "seen" fails, its sentence is shown although the
    // picked change went through.
    for (const char* told : {c.told, c.seen_told}) {
      if (told) {
        EXPECT_TRUE(w.shell.find_text(w.board->detail, told)) << told;
      }
    }
    // Nothing in the pane may show the raw status line or the service's own error code, whichever
    // way the case ended.
    for (const std::string& shown : w.shell.texts_under(w.board->detail)) {
      EXPECT_EQ(shown.find("HTTP"), std::string::npos) << shown;
      EXPECT_EQ(shown.find("not_found"), std::string::npos) << shown;
    }
  }
}

TEST(BugBoard, DetailsFallBackAndNothingIsMarkedWithoutNew) {
  BoardWorld w;
  // Three answers for the three clicks below, in order: details with hardly a field, an empty
  // object, and a failure with an empty error text.
  w.server().sequence("GET", "/v1/admin/reports/get",
                      {Reply::json(R"({"kind":"Crash","status":"fixed","message":"   "})"), Reply::json("{}"),
                       Reply::json(R"({"error":""})", 500)});
  w.open({record("a", "new", "bug"), Json{{"title", "no id"}}});
  w.click(w.rows().at(0));
  ASSERT_TRUE(w.shell.world.settle());
  // The details come from the answer, not from the row. The answer says "Crash" with a capital,
  // which does not count as a crash, and it has no id or date, so the line ends with a bare # and
  // the date is the epoch's.
  EXPECT_TRUE(w.find("BUG"));
  EXPECT_TRUE(w.find("Bug report"));
  EXPECT_TRUE(w.find("(No message - they only sent the technical details.)"));
  EXPECT_TRUE(w.find("Anonymous  \u00b7  from the null  \u00b7  1 Jan 1970, 00:00  \u00b7  #"));
  EXPECT_EQ(std::string(*w.ui().combo_value(w.ui().lookup_all(w.board->detail, ".combo-box").at(0))), "fixed");
  // The second record has no status and so is not listed under Open.
  w.choose("All");
  w.click(w.rows().at(1));
  ASSERT_TRUE(w.shell.world.settle());
  EXPECT_EQ(w.sent("/v1/admin/reports/get").back().query, "id=") << "no id: nothing after the equals sign";
  // The box falls back to "new" when the status is absent, yet nothing is posted: only a status
  // that really says new is marked as seen.
  EXPECT_EQ(std::string(*w.ui().combo_value(w.ui().lookup_all(w.board->detail, ".combo-box").at(0))), "new");
  EXPECT_TRUE(w.sent("/v1/admin/reports/status").empty()) << "absent and fixed statuses mark nothing";
  // Clicking the same row again asks for the report again and gets the third answer, the failure.
  w.click(w.rows().at(1));
  ASSERT_TRUE(w.shell.world.settle());
  EXPECT_TRUE(w.shell.find_text(w.board->detail, "Something went wrong"));
}

TEST(BugBoard, TheGroupedView) {
  int made = 0;
  // Numbers the records g1, g2 and so on across the whole test, so that no two share an id. A null
  // group leaves the field out.
  const auto in = [&made](const char* group, const char* status, Json extra = Json::object()) {
    Json r = record("g" + std::to_string(++made), status, "bug", std::move(extra));
    if (group) r["group"] = group;
    return r;
  };
  // Open 2 of 9, open 5 of 3 + 2 more... the example: open 5 size 4, open 5
  // size 3 (and two more open), open 2 size 9.
  std::vector<Json> example;
  for (int i = 0; i < 9; ++i) example.push_back(in("open-2-size-9", i < 2 ? "new" : "fixed"));
  for (int i = 0; i < 3; ++i) example.push_back(in("open-3-size-3", "new"));
  for (int i = 0; i < 3; ++i) example.push_back(in("open-4-size-4", "seen"));
  example.push_back(in("open-4-size-4", nullptr));
  std::vector<std::string> order;
  for (const Group& g : sorted_groups(example)) order.push_back(g.key);
  // The number of open reports decides before the size does: the group of nine comes last because
  // only two of its reports are open.
  EXPECT_EQ(order, (std::vector<std::string>{"open-4-size-4", "open-3-size-3", "open-2-size-9"}));
  example.push_back(in("open-3-size-3", "new"));
  example.push_back(in("open-3-size-3", "seen"));
  example.push_back(in("open-4-size-4", "new"));
  order.clear();
  // The size is added to the key to show that closed reports stay in their group: nine records, of
  // which two are open.
  for (const Group& g : sorted_groups(example)) order.push_back(g.key + "/" + std::to_string(g.records.size()));
  EXPECT_EQ(order, (std::vector<std::string>{"open-3-size-3/5", "open-4-size-4/5", "open-2-size-9/9"}))
      << "open 5 of 5 twice keeps the reply's order, before open 2 of 9";
  std::vector<Json> sizes;
  for (int i = 0; i < 9; ++i) sizes.push_back(in("A", i < 2 ? "new" : "fixed"));
  for (int i = 0; i < 3; ++i) sizes.push_back(in("B", "new"));
  for (int i = 0; i < 4; ++i) sizes.push_back(in("C", i < 5 ? "new" : "fixed"));
  sizes.push_back(in("B", "seen"));
  sizes.push_back(in("B", "new"));
  sizes.push_back(in("C", "new"));
  order.clear();
  for (const Group& g : sorted_groups(sizes)) order.push_back(g.key);
  // B and C have five open reports each. B goes first because its first record comes earlier in
  // the list.
  EXPECT_EQ(order, (std::vector<std::string>{"B", "C", "A"})) << "open 5 size 5 and open 5 size 5: reply order";
  // Without a group the report's id is the key, so such a report forms a group of its own. With
  // neither, the key is empty.
  EXPECT_EQ(group_key(Json{{"id", "i"}}), "i");
  EXPECT_EQ(group_key(Json{{"id", "i"}, {"group", ""}}), "") << "an empty group is a group";
  EXPECT_EQ(group_key(Json::object()), "");

  BoardWorld w;
  // Four groups made to differ in one point each: no username, all reports closed, a blank label
  // with an empty name, and a real label. They are listed by their open reports: labelled with 2,
  // then solo and blank with 1 each, then pair with 0.
  w.open({in("solo", "new", {{"title", "Lonely"}}),
          in("pair", "fixed", {{"title", "First of two"}, {"username", "Alex"}, {"version", "1.9"}}),
          in("pair", "wontfix", {{"username", "Alex"}, {"version", "1.10"}}),
          in("blank", "new", {{"groupLabel", "  "}, {"title", "  "}, {"username", ""}}),
          in("labelled", "seen", {{"groupLabel", "Cause label"}, {"username", "Sam"}}),
          in("labelled", "new", {{"username", "Kim"}})});
  w.choose("Grouped by cause");
  // The count tag is child 1 of the row's head line. Its last class tells whether anything is
  // open: new when at least one report is, fixed when none is.
  const auto row_texts = [&](std::size_t at) {
    const NodeId row = w.rows().at(at);
    const NodeId count = w.ui().children(w.ui().children(row).at(0)).at(1);
    return std::vector<std::string>{w.ui().text(count), w.ui().classes(count).back(),
                                    w.ui().text(w.ui().children(row).at(1)), w.ui().text(w.ui().children(row).at(2))};
  };
  ASSERT_EQ(w.rows().size(), 4u);
  // Players are counted by name: Sam and Kim make two here, the two reports from Alex make one
  // further down, and a report without a username adds none.
  EXPECT_EQ(row_texts(0),
            (std::vector<std::string>{"2 reports", "report-status-new", "Cause label", "2 open  \u00b7  2 players"}));
  EXPECT_EQ(row_texts(1), (std::vector<std::string>{"1 report", "report-status-new", "Lonely", "1 open  \u00b7  0 players"}));
  EXPECT_EQ(row_texts(2), (std::vector<std::string>{"1 report", "report-status-new", "  ", "1 open  \u00b7  1 player"}))
      << "a blank label falls back to the title as it is; an empty name is a name";
  // Comparing bytes puts 1.10 before 1.9, since the third character is 1 against 9. Numbers are
  // not compared as numbers here.
  EXPECT_EQ(row_texts(3), (std::vector<std::string>{"2 reports", "report-status-fixed", "First of two",
                                                    "0 open  \u00b7  1 player  \u00b7  Dori 1.10, 1.9"}))
      << "versions by their bytes";

  // Into a group and back to all groups.
  w.click(w.rows().at(3));
  EXPECT_EQ(w.board->open_group, "pair");
  // The head of the opened group counts as the first row, so its reports start at index 1.
  ASSERT_EQ(w.rows().size(), 3u) << "the head and the group's two reports";
  EXPECT_TRUE(w.find("Mark group fixed"));
  EXPECT_EQ(w.listed()[1], "First of two");
  w.choose("All");
  w.choose("Grouped by cause");
  EXPECT_EQ(w.rows().size(), 3u) << "the opened group stays open across choices";
  // The groups come back over frames: the test clock moves with other
  // threads' sleeps, so the frame's budget may end after the first row.
  w.ui().fire_action(w.ui().lookup_all(w.board->list, ".back-arrow").at(0));
  w.rows_built();
  EXPECT_FALSE(w.board->open_group);
  EXPECT_EQ(w.rows().size(), 4u);
  // The same group is opened once more, so that the next load can take it away while it is open.
  w.click(w.rows().at(3));
  w.serve({in("other", "new")});
  w.ui().fire_action(*w.find("Refresh"));
  ASSERT_TRUE(w.shell.world.settle());
  EXPECT_FALSE(w.board->open_group) << "a group gone from the reply shows all groups";
  EXPECT_EQ(w.rows().size(), 1u);
}

TEST(BugBoard, MarkingAGroupFixedStopsAtAFailure) {
  BoardWorld w;
  std::vector<Json> group;
  // Seven reports, m0 to m6. m1 and m3 are closed already, which leaves m0, m2, m4, m5 and m6 to
  // be marked; m6 has no status and is marked like the open ones.
  for (const char* status : std::initializer_list<const char*>{"new", "fixed", "seen", "wontfix", "new", "new", nullptr}) {
    Json r = record("m" + std::to_string(group.size()), status, "bug");
    r["group"] = "G";
    group.push_back(r);
  }
  // The answers are used up in order over both presses: the first press takes a success and a
  // failure, the second the five successes that remain.
  w.server().sequence("POST", "/v1/admin/reports/status",
                      {Reply::json("{}"), Reply::json(R"({"error":"nope"})", 500), Reply::json("{}"), Reply::json("{}"),
                       Reply::json("{}"), Reply::json("{}"), Reply::json("{}")});
  w.open(group);
  w.choose("Grouped by cause");
  w.click(w.rows().at(0));
  const NodeId mark = *w.find("Mark group fixed");
  w.ui().fire_action(mark);
  // The button is held while the posts go out one after another, so the group cannot be marked
  // twice at the same time.
  EXPECT_TRUE(w.ui().node(mark)->disabled);
  ASSERT_TRUE(w.shell.world.settle());
  auto sent = w.sent("/v1/admin/reports/status");
  ASSERT_EQ(sent.size(), 2u) << "fixed and won't-fix skipped; the second failed";
  EXPECT_EQ(sent[0].body, R"({"id":"m0","status":"fixed"})");
  EXPECT_EQ(sent[1].body, R"({"id":"m2","status":"fixed"})");
  EXPECT_FALSE(w.ui().node(mark)->disabled) << "usable again";
  EXPECT_EQ(w.server().count("GET", "/v1/admin/reports"), 1u) << "no reload";

  // The first press loaded nothing, so the board still lists m0 as new although the service took
  // its change. It is therefore sent again, and the button node from before is still the one
  // shown.
  w.ui().fire_action(mark);
  ASSERT_TRUE(w.shell.world.settle());
  sent = w.sent("/v1/admin/reports/status");
  // The two posts of the first press and five from the second.
  ASSERT_EQ(sent.size(), 7u) << "the group as listed, all five again";
  EXPECT_EQ(sent[2].body, R"({"id":"m0","status":"fixed"})");
  EXPECT_EQ(sent[6].body, R"({"id":"m6","status":"fixed"})");
  EXPECT_EQ(w.server().count("GET", "/v1/admin/reports"), 2u) << "a reload";
  EXPECT_EQ(w.board->open_group, "G") << "the group stays open";
  EXPECT_TRUE(w.find("Mark group fixed"));
}

TEST(BugBoard, ExportingTheOpenReports) {
  BoardWorld w;
  dori::testsupport::TempDir out;
  const Json nested = Json::parse(R"({"id":"e1","system":{"gpu":null,"flags":["a",{"b":[]}]},"mods":[],"note":"ü"})");
  // e1 gives a report with nested values, "bad" fails, and any other id comes back alone in an
  // object; substr(3) cuts off the "id=" in front.
  w.server().route("GET", "/v1/admin/reports/get", [&](const RecordedRequest& r) {
    if (r.query == "id=e1") return Reply::json(nested.dump());
    if (r.query == "id=bad") return Reply::json(R"({"error":"Gone"})", 404);
    return Reply::json(Json{{"id", r.query.substr(3)}}.dump());
  });
  // Both reports are closed, so the button has nothing to export and says so itself, without
  // asking for a path.
  w.open({record("f", "fixed", "bug"), record("w", "wontfix", "bug")});
  const NodeId button = *w.find("Export open");
  w.ui().fire_action(button);
  EXPECT_EQ(w.ui().text(button), "Nothing open");
  EXPECT_EQ(open_reports_file_name(kNow), "dori-open-reports-2025-03-07.json");
  {
    // In this notation a minus sign means east of UTC, so the zone is nine hours ahead. It holds
    // only inside this block.
    testing::ZoneGuard tokyo{"JST-9"};
    EXPECT_EQ(open_reports_file_name(kNow + 13 * 3'600'000), "dori-open-reports-2025-03-08.json") << "the local day";
  }

  const std::vector<Json> reports = {record("e1", "new", "bug"), record("f", "fixed", "bug"), record("e2", nullptr, "bug"),
                                     record("e3", "seen", "crash")};
  // Here a report without a status counts as open, so e2 is exported, although the Open view lists
  // only new and seen. The order is that of the list.
  EXPECT_EQ(open_ids(reports), (std::vector<std::string>{"e1", "e2", "e3"}));
  const std::string path = (out.path() / "open.json").string();
  // Called with a path directly, because the file dialog that would give one is not there in a
  // headless run.
  export_to(w.ui(), open_ids(reports), path, button);
  // The button tells the progress at once and is held until the work ends, so one export cannot be
  // started over another.
  EXPECT_EQ(w.ui().text(button), "Exporting...");
  EXPECT_TRUE(w.ui().node(button)->disabled);
  ASSERT_TRUE(w.shell.world.settle());
  EXPECT_EQ(w.ui().text(button), "Exported 3");
  EXPECT_FALSE(w.ui().node(button)->disabled);
  std::vector<std::string> asked;
  for (const auto& r : w.sent("/v1/admin/reports/get")) asked.push_back(r.query);
  EXPECT_EQ(asked, (std::vector<std::string>{"id=e1", "id=e2", "id=e3"})) << "in order";
  // The file holds the full reports as the service gave them: keys in their own order, two spaces
  // for each level, empty lists kept on one line, letters beyond ASCII unescaped, and no line
  // break at the end.
  EXPECT_EQ(dori::testsupport::read_file(out.path() / "open.json"),
            "[\n  {\n    \"id\": \"e1\",\n    \"system\": {\n      \"gpu\": null,\n      \"flags\": [\n        \"a\",\n"
            "        {\n          \"b\": []\n        }\n      ]\n    },\n    \"mods\": [],\n    \"note\": \"ü\"\n  },\n"
            "  {\n    \"id\": \"e2\"\n  },\n  {\n    \"id\": \"e3\"\n  }\n]");

  const std::string failing = (out.path() / "failing.json").string();
  // The second of three ids fails. The export stops there, so e3 is not asked for, and as no file
  // is left, the first report is not written on its own either.
  export_to(w.ui(), {"e1", "bad", "e3"}, failing, button);
  ASSERT_TRUE(w.shell.world.settle());
  EXPECT_EQ(w.ui().text(button), "Export failed");
  ASSERT_TRUE(w.ui().node(button)->tooltip);
  // The button's text says only that it failed; the reason goes into its tooltip.
  EXPECT_EQ(*w.ui().node(button)->tooltip->text, "Gone");
  EXPECT_FALSE(std::filesystem::exists(failing)) << "nothing written";
  EXPECT_EQ(w.sent("/v1/admin/reports/get").back().query, "id=bad") << "it stopped there";

  export_to(w.ui(), {"e2"}, (out.path() / "no-folder" / "x.json").string(), button);
  ASSERT_TRUE(w.shell.world.settle());
  EXPECT_EQ(w.ui().text(button), "Exported 1") << "the folders are made";
}

TEST(BugBoard, TheBoardPictured) {
  BoardWorld w;
  // The start's warm-up holder paints a faint spot into the window
  // until 25 s of frames have passed, and the waits below take a number of
  // frames that grows with the machine's load: the pictures are taken
  // without it.
  ASSERT_TRUE(w.shell.warm_up_over());
  // The details the second picture shows. The status is "seen", so opening the report posts
  // nothing and no status route is needed.
  const Json full = Json::parse(R"json({"id":"c1","kind":"crash","title":"Crash on world load","status":"seen",
    "username":"Alex","source":"launcher","createdAt":1741339500000,"message":"It crashed when I opened my **survival** world.",
    "system":{"os":"Linux 6.8","ram":"16 GB","gpu":"Mesa Intel"},"modules":["Zoom","Minimap"],"mods":["sodium.jar"],
    "crash":"java.lang.NullPointerException: Cannot read field\n\tat net.minecraft.Foo.bar(Foo.java:42)"})json");
  w.server().route("GET", "/v1/admin/reports/get", Reply::json(full.dump()));
  // The crash and one bug share a group, which the third picture shows as one row under the
  // crash's label. The other two have no group and stand alone. The dates follow the fixed clock,
  // so the pictures do not change from day to day.
  w.open({record("c1", "seen", "crash", {{"username", "Alex"}, {"version", "2.1.0"}, {"group", "npe"},
                                          {"groupLabel", "NullPointerException in world load"}}),
          record("b1", "new", "bug", {{"title", "Skin does not show"}, {"group", "npe"}}),
          record("b2", "fixed", "bug", {{"title", "Music too loud"}, {"createdAt", kNow - kDay / 2}}),
          record("b3", "new", "bug", {{"title", "Store crashes"}, {"auto", true}})});
  w.choose("All");
  // Each picture is taken only after the motion has settled; a transition caught halfway would
  // differ from run to run.
  ASSERT_TRUE(w.shell.settle_motion());
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot(), "bug_board_list_x1"));
  // Row 0 under All is the crash report, the first in the reply.
  w.click(w.rows().at(0));
  ASSERT_TRUE(w.shell.settle_motion());
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot(), "bug_board_crash_x1"));
  w.choose("Grouped by cause");
  ASSERT_TRUE(w.shell.settle_motion());
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot(), "bug_board_grouped_x1"));
}

}  // namespace
}  // namespace dori_launcher::screens::news::bug_reports
