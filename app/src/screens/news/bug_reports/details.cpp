// One report in the board's detail pane: fetched in full, shown with its
// system rows, module and mod lists, crash report and log end; its status,
// copy, export and delete. A new report is marked seen once opened.

#include <algorithm>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dori/core/files/files.hpp"
#include "dori/core/unicode_case.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/app/news.hpp"
#include "dori/launcher/screens/kit/kit.hpp"
#include "dori/launcher/screens/news/bug_reports.hpp"
#include "dori/launcher/screens/news/news_ui/reading.hpp"
#include "dori/launcher/screens/news/news_ui/rich_text.hpp"
#include "dori/launcher/widgets/skeleton.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/net/social/news.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/filechooser/chooser.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"
#include "screens/news/bug_reports/parts.hpp"
#include "screens/news/view/limits.hpp"

namespace dori_launcher::screens::news::bug_reports {

using dori_ui::ui::Ui;

namespace {

// Indexed by tm_mon, which counts from 0: January is 0 and December 11.
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// The status box shows these words as they are, and the picked one is sent to the service
// unchanged, so they have to stay the service's own spelling.
constexpr const char* kStatuses[] = {"new", "seen", "fixed", "wontfix"};
// Bounds for the height of a list's text area, in rows: it follows the number of items between
// these two.
constexpr std::uint32_t kFewestRows = 3;
constexpr std::uint32_t kMostRows = 12;
constexpr std::uint32_t kTextRows = 18;

std::optional<dori_net::social::news::Client> client() { return app::news_client(*app::app()); }

// Sets the report's status on the service.
auto status_request(std::string id, std::string status) {
  // The client is looked up when the request is made, on the caller's side; the callable then owns
  // all it needs and touches neither the app nor the Ui.
  return [client = client(), id = std::move(id), status = std::move(status)]() -> kit::Outcome<bool> {
    if (!client) return std::string(view::kUnreachable);
    auto sent = dori_net::social::reports::set_status(*client, id, status);
    if (!sent) return std::move(sent.error().message);
    return true;
  };
}

// The header of the report shown, with the one note for its failures, and
// its status box's exchange with the service: one change on its way at a
// time (the box held meanwhile), a pick made while the "seen" of a new
// report is on its way sent once it landed (the last to land would win),
// and a failed change puts back the status shown before and says so.
struct ReportHeader {
  BoardPtr board;
  // The id from the fetched report. Status picks and the delete use it, while marking as seen uses
  // the id from the list.
  std::string id;
  NodeId box;
  NodeId header;
  // Shared, so that the same note node can be found again: the next failure and the clearing in
  // status_picked() both go through it.
  view::FailureNote note = std::make_shared<std::optional<NodeId>>();
  // The status a failed change falls back to. It moves on only when a change has succeeded.
  std::string shown;
  bool seen_on_its_way = false;
  // One place is enough: the box is held from the pick until its reply, so a second pick can't
  // arrive while one waits.
  std::optional<std::string> waiting;
  // True only while the code itself sets the box, so that status_picked() doesn't take this for a
  // pick of the user.
  bool putting_back = false;
};
using HeaderPtr = std::shared_ptr<ReportHeader>;

// Says in the header what failed and why.
void tell(Ui& ui, const HeaderPtr& header, std::string_view what, const std::string& failure) {
  view::show_failure(ui, header->header, header->note,
                     std::string(what) + ": " + (failure.empty() ? "Something went wrong" : failure));
}

// Expects the box to be held already by status_picked(); both outcomes let it go again.
void change_status(Ui& ui, const HeaderPtr& status, std::string value) {
  kit::run(
      ui, status_request(status->id, value),
      [status, value](Ui& u, bool) {
        status->shown = value;
        widgets::let_go(u, status->box);
        // Loads the list anew, so that the row's status tag and the filter follow the change.
        load(u, status->board);
      },
      [status](Ui& u, const std::string& failure) {
        // Another report may have been opened while the request ran, and then this box is gone and
        // there is nothing to put back.
        if (!u.live(status->box)) return;
        // Setting the box can raise the same change event as a pick. With "seen" shown and a
        // failed "fixed", the box goes back to "seen"; without the flag that would be sent as a
        // new request.
        status->putting_back = true;
        u.set_combo_value(status->box, status->shown);
        status->putting_back = false;
        widgets::let_go(u, status->box);
        tell(u, status, "Couldn't change the status", failure);
      });
}

// Takes a pick in four steps: ignore the code's own changes, hold the box, clear the text of an
// earlier failure, then send the status or leave it waiting.
void status_picked(Ui& ui, const HeaderPtr& status) {
  if (status->putting_back) return;
  const dori_ui::node::SharedText value = ui.combo_value(status->box);
  if (!value || !widgets::hold_until_reply(ui, status->box)) return;
  if (*status->note && ui.live(**status->note)) ui.set_text(**status->note, "");
  // The box stays held while the pick waits. The landing in mark_seen() sends it, and the reply to
  // that request lets the box go.
  if (status->seen_on_its_way) {
    status->waiting = *value;
    return;
  }
  change_status(ui, status, *value);
}

// Marks a new report seen under the id that was asked for; a status picked
// meanwhile goes after it. The box showed "new" all along, so a failure
// has nothing to put back: it says why.
void mark_seen(Ui& ui, const HeaderPtr& status, std::string listed_id) {
  // Set before the request starts, so a pick made at any moment until the reply is put in waiting.
  status->seen_on_its_way = true;
  const auto landed = [status](Ui& u) {
    status->seen_on_its_way = false;
    // Takes the pick out as it reads it, so it is sent once.
    if (std::optional<std::string> waiting = std::exchange(status->waiting, std::nullopt)) {
      change_status(u, status, std::move(*waiting));
    }
  };
  // Both outcomes run landed: a pick that waited has to go out even when the "seen" failed, or its
  // box would stay held for good.
  kit::run(
      ui, status_request(std::move(listed_id), "seen"), [landed](Ui& u, bool) { landed(u); },
      [status, landed](Ui& u, const std::string& failure) {
        tell(u, status, "Couldn't mark the report seen", failure);
        landed(u);
      });
}

NodeId section_label(Ui& ui, std::string_view text) {
  return widgets::text_label(ui, "news-section-label", dori_core::unicode_case::upper(text));
}

// A read-only text area with a fixed number of visible rows; longer text doesn't make it taller.
NodeId mono_area(Ui& ui, const std::string& text, std::uint32_t rows) {
  const NodeId area = ui.text_field(text, true, "text-area", "TextArea");
  app::make_read_only(ui, area);
  if (dori_ui::node::Node* n = ui.node(area)) {
    if (auto* input = n->kind.get<dori_ui::node::TextInputData>()) input->rows = rows;
  }
  ui.add_class(area, "mono-area");
  return area;
}

// Appends at the end of root, so the order of the calls in details() is the order on the page.
void add_pane(Ui& ui, NodeId root, const std::string& title, NodeId area, bool expanded) {
  const NodeId pane = ui.titled_pane(title, area);
  ui.set_expanded(pane, expanded);
  ui.insert_child(root, Ui::kEnd, pane);
}

// A missing key or a value that is no array adds no pane, while an empty array adds one titled
// with "(0)", which tells "none" from "not sent".
void list_section(Ui& ui, NodeId root, const Json& record, const char* key, const std::string& title) {
  if (!record.is_object() || !record.contains(key) || !record[key].is_array()) return;
  const std::vector<std::string> items = news_ui::text_items(record, key);
  std::string text;
  for (const std::string& item : items) {
    if (!text.empty()) text += '\n';
    text += item;
  }
  // One item still gets 3 rows, 7 items get 7, and 200 items stop at 12.
  const auto rows = static_cast<std::uint32_t>(std::clamp<std::size_t>(items.size(), kFewestRows, kMostRows));
  add_pane(ui, root, title + " (" + std::to_string(items.size()) + ")", mono_area(ui, text, rows), false);
}

// Absent or blank text adds no pane at all, so the page has no empty sections.
void text_section(Ui& ui, NodeId root, const std::optional<std::string>& text, const std::string& title,
                  bool expanded) {
  if (!text || dori::unicode_space::is_blank(*text)) return;
  add_pane(ui, root, title, mono_area(ui, *text, kTextRows), expanded);
}

// Lays the pairs from system_rows() out in two columns, name on the left and value on the right,
// one grid row for each pair.
NodeId system_section(Ui& ui, const Json& system) {
  const NodeId grid = ui.create(dori_ui::node::Kind(dori_ui::node::GridPaneData{}), "GridPane");
  dori_ui::node::LocalStyle& gaps = ui.node(grid)->style.edit();
  gaps.hgap = 18;
  gaps.vgap = 6;
  std::uint32_t row = 0;
  for (const auto& [name, value] : system_rows(system)) {
    const NodeId label = widgets::text_label(ui, "news-field-label", name);
    const NodeId shown = widgets::text_label(ui, "report-value", value, true);
    for (const auto& [node, column] : {std::pair{label, 0u}, std::pair{shown, 1u}}) {
      // The grid reads the cell from the node itself, so column, row and spans are set before the
      // node is inserted.
      dori_ui::node::Node* n = ui.node(node);
      n->column_index = column;
      n->row_index = row;
      n->column_span = 1;
      n->row_span = 1;
      ui.insert_child(grid, Ui::kEnd, node);
    }
    ++row;
  }
  return ui.vbox({section_label(ui, "System"), grid}, 8);
}

NodeId look_button(Ui& ui, const char* text, const char* cls) {
  const NodeId button = ui.button(text);
  ui.add_class(button, cls);
  return button;
}

// Only asks for the path here; the write follows in save_report() once a path has come back. The
// text and the button are captured by value because this call has returned by then.
void export_report(Ui& ui, const std::string& pretty, const std::string& id, NodeId button) {
  ask_export_path(ui, report_file_name(id),
                  [pretty, button](Ui& u, std::string path) { save_report(u, std::move(path), pretty, button); });
}

}  // namespace

// Writes the file in the job and reports through the button's own text. The write is atomic, so a
// failed export doesn't leave half a file under the chosen name. The failure's details are not
// shown.
void save_report(Ui& ui, std::string path, std::string pretty, NodeId button) {
  kit::run(
      ui,
      [path = std::move(path), pretty = std::move(pretty)]() -> kit::Outcome<bool> {
        if (dori::Status written = dori_core::files::write_atomic(path, pretty); !written) return written.error().text();
        return true;
      },
      [button](Ui& u, bool) { u.set_text(button, "Exported"); },
      [button](Ui& u, const std::string&) { u.set_text(button, "Export failed"); });
}

namespace {

// Delete stays held while the delete is on its way and once it is done (the
// report is gone); a failure lets it go and says why.
void confirm_delete(Ui& ui, const HeaderPtr& header, NodeId remove) {
  app::confirm(ui, "Delete this report?", "Delete this report?", "It can't be restored.", [header, remove](Ui& u) {
    // Held only after the user has confirmed, so cancelling leaves the button usable. If it is
    // already held, a delete is on its way and this one is dropped.
    if (!widgets::hold_until_reply(u, remove)) return;
    kit::run(
        u,
        [client = client(), id = header->id]() -> kit::Outcome<Json> {
          if (!client) return std::string(view::kUnreachable);
          auto reply = dori_net::social::news_api::post_json(*client, "/v1/admin/reports/delete", Json{{"id", id}});
          if (!reply) return std::move(reply.error().message);
          return std::move(*reply);
        },
        [header](Ui& v, const Json&) { load(v, header->board); },
        [header, remove](Ui& v, const std::string& failure) {
          widgets::let_go(v, remove);
          tell(v, header, "Couldn't delete the report", failure);
        });
  });
}

}  // namespace

// Gives the local time, for instance "1 Jan 1970, 00:00" for 0 on a machine set to UTC. The day
// has no leading zero, the clock does.
std::string detail_date(std::int64_t millis) {
  std::int64_t seconds = millis / 1000;
  // Division rounds towards zero, so a time before 1970 with a part of a second left has to step
  // down one: -1 ms gives 0 and becomes -1, while -2000 ms is exactly -2 and stays.
  if (millis % 1000 < 0) --seconds;
  const auto t = static_cast<std::time_t>(seconds);
  std::tm local{};
  // A time that can't be split into a calendar date gives an empty text instead of fields that
  // were never filled.
  if (!localtime_r(&t, &local)) return "";
  char clock[8];
  std::snprintf(clock, sizeof clock, "%02d:%02d", local.tm_hour, local.tm_min);
  // tm_year counts from 1900. It is widened before the addition, so a far-off year can't overflow
  // an int.
  return std::to_string(local.tm_mday) + " " + kMonths[local.tm_mon] + " " +
         std::to_string(static_cast<long long>(local.tm_year) + 1900) + ", " + clock;
}

// Strings are taken without quotes, null becomes an empty value, and the rest is written as
// compact JSON: {"ram": 8, "gpu": null, "os": "Linux"} gives gpu with nothing, os with Linux and
// ram with 8. Anything but an object gives no rows.
std::vector<std::pair<std::string, std::string>> system_rows(const Json& system) {
  std::vector<std::pair<std::string, std::string>> rows;
  if (!system.is_object()) return rows;
  for (const auto& [name, value] : system.items()) {
    std::string text = value.is_string() ? value.get<std::string>()
                       : value.is_null() ? std::string()
                                         : value.dump(-1, ' ', false, Json::error_handler_t::replace);
    rows.emplace_back(name, std::move(text));
  }
  // Sorted by name, so the rows stand in the same order for every report, whatever order the
  // sender used.
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return rows;
}

void show_detail_message(Ui& ui, const BoardPtr& board, const std::string& text) {
  ui.replace_children(board->detail, {empty_state(ui, text)});
}

// Uses only the id of the listed record; the page is built from the report as the service returns
// it. The placeholder card goes up at once and is replaced by the page or by the failure text.
void open_report(Ui& ui, const BoardPtr& board, const Json& record) {
  ui.replace_children(board->detail, {skeleton::card(ui)});
  std::string id = news_ui::text_key(record, "id").value_or("");
  kit::run(
      ui,
      [client = client(), id]() -> kit::Outcome<Json> {
        if (!client) return std::string(view::kUnreachable);
        auto reply = dori_net::social::reports::get(*client, id);
        if (!reply) return std::move(reply.error().message);
        return std::move(*reply);
      },
      [board, id](Ui& u, const Json& fetched) { details(u, board, fetched, id); },
      [board](Ui& u, const std::string& failure) {
        show_detail_message(u, board, failure.empty() ? "Something went wrong" : failure);
      });
}

// Builds the header first, since the handlers share it, then adds the sections from top to bottom,
// puts the page into the detail pane and only then marks the report seen.
void details(Ui& ui, const BoardPtr& board, const Json& record, const std::string& listed_id) {
  const bool crash = news_ui::text_key(record, "kind") == "crash";
  const std::string id = news_ui::text_key(record, "id").value_or("");
  const NodeId title = widgets::text_label(
      ui, "news-article-title", news_ui::shown_key(record, "title").value_or(crash ? "Crash report" : "Bug report"), true);
  const std::string meta = news_ui::text_key(record, "username").value_or("Anonymous") + "  \u00b7  from the " +
                           news_ui::text_key(record, "source").value_or("null") + "  \u00b7  " +
                           detail_date(news_ui::integer_key(record, "createdAt")) + "  \u00b7  #" + id;

  const auto status = std::make_shared<ReportHeader>();
  status->board = board;
  status->id = id;
  status->box = ui.combo_box(std::vector<std::string>(std::begin(kStatuses), std::end(kStatuses)));
  ui.set_combo_value(status->box, news_ui::text_key(record, "status").value_or("new"));
  // Read back from the box and not from the record, so a later put-back returns to what the box
  // really showed.
  if (const dori_ui::node::SharedText shown = ui.combo_value(status->box)) status->shown = *shown;
  // Attached after the first value is set; otherwise filling the box could count as a pick and
  // send a request.
  ui.on(status->box, dori_ui::event::kValueChanged, [status](Ui& u, NodeId) { status_picked(u, status); });
  // Made once, so Copy and Export give the same text. Each handler keeps its own copy of it.
  const std::string pretty = pretty_json(record);
  const NodeId copy = look_button(ui, "Copy all", "glass-button");
  widgets::on_action(ui, copy, [pretty, copy](Ui& u) { widgets::copy_with_feedback(u, pretty, copy); });
  const NodeId exported = look_button(ui, "Export", "glass-button");
  widgets::on_action(ui, exported, [pretty, id, exported](Ui& u) { export_report(u, pretty, id, exported); });
  const NodeId remove = look_button(ui, "Delete", "danger-ghost-button");
  widgets::on_action(ui, remove, [status, remove](Ui& u) { confirm_delete(u, status, remove); });
  const NodeId gap = ui.region();
  ui.set_hgrow(gap, dori_ui::layout::kGrowAlways);
  const NodeId header =
      ui.hbox({kind_tag(ui, record), gap, widgets::text_label(ui, "label", "Status"), status->box, copy, exported, remove}, 8);
  ui.set_alignment(header, dori_ui::css::Pos::CenterLeft);
  // Can only be filled in now, because the header contains the box and the buttons. The handlers
  // made above hold the shared struct, so they see it when they run.
  status->header = header;

  const NodeId root = ui.vbox({header, title, widgets::text_label(ui, "news-card-date", meta)}, 14);
  const std::string message =
      news_ui::shown_key(record, "message").value_or("(No message - they only sent the technical details.)");
  const NodeId said = ui.vbox({section_label(ui, "What they said"), news_ui::rich_text(ui, message, "news-text")}, 6);
  ui.add_class(said, "news-callout");
  ui.insert_child(root, Ui::kEnd, said);
  // Checked here because a system section without an object would be a heading over an empty grid.
  if (record.is_object() && record.contains("system") && record["system"].is_object()) {
    ui.insert_child(root, Ui::kEnd, system_section(ui, record["system"]));
  }
  list_section(ui, root, record, "modules", "Enabled Dori modules");
  list_section(ui, root, record, "mods", "Mods");
  // The crash report starts open because it is what a reader of a crash wants first; the log
  // starts folded.
  text_section(ui, root, news_ui::text_key(record, "crash"), "Crash report", true);
  text_section(ui, root, news_ui::text_key(record, "log"), "Log (end)", false);
  ui.set_padding(root, {16, 18, 20, 18});
  ui.add_class(root, "report-detail");
  const NodeId scroll = ui.scroll_pane(root);
  ui.set_fit_to_width(scroll);
  ui.add_class(scroll, "scroll-pane");
  ui.replace_children(board->detail, {scroll});
  // Comes last because a failure is written into the header, which has to be on the page by then.
  // Only the status "new" in the record itself counts: a report without one shows "new" in the box
  // but sends nothing.
  if (news_ui::text_key(record, "status") == "new") mark_seen(ui, status, listed_id);
}

}  // namespace dori_launcher::screens::news::bug_reports
