// The App object: how it is reached, its plain accessors and setup.

#include "dori/launcher/app/app.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "dori/core/log_file.hpp"
#include "dori/launcher/app/borrow_cell.hpp"
#include "dori/launcher/app/setup.hpp"
#include "dori/system/game/instant_play.hpp"
#include "dori/thread.hpp"
#include "start/start_fixture.hpp"

namespace dori_launcher::app {
namespace {

using dori::testsupport::write_file;
using testing::StartWorld;

// The refusal app() raises on a thread of that name.
std::string refusal_on(const std::string& name) {
  // Stays empty when app() does not throw, so a missing refusal shows up as a failed text
  // comparison. The join comes before the return, because the thread writes this local by
  // reference.
  std::string said;
  std::thread([&] {
    // An empty name leaves the thread without one, and the refusal then calls it 'unnamed'.
    if (!name.empty()) dori::thread::set_current_name(name);
    try {
      (void)app();
    } catch (const Fault& fault) {
      said = fault.what();
    }
  }).join();
  return said;
}

// The text depends on two inputs only: with the UI thread known the caller is told it is on the
// wrong thread, otherwise that the app has not started, whatever the thread is called.
TEST(AppReach, TheRefusalNamesTheThread) {
  struct Case {
    const char* thread;
    bool ui_known;
    const char* text;
  };
  for (const Case& c :
       {Case{"dori-background", true,
             "app() was called on the background thread 'dori-background': the app lives on the UI thread only (read "
             "what you need before spawning, or use run_later)"},
        Case{"main", false, "app() was called on thread 'main' before the app was started"},
        Case{"unnamed", false, "app() was called on thread 'unnamed' before the app was started"}}) {
    EXPECT_EQ(app_refusal(c.thread, c.ui_known), c.text);
  }
}

TEST(AppReach, OnlyTheUiThreadReachesTheApp) {
  StartWorld world;
  // Has to run before set_up(): once the UI thread is known, the refusal changes to the background
  // text checked below.
  EXPECT_EQ(refusal_on(""), "app() was called on thread 'unnamed' before the app was started");
  const AppPtr made = world.set_up();
  EXPECT_EQ(app(), made);
  EXPECT_EQ(refusal_on("dori-background"),
            "app() was called on the background thread 'dori-background': the app lives on the UI thread only (read "
            "what you need before spawning, or use run_later)");
}

TEST(AppReach, ASecondSetupKeepsTheFirstAppAndInstantPlay) {
  StartWorld world;
  const AppPtr first = world.set_up();
  const auto instant_play = dori_system::game::InstantPlay::current();
  const AppPtr second = world.set_up();
  // The second setup does hand back an App of its own, but app() stays bound to the first, and the
  // new App's services share the InstantPlay that already exists.
  EXPECT_NE(second, first);
  EXPECT_EQ(app(), first);
  EXPECT_EQ(dori_system::game::InstantPlay::current(), instant_play);
  EXPECT_EQ(second->services()->instant_play, instant_play);
}

TEST(AppAccessors, WithoutAShellTheShellIsAFault) {
  StartWorld world;
  const AppPtr made = world.set_up();
  try {
    (void)made->shell();
    FAIL() << "no shell yet";
  } catch (const Fault& fault) {
    EXPECT_STREQ(fault.what(), "the shell is built");
  }
  EXPECT_THROW((void)made->shell_handles(), Fault);
}

TEST(AppAccessors, WithoutAStoredThemeTheFirstBuiltInOne) {
  StartWorld world;
  const AppPtr made = world.set_up();
  // The mutable borrow is a temporary that ends with this statement, so it is no longer held when
  // theme() reads the state.
  made->state().borrow_mut()->theme.reset();
  EXPECT_EQ(made->theme(), dori_core::theme::builtin_themes().front());
}

TEST(AppAccessors, AnOverlayIsAnythingBeyondTheShellsOwnLayers) {
  StartWorld world;
  const AppPtr made = world.start();
  const shell::Shell handles = made->shell_handles();
  // The splash is still up.
  EXPECT_TRUE(made->overlay_open(world.ui));
  // Three children belong to the shell itself: its root, the backdrop's root and the warm-up
  // holder. Everything else goes, the splash included, and what is left must not count as an
  // overlay.
  for (const NodeId child : world.ui.children(handles.window_root)) {
    if (child != handles.root && child != handles.backdrop->root() && !world.ui.has_class(child, "warm-up-holder")) {
      world.ui.destroy(child);
    }
  }
  EXPECT_FALSE(made->overlay_open(world.ui));
  // An empty region will do, since being a further child of the window root is what counts, not
  // the content.
  const NodeId dialog = world.ui.region();
  world.ui.insert_child(handles.window_root, dori_ui::ui::Ui::kEnd, dialog);
  EXPECT_TRUE(made->overlay_open(world.ui));
  world.ui.remove(dialog);  // freed, still listed: counts as open
  EXPECT_TRUE(made->overlay_open(world.ui));
}

TEST(AppState, AConflictingBorrowIsAFault) {
  BorrowCell<int> cell(1);
  {
    // Shared borrows may overlap, so both guards read the 1 and add up to 2; a mutable borrow has
    // to wait until both are gone.
    auto shared = cell.borrow();
    auto again = cell.borrow();
    EXPECT_EQ(*shared + *again, 2);
    EXPECT_THROW((void)cell.borrow_mut(), Fault);
  }
  {
    // Works only because the block above has ended and released its shared borrows. While this
    // guard lives, neither kind of borrow is granted.
    auto held = cell.borrow_mut();
    *held = 5;
    EXPECT_THROW((void)cell.borrow(), Fault);
    EXPECT_THROW((void)cell.borrow_mut(), Fault);
  }
  EXPECT_EQ(*cell.borrow(), 5);
}

TEST(Setup, TheThemeNamedInThemeJson) {
  // Index 2 is the preset called Nord. Both copies keep that name and differ only in the
  // background, so 7 or 9 tells which one was chosen.
  dori_core::theme::LauncherTheme custom_nord = dori_core::theme::builtin_themes()[2];
  custom_nord.background = 7;
  dori_core::theme::LauncherTheme later = custom_nord;
  later.background = 9;
  const std::vector<dori_core::theme::LauncherTheme> custom = {custom_nord, later};
  const auto presets = dori_core::theme::builtin_themes();
  EXPECT_EQ(choose_theme("Nord", custom).background, 9) << "the later custom theme of that name";
  EXPECT_EQ(choose_theme("Nord", {}), presets[2]) << "the preset";
  // An unknown name and no name at all both fall back to the first preset, even when custom themes
  // exist.
  EXPECT_EQ(choose_theme("Nobody", custom), presets.front());
  EXPECT_EQ(choose_theme(std::nullopt, custom), presets.front());
}

TEST(Setup, TheAppStartsWithTheChosenTheme) {
  struct Case {
    const char* theme_json;
    std::string expected;
  };
  const auto presets = dori_core::theme::builtin_themes();
  // One file names a theme, one cannot be parsed and one lacks the key; the last two end at the
  // first preset instead of failing the setup.
  for (const Case& c : {Case{R"({"themeName": "Nord"})", "Nord"}, Case{"not json", presets.front().name},
                        Case{"{}", presets.front().name}}) {
    StartWorld world;
    // Written before set_up(), which reads it; a new world for each case keeps the cases apart.
    write_file(world.home.data_dir() / "config/theme.json", c.theme_json);
    EXPECT_EQ(world.set_up()->theme().name, c.expected) << c.theme_json;
  }
}

TEST(Setup, AReadOnlyDataFolderStillGivesTheApp) {
  StartWorld world(true);
  // A regular file at the folder's own path makes creating folders below it fail, yet the setup
  // must only log that and go on.
  write_file(world.home.data_dir(), "a file where the folder belongs");
  ::testing::internal::CaptureStdout();
  const AppPtr made = world.set_up();
  dori_core::flush_log();  // the console copies are written
  const std::string said = ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(made);
  EXPECT_NE(said.find("[INFO] Failed to create the Dori Client folders: "), std::string::npos) << said;
}

TEST(Setup, TheLauncherSettingsDefaultWithoutAFile) {
  const dori::testsupport::TempDir dir;
  EXPECT_EQ(load_launcher_settings(dir.path()).first_started_at, 0);
  // Compared with a default-made Settings, so the test holds no second copy of the default.
  EXPECT_EQ(load_launcher_settings(dir.path()).glass_darkness, dori_core::settings::Settings{}.glass_darkness);
}

}  // namespace
}  // namespace dori_launcher::app
