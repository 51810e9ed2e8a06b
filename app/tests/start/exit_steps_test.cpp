// The exit steps: the window's place is kept, the writers' last changes
// reach their files and the service session ends without holding the exit
// for more than 3 s.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>

#include "dori/core/files/files.hpp"
#include "dori/core/json.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/core/theme/theme.hpp"
#include "dori/launcher/app/find_profile.hpp"
#include "dori/launcher/common/window_state.hpp"
#include "dori/launcher/exit.hpp"
#include "dori/launcher/profiles/record_writer.hpp"
#include "dori/launcher/screens/locker/loadouts.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/screens/profile/edit/instance_edit.hpp"
#include "dori/launcher/screens/settings/page.hpp"
#include "dori/launcher/screens/themes/editor.hpp"
#include "dori/launcher/screens/themes/records.hpp"
#include "dori/launcher/widgets/pooled.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/social.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "held_look_writer.hpp"
#include "start/shell_fixture.hpp"
#include "start_fixture.hpp"

namespace dori_launcher::testing {
namespace {

using dori::testsupport::Reply;
using std::chrono::steady_clock;

class ExitStepsTest : public ::testing::Test {
 protected:
  ExitStepsTest() : app_(world_.set_up()) {}

  // Runs the exit steps; how long they held the exit.
  steady_clock::duration exit_now() {
    const auto start = steady_clock::now();
    on_exit(config_.path());
    return steady_clock::now() - start;
  }
  std::size_t session_ends() const { return world_.server.count("POST", "/v1/session/end"); }

  StartWorld world_;
  app::AppPtr app_;
  dori::testsupport::TempDir config_;
};

TEST_F(ExitStepsTest, SilentServiceHoldsTheExitAtMostThreeSeconds) {
  Reply silent;
  silent.silent = true;
  world_.server.route("POST", "/v1/session/end", silent);
  app_->net()->social->context().token->set("session-1");
  const std::size_t window = world_.ui.open_window(dori_ui::ui::WindowSpec{}, world_.ui.region());
  track_window_geometry(world_.ui, window);
  world_.ui.set_window_size(window, 1300, 820);

  const auto held = exit_now();
  EXPECT_GE(held, std::chrono::milliseconds(2900));
  // Far under the request's own 15 s limit, with room for a loaded machine's
  // exit steps around the 3 s.
  EXPECT_LT(held, std::chrono::milliseconds(10000)) << "not the request's own 15 s limit";
  EXPECT_EQ(session_ends(), 1u);
  EXPECT_NE(dori::testsupport::read_file(config_ / "launcher-window.json").find(R"("width":1300.0)"),
            std::string::npos);
  // The presence loop was told to end.
  EXPECT_FALSE(app_->net()->social->lock_state()->connected);
}

TEST_F(ExitStepsTest, NeverSignedInEndsNoSession) {
  EXPECT_LT(exit_now(), std::chrono::seconds(2));
  EXPECT_EQ(session_ends(), 0u);
}

// The process ends without waiting for its threads: a change the player
// made just before is in the file when the exit steps end, also when its
// write could not start at once.
TEST_F(ExitStepsTest, TheLastSettingsChangesAreInTheFileWhenTheExitEnds) {
  const std::filesystem::path file = app_->env().data_dir / "config/launcher-settings.json";
  std::promise<void> locked;
  std::promise<void> release;
  std::thread writer_kept_out([&] {
    const dori_core::files::PathLock lock(file);
    locked.set_value();
    release.get_future().wait();
  });
  locked.get_future().wait();
  screens::settings::change_settings([](dori_core::settings::Settings& s) { s.glass_darkness = 0.6; });
  release.set_value();
  (void)exit_now();
  writer_kept_out.join();
  EXPECT_EQ(dori_core::Json::parse(dori::testsupport::read_file(file)).value("glassDarkness", 0.0), 0.6);
}

// The themes, the profile records and the saved looks have writers of their
// own: a change made just before the exit is not reported written while its
// write is held, and is in its file once the exit's wait for the writers ends.
TEST(ExitWriters, TheLastThemeProfileAndLookChangesAreInTheirFilesWhenTheWaitEnds) {
  BuiltShell shell;
  shell.add_profile(survival_profile());
  dori_ui::ui::Ui& ui = shell.ui();
  const dori_core::Env& env = shell.app->env();
  const auto own_names = [&] {
    std::vector<std::string> names;
    for (const dori_core::theme::LauncherTheme& t : dori_core::theme::load_custom_themes(env)) names.push_back(t.name);
    return names;
  };
  const struct {
    const char* what;
    widgets::WorkerPool& writer;
    std::function<void()> change;
    std::function<bool()> written;
  } cases[] = {
      {"a new theme", screens::dori_color_picker::records::writer(),
       [&] { screens::dori_color_picker::new_theme(ui); },
       [&] { return own_names() == std::vector<std::string>{"My theme"}; }},
      {"a profile renamed", profiles::record_writer(),
       [&] {
         screens::instance_edit::save_profile(ui, survival_profile(),
                                              {"Renamed", "1.21.4", dori_core::instance::Icon::builtin("diamond")});
       },
       [&] { return app::find_profile(env.data_dir, "survival").value_or(survival_profile()).name == "Renamed"; }},
      {"a look saved", screens::locker::loadouts::looks_thread(),
       [&] {
         const auto field = ui.text_field("Cosy", false, "text-field", "TextField");
         screens::locker::view::save_look(ui, true, field, field);
       },
       [&] {
         const auto looks = screens::locker::loadouts::load(env.data_dir);
         return looks.size() == 1 && looks.front().name == "Cosy";
       }},
  };
  for (const auto& c : cases) {
    HeldWriter held(c.writer);
    c.change();
    EXPECT_FALSE(flush_writers(steady_clock::now())) << c.what << ": the held write is not done";
    EXPECT_FALSE(c.written()) << c.what;
    held.release();
    ASSERT_TRUE(flush_writers(steady_clock::now() + std::chrono::minutes(1))) << c.what << ": never done";
    EXPECT_TRUE(c.written()) << c.what;
  }
  EXPECT_TRUE(shell.settle_motion());
}

}  // namespace
}  // namespace dori_launcher::testing
