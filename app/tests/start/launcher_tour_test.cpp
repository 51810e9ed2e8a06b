// The launcher tour's end: the done marker and the removal of its layer.

#include "dori/launcher/screens/launcher_tour.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "dori/clock.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/anim/animation.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::screens::launcher_tour {
namespace {

namespace fs = std::filesystem;

TEST(LauncherTour, FinishMakesConfigWritesTheTimeAndRemovesTheLayer) {
  testing::BuiltShell shell;
  dori_ui::ui::Ui& ui = shell.ui();
  fs::remove_all(shell.data_dir() / "config");
  auto tour = std::make_shared<Tour>();
  tour->root = ui.region();
  ui.insert_child(shell.handles.window_root, dori_ui::ui::Ui::kEnd, tour->root);
  const std::size_t pulse = ui.add_animation(dori_ui::anim::AnimationKind::Pause, {}, {}, 1000);
  ui.animation(pulse)->set_cycle_count(-1);
  ui.play(pulse);
  tour->pulse = pulse;

  const fs::path marker = shell.data_dir() / "config" / "launcher-tour-done";
  EXPECT_EQ(done_path(), marker);
  const std::int64_t before = dori::clock::now_millis();
  finish(tour, ui);
  shell.world.pulse();
  EXPECT_TRUE(ui.live(tour->root)) << "fading";
  ASSERT_TRUE(shell.world.pulse_until([&] { return fs::exists(marker) && !ui.live(tour->root); }));
  const std::int64_t after = dori::clock::now_millis();

  const std::string written = dori::testsupport::read_file(marker);
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(written.find_first_not_of("0123456789"), std::string::npos) << written;
  EXPECT_GE(std::stoll(written), before);
  EXPECT_LE(std::stoll(written), after);
  EXPECT_FALSE(tour->pulse);
  EXPECT_EQ(ui.animation(pulse), nullptr) << "the pulse is stopped and freed";
}

}  // namespace
}  // namespace dori_launcher::screens::launcher_tour
