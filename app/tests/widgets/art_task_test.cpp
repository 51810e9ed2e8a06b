#include "dori/launcher/widgets/art_task.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "dori/thread.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::widgets {
namespace {

using dori_ui::image::Image;

TEST(ArtTask, JobsRunInOrderOnThePictureThreadAndAThrowingOneIsDropped) {
  dori_ui::ui::Ui ui;
  std::vector<std::string> seen;
  std::string thread_name;
  const auto pixel = [] {
    const std::uint32_t p = 0xFFFFFFFFu;
    return Image::from_argb(1, 1, {&p, 1});
  };
  art_task(
      ui,
      [&] {
        thread_name = dori::thread::current_name();
        return pixel();
      },
      [&](dori_ui::ui::Ui&, std::optional<Image> picture) { seen.push_back(picture ? "first" : "none"); });
  art_task(
      ui, []() -> std::optional<Image> { throw std::runtime_error("broken picture"); },
      [&](dori_ui::ui::Ui&, std::optional<Image>) { seen.push_back("thrown"); });
  art_task(
      ui, []() -> std::optional<Image> { return std::nullopt; },
      [&](dori_ui::ui::Ui&, std::optional<Image> picture) { seen.push_back(picture ? "third" : "none"); });

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (seen.size() < 2 && std::chrono::steady_clock::now() < deadline) {
    ui.run_posted_tasks();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "none"}));  // the picture thread lives on
  EXPECT_EQ(thread_name, "dori-art");
}

}  // namespace
}  // namespace dori_launcher::widgets
