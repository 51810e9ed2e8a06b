/*
 * Checks what load() makes of a data folder: the built-in addresses when config/endpoints.json is
 * absent or unusable, and the file's own values where it gives good ones. Apart from the last
 * test, these work on temporary folders of their own and pass no state on. The last one goes
 * through install() and current(), the shared copy that threads read, and runs in a child process
 * because it has to exit.
 */
#include "dori/core/endpoints.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "dori/core/log_file.hpp"
#include "dori/guards.hpp"
#include "dori/testsupport/console_capture.hpp"
#include "dori/testsupport/loopback_endpoints.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace {

using namespace dori_core::endpoints;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;

TEST(Endpoints, DefaultsWithoutFileAndNoClientId) {
  TempDir dir;
  Endpoints e = load(dir.path());
  EXPECT_EQ(e.modrinth_api, "https://api.modrinth.com");
  EXPECT_EQ(e.modrinth_site, "https://modrinth.com");
  EXPECT_TRUE(e.microsoft_client_id.empty());
  EXPECT_EQ(e.connectivity_probes.size(), 3u);
  EXPECT_TRUE(e.market_api.empty() && e.market_site.empty() && e.market_pictures.empty())
      << "the market is asked only once its addresses are set";
}

// The host a member names: a URL's, or the member itself ("host[:port]").
std::string_view host_of(std::string_view address) {
  if (const auto scheme = address.find("://"); scheme != std::string_view::npos) address.remove_prefix(scheme + 3);
  return dori::guards::authority_host(address.substr(0, address.find('/')));
}

TEST(Endpoints, TheTestsWriterPutsEveryServiceOnLoopback) {
  TempDir dir;
  dori::testsupport::write_loopback_endpoints(dir.path(), "http://127.0.0.1:4567", {{"microsoftClientId", "id-1"}});
  const Endpoints e = load(dir.path());
  // Only the members named here are checked, so a new address has to be added to this list by
  // hand.
  for (const std::string* address :
       {&e.microsoft_login, &e.microsoft_device_login, &e.xbox_user_auth, &e.xsts, &e.minecraft_services,
        &e.session_server, &e.mojang_api, &e.skin_textures, &e.game_metadata, &e.libraries, &e.assets,
        &e.java_runtimes, &e.modrinth_api, &e.modrinth_cdn, &e.modrinth_site, &e.fabric_meta, &e.fabric_maven,
        &e.ornithe_meta, &e.ornithe_versions, &e.github_api, &e.service_api, &e.github_site, &e.client_downloads,
        &e.market_api, &e.market_site, &e.market_pictures, &e.staff_panel_site, &e.partner_server_host}) {
    EXPECT_TRUE(dori::guards::is_loopback_host(host_of(*address))) << *address;
  }
  EXPECT_EQ(e.modrinth_api, "http://127.0.0.1:4567");
  EXPECT_EQ(e.client_downloads, "http://127.0.0.1:4567/dl");
  EXPECT_EQ(e.staff_panel_site, "127.0.0.1:4567");
  EXPECT_EQ(e.connectivity_probes, std::vector<std::string>{"127.0.0.1:1"});
  EXPECT_EQ(e.partner_server_host, "127.0.0.1") << "a host alone, pinged at the default port";
  EXPECT_EQ(e.microsoft_client_id, "id-1");
}

TEST(Endpoints, FileOverridesKnownKeysAndIgnoresOthers) {
  TempDir dir;
  write_file(dir / "config/endpoints.json",
             R"({"modrinthApi": "http://127.0.0.1:9/", "microsoftClientId": "abc", "somethingNew": 5,
                 "modrinthSite": "http://127.0.0.1:8//", "marketApi": "https://market.example/api/",
                 "marketSite": "https://market.example", "marketPictures": "https://pictures.example",
                 "connectivityProbes": ["127.0.0.1:1"]})");
  Endpoints e = load(dir.path());
  EXPECT_EQ(e.modrinth_api, "http://127.0.0.1:9");
  EXPECT_EQ(e.microsoft_client_id, "abc");
  EXPECT_EQ(e.modrinth_site, "http://127.0.0.1:8");
  EXPECT_EQ(e.connectivity_probes, std::vector<std::string>{"127.0.0.1:1"});
  // A key the file leaves out keeps its built-in value.
  EXPECT_EQ(e.libraries, Endpoints{}.libraries);
  EXPECT_EQ(e.market_api, "https://market.example/api");
  EXPECT_EQ(e.market_site, "https://market.example");
  EXPECT_EQ(e.market_pictures, "https://pictures.example");
}

TEST(Endpoints, DevicePageAndStaffPanelSite) {
  TempDir dir;
  EXPECT_EQ(load(dir.path()).microsoft_device_login, "https://www.microsoft.com");
  EXPECT_EQ(load(dir.path()).staff_panel_site, "staff.dori-client.net");
  write_file(dir / "config/endpoints.json",
             R"({"microsoftDeviceLogin": "http://127.0.0.1:9/", "staffPanelSite": "panel.example"})");
  Endpoints e = load(dir.path());
  EXPECT_EQ(e.microsoft_device_login, "http://127.0.0.1:9");
  EXPECT_EQ(e.staff_panel_site, "panel.example");
}

// No invitation is built in: the Store's banner waits for the owner's or
// the service's.
TEST(Endpoints, TheDiscordInvitationIsNoneUntilSet) {
  TempDir dir;
  EXPECT_EQ(load(dir.path()).discord_invite, "");
  write_file(dir / "config/endpoints.json", R"({"discordInvite": "https://chat.example/dori"})");
  EXPECT_EQ(load(dir.path()).discord_invite, "https://chat.example/dori");
}

TEST(Endpoints, BadFileGivesDefaultsWithOneWarning) {
  // A root that is no object, text that does not parse, and a wrong type under one key. The third
  // also holds a string for libraries, yet the default is expected there, so one bad value
  // discards the whole file.
  for (const char* text : {"[1]", "{not json", R"({"modrinthApi": 3, "libraries": "http://x"})"}) {
    TempDir dir;
    write_file(dir / "config/endpoints.json", text);
    dori::testsupport::capture_stderr();
    Endpoints e = load(dir.path());
    dori_core::flush_log();  // the console copies are written
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(e.libraries, Endpoints{}.libraries) << text;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("[WARN] Ignoring"), std::string::npos) << err;
  }
}

}  // namespace

// A background thread still reading the addresses while the process exits
// (static destruction under way) reads live values.
TEST(EndpointsDeathTest, ReadableWhileTheProcessExits) {
  // The threadsafe style starts the test binary anew for the child instead of only forking, so
  // threads left by earlier tests are not a concern.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        install(load(std::filesystem::path("/nonexistent")));
        std::thread([] {
          // The loop never ends and the thread is detached, so it is still reading while std::exit
          // destroys the statics. An empty address aborts the child, which then dies by a signal
          // and does not match ExitedWithCode(0).
          for (;;) {
            if (current().modrinth_api.empty()) std::abort();
          }
        }).detach();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}
