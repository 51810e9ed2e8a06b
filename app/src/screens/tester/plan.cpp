// The tester window's test plan: the build's checklist chosen from the
// service's builds (or a local preview file), the answers of earlier patch
// builds carried over, the progress card, and one card per test answered
// Works, Broken (a report in a window of its own) or Skip.

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/json.hpp"
#include "dori/core/unicode_case.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/screens/advent/json.hpp"
#include "dori/launcher/screens/tester/lists.hpp"
#include "dori/launcher/screens/tester/report.hpp"
#include "dori/launcher/screens/tester/window.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/system/log.hpp"
#include "dori/ui/dialog/dialog.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui/window.hpp"
#include "screens/tester/lists/nodes.hpp"

namespace dori_launcher::screens::tester::window {
namespace {

namespace folder_io = dori_core::folder_io;
namespace tester = dori_net::social::tester;
using advent::json_str;
using dori_core::Json;
using dori_ui::css::Pos;
using dori_ui::ui::Ui;

// A small local record placed by hand.
constexpr std::size_t kPreviewLimit = std::size_t{1} << 20;

fs::path preview_path(const dori_core::Env& env) { return dori_core::files::data_dir(env) / kPlanPreview; }

// The preview file as the page reads it: none for a missing file or a
// folder; an object, or unreadable.
void read_preview(const fs::path& path, PlanLoad& load) {
  // Three outcomes: a missing file or a folder leaves both preview fields unset, a good file fills
  // load.preview, and anything else sets preview_unreadable. The callers rely on the difference
  // between absent and unreadable.
  const std::optional<struct stat> st = folder_io::stat_at(AT_FDCWD, path.string(), false);
  if (!st || S_ISDIR(st->st_mode)) return;
  auto text = folder_io::read_regular(AT_FDCWD, path, kPreviewLimit);
  // A read error is passed on as if it were the parse result, so a failed read, bad JSON and JSON
  // that is no object all end in the one test below.
  auto value = text ? dori_core::parse_json(*text) : dori::Result<Json>(text.error());
  if (!value || !value->is_object()) {
    load.preview_unreadable = true;
    return;
  }
  load.preview = std::move(*value);
}

// Loads the preview, the tester's record and the builds, in that order, and returns at the first
// request that fails with what it has so far. The preview comes first so that it is there even
// when the server can't be reached.
PlanLoad fetch_plan(const lists::ClientPtr& client, const fs::path& preview) {
  PlanLoad load;
  read_preview(preview, load);
  if (!client || !client->context) {
    load.error = "Couldn't reach the Dori server";
    return load;
  }
  auto request = tester::authorized_get(*client->context, "/v1/tester/me", std::chrono::seconds(15));
  if (!request) {
    load.error = request.error().message;
    return load;
  }
  auto me = tester::call(*client, std::move(*request));
  if (!me) {
    load.error = me.error().message;
    return load;
  }
  // This record stays in `load` if the builds then fail, but plan_loaded doesn't use it once an
  // error is set.
  load.me = std::move(*me);
  auto builds = tester::builds(*client);
  if (!builds) {
    load.error = builds.error().message;
    return load;
  }
  load.builds = std::move(*builds);
  return load;
}

NodeId label_of(Ui& ui, std::string_view cls, std::string_view text) { return widgets::text_label(ui, cls, text); }

// The fill's width follows the track's and the progress, each bound
// written only when it changes.
void sync_fill(Ui& ui, const PlanState& plan) {
  // Called when the track changes its width and after each render. Either node may be gone or not
  // there by then, in which case there is nothing to do.
  const dori_ui::node::Node* track = ui.node(plan.track);
  const dori_ui::node::Node* fill = ui.node(plan.fill);
  if (!track || !fill) return;
  // With a track 300 wide and 3 of 12 tests answered, progress is 0.25 and the fill 75 wide. The
  // minimum and the maximum get the same value, which pins the width.
  const double width = track->width * plan.progress;
  if (fill->max_width != width) ui.set_max_width(plan.fill, width);
  // The node is looked up again rather than read through `fill`, which was fetched before the
  // setter ran.
  if (ui.node(plan.fill)->min_width != width) ui.set_min_width(plan.fill, width);
}

// The id stands in only when there is no title member; a title that is there is used even if it is
// empty.
std::string title_of(const Json& test) {
  return test.is_object() && test.contains("title") ? json_str(test, "title") : json_str(test, "id");
}

// Any answer other than works and broken reads as SKIPPED, the stored word being "skip".
std::string badge_text(const std::string& answer) {
  if (answer == "works") return "WORKS";
  if (answer == "broken") return "BROKEN";
  return "SKIPPED";
}

// Records the answer for the page and redraws it. Unlike answer_test it sends no feedback event;
// it runs once the report has been sent.
void mark_broken(Ui& ui, const PlanPtr& plan, std::size_t index) {
  plan->opened.erase(index);
  plan->answers[index] = "broken";
  render_tests(ui, plan);
}

// Handles Works and Skip: sends the answer as a feedback event, then stores it and redraws. The
// page doesn't wait for the event's outcome.
void answer_test(Ui& ui, const PlanPtr& plan, std::size_t index, const std::string& answer) {
  // A test reopened with Change is closed again by its new answer.
  plan->opened.erase(index);
  const std::string id = json_str(plan->tests[index], "id");
  log_info("[tester] test item " + id + " (" + title_of(plan->tests[index]) + "): " + answer);
  // The event carries the version of the plan on the page, which can differ from the running
  // launcher's when a fallback build or the preview is shown.
  Json event = tester::event_body("feedback", plan->version);
  event["item"] = id;
  event["state"] = answer;
  if (lists::ClientPtr client = lists::client_of_app()) tester::send_event_async(std::move(client), std::move(event));
  plan->answers[index] = answer;
  render_tests(ui, plan);
}

// The report form for the test in a window of its own; once the report is
// sent the window closes and the test counts as broken.
void report_broken(Ui& ui, const PlanPtr& plan, std::size_t index) {
  const std::string id = json_str(plan->tests[index], "id");
  const std::string title = title_of(plan->tests[index]);
  log_info("[tester] test item " + id + ": broken - report opened");
  // The form needs its close function before the window exists, so the window's index goes into
  // this shared slot, which is filled when the window opens.
  auto slot = std::make_shared<std::optional<std::size_t>>();
  auto close_report_window = std::make_shared<const std::function<void(Ui&)>>([slot, plan, index](Ui& u) {
    // The window may already be closed, by Escape for example, when the report comes through. The
    // index is checked against the window list and the window's open flag first, and the test is
    // marked broken either way.
    if (*slot && *slot < u.windows().size() && u.windows()[**slot].open) u.close_window(**slot);
    mark_broken(u, plan, index);
  });
  const NodeId form = report::page(ui, report::Prefill{id, title}, close_report_window);
  const NodeId root = ui.stack_pane({form});
  ui.add_class(root, "root");
  ui.set_padding(root, {20, 22, 20, 22});
  // The window has its own root, so the root class and the theme's style are put on it here.
  ui.set_style(root, state().theme_style);
  dori_ui::ui::WindowSpec spec;
  spec.title = "Report: " + title;
  spec.name = "dori-launcher";
  spec.width = 640;
  spec.height = 600;
  *slot = ui.open_window(std::move(spec), root);
  ui.apply_css(root);
  // Enter in a field sends, Escape closes the window unsent, the first field
  // takes the focus.
  dori_ui::dialog::install_form_keys(ui, root);
  // Escape doesn't go through close_report_window, so mark_broken isn't called and the test keeps
  // the answer it had. A key that another handler has consumed is left alone.
  ui.add_event_handler(root, dori_ui::event::EventType::KeyPressed, [slot](Ui& u, dori_ui::event::InputEvent& e) {
    if (e.consumed || e.key != dori_ui::event::key::kEscape) return;
    if (*slot && *slot < u.windows().size() && u.windows()[**slot].open) u.close_window(**slot);
    e.consumed = true;
  });
  dori_ui::dialog::focus_first(ui, root);
}

// The header of a group with its count, such as "2 / 5". It counts over the whole plan, so a group
// whose tests stand in two separate places shows the same numbers above both.
NodeId group_header(Ui& ui, const PlanState& plan, const std::string& group, bool first) {
  std::size_t answered = 0;
  std::size_t all = 0;
  for (std::size_t i = 0; i < plan.tests.size(); ++i) {
    const auto g = plan.tests[i].is_object() ? plan.tests[i].find("group") : plan.tests[i].end();
    // A test without a text as its group belongs to no group and is not counted.
    if (!plan.tests[i].is_object() || g == plan.tests[i].end() || !g->is_string() || *g != group) continue;
    ++all;
    if (plan.answers[i]) ++answered;
  }
  const NodeId header = ui.hbox({label_of(ui, "tw-group", dori_core::unicode_case::upper(group)),
                                 label_of(ui, "tw-group-count", std::to_string(answered) + " / " + std::to_string(all))},
                                10);
  ui.set_alignment(header, Pos::CenterLeft);
  // The first header in the list gets 2 above it, later ones 14 to set them off from the rows
  // before.
  ui.set_padding(header, {first ? 2.0 : 14.0, 0, 0, 2});
  return header;
}

// The kind ends up in a style class of its own, so "works" gives tw-answer-works.
NodeId answer_button(Ui& ui, std::string_view text, std::string_view kind) {
  return lists::classed_button(ui, text, {"button", "tw-answer", "tw-answer-" + std::string(kind)});
}

// Builds one test's row in the state that the plan gives it: answered, current, opened by hand or
// closed. Rows are never updated in place; the handlers change the plan or the set of opened ids
// and call render_tests. They capture the plan and the index, which stay valid when the rows are
// replaced.
NodeId test_row(Ui& ui, const PlanPtr& plan, std::size_t index, std::optional<std::size_t> current) {
  const Json& test = plan->tests[index];
  const std::optional<std::string>& answer = plan->answers[index];
  const std::string id = json_str(test, "id");
  const bool reopened = plan->opened.contains(index);
  // `current` is empty when every test is answered, and an empty optional equals no index.
  const bool is_current = current == index;
  // Opening by id counts only for tests that are neither answered nor current. Once a test is
  // answered its row closes, even though its id stays in the set.
  const bool by_id = !answer && !is_current && opened_test_ids().contains(id);
  const bool open = reopened || is_current || by_id;

  const NodeId number = label_of(ui, "tw-number", std::to_string(index + 1));
  // The answer becomes part of the class name, so the styles go by the stored words, "skip" and
  // not "skipped".
  if (answer) ui.add_class(number, "tw-number-" + *answer);
  const NodeId header = ui.hbox({number, label_of(ui, "tw-test-title", title_of(test)), lists::spacer(ui)}, 12);
  ui.set_alignment(header, Pos::CenterLeft);
  if (answer) {
    const NodeId badge = label_of(ui, "tw-state", badge_text(*answer));
    ui.add_class(badge, "tw-state-" + *answer);
    ui.insert_child(header, Ui::kEnd, badge);
    // A reopened test already shows its answer buttons, so it needs no Change link.
    if (!reopened) {
      const NodeId change = lists::classed_button(ui, "Change", {"button", "tw-link"});
      widgets::on_action(ui, change, [plan, index](Ui& u) {
        // Reopening goes by index and lives in the plan, so it ends when the page is built anew.
        // The old answer stays, and stays counted, until another one replaces it.
        plan->opened.insert(index);
        render_tests(u, plan);
      });
      ui.insert_child(header, Ui::kEnd, change);
    }
  } else if (is_current) {
    ui.insert_child(header, Ui::kEnd, label_of(ui, "tw-next", "NEXT UP"));
  }

  const NodeId row = ui.vbox({header}, 8);
  ui.add_class(row, "tw-card");
  ui.add_class(row, "tw-test");
  if (is_current && !reopened) ui.add_class(row, "tw-test-current");
  if (answer && !reopened) ui.add_class(row, "tw-test-done");
  // A closed row without an answer opens on a click anywhere in it, so a tester can take tests out
  // of order.
  if (!open && !answer) {
    ui.add_class(row, "tw-test-closed");
    ui.add_event_handler(row, dori_ui::event::EventType::Clicked,
                         [plan, id](Ui& u, dori_ui::event::InputEvent&) {
                           opened_test_ids().insert(id);
                           render_tests(u, plan);
                         });
  }
  if (open) {
    const NodeId body = ui.vbox({}, 10);
    ui.set_padding(body, {0, 0, 0, 40});
    if (test.is_object() && test.contains("how")) {
      ui.insert_child(body, Ui::kEnd, widgets::text_label(ui, "tw-how", json_str(test, "how"), true));
    }
    const NodeId works = answer_button(ui, "Works", "works");
    const NodeId broken = answer_button(ui, "Broken", "broken");
    const NodeId skip = answer_button(ui, "Skip", "skip");
    widgets::on_action(ui, works, [plan, index](Ui& u) { answer_test(u, plan, index, "works"); });
    widgets::on_action(ui, skip, [plan, index](Ui& u) { answer_test(u, plan, index, "skip"); });
    widgets::on_action(ui, broken, [plan, index](Ui& u) { report_broken(u, plan, index); });
    const NodeId buttons = ui.hbox({works, broken, skip}, 8);
    ui.set_alignment(buttons, Pos::CenterLeft);
    ui.insert_child(body, Ui::kEnd, buttons);
    ui.insert_child(row, Ui::kEnd, body);
  }
  return row;
}

// The page from the tester record, the builds and the preview.
void show_plan(Ui& ui, NodeId container, const Json& me, const Json& builds, const PlanLoad& load) {
  ui.replace_children(container, {lists::title_label(ui, "Test plan")});
  const auto add = [&](NodeId n) { ui.insert_child(container, Ui::kEnd, n); };
  const std::string own = app::app()->env().launcher_version;
  std::optional<Json> chosen;
  if (builds.is_array()) {
    // The build with the launcher's own version wins, and without one the first in the list is
    // used. With builds 1.4.3 and 1.4.2, a launcher 1.4.2 gets the second and a launcher 1.5.0 the
    // first.
    for (const Json& build : builds) {
      if (!chosen) chosen = build;
      if (json_str(build, "version") == own) {
        chosen = build;
        break;
      }
    }
  }
  if (load.preview_unreadable) dori_system::log::write_line("[WARN] [tester] plan preview unreadable", true);
  // A preview replaces whichever build was chosen. The whole file serves as the notes, wrapped in
  // an entry shaped like one of the service's builds, so the code below treats both alike.
  if (load.preview) {
    Json entry = Json::object();
    entry["version"] = load.preview->contains("version") ? json_str(*load.preview, "version") : std::string("next");
    entry["notes"] = *load.preview;
    chosen = std::move(entry);
    add(label_of(ui, "tw-next", std::string("PREVIEW - from ") + kPlanPreview + " on this PC only"));
  }
  // A build can be listed without notes, or with null for them; both count as having no plan yet.
  if (!chosen || !chosen->is_object() || !chosen->contains("notes") || (*chosen)["notes"].is_null()) {
    add(lists::muted_line(ui, "No test plan for this build yet."));
    return;
  }
  auto plan = std::make_shared<PlanState>();
  plan->version = json_str(*chosen, "version");
  const Json notes = (*chosen)["notes"];
  const Json answers = saved_answers(me, plan->version);

  if (notes.is_object() && notes.contains("title")) add(label_of(ui, "tw-headline", json_str(notes, "title")));
  // The two labels start empty; render_tests writes their text at the end of this function and
  // after each answer.
  plan->progress_text = label_of(ui, "tw-progress-text", "");
  plan->progress_counts = label_of(ui, "tw-progress-counts", "");
  const NodeId line = ui.hbox({plan->progress_text, lists::spacer(ui), plan->progress_counts}, 10);
  ui.set_alignment(line, Pos::CenterLeft);
  plan->fill = ui.region();
  ui.add_class(plan->fill, "tw-track-fill");
  plan->track = ui.stack_pane({plan->fill});
  ui.add_class(plan->track, "tw-track");
  // Aligned left, so the fill grows from the left edge as its width is raised.
  ui.set_child_alignment(plan->fill, Pos::CenterLeft);
  const NodeId card = ui.vbox({line, plan->track}, 8);
  ui.add_class(card, "tw-card");
  ui.add_class(card, "tw-progress-card");
  add(card);
  plan->list = ui.vbox({}, 10);
  add(plan->list);
  // The handler holds the plan weakly: the track can outlive the plan's use, and a strong
  // reference here would keep the plan alive as long as the handler.
  ui.on(plan->track, dori_ui::event::kWidthChanged,
        [weak = std::weak_ptr<PlanState>(plan)](Ui& u, NodeId) {
          if (const PlanPtr p = weak.lock()) sync_fill(u, *p);
        });

  // Notes without a proper list leave the plan with no tests, and the page then shows 0 of 0.
  if (notes.is_object() && notes.contains("test") && notes["test"].is_array()) {
    plan->tests.assign(notes["test"].begin(), notes["test"].end());
  }
  // Adds exactly one entry per test, empty when there is no saved state. `answers` thus has the
  // length and order of `tests`, which the rest of the page relies on when it uses one index for
  // both.
  for (const Json& test : plan->tests) {
    const std::string id = json_str(test, "id");
    const auto entry = answers.find(id);
    std::optional<std::string> answer;
    if (entry != answers.end() && entry->is_object()) {
      const auto s = entry->find("state");
      if (s != entry->end() && s->is_string()) answer = s->get<std::string>();
    }
    plan->answers.push_back(std::move(answer));
  }
  render_tests(ui, plan);
}

}  // namespace

// The tests that the tester opened by hand. The set is outside the plan, so they are still open
// when the page is built again. It is thread_local: each thread that calls this has its own set.
std::set<std::string>& opened_test_ids() {
  thread_local std::set<std::string> ids;
  return ids;
}

// The number that follows `prefix` in `key`: with prefix "1.4." the key 1.4.12 gives 12, while
// 1.4.2-rc and 1.5.1 give none.
std::optional<int> patch_number(std::string_view prefix, std::string_view key) {
  if (!key.starts_with(prefix)) return std::nullopt;
  const std::string_view rest = key.substr(prefix.size());
  // At most four digits, so the value stays below 10000 and can't overflow the int.
  if (rest.empty() || rest.size() > 4) return std::nullopt;
  int n = 0;
  for (const char c : rest) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

Json saved_answers(const Json& me, const std::string& version) {
  const std::size_t dot = version.rfind('.');
  const bool dotted = dot != std::string::npos && dot > 0;
  const std::string prefix = dotted ? version.substr(0, dot + 1) : version;
  const int own = dotted ? patch_number(prefix, version).value_or(0) : 0;
  // Keyed by number, so the merge below runs from the oldest patch to the newest. By text, 1.4.10
  // would come before 1.4.9.
  std::map<int, Json> taken;
  const auto mine = me.is_object() ? me.find("mine") : me.end();
  if (me.is_object() && mine != me.end() && mine->is_object()) {
    for (const auto& [key, value] : mine->items()) {
      const std::optional<int> n = patch_number(prefix, key);
      if (!n || !(key == version || (dotted && *n < own))) continue;
      const auto feedback = value.is_object() ? value.find("feedback") : value.end();
      if (!value.is_object() || feedback == value.end() || !feedback->is_object()) continue;
      taken[*n] = *feedback;
    }
  }
  Json merged = Json::object();
  for (const auto& [n, feedback] : taken) {
    // A newer patch overwrites the entry of an older one for the same test: works in 1.4.1 and
    // broken in 1.4.3 gives broken. A test answered only in 1.4.1 keeps that answer.
    for (const auto& [id, entry] : feedback.items()) merged[id] = entry;
  }
  return merged;
}

// Redraws the progress and the whole list from the plan; the functions that change an answer or
// open a row end here.
void render_tests(Ui& ui, const PlanPtr& plan) {
  // A report can be sent from its own window after the page was left; the answer is then stored in
  // the plan but there is no list to draw.
  if (!ui.live(plan->list)) return;
  std::size_t answered = 0, works = 0, broken = 0, skipped = 0;
  std::optional<std::size_t> current;
  for (std::size_t i = 0; i < plan->answers.size(); ++i) {
    const auto& a = plan->answers[i];
    if (!a) {
      // The first test without an answer becomes the current one, which test_row shows open and
      // marked NEXT UP.
      if (!current) current = i;
      continue;
    }
    ++answered;
    // Each comparison adds 0 or 1. A saved answer that is none of the three words counts as
    // answered but appears in none of these numbers.
    works += *a == "works";
    broken += *a == "broken";
    skipped += *a == "skip";
  }
  const std::size_t all = plan->tests.size();
  ui.set_text(plan->progress_text, std::to_string(answered) + " of " + std::to_string(all) + " checked" +
                                       (all > 0 && answered == all ? " - all done, thank you!" : ""));
  ui.set_text(plan->progress_counts, std::to_string(works) + " work  ·  " + std::to_string(broken) + " broken  ·  " +
                                         std::to_string(skipped) + " skipped");
  // A plan without tests would divide by zero, so its progress is 0.
  plan->progress = all ? static_cast<double>(answered) / static_cast<double>(all) : 0;
  // The track's handler runs only when the width changes, so new progress has to be applied here.
  sync_fill(ui, *plan);

  std::vector<NodeId> rows;
  std::optional<std::string> last_group;
  for (std::size_t i = 0; i < all; ++i) {
    const Json& test = plan->tests[i];
    const auto g = test.is_object() ? test.find("group") : test.end();
    // A header goes in wherever the group differs from the last one seen. A test without a group
    // gets none and doesn't reset last_group, so tests of the same group after it follow without a
    // second header.
    if (test.is_object() && g != test.end() && g->is_string() && (!last_group || *last_group != *g)) {
      last_group = g->get<std::string>();
      rows.push_back(group_header(ui, *plan, *last_group, rows.empty()));
    }
    rows.push_back(test_row(ui, plan, i, current));
  }
  ui.replace_children(plan->list, rows);
}

// The client and the preview's path are worked out here, when the lambda is made; the background
// work gets them as copies.
void plan_page(Ui& ui, NodeId container) {
  widgets::background(
      ui, [client = lists::client_of_app(), preview = preview_path(app::app()->env())] {
        return fetch_plan(client, preview);
      },
      [container](Ui& u, const PlanLoad& load) { plan_loaded(u, container, load); });
}

void plan_loaded(Ui& ui, NodeId container, const PlanLoad& load) {
  if (!ui.live(container)) return;
  if (!load.error) {
    show_plan(ui, container, load.me, load.builds, load);
  } else if (load.preview || load.preview_unreadable) {
    // Without the server a preview can still be shown: no tester record means no saved answers,
    // and an empty list means no build to choose. If the preview was unreadable, show_plan logs
    // that and says there is no plan yet.
    show_plan(ui, container, Json(), Json::array(), load);
  } else {
    ui.replace_children(container, {lists::title_label(ui, "Test plan"),
                                    lists::muted_line(ui, "Couldn't load the test plan: " + *load.error)});
  }
}

}  // namespace dori_launcher::screens::tester::window
