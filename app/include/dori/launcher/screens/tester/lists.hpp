#pragma once
// The tester window's list pages and what they exchange with the service:
// the issue, report and comment records read member by member, the report
// states with their colours and sentences, the five requests, the known
// issues page, the tester's own reports, the owner's results page, and the
// status orderings the owner panel and the news board sort with.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/net/social/tester.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::tester::lists {

using dori_core::Json;
using dori_net::social::tester::Client;
using dori_ui::node::NodeId;
using ClientPtr = std::shared_ptr<const Client>;

// ---- Records ---------------------------------------------------------------

// A number member: a JSON number cut toward zero and saturated (NaN 0); a
// missing member and every other value (a string "5" too) 0.
std::int64_t number_of(const Json& record, std::string_view key);
// A boolean member: set only when it is JSON true.
bool flag_of(const Json& record, std::string_view key);
// An array member; an empty array when missing or of another kind.
const Json& array_of(const Json& record, std::string_view key);
// A report's or issue's state: "New" when the member is missing (or the
// record is no object), the empty text when it is null.
std::string state_of(const Json& record);

// The state's colour, "#8A8A95" for a text not in the table (exact match).
std::string state_color(std::string_view state);
// The sentence that says what the state means to the tester; empty for a
// text not in the table.
std::string state_explanation(std::string_view state);
// Epoch milliseconds as the local "%d.%m. %H:%M"; empty out of range.
std::string format_time(std::int64_t epoch_ms);
// The type's style class suffix: lower-cased, every run of characters but
// "a" to "z" one "-" ("Feature Request" feature-request).
std::string type_slug(std::string_view type);

// ---- Requests (blocking: background tasks only) ------------------------------

// A list request's outcome: the array, or the failure's text.
struct Listed {
  std::optional<std::string> error;
  Json items = Json::array();
};

// The tester client of the App's service handle; null without one.
ClientPtr client_of_app();

// GET /v1/tester/issues: its `issues` array.
Listed fetch_issues(const ClientPtr& client);
// GET /v1/tester/my-reports?read=1: its `reports` array.
Listed fetch_my_reports(const ClientPtr& client);
// POST /v1/tester/issue/metoo?id={}&version={}; logs "[tester] me too on {}".
bool send_me_too(const ClientPtr& client, const std::string& id, const std::string& version);
// POST /v1/tester/report/reply {"id", "text"}; the failure's text, if any.
std::optional<std::string> send_reply(const ClientPtr& client, const std::string& id, const std::string& text);
// POST /v1/tester/report/status?id={}&status={}, logged either way.
bool set_report_status(const ClientPtr& client, const std::string& id, const std::string& status);

// ---- Known issues -------------------------------------------------------------

// The load's completion: the page in `container`, or the failure under its
// title. A container that is gone takes nothing.
void known_page(dori_ui::ui::Ui& ui, NodeId container, const Listed& result);
// The page's "I have this too" sends by issue id: those on their way and
// those noted. A row built again (a keystroke, a filter) shows its issue's
// send as it stands, so one issue is never counted twice.
struct MeToos {
  std::set<std::string> sending;
  std::set<std::string> noted;
  // The buttons built for each issue (those gone dropped as the issue's
  // are met); a send's answer lands on those still shown.
  std::map<std::string, std::vector<NodeId>> buttons;
};
using MeToosPtr = std::shared_ptr<MeToos>;

// One issue's row with its "I have this too" button, as `sends` has it.
NodeId known_row(dori_ui::ui::Ui& ui, const Json& issue, const MeToosPtr& sends);
// At most this many rows are built per render; the count covers every match.
inline constexpr std::size_t kKnownRows = 300;

// ---- My reports -----------------------------------------------------------------

// Loads the tester's reports and rebuilds `container` when they arrive.
void load_mine(dori_ui::ui::Ui& ui, NodeId container);
// The page built from a load's outcome.
void mine_built(dori_ui::ui::Ui& ui, NodeId container, const Listed& result);
// One report's card; its reply reloads `container`.
NodeId mine_card(dori_ui::ui::Ui& ui, const Json& report, NodeId container);

// ---- Results (owners) -------------------------------------------------------------

// The load of both lists or its failure's text.
struct Results {
  std::optional<std::string> error;
  Json reports = Json::array();
  Json overview = Json::object();
};
// GET /v1/tester/reports, then /v1/tester/overview.
Results fetch_results(const ClientPtr& client);
// Loads both lists and fills `container` with the page.
void results_page(dori_ui::ui::Ui& ui, NodeId container);
// The fill of `container` from a load's outcome.
void results_filled(dori_ui::ui::Ui& ui, NodeId container, const Results& result);
// One tester's line: the name and a segment per build.
std::string tester_line(const Json& tester);
// One report's card.
NodeId report_card(dori_ui::ui::Ui& ui, const Json& report);
// The tracker's page of the issue key, the key one path segment; empty
// without a host.
std::string tracker_address(std::string_view host, std::string_view key);
// Asks where to save the report's file, then downloads it there.
void download(dori_ui::ui::Ui& ui, const std::string& id, const std::string& name);
// Downloads the file to `target` on a background task, private (0600), and
// opens it when the report form would take its name, else its folder.
void download_to(dori_ui::ui::Ui& ui, const std::string& id, const std::string& name,
                 const std::filesystem::path& target);

// ---- Orderings ------------------------------------------------------------------

// The entries of a list (none for a non-array), "released" ones first, then
// by name (bytes); entries alike keep their order.
std::vector<Json> released_first(const Json& list);
// The same with "testing" (a missing status too) first, then "released",
// then the rest.
std::vector<Json> testing_first(const Json& list);
// Report groups (arrays): more open reports first, then more reports; a
// strict comes-before test for a stable sort.
bool open_reports_first(const Json& a, const Json& b);

}  // namespace dori_launcher::screens::tester::lists
