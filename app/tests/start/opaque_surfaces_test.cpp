// Dialogs, popovers and the onboarding card over the Profiles page with its
// cards: pictured at 1240 x 790, none of the page's text shows through them.
// DORI_UPDATE_GOLDEN=1 writes the pictures anew.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dori/core/instance/instance.hpp"
#include "dori/launcher/app/popovers.hpp"
#include "dori/launcher/screens/customize/first_run.hpp"
#include "dori/launcher/screens/library/imports.hpp"
#include "dori/launcher/screens/profile/edit/instance_edit.hpp"
#include "paint/paint_fixture.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::testing {
namespace {

using dori_ui::ui::Ui;

// Builds the Profiles page with six cards before each test, so that a see-through dialog would let
// their text into the picture. The checks here and in `picture` are EXPECTs because gtest's fatal
// ones can't be used in a constructor or a function that returns a value.
class OverTheProfilesPage : public ::testing::Test {
 protected:
  OverTheProfilesPage() {
    saved_seam_ = screens::library::import_seam();
    // Reports no other launchers, so the page looks the same whatever is installed on the machine.
    screens::library::import_seam().scan = [](const dori_core::Env&) {
      return std::vector<dori_core::data::client_import::Source>{};
    };
    for (const char* name : {"Survival", "Skyblock Island", "PvP Practice", "Create Adventures", "Brand New World",
                             "Old Friends"}) {
      dori_core::instance::Instance p = survival_profile();
      // The id is the first four characters and the code of the second: "Survival" gives
      // "Surv117", as 'u' is 117. The six names give six different ids.
      p.id = std::string(name).substr(0, 4) + std::to_string(name[1]);
      p.name = name;
      w_.add_profile(p);
    }
    w_.app->navigate(ui(), "library");
    EXPECT_TRUE(w_.world.pulse_until([&] { return !w_.app->state().borrow()->leaving_page; }));
    EXPECT_TRUE(w_.settle_motion());
    EXPECT_GE(ui().lookup_all(w_.handles.content_host, ".profile-card").size(), 6u) << "the cards lie behind";
  }
  // The seam outlives the test, so it is put back for the tests that follow.
  ~OverTheProfilesPage() override { screens::library::import_seam() = saved_seam_; }

  Ui& ui() { return w_.ui(); }
  dori_canvas::gfx::Image picture() {
    // A picture taken in mid-motion would differ from run to run.
    EXPECT_TRUE(w_.settle_motion());
    return dori_ui::testing::paint_surface(ui(), w_.handles.window)->snapshot();
  }

  BuiltShell w_{true};
  screens::library::ImportSeam saved_seam_;
};

TEST_F(OverTheProfilesPage, TheNewProfileDialogIsOpaque) {
  screens::instance_edit::create_new(ui());
  EXPECT_TRUE(dori_ui::testing::matches_golden(picture(), "opaque_new_profile_dialog_x1"));
}

TEST_F(OverTheProfilesPage, TheAccountPopoverIsOpaque) {
  app::account_popover(w_.app, ui(), w_.handles.account_slot);
  // The popover must be up before the picture, or the page alone would be compared.
  ASSERT_TRUE(w_.world.pulse_until([&] { return !ui().popups().empty(); }));
  EXPECT_TRUE(dori_ui::testing::matches_golden(picture(), "opaque_account_popover_x1"));
}

TEST_F(OverTheProfilesPage, TheOnboardingCardIsOpaque) {
  screens::customize::first_run_look_step(ui(), {}, 0);
  EXPECT_TRUE(dori_ui::testing::matches_golden(picture(), "opaque_onboarding_x1"));
}

}  // namespace
}  // namespace dori_launcher::testing
