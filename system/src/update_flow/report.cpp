/*
 * Reports a failed update to the service as a bug, at most once per failure text while the process
 * runs. report_failure first checks the user's crash report setting, then the set of texts already
 * reported, and builds the JSON on the calling thread. A detached thread hands that payload to
 * send_report, which notes the outcome in the updates log. The caller therefore never waits for
 * the network and gets no result back.
 */
#include "dori/system/update_flow/report.hpp"

#include <mutex>
#include <set>
#include <utility>

#include "dori/core/files/files.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/system/platform.hpp"
#include "dori/system/redact.hpp"
#include "dori/system/service.hpp"
#include "dori/system/update_service/log.hpp"
#include "dori/system/update_service/update_service.hpp"
#include "dori/thread.hpp"

namespace dori_system::update_flow {

namespace us_ns = update_service;
using dori_core::Json;

namespace {

// Failure texts that were already taken up for a report; the mutex guards the set, since updates
// may fail on different threads.
struct Reported {
  std::mutex mutex;
  std::set<std::string> texts;
};

Reported& reported() {
  static Reported r;
  return r;
}

// Collects the offset at which each line starts and cuts at the one kReportLogLines from the end.
// With a limit of 2, "a\nb\nc" has starts 0, 2 and 4, so the tail begins at 2. A final newline
// opens one more, empty line, which counts towards the limit.
std::string log_tail(const std::filesystem::path& file) {
  auto text = dori_core::files::read_file(file);
  // An unreadable log becomes the log text itself, so the report still goes out and says why the
  // log is absent.
  if (!text) return "(update.log unreadable: " + text.error().full() + ")";
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 0; i < text->size(); ++i) {
    if ((*text)[i] == '\n') starts.push_back(i + 1);
  }
  const std::size_t first = starts.size() > kReportLogLines ? starts[starts.size() - kReportLogLines] : 0;
  return text->substr(first);
}

}  // namespace

std::string shorten(std::string_view text) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // inside a character
    // The test comes before the count goes up, so a text of exactly kShortenLimit characters stays
    // whole. The cut falls on the first byte of the next character and never splits a UTF-8
    // sequence.
    if (chars++ == kShortenLimit) return std::string(text.substr(0, i)) + "...";
  }
  return std::string(text);
}

std::string shorten(const dori::Error& error) { return shorten(error.full()); }

Json failure_report(const us_ns::UpdateService& us, std::string_view failure, std::string_view target,
                    const std::optional<dori::Error>& error) {
  const std::string& running = us.env.launcher_version;
  std::string message = "Automatic report from the launcher's updater.";
  if (error) message += "\n\n" + shorten(*error);
  const std::string install = us.installed_exe ? us.installed_exe->string() : "null";
  Json system = Json::object();
  system["Dori Launcher"] = running + (us.env.dev ? " (dev)" : "");
  system["OS"] = std::string(platform::kOsName) + " " + platform::os_version() + " (" + platform::machine() + ")";
  system["Java (launcher)"] = "native";
  system["Install"] = redact_for_report(install);
  system["Hopped from"] = us.installed_exe && us.hop_version ? *us.hop_version : "null";
  Json report = Json::object();
  report["kind"] = "bug";
  report["source"] = "launcher";
  report["area"] = "updater";
  report["title"] = redact_for_report("Updater: " + std::string(failure) + " (" + running + " -> " +
                                      std::string(target) + ")");
  report["message"] = redact_for_report(message);
  report["system"] = std::move(system);
  report["log"] = redact_for_report(log_tail(us_ns::update_log_path(us.env)));
  return report;
}

void report_failure(const us_ns::UpdateService& us, const std::string& failure, std::string_view target,
                    const std::optional<dori::Error>& error) {
  if (!dori_core::settings::Settings::load(dori_core::files::data_dir(us.env)).crash_telemetry) {
    us_ns::log(us.env, "[report] not sending the update report (crash reports are off): " + failure);
    return;
  }
  {
    Reported& r = reported();
    std::lock_guard lock(r.mutex);
    // The text is recorded before anything is sent, so a report that fails to send is not tried
    // again for the same text, even with another target.
    if (!r.texts.insert(failure).second) return;
  }
  auto payload = failure_report(us, failure, target, error);
  auto updates = us_ns::updates_dir(us.env);
  // The closure owns all it needs, because the UpdateService reference may no longer be valid when
  // the thread runs.
  auto send = [updates = std::move(updates), failure, payload = std::move(payload), service = us.service] {
    send_report(updates, failure, payload, service);
  };
  (void)dori::thread::spawn_detached("dori-update-report", std::move(send));
}

void send_report(const std::filesystem::path& updates_dir, const std::string& failure, const Json& payload,
                 const std::shared_ptr<Service>& service) {
  // Without a service the error takes the place of an answer, so both cases end in the same log
  // line.
  auto id = service ? service->reports(payload) : dori::Result<std::string>(dori::Error("the Dori Network is off"));
  if (id) {
    us_ns::append_log(updates_dir, "[report] sent update report " + *id + ": " + failure);
  } else {
    us_ns::append_log(updates_dir, "[report] couldn't send the update report (" + id.error().full() + ")");
  }
}

}  // namespace dori_system::update_flow
