/*
 * Offers a bug report when the previous run left a native crash log. offer_previous_crash finds
 * the log, crash_report_details builds the report on a background thread, and the result opens the
 * bug report form on the UI thread. The crash is put on the reported list before anything else is
 * gathered. Excerpts from the logs are shortened and then redacted before they enter the report.
 */
#include "dori/launcher/app/crash_offer.hpp"

#include <system_error>

#include "dori/core/files/append.hpp"
#include "dori/core/files/files.hpp"
#include "dori/launcher/app/page.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/system/log.hpp"
#include "dori/system/native_crash/native_crash.hpp"
#include "dori/system/redact.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::app {
namespace {

namespace fs = std::filesystem;

}  // namespace

// Counts code points, not bytes, so a character is never split. A text with no cut point is
// returned whole. The result is a view into the argument and must not outlive it.
std::string_view first_chars(std::string_view text, std::size_t chars) {
  return text.substr(0, dori::utf8::code_point_cut(text, chars).value_or(text.size()));
}

// Walks back one line feed per line wanted. For "a\nb\nc\n" and 2 lines, the last feed is dropped,
// the walk stops at the feed after "a", and "b\nc" is returned. A text with fewer lines comes back
// whole. Ask for at least 1 line.
std::string last_lines(std::string_view text, std::size_t lines) {
  // A final line feed ends the last line; it does not open another.
  if (text.ends_with('\n')) text.remove_suffix(1);
  std::size_t start = text.size();
  for (std::size_t kept = 0; kept < lines; ++kept) {
    // At start 0 there is nothing left to search, and start - 1 would wrap round to npos and
    // search the whole text again.
    const auto newline = start == 0 ? std::string_view::npos : text.rfind('\n', start - 1);
    if (newline == std::string_view::npos) return std::string(text);
    start = newline;
  }
  return std::string(text.substr(start + 1));
}

// Fails if the folder can't be made or the list can't be written, and then no report is offered.
// Calling it has a lasting effect: the path stays on the list even if the user later closes the
// form.
dori::Result<dori_core::Json> crash_report_details(const dori_core::Env& env,
                                                   const dori_system::native_crash::CrashLog& crash) {
  const fs::path& crash_log = crash.path;
  const fs::path list = dori_system::native_crash::reported_list_path(env);
  std::error_code ec;
  fs::create_directories(list.parent_path(), ec);
  if (ec) return dori::Error("couldn't create " + list.parent_path().string() + ": " + ec.message());
  if (auto appended = dori_core::files::append_line(list, crash_log.string()); !appended) return appended.error();
  dori_core::Json details = dori_core::Json::object();
  details["area"] = "launcher-native-crash";
  // first_chars returns a view into its argument, so the chain stays in one statement, which keeps
  // any temporary alive until redact is done.
  details["hs_err"] = dori_system::redact(first_chars(dori::utf8::lossy(crash.head), kCrashExcerptChars));
  const std::string file = crash_log.filename().string();
  details["file"] = file.empty() ? dori_core::Json(nullptr) : dori_core::Json(file);
  // The earlier launcher log is optional: if it can't be read, the report goes out without
  // previousLog.
  if (const auto previous = dori_core::files::read_file(list.parent_path() / "launcher.log.1")) {
    details["previousLog"] = dori_system::redact(last_lines(dori::utf8::lossy(*previous), kPreviousLogLines));
  }
  return details;
}

void offer_previous_crash(const AppPtr& app, dori_ui::ui::Ui& ui) {
  auto crash = dori_system::native_crash::previous_crash();
  if (!crash) return;
  widgets::background(
      ui, [env = app->env(), crash = std::move(*crash)] { return crash_report_details(env, crash); },
      [](dori_ui::ui::Ui& u, dori::Result<dori_core::Json> details) {
        // A failure is only logged. The user did not ask for this report, so no error dialog
        // appears.
        if (!details) {
          dori_system::log::warn("Couldn't offer the native crash report", details.error());
          return;
        }
        pages::table().report_bug(u, "The launcher crashed last time", std::move(*details));
      });
}

}  // namespace dori_launcher::app
