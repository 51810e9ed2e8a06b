// The window at 1500 x 940 as the start builds it, described node by node:
// in the frame the splash's entrance ends (374 ms) and Home takes over, and
// once the splash's exit has ended. DORI_UPDATE_GOLDEN=1 writes the
// expected descriptions anew.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "dori/launcher/res.hpp"
#include "dori/ui/css/sheets.hpp"
#include "start/start_fixture.hpp"

namespace dori_launcher::app {
namespace {

using testing::StartWorld;

// The description against the golden file of that name.
void expect_description(const nlohmann::ordered_json& info, const std::string& name) {
  const std::string file = std::string(DORI_APP_FIXTURE_DIR) + "/" + name + ".json";
  const std::string actual = info.dump(1) + "\n";
  if (std::getenv("DORI_UPDATE_GOLDEN")) std::ofstream(file, std::ios::binary) << actual;
  std::ifstream in(file, std::ios::binary);
  const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(actual, expected) << name;
}

TEST(StartTree, AtTheEndOfTheEntranceAndAfterTheExit) {
  StartWorld world;
  world.ui.add_stylesheet("launcher.css", dori_ui::css::embedded::launcher_css());
  res::register_fonts();
  const AppPtr app = world.start();
  const NodeId host = app->shell();
  // Frames of 16 ms: the entrance ends with the frame that passes 374 ms.
  world.pulses(374 / 16);
  ASSERT_TRUE(world.ui.children(host).empty()) << "Home comes with the hand-off";
  // The start-up thread reports long before: the marker is there.
  world.pulse();
  ASSERT_EQ(world.ui.children(host).size(), 1u) << "the hand-off ran in the frame the entrance ended";
  expect_description(world.ui.window_info(app->shell_handles().window), "start_entrance_end");

  world.pulses(1000 / 16);
  expect_description(world.ui.window_info(app->shell_handles().window), "start_after_exit");
}

}  // namespace
}  // namespace dori_launcher::app
