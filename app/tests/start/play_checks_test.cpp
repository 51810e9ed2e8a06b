// The dialogs that can stop a Play: "Before you play" (its answers and the
// silenced checks), "Dori Doctor" (a fix that clears every blocking issue
// goes on, "Play anyway" remembers what was played anyway, "Cancel" frees
// the profile) and the "System check" summary; described with exact texts
// and pictured (DORI_UPDATE_GOLDEN=1 writes both anew).

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "dori/core/data/server_profiles.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/log_file.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/doctor/context.hpp"
#include "dori/doctor/history/history.hpp"
#include "dori/launcher/screens/crash/doctor_panel.hpp"
#include "dori/launcher/screens/running/system_check.hpp"
#include "dori/testsupport/console_capture.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/play_fixture.hpp"

namespace dori_launcher::screens {
namespace {

namespace diagnosis = dori_doctor::diagnosis;
using dori_system::system_health::Finding;
using dori_ui::node::NodeId;
using testing::PlayShell;

// Drives a dialog the way a player would: a test opens it with context(), finds its texts through
// shown() and clicks with press(), then reads the results back from the stored settings, the
// launcher log or the Doctor's history. The lookups go to the newest live dialog, so a test that
// opens several in a row needs no handles of its own.
struct Checks {
  PlayShell w;

  // Stands in for the part of a Play that comes before the dialogs: the bar, the profile and a
  // held start mark.
  launch::PlayContext context() {
    launch::PlayContext c{w.profile, std::nullopt, w.bar(), std::nullopt, std::nullopt, nullptr};
    // The mark is real, so marked() is true until the token is given up. Without it, the tests
    // that expect a cancelled dialog to free the profile would pass without proving anything.
    c.token = w.app()->starting().borrow_mut()->mark("survival", dori::clock::steady_now());
    return c;
  }
  dori_ui::ui::Ui& ui() { return w.ui(); }
  std::optional<NodeId> pane() {
    // Goes from the last popup backwards, so the newest dialog wins. The live() test passes over a
    // popup whose content has already been destroyed, which is how a closed dialog comes to count
    // as none.
    for (auto it = ui().popups().rbegin(); it != ui().popups().rend(); ++it) {
      if (ui().has_class(it->content, "dori-dialog") && ui().live(it->content)) return it->content;
    }
    return std::nullopt;
  }
  // Searches inside the dialog alone: the same words on the page or in a toast behind it don't
  // count. With no dialog open the answer is nullopt, the same as for a text that isn't there.
  std::optional<NodeId> shown(const std::string& text) {
    const auto p = pane();
    return p ? w.shell.find_text(*p, text) : std::nullopt;
  }
  // The assertion leaves this helper and not the calling test, so after a failed press the test
  // runs on and its later expectations may fail too.
  void press(const std::string& text) {
    const auto b = shown(text);
    ASSERT_TRUE(b) << text;
    ui().fire_action(*b);
  }
  // Loads the settings from disk on each call, so a test sees what the dialog stored and not what
  // it holds in memory.
  std::vector<std::string> silenced() {
    return dori_core::settings::Settings::load(w.shell.data_dir()).silenced_checks;
  }
};

// Both have level 2, the level that the system check summary counts as needing attention; their
// order is the order in which new titles are silenced.
std::vector<Finding> two_warnings() {
  return {{"Memory", "Only 1.2 GB free - close some programs first.", 2},
          {"Disk space", "300 MB left on the disk of the game folder.", 2}};
}

TEST(BeforeYouPlay, TheDialogIsDescribedAndPictured) {
  Checks c;
  system_check::before_play(c.ui(), two_warnings(), c.context());
  ASSERT_TRUE(c.pane());
  // The entrance motion has to end first, or the description and the picture would catch the
  // dialog halfway in.
  ASSERT_TRUE(c.w.shell.settle_motion());
  testing::expect_description(testing::describe_subtree(c.ui(), *c.pane()), "before_you_play");
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(c.ui(), c.w.shell.handles.window)->snapshot(), "before_you_play_x1"));
}

TEST(BeforeYouPlay, CancelWithTheBoxTickedSilencesNothingAndFreesPlay) {
  Checks c;
  system_check::before_play(c.ui(), two_warnings(), c.context());
  // The box is ticked on purpose: the tick by itself must store nothing, since the answer decides
  // whether it counts.
  c.ui().set_selected(*c.shown("Don't warn me about this again"), true);
  c.press("Cancel");
  EXPECT_TRUE(c.silenced().empty());
  // The exact count also catches a cancel that is handled twice.
  EXPECT_EQ(c.w.logged("[INFO] [play] Survival: system check dialog cancelled"), 1u);
  EXPECT_FALSE(c.w.marked()) << "Play works again at once";
}

TEST(BeforeYouPlay, PlayAnywaySilencesTheShownTitlesOnceAndGoesOn) {
  Checks c;
  auto settings = dori_core::settings::Settings::load(c.w.shell.data_dir());
  // Sets up both kinds of duplicate: "Disk space" is silenced already, and "Memory" is about to
  // appear twice among the findings. The stored list keeps its old entry first and gains "Memory"
  // once, giving Disk space, Memory.
  settings.silenced_checks = {"Disk space"};
  // Has to be stored before the dialog opens, because the answer adds to the list found on disk.
  ASSERT_TRUE(dori_core::settings::Settings::save(c.w.shell.data_dir(), settings));
  std::vector<Finding> findings = two_warnings();
  findings.push_back({"Memory", "Again", 2});
  // The findings are handed over directly, so "Disk space" is among them although it is silenced.
  system_check::before_play(c.ui(), findings, c.context());
  c.ui().set_selected(*c.shown("Don't warn me about this again"), true);
  c.press("Play anyway");
  EXPECT_EQ(c.silenced(), (std::vector<std::string>{"Disk space", "Memory"}));
  ASSERT_TRUE(c.w.wait_logged("[INFO] [play] Survival: checks done"));
  // Waits for the process as well, because the fixture's destructor puts the start hooks back and
  // then waits for the games that are running; a start still being prepared at that point would
  // not be among them.
  ASSERT_TRUE(c.w.wait_started());
}

TEST(SystemCheck, TheSummaryCountsWhatNeedsAttention) {
  Checks c;
  // One finding has level 2 and one has level 1. The summary says 1 thing, so level 1 doesn't
  // count as needing attention.
  std::vector<Finding> five = {{"CPU", "8 cores", 0}, {"Memory", "16 GB", 0}, {"Disk space", "Low", 2},
                               {"Already running", "No", 0}, {"Java", "Bundled", 1}};
  system_check::show_all(c.ui(), five);
  ASSERT_TRUE(c.shown("1 thing needs attention:"));
  // The count covers some of the findings, but the titles of all five are listed, the good ones
  // too.
  for (const Finding& f : five) EXPECT_TRUE(c.shown(f.title)) << f.title;
  c.press("Close");
  // Lowering "Disk space" from 2 to 1 leaves no finding at level 2, and the summary turns to the
  // good news although two findings are at level 1.
  five[2].level = 1;
  system_check::show_all(c.ui(), five);
  EXPECT_TRUE(c.shown("Everything looks good for playing."));
  // CPU and Memory go up to 2 while Disk space stays at 1, which gives a count of two and the
  // plural wording.
  five[0].level = five[1].level = 2;
  c.press("Close");
  system_check::show_all(c.ui(), five);
  EXPECT_TRUE(c.shown("2 things need attention:"));
}

// Three issues, of which two block: the last is a tip. Of the blocking ones the first has a fix
// and the second has none, so the tests can tell the number of problems from the number that can
// be fixed.
diagnosis::Diagnosis two_blocking() {
  diagnosis::Diagnosis d;
  d.issues = {diagnosis::Issue::make("outdated:sodium", "Sodium is too old for 1.21.4",
                                     "Sodium 0.5 was made for 1.20 and crashes on this version.",
                                     {diagnosis::Fix::make("Turn the render distance down", "Eight chunks",
                                                           {dori_doctor::action::RenderDistance{8}})}),
              diagnosis::Issue::make("dep-missing:iris:sodium", "Iris needs Sodium", "Iris can't start without it.",
                                     {}),
              diagnosis::Issue::make("memory-tip", "More memory helps", "Give the game 6 GB.", {},
                                     diagnosis::Severity::Tip)};
  return d;
}

TEST(DoriDoctor, TheDialogIsDescribedAndPictured) {
  Checks c;
  launch::PlayContext ctx = c.context();
  ctx.diagnosis = two_blocking();
  // The context is moved in, so the start mark's token goes with it and the test keeps none that
  // could hold the profile as starting.
  doctor_panel::before_play(c.ui(), std::move(ctx));
  ASSERT_TRUE(c.pane());
  ASSERT_TRUE(c.w.shell.settle_motion());
  testing::expect_description(testing::describe_subtree(c.ui(), *c.pane()), "dori_doctor_before_play");
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(c.ui(), c.w.shell.handles.window)->snapshot(), "doctor_panel_mode2_x1"));
  // The diagnosis holds three issues; the tip is not counted as a problem.
  EXPECT_TRUE(c.shown("2 problems found"));
  // The button's wording follows the fixable problems, here one, and not the two in the headline.
  // With two fixable ones it would speak of fixing all.
  EXPECT_TRUE(c.shown("Fix & play")) << "one fixable problem";
}

TEST(DoriDoctor, PlayAnywayRemembersTheBlockingIssuesInOrder) {
  Checks c;
  launch::PlayContext ctx = c.context();
  ctx.diagnosis = two_blocking();
  doctor_panel::before_play(c.ui(), std::move(ctx));
  c.press("Play anyway");
  // Noted on a worker before the start goes on.
  ASSERT_TRUE(c.w.wait_logged("[INFO] [play] Survival: checks done"));
  // Read through the same doctor context that the launcher's environment gives, so this is the
  // history as stored for the profile's id.
  const auto history = dori_doctor::history::load(crash_report::doctor_context(c.w.app()->env()), "survival");
  // Both blocking ids are kept in the order of the diagnosis, whether or not they had a fix;
  // "memory-tip" is left out because a tip blocks nothing.
  EXPECT_EQ(history.played_anyway, (std::vector<std::string>{"outdated:sodium", "dep-missing:iris:sodium"}));
  ASSERT_TRUE(c.w.wait_started());
}

TEST(DoriDoctor, CancelStopsTheStart) {
  Checks c;
  launch::PlayContext ctx = c.context();
  ctx.diagnosis = two_blocking();
  // Moving matters here: a token left in the test's own context would keep the profile marked
  // after the cancel.
  doctor_panel::before_play(c.ui(), std::move(ctx));
  c.press("Cancel");
  EXPECT_EQ(c.w.logged("[INFO] [play] Survival: Doctor dialog cancelled"), 1u);
  EXPECT_FALSE(c.w.marked());
  const auto history = dori_doctor::history::load(crash_report::doctor_context(c.w.app()->env()), "survival");
  // A cancelled start was not played anyway, so the next Play has nothing noted against these
  // issues.
  EXPECT_TRUE(history.played_anyway.empty());
}

TEST(DoriDoctor, AFixThatLeavesNoBlockingIssueClosesTheDialogAndGoesOn) {
  Checks c;
  launch::PlayContext ctx = c.context();
  diagnosis::Diagnosis one = two_blocking();
  // Removes the Iris issue, which has no fix. What stays is the fixable Sodium issue and the tip,
  // so one successful fix leaves no blocking issue, and the remaining tip must not hold the start
  // back.
  one.issues.erase(one.issues.begin() + 1);
  ctx.diagnosis = one;
  doctor_panel::before_play(c.ui(), std::move(ctx));
  // The node is looked up once and kept, so that the second click hits the same button whatever
  // the first one did to the dialog.
  const auto fix = c.shown("Fix & play");
  ASSERT_TRUE(fix);
  c.ui().fire_action(*fix);
  c.ui().fire_action(*fix);  // a double click runs once
  ASSERT_TRUE(c.w.wait_logged("[INFO] [play] Survival: checks done"));
  EXPECT_FALSE(c.pane()) << "the dialog closed itself";
  const auto history = dori_doctor::history::load(crash_report::doctor_context(c.w.app()->env()), "survival");
  // Checked before the element is read, since an empty list has no first attempt.
  ASSERT_EQ(history.attempts.size(), 1u) << "one run";
  EXPECT_EQ(history.attempts[0].outcome, "helped");
  // Going on after a fix is not the same as playing anyway, so nothing is noted there.
  EXPECT_TRUE(history.played_anyway.empty());
  ASSERT_TRUE(c.w.wait_started());
}

}  // namespace
}  // namespace dori_launcher::screens

namespace dori_launcher::screens {
namespace {

// One row of the table below: what goes into the panel and what it must then show. The modes are 0
// for the profile page, 1 for the crash view and 2 for the dialog before a Play.
struct PanelCase {
  const char* name;
  std::uint8_t mode;
  std::vector<diagnosis::Issue> issues;
  // Adds a report card ahead of the issues and counts in the ring: the last row has no issues at
  // all, yet its ring shows 1.
  bool unfixable;
  std::string headline;
  std::string subline;
  std::optional<std::string> fix_all;  // none: hidden
  std::string ring;                    // the count shown, "" for the tick
};

// Built without a severity, so it counts as a problem. The id goes into the title, which keeps the
// cards of one case apart.
diagnosis::Issue crash_issue(const std::string& id, bool fixable) {
  std::vector<diagnosis::Fix> fixes;
  if (fixable) fixes.push_back(diagnosis::Fix::make("Turn it off", std::nullopt, {dori_doctor::action::ShadersOff{}}));
  return diagnosis::Issue::make(id, "Problem " + id, "Explained.", std::move(fixes));
}
// Has the severity that is neither counted in the ring nor named in the headline as a problem,
// though it still gets a card.
diagnosis::Issue tip(const std::string& id) {
  return diagnosis::Issue::make(id, "Tip " + id, "Advice.", {}, diagnosis::Severity::Tip);
}

TEST(DoctorPanel, TextsRingAndFixAllFollowTheModeAndTheCounts) {
  testing::PlayShell w;
  // The rows pair up to show one difference at a time. Two fixable problems read "Fix all & play"
  // after a crash but "Fix all" on the page, where no start follows; one tip and three tips differ
  // in singular and plural; a lone tip after a crash still means that no cause was found.
  const std::vector<PanelCase> cases = {
      {"crash, only a tip", 1, {tip("t")}, false, "We couldn't find the cause", "Mixin failed", std::nullopt, ""},
      {"crash, one problem", 1, {crash_issue("a", true)}, false, "Found what crashed it", "Mixin failed",
       "Fix & play", "1"},
      {"crash, two problems", 1, {crash_issue("a", true), crash_issue("b", true)}, false, "Found 2 problems",
       "Mixin failed", "Fix all & play", "2"},
      {"page, two fixable", 0, {crash_issue("a", true), crash_issue("b", true)}, false, "2 problems found",
       "Fix them here - the game would crash with them.", "Fix all", "2"},
      {"dialog, one without fixes", 2, {crash_issue("a", false)}, false, "1 problem found",
       "These would stop the game from starting or crash it.", std::nullopt, "1"},
      {"page, one tip", 0, {tip("t")}, false, "No problems found", "1 tip below - nothing that breaks the game.",
       std::nullopt, ""},
      {"page, three tips", 0, {tip("t"), tip("u"), tip("v")}, false, "No problems found",
       "3 tips below - nothing that breaks the game.", std::nullopt, ""},
      {"page, nothing", 0, {}, false, "No problems found", "Everything here fits together.", std::nullopt, ""},
      {"crash, needs a report", 1, {}, true, "We couldn't find the cause", "Mixin failed", std::nullopt, "1"},
  };
  for (const PanelCase& c : cases) {
    SCOPED_TRACE(c.name);
    diagnosis::Diagnosis d;
    d.issues = c.issues;
    d.unfixable = c.unfixable;
    // The cause is set for the crash view alone, where it becomes the subline; the other modes
    // write their own.
    if (c.mode == 1) d.cause = "Mixin failed";
    // With a diagnosis given and no re-check action, the panel shows the result at once and no
    // pulse is needed before reading it.
    const auto panel = doctor_panel::headline(w.ui(), w.profile, c.mode, d, nullptr, {});
    EXPECT_EQ(w.ui().text(panel->headline), c.headline);
    EXPECT_EQ(w.ui().text(panel->subline), c.subline);
    // The button exists in each case and is merely hidden when there is nothing to fix, so its
    // text is compared only when it should be seen.
    EXPECT_EQ(w.ui().node(panel->fix_all)->visible, c.fix_all.has_value());
    if (c.fix_all) {
      EXPECT_EQ(w.ui().text(panel->fix_all), *c.fix_all);
    }
    // A ring with the tick has no count node, which the next line turns into the empty string used
    // in the table.
    const auto count = w.ui().lookup_all(panel->ring, ".doctor-ring-count");
    EXPECT_EQ(count.empty() ? std::string() : w.ui().text(count.front()), c.ring);
    const auto cards = w.ui().children(panel->cards);
    // Tips have cards as well, so this number can be higher than the ring's: three tips make three
    // cards and no count.
    EXPECT_EQ(cards.size(), c.issues.size() + (c.unfixable ? 1 : 0));
    if (c.unfixable) {
      EXPECT_TRUE(w.ui().has_class(cards.front(), "doctor-report"));
    }
    // The panel was never put on a page, so the test removes it itself before the next row builds
    // another.
    w.ui().destroy(panel->root);
  }
}

// Builds 13 cards: the report, the culprit and 11 tips. That is more than the ten that may enter
// with motion, so both sides of the limit can be seen.
TEST(DoctorPanel, OnlyChangedCardsEnterAndABugOfOursIsSaidSo) {
  testing::PlayShell w;
  diagnosis::Diagnosis d;
  d.unfixable = true;
  d.issues = {diagnosis::Issue::make("culprit-dori", "Dori Client crashed", "In its renderer.", {})};
  for (int i = 0; i < 11; ++i) d.issues.push_back(tip("t" + std::to_string(i)));
  const auto panel = doctor_panel::headline(w.ui(), w.profile, doctor_panel::kProfilePage, d, nullptr, {});
  EXPECT_TRUE(w.shell.find_text(panel->root,
                                "It's a bug in Dori Client. Send the report - it has everything we need to fix it."));
  auto cards = w.ui().children(panel->cards);
  ASSERT_EQ(cards.size(), 13u);
  // Read before any pulse, while an entering card is still fully transparent. Index 9 is the tenth
  // card, counting the report card as the first.
  EXPECT_EQ(w.ui().node(cards[9])->opacity, 0) << "the first ten enter";
  EXPECT_EQ(w.ui().node(cards[10])->opacity, 1) << "later cards appear at once";
  // Shows the same diagnosis a second time, as a repeated check with an unchanged result would.
  doctor_panel::ring_view(panel, w.ui(), d);
  // The children are fetched again, because the earlier ids need not be the cards that are there
  // now.
  cards = w.ui().children(panel->cards);
  EXPECT_EQ(w.ui().node(cards[0])->opacity, 1) << "the same cards again: no entrance";
  w.ui().destroy(panel->root);
}

// Covers three forms of card in one picture: an issue with a single fix, one with two fixes to
// choose from, and a tip without a button. The fixes are drawn here and not run.
TEST(DoctorPanel, TheProfilePagePanelIsPictured) {
  testing::PlayShell w;
  diagnosis::Diagnosis d;
  d.issues = {crash_issue("shaders", true),
              diagnosis::Issue::make("outdated:iris", "Iris is out of date", "A newer Iris fits 1.21.4.",
                                     {diagnosis::Fix::make("Update Iris", "To 1.8.1", {dori_doctor::action::UseG1{}}),
                                      diagnosis::Fix::make("Turn Iris off", std::nullopt,
                                                           {dori_doctor::action::ShadersOff{}})},
                                     diagnosis::Severity::Problem),
              tip("memory")};
  const auto panel = doctor_panel::headline(w.ui(), w.profile, doctor_panel::kProfilePage, d, nullptr, {});
  const NodeId page = w.ui().vbox({panel->root}, 0);
  w.ui().set_padding(page, {14, 6, 18, 4});
  w.app()->set_content(w.ui(), page);
  // The cards fade in, so the picture has to wait until they are fully there.
  ASSERT_TRUE(w.shell.settle_motion());
  testing::expect_description(testing::describe_subtree(w.ui(), panel->root), "doctor_panel_mode0");
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot(), "doctor_panel_mode0_x1"));
}

}  // namespace
}  // namespace dori_launcher::screens

namespace dori_launcher::screens {
namespace {

// These dialogs are opened by name with no Play behind them. Their answers are stored as usual,
// but no start may be cancelled or continued, which the log shows further down.
TEST(ScriptedDialogs, TheyAnswerLikeTheRealOnesWithoutAStart) {
  Checks c;
  doctor_panel::open_scripted_dialog(c.ui(), "syscheck-launch");
  c.ui().set_selected(*c.shown("Don't warn me about this again"), true);
  c.press("Play anyway");
  // Nothing was silenced before, so the titles are stored in the order of the findings.
  EXPECT_EQ(c.silenced(), (std::vector<std::string>{"Memory", "Disk space"}));

  doctor_panel::open_scripted_dialog(c.ui(), "rules");
  ASSERT_TRUE(c.shown("Demo SMP doesn't allow some of your mods"));
  c.ui().set_selected(*c.shown("Don't warn me for Demo SMP again"), true);
  // Cancel with the box ticked does store the choice here, unlike in the system check dialog,
  // where a cancel silences nothing.
  c.press("Cancel");
  EXPECT_TRUE(dori_core::data::server_profiles::hidden_warnings(c.w.shell.data_dir(), "demo-smp"));

  doctor_panel::open_scripted_dialog(c.ui(), "doctor");
  ASSERT_TRUE(c.shown("1 problem found"));
  c.press("Play anyway");
  ASSERT_TRUE(c.w.shell.settle_motion()) << "the history is noted on a worker";
  // The scripted dialog notes its answer under the profile id "demo", apart from the fixture's own
  // profile.
  const auto history = dori_doctor::history::load(crash_report::doctor_context(c.w.app()->env()), "demo");
  EXPECT_EQ(history.played_anyway, (std::vector<std::string>{"outdated:sodium"}));

  doctor_panel::open_scripted_dialog(c.ui(), "syscheck-all");
  EXPECT_TRUE(c.shown("1 thing needs attention:"));
  c.press("Close");
  // Searches whole lines instead of line ends, so the words are found whatever follows them.
  EXPECT_EQ(c.w.logged("cancelled", true), 0u) << "no start to stop";
  EXPECT_EQ(c.w.logged("checks done", true), 0u);

  // Capturing begins after the dialogs above, so the comparison below can ask for the one message
  // and nothing else.
  dori::testsupport::capture_stderr();
  // Names are matched by exact case: "doctor" opened a dialog above, "Doctor" opens none and is
  // reported.
  doctor_panel::open_scripted_dialog(c.ui(), "Doctor");
  dori_core::flush_log();  // the console copies are written
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "gate script: no dialog Doctor\n");
  EXPECT_FALSE(c.pane());
}

}  // namespace
}  // namespace dori_launcher::screens

namespace dori_launcher::screens {
namespace {

// A re-check action that counts its calls and answers as told.
struct CountingCheck {
  // Shared and atomic because the check may run on a worker: the action holds its own reference to
  // the counter, so counting stays valid even if the action outlives this object.
  std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
  // The answer is either a diagnosis or an error and is the same on each call, so a test can tell
  // a repeated check by the count alone.
  crash_report::RecheckAction action(crash_report::Checked answer) const {
    return std::make_shared<const std::function<crash_report::Checked()>>([calls = calls, answer] {
      ++*calls;
      return answer;
    });
  }
};

TEST(DoctorPanel, AFailedCheckSaysWhyAndKeepsSpinning) {
  testing::PlayShell w;
  CountingCheck check;
  // Without a diagnosis the panel has nothing to show yet, so it starts as checking and takes its
  // first result from the action.
  const auto panel = doctor_panel::headline(w.ui(), w.profile, doctor_panel::kProfilePage, std::nullopt,
                                            check.action(dori::Error("profile without id")), {});
  EXPECT_EQ(w.ui().text(panel->headline), "Checking...");
  w.app()->set_content(w.ui(), w.ui().vbox({panel->root}, 0));
  ASSERT_TRUE(w.shell.world.settle());
  EXPECT_EQ(w.ui().text(panel->headline), "Couldn't check this profile");
  EXPECT_EQ(w.ui().text(panel->subline), "profile without id");
  EXPECT_TRUE(panel->spin.has_value()) << "the first check failed: the arc keeps turning";
  // No diagnosis ever arrived, so there is nothing that the button could fix.
  EXPECT_FALSE(w.ui().node(panel->fix_all)->visible);
}

TEST(DoctorPanel, ThePollChecksAgainOnlyWhenTheProfileChanged) {
  testing::PlayShell w;
  CountingCheck check;
  const auto panel = doctor_panel::headline(w.ui(), w.profile, doctor_panel::kProfilePage, std::nullopt,
                                            check.action(diagnosis::Diagnosis{}), {});
  w.app()->set_content(w.ui(), w.ui().vbox({panel->root}, 0));
  (void)doctor_panel::start_poll(w.ui(), panel);
  // Lets the first check finish, so that its call is not mistaken for one made by the poll.
  ASSERT_TRUE(w.shell.world.settle());
  EXPECT_EQ(*check.calls, 1) << "the first check";
  w.shell.world.pulses(160);  // 2.5 s: two polls
  ASSERT_TRUE(w.shell.world.settle());
  EXPECT_EQ(*check.calls, 1) << "an unchanged profile is not checked again";
  // A new file in the profile's resource pack folder is enough of a change; its content doesn't
  // have to be a readable pack.
  dori::testsupport::write_file(dori_core::instance::resourcepacks_dir(w.shell.data_dir(), "survival") / "pack.zip", "x");
  // Waits for the count and not for a number of pulses, since the check can end later than the
  // poll that asked for it.
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return *check.calls == 2; })) << "a new pack: checked again";
  w.ui().destroy(panel->root);
  w.shell.world.pulses(160);
  EXPECT_EQ(*check.calls, 2) << "the page is gone: the poll stopped";
}

// Follows one failing fix from the click to the toast, the hook that must stay silent and the
// history entry.
TEST(DoctorPanel, AFailedActionIsToastedAndNothingAppliedCallsNoAfterFix) {
  testing::PlayShell w;
  int after = 0;
  doctor_panel::Callbacks hooks;
  hooks.after_fix = [&](dori_ui::ui::Ui&, bool) { ++after; };
  // The jar was never created in this profile, so turning it on has to fail.
  const diagnosis::Fix broken = diagnosis::Fix::make(
      "Turn Iris on", std::nullopt,
      {dori_doctor::action::Enable{dori_core::instance::mods_dir(w.shell.data_dir(), "survival") / "iris.jar", "Iris"}});
  diagnosis::Diagnosis d;
  d.issues = {diagnosis::Issue::make("iris-off", "Iris is off", "Shaders need it.", {broken})};
  const auto panel = doctor_panel::headline(w.ui(), w.profile, doctor_panel::kProfilePage, d, nullptr, std::move(hooks));
  w.app()->set_content(w.ui(), w.ui().vbox({panel->root}, 0));
  ASSERT_TRUE(w.shell.settle_motion());
  const NodeId card = w.ui().children(panel->cards).front();
  w.ui().fire_action(*w.shell.find_text(card, "Fix"));
  // Set by the click itself, before any pulse, which is what keeps a second fix from starting
  // meanwhile.
  EXPECT_TRUE(panel->busy);
  // The progress row is the panel's second child while a fix runs, and its first child is the
  // label. Once the fix ends, the panel is back to two children.
  EXPECT_EQ(w.ui().text(w.ui().children(w.ui().children(panel->root)[1]).front()), "Fixing...");
  EXPECT_TRUE(w.ui().has_class(card, "doctor-working"));
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return !panel->busy; }));
  EXPECT_EQ(w.ui().children(panel->root).size(), 2u) << "the progress row went";
  // The toast begins with the fix's title and a colon. The reason after it comes from the failed
  // action and is left out of the comparison.
  const auto texts = w.shell.texts();
  EXPECT_NE(std::find_if(texts.begin(), texts.end(),
                         [](const std::string& t) { return t.starts_with("Turn Iris on: "); }),
            texts.end())
      << "the failure's toast";
  EXPECT_EQ(after, 0);
  const auto history = dori_doctor::history::load(crash_report::doctor_context(w.app()->env()), "survival");
  ASSERT_EQ(history.attempts.size(), 1u);
  // A failed run is still noted as an attempt, with its own outcome beside the "helped" of a fix
  // that worked.
  EXPECT_EQ(history.attempts[0].outcome, "failed");
}

}  // namespace
}  // namespace dori_launcher::screens
