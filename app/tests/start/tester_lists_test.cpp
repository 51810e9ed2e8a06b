// The tester window's list pages against a loopback tester service: the
// records as the pages read them, the five requests, the known issues with
// their filters, search and "I have this too", the tester's own reports
// with the reply box, the owner's results with status changes and
// downloads, and the status orderings.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "dori/core/endpoints.hpp"
#include "dori/launcher/screens/advent/json.hpp"
#include "dori/launcher/screens/kit/kit.hpp"
#include "dori/launcher/screens/tester/lists.hpp"
#include "dori/launcher/screens/tester/window.hpp"
#include "dori/testsupport/executables.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/held_replies.hpp"
#include "start/tester_shell.hpp"

namespace dori_launcher::testing {
namespace {

namespace fs = std::filesystem;
namespace lists = screens::tester::lists;
namespace tw = screens::tester::window;
using dori::testsupport::RecordedRequest;
using dori::testsupport::Reply;
using dori_core::Json;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

// Base of the page fixtures below. Its constructor fixes the time zone and opens the tester
// window, so a derived fixture has to route its replies with serve() before it calls show():
// showing a page is what makes it load.
struct ListsShell : TesterShell {
  dori::testsupport::ScopedEnv tz{"TZ", "UTC"};

  ListsShell() {
    // Setting TZ changes just the environment; tzset() makes the C library take it up, and the
    // expected times such as "01.01. 00:00" hold in UTC alone.
    tzset();
    open();
  }
  ~ListsShell() { tzset(); }
  // A second call for the same method and path replaces the earlier reply. The tests rely on that
  // to turn a working endpoint into a failing one halfway through.
  void serve(const std::string& method, const std::string& path, const std::string& body, int status = 200) {
    shell.world.server.route(method, path, Reply::json(body, status));
  }
  // Switches to the page and waits for its load.
  void show(const char* id) {
    tw::show_page(ui(), id);
    // A failed ASSERT leaves show() but not the test that called it, so the checks after it still
    // run and may fail as a consequence.
    ASSERT_TRUE(shell.world.settle());
    ui().layout();
  }
  NodeId box() { return page_box(); }
  // The requests for this path in the order they came. Tests index them with at(), which throws
  // when a request they expect was not made, so a missing request shows up as a failed test.
  std::vector<RecordedRequest> sent(const std::string& path) { return requests_to(path); }
  bool disabled(NodeId n) { return ui().node(n)->disabled; }
  std::vector<std::string> texts_of(NodeId n) { return shell.texts_under(n); }
};

Json parse(const char* text) { return Json::parse(text); }

// ---- Records -------------------------------------------------------------------

TEST(TesterRecords, TheReadingRulesOfEveryRecord) {
  // One value of each JSON kind, so that each reader below meets both the kind it wants and kinds
  // it has to turn down.
  const Json issue = parse(R"({"a":1.9,"b":2.5,"c":"5","d":-3.7,"e":1e300,"f":true,"g":"true","h":1,
                               "i":[1,2],"j":{"x":1},"k":null,"l":42})");
  struct Number {
    const char* key;
    std::int64_t value;
  };
  // Fractions are cut toward zero (1.9 gives 1, -3.7 gives -3), and 1e300, far beyond 64 bits,
  // stops at the largest value. The string "5", the boolean and a missing key all read as 0.
  for (const Number& n : {Number{"a", 1}, Number{"b", 2}, Number{"c", 0}, Number{"d", -3},
                          Number{"e", std::numeric_limits<std::int64_t>::max()}, Number{"missing", 0},
                          Number{"f", 0}}) {
    EXPECT_EQ(lists::number_of(issue, n.key), n.value) << n.key;
  }
  EXPECT_TRUE(lists::flag_of(issue, "f"));
  // A flag is set by the JSON value true alone: the string "true" and the number 1 read as false.
  // The unread mark and the tester mark of a comment depend on this further down.
  for (const char* key : {"g", "h", "missing"}) EXPECT_FALSE(lists::flag_of(issue, key)) << key;
  EXPECT_EQ(lists::array_of(issue, "i").size(), 2u);
  for (const char* key : {"j", "k", "missing"}) EXPECT_TRUE(lists::array_of(issue, key).empty()) << key;
  // Here the record itself is an array rather than an object; asking it for a key gives an empty
  // list instead of an exception.
  EXPECT_TRUE(lists::array_of(parse("[1]"), "i").empty());
  // Texts: a string as it is, other values their JSON, null and missing empty.
  using screens::advent::json_str;
  EXPECT_EQ(json_str(issue, "l"), "42");
  EXPECT_EQ(json_str(issue, "j"), R"({"x":1})");
  EXPECT_EQ(json_str(issue, "k"), "");
  EXPECT_EQ(json_str(parse(R"(["l"])"), "l"), "");

  // A missing state and a null state differ. Without the key, or when the record is no object, the
  // issue counts as "New"; an explicit null gives an empty state, which later shows as a badge
  // without text.
  EXPECT_EQ(lists::state_of(parse("{}")), "New");
  EXPECT_EQ(lists::state_of(parse("[]")), "New");
  EXPECT_EQ(lists::state_of(parse(R"({"state":null})")), "");
  EXPECT_EQ(lists::state_of(parse(R"({"state":"Testing"})")), "Testing");
  struct State {
    const char* state;
    const char* color;
    const char* sentence;
  };
  // States are matched with their exact case, so "in progress" falls to the grey of unknown states
  // and has no sentence. "Won't Fix" has that same grey but is known, which its sentence shows.
  for (const State& s : {State{"New", "#9AA4B2", "Waiting for the team to look at it."},
                         State{"In Progress", "#F2C14E", "Someone is working on it right now."},
                         State{"in progress", "#8A8A95", ""},
                         State{"Won't Fix", "#8A8A95", "Not something we'll change."},
                         State{"Verified", "#4CD07D", "Fixed and checked."}, State{"", "#8A8A95", ""}}) {
    EXPECT_EQ(lists::state_color(s.state), s.color) << s.state;
    EXPECT_EQ(lists::state_explanation(s.state), s.sentence) << s.state;
  }
  struct Slug {
    const char* type;
    const char* slug;
  };
  // The slug becomes part of a style class. Letters go to lower case and each run of other bytes
  // becomes one hyphen, digits included: " UI/UX 2 " gives "-ui-ux-", with the hyphens at the ends
  // kept. The two bytes of the accented letter also make a single hyphen.
  for (const Slug& s : {Slug{"Feature Request", "feature-request"}, Slug{"Crash", "crash"}, Slug{"", ""},
                        Slug{" UI/UX 2 ", "-ui-ux-"}, Slug{"Perf\xC3\xA9rmance", "perf-rmance"}}) {
    EXPECT_EQ(lists::type_slug(s.type), s.slug) << s.type;
  }
}

TEST(TesterRecords, TheShortLocalTimeRoundsDownToTheSecond) {
  const dori::testsupport::ScopedEnv tz("TZ", "UTC");
  tzset();
  EXPECT_EQ(lists::format_time(0), "01.01. 00:00");
  // Milliseconds are divided down to seconds before formatting. -1 ms belongs to second -1, which
  // is 23:59:59 on the last day of the year; cutting toward zero would give second 0 and the wrong
  // day.
  EXPECT_EQ(lists::format_time(-1), "31.12. 23:59") << "floor division before the epoch";
  EXPECT_EQ(lists::format_time(1'767'225'599'999), "31.12. 23:59");
  // 13 hours, 5 minutes and 59.999 seconds after midnight still shows 13:05: seconds are dropped,
  // not rounded into the next minute.
  EXPECT_EQ(lists::format_time(1'767'225'600'000 + 13 * 3'600'000 + 5 * 60'000 + 59'999), "01.01. 13:05");
  tzset();
}

// ---- Requests ------------------------------------------------------------------

TEST(TesterRequests, EachRequestSendsItsPathQueryAndBodyAndLogsItsOutcome) {
  ListsShell t;
  const lists::ClientPtr client = lists::client_of_app();
  struct ListCase {
    const char* reply;
    std::size_t size;
  };
  // A reply without "issues", or with an object where the array belongs, is an empty list and not
  // an error. An error is kept for requests that fail, so the page can tell "nothing there" from
  // "couldn't load".
  for (const ListCase& c : {ListCase{R"({"issues":[{"id":"a"},{"id":"b"}]})", 2}, ListCase{"{}", 0},
                            ListCase{R"({"issues":{"id":"a"}})", 0}}) {
    t.serve("GET", "/v1/tester/issues", c.reply);
    const lists::Listed got = lists::fetch_issues(client);
    EXPECT_FALSE(got.error) << c.reply;
    EXPECT_EQ(got.items.size(), c.size) << c.reply;
  }
  t.serve("GET", "/v1/tester/my-reports", R"({"reports":"none"})");
  EXPECT_TRUE(lists::fetch_my_reports(client).items.empty());
  // The reports are asked for with read=1, while the issues need just the session token in the
  // header, checked on the next line.
  EXPECT_EQ(t.sent("/v1/tester/my-reports").at(0).query, "read=1");
  EXPECT_EQ(t.sent("/v1/tester/issues").at(0).header("Authorization"), "Bearer session-1");

  t.serve("POST", "/v1/tester/issue/metoo", "{}");
  EXPECT_TRUE(lists::send_me_too(client, "a b&c", "1.6.3"));
  // The query is form-encoded: a space becomes "+" and "&" becomes "%26". Unencoded, the "&" would
  // end the id early and start another parameter.
  EXPECT_EQ(t.sent("/v1/tester/issue/metoo").at(0).query, "id=a+b%26c&version=1.6.3");
  t.serve("POST", "/v1/tester/issue/metoo", R"({"error":"no"})", 500);
  EXPECT_FALSE(lists::send_me_too(client, "quiet", "1.6.3"));

  t.serve("POST", "/v1/tester/report/reply", "not json");
  // The result is the reason for a failure, so nullopt means sent. The reply's body is no JSON
  // here and the send still counts as done: the status of 200 decides.
  EXPECT_EQ(lists::send_reply(client, "r1", "It \"still\" happens"), std::nullopt);
  const RecordedRequest reply = t.sent("/v1/tester/report/reply").at(0);
  EXPECT_EQ(reply.method, "POST");
  // The comparison is on the exact text, so it also fixes the order of the keys and the escaping
  // of the inner quotes.
  EXPECT_EQ(reply.body, R"({"id":"r1","text":"It \"still\" happens"})");
  EXPECT_EQ(reply.header("Content-Type"), "application/json");

  t.serve("POST", "/v1/tester/report/status", "{}");
  EXPECT_TRUE(lists::set_report_status(client, "r 1", "wontfix"));
  EXPECT_EQ(t.sent("/v1/tester/report/status").at(0).query, "id=r+1&status=wontfix");
  // On a refusal the caller gets just false; the reason from the body's "error" goes to the log,
  // where the loop below looks for it.
  t.serve("POST", "/v1/tester/report/status", R"({"error":"Owners only"})", 403);
  EXPECT_FALSE(lists::set_report_status(client, "r2", "fixed"));

  const std::string log = t.log_text();
  for (const char* line : {"[INFO] [tester] me too on a b&c", "[INFO] [tester] replied on report r1",
                           "[INFO] [tester] report r 1 -> wontfix", "[WARN] [tester] status change failed: Owners only"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  }
  // The send with the id "quiet" was answered with 500, so the line that reports a noted issue
  // must not name it.
  EXPECT_EQ(log.find("me too on quiet"), std::string::npos);

  // Signed out: no request leaves, the pages read why.
  t.shell.app->net()->core->token->set(std::nullopt);
  // The token was cleared after the client was made, and the client still refuses: it goes by the
  // current session. Counting the server's requests before and after shows that the refusal comes
  // from the launcher and not from the server.
  const std::size_t before = t.shell.world.server.requests().size();
  EXPECT_EQ(lists::fetch_issues(client).error, "Sign in to the Dori Network first");
  EXPECT_EQ(lists::send_reply(client, "r1", "x"), "Sign in to the Dori Network first");
  EXPECT_EQ(t.shell.world.server.requests().size(), before);
}

// ---- Known issues ----------------------------------------------------------------

constexpr const char* kIssues = R"({"issues":[
  {"id":"D-1","type":"Bug","state":"New","summary":"Sky flickers at dusk"},
  {"id":"D-2","type":"bug","state":"Testing","summary":"Chat box loses focus"},
  {"id":"D-3","state":"Confirmed","summary":"Game crash on join","area":"Servers"},
  {"id":"D-4","type":"Crash","state":"In Progress","summary":"Out of memory"},
  {"id":"D-5","type":"crash","state":"In progress","summary":"Skin goes blank"},
  {"id":"D-6","type":"Suggestion","summary":"Dark map colours"},
  {"id":"D-7","type":"Feature Request","state":"Fixed","summary":"Queue for servers","occurrences":2.5}]})";

// The known issues page, loaded with the given reply. The accessors go by position in the page's
// box: heading, open count, search field, filter row, list. Adding or moving a child of the box
// means changing the numbers here.
struct KnownPage : ListsShell {
  explicit KnownPage(const std::string& reply = kIssues) {
    serve("GET", "/v1/tester/issues", reply);
    show("known");
  }
  NodeId search() { return ui().children(box()).at(2); }
  NodeId filter(const std::string& name) { return in_page(name); }
  NodeId list() { return ui().children(box()).at(4); }
  // Every row, once the frames that build them have run.
  std::vector<NodeId> rows() {
    // Rows are built over several frames, so the list is complete only once the world has settled.
    // This is EXPECT and not ASSERT because ASSERT returns without a value, which a function with
    // a result can't do.
    EXPECT_TRUE(shell.world.settle());
    return ui().children(list());
  }
  // The ids of the rows shown.
  std::vector<std::string> ids() {
    std::vector<std::string> out;
    for (const NodeId row : rows()) {
      // The line "Nothing matches." sits in the list as well but has no children, so it is skipped
      // rather than read as an issue.
      if (ui().children(row).empty()) continue;
      // From the row, the first child holds the text side, its first child the top line, and that
      // line's first child the id.
      out.push_back(ui().text(ui().children(ui().children(ui().children(row).at(0)).at(0)).at(0)));
    }
    return out;
  }
  // The count is the last child of the filter row, after the filter buttons.
  std::string count() { return ui().text(ui().children(ui().children(box()).at(3)).back()); }
  NodeId button_of(std::size_t row) { return ui().children(rows().at(row)).at(1); }
};

TEST(TesterKnownIssues, TheFiltersAndTheSearchNarrowTheList) {
  KnownPage p;
  EXPECT_EQ(p.ui().text(p.ui().children(p.box()).at(1)), "7 open");
  EXPECT_EQ(p.ui().node(p.search())->type_name, "TextField");
  EXPECT_TRUE(p.ui().has_class(p.search(), "tw-search"));
  EXPECT_EQ(p.count(), "7 shown");
  struct Case {
    const char* filter;
    const char* search;
    std::vector<std::string> ids;
  };
  // Type and state decide the filters by exact text. The lower-case "crash" of D-5 and the missing
  // type of D-3 land under Bugs, and Crashes finds just D-4. "In progress" takes Testing,
  // Confirmed and "In Progress", but not the "In progress" of D-5. The search ignores case and
  // outer blanks and looks at id, summary and area.
  const std::vector<Case> cases = {
      {"All", "", {"D-1", "D-2", "D-3", "D-4", "D-5", "D-6", "D-7"}},
      {"Bugs", "", {"D-1", "D-2", "D-3", "D-5"}},
      {"Crashes", "", {"D-4"}},
      {"Suggestions", "", {"D-6", "D-7"}},
      {"In progress", "", {"D-2", "D-3", "D-4"}},
      {"All", "CRASH", {"D-3"}},      // in a summary, never in the type
      {"All", "  servers ", {"D-3", "D-7"}},  // the area and the summary
      {"All", "d-6", {"D-6"}},
      {"All", "   ", {"D-1", "D-2", "D-3", "D-4", "D-5", "D-6", "D-7"}},
      {"Crashes", "memory", {"D-4"}},
  };
  for (const Case& c : cases) {
    // Filter and search stay set from one case to the next and work together, so each case sets
    // both, also when its search is empty.
    p.ui().set_text(p.search(), c.search);
    p.ui().fire_action(p.filter(c.filter));
    EXPECT_EQ(p.ids(), c.ids) << c.filter << " / " << c.search;
    EXPECT_EQ(p.count(), std::to_string(c.ids.size()) + " shown");
    // Collects the lit filters to show that pressing one puts out the one before. The count label
    // is in the same row and never carries the class.
    std::vector<std::string> on;
    for (const NodeId b : p.ui().children(p.ui().children(p.box()).at(3))) {
      if (p.ui().has_class(b, "tw-filter-on")) on.push_back(p.ui().text(b));
    }
    EXPECT_EQ(on, std::vector<std::string>{c.filter});
  }
  p.ui().set_text(p.search(), "nothing like it");
  // The count is read without waiting: it is right as soon as the text changes, while the rows may
  // still be on their way.
  EXPECT_EQ(p.count(), "0 shown");
  EXPECT_EQ(p.texts_of(p.list()), std::vector<std::string>{"Nothing matches."});
}

TEST(TesterKnownIssues, ARowShowsItsChipsAndAnEmptyListSaysSo) {
  {
    // The inner scope closes this shell before the next one opens.
    KnownPage empty(R"({"issues":[]})");
    EXPECT_EQ(empty.page_texts(), (std::vector<std::string>{"Known issues", "0 open", "All", "Bugs", "Crashes",
                                                            "Suggestions", "In progress", "0 shown",
                                                            "Nothing matches."}));
  }
  KnownPage p;
  struct Case {
    const char* issue;
    std::vector<std::string> texts;
    std::string type_class;
  };
  // Occurrences are cut to whole numbers and shown from two up: 2.5 gives "2x", while 1.9 (read as
  // 1) and the string "5" (read as 0) give no chip. A missing type leaves a chip without text but
  // with the bare class "tw-type-". Upper case follows Unicode, so the sharp s becomes "SS", while
  // the slug turns it into a hyphen.
  const std::vector<Case> cases = {
      {R"({"id":"D-7","type":"Feature Request","state":"Fixed","summary":"Queue","occurrences":2.5,"area":"UI"})",
       {"D-7", "Queue", "FEATURE REQUEST", "FIXED", "UI", "2x", "I have this too"},
       "tw-type-feature-request"},
      {R"({"id":"D-8","summary":"Once","occurrences":1.9})", {"D-8", "Once", "NEW", "I have this too"}, "tw-type-"},
      {R"({"id":"D-9","type":"straße","summary":"Text","occurrences":"5"})",
       {"D-9", "Text", "STRASSE", "NEW", "I have this too"},
       "tw-type-stra-e"},
  };
  for (const Case& c : cases) {
    // Built by itself, outside the page and with its own empty record of sends, so the button
    // starts fresh. The row has no parent that would remove it, which is why the loop destroys it
    // at the end.
    const NodeId row = lists::known_row(p.ui(), parse(c.issue), std::make_shared<lists::MeToos>());
    EXPECT_EQ(p.texts_of(row), c.texts) << c.issue;
    const NodeId chips = p.ui().children(p.ui().children(row).at(0)).at(1);
    EXPECT_TRUE(p.ui().has_class(p.ui().children(chips).at(0), c.type_class)) << c.issue;
    EXPECT_TRUE(p.ui().has_class(row, "tw-known"));
    p.ui().destroy(row);
  }
  // The state chip of the second row, D-2, which is Testing: row, text side, chip line, second
  // chip. The background is the text colour with 22 appended as its alpha, about 13 percent.
  const NodeId state = p.ui().children(p.ui().children(p.ui().children(p.rows().at(1)).at(0)).at(1)).at(1);
  EXPECT_EQ(*p.ui().node(state)->inline_style, "-fx-text-fill: #B38CFF; -fx-background-color: #B38CFF22;");
}

// A reply of issues "K-0" to "K-<n - 1>" with their ids alone.
std::string numbered_issues(int n) {
  std::string reply = R"({"issues":[)";
  for (int i = 0; i < n; ++i) reply += (i ? "," : "") + std::string(R"({"id":"K-)") + std::to_string(i) + "\"}";
  return reply + "]}";
}

TEST(TesterKnownIssues, AtMost300RowsAreBuiltAndTheCountCoversEveryMatch) {
  KnownPage p(numbered_issues(450));
  EXPECT_EQ(p.ui().text(p.ui().children(p.box()).at(1)), "450 open");
  EXPECT_EQ(p.count(), "450 shown");
  // Both counts above say 450, so the limit holds for the rows that are built and not for the
  // matches that are counted.
  EXPECT_EQ(p.rows().size(), 300u);
}

// A keystroke matching 450 issues builds the rows its frame shows, the rest
// of the 300 over the next frames; a keystroke while they are still coming
// leaves only its own rows.
TEST(TesterKnownIssues, AKeystrokeBuildsTheRowsItsFrameShowsAndTheRestLater) {
  KnownPage p(numbered_issues(450));
  p.ui().set_text(p.search(), "k-");
  p.ui().layout();
  // Read straight from the list and not through rows(), which waits for all rows and would hide
  // how many the first frame built.
  const std::size_t first = p.ui().children(p.list()).size();
  EXPECT_GE(first, 1u);
  EXPECT_LT(first, 60u) << "the rows the window shows (or the frame's budget holds), not 300";
  EXPECT_EQ(p.count(), "450 shown");
  EXPECT_EQ(p.rows().size(), 300u);

  // "k-1" matches 111 issues, and one layout is meant to leave some of them unbuilt when the next
  // text arrives. If those old rows still came in, the list would hold more than 61 or show ids
  // that don't start with "K-4".
  p.ui().set_text(p.search(), "k-1");
  p.ui().layout();
  p.ui().set_text(p.search(), "k-4");
  const std::vector<std::string> ids = p.ids();
  EXPECT_EQ(ids.size(), 61u);  // K-4, K-40 to K-49, K-400 to K-449
  EXPECT_TRUE(std::all_of(ids.begin(), ids.end(), [](const std::string& id) { return id.starts_with("K-4"); }));
}

TEST(TesterKnownIssues, IHaveThisTooSendsOnceAndOnlyItsOwnRowHearsTheAnswer) {
  KnownPage p;
  // The route's handler runs on the server's side and shares this object, hence the shared pointer
  // captured by value. The answer is held back until release(), which gives the test time to look
  // at the button while the send is under way.
  auto held = std::make_shared<HeldReplies>();
  held->body = "{}";
  p.shell.world.server.route("POST", "/v1/tester/issue/metoo",
                             [held](const RecordedRequest&) { return held->answer(); });
  const NodeId button = p.button_of(0);
  p.ui().fire_action(button);
  // The button changes at once, before an answer exists, and is disabled in the same step, so that
  // a second press has no effect.
  EXPECT_EQ(p.ui().text(button), "Sending...");
  EXPECT_TRUE(p.disabled(button));
  p.ui().fire_action(button);  // disabled: no second request
  held->release();
  ASSERT_TRUE(p.shell.world.settle());
  EXPECT_EQ(p.ui().text(button), "Thanks - noted");
  EXPECT_TRUE(p.disabled(button));
  EXPECT_EQ(held->count(), 1);
  // The version sent is the launcher's own; the issue's record has no part in it.
  EXPECT_EQ(p.sent("/v1/tester/issue/metoo").at(0).query,
            "id=D-1&version=" + p.shell.app->env().launcher_version);

  // A failure lets the tester try again.
  p.serve("POST", "/v1/tester/issue/metoo", "{}", 500);
  // A failed send tells its outcome on the button itself and enables it again, unlike a noted one,
  // which stays disabled for good.
  const NodeId second = p.button_of(1);
  p.ui().fire_action(second);
  ASSERT_TRUE(p.shell.world.settle());
  EXPECT_EQ(p.ui().text(second), "Couldn't send");
  EXPECT_FALSE(p.disabled(second));

  // Rows built again (a keystroke, a filter) while a send is on its way and
  // after it is noted show it as it stands: never a fresh button that
  // counts the issue twice. The answer lands on the row shown then.
  auto late = std::make_shared<HeldReplies>();
  late->body = "{}";
  p.shell.world.server.route("POST", "/v1/tester/issue/metoo",
                             [late](const RecordedRequest&) { return late->answer(); });
  p.ui().fire_action(p.button_of(2));
  // Waits until the server holds the request, so the rebuilds below happen during the send.
  // Settling here would not end, since the answer is not released yet.
  ASSERT_TRUE(StartWorld::wait_for([&] { return late->count() == 1; }));
  struct AsShown {
    const char* text;
    bool disabled;
  };
  // Every row built, the send still on its way (a settle would wait for it).
  const auto expect_rows = [&](const std::vector<AsShown>& rows, const char* when) {
    // The rows are compared by position, so the ones still queued have to be built first. The
    // frames are run until none is waiting.
    ASSERT_TRUE(p.shell.world.pulse_until([&] { return screens::kit::rows_waiting(p.ui()) == 0; }));
    const std::vector<NodeId> built = p.ui().children(p.list());
    ASSERT_EQ(built.size(), rows.size()) << when;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const NodeId row_button = p.ui().children(built[i]).at(1);
      EXPECT_EQ(p.ui().text(row_button), rows[i].text) << when << " row " << i;
      EXPECT_EQ(p.disabled(row_button), rows[i].disabled) << when << " row " << i;
    }
  };
  const AsShown fresh{"I have this too", false};
  const AsShown noted{"Thanks - noted", true};
  // Each id contains a "d", so this rebuilds the rows without dropping one. D-2 shows as fresh: a
  // failed send is not remembered across a rebuild, while a noted one (D-1) and a running one
  // (D-3) are.
  p.ui().set_text(p.search(), "d");
  expect_rows({noted, fresh, {"Sending...", true}, fresh, fresh, fresh, fresh}, "typed while sending");
  p.ui().fire_action(p.filter("Bugs"));
  p.ui().fire_action(p.filter("All"));
  expect_rows({noted, fresh, {"Sending...", true}, fresh, fresh, fresh, fresh}, "filtered while sending");
  // Presses the rebuilt buttons of the noted and the running issue. Both are disabled, and the
  // counts at the end show that neither press sent anything.
  for (const std::size_t row : {0u, 2u}) p.ui().fire_action(p.ui().children(p.ui().children(p.list()).at(row)).at(1));
  late->release();
  ASSERT_TRUE(p.shell.world.settle());
  expect_rows({noted, fresh, noted, fresh, fresh, fresh, fresh}, "landed");
  // Rebuilds once more after the answer has come, so the noted state must come from the page's
  // memory and not from the button that was pressed.
  p.ui().set_text(p.search(), "");
  p.ui().fire_action(p.filter("Bugs"));
  p.ui().fire_action(p.filter("All"));
  expect_rows({noted, fresh, noted, fresh, fresh, fresh, fresh}, "filtered after");
  EXPECT_EQ(held->count(), 1);
  EXPECT_EQ(late->count(), 1);
  EXPECT_EQ(p.sent("/v1/tester/issue/metoo").size(), 3u);  // D-1, the failed D-2, D-3
}

TEST(TesterKnownIssues, APageThatFailsToLoadSaysWhy) {
  ListsShell t;
  t.serve("GET", "/v1/tester/issues", R"({"error":"Testers only"})", 403);
  t.show("known");
  // The reason comes from the reply's "error". The page holds just its heading and that line:
  // search, filters and list are left out.
  EXPECT_EQ(t.page_texts(), (std::vector<std::string>{"Known issues", "Couldn't load: Testers only"}));
  // With an empty body there is no reason to quote, so the text falls back to the status number.
  t.shell.world.server.route("GET", "/v1/tester/issues", Reply::text("", 502));
  t.show("known");
  EXPECT_EQ(t.page_texts(), (std::vector<std::string>{"Known issues", "Couldn't load: Server error 502"}));
}

TEST(TesterKnownIssues, TheKnownIssuesPage) {
  KnownPage p(R"({"issues":[
    {"id":"D-12","type":"Crash","state":"In Progress","summary":"The game closes when a world loads with shaders on","area":"Shaders","occurrences":4},
    {"id":"D-31","type":"Suggestion","state":"Confirmed","summary":"Remember the last server in the Play button"},
    {"id":"D-40","type":"Performance","state":"New","summary":"Frame drops in the lobby","area":"Lobby"}]})");
  p.ui().layout();
  // With the clock held at zero, neither the description nor the picture depends on the moment the
  // test runs. It is set free again once both are compared.
  p.ui().set_fixed_clock(0);
  expect_description(describe_subtree(p.ui(), p.root()), "tester_known_issues");
  EXPECT_TRUE(dori_ui::testing::matches_golden(dori_ui::testing::paint_surface(p.ui(), p.window())->snapshot(),
                                               "tester_known_issues_x1"));
  p.ui().set_fixed_clock(std::nullopt);
}

// Typing in the search with 2,000 issues (300 rows built per keystroke)
// against 100: each keystroke renders and lays out the page, then the
// window is painted whole. The figures go to the test's output; the check
// is that every keystroke built what it should.
TEST(TesterKnownIssues, KeystrokeTimesWith2000IssuesAgainst100) {
  // Each issue has a "w" in its area and its summary, so typing "w" and clearing it both match all
  // of them. Every stroke is then a real change that rebuilds as many rows as the page allows.
  const auto reply = [](int n) {
    std::string out = R"({"issues":[)";
    for (int i = 0; i < n; ++i) {
      out += (i ? "," : "") + std::string(R"({"id":"D-)") + std::to_string(i) +
             R"(","type":"Crash","state":"Testing","area":"Worlds","occurrences":3,"summary":"The game stops when world )" +
             std::to_string(i) + " loads\"}";
    }
    return out + "]}";
  };
  struct Figures {
    double render = 0, render_worst = 0, paint = 0;
  };
  Figures figures[2];
  const int counts[2] = {100, 2000};
  constexpr int kStrokes = 8;
  const auto since = [](std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  };
  for (int k = 0; k < 2; ++k) {
    KnownPage p(reply(counts[k]));
    for (int i = 0; i < kStrokes; ++i) {
      // The first time covers the change of text and the layout, the second the painting alone.
      // Rows that come in later frames are in neither.
      auto t0 = std::chrono::steady_clock::now();
      p.ui().set_text(p.search(), i % 2 ? "" : "w");
      p.ui().layout();
      const double render = since(t0);
      t0 = std::chrono::steady_clock::now();
      const auto surface = dori_ui::testing::paint_surface(p.ui(), p.window());
      figures[k].paint += since(t0) / kStrokes;
      figures[k].render += render / kStrokes;
      figures[k].render_worst = std::max(figures[k].render_worst, render);
    }
    // Checked after the timing, because rows() waits for the remaining rows. With 100 issues the
    // limit doesn't apply and 100 rows are expected; with 2,000 it is kKnownRows.
    EXPECT_EQ(p.rows().size(), std::min<std::size_t>(counts[k], lists::kKnownRows));
  }
  std::printf("[ figures ] known issues keystroke (render + layout): 100 issues %.1f ms (worst %.1f), 2000 issues "
              "%.1f ms (worst %.1f), %.2fx; a whole-window paint after it %.1f ms and %.1f ms\n",
              figures[0].render, figures[0].render_worst, figures[1].render, figures[1].render_worst,
              figures[1].render / figures[0].render, figures[0].paint, figures[1].paint);
}

// ---- My reports ------------------------------------------------------------------

struct MinePage : ListsShell {
  explicit MinePage(const std::string& reply) {
    serve("GET", "/v1/tester/my-reports", reply);
    show("mine");
  }
  // The first child is the heading line with its Refresh button; what follows is one card per
  // report.
  std::vector<NodeId> cards() {
    std::vector<NodeId> all = ui().children(box());
    all.erase(all.begin());
    return all;
  }
  // The reply field, button and status line of a card.
  NodeId field(std::size_t card) { return ui().children(reply_row(card)).at(0); }
  NodeId button(std::size_t card) { return ui().children(reply_row(card)).at(1); }
  NodeId status(std::size_t card) { return next_to(reply_row(card), 1); }
  // Counted from the end, because the badge and the comments make the upper part of a card vary:
  // the reply row is followed by the status line and the attachment line. A card with fewer than
  // three children would make the index wrap, and at() would throw.
  NodeId reply_row(std::size_t card) {
    const auto children = ui().children(cards().at(card));
    return children.at(children.size() - 3);
  }
  // The node has to have a parent and that many siblings after it; nothing is checked here.
  NodeId next_to(NodeId n, std::size_t by) {
    const auto siblings = ui().children(*ui().node(n)->parent);
    const auto at = std::find(siblings.begin(), siblings.end(), n);
    return *(at + static_cast<std::ptrdiff_t>(by));
  }
};

// The first report has a blank title and no state, and a comment whose "tester" is a string, so it
// appears under its author's name. The second has "unread" as a string, the third as a number, and
// both count as read. The third also has a null state and no time, which reads as 0.
constexpr const char* kMine = R"({"reports":[
  {"id":"r1","title":"  ","issue":"DORI-12","version":"1.6.2","at":0,"unread":true,"files":["a.png"],
   "comments":[{"tester":true,"at":60000,"text":"It happens every time"},
               {"tester":"true","author":"Mira","at":120000,"text":"Which world?"}]},
  {"id":"r2","title":" Two  words ","state":"Needs Info","unread":"true","at":86400000},
  {"id":"r3","state":null,"unread":1,"files":[]}]})";

TEST(TesterMyReports, EachCardShowsItsStateTheThreadAndTheAttachments) {
  {
    MinePage none(R"({"reports":[]})");
    EXPECT_EQ(none.page_texts(), (std::vector<std::string>{"My reports", "Refresh", "Nothing reported yet"}));
  }
  MinePage p(kMine);
  const std::vector<NodeId> cards = p.cards();
  ASSERT_EQ(cards.size(), 3u);
  // A title of blanks becomes "(no title)", while " Two  words " of the next card is shown
  // unchanged. The comments' times are 60,000 and 120,000 ms, so one and two minutes past
  // midnight.
  EXPECT_EQ(p.texts_of(cards[0]),
            (std::vector<std::string>{"NEW", "DORI-12", "01.01. 00:00  ·  build 1.6.2", "NEW ANSWER", "(no title)",
                                      "Waiting for the team to look at it.", "You  ·  01.01. 00:01",
                                      "It happens every time", "Mira  ·  01.01. 00:02", "Which world?", "Reply",
                                      "1 file attached (screenshots, videos, logs)"}));
  EXPECT_EQ(p.ui().text(p.ui().children(cards[0]).at(1)), "NEW ANSWER") << "right under the top row";
  const NodeId badge = p.ui().children(p.ui().children(cards[0]).at(0)).at(0);
  EXPECT_NE(p.ui().node(badge)->inline_style->find("-fx-text-fill: #9AA4B2;"), std::string::npos);
  EXPECT_NE(p.ui().node(badge)->inline_style->find("-fx-background-color: #9AA4B222;"), std::string::npos);
  // 86,400,000 ms is exactly one day, hence 02.01. A missing version leaves the word "build" with
  // nothing after it, and missing files are counted as 0.
  EXPECT_EQ(p.texts_of(cards[1]),
            (std::vector<std::string>{"NEEDS INFO", "02.01. 00:00  ·  build ", " Two  words ",
                                      "The team needs more from you - see the comments and reply below.", "Reply",
                                      "0 files attached (screenshots, videos, logs)"}));
  // The prompt follows the state: a report that needs information asks for an answer, the others
  // invite the tester to add something.
  EXPECT_EQ(*p.ui().node(p.field(1))->kind.get<dori_ui::node::TextInputData>()->prompt, std::string("Answer the team..."));
  EXPECT_EQ(*p.ui().node(p.field(0))->kind.get<dori_ui::node::TextInputData>()->prompt,
            std::string("Add something (more details, it happened again...)"));
  // A null state: no badge text, no sentence, grey.
  EXPECT_EQ(p.texts_of(cards[2]), (std::vector<std::string>{"01.01. 00:00  ·  build ", "(no title)", "Reply",
                                                            "0 files attached (screenshots, videos, logs)"}));
  const NodeId grey = p.ui().children(p.ui().children(cards[2]).at(0)).at(0);
  EXPECT_NE(p.ui().node(grey)->inline_style->find("#8A8A95"), std::string::npos);
}

TEST(TesterMyReports, AReplyIsSentOnceAndASentOneReloadsThePage) {
  MinePage p(kMine);
  // Blanks only: nothing is sent, nothing shown.
  p.ui().set_text(p.field(0), "   ");
  // The text is trimmed before it is checked, so blanks count as empty and the press ends without
  // a request or a message.
  p.ui().fire_action(p.button(0));
  EXPECT_EQ(p.ui().text(p.status(0)), "");
  EXPECT_TRUE(p.sent("/v1/tester/report/reply").empty());

  // Signed out: the text stays for another try.
  p.shell.app->net()->core->token->set(std::nullopt);
  p.ui().set_text(p.field(0), " Still broken ");
  // Enter in the field takes the same way as the button. The failure is shown under the field, the
  // text is kept with its blanks, and the button works again.
  p.ui().fire_action(p.field(0));
  ASSERT_TRUE(p.shell.world.settle());
  EXPECT_EQ(p.ui().text(p.status(0)), "Couldn't send: Sign in to the Dori Network first");
  EXPECT_EQ(p.ui().text(p.field(0)), " Still broken ");
  EXPECT_FALSE(p.disabled(p.button(0)));

  // With the session back, the text left in the field is sent as it is; nothing is typed again.
  p.shell.app->net()->core->token->set("session-1");
  auto held = std::make_shared<HeldReplies>();
  held->body = "{}";
  p.shell.world.server.route("POST", "/v1/tester/report/reply",
                             [held](const RecordedRequest&) { return held->answer(); });
  p.ui().fire_action(p.button(0));
  EXPECT_EQ(p.ui().text(p.status(0)), "Sending...");
  EXPECT_TRUE(p.disabled(p.button(0)));
  p.ui().fire_action(p.field(0));  // Enter while it is on its way
  // Routed before the answer is released, because a sent reply reloads the page at once. Set
  // afterwards, it might come too late and the old reports would be shown.
  p.serve("GET", "/v1/tester/my-reports", R"({"reports":[{"id":"r1","title":"Answered","state":"Fixed"}]})");
  held->release();
  ASSERT_TRUE(p.shell.world.settle());
  EXPECT_EQ(held->count(), 1);
  // What is sent is the trimmed text, although the field held " Still broken " with its blanks.
  EXPECT_EQ(p.sent("/v1/tester/report/reply").at(0).body, R"({"id":"r1","text":"Still broken"})");
  // One load from opening the page and one from the sent reply. The failed try while signed out
  // caused none.
  EXPECT_EQ(p.sent("/v1/tester/my-reports").size(), 2u);
  ASSERT_EQ(p.cards().size(), 1u);
  EXPECT_EQ(p.texts_of(p.cards()[0]).at(2), "Answered");
  EXPECT_EQ(p.ui().text(p.field(0)), "");

  p.ui().fire_action(p.in_page("Refresh"));
  ASSERT_TRUE(p.shell.world.settle());
  EXPECT_EQ(p.sent("/v1/tester/my-reports").size(), 3u);

  // A refresh that fails replaces the cards with the reason, and the Refresh button goes with
  // them.
  p.serve("GET", "/v1/tester/my-reports", "{}", 500);
  p.ui().fire_action(p.in_page("Refresh"));
  ASSERT_TRUE(p.shell.world.settle());
  EXPECT_EQ(p.page_texts(), (std::vector<std::string>{"My reports", "Couldn't load: Server error 500"}));
}

TEST(TesterMyReports, TheMyReportsCard) {
  MinePage p(R"({"reports":[{"id":"r1","title":"Sky flickers at dusk","issue":"DORI-12","state":"Needs Info",
    "version":"1.6.2","at":1767225600000,"unread":true,"files":["dusk.png","latest.log"],
    "comments":[{"author":"Mira","at":1767229200000,"text":"Which shader pack was on?"},
                {"tester":true,"at":1767232800000,"text":"Complementary, on Ultra."}]}]})");
  p.ui().layout();
  p.ui().set_fixed_clock(0);
  expect_description(describe_subtree(p.ui(), p.root()), "tester_my_reports");
  EXPECT_TRUE(dori_ui::testing::matches_golden(dori_ui::testing::paint_surface(p.ui(), p.window())->snapshot(),
                                               "tester_my_reports_x1"));
  p.ui().set_fixed_clock(std::nullopt);
}

// ---- Results ---------------------------------------------------------------------

constexpr const char* kOverview = R"({"testers":[
  {"name":"Ana","builds":{"1.6.3":{"launches":3.9,"minutes":2.5,
     "feedback":{"a":{"state":"works"},"b":{"state":"works"},"c":{"state":"broken"}}}}},
  {"name":"Bo","builds":{"1.6.2":{"minutes":2.49,"feedback":[{"state":"works"}]},
                         "1.6.3":{"feedback":{"a":{"state":null},"b":{"state":3},"c":"works","d":{"state":"Works"}}}}},
  {"name":"Cy","builds":[1]}]})";

// The first report has no type and no status, a blank text, a file entry that is a number and a
// numeric tracker id. The second has a null tracker id. The third has a null type and a status
// that none of the buttons stands for.
constexpr const char* kReports = R"({"reports":[
  {"id":"r1","title":"Crash on join","name":"Ana","version":"1.6.3","at":0,"files":["shot.png",7],"youtrack":42,
   "text":"   "},
  {"id":"r2","type":"suggestion","item":"Menu","status":"fixed","title":"Idea","youtrack":null,"text":" More "},
  {"id":"r3","type":null,"status":"later","title":"Odd"}]})";

struct ResultsPage : ListsShell {
  dori::testsupport::TempDir bin;
  dori::testsupport::ScopedEnv path{"PATH", bin.path().string() + ":/usr/bin:/bin"};
  dori_core::endpoints::Endpoints before = dori_core::endpoints::current();

  explicit ResultsPage(const std::string& host = "tracker.example") {
    // The script adds its first argument as a line to the file "opened", which opened() reads
    // back. Its folder comes first in PATH, so it is found before an installed xdg-open.
    dori::testsupport::write_script(bin.path(), "xdg-open",
                                    "printf '%s\\n' \"$1\" >> '" + (bin.path() / "opened").string() + "'");
    dori_core::endpoints::Endpoints e = before;
    e.issue_tracker = host;
    // Installed before the page is shown, since the host decides whether a card gets its tracker
    // button. The endpoints are shared by the whole process, so the destructor puts the former
    // ones back for the tests that follow.
    dori_core::endpoints::install(e);
    serve("GET", "/v1/tester/reports", kReports);
    serve("GET", "/v1/tester/overview", kOverview);
    show("results");
  }
  ~ResultsPage() { dori_core::endpoints::install(before); }
  std::vector<NodeId> cards() {
    std::vector<NodeId> all = ui().children(box());
    // Skips the heading and the block of tester lines; the rest are the report cards.
    return {all.begin() + 2, all.end()};
  }
  std::vector<std::string> opened() {
    const fs::path file = bin.path() / "opened";
    // The file appears with the first call of the script, so no file means nothing was opened yet.
    return fs::exists(file) ? dori::testsupport::recorded_args(file) : std::vector<std::string>{};
  }
  NodeId status_row(std::size_t card) { return ui().children(cards().at(card)).back(); }
  std::vector<std::string> primary(std::size_t card) {
    std::vector<std::string> out;
    // Writes each button as its text, with a star when it is highlighted, so one comparison covers
    // the order, the texts and the current status.
    for (const NodeId b : ui().children(status_row(card))) {
      out.push_back(ui().text(b) + (ui().has_class(b, "primary-button") ? "*" : ""));
    }
    return out;
  }
};

TEST(TesterResults, TheTesterLinesAndOneCardPerReport) {
  ResultsPage p;
  // Starts are cut (3.9 gives 3) but minutes are rounded (2.5 gives 3, 2.49 gives 2). Feedback
  // that is no object counts nothing. Inside one, each entry whose state is not exactly "works" or
  // "broken" is skipped, such as null, 3, a bare string or "Works": four for Bo. Builds given as
  // an array leave just the name.
  EXPECT_EQ(p.texts_of(p.ui().children(p.box()).at(1)),
            (std::vector<std::string>{"Testers", "Ana   ·   1.6.3: 3 starts, 3 min, 2 ✓ 1 ✗ 0 skipped",
                                      "Bo   ·   1.6.2: 0 starts, 2 min, 0 ✓ 0 ✗ 0 skipped   ·   1.6.3: 0 starts, "
                                      "0 min, 0 ✓ 0 ✗ 4 skipped",
                                      "Cy"}));
  const std::vector<NodeId> cards = p.cards();
  ASSERT_EQ(cards.size(), 3u);
  struct Card {
    std::vector<std::string> texts;
    const char* color;
    std::vector<std::string> buttons;
  };
  // Without a type a report is a bug; a null type has no header text but keeps the bug's colour. A
  // missing status is open, and an unknown one is shown as it is with no button highlighted. Blank
  // text is left out, but a text with content keeps its outer blanks.
  const std::vector<Card> expected = {
      {{"BUG", "Crash on join", "Ana  ·  1.6.3  ·  01.01. 00:00  ·  open", "shot.png", "Open", "Fixed", "Won't fix",
        "Open 42 in YouTrack"},
       "#FF6B73",
       {"Open*", "Fixed", "Won't fix", "Open 42 in YouTrack"}},
      {{"SUGGESTION · Menu", "Idea", "  ·    ·  01.01. 00:00  ·  fixed", " More ", "Open", "Fixed", "Won't fix"},
       "#7FB2FF",
       {"Open", "Fixed*", "Won't fix"}},
      {{"Odd", "  ·    ·  01.01. 00:00  ·  later", "Open", "Fixed", "Won't fix"},
       "#FF6B73",
       {"Open", "Fixed", "Won't fix"}},
  };
  for (std::size_t i = 0; i < cards.size(); ++i) {
    EXPECT_EQ(p.texts_of(cards[i]), expected[i].texts) << i;
    const NodeId header = p.ui().children(cards[i]).at(0);
    EXPECT_NE(p.ui().node(header)->inline_style->find(expected[i].color), std::string::npos) << i;
    EXPECT_EQ(p.primary(i), expected[i].buttons) << i;
  }
  // A file that is no string: a chip with no name.
  const NodeId files = p.ui().children(cards[0]).at(3);
  EXPECT_EQ(p.ui().children(files).size(), 2u);
  EXPECT_EQ(p.ui().text(p.ui().children(files).at(1)), "");

  p.ui().fire_action(p.ui().children(p.status_row(0)).at(3));
  // The opener runs as a process of its own, so the test waits for its record to appear.
  ASSERT_TRUE(StartWorld::wait_for([&] { return p.opened().size() == 1; }));
  EXPECT_EQ(p.opened().at(0), "https://tracker.example/issue/42");
  // The id is percent-encoded as one path segment: its slashes become %2F, so the dots between
  // them can't lead to another path on the host.
  EXPECT_EQ(lists::tracker_address("tracker.example", "DORI 1/../2"), "https://tracker.example/issue/DORI%201%2F..%2F2");
  EXPECT_EQ(lists::tracker_address("", "DORI-1"), "");
  // The host has to be a bare name. One that brings a path or a query of its own gives no address,
  // the same as an empty host.
  EXPECT_EQ(lists::tracker_address("evil.example/x?", "DORI-1"), "");
}

TEST(TesterResults, NoTrackerHostNoIssueButtonAndFailuresSayWhy) {
  {
    ResultsPage p("");
    EXPECT_EQ(p.primary(0), (std::vector<std::string>{"Open*", "Fixed", "Won't fix"}));
    p.serve("GET", "/v1/tester/reports", R"({"reports":{}})");
    p.show("results");
    EXPECT_EQ(p.page_texts().back(), "No reports yet.");
    // The overview still answers here; a failure of the reports alone is enough to replace the
    // whole page with the reason.
    p.serve("GET", "/v1/tester/reports", R"({"error":"Owners only"})", 403);
    p.show("results");
    EXPECT_EQ(p.page_texts(), (std::vector<std::string>{"Results", "Couldn't load: Owners only"}));
  }
  const Json tester = parse(R"({"name":"Dee","builds":{"b":{"launches":-2.9,"minutes":-0.5}}})");
  // Below zero the two rules still differ: starts are cut, so -2.9 gives -2, while -0.5 minutes
  // rounds to 0 and not to -1.
  EXPECT_EQ(lists::tester_line(tester), "Dee   ·   b: -2 starts, 0 min, 0 ✓ 0 ✗ 0 skipped");
}

TEST(TesterResults, AStatusClickPostsItAndReloadsThePage) {
  ResultsPage p;
  p.serve("POST", "/v1/tester/report/status", "{}");
  p.ui().fire_action(p.ui().children(p.status_row(0)).at(1));
  // Presses "Won't fix" while "Fixed" is being sent. One post arrives below, and it is the first
  // one.
  p.ui().fire_action(p.ui().children(p.status_row(0)).at(2));  // while the first is on its way
  ASSERT_TRUE(p.shell.world.settle());
  const auto posted = p.sent("/v1/tester/report/status");
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].method, "POST");
  EXPECT_EQ(posted[0].query, "id=r1&status=fixed");
  EXPECT_EQ(p.sent("/v1/tester/reports").size(), 2u) << "the page loads again";
  // After the reload the tester is still on the results page and its entry is still the lit one.
  EXPECT_EQ(p.highlighted(), (std::vector<std::string>{"results"}));
  // A refused change leaves the page as it is.
  p.serve("POST", "/v1/tester/report/status", "{}", 500);
  p.ui().fire_action(p.ui().children(p.status_row(1)).at(2));
  ASSERT_TRUE(p.shell.world.settle());
  // Still two loads, the opening one and the one after the accepted change: a refusal goes to the
  // log and does not reload.
  EXPECT_EQ(p.sent("/v1/tester/reports").size(), 2u);
  EXPECT_NE(p.log_text().find("[WARN] [tester] status change failed: Server error 500"), std::string::npos);
}

TEST(TesterResults, ADownloadIsPrivateAndOnlyAKnownKindOpensItself) {
  ResultsPage p;
  dori::testsupport::TempDir out;
  p.shell.world.server.route("GET", "/v1/tester/report/file", Reply::text("picture bytes"));
  // Neither "new" nor "folder" exists yet, so the download has to create them. The name on disk
  // also differs from the one asked for, which shows that the two are independent.
  const fs::path shot = out.path() / "new/folder/r1-shot.png";
  lists::download_to(p.ui(), "r1", "shot 1.png", shot);
  ASSERT_TRUE(p.shell.world.settle());
  ASSERT_TRUE(StartWorld::wait_for([&] { return p.opened().size() == 1; }));
  EXPECT_EQ(p.opened().at(0), shot.string());
  EXPECT_EQ(dori::testsupport::read_or_empty(shot), "picture bytes");
  struct stat st {};
  ASSERT_EQ(::stat(shot.c_str(), &st), 0);
  // Masking with 0777 leaves the permission bits alone: read and write for the owner, nothing for
  // others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(p.sent("/v1/tester/report/file").at(0).query, "id=r1&name=shot+1.png");
  EXPECT_NE(p.log_text().find("[INFO] [tester] downloaded shot 1.png of report r1"), std::string::npos);

  // A program is saved but only its folder is shown; an older file of that
  // name is replaced.
  const fs::path program = out.path() / "r1-setup.exe";
  dori::testsupport::write_file(program, "older");
  lists::download_to(p.ui(), "r1", "setup.exe", program);
  ASSERT_TRUE(p.shell.world.settle());
  ASSERT_TRUE(StartWorld::wait_for([&] { return p.opened().size() == 2; }));
  // What is passed to the opener is the folder that holds the program, not the program itself.
  EXPECT_EQ(p.opened().at(1), out.path().string());
  EXPECT_EQ(dori::testsupport::read_or_empty(program), "picture bytes");

  // A missing file: logged, nothing opened.
  p.shell.world.server.route("GET", "/v1/tester/report/file", Reply::text("gone", 404));
  lists::download_to(p.ui(), "r1", "gone.png", out.path() / "gone.png");
  ASSERT_TRUE(p.shell.world.settle());
  EXPECT_NE(p.log_text().find("[WARN] [tester] download failed: Download failed (404)"), std::string::npos);
  // The error page's text must not end up on disk under the name of the picture.
  EXPECT_FALSE(fs::exists(out.path() / "gone.png"));
  EXPECT_EQ(p.opened().size(), 2u);
}

// ---- Orderings -------------------------------------------------------------------

std::vector<std::string> sorted_names(const char* entries, std::vector<Json> (*order)(const Json&)) {
  // Runs one of the orderings and reduces its result to names. An entry that is no object is shown
  // as its JSON, so it can be told apart as well.
  const std::vector<Json> items = order(Json::parse(entries));
  std::vector<std::string> out;
  for (const Json& e : items) out.push_back(e.is_object() ? e.value("name", "?") : e.dump());
  return out;
}

TEST(TesterOrderings, StoreEntriesAndReportGroupsSortByStatus) {
  const char* entries = R"([{"name":"abc","status":"released"},{"name":"ab","status":"released"},
    {"name":"Ab","status":"released"},{"name":"none"},{"name":"Up","status":"Released"},
    {"name":"one","status":1},{"name":"hid","status":"hidden"},{"name":"t","status":"testing"}])";
  // Entries that are exactly "released" come first, and "Released" is not one of them. Within a
  // group names go by byte value, so "Ab" is before "ab", "ab" before "abc", and "Up" before
  // "hid".
  EXPECT_EQ(sorted_names(entries, lists::released_first),
            (std::vector<std::string>{"Ab", "ab", "abc", "Up", "hid", "none", "one", "t"}));
  // Three groups here: testing, to which an entry without a status also belongs, then released,
  // then the rest. That is why "Up" comes after "abc", although its capital would sort it first
  // within one group.
  EXPECT_EQ(sorted_names(entries, lists::testing_first),
            (std::vector<std::string>{"none", "t", "Ab", "ab", "abc", "Up", "hid", "one"}));

  // Groups: [open, open, fixed] before [open, open]; "New" is not open, 3 is.
  const char* groups = R"([
    [{"status":"fixed"}],
    [{"status":"new"},{"status":"seen"}],
    [{"status":"new"},{},{"status":"done"}],
    [{"status":"New"},{"status":3}],
    [5,{"status":"fixed"}],
    [{"status":"fixed"}]])";
  Json list = Json::parse(groups);
  std::vector<Json> items(list.begin(), list.end());
  // Positions are sorted instead of the groups themselves, since groups 0 and 5 are equal and
  // could not be told apart in the result.
  std::vector<std::size_t> order(items.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return lists::open_reports_first(items[a], items[b]); });
  // More open reports come first, then the larger group. Groups 2 and 1 both have two open,
  // counting the one without a status, but 2 holds three reports. Groups 0 and 5 tie and stay in
  // their order because the sort is stable.
  EXPECT_EQ(order, (std::vector<std::size_t>{2, 1, 3, 4, 0, 5}));
}

}  // namespace
}  // namespace dori_launcher::testing
