/*
 * Turns launcher failures into bug reports the player can send. install adds on_failure to the
 * process's panic handler; it logs the failure and, for the UI thread, posts a task that shows a
 * card. The card's button opens the report dialog, which sends through send_report. Threads share
 * the hook state under a mutex, while StartupCapture holds back the card for its own thread alone.
 * A failed start uses the same dialog with start_failure set. Details, title and log are redacted
 * when the body is built.
 */
#include "dori/launcher/screens/crash/launcher_errors.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "dori/core/files/files.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/common/fault.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/selected.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/net/auth/shared_handle.hpp"
#include "dori/system/log.hpp"
#include "dori/system/platform.hpp"
#include "dori/system/redact.hpp"
#include "dori/system/service.hpp"
#include "dori/thread.hpp"
#include "dori/ui/app/mailbox.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/dialog/dialog.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"
#include "dori/unique_fd.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::launcher_errors {
namespace {

namespace node = dori_ui::node;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

constexpr std::size_t kLogLines = 400;
constexpr std::uint64_t kLogBytes = 256 * 1024;

// What the hook captured when it was installed.
struct HookState {
  std::mutex mutex;
  // Empty until install runs. An empty value equals no thread id, so until then no failure counts
  // as the UI thread's.
  std::optional<std::thread::id> ui_thread;
  std::set<std::string> reported;  // "{title}@{location}", never cleared
};

// C++ makes the first use of a local static thread-safe, so whichever thread fails first may build
// the state.
HookState& hook_state() {
  static HookState state;
  return state;
}

thread_local bool t_capturing = false;

// Where the failure being handled was raised, and the stack then: a Fault
// knows both; for any other failure the place that caught it stands in.
std::pair<std::string, std::optional<std::string>> origin(std::string_view place) {
  // This needs an exception that is being handled: outside a catch block the pointer is null and
  // the caller's place is used.
  if (const std::exception_ptr current = std::current_exception()) {
    try {
      // Rethrowing is how the type behind an exception_ptr is found. The empty catch keeps other
      // types from escaping and leads to the return below.
      std::rethrow_exception(current);
    } catch (const Fault& fault) {
      return {fault.where(), fault.stack()};
    } catch (...) {
    }
  }
  return {std::string(place), std::nullopt};
}

std::string thread_label(const std::string& name, bool ui_thread) {
  if (ui_thread) return "UI";
  if (name == "?" || name.empty()) return "unnamed";
  if (name == "main") return "main";
  return "background '" + name + "'";
}

using widgets::classed_label;

NodeId button(Ui& ui, std::string_view text, std::vector<std::string> classes) {
  return ui.label(node::kButton, "Button", std::move(classes), text);
}

NodeId text_area(Ui& ui, std::string_view text, std::uint32_t rows) {
  const NodeId area = ui.text_field(text, true, "text-area", "TextArea");
  if (node::Node* n = ui.node(area)) {
    if (auto* input = n->kind.get<node::TextInputData>()) input->rows = rows;
  }
  return area;
}

std::string trailing_lines(std::string_view text) {
  std::vector<std::string_view> pieces;
  for (;;) {
    const std::size_t end = text.find('\n');
    pieces.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  // A text of 500 lines, each ended by a newline, splits into 501 pieces, the last one empty.
  // `first` is then 101, which keeps 399 lines and the final newline.
  const std::size_t first = pieces.size() > kLogLines ? pieces.size() - kLogLines : 0;
  std::string out;
  for (std::size_t i = first; i < pieces.size(); ++i) {
    if (i > first) out += '\n';
    out += pieces[i];
  }
  return out;
}

struct SendNodes {
  NodeId send;
  NodeId status;
  NodeId user_text;
  NodeId include_log;
};

void send_report(Ui& ui, const Report& report, bool start_failure, const SendNodes& nodes) {
  // Disabled before the work starts, so that a second press can't send the report twice.
  ui.set_disable(nodes.send, true);
  ui.set_text(nodes.status, "Sending...");
  // The widgets are read here because the work function gets no Ui. It has its inputs by value, so
  // later edits in the dialog don't reach this report.
  const std::string user_text(dori::unicode_space::trim(ui.text(nodes.user_text)));
  const bool include_log = widgets::is_selected(ui, nodes.include_log);
  const app::AppPtr app = app::app();
  const std::shared_ptr<dori_system::Service> service = app->services() ? app->services()->service : nullptr;
  const dori_core::Env env = app->env();
  widgets::background(
      ui,
      [report, start_failure, user_text, include_log, service, env]() -> dori::Result<std::string> {
        std::optional<std::string> log;
        // The log is read when the report is sent, so it can also hold lines written after the
        // failure.
        if (include_log) log = log_attachment(dori_core::files::data_dir(env) / "logs" / "launcher.log");
        const dori_core::Json body = report_body(report, start_failure, user_text, log, env.launcher_version);
        // The lack of a service is returned as an error, so it ends up in the status label like a
        // failed request.
        if (!service) return dori::Error("The Dori service isn't available");
        return service->reports(body);
      },
      [nodes](Ui& u, dori::Result<std::string> sent) {
        // The player may close the dialog while the request runs; its nodes are then gone and must
        // not be touched.
        if (!u.live(nodes.send)) return;
        if (sent) {
          u.set_text(nodes.status, sent_text(*sent));
          u.set_text(nodes.send, "Sent");
          return;
        }
        // A failed report can be tried again; after a success the button stays disabled.
        u.set_disable(nodes.send, false);
        u.set_text(nodes.status, "Couldn't send it: " + sent.error().text());
      });
}

}  // namespace

// Call it on the UI thread: the caller's id is what later marks a failure as the UI's. Each call
// wraps the handler set before it, which then runs first.
void install() {
  {
    HookState& state = hook_state();
    std::lock_guard lock(state.mutex);
    state.ui_thread = std::this_thread::get_id();
  }
  dori::thread::PanicHandler previous = dori::thread::panic_handler();
  dori::thread::set_panic_handler([previous = std::move(previous)](const std::string& name, const std::string& what) {
    if (previous) previous(name, what);
    detail::on_failure(name, what);
  });
}

// This is a flag, not a count: of two captures nested on one thread, the end of the inner one ends
// both. Create and destroy it on the same thread.
StartupCapture::StartupCapture() { t_capturing = true; }
StartupCapture::~StartupCapture() { t_capturing = false; }

// Call it inside the catch block, where a Fault's own place and stack can still be found. For
// other failures `place` and the stack at this call stand in.
std::string capture_startup(std::string_view place) {
  const auto [location, stack] = origin(place);
  return "panic at " + location + "\n" + (stack ? *stack : dori_system::log::stack_trace());
}

// Nothing means that no exception is being handled or that it isn't a std::exception, such as a
// thrown int. An exception with an empty text gives an empty string instead.
std::optional<std::string> failure_message() {
  if (const std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& e) {
      return std::string(e.what());
    } catch (...) {
    }
  }
  return std::nullopt;
}

namespace detail {

// Has to run on the failing thread while the exception is still being handled, as message and
// origin are taken from it and not from the second argument.
void on_failure(const std::string& thread_name, const std::string&) {
  HookState& state = hook_state();
  const std::optional<std::string> message = failure_message();
  const std::string place = dori::thread::panic_place().empty() ? thread_name : dori::thread::panic_place();
  const auto [location, stack] = origin(place);
  bool ui_thread = false;
  {
    std::lock_guard lock(state.mutex);
    ui_thread = state.ui_thread == std::this_thread::get_id();
  }
  log_info("Launcher panic on the " + thread_label(thread_name, ui_thread) + " thread at " + location + ": " +
           message.value_or(""));
  // This comes after the log line, so failures on background threads and captured ones are logged
  // but show no card.
  if (!ui_thread || t_capturing) return;
  Report report;
  report.details =
      "panic at " + location + ": " + message.value_or("") + "\n" + (stack ? *stack : dori_system::log::stack_trace());
  report.message = message;
  {
    std::lock_guard lock(state.mutex);
    // insert reports false for a pair already there, so a failure that repeats on every frame
    // shows one card. The message isn't part of the key: the same place failing with another text
    // shows no second card.
    if (!state.reported.insert(report.title + "@" + location).second) return;
  }
  // There is no Ui at hand here, and the thread is still handling a failure, so building the card
  // is left to a posted task that receives the Ui.
  const std::optional<dori_ui::app::Wake> wake = dori_ui::app::process_wake();
  if (!wake) return;
  (void)wake->post(dori_ui::app::Task{[report = std::move(report)](Ui& ui) { show_error_card(ui, report); },
                                      "dori_launcher::screens::launcher_errors::install::{{closure}}::{{closure}}"});
}

// The handler stays in place. Until the next install, failures are logged without a card; after
// it, pairs shown earlier can show again.
void reset() {
  HookState& state = hook_state();
  std::lock_guard lock(state.mutex);
  state.ui_thread.reset();
  state.reported.clear();
}

}  // namespace detail

void show_error_card(Ui& ui, Report report) {
  const app::AppPtr app = app::app();
  // The card is placed in the shell's root, so without a shell there is nowhere to show it.
  if (!app->has_shell()) return;
  const NodeId overlay = app->shell_handles().window_root;
  const NodeId title = classed_label(ui, {"label", "t-strong"}, "Something went wrong");
  const NodeId body =
      classed_label(ui, {"label", "t-muted"}, "The launcher hit an error. Sending a report helps us fix it.", true);
  const NodeId send = button(ui, "Send bug report", {"button", "primary-button", "button-sm"});
  const NodeId dismiss = button(ui, "Dismiss", {"button", "ghost-button", "button-sm"});
  const NodeId buttons = ui.hbox({send, dismiss}, 8);
  ui.node(buttons)->margin = dori_ui::css::Insets{6, 0, 0, 0};
  const NodeId badge = ui.stack_pane({ui.icon("bug", dori_ui::color::Color::parse("#FF7A7E"), 18, 1.9)});
  ui.set_style(badge, "-fx-background-color: rgba(255,90,95,0.14); -fx-background-radius: 10;");
  ui.set_min_size(badge, 36, 36);
  ui.set_max_size(badge, 36, 36);
  const NodeId texts = ui.vbox({title, body, buttons}, 4);
  const NodeId card = ui.hbox({badge, texts}, 12);
  ui.add_class(card, "card");
  ui.add_class(card, "launcher-error-card");
  ui.set_style(card, "-fx-effect: dropshadow(gaussian, rgba(0,0,0,0.5), 24, 0.2, 0, 8);");
  ui.set_padding(card, {14, 16, 14, 14});
  ui.set_max_width(card, 380);
  // Negative infinity is the value JavaFX defines as USE_PREF_SIZE, which limits a node to its
  // preferred size.
  ui.set_max_height(card, -std::numeric_limits<double>::infinity());
  ui.set_child_alignment(card, dori_ui::css::Pos::BottomRight);
  ui.node(card)->margin = dori_ui::css::Insets{0, 24, 110, 0};
  ui.insert_child(overlay, Ui::kEnd, card);
  widgets::on_action(ui, dismiss, [card](Ui& u) { u.destroy(card); });
  widgets::on_action(ui, send, [card, report = std::move(report)](Ui& u) {
    u.destroy(card);
    show_report_dialog(u, report, false);
  });
}

// Opens a window of its own and needs no shell, so it also serves a failed start. start_failure
// changes the wording, turns Close into Quit and sets the title prefix in report_body.
void show_report_dialog(Ui& ui, const Report& report, bool start_failure) {
  const NodeId title = classed_label(ui, {"label", "t-title-sm"},
                                  start_failure ? "Dori Launcher couldn't start" : "Send a bug report");
  const NodeId intro = classed_label(ui, {"label", "t-muted"},
                                  start_failure
                                      ? "Something broke while it was opening. Send us a report and we'll fix it."
                                      : "Tell us what you were doing - the error details are attached.",
                                  true);
  SendNodes nodes;
  nodes.user_text = text_area(ui, "", 3);
  ui.set_input_prompt(nodes.user_text, "What were you doing? (optional)");
  ui.set_wrap_text(nodes.user_text, true);
  nodes.include_log = ui.check_box("Include the launcher log");
  ui.set_selected(nodes.include_log, true);
  // Shown as captured. Redaction waits until report_body, so the text that is sent can differ from
  // this one.
  const NodeId details = text_area(ui, report.details, 6);
  ui.set_style(details, "-fx-font-family: 'Geist Mono Medium'; -fx-font-size: 11px;");
  app::make_read_only(ui, details);
  nodes.status = classed_label(ui, {"label", "t-muted"}, "", true);
  nodes.send = button(ui, "Send report", {"button", "primary-button"});
  const NodeId logs = button(ui, "Open logs folder", {"button", "ghost-button"});
  const NodeId close = button(ui, start_failure ? "Quit" : "Close", {"button", "ghost-button"});
  const NodeId spacer = ui.region();
  ui.set_hgrow(spacer, static_cast<std::uint8_t>(dori_ui::css::Priority::Always));
  const NodeId row = ui.hbox({logs, spacer, close, nodes.send}, 8);
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  const NodeId heading = classed_label(ui, {"label"}, "Error details");
  const NodeId root = ui.vbox({title, intro, nodes.user_text, nodes.include_log, heading, details, nodes.status, row}, 12);
  ui.add_class(root, "launcher-report");  // the window adds "root"

  ui.set_style(root, "-fx-background-color: #121216;");
  ui.set_padding(root, {22, 22, 22, 22});

  dori_ui::ui::WindowSpec spec;
  spec.title = "Send a bug report";
  spec.name = "dori-launcher";
  spec.width = 560;
  spec.height = start_failure ? 520 : 500;
  const std::size_t window = ui.open_window(spec, root);

  const dori_core::Env env = app::app()->env();
  widgets::on_action(ui, logs, [env](Ui&) { widgets::open_or_log((dori_core::files::data_dir(env) / "logs").string()); });
  widgets::on_action(ui, close, [window, start_failure](Ui& u) {
    u.close_window(window);
    // After a failed start, closing the window must also end the launcher, which close_window
    // isn't relied on to do.
    if (start_failure) {
      u.request_quit();
      u.wake();
    }
  });
  // The ids are copied here, so all four must be set by now. The report is copied too, as the
  // caller's may be gone when the button is pressed.
  widgets::on_action(ui, nodes.send,
                     [report, start_failure, nodes](Ui& u) { send_report(u, report, start_failure, nodes); });
  // The description box takes what the player types; Escape presses Close
  // (Quit after a failed start).
  dori_ui::dialog::mark_cancel(ui, close);
  dori_ui::dialog::install_form_keys(ui, root);
  dori_ui::dialog::focus_first(ui, root);
}

// "message" holds the player's words. The failure's own message joins the title: for a title T and
// the message "disk full" it reads "Launcher error: T - disk full".
dori_core::Json report_body(const Report& report, bool start_failure, std::string_view user_text,
                            const std::optional<std::string>& log, std::string_view version) {
  std::string title = std::string(start_failure ? "Launcher didn't start: " : "Launcher error: ") + report.title;
  if (report.message) title += " - " + *report.message;
  dori_core::Json body = dori_core::Json::object();
  body["kind"] = "bug";
  body["source"] = "launcher";
  body["title"] = dori_system::redact_for_report(title);
  body["message"] = std::string(dori::unicode_space::trim(user_text));
  body["system"] = {{"version", std::string(version)},
                    {"os", std::string(dori_system::platform::kOsName) + " " + dori_system::platform::os_version()},
                    {"java", kNoJava}};
  body["crash"] = dori_system::redact_for_report(report.details);
  // Without a log the key is left out. A log that couldn't be read still adds it, with the reason
  // as its text.
  if (log) body["log"] = dori_system::redact_for_report(*log);
  return body;
}

// An error is returned as a short text in place of the log, so the report can still go out and
// tell why the log is absent.
std::string log_attachment(const std::filesystem::path& log_file) {
  const dori::UniqueFd file(::open(log_file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file) return "(log unreadable: " + std::string(std::strerror(errno)) + ")";
  struct stat st {};
  // The size comes from the open file, not its path, so it fits what is read even if the log is
  // renamed meanwhile.
  if (::fstat(file.get(), &st) != 0) return "(log unreadable: " + std::string(std::strerror(errno)) + ")";
  const auto size = static_cast<std::uint64_t>(st.st_size);
  // A log of 300 KiB is read from 44 KiB on. That can fall inside a line or a character; lossy
  // below repairs a split character.
  const std::uint64_t start = size > kLogBytes ? size - kLogBytes : 0;
  std::string bytes(size - start, '\0');
  std::uint64_t got = 0;
  // pread may give less than asked, so reading goes on from `got`, and an interrupted call is
  // repeated. A result of 0 means the file has become shorter since fstat; the resize below then
  // drops the unfilled rest.
  while (got < bytes.size()) {
    const ssize_t n = ::pread(file.get(), bytes.data() + got, bytes.size() - got, static_cast<off_t>(start + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return "(log unreadable: " + std::string(std::strerror(errno)) + ")";
    if (n == 0) break;
    got += static_cast<std::uint64_t>(n);
  }
  bytes.resize(got);
  return trailing_lines(dori::utf8::lossy(bytes));
}

std::string sent_text(std::string_view id) {
  return "Thanks! Your report (#" + std::string(id) + ") reached the Dori team.";
}

}  // namespace dori_launcher::screens::launcher_errors
