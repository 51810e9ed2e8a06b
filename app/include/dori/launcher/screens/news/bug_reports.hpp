#pragma once
// The staff's board of the bug and crash reports players send: a list with
// its views (open, all, crashes, bugs, fixed, grouped by cause), a detail
// pane with one report in full, status changes, copy, export and delete,
// marking a whole cause group fixed, and one JSON file of every open
// report.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/ui/filechooser/chooser.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::news::bug_reports {

using dori_core::Json;
using dori_ui::node::NodeId;

// One board page's state, shared by its handlers and the completions of
// its requests. UI thread only.
struct Board {
  // The records of the last successful load, in the reply's order.
  std::vector<Json> reports;
  // The cause group opened in the grouped view.
  std::optional<std::string> open_group;
  NodeId list;
  NodeId detail;
  NodeId filter;
};
using BoardPtr = std::shared_ptr<Board>;

// ---- The board ----------------------------------------------------------

// Builds the board page, shows it and starts the first load.
void show_board(dori_ui::ui::Ui& ui);
// The board page with its first load started; `show_board` shows it.
NodeId build(dori_ui::ui::Ui& ui, const BoardPtr& board);
// Loads every report on a background task, then lists them again (or shows
// the failure in the list, the records kept).
void load(dori_ui::ui::Ui& ui, const BoardPtr& board);
// Fills the list from the records by the view chosen.
void render_list(dori_ui::ui::Ui& ui, const BoardPtr& board);
// Whether the record passes the view's choice ("Open", "Fixed",
// "Crashes", "Bugs"; any other passes all).
bool passes(const Json& record, std::string_view choice);
// One report's row; a click opens it in the detail pane.
NodeId report_row(dori_ui::ui::Ui& ui, const BoardPtr& board, const Json& record);
// The status tag: "New", "Seen", "Fixed", "Won't fix"; a missing status is
// new, an unknown one shows "New" under its own class.
NodeId status_tag(dori_ui::ui::Ui& ui, const std::optional<std::string>& status);
// A report still needs work: no object, no status, or "new" or "seen".
bool is_open(const Json& record);
// The row's title: the title, else the message when either is not blank,
// else "(no message)".
std::string title_text(const Json& record);
// "{user}  ·  {source}" and the version, game and auto parts.
std::string meta_text(const Json& record);

// ---- One report ---------------------------------------------------------

// Fetches the report and shows it in the detail pane.
void open_report(dori_ui::ui::Ui& ui, const BoardPtr& board, const Json& record);
// The detail view of the fetched record; a new report is then marked seen
// under the listed id.
void details(dori_ui::ui::Ui& ui, const BoardPtr& board, const Json& record, const std::string& listed_id);
void show_detail_message(dori_ui::ui::Ui& ui, const BoardPtr& board, const std::string& text);
// The local time of the epoch milliseconds as "7 Mar 2025, 09:05"; empty
// beyond the dates the calendar can show.
std::string detail_date(std::int64_t millis);
// The system rows: names in byte order with their values as text.
std::vector<std::pair<std::string, std::string>> system_rows(const Json& system);
// Writes the report's JSON to the chosen path whole, on a background task;
// the button then reads "Exported" or "Export failed".
void save_report(dori_ui::ui::Ui& ui, std::string path, std::string pretty, NodeId button);
// The suggested name of one report's export; a "/" or a control character
// of the id becomes "_".
std::string report_file_name(std::string_view id);

// ---- The grouped view ---------------------------------------------------

// A record's cause: its "group", else its "id", else the empty text.
std::string group_key(const Json& record);
struct Group {
  std::string key;
  std::vector<Json> records;
  // How many of the records are open.
  std::size_t open = 0;
};
// The records' groups, most open first, then the larger, else in the order
// they first come.
std::vector<Group> sorted_groups(const std::vector<Json>& reports);
// The group rows, or the opened group with its reports.
void render_groups(dori_ui::ui::Ui& ui, const BoardPtr& board);
// Marks every report of the group that is not fixed or won't-fix fixed,
// one after another; stops at the first failure.
void mark_group_fixed(dori_ui::ui::Ui& ui, std::vector<Json> records, const BoardPtr& board, NodeId button);

// ---- Export -------------------------------------------------------------

// JSON as staff copy and export it: two spaces a level, members in the
// order they came, no line break at the end.
std::string pretty_json(const Json& value);
// The ids of the open reports, in order ("" for one without an id).
std::vector<std::string> open_ids(const std::vector<Json>& reports);
// "Export open": the open reports in full, into the file chosen.
void export_open_reports(dori_ui::ui::Ui& ui, const BoardPtr& board, NodeId button);
// Fetches the reports one after another and writes them to the path as
// one array, whole or not at all; the button tells how it went.
void export_to(dori_ui::ui::Ui& ui, std::vector<std::string> ids, std::string path, NodeId button);
// "dori-open-reports-{local date}.json" at the epoch milliseconds.
std::string open_reports_file_name(std::int64_t now_ms);
// Where the export dialogs start: ~/Downloads when it is a folder. Looks at
// the disk: for worker threads.
std::optional<std::string> export_folder();
// The save dialog of an export proposing `file_name`, started where
// export_folder says (found on a worker); `chosen` runs with the path picked.
void ask_export_path(dori_ui::ui::Ui& ui, std::string file_name, dori_ui::filechooser::DonePath chosen);

}  // namespace dori_launcher::screens::news::bug_reports
