#pragma once
// The launcher's reports of its own failures: the failure hook that logs
// every failure escaping a thread or an event-loop step and, for the UI
// thread, offers a "Something went wrong" card (once per source location);
// the start-up capture; and the report window that sends a bug report with
// the details and, when ticked, the end of the launcher log, both redacted.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "dori/core/json.hpp"
#include "dori/launcher/app/app.hpp"

namespace dori_launcher::screens::launcher_errors {

// The launcher's Java in reports: it has none.
inline constexpr const char* kNoJava = "none (the launcher is a native program and runs no Java)";

struct Report {
  std::string title = "Panic";
  std::string details;
  std::optional<std::string> message;  // none when the failure carried no text
};

// Installs the launcher's failure hook over the one installed now, which it
// calls first. UI thread (the thread it is called on counts as the UI
// thread).
void install();

// While it lives, failures of the UI thread are captured for the start-up
// report instead of offering a card.
class StartupCapture {
 public:
  StartupCapture();
  ~StartupCapture();
  StartupCapture(const StartupCapture&) = delete;
  StartupCapture& operator=(const StartupCapture&) = delete;
};

// Inside a catch block of the start-up: the failure's text for the report,
// "panic at {file}:{line}\n{backtrace}" ("panic at {place}" for a failure
// that names no source line).
std::string capture_startup(std::string_view place);
// Inside a catch block: the failure's message, none when it has no text.
std::optional<std::string> failure_message();

// The card at the window's bottom right: "Send bug report" or "Dismiss".
void show_error_card(dori_ui::ui::Ui& ui, Report report);

// The report window ("Send a bug report"); in start-failure mode it says the
// launcher couldn't start and its last button quits.
void show_report_dialog(dori_ui::ui::Ui& ui, const Report& report, bool start_failure);

// The body sent to the service, keys in order; the title, the details and
// the log pass the report redaction.
dori_core::Json report_body(const Report& report, bool start_failure, std::string_view user_text,
                            const std::optional<std::string>& log, std::string_view version);

// The last 400 lines of at most the last 256 KiB of the launcher log, or
// "(log unreadable: {})".
std::string log_attachment(const std::filesystem::path& log_file);

// "Thanks! Your report (#{}) reached the Dori team."
std::string sent_text(std::string_view id);

namespace detail {
// The hook's work for one failure (what the installed hook calls after the
// hook it replaced): the log line, and on the UI thread a card once per
// location. Tests call it directly.
void on_failure(const std::string& thread_name, const std::string& what);
// Forgets the reported locations and the UI thread (tests).
void reset();
}  // namespace detail

}  // namespace dori_launcher::screens::launcher_errors
