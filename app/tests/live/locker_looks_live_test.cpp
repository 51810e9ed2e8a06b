// The Locker's saved looks in the launcher's real window on an X server
// (run under Xvfb), driven with xdotool: "Save current" proposes the next
// name in a focused field, Escape cancels, "OK" and Enter save a lit chip,
// a chip click wears its look with a toast, and a right click deletes it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dori/launcher/screens/locker/loadouts.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "live/live_shell.hpp"

namespace dori_launcher::testing {
namespace {

using dori_ui::node::NodeId;
using dori_ui::testing::on_ui;
using dori_ui::testing::until_on_ui;
using dori_ui::ui::Ui;
namespace locker = screens::locker::view;
namespace loadouts = screens::locker::loadouts;

// The App's data folder; its files are read on the test's thread.
std::filesystem::path data_dir(const dori_ui::app::Wake& wake) {
  std::filesystem::path dir;
  EXPECT_TRUE(on_ui(wake, [&](Ui&) { dir = app::app()->env().data_dir; }));
  return dir;
}

std::vector<std::string> saved_names(const std::filesystem::path& dir) {
  std::vector<std::string> out;
  for (const auto& l : loadouts::load(dir)) out.push_back(l.name.value_or(""));
  return out;
}

std::optional<NodeId> chip(Ui& u, const std::string& name) { return find_text(u, content_host(), name); }

bool lit_chip(Ui& u, const std::string& name) {
  const auto c = chip(u, name);
  return c && u.has_class(*c, "fchip-active");
}

// The text field the dialog focused, once it shows `proposed`.
bool field_proposes(Ui& u, const std::string& proposed) {
  for (std::size_t i = 0; i < u.windows().size(); ++i) {
    if (auto f = u.focused_node(i); f && u.text(*f) == proposed) return true;
  }
  return false;
}

void open_save_dialog(const dori_ui::app::Wake& wake, const std::string& window, const std::string& proposed) {
  click_label(wake, window, "Save current");
  ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) { return field_proposes(u, proposed); }))
      << "the dialog's field is focused with " << proposed;
}

TEST(LiveLockerLooks, SaveWearAndDeleteALook) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  LiveShell shell(probe.address());
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    ASSERT_TRUE(on_ui(wake, [](Ui& u) { app::app()->navigate(u, "locker"); }));
    const std::filesystem::path dir = data_dir(wake);

    open_save_dialog(wake, window, "Look 1");
    xdotool({"key", "Escape"});
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return !in_layers(u, "Save loadout"); })) << "Escape closed it";
    EXPECT_TRUE(saved_names(dir).empty()) << "Escape saves nothing";

    open_save_dialog(wake, window, "Look 1");
    xdotool({"key", "ctrl+a"});
    xdotool({"type", "--delay", "40", "Cosy"});
    click_when_still(wake, window, [](Ui& u) { return in_layers(u, "OK"); });
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return lit_chip(u, "Cosy"); })) << "\"OK\" saved a lit chip";

    open_save_dialog(wake, window, "Look 2");
    xdotool({"key", "ctrl+a"});
    xdotool({"type", "--delay", "40", "Party"});
    xdotool({"key", "Return"});
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return chip(u, "Party").has_value(); })) << "Enter confirmed";

    click_label(wake, window, "Cosy");
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return find_text(u, u.windows()[app::app()->shell_handles().window].root, "\"Cosy\" equipped").has_value() ||
                                         in_layers(u, "\"Cosy\" equipped").has_value(); }))
        << "the chip click toasts";
    EXPECT_EQ(loadouts::active_name(dir), "Cosy");

    dori_ui::ui::Bounds box;
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) { box = u.bounds_in_scene(chip(u, "Cosy").value_or(NodeId{})); }));
    xdotool({"mousemove", "--window", window, std::to_string(std::lround(box.x + box.width / 2)),
             std::to_string(std::lround(box.y + box.height / 2)), "click", "3"});
    click_when_still(wake, window, [](Ui& u) { return in_layers(u, "Delete \"Cosy\""); });
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return !chip(u, "Cosy").has_value(); })) << "the chip is gone";
    EXPECT_EQ(saved_names(dir), std::vector<std::string>{"Party"});
  });
}

}  // namespace
}  // namespace dori_launcher::testing
