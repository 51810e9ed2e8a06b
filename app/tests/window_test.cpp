#include "dori/launcher/common/window_state.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dori/launcher/exit.hpp"
#include "dori/launcher/shell/shell.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/app/placement.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher {
namespace {

using dori_ui::app::Placement;

const dori_ui::app::DisplayRect kFullHd{0, 0, 1920, 1080};

TEST(MainWindow, IsPlacedFromTheSavedStateOrCentred) {
  const dori::testsupport::TempDir config;
  const dori_ui::ui::WindowSpec spec = shell::window_spec(config.path(), std::nullopt);
  ASSERT_TRUE(spec.placement);
  EXPECT_EQ((*spec.placement)({kFullHd}), (Placement{192, 70, 1536, 940, 1240, 790})) << "nothing saved";
  std::ofstream(config / "launcher-window.json") << R"({"x":300,"y":200,"width":1240,"height":790})";
  std::ofstream(config / "launcher-window-grown-v2") << "1";
  EXPECT_EQ((*spec.placement)({kFullHd}), (Placement{300, 200, 1240, 790, 1240, 790}));
}

TEST(MainWindow, ItsIconIsTheLogoAt256Pixels) {
  const dori::testsupport::TempDir config;
  const dori_ui::ui::WindowSpec spec = shell::window_spec(config.path(), std::nullopt);
  ASSERT_TRUE(spec.icon);
  const auto icon = dori_ui::image::decode(*spec.icon, dori_canvas::codec::kOwnPicture);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->width(), 256);
  EXPECT_EQ(icon->height(), 256);
}

// The main window with its state kept.
struct KeptWindow {
  explicit KeptWindow(const std::filesystem::path& config) {
    index = ui.open_window(shell::window_spec(config, std::nullopt), ui.region());
    track_window_geometry(ui, index);
  }

  dori_ui::ui::Window& rec() { return ui.windows()[index]; }
  void move(double x, double y) {
    rec().x = x;
    rec().y = y;
    ui.fire_with(index, dori_ui::event::kWindowMoved);
  }

  dori_ui::ui::Ui ui;
  std::size_t index = 0;
};

TEST(MainWindow, TheExitStepsSaveTheLastNormalGeometry) {
  const dori::testsupport::TempDir config;
  KeptWindow w(config.path());
  w.move(120, 80);
  w.ui.set_window_size(w.index, 1400, 900);
  // Minimized: the system moves the window away; nothing is kept of it.
  w.rec().minimized = true;
  w.move(-32000, -32000);
  w.rec().minimized = false;
  w.move(120, 80);
  // Maximized: the geometry before stays.
  w.rec().maximized = true;
  w.move(0, 0);
  w.ui.set_window_size(w.index, 1920, 1080);
  w.ui.fire_with(w.index, dori_ui::event::kWindowMaximizedChanged);
  on_exit(config.path());
  EXPECT_EQ(dori::testsupport::read_file(config / "launcher-window.json"),
            R"({"x":120.0,"y":80.0,"width":1400.0,"height":900.0,"maximized":true})");
}

TEST(MainWindow, NothingIsSavedWhenTheWindowNeverChanged) {
  const dori::testsupport::TempDir config;
  std::ofstream(config / "launcher-window.json") << "kept";
  {
    KeptWindow w(config.path());
    on_exit(config.path());
  }
  EXPECT_EQ(dori::testsupport::read_file(config / "launcher-window.json"), "kept");
}

}  // namespace
}  // namespace dori_launcher
