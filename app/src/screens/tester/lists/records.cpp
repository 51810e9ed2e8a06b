// The tester records read member by member, the report states, the short
// local time, and the five requests of the list pages. The requests block
// and run on background tasks only.

#include <chrono>
#include <cmath>
#include <limits>
#include <string>

#include "dori/core/modrinth/request.hpp"
#include "dori/core/unicode_case.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/screens/tester/lists.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/net/json.hpp"

namespace dori_launcher::screens::tester::lists {
namespace {

namespace tester = dori_net::social::tester;
using dori_core::modrinth::form_encode;

// The views point at literals, so rows and what is read from them stay valid for the whole
// program.
struct StateRow {
  std::string_view state;
  std::string_view color;
  std::string_view explanation;
};
// Looked up by exact, case-sensitive text. A colour has to keep the form of a hash and six digits,
// since the list pages append two more for the opacity of the badge background.
constexpr StateRow kStates[] = {
    {"New", "#9AA4B2", "Waiting for the team to look at it."},
    {"Sending", "#9AA4B2", "Still uploading to the team's tracker."},
    {"Confirmed", "#7FB2FF", "The team can see it too - it's on the list."},
    {"In Progress", "#F2C14E", "Someone is working on it right now."},
    {"Needs Info", "#FF9F5A", "The team needs more from you - see the comments and reply below."},
    {"Testing", "#B38CFF", "Done - please check it in the newest tester build and tell us if it works."},
    {"Fixed", "#4CD07D", "Fixed."},
    {"Verified", "#4CD07D", "Fixed and checked."},
    {"Duplicate", "#8A8A95", "Someone reported the same thing already."},
    {"Won't Fix", "#8A8A95", "Not something we'll change."},
    {"Can't Reproduce", "#8A8A95", "The team couldn't make it happen - more details or a video help."},
};
// For a state the table doesn't have; its explanation is then empty, so the badge still appears
// but says nothing more.
constexpr std::string_view kOtherColor = "#8A8A95";

const StateRow* state_row(std::string_view state) {
  for (const StateRow& row : kStates) {
    if (row.state == state) return &row;
  }
  return nullptr;
}

// The reply's array member, or an empty array; the failure's text.
Listed list_of(const ClientPtr& client, std::string_view path, std::string_view member) {
  // The client is null when the app has no network, so this ends as an ordinary error text on the
  // page.
  if (!client || !client->context) return {"Couldn't reach the Dori server", Json::array()};
  // Preparing the request can fail by itself, before anything is sent; that failure and the call's
  // own are passed on in the same way.
  auto request = tester::authorized_get(*client->context, path, std::chrono::seconds(20), tester::kListLimit);
  if (!request) return {request.error().message, Json::array()};
  auto reply = tester::call(*client, std::move(*request));
  if (!reply) return {reply.error().message, Json::array()};
  // A reply without the member, or with something else than an array there, counts as success with
  // an empty list.
  return {std::nullopt, array_of(*reply, member)};
}

// A POST without a body; the failure's text, if any.
std::optional<std::string> post(const ClientPtr& client, const std::string& path, std::chrono::seconds limit,
                                std::string body = {}, const std::optional<std::string>& type = std::nullopt) {
  // A returned text means failure and no value means success, so callers test it the opposite way
  // from a bool.
  if (!client || !client->context) return "Couldn't reach the Dori server";
  auto request = tester::with_body(*client->context, path, limit, std::move(body), type);
  if (!request) return request.error().message;
  auto reply = tester::call(*client, std::move(*request));
  if (!reply) return reply.error().message;
  // The reply's content isn't looked at; that the call succeeded is enough.
  return std::nullopt;
}

}  // namespace

// Never fails: a record that isn't an object, a missing member and a number as_i64 can't give all
// read 0. Callers can't tell these from a real 0.
std::int64_t number_of(const Json& record, std::string_view key) {
  if (!record.is_object()) return 0;
  const auto it = record.find(key);
  // Numbers only: a text, even "5", reads 0.
  if (it == record.end() || !it->is_number()) return 0;
  return dori_net::json::as_i64(*it).value_or(0);
}

// True only for a JSON true; 1 and "true" read false.
bool flag_of(const Json& record, std::string_view key) {
  if (!record.is_object()) return false;
  const auto it = record.find(key);
  return it != record.end() && it->is_boolean() && it->get<bool>();
}

// Returns a reference into the record, or to one static empty array. The record must therefore
// outlive the result, so don't pass a temporary.
const Json& array_of(const Json& record, std::string_view key) {
  static const Json empty = Json::array();
  if (!record.is_object()) return empty;
  const auto it = record.find(key);
  return it != record.end() && it->is_array() ? *it : empty;
}

// A record without a state is "New", while one whose state can't be read as text falls back to an
// empty string. The empty one gets the grey colour and no explanation.
std::string state_of(const Json& record) {
  if (!record.is_object() || !record.contains("state")) return "New";
  return widgets::json_string_or(record, "state", "");
}

std::string state_color(std::string_view state) {
  const StateRow* row = state_row(state);
  return std::string(row ? row->color : kOtherColor);
}

std::string state_explanation(std::string_view state) {
  const StateRow* row = state_row(state);
  return row ? std::string(row->explanation) : std::string();
}

// Takes milliseconds and shows day, month, hour and minute without the year: 5 March, 14:07
// becomes "05.03. 14:07".
std::string format_time(std::int64_t epoch_ms) { return widgets::local_time_text(epoch_ms, "%d.%m. %H:%M"); }

// Each run of characters other than a to z becomes one dash, digits included: "Feature Request"
// gives "feature-request", and "UI 2" gives "ui-" with the dash left at the end. An empty type
// gives an empty slug.
std::string type_slug(std::string_view type) {
  std::string slug;
  // True after a dash was written, which keeps the rest of the run from adding more; the next
  // letter resets it.
  bool in_run = false;
  for (const char c : dori_core::unicode_case::lower(type)) {
    if (c >= 'a' && c <= 'z') {
      slug += c;
      in_run = false;
    } else if (!in_run) {
      slug += '-';
      in_run = true;
    }
  }
  return slug;
}

// The pages call this on the UI thread and hand the result to their task, so the task needn't
// reach into the app. Null without a network, which list_of and post turn into an error text.
ClientPtr client_of_app() {
  const app::AppPtr app = app::app();
  if (!app->net()) return nullptr;
  return std::make_shared<const Client>(Client{
      app->net()->core,
      dori_net::http::agent_with_timeouts(std::chrono::seconds(15), dori_net::http::RedirectPolicy::Normal)});
}

Listed fetch_issues(const ClientPtr& client) { return list_of(client, "/v1/tester/issues", "issues"); }

Listed fetch_my_reports(const ClientPtr& client) {
  return list_of(client, "/v1/tester/my-reports?read=1", "reports");
}

// The id and version are encoded because they go into the query, where an "&" in one would
// otherwise begin a new parameter.
bool send_me_too(const ClientPtr& client, const std::string& id, const std::string& version) {
  const std::string path = "/v1/tester/issue/metoo?id=" + form_encode(id) + "&version=" + form_encode(version);
  // A value here is the failure's text. It is dropped, as the button only says "Couldn't send".
  if (post(client, path, std::chrono::seconds(20))) return false;
  log_info("[tester] me too on " + id);
  return true;
}

// The id and text travel as JSON in the body, so unlike the requests with a query they need no
// form encoding.
std::optional<std::string> send_reply(const ClientPtr& client, const std::string& id, const std::string& text) {
  Json body = Json::object();
  body["id"] = id;
  body["text"] = text;
  auto failure = post(client, "/v1/tester/report/reply", std::chrono::seconds(30), dori_net::http::json_body(body),
                      "application/json");
  // Logs the report's id but not what the tester wrote.
  if (!failure) log_info("[tester] replied on report " + id);
  return failure;
}

// The caller learns only whether it worked; the reason for a failure goes to the log.
bool set_report_status(const ClientPtr& client, const std::string& id, const std::string& status) {
  const std::string path = "/v1/tester/report/status?id=" + form_encode(id) + "&status=" + form_encode(status);
  if (auto failure = post(client, path, std::chrono::seconds(15))) {
    log_warn("[tester] status change failed", *failure);
    return false;
  }
  log_info("[tester] report " + id + " -> " + status);
  return true;
}

}  // namespace dori_launcher::screens::tester::lists
