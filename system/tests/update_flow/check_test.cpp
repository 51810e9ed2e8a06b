/*
 * Tests check(), which first settles what became of an earlier update and then decides what to
 * offer now. A test writes the pending marker and the installer's exit code to disk, publishes a
 * release list and a minimum version on the fixture's server, and reads the result. The marker's
 * target is compared with the running version 2.4.0: if they match, the update arrived and its
 * downloads are cleared, otherwise the user gets a notice. The offer then depends on the files in
 * the release, the kind of check, the policy and the auto-update setting.
 */
#include <gtest/gtest.h>

#include "dori/core/files/files.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/system/update_flow/check.hpp"
#include "dori/system/update_flow/pending.hpp"
#include "dori/system/update_service/log.hpp"
#include "dori/testsupport/zip_fixture.hpp"
#include "update_service/fixture.hpp"

namespace {

namespace fs = std::filesystem;
namespace uf = dori_system::update_flow;
namespace us = dori_system::update_service;
using dori::testsupport::Files;
using dori::testsupport::Reply;
using dori::testsupport::write_file;
using dori_core::Json;
using dori_system::testing::UpdateWorld;

class UpdateCheck : public UpdateWorld {
 protected:
  UpdateCheck() {
    // With apt present and the launcher owned by its package, a .deb in a release counts as
    // something this system can install.
    runner_->commands = {"apt"};
    owned_by("dado-divovu-launcher");
  }
  fs::path updates() const { return us::updates_dir(env_); }
  void pending(const std::string& to, std::optional<std::string> exit) {
    // Dated 90,000 ms back, which the log must turn into "90 s ago".
    write_file(uf::pending_marker_path(env_), "#Launcher update in progress\nfrom=2.4.0\nto=" + to + "\nstartedAt=" +
                                                  std::to_string(dori::clock::now_millis() - 90'000) + "\n");
    // Without a code no file is written, but one from an earlier call stays; a test that needs it
    // gone has to remove it first.
    if (exit) write_file(updates() / "installer-exit.txt", *exit);
  }
  // The GitHub list with one release of `version` holding `assets`.
  void publish(const std::string& version, std::vector<Json> assets) {
    Json r = release("v" + version, std::move(assets));
    r["html_url"] = "https://example.invalid/" + version;
    server_.route("GET", kPublicList, Reply::json(Json::array({r}).dump()));
  }
  // The checksum is that of the content "deb", so the asset has a digest that matches its bytes.
  Json deb(const std::string& version) const {
    return asset("dori-" + version + ".deb", "deb", us::sha256_hex("deb"));
  }
  void policy(const std::string& minimum) {
    server_.route("GET", "/v1/update-policy", Reply::json(Json{{"minimum", minimum}}.dump()));
  }
};

TEST_F(UpdateCheck, ATesterBuildLooksAtNothing) {
  env_.dev = true;
  pending("2.5.0", "0");
  const auto checked = uf::check(*installed(), false);
  EXPECT_EQ(checked.headline, "Tester build 2.4.0 - updates come through the Testing page");
  // The marker must survive: a tester build leaves it alone even though its exit code is already
  // there.
  EXPECT_TRUE(fs::exists(uf::pending_marker_path(env_)));
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(UpdateCheck, AnArrivedUpdateClearsOnlyTheUpdatersDownloads) {
  publish("2.4.0", {});
  // The blank and the line break around the code must be trimmed, as the log line below shows a
  // bare 0.
  pending("2.4.0", " 0\n");
  for (const char* name : {"dori-2.4.0.deb", "dori-2.4.0.deb.part", "dado-divovu-launcher-2.4.0-native-linux-x64.zip",
                           "dado-divovu-launcher-2.4.0-native-linux-x64.zip.part", "notes.part", "other.exe"}) {
    write_file(updates() / name, "x");
  }
  const auto checked = uf::check(*installed(), false);
  EXPECT_FALSE(checked.installer_notice);
  EXPECT_FALSE(fs::exists(uf::pending_marker_path(env_)));
  EXPECT_NE(update_log().find("Update to 2.4.0 arrived (installer exit 0)"), std::string::npos);
  Files left;
  for (const auto& e : fs::directory_iterator(updates())) left.insert(e.path().filename().string());
  // Clearing goes by the updater's own file names, not by the ending: "dori-2.4.0.deb.part" goes,
  // while "notes.part" stays. The exit code and the log are kept as well.
  EXPECT_EQ(left, (Files{"notes.part", "other.exe", "installer-exit.txt", "update.log"}));
}

TEST_F(UpdateCheck, AnUpdateThatDidNotArriveBecomesANoticeOnce) {
  publish("2.4.0", {});
  struct Case {
    std::optional<std::string> exit;
    std::string shown;
    std::string reason;
  };
  // No exit file, an empty one and a code of 0 are three different things: the installer didn't
  // finish, it stopped with a blank code, or it reported success although 2.4.0 is still running.
  const Case cases[] = {
      {"1602", "1602", "the installation was cancelled (or Windows' permission prompt was declined)"},
      {std::nullopt, "null", "the installer didn't finish"},
      {"", "", "the installer stopped with code "},
      {"0", "0", "the installer finished but the old version is still here"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    // The second row expects no exit file, and pending() wouldn't remove the one from the row
    // before.
    fs::remove(updates() / "installer-exit.txt");
    pending("2.5.0", c.exit);
    // A new service per row is needed, because looking for an unfinished update happens once per
    // service; with a shared one the later rows would get no notice.
    auto service = installed();
    const auto checked = uf::check(*service, false);
    ASSERT_TRUE(checked.installer_notice);
    EXPECT_EQ(*checked.installer_notice, "The update to 2.5.0 didn't install - " + c.reason +
                                             ". Try again from the bell (this time with the normal installer); the "
                                             "details are in " +
                                             us::update_log_path(env_).string() + ".");
    EXPECT_NE(update_log().find("Still on 2.4.0 after trying to update to 2.5.0 (installer exit " + c.shown + ", 90 s ago)"),
              std::string::npos)
        << update_log();
    EXPECT_FALSE(fs::exists(uf::pending_marker_path(env_)));
    EXPECT_FALSE(fs::exists(updates() / "quiet-install-failed.txt"));

    pending("2.5.0", c.exit);
    EXPECT_FALSE(uf::check(*service, true).installer_notice) << "only the first check of a process looks";
  }
}

TEST_F(UpdateCheck, UnreachableListsStillDeliverTheNotice) {
  // Both sources have to fail, as the check gives up only when neither the GitHub list nor the
  // Dori server's list answers.
  server_.route("GET", kPublicList, Reply::text("", 500));
  server_.route("GET", kServerList, Reply::text("", 500));
  pending("2.5.0", std::nullopt);
  // The failed request must not swallow the notice, which comes from files on disk and is looked
  // for just once.
  const auto checked = uf::check(*installed(), false);
  EXPECT_EQ(checked.headline, "Couldn't reach GitHub - try again later");
  EXPECT_TRUE(checked.installer_notice);
  EXPECT_FALSE(checked.release);
  EXPECT_NE(launcher_log().find("[INFO] Update check failed: Neither GitHub nor the Dori server answered"),
            std::string::npos);
}

TEST_F(UpdateCheck, WhatIsOffered) {
  struct Case {
    const char* name;
    std::string version;
    bool with_deb;
    bool with_mod;
    std::optional<std::string> minimum;
    bool manual;
    bool installed;
    std::string headline;
    bool offered;
    bool required;
    bool automatic;
  };
  // A release is required when the policy's minimum is above the running version and there is a
  // file to install; with the same minimum of 2.5.0 but no .deb, the user is told they're up to
  // date. `automatic` is false for manual checks, for required updates and outside an
  // installation.
  const Case cases[] = {
      {"newer with an installer", "2.5.0", true, false, std::nullopt, false, true, "Version 2.5.0 is available", true,
       false, true},
      {"a manual check never installs by itself", "2.5.0", true, false, std::nullopt, true, true,
       "Version 2.5.0 is available", true, false, false},
      {"required update", "2.5.0", true, false, "2.5.0", false, true, "Version 2.5.0 is available", true, true, false},
      {"newer, nothing for this system", "2.5.0", false, false, "2.5.0", false, true, "You're up to date (v2.4.0)",
       false, false, false},
      {"same version with a newer mod build", "2.4.0", false, true, std::nullopt, false, true,
       "A newer mod build is available", true, false, true},
      {"outside an installation only mod builds count", "2.5.0", true, true, std::nullopt, false, false,
       "A newer mod build is available", true, false, false},
  };
  // The jar that ships with the launcher for 1.21.1. The published mod build carries a far-future
  // date, so it counts as newer even when its version is the same 2.4.0.
  write_file(resources_ / "gamejars" / "1.21.1.jar", "built in");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Json> assets;
    if (c.with_deb) assets.push_back(deb(c.version));
    if (c.with_mod) {
      assets.push_back(asset("dado-divovu-" + c.version + "+1.21.1.jar", "mod", us::sha256_hex("mod"), 5,
                             "2099-01-01T00:00:00Z"));
    }
    publish(c.version, assets);
    if (c.minimum) {
      policy(*c.minimum);
    } else {
      // Routes outlive a loop pass, so the empty policy has to replace the minimum set by an
      // earlier row.
      server_.route("GET", "/v1/update-policy", Reply::json("{}"));
    }
    // record() stands for a launcher running outside an installation: the .deb in that row is
    // ignored and the mod build makes the offer.
    const auto checked = uf::check(*(c.installed ? installed() : record()), c.manual);
    EXPECT_EQ(checked.headline, c.headline);
    EXPECT_EQ(checked.release.has_value(), c.offered);
    EXPECT_EQ(checked.required_update.has_value(), c.required);
    EXPECT_EQ(checked.install_automatically, c.automatic);
  }
}

TEST_F(UpdateCheck, AutoUpdateOffMeansAsking) {
  // Saved in the data directory, where check() finds it through the same env_.
  ASSERT_TRUE(dori_core::settings::Settings::modify(dori_core::files::data_dir(env_), [](auto& s) {
                s.auto_update = false;
              }).ok());
  // The same release as in the first row of WhatIsOffered, where it installs automatically, so the
  // setting alone makes the difference.
  publish("2.5.0", {deb("2.5.0")});
  EXPECT_FALSE(uf::check(*installed(), false).install_automatically);
}

}  // namespace
