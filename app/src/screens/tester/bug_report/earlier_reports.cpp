// The aside of the bug report dialog: the player's earlier reports with
// their state and the day each was sent.

#include <ctime>
#include <limits>
#include <utility>

#include "dori/launcher/screens/servers/discover/partner.hpp"
#include "dori/launcher/screens/tester/bug_report.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"

namespace dori_launcher::screens::bug_report {
namespace {

using dori_core::Json;
using dori_ui::ui::Ui;

constexpr std::size_t kShownReports = 8;
constexpr const char* kUnreachable = "Couldn't reach the Dori server";

// A status not named here, including "new", counts as open.
const char* badge_text(std::string_view status) {
  if (status == "fixed") return "FIXED";
  if (status == "wontfix") return "CLOSED";
  if (status == "seen") return "LOOKING";
  return "OPEN";
}

// The report's status, "new" when it has none.
std::string status_of(const Json& report) {
  // For anything but an object the iterator starts at end(), so the next line falls through to
  // "new" without looking at a value.
  const auto it = report.is_object() ? report.find("status") : report.end();
  return it != report.end() && it->is_string() ? it->get<std::string>() : "new";
}

// A scripted run or a missing client fails here before any request. Its text has no "Sign in" in
// it, so the aside shows the general message.
dori::Result<Json> load(const std::optional<dori_net::social::news_api::Client>& client, bool scripted) {
  if (scripted || !client) return dori::Error("Couldn't reach the server");
  return get_list(*client, "/v1/reports/mine", "reports");
}

NodeId row(Ui& ui, const Json& report) {
  // A title of blanks counts as none, so the row never starts with an empty line.
  std::string title(dori::unicode_space::trim(screens::discover::text_of(report, "title")));
  if (title.empty()) title = "Report";
  const std::string status = status_of(report);
  const NodeId name = widgets::text_label(ui, "t-strong", title, true);
  ui.set_style(name, "-fx-font-size: 13px;");
  // A minimum of 0 lets a long title shrink and wrap, while the badge beside it keeps its width.
  ui.set_min_width(name, 0);
  ui.set_max_height(name, 36);
  ui.set_max_width(name, std::numeric_limits<double>::infinity());
  ui.set_hgrow(name, 2);
  const NodeId badge =
      widgets::classed_label(ui, {"label", "report-badge", "report-badge-" + status}, badge_text(status));
  // Never narrower than its text.
  ui.set_min_width(badge, -std::numeric_limits<double>::infinity());
  const NodeId date = widgets::text_label(ui, "t-muted", sent_date(report));
  ui.set_style(date, "-fx-font-size: 11.5px;");
  const NodeId header = ui.hbox({name, badge}, 10);
  ui.set_alignment(header, dori_ui::css::Pos::TopLeft);
  const NodeId box = ui.vbox({header, date}, 4);
  ui.set_min_width(box, 0);
  ui.add_class(box, "report-row");
  return box;
}

}  // namespace

// Turns "createdAt", in milliseconds, into a day in local time: 86,400,000 is second 86,400 and in
// UTC gives "Sent 2 Jan". A missing, non-integer, zero or out-of-range value gives an empty text,
// and the row then has an empty date.
std::string sent_date(const Json& report) {
  if (!report.is_object()) return "";
  const auto at = report.find("createdAt");
  if (at == report.end() || !at->is_number_integer()) return "";
  // An unsigned value above the signed range is no date.
  if (at->is_number_unsigned() &&
      at->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return "";
  }
  const std::int64_t ms = at->get<std::int64_t>();
  if (ms == 0) return "";
  // Floor division: a time before 1970 falls on its own day.
  const std::int64_t seconds = ms / 1000 - (ms % 1000 < 0 ? 1 : 0);
  // Matters where time_t is narrower than 64 bits: the cast below would change the value.
  if (seconds < std::numeric_limits<std::time_t>::min() || seconds > std::numeric_limits<std::time_t>::max()) return "";
  const std::time_t t = static_cast<std::time_t>(seconds);
  struct tm local{};
  if (localtime_r(&t, &local) == nullptr) return "";
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  if (local.tm_mon < 0 || local.tm_mon > 11) return "";
  return "Sent " + std::to_string(local.tm_mday) + " " + kMonths[local.tm_mon];
}

// Fetches `path` and hands back the array found under `member`. Messages from the client pass
// through unchanged, because fill_your_reports looks for "Sign in" in them. A reply of the wrong
// shape is reported like an unreachable server.
dori::Result<Json> get_list(const dori_net::social::news_api::Client& client, std::string_view path,
                            const char* member) {
  auto request = dori_net::social::news_api::build_request(client, path);
  if (!request) return dori::Error(request.error().message);
  auto reply = dori_net::social::news_api::send(client, std::move(*request));
  if (!reply) return dori::Error(reply.error().message);
  if (!reply->is_object() || !reply->contains(member) || !(*reply)[member].is_array()) return dori::Error(kUnreachable);
  return std::move((*reply)[member]);
}

// The worker owns the client; the callback carries only the list's id, which may no longer be live
// when the reply comes.
void your_reports(Ui& ui, NodeId list, std::optional<dori_net::social::news_api::Client> client, bool scripted) {
  widgets::background(
      ui, [client = std::move(client), scripted] { return load(client, scripted); },
      [list](Ui& u, dori::Result<Json> reports) { fill_your_reports(u, list, reports); });
}

void fill_your_reports(Ui& ui, NodeId list, const dori::Result<Json>& reports) {
  // The dialog can be closed before the reports arrive.
  if (!ui.live(list)) return;
  std::vector<NodeId> rows;
  if (!reports) {
    const bool sign_in = reports.error().text().find("Sign in") != std::string::npos;
    rows.push_back(widgets::text_label(
        ui, "t-muted", sign_in ? "Sign in to see your earlier reports." : "Couldn't load your reports right now.", true));
  } else if (reports->empty()) {
    rows.push_back(widgets::text_label(
        ui, "t-muted", "Nothing sent yet. When you report something, you'll see here when it's looked at and fixed.",
        true));
  } else {
    for (const Json& report : *reports) {
      // Takes the first eight in the order received; nothing is sorted here.
      if (rows.size() == kShownReports) break;
      rows.push_back(row(ui, report));
    }
  }
  // Reached from all three branches with at least one row, so the skeleton cards always give way
  // to something.
  ui.replace_children(list, rows);
}

}  // namespace dori_launcher::screens::bug_report
