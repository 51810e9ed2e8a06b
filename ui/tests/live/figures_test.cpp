// The live window's figures (not part of the CTest runs; started under
// xvfb-run by hand on a non-sanitized build): idle CPU over 10 s and the
// resident memory of a window holding the 2,000-node page, the time from
// an injected click to the frame on screen, the frame rate and CPU while
// one animation runs, and the pulses and CPU of 20 paced 3-D viewers
// scrolled out of view for 10 s.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "../../../bench/ui_page.hpp"
#include "dori/spawn.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/step.hpp"
#include "dori/ui/app/graphics.hpp"
#include "dori/ui/app/mailbox.hpp"
#include "dori/ui/app/run.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/perf.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "live/endless_slide.hpp"
#include "live/on_ui.hpp"
#include "live/x_screen.hpp"

namespace dori_ui::app {
namespace {

using namespace std::chrono_literals;
using node::NodeId;

// User plus system CPU time of the process in seconds.
double cpu_seconds() {
  std::ifstream in("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream rest(text.substr(text.rfind(')') + 2));
  std::string field;
  unsigned long long utime = 0;
  unsigned long long stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::string resident() {
  std::ifstream in("/proc/self/status");
  std::string line;
  std::string out;
  while (std::getline(in, line)) {
    if (line.starts_with("VmRSS") || line.starts_with("VmHWM")) out += line + " ";
  }
  return out;
}

// The 2,000-node page in a 1280 x 800 window.
void open_page_window(dori_bench::Page& page) {
  page.build();
  dori_bench::add_page_sheets(page.ui, "");
  ui::WindowSpec spec;
  spec.title = "dori-figures";
  spec.width = 1280;
  spec.height = 800;
  page.ui.open_window(spec, page.root);
}

TEST(Figures, IdleCpuAndResidentMemoryOfThePage) {
  dori_bench::Page page;
  open_page_window(page);
  double idle_cpu = 0;
  std::string memory;
  std::thread measure([&, wake = page.ui.waker()] {
    testing::first_frame_painted(wake);
    const double start = cpu_seconds();
    std::this_thread::sleep_for(10s);
    idle_cpu = (cpu_seconds() - start) / 10.0 * 100.0;
    memory = resident();
    wake.post([](ui::Ui& ui) { ui.close_window(0); });
  });
  ASSERT_TRUE(run(page.ui).ok());
  measure.join();
  std::printf("nodes %zu, idle CPU over 10 s: %.3f%% of a core, %s, frames %llu\n", page.nodes, idle_cpu,
              memory.c_str(), static_cast<unsigned long long>(page.ui.paint_frames()));
}

// Without DORI_SOFTWARE the loop presents in software where OpenGL would
// draw on the CPU (Xvfb): DORI_SOFTWARE=0 measures the OpenGL road there.
const char* mode() {
  const std::optional<std::string> notice = graphics_notice();
  if (notice && notice->starts_with("software")) return "software";
  const std::optional<bool> choice = software_choice();
  return !choice ? "as the display allows" : *choice ? "software (forced)" : "OpenGL (forced)";
}

// A 200 x 120 red window at (100, 100) whose press turns it green.
TEST(Figures, InjectedClickToPresentedFrame) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ui::Ui ui;
  const node::NodeId root = ui.create({}, "Pane", {}, {});
  ui.add_stylesheet("figures", ".root { -fx-background-color: #ff0000; }");
  ui::WindowSpec spec;
  spec.title = "dori-figures";
  spec.width = 200;
  spec.height = 120;
  ui.open_window(spec, root);
  ui.windows()[0].x = 100;
  ui.windows()[0].y = 100;
  std::atomic<std::int64_t> pressed_ns = 0;
  ui.add_event_handler(root, event::EventType::Pressed, [&, root](ui::Ui& u, event::InputEvent&) {
    pressed_ns = std::chrono::steady_clock::now().time_since_epoch().count();
    perf::mark("figures_pressed");
    u.set_style(root, "-fx-background-color: #00ff00;");
  });
  std::vector<double> ms;
  // From the press reaching its handler; bounded below by xdotool, which
  // runs on for about 100 ms after its press. With DORI_PERF set, the
  // "figures_pressed" and next "frame" lines give the press to paint time.
  std::vector<double> handled_ms;
  std::thread x_side([&, wake = ui.waker()] {
    testing::ScreenReader screen;
    auto until = [&](unsigned long rgb) {
      const auto end = std::chrono::steady_clock::now() + 20s;
      while (screen.pixel(150, 150) != rgb && std::chrono::steady_clock::now() < end) {
      }
    };
    until(0xFF0000);
    for (int i = 0; i < 10; ++i) {
      const auto start = std::chrono::steady_clock::now();
      (void)dori::spawn::run({"xdotool", "mousemove", "150", "150", "click", "1"}, dori::spawn::Stderr::Merge);
      until(0x00FF00);
      const auto seen = std::chrono::steady_clock::now();
      ms.push_back(std::chrono::duration<double, std::milli>(seen - start).count());
      handled_ms.push_back(static_cast<double>(seen.time_since_epoch().count() - pressed_ns) / 1e6);
      wake.post([root](ui::Ui& u) { u.set_style(root, ""); });
      until(0xFF0000);
    }
    wake.post([](ui::Ui& u) { u.close_window(0); });
  });
  ASSERT_TRUE(run(ui).ok());
  x_side.join();
  // The cost of starting xdotool itself, measured apart.
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 10; ++i) (void)dori::spawn::run({"xdotool", "mousemove", "150", "150"}, dori::spawn::Stderr::Merge);
  const double xdotool_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / 10;
  std::sort(ms.begin(), ms.end());
  std::sort(handled_ms.begin(), handled_ms.end());
  ASSERT_FALSE(ms.empty());
  std::printf("%s: injected click to frame on screen: median %.1f ms, max %.1f ms (xdotool start alone %.1f ms); "
              "press handled to frame on screen: median %.1f ms, max %.1f ms\n",
              mode(), ms[ms.size() / 2], ms.back(), xdotool_ms, handled_ms[handled_ms.size() / 2], handled_ms.back());
}

TEST(Figures, FramesPerSecondAndCpuWhileOneAnimationRuns) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  dori_bench::Page page;
  open_page_window(page);
  // A 40 x 40 square over the page's top left corner slides back and forth.
  const node::NodeId square = page.ui.region();
  page.ui.set_style(square, "-fx-background-color: #ffb454;");
  page.ui.set_pref_size(square, 40, 40);
  page.ui.insert_child(page.root, ui::Ui::kEnd, square);
  page.ui.relocate(square, 20, 20);
  testing::play_endless_slide(page.ui, square);
  double cpu = 0;
  double fps = 0;
  double pulses = 0;
  std::atomic<std::uint64_t> frames0 = 0;
  std::atomic<std::uint64_t> pulses0 = 0;
  std::thread measure([&, wake = page.ui.waker()] {
    testing::first_frame_painted(wake);
    wake.post([&](ui::Ui& u) {
      frames0 = u.paint_frames();
      pulses0 = u.anim_clock().pulses;
    });
    const double start = cpu_seconds();
    std::this_thread::sleep_for(5s);
    cpu = (cpu_seconds() - start) / 5.0 * 100.0;
    wake.post([&](ui::Ui& u) {
      fps = static_cast<double>(u.paint_frames() - frames0) / 5.0;
      pulses = static_cast<double>(u.anim_clock().pulses - pulses0) / 5.0;
      u.close_window(0);
    });
  });
  ASSERT_TRUE(run(page.ui).ok());
  measure.join();
  std::printf("%s: one animation on the 2,000-node page: %.1f frames/s, %.1f pulses/s, CPU %.1f%% of a core\n", mode(),
              fps, pulses, cpu);
}

// A ScrollPane of 400 x 300 whose 20 paced cube viewers lie below a
// 1,000-unit region, out of view; the gate stays open all along.
TEST(Figures, PulsesAndCpuOfPacedViewersScrolledOutOfView) {
  ui::Ui ui;
  std::vector<NodeId> rows{ui.region()};
  ui.set_pref_size(rows.front(), 400, 1000);
  std::atomic<int> frames = 0;
  for (int i = 0; i < 20; ++i) {
    scene3d::Scene3D scene;
    const scene3d::SceneNodeId root = scene.add_node(scene3d::Group{});
    scene.attach(root, scene.add_node(scene3d::MeshView{0, scene.add_mesh(scene3d::box_mesh(1, 1, 1)),
                                                        scene.add_material({})}));
    const auto sub = scene3d::view::SubScene::create(ui, std::move(scene), root, root);
    ui.set_pref_size(sub->host, 100, 50);
    rows.push_back(sub->host);
    scene3d::view::while_shown_paced(ui, sub->host, nullptr, [sub, &frames](ui::Ui& u, std::uint64_t) {
      ++frames;
      scene3d::view::SubScene::invalidate(sub, u);
    });
  }
  ui::WindowSpec spec;
  spec.title = "dori-figures";
  spec.width = 400;
  spec.height = 300;
  ui.open_window(spec, ui.scroll_pane(ui.vbox(rows, 0)));
  double cpu = 0;
  std::uint64_t pulses = 0;
  std::thread measure([&, wake = ui.waker()] {
    testing::first_frame_painted(wake);
    std::this_thread::sleep_for(1s);  // the first frames settle
    std::uint64_t start = 0;
    testing::on_ui(wake, [&start](ui::Ui& u) { start = u.anim_clock().pulses; });
    const double cpu_start = cpu_seconds();
    std::this_thread::sleep_for(10s);
    cpu = (cpu_seconds() - cpu_start) / 10.0 * 100.0;
    testing::on_ui(wake, [&pulses, start](ui::Ui& u) { pulses = u.anim_clock().pulses - start - 1; });
    wake.post([](ui::Ui& u) { u.close_window(0); });
  });
  ASSERT_TRUE(run(ui).ok());
  measure.join();
  std::printf("20 paced viewers out of view for 10 s: %llu pulses besides the measuring one, %.3f%% of a core, "
              "%d frames\n",
              static_cast<unsigned long long>(pulses), cpu, frames.load());
}

}  // namespace
}  // namespace dori_ui::app
