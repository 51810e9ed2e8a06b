// The live window's figures (not part of the CTest runs; started under
// xvfb-run by hand of the measuring script): idle CPU over 10 s, and the
// resident memory of a window holding the 2,000-node page.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "../../../bench/ui_page.hpp"
#include "dori/ui/app/mailbox.hpp"
#include "dori/ui/app/run.hpp"

namespace dori_ui::app {
namespace {

using namespace std::chrono_literals;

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

TEST(Figures, IdleCpuAndResidentMemoryOfThePage) {
  dori_bench::Page page;
  page.build();
  dori_bench::add_page_sheets(page.ui, "");
  ui::WindowSpec spec;
  spec.title = "dori-figures";
  spec.width = 1280;
  spec.height = 800;
  page.ui.open_window(spec, page.root);
  double idle_cpu = 0;
  std::string memory;
  std::thread measure([&, wake = page.ui.waker()] {
    std::this_thread::sleep_for(2s);  // first frame painted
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

}  // namespace
}  // namespace dori_ui::app
