/*
 * Checks the automatic failure reports of the updater: how long texts are cut, what the JSON body
 * holds, and when a report is sent. The body is built from the service's record and the end of the
 * update log, with the home folder and access tokens masked. Sending happens in the background, so
 * the tests wait for a log line before they look at the result.
 */
#include <gtest/gtest.h>

#include "dori/core/files/files.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/system/update_flow/report.hpp"
#include "dori/system/update_service/log.hpp"
#include "process_probe.hpp"
#include "update_service/fixture.hpp"

namespace {

namespace fs = std::filesystem;
namespace uf = dori_system::update_flow;
namespace us = dori_system::update_service;
using dori::testsupport::write_file;
using dori_core::Json;
using dori_system::testing::UpdateWorld;
using dori_system::testing::wait_until;

class UpdateReport : public UpdateWorld {
 protected:
  // Writes the setting to the test's own data folder, where `report_failure` finds it.
  void allow_reports(bool on) {
    ASSERT_TRUE(dori_core::settings::Settings::modify(dori_core::files::data_dir(env_), [&](auto& s) {
                  s.crash_telemetry = on;
                }).ok());
  }
};

TEST(Shorten, CutsAfter3000Characters) {
  EXPECT_EQ(uf::shorten(std::string(3000, 'a')), std::string(3000, 'a'));
  EXPECT_EQ(uf::shorten(std::string(3001, 'a')), std::string(3000, 'a') + "...");
  // The limit counts characters, not bytes: 3001 two-byte characters are 6002 bytes, and the cut
  // keeps 3000 of them, which is 6000 bytes, without splitting one.
  std::string wide;
  for (int i = 0; i < 3001; ++i) wide += "\xC3\xA9";  // é counts as one character
  EXPECT_EQ(uf::shorten(wide), wide.substr(0, 6000) + "...");
  EXPECT_EQ(uf::shorten(dori::Error("outer").with_cause(dori::Error("inner"))), "outer: inner");
}

TEST_F(UpdateReport, BodyCarriesTheRedactedLogTail) {
  std::string log;
  for (int i = 1; i <= 1000; ++i) log += "line " + std::to_string(i) + "\n";
  log += "--accessToken abc " + home_.path().string() + "/x";
  write_file(us::update_log_path(env_), log);
  auto service = record({home_.path() / "opt/dori-launcher", "2.5.0"});
  const Json report = uf::failure_report(*service, "Installer-free update failed", "2.5.0",
                                         dori::Error("no manifest " + home_.path().string()));
  const std::vector<std::string> keys = {"kind", "source", "area", "title", "message", "system", "log"};
  std::vector<std::string> seen;
  for (const auto& [key, value] : report.items()) seen.push_back(key);
  // Compares the order of the keys as well as their names.
  EXPECT_EQ(seen, keys);
  EXPECT_EQ(report["title"], "Updater: Installer-free update failed (2.4.0 -> 2.5.0)");
  EXPECT_EQ(report["message"], "Automatic report from the launcher's updater.\n\nno manifest ~");
  EXPECT_EQ(report["system"]["Install"], "~/opt/dori-launcher");
  EXPECT_EQ(report["system"]["Hopped from"], "2.5.0");
  EXPECT_EQ(report["system"]["Java (launcher)"], "native");
  EXPECT_TRUE(report["system"]["OS"].get<std::string>().starts_with("Linux "));
  const std::string tail = report["log"];
  EXPECT_TRUE(tail.starts_with("line 602\n")) << tail.substr(0, 20);  // the last 400 lines
  EXPECT_TRUE(tail.ends_with("--accessToken <redacted> ~/x"));

  // A missing log must not stop the report; the reason takes the place of the log text.
  fs::remove(us::update_log_path(env_));
  EXPECT_TRUE(uf::failure_report(*record(), "x", "1", std::nullopt)["log"].get<std::string>().starts_with(
      "(update.log unreadable: "));
}

TEST_F(UpdateReport, SentOncePerTextAndOnlyWhenAllowed) {
  auto service = record();
  // This title differs from the ones below, so the refused report can't count as an earlier copy
  // of them.
  uf::report_failure(*service, "Update didn't arrive (test off)", "2.5.0", std::nullopt);
  EXPECT_TRUE(service_->sent().empty());
  EXPECT_NE(update_log().find("crash reports are off"), std::string::npos);

  allow_reports(true);
  uf::report_failure(*service, "Update didn't arrive (test)", "2.5.0", std::nullopt);
  ASSERT_TRUE(wait_until([&] { return update_log().find("[report] sent update report r-1") != std::string::npos; }));
  // Version and error differ but the title is the same, so it counts as a repeat and nothing more
  // is sent.
  uf::report_failure(*service, "Update didn't arrive (test)", "2.6.0", dori::Error("other"));
  EXPECT_EQ(service_->sent().size(), 1u);

  // Set before the call, since the sending may already be running when `report_failure` returns.
  service_->on_report = [](const Json&) -> dori::Result<std::string> { return dori::Error("HTTP 500 from Dori"); };
  uf::report_failure(*service, "Installer-free update failed (test)", "2.5.0", std::nullopt);
  EXPECT_TRUE(wait_until([&] {
    return update_log().find("[report] couldn't send the update report (HTTP 500 from Dori)") != std::string::npos;
  }));
}

}  // namespace
