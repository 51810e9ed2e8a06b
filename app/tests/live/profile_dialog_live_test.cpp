// The profile dialog and the profile settings in the real window on an X
// server (run under Xvfb), driven with xdotool: typing a name, clicking a
// version tile, an icon and "Create profile" makes the profile Home's Play
// target; in its settings OpenGL and Sandbox are written at once and Escape
// closes; an export through a stand-in zenity is imported back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/instance/instance.hpp"
#include "dori/core/launch/renderer.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/profiles/archive.hpp"
#include "dori/launcher/screens/profile/settings.hpp"
#include "dori/spawn.hpp"
#include "dori/testsupport/executables.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/wait.hpp"
#include "live/live_shell.hpp"

namespace dori_launcher::testing {
namespace {

namespace fs = std::filesystem;
using dori_core::instance::Instance;

// Goes back to the profile files on each call, so a caller that polls sees what the launcher has
// written since. Names are not unique keys: the first profile with that name wins, and nullopt
// means none has it yet.
std::optional<Instance> named(const fs::path& data, const std::string& name) {
  for (const Instance& p : dori_core::instance::list(data)) {
    if (p.name == name) return p;
  }
  return std::nullopt;
}

// Each part builds on the one before: the profile made through the dialog is the one tuned in the
// settings, exported, and compared with the imported copy. A failed ASSERT therefore ends the
// scenario, since later steps would have nothing to work on.
TEST(LiveProfileDialog, CreateTuneExportAndImportInTheRealWindow) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  ASSERT_TRUE(probe.open());
  dori::testsupport::TempDir bin;
  const fs::path archive = bin.path() / "exported.zip";
  const fs::path zenity_args = bin.path() / "zenity-args";
  // One script answers both dialogs. It first appends its arguments to zenity-args, one per line.
  // With --save among them it prints the archive path and exits inside the loop; without it the
  // loop runs out and the last echo prints the same path, so the import opens exactly what the
  // export wrote.
  dori::testsupport::write_script(bin.path(), "zenity",
                                  "printf '%s\\n' \"$@\" >> '" + zenity_args.string() +
                                      "'\n"
                                      "for a in \"$@\"; do [ \"$a\" = --save ] && { echo '" +
                                      archive.string() + "'; exit 0; }; done\necho '" + archive.string() + "'\n");
  // The script's folder goes first, so a lookup of "zenity" finds it before an installed one,
  // while the rest of PATH still leads to xdotool. Both environment guards are declared before the
  // shell and so are destroyed after it: the old values return once the shell is gone.
  dori::testsupport::ScopedEnv path("PATH", bin.path().string() + ":" + std::getenv("PATH"));
  // Desktop portals are reached over the session bus; without its address the file dialogs are
  // left to the zenity command that the test can answer.
  dori::testsupport::ScopedEnv no_portal("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
  LiveShell shell(probe.address());
  const fs::path data = shell.world().home.data_dir();

  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    ASSERT_TRUE(on_ui(wake, [](Ui& u) { app::app()->navigate(u, "new-profile"); }));
    // The finder gives nullopt while the dialog has no text field, so an empty layer is never
    // indexed. The first field is the one that takes the name.
    click_when_still(wake, window, [](Ui& u) -> std::optional<NodeId> {
      const auto fields = in_layers_all(u, ".text-field");
      return fields.empty() ? std::nullopt : std::optional(fields.front());
    });
    xdotool({"type", "--delay", "40", "Live Pack"});
    // The second version tile (26.2), then the third icon (shield).
    click_when_still(wake, window, [](Ui& u) -> std::optional<NodeId> {
      // Icon tiles can carry the toggle-button class as well, so they are filtered out before
      // counting. Index 1 of what remains is the second version, which needs at least two tiles.
      std::vector<NodeId> tiles;
      for (const NodeId t : in_layers_all(u, ".toggle-button")) {
        if (!u.has_class(t, "icon-picker-tile")) tiles.push_back(t);
      }
      return tiles.size() > 1 ? std::optional(tiles[1]) : std::nullopt;
    });
    click_when_still(wake, window, [](Ui& u) -> std::optional<NodeId> {
      const auto icons = in_layers_all(u, ".icon-picker-tile");
      return icons.size() > 2 ? std::optional(icons[2]) : std::nullopt;
    });
    click_when_still(wake, window, [](Ui& u) { return in_layers(u, "Create profile"); });
    // The profiles' files are read here, never on the UI thread.
    std::optional<Instance> made;
    ASSERT_TRUE(dori::testsupport::eventually([&] {
      made = named(data, "Live Pack");
      return made.has_value();
    })) << "the new profile was never made";
    // The id is compared, not the name, so another profile called "Live Pack" could not pass. The
    // page and the vanished button are part of the same condition: the dialog has to be gone
    // before the next steps click in the window.
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      const auto target = app::app()->sync_play_target();
      return target && target->profile.id == made->id && app::app()->state().borrow()->page == "home" &&
             !in_layers(u, "Create profile");
    })) << "the new profile never became Home's Play target";
    EXPECT_EQ(made->mc_version, "26.2");
    EXPECT_EQ(made->icon, dori_core::instance::Icon::builtin("shield"));
    // Offline the loader jars cannot come: the message says so once.
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return in_layers(u, "Couldn't install Fabric API for Live Pack").has_value(); }));
    click_when_still(wake, window, [](Ui& u) { return in_layers(u, "OK"); });
    // The message must have left the layers before the settings open, or it could still take the
    // clicks meant for them.
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return !in_layers(u, "Couldn't install Fabric API for Live Pack"); }));

    // Its settings: OpenGL, Sandbox, Escape.
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) { screens::instance_settings::show(u, *made, nullptr); }));
    // Fetched once on the UI thread and then captured by reference in the finders below, which
    // search from the window's root rather than from the page's content.
    NodeId root;
    ASSERT_TRUE(on_ui(wake, [&](Ui&) { root = app::app()->shell_handles().window_root; }));
    click_when_still(wake, window, [&](Ui& u) -> std::optional<NodeId> {
      for (const NodeId b : u.lookup_all(root, ".ps-nav")) {
        if (u.text(b) == "Game") return b;
      }
      return std::nullopt;
    });
    const std::string id = *made->id;
    // Builds a finder for one choice of the first .gapi-pill. The name is captured by value
    // because the returned lambda outlives this call's parameter; root and the rest live in the
    // test body. The result serves both as a click target and, called directly with the Ui, as a
    // plain lookup.
    const auto segment = [&](const char* name) {
      return [&, name](Ui& u) -> std::optional<NodeId> {
        const auto pills = u.lookup_all(root, ".gapi-pill");
        return pills.empty() ? std::nullopt : find_text(u, pills.front(), name);
      };
    };
    // The sidebar stays while sections change, so its presence proves nothing. The first title
    // under the sidebar's parent has to read "Game" before the pills are looked up.
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      const auto cards = u.lookup_all(root, ".ps-sidebar");
      if (cards.empty()) return false;
      const auto heading = u.lookup_all(*u.node(cards[0])->parent, ".t-title-sm");
      return !heading.empty() && u.text(heading[0]) == "Game";
    })) << "the Game section did not open";
    // The starting choice decides the path. If OpenGL is already on, Vulkan is chosen first and
    // its write awaited, so that the file goes from "vulkan" to "opengl" and the later check
    // proves a fresh write. If it is off, the click on OpenGL is already a change.
    bool opengl_on = false;
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      const auto gl = segment("OpenGL")(u);
      if (gl) opengl_on = u.has_class(*gl, "gapi-on");
      return gl.has_value();
    }));
    if (opengl_on) {
      click_when_still(wake, window, segment("Vulkan"));
      ASSERT_TRUE(dori::testsupport::eventually(
          [&] { return dori_core::launch::read_renderer_choice(data, id, "26.2") == "vulkan"; }))
          << "Vulkan was not written";
    }
    click_when_still(wake, window, segment("OpenGL"));
    ASSERT_TRUE(dori::testsupport::eventually(
        [&] { return dori_core::launch::read_renderer_choice(data, id, "26.2") == "opengl"; }))
        << "OpenGL was not written";
    // The label sits two levels below its row: label, its parent, then the row, whose last child
    // is the check box. A change in that nesting has to be followed here.
    click_when_still(wake, window, [&](Ui& u) -> std::optional<NodeId> {
      const auto label = find_text(u, root, "Sandbox");
      if (!label) return std::nullopt;
      const auto row = u.node(*u.node(*label)->parent)->parent;
      return u.children(*row).back();
    });
    // Read again from disk, because `made` is a copy taken before the settings were touched.
    ASSERT_TRUE(dori::testsupport::eventually([&] {
      const auto p = named(data, "Live Pack");
      return p && dori_core::instance::sandbox_enabled(p->extra);
    })) << "the sandbox tick was not written";
    // Away from the check box, whose tooltip would take the first Escape.
    dori_ui::ui::Bounds name{};
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) { name = u.bounds_in_scene(u.lookup_all(root, ".ps-name").at(0)); }));
    // xdotool wants whole numbers relative to the window. The point lies 200 below the name's
    // lower edge: a name at y 100 with height 24 gives 324.
    xdotool({"mousemove", "--window", window, std::to_string(static_cast<long>(name.x)),
             std::to_string(static_cast<long>(name.y + name.height + 200))});
    // Escape is sent after the tooltip has gone, so that the one key press reaches the settings.
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return !u.pointer().shown_tooltip; }));
    xdotool({"key", "Escape"});
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) { return u.lookup_all(root, ".ps-sidebar").empty(); }))
        << "Escape did not close the settings";

    // Export through the stand-in zenity, then import it back.
    dori::testsupport::write_file(data / "instances" / id / "mods" / "live.jar", "jar");
    // A fresh copy, which carries the sandbox choice. The jar written just above gives the archive
    // a file whose return can be checked after the import.
    const std::optional<Instance> pack = named(data, "Live Pack");
    ASSERT_TRUE(pack);
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) { profiles::export_profile(u, *pack); }));
    ASSERT_TRUE(until_on_ui(wake, [&](Ui&) { return fs::exists(archive); })) << "no archive";
    // The script appends on every run, so this is read before the import: at this point the file
    // holds the arguments of the save dialog alone.
    const std::string asked = dori::testsupport::read_file(zenity_args);
    EXPECT_NE(asked.find("--save"), std::string::npos) << asked;
    EXPECT_NE(asked.find("*.ZIP"), std::string::npos) << asked;
    ASSERT_TRUE(on_ui(wake, [](Ui& u) { profiles::import(u); }));
    click_when_still(wake, window, [](Ui& u) { return in_layers(u, "OK"); });
    // The copy is told from its source by name and id: it is called "exported", like the archive
    // without its extension, while the source keeps "Live Pack". Exactly one is wanted, so two
    // copies would keep the condition false until the wait gives up.
    ASSERT_TRUE(dori::testsupport::eventually([&] {
      std::size_t packs = 0;
      for (const Instance& p : dori_core::instance::list(data)) {
        if (p.name == "exported" && p.id != id) ++packs;
      }
      return packs == 1;
    })) << "the archive was not imported";
    for (const Instance& p : dori_core::instance::list(data)) {
      if (p.name == "exported") {
        EXPECT_EQ(p.mc_version, "26.2");
        EXPECT_TRUE(fs::exists(data / "instances" / *p.id / "mods" / "live.jar"));
      }
    }
  });
}

}  // namespace
}  // namespace dori_launcher::testing
