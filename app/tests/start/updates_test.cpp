// The update check and the background update of a packaged launcher against
// a loopback release list: the popup once per version, the required-update
// and error paths, and the mod builds and launcher build prepared unasked.

#include <gtest/gtest.h>

#include "dori/core/files/files.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/launcher/app/updates.hpp"
#include "dori/launcher/screens/update/popup.hpp"
#include "dori/launcher/shell/top_bar.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/system/app_update/native.hpp"
#include "dori/system/game_jars/game_jars.hpp"
#include "dori/system/update_service/download.hpp"
#include "dori/testsupport/zip_fixture.hpp"
#include "start/update_world.hpp"

namespace dori_launcher::testing {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::Reply;
using dori_core::Json;
using dori_system::update_flow::Checked;
using dori_system::update_service::Release;
using dori_ui::node::NodeId;

const std::string kNote = "Takes about a minute. Your profiles and settings stay as they are.";

// The texts are in the order in which the popup shows them, buttons last. The close button has no
// text and doesn't appear in the list.
std::vector<std::string> offered(const std::string& version) {
  return {"UPDATE AVAILABLE", "2.0.0  \u2192  " + version, "Dori Client " + version, "Faster start", kNote,
          "Maybe later", "Install in background", "Install now"};
}

TEST(UpdateCheck, ANewerLauncherIsOfferedOncePerVersion) {
  Updates w;
  // With auto-update on, the check would go on to download the release in the background instead
  // of offering it.
  w.auto_update(false);
  w.publish_launcher("2.1.0");
  w.check();
  EXPECT_EQ(w.popup_texts(), offered("2.1.0"));
  ASSERT_TRUE(w.state().update_available);
  EXPECT_EQ(w.state().update_available->version, "2.1.0");
  EXPECT_TRUE(w.bell_dot());
  // press() also waits until the overlay is gone, so the empty popup list after the second check
  // can't be confused with this popup.
  w.press("Maybe later");
  EXPECT_FALSE(screens::update_popup::showing());

  w.check();
  EXPECT_TRUE(w.popups().empty()) << "2.1.0 was offered already";
  EXPECT_TRUE(w.state().update_available) << "still in the bell";

  // Publishing replaces the list, so the next check sees 2.2.0 alone. It is offered although 2.1.0
  // was turned down, because what is remembered is the version.
  w.publish_launcher("2.2.0");
  w.check();
  EXPECT_EQ(w.popup_texts(), offered("2.2.0"));
  w.press("Maybe later");
}

TEST(UpdateCheck, NothingNewerOffersNothing) {
  Updates w;
  w.auto_update(false);
  // The list names the version that is already running, so an equal version must not count as
  // newer.
  w.publish_launcher("2.0.0");
  w.check();
  EXPECT_TRUE(w.popups().empty());
  EXPECT_FALSE(w.state().update_available);
  EXPECT_FALSE(w.bell_dot());
}

TEST(UpdateCheck, AFailingServerOffersNothingAndShowsNoError) {
  Updates w;
  w.auto_update(false);
  // Both list addresses fail, so neither one can stand in for the other.
  w.server().route("GET", kList, Reply::text("down", 503));
  w.server().route("GET", kServerList, Reply::text("down", 503));
  // A version set beforehand makes it visible that a failed check leaves the memory of the last
  // offer untouched.
  w.shell.app->state().borrow_mut()->announced_version = "1.9.0";
  w.check();
  EXPECT_TRUE(w.popups().empty());
  EXPECT_TRUE(w.ui().popups().empty()) << "no dialog: the check's own failure is only its status text";
  EXPECT_FALSE(w.state().update_available);
  EXPECT_EQ(w.state().announced_version, "1.9.0");
  EXPECT_FALSE(w.state().downloading);
}

TEST(UpdateCheck, WhatTheCompletionDoesWithAResult) {
  // The first fields are what goes in, and those from popup on are what must come out. No row
  // expects a popup: a required update and an installer notice open a dialog, and a background
  // install opens nothing at first.
  struct Case {
    const char* name;
    bool auto_update;
    std::optional<std::string> notice;
    std::optional<Release> release;
    bool required;
    bool in_background;
    bool popup;
    bool dialog;
    bool downloading;
  };
  const Case cases[] = {
      {"no release", false, std::nullopt, std::nullopt, false, false, false, false, false},
      {"below the minimum", false, std::nullopt, release_of("2.1.0"), true, false, false, true, false},
      {"installs itself", true, std::nullopt, release_of("2.2.0"), false, true, false, false, true},
      {"auto-update turned on since the check", true, std::nullopt, release_of("2.3.0"), false, false, false, false,
       false},
      {"the last update did not install", false, "The update to 1.9.0 didn't install", std::nullopt, false, false, false,
       true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Updates w;
    w.auto_update(c.auto_update);
    // The list holds just the running version, without assets. A background update started from a
    // row therefore finds nothing to prepare and ends without changing launcher_ready.
    w.publish("2.0.0", {});
    Checked checked;
    checked.installer_notice = c.notice;
    checked.release = c.release;
    if (c.required) checked.required_update = dori_system::update_service::UpdatePolicy{"2.1.0", "Please update", {}, {}};
    checked.install_automatically = c.in_background;
    const std::uint64_t job = widgets::completions::last_id();
    // The result is handed over directly, without asking the server, so that a row can hold
    // combinations a real check would be hard to bring to.
    app::act_on_update_check(w.shell.app, w.ui(), checked);
    EXPECT_EQ(w.state().downloading, c.downloading);
    if (c.downloading) {
      EXPECT_EQ(w.state().downloading_version, c.release->version);
      // No pulse has run yet, so these are the starting values: a placeholder text, and -1 for as
      // long as no progress has been reported.
      EXPECT_EQ(w.state().download_text, "Starting the download...");
      EXPECT_EQ(w.state().download_fraction, -1);
      // A second result arrives while the first download is still marked as running. It must be
      // ignored, so 2.2.0 stays and 2.4.0 isn't taken up.
      checked.release = release_of("2.4.0");
      app::act_on_update_check(w.shell.app, w.ui(), checked);
      EXPECT_EQ(w.state().downloading_version, c.release->version) << "one background update at a time";
    }
    // The work was started by the direct call above, so there is no beginning to wait for, only
    // the end of the tasks and of the download.
    w.idle_after(job, [] { return true; });
    EXPECT_EQ(!w.popups().empty(), c.popup);
    EXPECT_EQ(w.ui().popups().size(), c.dialog ? 1u : 0u);
    if (c.dialog) {
      const auto texts = w.shell.texts_under(w.ui().popups().back().content);
      const auto has = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
      if (c.notice) {
        EXPECT_TRUE(has("Update didn't install"));
        EXPECT_TRUE(has(*c.notice));
      } else {
        EXPECT_TRUE(has("Update required: Dori Client 2.1.0")) << "the update dialog";
        EXPECT_TRUE(has("This update is needed to keep playing - Please update\nYou have 2.0.0. Updating downloads the "
                        "new launcher and mod, then restarts the launcher."));
      }
    }
    EXPECT_EQ(w.state().update_policy.has_value(), c.required);
    // The release stays on offer even after the background run of 2.2.0, since that run installed
    // nothing.
    EXPECT_EQ(w.state().update_available.has_value(), c.release.has_value());
    EXPECT_FALSE(w.state().launcher_ready) << "nothing to prepare in these releases";
  }
}

// A profile on 26.2, whose client mod the launcher ships.
void play_26_2(Updates& w) {
  // The profile's version has to match the "+26.2" in the asset names below, as that part of the
  // name says which game version a jar is for.
  w.shell.world.ship_client_jar();
  auto profile = survival_profile();
  profile.mc_version = "26.2";
  w.shell.add_profile(profile);
}

TEST(BackgroundUpdate, ModBuildsInstalledUnaskedAreAnnounced) {
  Updates w;
  play_26_2(w);
  // The release has a mod jar but no launcher zip, so installing the jar completes the whole
  // update and no restart is needed.
  w.publish("2.1.0", {w.asset("dado-divovu-2.1.0+26.2.jar", "jar of 2.1.0")});
  w.check();
  EXPECT_EQ(w.popup_texts(), (std::vector<std::string>{"INSTALLED", "Dori 2.1.0", "Dori Client 2.1.0", "Faster start",
                                                       "Already installed - your next game start uses it.", "Got it"}));
  // With the mod in place there is nothing left to offer, so the release is cleared from the state
  // instead of staying in the bell.
  EXPECT_FALSE(w.state().update_available);
  EXPECT_FALSE(w.state().launcher_ready);
  EXPECT_NE(w.state().download_text, "Starting the download...") << "the download reported its progress";
  EXPECT_EQ(w.state().download_fraction, 1.0);
  // The jar is stored under the game version alone: "dado-divovu-2.1.0+26.2.jar" becomes
  // "26.2.jar", and its content shows that the new build is the one in the cache.
  EXPECT_EQ(dori::testsupport::read_file(dori_system::game_jars::cache_dir(w.shell.app->env()) / "26.2.jar"),
            "jar of 2.1.0");
  w.press("Got it");
  EXPECT_FALSE(screens::update_popup::showing());
}

TEST(BackgroundUpdate, AnOpenPopupIsNotJoinedByASecond) {
  Updates w;
  play_26_2(w);
  (void)screens::update_popup::show(w.ui(), std::nullopt, "UPDATE AVAILABLE", "", "", "", "", {});
  w.publish("2.1.0", {w.asset("dado-divovu-2.1.0+26.2.jar", "jar of 2.1.0")});
  w.check();
  EXPECT_EQ(w.popups().size(), 1u);
  EXPECT_EQ(w.popup_texts().at(0), "UPDATE AVAILABLE");
  // The announcement is skipped because of the open popup, but the state must change as if it had
  // been shown.
  EXPECT_FALSE(w.state().update_available) << "cleared all the same";
}

TEST(BackgroundUpdate, ALauncherBuildPreparedIsReadyForTheNextStart) {
  Updates w;
  // There is no profile and no mod jar here, so the launcher build is all that can be prepared.
  w.publish_launcher("2.1.0");
  w.check();
  EXPECT_EQ(w.popup_texts(),
            (std::vector<std::string>{"UPDATE READY", "2.0.0  \u2192  2.1.0", "Dori Client 2.1.0", "Faster start",
                                      "Downloaded in the background. Restarting takes a few seconds.", "Maybe later",
                                      "Install & Restart"}));
  EXPECT_TRUE(w.state().launcher_ready);
  ASSERT_TRUE(w.state().update_ready);
  EXPECT_EQ(w.state().update_ready->version, "2.1.0");
  // Being ready is more than a flag in memory: the prepared version is also written to disk, where
  // it outlasts this run of the launcher.
  EXPECT_EQ(dori::testsupport::read_file(dori_system::app_update::native_dir(w.shell.app->env()) / "current.txt"),
            "2.1.0");
  EXPECT_TRUE(w.bell_dot());
}

TEST(BackgroundUpdate, ALauncherBuildPreparedWhileAPopupShowsIsRecordedAllTheSame) {
  Updates w;
  (void)screens::update_popup::show(w.ui(), std::nullopt, "UPDATE AVAILABLE", "", "", "", "", {});
  w.publish_launcher("2.1.0");
  w.check();
  EXPECT_EQ(w.popups().size(), 1u);
  EXPECT_EQ(w.popup_texts().at(0), "UPDATE AVAILABLE");
  // No popup tells the user about the prepared build in this case, so the recorded state and the
  // bell's dot are what still lead to it.
  EXPECT_TRUE(w.state().launcher_ready);
  ASSERT_TRUE(w.state().update_ready);
  EXPECT_EQ(w.state().update_ready->version, "2.1.0");
  EXPECT_TRUE(w.bell_dot());
}

}  // namespace
}  // namespace dori_launcher::testing
