// The crash report dialog over the shell: what it shows (described with
// exact texts and pictured; DORI_UPDATE_GOLDEN=1 writes both anew), the
// report it sends to the loopback service (order, consent, redaction), the
// automatic report when the dialog closes, and the doctor's fix that plays
// again.

#include "dori/launcher/screens/crash/crash_report.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/clipboard.hpp"
#include "dori/ui/controls/labelled.hpp"
#include "dori/ui/dialog/dialog.hpp"
#include "paint/paint_fixture.hpp"
#include "start/crash_dialog_fixture.hpp"
#include "start/describe_fixture.hpp"

namespace dori_launcher::screens::crash_report {
namespace {

using dori::testsupport::Reply;
using dori_ui::node::NodeId;
using testing::CrashShell;

std::string many_lines(int n) {
  std::string out;
  for (int i = 1; i <= n; ++i) out += "[10:00:00] [Render thread/INFO]: line " + std::to_string(i) + "\n";
  return out;
}

std::vector<std::string> keys(const dori_core::Json& object) {
  std::vector<std::string> out;
  for (const auto& [key, value] : object.items()) out.push_back(key);
  return out;
}

void allow_auto_reports(CrashShell& w) {
  auto settings = dori_core::settings::Settings::load(w.shell.data_dir());
  settings.crash_telemetry = true;
  ASSERT_TRUE(dori_core::settings::Settings::save(w.shell.data_dir(), settings));
}

TEST(CrashReport, ASuddenExitShowsTheDoctorsFixBeforeSendReport) {
  CrashShell w;
  w.file("options.txt", "renderDistance:16\n");
  w.file("logs/console.log", many_lines(5000));
  w.client_jar("dado-divovu-1.21.4-2.3.jar");
  w.file("mods/x.jar.disabled", "x");
  const auto state = w.open(1, w.profile_dir() / "logs/console.log");
  ASSERT_TRUE(w.pane());
  ASSERT_TRUE(w.shell.settle_motion());
  testing::expect_description(testing::describe_subtree(w.ui(), *w.pane()), "crash_dialog_sudden_exit");
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot(), "crash_dialog_x1"));

  // The fix button stands before "Send report", which is a glass button now.
  const NodeId send = w.in_dialog("Send report");
  const NodeId fix = w.in_dialog("Fix & play");
  const auto row = w.ui().children(*w.ui().node(send)->parent);
  ASSERT_GE(row.size(), 2u);
  EXPECT_EQ(row[row.size() - 2], fix);
  EXPECT_TRUE(w.ui().has_class(send, "glass-button"));
  EXPECT_FALSE(w.ui().has_class(send, "primary-button"));
  EXPECT_TRUE(state->log_tail->starts_with("[10:00:00] [Render thread/INFO]: line 2001\n"));
  EXPECT_EQ(state->rows.back(), (std::pair<std::string, std::string>{"Dori Client", "1.21.4-2.3"}));

  // "Fix & play": the render distance goes down, the dialog closes and the
  // game is played again.
  w.ui().fire_action(fix);
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return !w.played.empty(); }));
  EXPECT_NE(dori::testsupport::read_file(w.profile_dir() / "options.txt").find("renderDistance:8"), std::string::npos);
  EXPECT_FALSE(w.pane()) << "the dialog closed";
  EXPECT_EQ(w.played.front().id, "survival");
  EXPECT_TRUE(state->fixed);
  EXPECT_TRUE(w.reports().empty()) << "a fix counts as handled: nothing sent on its own";
}

// A crash the doctor cannot fix, with a long cause and two cards: the cause
// wraps to two lines (the findings give it whole), the buttons keep their
// words and the findings take the dialog's free height, so the first card
// shows whole.
TEST(CrashReport, ALongCauseAndTwoCardsShowWhole) {
  CrashShell w;
  w.file("crash-reports/crash-1.txt",
         "---- Minecraft Crash Report ----\nDescription: Rendering the overlay of the main menu screen\n\n"
         "java.lang.IllegalStateException: The render pipeline could not create its framebuffer for the main "
         "window because the graphics driver refused the format\n");
  w.profile.ram_max_mb = 7900;  // more than the fixed 8 GiB machine can give: a second card
  w.shell.add_profile(w.profile);
  (void)w.open(1);
  ASSERT_TRUE(w.pane());
  ASSERT_TRUE(w.shell.settle_motion());
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot(), "crash_dialog_long_cause_x1"));

  const auto whole = [&](NodeId label) {
    const auto placed = w.ui().data_of<dori_ui::controls::LabelledLayout>(label);
    return placed && placed->display_text == w.ui().text(label) && !placed->clipped;
  };
  for (const char* button : {"Send bug report", "Send report", "Copy details", "Open folder", "Repair Dori"}) {
    EXPECT_TRUE(whole(w.in_dialog(button))) << button;
  }
  const auto causes = w.ui().lookup_all(*w.pane(), ".crash-cause");
  ASSERT_EQ(causes.size(), 1u);
  const auto cause = w.ui().data_of<dori_ui::controls::LabelledLayout>(causes[0]);
  ASSERT_TRUE(cause && cause->text_layout);
  EXPECT_EQ(cause->text_layout->lines.size(), 2u) << "the cause wraps to two lines: " << cause->display_text;
  EXPECT_TRUE(cause->display_text.starts_with("Rendering the overlay of the main menu screen: java.lang."));
  const auto cards = w.ui().lookup_all(*w.pane(), ".doctor-card");
  ASSERT_GE(cards.size(), 2u);
  const auto scrolls = w.ui().lookup_all(*w.pane(), ".scroll-pane");
  ASSERT_FALSE(scrolls.empty());
  const auto viewport = w.ui().bounds_in_window(scrolls.front());
  const auto first = w.ui().bounds_in_window(cards[0]);
  EXPECT_GE(first.y, viewport.y);
  EXPECT_LE(first.y + first.height, viewport.y + viewport.height + 0.5) << "the first card whole";
  const auto pane = w.ui().bounds_in_window(*w.pane());
  EXPECT_LE(pane.y + pane.height, 790) << "the dialog inside the window";
}

TEST(CrashReport, TheReportKeepsItsOrderAsksBeforeTheCrashAndRedacts) {
  CrashShell w;
  w.client_jar("dado-divovu-1.21.4-2.3.jar");
  w.client_jar("dado-divovu-1.21.4-2.4.jar");
  w.file("logs/latest.log", "[10:00:00] [main/INFO]: args --accessToken abc --version 1.21.4\n");
  const auto state = w.open(-1);
  ASSERT_TRUE(w.pane());
  w.ui().set_text(state->description_area, "  \n  ");
  dori_core::Json body = build_report(*state, w.ui());
  EXPECT_EQ(keys(body), (std::vector<std::string>{"kind", "source", "title", "message", "system", "mods", "crash",
                                                  "log", "doctor"}));
  EXPECT_EQ(body["kind"], "crash");
  EXPECT_EQ(body["title"], "Exit code -1");
  EXPECT_EQ(body["message"], "");
  EXPECT_EQ(body["system"]["Exit code"], "-1");
  EXPECT_EQ(body["system"]["Dori Client"], "1.21.4-2.4") << "the repeated row's last value";
  const auto system_keys = keys(body["system"]);
  EXPECT_EQ(std::count(system_keys.begin(), system_keys.end(), "Dori Client"), 1);
  EXPECT_EQ(system_keys.back(), "Dori Client");
  EXPECT_TRUE(body["crash"].is_null()) << "no crash text";
  EXPECT_EQ(body["log"], "[10:00:00] [main/INFO]: args --accessToken <redacted> --version 1.21.4");
  EXPECT_EQ(w.ui().text(w.in_dialog("Minecraft closed with error code -1.")), "Minecraft closed with error code -1.");

  w.ui().set_selected(state->include_box, false);
  body = build_report(*state, w.ui());
  EXPECT_FALSE(body.contains("crash"));
  EXPECT_FALSE(body.contains("log"));
}

TEST(CrashReport, AFailedSendThenCloseSendsOneAutomaticReport) {
  CrashShell w;
  allow_auto_reports(w);
  w.file("crash-reports/crash-1.txt", "---- Minecraft Crash Report ----\njava.lang.IllegalStateException: boom\n");
  w.shell.world.server.route("POST", "/v1/reports", Reply::json(R"({"error":"Too many reports"})", 429));
  const auto state = w.open(1);
  const NodeId send = w.in_dialog("Send report");
  w.ui().fire_action(send);
  EXPECT_TRUE(w.ui().node(send)->disabled);
  w.in_dialog("Sending...");
  ASSERT_TRUE(w.shell.world.settle());
  w.in_dialog("Couldn't send it: Too many reports");
  EXPECT_FALSE(w.ui().node(send)->disabled);
  EXPECT_FALSE(state->fixed);

  w.shell.world.server.route("POST", "/v1/reports", Reply::json(R"({"id":"43"})"));
  w.ui().fire_action(w.in_dialog("Close"));
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.reports().size() == 2; }));
  EXPECT_FALSE(w.reports()[0].contains("auto"));
  EXPECT_EQ(w.reports()[1]["auto"], true);
  EXPECT_EQ(keys(w.reports()[1]).back(), "auto");
  ASSERT_TRUE(w.shell.world.settle()) << "the marker is written on a worker";
  EXPECT_EQ(dori::testsupport::read_file(w.profile_dir() / "crash-reports/.dori-handled"), "crash-1.txt\n");
}

TEST(CrashReport, ASentReportIsThankedAndClosingSendsNothingMore) {
  CrashShell w;
  allow_auto_reports(w);
  w.file("crash-reports/crash-1.txt", "---- Minecraft Crash Report ----\n");
  w.shell.world.server.route("POST", "/v1/reports", Reply::json(R"({"id":42})"));
  w.open(1);
  const NodeId send = w.in_dialog("Send report");
  w.ui().fire_action(send);
  ASSERT_TRUE(w.shell.world.settle());
  w.in_dialog("Thanks! Your report (#42) reached the Dori team.");
  EXPECT_EQ(w.ui().text(send), "Sent");
  EXPECT_TRUE(w.ui().node(send)->disabled);
  w.ui().fire_action(w.in_dialog("Close"));
  w.shell.world.pulses(5);
  EXPECT_EQ(w.reports().size(), 1u);
  EXPECT_EQ(dori::testsupport::read_file(w.profile_dir() / "crash-reports/.dori-handled"), "crash-1.txt\n")
      << "marked once, by the send";
}

TEST(CrashReport, WithoutConsentClosingOnlyMarksTheReport) {
  CrashShell w;
  w.file("crash-reports/crash-1.txt", "x");
  w.open(1);
  w.ui().fire_action(w.in_dialog("Close"));
  ASSERT_TRUE(w.shell.world.settle());
  EXPECT_TRUE(w.reports().empty());
  EXPECT_EQ(dori::testsupport::read_file(w.profile_dir() / "crash-reports/.dori-handled"), "crash-1.txt\n");
}

// The game's list of active modules is read with the crash files on the
// worker (the report's body reads no file) and sent redacted.
TEST(CrashReport, TheActiveModulesAreReadBeforeTheDialogAndSentRedacted) {
  CrashShell w;
  w.file("config/dado-divovu/active-modules.txt", "Zoom\n--accessToken abc123\n");
  const auto state = w.open(1);
  std::filesystem::remove(w.profile_dir() / "config/dado-divovu/active-modules.txt");
  const dori_core::Json body = build_report(*state, w.ui());
  EXPECT_EQ(body["modules"], dori_core::Json::array({"Zoom", "--accessToken <redacted>"}));
  w.ui().fire_action(w.in_dialog("Close"));
}

// Closing with a FIFO or a device as the marker, or with the crash-reports
// folder a link, returns at once and writes nothing outside the profile.
TEST(CrashReport, ClosingBesideAHostileMarkerReturnsAtOnce) {
  dori::testsupport::TempDir outside;
  dori::testsupport::write_file(outside / "reports" / "crash-1.txt", "---- Minecraft Crash Report ----\n");
  const struct {
    const char* name;
    std::function<void(const std::filesystem::path& reports)> plant;
  } cases[] = {
      {"a FIFO",
       [](const std::filesystem::path& reports) { ASSERT_EQ(::mkfifo((reports / ".dori-handled").c_str(), 0600), 0); }},
      {"/dev/zero", [](const std::filesystem::path& reports) {
         std::filesystem::create_symlink("/dev/zero", reports / ".dori-handled");
       }},
      {"a linked folder", [&](const std::filesystem::path& reports) {
         std::filesystem::remove_all(reports);
         std::filesystem::create_directory_symlink(outside / "reports", reports);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CrashShell w;
    w.file("crash-reports/crash-1.txt", "---- Minecraft Crash Report ----\n");
    c.plant(w.profile_dir() / "crash-reports");
    w.open(1);
    const auto started = std::chrono::steady_clock::now();
    w.ui().fire_action(w.in_dialog("Close"));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << "not waiting for the marker";
    ASSERT_TRUE(w.shell.world.settle());
    EXPECT_FALSE(std::filesystem::exists(outside / "reports" / ".dori-handled"));
  }
}

TEST(CrashReport, ThePreviewSaysWhatGetsSent) {
  CrashShell w;
  w.profile.ram_max_mb = 6144;
  Gathered g;
  g.mods = {"a.jar"};
  g.rows = system_rows(w.shell.app->env(), w.profile, 1, g.mods, CrashShell::machine());
  EXPECT_EQ(preview_text(g),
            "Dori Launcher: 2.0.0\nMinecraft: 1.21.4\nProfile: Survival\nExit code: 1\nOS: Linux 6.1.0 (x86_64)\n"
            "Java (launcher): none (the launcher is a native program and runs no Java)\nCPU cores: 8\n"
            "Game RAM: 6144 MB\nSystem RAM: 16384 MB (9000 MB free)\nMods: 1 files\n"
            "No crash report file was written.\n");
  g.texts.crash_text = "hs_err";
  g.texts.log_tail = "a\nb";
  EXPECT_TRUE(preview_text(g).ends_with("Crash details from the game log\nGame log: last 2 lines\n"));
  g.crash_report = "/x/crash-reports/crash-9.txt";
  EXPECT_TRUE(preview_text(g).ends_with("Crash report: crash-9.txt\nGame log: last 2 lines\n"));
}

}  // namespace
}  // namespace dori_launcher::screens::crash_report

namespace dori_launcher::screens::crash_report {
namespace {

TEST(CrashReport, CopyDetailsAndTheAutomaticReportsBox) {
  CrashShell w;
  w.open(1);
  EXPECT_TRUE(w.ui().node(w.in_dialog("Copy details"))->disabled) << "nothing to copy";
  w.ui().fire_action(w.in_dialog("Close"));

  w.file("crash-reports/crash-1.txt", "---- Minecraft Crash Report ----\n");
  w.open(1);
  const NodeId copy = w.in_dialog("Copy details");
  EXPECT_FALSE(w.ui().node(copy)->disabled);
  w.ui().fire_action(copy);
  EXPECT_EQ(w.ui().text(copy), "Copied");
  EXPECT_EQ(get_text(w.ui().clipboard()), "---- Minecraft Crash Report ----\n");

  // Another launcher process picks a backdrop after this one read its
  // settings: ticking the box keeps that pick in the file.
  const std::filesystem::path settings_file = w.shell.data_dir() / "config/launcher-settings.json";
  dori::testsupport::write_file(settings_file, R"({"backdrop": "ocean"})");
  const NodeId box = w.in_dialog("Send crash reports automatically from now on");
  w.ui().set_selected(box, true);
  w.ui().fire_action(box);
  EXPECT_TRUE(dori_core::settings::Settings::load(w.shell.data_dir()).crash_telemetry);
  dori_core::settings::Settings::flush_changes();
  const dori_core::Json stored = dori_core::Json::parse(dori::testsupport::read_file(settings_file));
  EXPECT_EQ(stored.value("crashTelemetry", false), true);
  EXPECT_EQ(stored.value("backdrop", ""), "ocean");
}

}  // namespace
}  // namespace dori_launcher::screens::crash_report
