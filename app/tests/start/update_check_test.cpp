// The Settings page's update button and "Run check" on a stand-in label and
// button in the shell, against a loopback release list: a plain click, a
// Shift-click and the test channel marker, and what a finished check does.

#include <gtest/gtest.h>

#include "dori/launcher/screens/settings/update_check.hpp"
#include "dori/ui/event/routing.hpp"
#include "start/update_world.hpp"

namespace dori_launcher::screens::settings {
namespace {

using testing::release_of;

using dori_system::update_flow::Checked;
using dori_system::update_service::Release;
using dori_ui::node::NodeId;

// Builds the label, button and wiring that each test clicks on. With `known` set, the App already
// holds a pending 2.1.0 while the server lists only 2.0.0. A dialog for 2.1.0 must therefore come
// from the stored release, and a real check finds nothing newer.
struct Row : testing::LoggedUpdates {
  NodeId status;
  NodeId button;

  explicit Row(bool known = false) {
    status = ui().label(dori_ui::node::kLabel, "Label", {"label", "settings-row-hint"}, "Installed: v2.0.0");
    button = ui().button(known ? "Update" : "Check for updates");
    ui().add_class(button, "primary-button");
    update_button(ui(), button, status);
    const NodeId row = ui().hbox({status, button}, 10);
    // The row has to hang in the shell's tree, because press() aims at the button's place in the
    // laid out scene.
    ui().insert_child(shell.handles.content_host, dori_ui::ui::Ui::kEnd, row);
    if (known) shell.app->state().borrow_mut()->update_available = release_of("2.1.0");
    // Nothing newer unless a test publishes it.
    publish("2.0.0", {});
  }
  // Counts every open popup, whoever opened it, so tests compare it with a count taken before the
  // action.
  std::size_t dialogs() { return ui().popups().size(); }
  // A pointer click on the button, Shift held or not; waits for what it started.
  void click(bool shift) {
    // Both baselines are taken before the press. The difference in list requests then belongs to
    // this click, and the wait covers just the completions with a later id.
    const std::size_t lists = server().count("GET", testing::kList);
    const std::uint64_t job = widgets::completions::last_id();
    press(shift);
    // On a timeout this ASSERT leaves click() only; the calling test goes on, and the requests of
    // that click are not added.
    ASSERT_TRUE(shell.world.pulse_until([&] { return widgets::completions::waiting_after(job) == 0; }));
    checks_ += server().count("GET", testing::kList) - lists;
  }
  // Only the pointer's press and release.
  void press(bool shift) {
    // The bounds read next come from the last layout, so it has to run after the row was inserted.
    ui().layout();
    const auto b = ui().bounds_in_scene(button);
    const std::size_t window = shell.handles.window;
    // The button events carry no position, so the pointer is first moved to the middle of the
    // button: with x 100 and width 80 it goes to 140.
    dori_ui::event::handle_pointer_moved(ui(), window, std::pair{b.x + b.width / 2, b.y + b.height / 2});
    dori_ui::event::Modifiers mods;
    mods.shift = shift;
    dori_ui::event::handle_pointer_button(ui(), window, dori_ui::event::MouseButton::Primary, true, mods);
    dori_ui::event::handle_pointer_button(ui(), window, dori_ui::event::MouseButton::Primary, false, mods);
  }
  bool test_channel() { return shell.app->update_context()->test_channel; }
  std::size_t checks() const { return checks_; }

 private:
  std::size_t checks_ = 0;
};

TEST(UpdateButton, APlainClickOpensTheKnownRelease) {
  Row w(true);
  const std::size_t before = w.dialogs();
  w.click(false);
  EXPECT_EQ(w.dialogs(), before + 1) << "the update dialog for 2.1.0";
  EXPECT_TRUE(w.shell.find_text(w.ui().popups().back().content, "Dori Client 2.1.0 is available"));
  // No list request at all shows that the dialog was filled from the stored release, not from a
  // fresh check.
  EXPECT_EQ(w.checks(), 0u);
  EXPECT_FALSE(w.test_channel());
}

TEST(UpdateButton, AShiftClickForgetsTheKnownReleaseAndChecksTheTestChannel) {
  Row s(true);
  const std::size_t open = s.dialogs();
  const std::uint64_t job = widgets::completions::last_id();
  const std::size_t lists = s.server().count("GET", testing::kList);
  // press() is used instead of click(), because the next two expectations look at the state before
  // any pulse can deliver the check's answer.
  s.press(true);
  EXPECT_EQ(s.ui().text(s.status), "Checking...") << "the test channel's text gives way at once";
  EXPECT_FALSE(s.state().update_available);
  ASSERT_TRUE(s.shell.world.pulse_until([&] { return widgets::completions::waiting_after(job) == 0; }));
  EXPECT_TRUE(s.test_channel());
  EXPECT_EQ(s.dialogs(), open) << "no dialog";
  // More than before, not exactly one more: the test does not fix how many list requests one check
  // makes.
  EXPECT_GT(s.server().count("GET", testing::kList), lists) << "checked";
  EXPECT_FALSE(s.state().update_available) << "forgotten, and the check found nothing";
  EXPECT_NE(s.ui().text(s.status), "Update test channel on - checking...") << "the check's answer";
}

TEST(UpdateButton, TheMarkerMakesEveryClickATestChannelCheck) {
  Row w(true);
  // An empty file is enough here, and it is written after the Row was built, so the click itself
  // has to take notice of it.
  dori::testsupport::write_file(test_channel_marker(w.shell.app->env()), "");
  const std::size_t before = w.dialogs();
  // The label's text before the check's answer comes.
  w.server().route("GET", testing::kList, dori::testsupport::Reply::text("[]"));
  w.click(false);
  EXPECT_TRUE(w.test_channel());
  // 2.1.0 was pending, so a plain click without the marker would have opened a dialog here.
  EXPECT_EQ(w.dialogs(), before);
  EXPECT_FALSE(w.state().update_available);
  EXPECT_GE(w.checks(), 1u);
}

TEST(UpdateButton, TheShiftOfOnePressDoesNotStay) {
  Row w;
  w.click(true);
  EXPECT_TRUE(w.test_channel());
  // The Shift-click's check found only 2.0.0 and left nothing pending, so a release is stored
  // again for the plain click to open.
  w.shell.app->state().borrow_mut()->update_available = release_of("2.1.0");
  const std::size_t before = w.dialogs();
  w.click(false);
  EXPECT_EQ(w.dialogs(), before + 1) << "a plain click opens the known release";
}

TEST(UpdateCheckDone, WhatAFinishedCheckDoes) {
  // Each case starts with 2.1.0 pending. An up to date answer clears it, a failed check keeps it,
  // and a found release replaces it with 2.2.0. `dialogs` is the number of popups the result adds,
  // not the total.
  const struct {
    const char* name;
    Checked checked;
    bool known_after;  // the App's pending update afterwards
    std::size_t dialogs;
  } cases[] = {
      {"up to date", Checked{"You're up to date (v2.0.0)", std::nullopt, std::nullopt, std::nullopt, false}, false, 0},
      {"failed", Checked{"Update check failed: no connection", std::nullopt, std::nullopt, std::nullopt, false}, true,
       0},
      {"found", Checked{"Version 2.2.0 is available", std::nullopt, release_of("2.2.0"), std::nullopt, false}, true,
       1},
      {"an update did not install", Checked{"You're up to date (v2.0.0)", "The update to 2.1.0 didn't install",
                                            std::nullopt, std::nullopt, false},
       false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh Row for each case, since check_done() changes the pending release and may leave a
    // dialog open.
    Row w(true);
    const std::size_t before = w.dialogs();
    check_done(w.ui(), c.checked, w.status);
    EXPECT_EQ(w.ui().text(w.status), c.checked.headline);
    EXPECT_EQ(w.state().update_available.has_value(), c.known_after);
    if (c.checked.release) {
      EXPECT_EQ(w.state().update_available->version, "2.2.0");
    }
    // A release still pending without one in the result means the failed case: being offline must
    // not lose what an earlier check found.
    if (!c.checked.release && c.known_after) {
      EXPECT_EQ(w.state().update_available->version, "2.1.0") << "kept";
    }
    ASSERT_EQ(w.dialogs(), before + c.dialogs);
    // Without a new dialog, the last popup would not be one that this result opened, so there are
    // no texts to read.
    if (c.dialogs == 0) continue;
    const auto texts = w.shell.texts_under(w.ui().popups().back().content);
    const auto has = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
    // The notice case carries no release, so its dialog tells about the failed install; the other
    // case that gets here offers the found launcher update.
    if (c.checked.installer_notice) {
      EXPECT_TRUE(has("Update didn't install"));
      EXPECT_TRUE(has(*c.checked.installer_notice));
    } else {
      EXPECT_TRUE(w.shell.find_text(w.ui().popups().back().content, "Update & restart"));
    }
  }
}

TEST(UpdateCheckDone, AFoundReleaseIsShownAndOffered) {
  Row w;
  // Takes the place of the 2.0.0 that Row published, so this check runs the whole way from the
  // server's list to label, state and dialog.
  w.publish_launcher("2.1.0");
  const std::size_t before = w.dialogs();
  const std::uint64_t job = widgets::completions::last_id();
  manual_check(w.ui(), w.status);
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return widgets::completions::waiting_after(job) == 0; }));
  EXPECT_EQ(w.ui().text(w.status), "Version 2.1.0 is available");
  ASSERT_TRUE(w.state().update_available);
  EXPECT_EQ(w.state().update_available->version, "2.1.0");
  EXPECT_EQ(w.dialogs(), before + 1);
}

TEST(RunCheck, TheFindingsGoToTheSystemCheckDialog) {
  Row w;
  const std::size_t before = w.dialogs();
  const std::uint64_t job = widgets::completions::last_id();
  run_check(w.ui());
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return widgets::completions::waiting_after(job) == 0; }));
  ASSERT_EQ(w.dialogs(), before + 1);
  const NodeId pane = w.ui().popups().back().content;
  EXPECT_FALSE(w.ui().lookup_all(pane, ".system-check").empty() && !w.ui().has_class(pane, "system-check"))
      << "the system check dialog";
  const auto texts = w.shell.texts_under(pane);
  // The result depends on the machine the test runs on, so either heading passes. The second is
  // matched by its ending, because the words before it may differ.
  const bool heading = std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
    return t == "Everything looks good for playing." || t.ends_with(" attention:");
  });
  EXPECT_TRUE(heading);
}

}  // namespace
}  // namespace dori_launcher::screens::settings
