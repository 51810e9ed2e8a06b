// Sending a tester report: the form's fields as one JSON report, the three
// launcher logs added masked on a worker, the report created on the service
// and each attached file streamed to it; the outcome in the status line.

#include <fcntl.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dori/core/folder_io.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/modrinth/request.hpp"
#include "dori/core/settings/servers.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/screens/tester/bug_report.hpp"
#include "dori/launcher/screens/tester/lists.hpp"
#include "dori/launcher/screens/tester/report.hpp"
#include "dori/launcher/screens/tester/window.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/net/http.hpp"
#include "dori/net/json.hpp"
#include "dori/system/redact.hpp"
#include "dori/system/update_service/log.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::tester::report {
namespace {

namespace tester = dori_net::social::tester;
using dori_core::Json;
using dori_core::modrinth::form_encode;
using dori_ui::ui::Ui;

constexpr const char* kUnreachable = "Couldn't reach the Dori server";

// A send's outcome: the report's id once it exists, the files uploaded to
// it, and the failure's text when one failed.
struct Sent {
  std::optional<std::string> id;
  std::vector<fs::path> uploaded;
  std::optional<std::string> error;
};

std::string trimmed(Ui& ui, NodeId field) { return std::string(dori::unicode_space::trim(ui.text(field))); }

// The reply's `id`: a string, or a number as its decimal text.
std::optional<std::string> id_of(const Json& reply) {
  if (!reply.is_object()) return std::nullopt;
  const auto it = reply.find("id");
  if (it == reply.end()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number()) return dori_net::json::as_string(*it);
  return std::nullopt;
}

Sent post_report(const lists::ClientPtr& client, const Json& report) {
  if (!client || !client->context) return {std::nullopt, {}, kUnreachable};
  auto request = tester::with_body(*client->context, "/v1/tester/report", std::chrono::seconds(60),
                                   dori_net::http::json_body(report), "application/json");
  if (!request) return {std::nullopt, {}, request.error().message};
  auto reply = tester::call(*client, std::move(*request));
  if (!reply) return {std::nullopt, {}, reply.error().message};
  std::optional<std::string> id = id_of(*reply);
  if (!id || id->empty()) return {std::nullopt, {}, kUnreachable};
  return {std::move(id), {}, std::nullopt};
}

// The attachment opened once for its upload: below a data folder with no
// link followed there (a profile's clips folder is the game's), elsewhere
// with no link in its own place; a FIFO or device is refused at once.
dori::Result<dori_core::folder_io::RegularFile> open_attachment(const fs::path& file, const dori_core::Env& env) {
  if (auto below_data = window::open_below_data(file, env)) return std::move(*below_data);
  return dori_core::folder_io::open_regular_at(AT_FDCWD, file);
}

// The file streamed from its descriptor as the body of its upload; the
// failure's text.
std::optional<std::string> upload(const lists::ClientPtr& client, const std::string& id, const fs::path& file,
                                  const dori_core::Env& env) {
  dori::Result<dori_core::folder_io::RegularFile> opened = open_attachment(file, env);
  if (!opened) return "File not found: " + dori::utf8::lossy(file.string());
  const std::string name = dori::utf8::lossy(file.filename().string());
  auto request = tester::with_body(*client->context,
                                   "/v1/tester/attachment?report=" + form_encode(id) + "&name=" + form_encode(name),
                                   std::chrono::seconds(900), {}, "application/octet-stream");
  if (!request) return request.error().message;
  request->body = dori_net::http::FileBody{std::make_shared<const dori::UniqueFd>(std::move(opened->fd))};
  auto reply = tester::call(*client, std::move(*request));
  if (!reply) return reply.error().message;
  return std::nullopt;
}

// The worker: the last game's version and the logs added, the report made
// (unless an earlier send made it), the files sent one by one.
Sent send_worker(Json report, const std::optional<std::string>& made, const dori_core::Env& env,
                 const lists::ClientPtr& client, const std::vector<fs::path>& files, const dori_ui::app::Wake& wake,
                 NodeId status) {
  Sent sent{made, {}, std::nullopt};
  if (!made) {
    // Files are read here, not on the UI thread: the last game's version
    // comes first, right where the form's keys end.
    if (std::optional<std::string> game = last_game_version(env.data_dir)) report["minecraft"] = *game;
    report["launcherLog"] = dori_system::redact_for_report(window::read_log_tail(window::launcher_log_path(env), env));
    report["gameLog"] =
        dori_system::redact_for_report(window::read_log_tail(window::newest_game_log(env.data_dir), env));
    report["updateLog"] =
        dori_system::redact_for_report(window::read_log_tail(dori_system::update_service::update_log_path(env), env));
    sent = post_report(client, report);
    if (!sent.id) return sent;
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::string text = "Uploading file " + std::to_string(i + 1) + " of " + std::to_string(files.size()) + "...";
    (void)wake.post(dori_ui::app::Task{[status, text = std::move(text)](Ui& u) {
                                         if (u.live(status)) u.set_text(status, text);
                                       },
                                       "tester-upload-progress"});
    sent.error = upload(client, *sent.id, files[i], env);
    if (sent.error) return sent;
    sent.uploaded.push_back(files[i]);
  }
  log_info("[tester] report " + *sent.id + " sent");
  return sent;
}

void on_send_result(Ui& ui, const FormPtr& form, const Sent& sent) {
  if (!ui.live(form->status)) return;
  ui.set_disable(form->send, false);
  if (sent.error) {
    log_warn("[tester] report failed", *sent.error);
    // A report made stays the form's: the next send gives it the files not
    // uploaded yet, and makes no second one.
    form->report = sent.id;
    for (const fs::path& file : sent.uploaded) std::erase(form->files, file);
    if (!sent.uploaded.empty()) render_chips(ui, form);
    ui.set_text(form->status, "Couldn't send it: " + *sent.error);
    return;
  }
  form->report.reset();
  ui.set_text(form->status, "Sent - thank you! (report " + *sent.id + ")");
  ui.set_text(form->text, "");
  form->files.clear();
  render_chips(ui, form);
  if (form->on_sent && *form->on_sent) (*form->on_sent)(ui);
}

}  // namespace

std::optional<std::string> last_game_version(const fs::path& data_dir) {
  std::optional<dori_core::settings::QuickLaunch> newest;
  for (const auto& record : dori_core::settings::QuickLaunch::load(data_dir)) {
    if (!newest || record.last_launched_epoch_millis >= newest->last_launched_epoch_millis) newest = record;
  }
  if (!newest || !newest->instance_id) return std::nullopt;
  for (const dori_core::instance::Instance& profile : dori_core::instance::load_all(data_dir)) {
    if (profile.id.value_or("") == *newest->instance_id) return profile.mc_version.value_or("");
  }
  return std::nullopt;
}

Json report_body(Ui& ui, const Form& form, const std::string& version) {
  Json report = Json::object();
  report["version"] = version;
  report["type"] = form.kind;
  if (form.prefill) report["item"] = form.prefill->id;
  report["title"] = trimmed(ui, form.title);
  report["text"] = trimmed(ui, form.text);
  report["os"] = bug_report::os_description();
  if (const auto area = ui.combo_value(form.area)) report["area"] = *area;
  return report;
}

void send(Ui& ui, const FormPtr& form) {
  if (trimmed(ui, form->text).empty() && form->files.empty()) {
    ui.set_text(form->status, "Write a few words (or add a screenshot) first.");
    return;
  }
  ui.set_disable(form->send, true);
  ui.set_text(form->status, "Sending...");
  const app::AppPtr app = app::app();
  const dori_core::Env env = app->env();
  Json report = report_body(ui, *form, env.launcher_version);
  std::vector<fs::path> files = form->files;
  log_info("[tester] sending " + form->kind + " report" + (form->prefill ? " for " + form->prefill->id : "") +
           " with " + std::to_string(files.size()) + " file(s)");
  widgets::background(
      ui,
      [report = std::move(report), made = form->report, env, client = lists::client_of_app(),
       files = std::move(files), wake = ui.waker(), status = form->status]() mutable {
        return send_worker(std::move(report), made, env, client, files, wake, status);
      },
      [form](Ui& u, const Sent& sent) { on_send_result(u, form, sent); });
}

}  // namespace dori_launcher::screens::tester::report
