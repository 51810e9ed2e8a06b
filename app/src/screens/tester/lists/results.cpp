// The owner's results page: every tester's totals per build, then one card
// per report with its attachments, a status switch and its tracker issue.
// A downloaded attachment is another tester's file: it is written private
// and opened only when it is of a kind the report form takes.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "dori/core/endpoints.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/modrinth/request.hpp"
#include "dori/core/unicode_case.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/screens/advent/json.hpp"
#include "dori/launcher/screens/tester/lists.hpp"
#include "dori/launcher/screens/tester/report.hpp"
#include "dori/launcher/screens/tester/window.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/net/json.hpp"
#include "dori/ui/filechooser/chooser.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"
#include "dori/url.hpp"
#include "screens/tester/lists/nodes.hpp"

namespace dori_launcher::screens::tester::lists {
namespace {

namespace folder_io = dori_core::folder_io;
namespace fs = std::filesystem;
namespace tester = dori_net::social::tester;
using advent::json_str;
using dori_core::modrinth::form_encode;
using dori_ui::ui::Ui;

// The largest attachment the report form sends, and so the largest taken.
constexpr std::uint64_t kFileLimit = std::uint64_t{200} << 20;
// The time given to an attachment's download in save_file: 600 seconds is ten minutes, against the
// 20 seconds of the list requests in fetch_results.
constexpr std::chrono::seconds kFileTime{600};

// A member's text; `missing` only when there is no such member.
std::string text_or(const Json& record, std::string_view key, std::string_view missing) {
  // A record that is no object counts as having no member, so it gives `missing` too. A member
  // that is there goes to json_str whatever its type, and `missing` is then not used.
  if (!record.is_object() || !record.contains(key)) return std::string(missing);
  return json_str(record, key);
}

// A number member rounded half up (the floor of the value plus 0.5).
std::int64_t rounded(const Json& record, std::string_view key) {
  // A record that is no object, a missing member and a member that is no number all give 0, so a
  // caller can't tell them from a real 0.
  if (!record.is_object()) return 0;
  const auto it = record.find(key);
  if (it == record.end() || !it->is_number()) return 0;
  const double value = it->get<double>();
  // NaN is sorted out before the floor, as it has no whole number to round to.
  if (std::isnan(value)) return 0;
  // 12.5 becomes floor(13.0) = 13 and 12.4 becomes floor(12.9) = 12; a negative half goes up as
  // well, -2.5 to -2. A result that as_i64 doesn't take gives 0.
  return dori_net::json::as_i64(Json(std::floor(value + 0.5))).value_or(0);
}

// The member as an object, or a shared empty one, so callers can loop over it without checks. It
// returns a reference into `record`, which must outlive its use; the empty object is static so
// that the reference stays valid in that case too.
const Json& object_of(const Json& record, std::string_view key) {
  static const Json empty = Json::object();
  if (!record.is_object()) return empty;
  const auto it = record.find(key);
  return it != record.end() && it->is_object() ? *it : empty;
}

// One build's part of a tester's line. For build 1.4.2 with 4 launches, 12.5 minutes, two tests
// answered works and one broken it reads "1.4.2: 4 starts, 13 min, 2 ✓ 1 ✗ 0 skipped", after a
// separator that sets it off from the name or the build before.
std::string segment(const std::string& build, const Json& values) {
  std::int64_t works = 0;
  std::int64_t broken = 0;
  std::int64_t skipped = 0;
  // items() only refers to the object it walks. That holds here because object_of returns a
  // reference; a copy returned by value could be gone before the loop's first step.
  for (const auto& [item, answer] : object_of(values, "feedback").items()) {
    const auto state = answer.is_object() ? answer.find("state") : answer.end();
    const bool text = answer.is_object() && state != answer.end() && state->is_string();
    if (text && *state == "works") {
      ++works;
    } else if (text && *state == "broken") {
      ++broken;
    } else {
      // Whatever is neither works nor broken lands here: a skipped test, but also an answer
      // without a state or with one that is no string.
      ++skipped;
    }
  }
  return "   ·   " + build + ": " + std::to_string(number_of(values, "launches")) + " starts, " +
         std::to_string(rounded(values, "minutes")) + " min, " + std::to_string(works) + " ✓ " +
         std::to_string(broken) + " ✗ " + std::to_string(skipped) + " skipped";
}

// One change of a card on its way at a time: `busy` is the card's.
void change_status(Ui& ui, const std::string& id, const std::string& status, const std::shared_ptr<bool>& busy) {
  // The three status buttons of a card share this flag, so a click on one is dropped while the
  // request of another is still out. It is a plain bool, touched in the click and in the
  // completion callback but not in the background work.
  if (*busy) return;
  *busy = true;
  widgets::background(
      ui, [client = client_of_app(), id, status] { return set_report_status(client, id, status); },
      [busy](Ui& u, bool changed) {
        *busy = false;
        // After a change the page is shown again instead of this card being patched. After a
        // failure the card stays as it was, and as the flag is already cleared the owner can click
        // again.
        if (changed) window::show_page(u, "results");
      });
}

// The downloaded file, committed below the target's folder; the failure's
// text.
std::optional<std::string> save_file(const ClientPtr& client, const std::string& id, const std::string& name,
                                     const fs::path& target) {
  // The return value is the failure, so an empty optional means that the file was saved.
  if (!client || !client->context) return "Couldn't reach the Dori server";
  // Both values come from the report's record and may hold characters such as & or #, which would
  // change the query if they were not encoded.
  auto body = tester::download(*client, "/v1/tester/report/file?id=" + form_encode(id) + "&name=" + form_encode(name),
                               kFileTime, kFileLimit);
  if (!body) return body.error().message;
  std::error_code made;
  fs::create_directories(target.parent_path(), made);
  // The error code is checked and not the return value, because create_directories also returns
  // false when the folder is already there.
  if (made) return made.message();
  auto folder = folder_io::open(target.parent_path());
  if (!folder) return folder.error().text();
  // The file is created by name within the folder opened above, with mode 0600: only its owner may
  // read or write it.
  auto file = folder_io::NewFile::create(folder->get(), target.filename().string(), 0600);
  if (!file) return file.error().text();
  if (auto copied = dori_net::http::copy_body_to_file(*body, file->fd()); !copied) return copied.error().message;
  // The commit comes last. A copy that fails has returned before it, so a partly received body is
  // not committed under the chosen name.
  if (const dori::Status committed = file->commit(); !committed) return committed.error().text();
  return std::nullopt;
}

}  // namespace

// Makes two requests one after the other, the reports and then the overview, and stops at the
// first that fails. `error` is set on each failed path, and results_filled looks at it before
// anything else.
Results fetch_results(const ClientPtr& client) {
  Results out;
  if (!client || !client->context) {
    out.error = "Couldn't reach the Dori server";
    return out;
  }
  // Returns the reply or none. On failure it also writes the message to out.error, which it holds
  // by reference, so the callers below just return `out`.
  const auto get = [&](std::string_view path) -> std::optional<Json> {
    auto request = tester::authorized_get(*client->context, path, std::chrono::seconds(20), tester::kListLimit);
    if (!request) {
      out.error = request.error().message;
      return std::nullopt;
    }
    auto reply = tester::call(*client, std::move(*request));
    if (!reply) {
      out.error = reply.error().message;
      return std::nullopt;
    }
    return std::move(*reply);
  };
  const std::optional<Json> reports = get("/v1/tester/reports");
  if (!reports) return out;
  out.reports = array_of(*reports, "reports");
  const std::optional<Json> overview = get("/v1/tester/overview");
  if (!overview) return out;
  out.overview = *overview;
  return out;
}

// The client is taken here, when the lambda is made, and not inside the background work. The
// container may be gone by the time the reply arrives; results_filled checks for that.
void results_page(Ui& ui, NodeId container) {
  widgets::background(
      ui, [client = client_of_app()] { return fetch_results(client); },
      [container](Ui& u, const Results& result) { results_filled(u, container, result); });
}

// The tester's name followed by one segment for each member of "builds"; a tester without builds
// gives the name alone.
std::string tester_line(const Json& tester) {
  std::string line = json_str(tester, "name");
  for (const auto& [build, values] : object_of(tester, "builds").items()) line += segment(build, values);
  return line;
}

// The address of an issue on the tracker, or an empty string when the host is not a plain host
// name with an optional port. A slash, an @, a space or a byte outside ASCII in the host gives the
// empty string, and report_card then adds no button.
std::string tracker_address(std::string_view host, std::string_view key) {
  // The check for an empty host is needed because all_of is true for an empty range.
  const bool plain = !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == ':';
  });
  if (!plain) return {};
  return "https://" + std::string(host) + "/issue/" + dori::url::path_segment(key);
}

void results_filled(Ui& ui, NodeId container, const Results& result) {
  // The owner may have left the page while the lists were loading; then there is nothing to fill.
  if (!ui.live(container)) return;
  // An error wins even when the reports had arrived and only the overview failed.
  if (result.error) {
    show_failure(ui, container, "Results", *result.error);
    return;
  }
  ui.replace_children(container, {title_label(ui, "Results")});
  const NodeId testers = ui.vbox(
      {styled_label(ui, "Testers", "-fx-text-fill: -dori-text; -fx-font-size: 15px; -fx-font-weight: bold;")}, 8);
  ui.add_class(testers, "tw-card");
  for (const Json& tester : array_of(result.overview, "testers")) {
    ui.insert_child(testers, Ui::kEnd, muted_line(ui, tester_line(tester)));
  }
  ui.insert_child(container, Ui::kEnd, testers);
  // The testers' card is already in place here, so with no reports the page still shows the
  // totals.
  if (!result.reports.is_array() || result.reports.empty()) {
    ui.insert_child(container, Ui::kEnd, muted_line(ui, "No reports yet."));
    return;
  }
  for (const Json& report : result.reports) ui.insert_child(container, Ui::kEnd, report_card(ui, report));
}

// Builds the card from a report that lives only as long as the result it came from. The handlers
// below therefore capture copies of the id, names and address, not the report.
NodeId report_card(Ui& ui, const Json& report) {
  const NodeId card = ui.vbox({}, 8);
  ui.add_class(card, "tw-card");
  const std::string id = json_str(report, "id");
  const std::string type = text_or(report, "type", "bug");
  std::string header = dori_core::unicode_case::upper(type);
  if (const std::string item = json_str(report, "item"); !item.empty()) header += " · " + item;
  // This value is printed in the card's details and also picks the highlighted button below, so a
  // report without a status shows as open in both places.
  const std::string status = text_or(report, "status", "open");
  // The elements of a braced list are evaluated from left to right, so the labels are created and
  // inserted in this order: header, title, details.
  for (const NodeId n :
       {styled_label(ui, header,
                     std::string("-fx-text-fill: ") + (type == "suggestion" ? "#7FB2FF" : "#FF6B73") +
                         "; -fx-font-size: 10px; -fx-font-weight: bold;"),
        styled_label(ui, json_str(report, "title"),
                     "-fx-text-fill: -dori-text; -fx-font-size: 14px; -fx-font-weight: bold;", true),
        styled_label(ui,
                     json_str(report, "name") + "  ·  " + json_str(report, "version") + "  ·  " +
                         format_time(number_of(report, "at")) + "  ·  " + status,
                     "-fx-text-fill: -dori-text-3; -fx-font-size: 11px;")}) {
    ui.insert_child(card, Ui::kEnd, n);
  }
  // Trimming only decides whether there is anything to show; the text itself is shown untrimmed.
  if (const std::string text = json_str(report, "text"); !dori::unicode_space::trim(text).empty()) {
    ui.insert_child(card, Ui::kEnd, muted_line(ui, text));
  }

  const NodeId files = ui.flow_pane({}, 6, 6);
  for (const Json& file : array_of(report, "files")) {
    const std::string name = file.is_string() ? file.get<std::string>() : std::string();
    const NodeId chip = classed_button(ui, name, {"button", "ghost-button"});
    widgets::on_action(ui, chip, [id, name](Ui& u) { download(u, id, name); });
    ui.insert_child(files, Ui::kEnd, chip);
  }
  ui.insert_child(card, Ui::kEnd, files);

  struct StatusButton {
    const char* status;
    const char* label;
  };
  const NodeId row = ui.hbox({}, 8);
  // One flag for the whole card, shared by the handlers of its three buttons; change_status reads
  // and sets it.
  auto busy = std::make_shared<bool>(false);
  for (const StatusButton& s : {StatusButton{"open", "Open"}, StatusButton{"fixed", "Fixed"},
                                StatusButton{"wontfix", "Won't fix"}}) {
    // The button of the current status gets the primary look. A status that is none of the three
    // highlights no button.
    const NodeId b = classed_button(ui, s.label, {"button", status == s.status ? "primary-button" : "ghost-button"});
    widgets::on_action(ui, b,
                       [id, next = std::string(s.status), busy](Ui& u) { change_status(u, id, next, busy); });
    ui.insert_child(row, Ui::kEnd, b);
  }
  // The member must be known to exist before it is read with [], as a const object can't add a
  // missing key.
  if (report.is_object() && report.contains("youtrack") && !report["youtrack"].is_null()) {
    const std::string key = json_str(report, "youtrack");
    // No tracker host set: no button.
    if (const std::string address = tracker_address(dori_core::endpoints::current().issue_tracker, key);
        !address.empty()) {
      const NodeId b = classed_button(ui, "Open " + key + " in YouTrack", {"button", "ghost-button"});
      widgets::on_action(ui, b, [address](Ui&) { widgets::open_or_log(address); });
      ui.insert_child(row, Ui::kEnd, b);
    }
  }
  ui.insert_child(card, Ui::kEnd, row);
  return card;
}

void download(Ui& ui, const std::string& id, const std::string& name) {
  dori_ui::filechooser::ChooserSpec spec("");
  // The id in front keeps equally named attachments of two reports apart: shot.png of reports 7
  // and 8 is offered as 7-shot.png and 8-shot.png.
  spec.file_name(id + "-" + name);
  dori_ui::filechooser::show_save_dialog(ui, spec, [id, name](Ui& u, std::string path) {
    // An empty path means that no file was picked, and nothing is fetched.
    if (!path.empty()) download_to(u, id, name, fs::path(path));
  });
}

// Fetches and writes the file in the background, then opens it or its folder. The failure's text
// goes to the log; the callback learns only whether the file was saved.
void download_to(Ui& ui, const std::string& id, const std::string& name, const fs::path& target) {
  widgets::background(
      ui, [client = client_of_app(), id, name, target] {
        std::optional<std::string> failure = save_file(client, id, name, target);
        if (failure) {
          log_warn("[tester] download failed", *failure);
        } else {
          log_info("[tester] downloaded " + name + " of report " + id);
        }
        return !failure.has_value();
      },
      [target](Ui&, bool saved) {
        // The name checked below is the one picked in the dialog, which the file now has on disk,
        // not the attachment's own name.
        if (!saved) return;
        // Another tester's file: opened with its program only when the
        // report form would take it, else its folder is shown.
        widgets::open_or_log(report::allowed_name(target.filename().string()) ? target.string()
                                                                                : target.parent_path().string());
      });
}

}  // namespace dori_launcher::screens::tester::lists
