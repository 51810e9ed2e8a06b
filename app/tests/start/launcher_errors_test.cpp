// The launcher's own error reports over the shell: the failure hook (log
// line, thread label, one card per location), the card's buttons, the
// report window (described and pictured; DORI_UPDATE_GOLDEN=1 writes both
// anew) and its report sent to the loopback service, redacted.

#include "dori/launcher/screens/crash/launcher_errors.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dori/launcher/common/fault.hpp"
#include "dori/system/log.hpp"
#include "dori/thread.hpp"
#include "dori/ui/app/mailbox.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/info_lines.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::screens::launcher_errors {
namespace {

using dori::testsupport::Reply;
using dori_ui::node::NodeId;
using testing::BuiltShell;

// A built shell with the failure hook installed on it. The log path and the panic handler belong
// to the whole process, so the constructor redirects them and the destructor puts them back; two
// of these must not be alive at once.
struct ErrorsShell {
  BuiltShell shell;
  dori::testsupport::TempDir logs;
  // Read while the members are initialised, before the constructor body replaces the handler, so
  // the destructor can restore the one that was there.
  dori::thread::PanicHandler before = dori::thread::panic_handler();

  ErrorsShell() {
    dori_system::log::set_log_path(logs.path() / "launcher.log");
    // Points the launcher at the loopback server, so a report sent by a test arrives where its
    // requests can be counted and read.
    dori::testsupport::write_file(shell.data_dir() / "config/network.json",
                                  R"({"serverUrl": ")" + shell.world.server.base_url() + "\"}");
    dori_ui::app::set_process_wake(shell.ui().waker());
    // Reset here and again in the destructor, so what the hook keeps between failures does not
    // pass from one test to the next.
    detail::reset();
    // A start earlier in this process left the launcher's own hook
    // installed; chained to it, every failure would be handled twice.
    dori::thread::set_panic_handler({});
    install();
  }
  ~ErrorsShell() {
    dori::thread::set_panic_handler(before);
    detail::reset();
    // Cleared while the folder still exists: members, the log folder among them, are destroyed
    // after this body has run.
    dori_system::log::set_log_path({});
  }
  dori_ui::ui::Ui& ui() { return shell.ui(); }
  // Reads the file anew at each call, so a later call also sees lines written since the last one.
  std::vector<std::string> log_lines() const { return testing::info_lines(logs.path() / "launcher.log"); }
  std::vector<NodeId> cards() { return ui().lookup_all(shell.handles.window_root, ".launcher-error-card"); }
  // What the event loop does with a task that fails: its guard reports it.
  void run_failing(std::function<void()> failing) {
    // The label given to the task becomes the location in the report when the thrown value carries
    // none.
    ui().post_task([failing](dori_ui::ui::Ui&) { failing(); }, "a failing task");
    try {
      ui().run_posted_tasks();
    } catch (...) {
      const std::string task = dori_ui::app::take_interrupted_task();
      // Called inside the catch block, while the exception is still the current one. If no task
      // was interrupted, the failure goes under "about_to_wait".
      dori::thread::report_caught(task.empty() ? std::string("about_to_wait") : task);
    }
    shell.world.pulses(2);
  }
  // The report window opened last.
  std::optional<std::size_t> report_window() {
    // Walks backwards; the index is compared before it is decremented, so the unsigned value never
    // wraps inside the body. The open flag is tested because a closed window keeps its slot in the
    // list.
    for (std::size_t i = ui().windows().size(); i-- > 0;) {
      if (ui().windows()[i].open && ui().windows()[i].spec.title == "Send a bug report") return i;
    }
    return std::nullopt;
  }
  // Also serves as a check: a missing text fails the test, without stopping it, and yields a
  // default NodeId. Some callers ignore the result for that reason.
  NodeId in_window(std::size_t window, const std::string& text) {
    const auto found = shell.find_text(ui().windows()[window].root, text);
    EXPECT_TRUE(found) << text;
    return found.value_or(NodeId{});
  }
};

// All callers share this one throw, so their failures have the same file and line and count as one
// location whatever the message.
[[noreturn]] void fail_here(const std::string& message) { throw Fault(message); }

TEST(LauncherErrors, AUiFailureOffersOneCardPerLocationAndEveryOneIsLogged) {
  ErrorsShell e;
  e.run_failing([] { fail_here("first"); });
  e.run_failing([] { fail_here("second, same line"); });
  // Two failures at one location give one card, while the log below has two lines: the limit
  // applies to cards, not to logging.
  ASSERT_EQ(e.cards().size(), 1u);
  const auto lines = e.log_lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].starts_with("Launcher panic on the UI thread at ")) << lines[0];
  EXPECT_TRUE(lines[0].ends_with(": first")) << lines[0];
  EXPECT_NE(lines[0].find("launcher_errors_test.cpp:"), std::string::npos) << "the Fault's own file and line";
  EXPECT_EQ(e.shell.texts_under(e.cards().front()),
            (std::vector<std::string>{"Something went wrong", "The launcher hit an error. Sending a report helps us fix it.",
                                      "Send bug report", "Dismiss"}));
  // A payload without text: an empty message, named by its task.
  e.run_failing([] { throw 42; });
  EXPECT_EQ(e.log_lines().back(), "Launcher panic on the UI thread at a failing task: ");
  // The thrown int has no file and line, so its task name is a new location and a second card
  // joins the first.
  EXPECT_EQ(e.cards().size(), 2u);
  e.ui().fire_action(*e.shell.find_text(e.cards().back(), "Dismiss"));
  EXPECT_EQ(e.cards().size(), 1u);
}

TEST(LauncherErrors, ABackgroundFailureIsOnlyLogged) {
  ErrorsShell e;
  ASSERT_TRUE(dori::thread::spawn_detached("dori-background", [] { fail_here("worker"); }));
  // The thread is detached and cannot be joined, so the log line is what tells that the failure
  // has been handled.
  ASSERT_TRUE(e.shell.world.pulse_until([&] { return !e.log_lines().empty(); }));
  EXPECT_TRUE(e.log_lines().front().starts_with("Launcher panic on the background 'dori-background' thread at "));
  EXPECT_TRUE(e.log_lines().front().ends_with(": worker"));
  // Further pulses give a card that arrives late the chance to appear before the test says there
  // is none.
  e.shell.world.pulses(3);
  EXPECT_TRUE(e.cards().empty());
}

TEST(LauncherErrors, TheReportWindowSendsOneRedactedReport) {
  ErrorsShell e;
  // This is the log in the data folder, the one a report attaches, and not the file in the
  // temporary folder that the hook writes to.
  dori::testsupport::write_file(e.shell.data_dir() / "logs/launcher.log",
                                "[10:00:00] [INFO] one\n[10:00:01] [INFO] --accessToken abc.def.ghi\n");
  e.shell.world.server.route("POST", "/v1/reports", Reply::json(R"({"id":"42"})"));
  // The token is in the failure's own message, so redaction is tested in the title and the crash
  // text as well as in the log.
  e.run_failing([] { fail_here("--accessToken secret-123 leaked"); });
  ASSERT_EQ(e.cards().size(), 1u);
  e.ui().fire_action(*e.shell.find_text(e.cards().front(), "Send bug report"));
  EXPECT_TRUE(e.cards().empty());
  const auto window = e.report_window();
  ASSERT_TRUE(window);
  EXPECT_EQ(e.ui().windows()[*window].spec.height, 500);
  e.ui().set_text(e.ui().lookup_all(e.ui().windows()[*window].root, ".text-area").front(), "  clicked Play  ");
  // The id is kept because the caption changes to "Sent" later, and a search for "Send report"
  // would then find nothing.
  const NodeId send = e.in_window(*window, "Send report");
  e.ui().fire_action(send);
  // Checked before settle runs the request to its end; afterwards the window already shows the
  // answer.
  EXPECT_EQ(e.ui().text(e.in_window(*window, "Sending...")), "Sending...");
  EXPECT_TRUE(e.ui().node(send)->disabled);
  ASSERT_TRUE(e.shell.world.settle());
  e.in_window(*window, "Thanks! Your report (#42) reached the Dori team.");
  EXPECT_EQ(e.ui().text(send), "Sent");
  EXPECT_TRUE(e.ui().node(send)->disabled) << "a report is sent once per window";

  const auto sent = e.shell.world.server.requests();
  ASSERT_EQ(e.shell.world.server.count("POST", "/v1/reports"), 1u);
  const auto body = dori_core::Json::parse(sent.back().body);
  // Compared in order: the list is not alphabetical, so the body must keep its keys in the order
  // they were written.
  std::vector<std::string> keys;
  for (const auto& [key, value] : body.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"kind", "source", "title", "message", "system", "crash", "log"}));
  EXPECT_EQ(body["kind"], "bug");
  // The value after --accessToken is replaced up to the next space: "secret-123" goes and "
  // leaked" stays.
  EXPECT_EQ(body["title"], "Launcher error: Panic - --accessToken <redacted> leaked");
  // The text was typed with two spaces on each side; the report carries it trimmed.
  EXPECT_EQ(body["message"], "clicked Play");
  EXPECT_EQ(body["system"]["java"], "none (the launcher is a native program and runs no Java)");
  // Tests just the start, since the rest depends on the machine. The expected prefix ties this
  // test to Linux.
  EXPECT_EQ(body["system"]["os"].get<std::string>().rfind("Linux ", 0), 0u);
  EXPECT_EQ(body["crash"].get<std::string>().find("secret-123"), std::string::npos);
  EXPECT_EQ(body["log"], "[10:00:00] [INFO] one\n[10:00:01] [INFO] --accessToken <redacted>\n");
}

TEST(LauncherErrors, WithoutTheLogTheBodyHasNoLogAndAFailureCanBeSentAgain) {
  ErrorsShell e;
  // Status 429 with an error text: the window shows that text, and the button must work again so
  // the user can retry.
  e.shell.world.server.route("POST", "/v1/reports", Reply::json(R"({"error":"Too many reports"})", 429));
  Report report;
  report.details = "panic at here: boom";
  report.message = "boom";
  // Opened directly, without a failure. The last argument is false for a launcher that is running,
  // so "Close" shuts the window and leaves the program alone.
  show_report_dialog(e.ui(), report, false);
  const auto window = e.report_window();
  ASSERT_TRUE(window);
  e.ui().set_selected(e.in_window(*window, "Include the launcher log"), false);
  const NodeId send = e.in_window(*window, "Send report");
  e.ui().fire_action(send);
  ASSERT_TRUE(e.shell.world.settle());
  e.in_window(*window, "Couldn't send it: Too many reports");
  EXPECT_FALSE(e.ui().node(send)->disabled);
  const auto body = dori_core::Json::parse(e.shell.world.server.requests().back().body);
  EXPECT_FALSE(body.contains("log"));
  e.ui().fire_action(e.in_window(*window, "Close"));
  EXPECT_FALSE(e.ui().windows()[*window].open);
  EXPECT_FALSE(e.ui().quit_requested());
}

TEST(LauncherErrors, TheStartFailureWindowIsDescribedPicturedAndQuits) {
  ErrorsShell e;
  Report report;
  // Fixed text, because it goes into the stored description and picture; a real failure would
  // bring in line numbers that change with each edit.
  report.details = "boom\npanic at app/src/app/start.cpp:240\n   0: dori_launcher::app::finish_startup";
  report.message = "boom";
  show_report_dialog(e.ui(), report, true);
  const auto window = e.report_window();
  ASSERT_TRUE(window);
  EXPECT_EQ(e.ui().windows()[*window].spec.height, 520);
  e.ui().layout();
  testing::expect_description(e.ui().window_info(*window), "launcher_report_start_failure");
  EXPECT_TRUE(dori_ui::testing::matches_golden(dori_ui::testing::paint_surface(e.ui(), *window)->snapshot(),
                                               "launcher_report_start_failure"));
  // Builds the body without sending it. The true flag marks a failed start and selects the title
  // "Launcher didn't start" in place of "Launcher error".
  const auto body = report_body(report, true, "", std::nullopt, "2.0.0");
  EXPECT_EQ(body["title"], "Launcher didn't start: Panic - boom");
  e.ui().fire_action(e.in_window(*window, "Quit"));
  EXPECT_TRUE(e.ui().quit_requested());
}

TEST(LauncherErrors, TheLogAttachmentIsTheLast400LinesOrSaysWhyNot) {
  dori::testsupport::TempDir dir;
  std::string ten;
  for (int i = 0; i < 10; ++i) ten += "line " + std::to_string(i) + "\n";
  dori::testsupport::write_file(dir.path() / "ten.log", ten);
  EXPECT_EQ(log_attachment(dir.path() / "ten.log"), ten) << "the final empty piece kept";
  std::string many;
  for (int i = 0; i < 1000; ++i) many += "line " + std::to_string(i) + "\n";
  dori::testsupport::write_file(dir.path() / "many.log", many);
  const std::string tail = log_attachment(dir.path() / "many.log");
  EXPECT_EQ(tail.substr(0, 9), "line 601\n");
  // A missing file gives a sentence for the report to carry instead of an exception.
  EXPECT_EQ(log_attachment(dir.path() / "none.log"), "(log unreadable: No such file or directory)");
  EXPECT_EQ(sent_text("42"), "Thanks! Your report (#42) reached the Dori team.");
}

}  // namespace
}  // namespace dori_launcher::screens::launcher_errors
