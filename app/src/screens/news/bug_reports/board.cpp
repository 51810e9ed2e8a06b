// The bug-report board: its page, the load of every report, the list with
// its views and the row of one report with its tags.

#include <string>
#include <utility>
#include <vector>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/news.hpp"
#include "dori/launcher/screens/home/news.hpp"
#include "dori/launcher/screens/kit/kit.hpp"
#include "dori/launcher/screens/news/bug_reports.hpp"
#include "dori/launcher/screens/news/news.hpp"
#include "dori/launcher/screens/news/news_ui/reading.hpp"
#include "dori/launcher/screens/news/news_ui/scroll.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/net/social/news.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/ui/ui.hpp"
#include "screens/news/bug_reports/parts.hpp"
#include "screens/news/view/limits.hpp"

namespace dori_launcher::screens::news::bug_reports {

using dori_ui::ui::Ui;

namespace {

// These texts are both what the filter shows and what the code compares: passes() and
// render_list() test for them literally, and build() and render_list() name "Open" as the start
// and the fallback. Rewording one here means rewording it there too. "All" has no test of its own
// and passes through the last line of passes().
constexpr const char* kChoices[] = {"Open", "Grouped by cause", "All", "Crashes", "Bugs", "Fixed"};
constexpr const char* kSeparator = "  \u00b7  ";

// False for a record without a status, whatever is asked for, so a caller that wants to count such
// a record has to test for it separately, as is_open() does.
bool status_is(const Json& record, std::initializer_list<const char*> statuses) {
  const std::optional<std::string> status = news_ui::text_key(record, "status");
  if (!status) return false;
  for (const char* s : statuses) {
    if (*status == s) return true;
  }
  return false;
}

}  // namespace

// "crash" is the one kind tested for: a record with any other kind, or none, gets the BUG tag.
NodeId kind_tag(Ui& ui, const Json& record) {
  const bool crash = news_ui::text_key(record, "kind") == "crash";
  return widgets::classed_label(ui, {"label", "news-tag", crash ? "report-kind-crash" : "report-kind-bug"},
                                crash ? "CRASH" : "BUG");
}

NodeId empty_state(Ui& ui, std::string_view text) { return widgets::text_label(ui, "empty-state", text, true); }

NodeId row_of(Ui& ui, NodeId head, NodeId title, NodeId meta) {
  const NodeId row = ui.vbox({head, title, meta}, 6);
  ui.add_class(row, "report-row");
  return row;
}

// The empty region between the tags and the date takes all the spare width, which pushes the date
// to the right end of the row.
NodeId row_head(Ui& ui, NodeId kind, NodeId second, std::int64_t created) {
  const NodeId gap = ui.region();
  ui.set_hgrow(gap, dori_ui::layout::kGrowAlways);
  const NodeId head =
      ui.hbox({kind, second, gap, widgets::text_label(ui, "news-card-date", home::news::format_date(created))}, 6);
  ui.set_alignment(head, dori_ui::css::Pos::CenterLeft);
  return head;
}

// The nodes in first stand above the rows. The box goes into the list before the rows are filled
// in, so kit::fill works on a node that already has its place on the page.
void fill_list(Ui& ui, const BoardPtr& board, std::vector<NodeId> first, std::vector<kit::RowBuilder> rows) {
  const NodeId box = ui.vbox({}, 8);
  first.push_back(box);
  ui.replace_children(board->list, first);
  kit::fill(ui, box, std::move(rows), kit::Entrance::none);
}

void on_click(Ui& ui, NodeId node, std::function<void(Ui&)> action) {
  ui.set_event_handler(node, dori_ui::event::EventType::Clicked,
                       [action = std::move(action)](Ui& u, dori_ui::event::InputEvent&) { action(u); });
}

// Counts more as open than status_is() alone would: a record that is no object or carries no
// status is open too, next to "new" and "seen".
bool is_open(const Json& record) {
  return !record.is_object() || !news_ui::text_key(record, "status") || status_is(record, {"new", "seen"});
}

// One record can pass several choices: a crash with the status "fixed" is listed under "Fixed",
// "Crashes" and "All", but not under "Open". "Grouped by cause" doesn't get here from
// render_list(), which branches off before it filters.
bool passes(const Json& record, std::string_view choice) {
  if (choice == "Open") return status_is(record, {"new", "seen"});
  if (choice == "Fixed") return status_is(record, {"fixed", "wontfix"});
  if (choice == "Crashes") return news_ui::text_key(record, "kind") == "crash";
  if (choice == "Bugs") return news_ui::text_key(record, "kind") == "bug";
  return true;
}

// A missing status reads as "new". A status outside the four known ones is also labelled "New",
// but its style class still carries the raw word, since the class is built from s and not from the
// label.
NodeId status_tag(Ui& ui, const std::optional<std::string>& status) {
  const std::string s = status.value_or("new");
  const char* text = s == "seen" ? "Seen" : s == "fixed" ? "Fixed" : s == "wontfix" ? "Won't fix" : "New";
  return widgets::classed_label(ui, {"label", "news-tag", "report-status-" + s}, text);
}

// The title wins over the message; the fixed text stands in only when neither can be shown, so a
// row is not left without a title line.
std::string title_text(const Json& record) {
  if (std::optional<std::string> title = news_ui::shown_key(record, "title")) return *title;
  if (std::optional<std::string> message = news_ui::shown_key(record, "message")) return *message;
  return "(no message)";
}

// Name and source are in the line even when the record lacks them, the other parts only when
// present. A record with nothing but the version 1.2 gives "Anonymous", "null" and "Dori 1.2",
// with the separator between them.
std::string meta_text(const Json& record) {
  std::string text = news_ui::text_key(record, "username").value_or("Anonymous") + kSeparator +
                     news_ui::text_key(record, "source").value_or("null");
  // The brackets matter: they make a std::string of the right side first. Without them kSeparator
  // + "Dori " would add two char pointers, which does not compile.
  if (const auto version = news_ui::text_key(record, "version")) text += kSeparator + ("Dori " + *version);
  if (const auto game = news_ui::text_key(record, "minecraft")) text += kSeparator + ("MC " + *game);
  if (news_ui::flag_key(record, "auto")) text += std::string(kSeparator) + "auto";
  return text;
}

NodeId report_row(Ui& ui, const BoardPtr& board, const Json& record) {
  const NodeId title = widgets::text_label(ui, "news-card-title", title_text(record), true);
  ui.set_max_height(title, 40);
  const NodeId row = row_of(ui,
                            row_head(ui, kind_tag(ui, record), status_tag(ui, news_ui::text_key(record, "status")),
                                     news_ui::integer_key(record, "createdAt")),
                            title, widgets::text_label(ui, "news-card-date", meta_text(record)));
  // The handler keeps its own copy of the record, so a click still has its report after a reload
  // has replaced board->reports.
  on_click(ui, row, [board, record](Ui& u) { open_report(u, board, record); });
  return row;
}

// Fills in the board's filter, list and detail nodes as it goes; the handlers share the board and
// read those nodes from it later. All three have to be set before the load at the end starts,
// because its reply draws into them.
NodeId build(Ui& ui, const BoardPtr& board) {
  const NodeId back = widgets::back_button(
      ui, "News", std::make_shared<const std::function<void(Ui&)>>([](Ui& u) { show(app::app(), u); }));
  const NodeId gap = ui.region();
  ui.set_hgrow(gap, dori_ui::layout::kGrowAlways);
  board->filter = ui.combo_box(std::vector<std::string>(std::begin(kChoices), std::end(kChoices)));
  // Picked before the change listener is attached further down: at this point board->list does not
  // exist yet, and render_list() would have nothing to draw into.
  ui.set_combo_value(board->filter, "Open");
  const NodeId refresh = ui.button("Refresh");
  const NodeId export_open = ui.button("Export open");
  for (const NodeId b : {refresh, export_open}) ui.add_class(b, "glass-button");
  const NodeId header = ui.hbox(
      {back, widgets::text_label(ui, "page-title", "Bug reports"), gap, board->filter, export_open, refresh}, 10);
  ui.set_alignment(header, dori_ui::css::Pos::CenterLeft);

  board->list = ui.vbox({}, 8);
  ui.set_padding(board->list, {0, 6, 10, 0});
  const NodeId scroll = news_ui::column_scroll(ui, board->list);
  ui.set_pref_width(scroll, 340);
  ui.set_min_width(scroll, 300);
  board->detail = ui.stack_pane({empty_state(ui, "Pick a report on the left.")});
  ui.set_hgrow(board->detail, dori_ui::layout::kGrowAlways);
  const NodeId body = ui.hbox({scroll, board->detail}, 16);
  ui.set_vgrow(body, dori_ui::layout::kGrowAlways);

  ui.on(board->filter, dori_ui::event::kValueChanged, [board](Ui& u, NodeId) { render_list(u, board); });
  widgets::on_action(ui, refresh, [board](Ui& u) { load(u, board); });
  widgets::on_action(ui, export_open, [board, export_open](Ui& u) { export_open_reports(u, board, export_open); });
  load(ui, board);
  const NodeId page = ui.vbox({header, body}, 14);
  ui.add_class(page, "bug-board");
  return page;
}

// Each showing starts with a fresh Board, so neither the reports nor the filter pick of an earlier
// page carry over. The page's handlers share ownership of it.
void show_board(Ui& ui) {
  const app::AppPtr app = app::app();
  app->set_content(ui, build(ui, std::make_shared<Board>()));
}

// Runs for the first showing, for Refresh, and after a status change or a delete. The first
// callable does the network work and gets no Ui; a returned string is the failure text, a vector
// the result. The client is taken while the callable is built, not when it runs.
void load(Ui& ui, const BoardPtr& board) {
  kit::run(
      ui,
      [client = app::news_client(*app::app())]() -> kit::Outcome<std::vector<Json>> {
        if (!client) return std::string(view::kUnreachable);
        auto request = dori_net::social::news_api::build_request(*client, "/v1/admin/reports",
                                                                 dori_net::social::news_api::kReportListLimit);
        if (!request) return std::move(request.error().message);
        auto reply = dori_net::social::news_api::send(*client, std::move(*request));
        if (!reply) return std::move(reply.error().message);
        // A reply without a "reports" array counts as a failure, so a malformed answer is not
        // shown as an empty board.
        const Json* reports = news_ui::array_key(*reply, "reports");
        if (!reports) return std::string(view::kUnreachable);
        return std::vector<Json>(reports->begin(), reports->end());
      },
      [board](Ui& u, std::vector<Json> reports) {
        // Replaces the whole set, then draws it through the filter as it stands now, so a reload
        // keeps the user's pick.
        board->reports = std::move(reports);
        render_list(u, board);
      },
      [board](Ui& u, const std::string& failure) {
        // Only the list's nodes are replaced here. board->reports keeps what the last good load
        // brought, and changing the filter draws those again.
        u.replace_children(board->list, {empty_state(u, failure.empty() ? "Something went wrong" : failure)});
      });
}

void render_list(Ui& ui, const BoardPtr& board) {
  const dori_ui::node::SharedText value = ui.combo_value(board->filter);
  const std::string choice = value ? std::string(*value) : "Open";
  if (choice == "Grouped by cause") {
    render_groups(ui, board);
    return;
  }
  std::vector<kit::RowBuilder> rows;
  for (const Json& record : board->reports) {
    if (!passes(record, choice)) continue;
    // The builder is called later by the fill, so it holds a copy of the record; a reference to
    // the loop's record could outlive the vector it points into.
    rows.push_back([board, record](Ui& u) -> std::optional<NodeId> { return report_row(u, board, record); });
  }
  // Tells a board without reports from a filter that let none through: with five reports, all
  // fixed, "Open" says "Nothing here."
  if (rows.empty()) {
    ui.replace_children(board->list, {empty_state(ui, board->reports.empty() ? "No reports yet." : "Nothing here.")});
    return;
  }
  fill_list(ui, board, {}, std::move(rows));
}

}  // namespace dori_launcher::screens::news::bug_reports
