// The first start of a data folder: the default profile and its report,
// the first-start date and its anniversary.

#include "dori/launcher/app/first_start.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "dori/core/files/files.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/log_file.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/system/app_update/install.hpp"
#include "dori/system/update_service/update_service.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/launcher/shell/build.hpp"
#include "start/start_fixture.hpp"

namespace dori_launcher::app {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::read_file;
using dori::testsupport::ScopedEnv;
using dori::testsupport::write_file;
using testing::StartWorld;

class FirstStart : public ::testing::Test {
 protected:
  // Runs the start-up work as the start-up thread does; its report.
  std::optional<bool> run() {
    auto [channel, sender] = StartupReport::make();
    auto updates = dori_system::update_service::UpdateService::create(world_.env(), {}, nullptr);
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    run_startup_work(std::move(sender), StartupWork{world_.env(), updates, world_.ui.waker()});
    dori_core::flush_log();  // the console copies are written
    said_ = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    bool value = false;
    if (channel->poll(value) != StartupReport::Poll::Value) return std::nullopt;
    return value;
  }
  fs::path marker() const { return first_start_marker(world_.home.data_dir()); }
  std::vector<dori_core::instance::Instance> profiles() const {
    return dori_core::instance::list(world_.home.data_dir());
  }
  bool said(const std::string& text) const { return said_.find(text) != std::string::npos; }

  StartWorld world_{true};
  std::string said_;
};

// The text of a shown node that contains `part`, if any.
std::optional<std::string> shown_text(const dori_ui::ui::Ui& ui, const std::string& part) {
  for (std::uint32_t i = 0; i < ui.slot_count(); ++i) {
    if (!ui.slots()[i] || !ui.slots()[i]->occupied) continue;
    const dori_ui::node::Node& n = *ui.slots()[i];
    const std::string text = ui.text(dori_ui::node::NodeId{i, n.generation});
    if (text.find(part) != std::string::npos) return text;
  }
  return std::nullopt;
}

TEST_F(FirstStart, ANewDataFolderGetsTheDoriClientProfile) {
  world_.ship_client_jar();
  // The shell shows the Fabric API failure; the catalogue has no Fabric API.
  const AppPtr app = world_.set_up();
  (void)shell::build(app, world_.ui, std::nullopt);
  EXPECT_EQ(run(), true);
  const auto made = profiles();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].name, "Dori Client");
  EXPECT_EQ(made[0].mc_version, "26.2");
  EXPECT_EQ(made[0].icon, dori_core::instance::Icon::builtin("diamond"));
  // The jars follow the report.
  const fs::path jar = dori_core::instance::mods_dir(world_.home.data_dir(), *made[0].id) / "dado-divovu-26.2.jar";
  EXPECT_TRUE(world_.pulse_until([&] { return fs::exists(jar); }));
  const std::string stamp = read_file(marker());
  EXPECT_EQ(stamp.size(), 24u) << stamp;
  EXPECT_EQ(stamp.back(), 'Z');
  EXPECT_TRUE(said("[INFO] Created the default profile on 26.2")) << said_;
  ASSERT_TRUE(world_.pulse_until([&] { return shown_text(world_.ui, "Fabric API into").has_value(); }));
  EXPECT_EQ(shown_text(world_.ui, "Fabric API into")->rfind("Couldn't install Fabric API into Dori Client: ", 0), 0u);
}

TEST_F(FirstStart, AnOlderFolderWithProfilesOnlyGetsTheMarker) {
  ASSERT_TRUE(dori_core::instance::Instance::create(world_.home.data_dir(), "Mine", "1.21.1", std::nullopt));
  EXPECT_EQ(run(), true);
  ASSERT_EQ(profiles().size(), 1u);
  EXPECT_EQ(profiles()[0].name, "Mine");
  EXPECT_TRUE(fs::exists(marker()));
}

TEST_F(FirstStart, WithTheMarkerNothingHappens) {
  write_file(marker(), "2025-01-01T00:00:00.000Z");
  EXPECT_EQ(run(), false);
  EXPECT_TRUE(profiles().empty());
  EXPECT_EQ(read_file(marker()), "2025-01-01T00:00:00.000Z");
}

TEST_F(FirstStart, TheTourAndTheDemoSkipIt) {
  for (const char* variable : {"DORI_LAUNCHER_TOUR", "DORI_LAUNCHER_DEMO"}) {
    ScopedEnv tour(variable, "");
    world_.ship_client_jar();
    EXPECT_EQ(run(), false) << variable;
    EXPECT_TRUE(profiles().empty()) << variable;
    EXPECT_FALSE(fs::exists(marker())) << variable;
  }
}

// Offline the first start is still the first: the profile and the marker
// come at once (the welcome opens on this start), and the missing client jar
// is Play's to fetch.
TEST_F(FirstStart, OfflineTheProfileAndTheMarkerComeAtOnce) {
  EXPECT_EQ(run(), true) << "no client mod jar to be had, and no wait for one";
  ASSERT_EQ(profiles().size(), 1u);
  EXPECT_TRUE(fs::exists(marker()));
  EXPECT_FALSE(said("[WARN] Couldn't create the default profile")) << said_;
  EXPECT_EQ(run(), false) << "the marker stands: nothing is made again";
  EXPECT_EQ(profiles().size(), 1u) << "no second profile";
}

TEST_F(FirstStart, ThreadEndedWithoutAReport) {
  auto [channel, sender] = StartupReport::make();
  bool value = true;
  EXPECT_EQ(channel->poll(value), StartupReport::Poll::Nothing);
  { auto gone = std::move(sender); }
  EXPECT_EQ(channel->poll(value), StartupReport::Poll::Gone);
}

TEST(FirstStartDate, TheConfigFolderOrNow) {
  struct Case {
    std::optional<std::int64_t> created;
    std::int64_t now;
    std::int64_t first;
  };
  for (const Case& c : {Case{1000, 5000, 1000}, Case{std::nullopt, 5000, 5000}, Case{5000, 5000, 5000},
                        Case{7000, 5000, 5000}, Case{0, 5000, 5000}, Case{-3, 5000, 5000}}) {
    EXPECT_EQ(first_start_time(c.created, c.now), c.first);
  }
}

TEST(FirstStartDate, IsRecordedOnce) {
  // The folder's creation time is the file system's: the clock is the real
  // one, not the date a world holds.
  const dori::testsupport::WallClockFrom real_date(std::chrono::system_clock::now());
  StartWorld world(true);
  const fs::path root = world.home.data_dir();
  fs::create_directories(root / "config");
  const std::int64_t first = record_first_start(root);
  EXPECT_GT(first, 0);
  EXPECT_EQ(dori_core::settings::Settings::load(root).first_started_at, first);
  EXPECT_EQ(record_first_start(root), first);
  if (const auto created = creation_time(root / "config")) {
    EXPECT_EQ(first, *created) << "made before now";
  }
}

// The date is queued, as the interface's changes are: what another process
// wrote to the file after it was read is kept, and a date that reached the
// file first stays.
TEST(FirstStartDate, IsMergedWithWhatTheFileHolds) {
  const dori::testsupport::WallClockFrom real_date(std::chrono::system_clock::now());
  struct Case {
    const char* name;
    const char* written_meanwhile;  // by another process, after the folder was held
    bool earlier_date_kept;
  };
  for (const Case& c : {Case{"another setting", R"({"backdrop": "nebula"})", false},
                        Case{"a date of its own", R"({"backdrop": "nebula", "firstStartedAt": 1000})", true}}) {
    SCOPED_TRACE(c.name);
    StartWorld world(true);
    const fs::path root = world.home.data_dir();
    fs::create_directories(root / "config");
    dori_core::settings::Settings::hold(root);
    const fs::path file = root / "config/launcher-settings.json";
    std::int64_t first = 0;
    {
      const dori_core::files::PathLock writer_kept_out(file);
      write_file(file, c.written_meanwhile);
      first = record_first_start(root);
      EXPECT_EQ(dori_core::settings::Settings::held(root).first_started_at, first) << "seen at once";
    }
    dori_core::settings::Settings::flush_changes(root);
    const dori_core::settings::Settings stored = dori_core::settings::Settings::load(root);
    EXPECT_EQ(stored.backdrop, "nebula") << "the other process's change kept";
    EXPECT_EQ(stored.first_started_at, c.earlier_date_kept ? 1000 : first);
  }
}

TEST(FirstStartDate, TheAnniversaryIsTheSameDayOfALaterYear) {
  ScopedEnv tz("TZ", "UTC");
  struct Case {
    std::int64_t first;
    std::int64_t now;
    bool anniversary;
  };
  constexpr std::int64_t k14Mar2024 = 1710417600000;  // 12:00 UTC
  constexpr std::int64_t k14Mar2025 = 1741953600000;
  constexpr std::int64_t k15Mar2025 = 1742040000000;
  constexpr std::int64_t k29Feb2024 = 1709208000000;
  constexpr std::int64_t k28Feb2025 = 1740744000000;
  constexpr std::int64_t k1Mar2025 = 1740830400000;
  for (const Case& c : {Case{k14Mar2024, k14Mar2025, true}, Case{k14Mar2024, k14Mar2024 + 3600000, false},
                        Case{k14Mar2024, k15Mar2025, false}, Case{k29Feb2024, k28Feb2025, false},
                        Case{k29Feb2024, k1Mar2025, false}, Case{0, k14Mar2025, false}}) {
    EXPECT_EQ(is_anniversary(c.first, c.now), c.anniversary) << c.first << " " << c.now;
  }
}

}  // namespace
}  // namespace dori_launcher::app
