// Pictures of the update popup, with and without a release post, and of the
// update dialog while a download runs.

#include <gtest/gtest.h>

#include "dori/launcher/screens/update/dialog.hpp"
#include "dori/launcher/screens/update/popup.hpp"
#include "dori/ui/node/kind.hpp"
#include "paint/paint_fixture.hpp"
#include "start/update_world.hpp"

namespace dori_launcher::testing {
namespace {

using dori_core::Json;
using dori_ui::node::NodeId;
namespace popup = screens::update_popup;

// Fields not set here keep their defaults. Both popup tests pass the body on as the caller's
// summary, and the dialog test hands over the whole record.
dori_system::update_service::Release release() {
  dori_system::update_service::Release r;
  r.version = "2.1.0";
  r.body = "Faster start on every profile, new capes in the store and a quieter launcher while you play.";
  r.newer = true;
  return r;
}

// The popup enters faded and slightly smaller, so its motion has to end before the snapshot, or
// the picture would depend on timing. Layout runs after that, so that the painted positions belong
// to the final state.
dori_canvas::gfx::Image picture(Updates& w) {
  EXPECT_TRUE(w.shell.settle_motion());
  w.ui().layout();
  return dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot();
}

TEST(UpdatePictures, ThePopupWithoutAPost) {
  Updates w;
  (void)popup::show(w.ui(), std::nullopt, "UPDATE AVAILABLE", "2.0.0  \u2192  2.1.0", "Dori Client 2.1.0",
                    release().body, "Takes about a minute. Your profiles and settings stay as they are.",
                    popup::actions(release(), false));
  EXPECT_TRUE(dori_ui::testing::matches_golden(picture(w), "update_popup_plain_x1"));
}

TEST(UpdatePictures, ThePopupWithItsPost) {
  Updates w;
  Json blocks = Json::array();
  // The popup shows at most four points, so the fifth heading is here to be left out. If that
  // limit grew, its text would appear and the picture would no longer match.
  for (const char* heading : {"Starts twice as fast", "Capes that move", "Quieter while you play",
                              "A repair button that fixes more", "Not shown: a fifth point"}) {
    blocks.push_back({{"type", "heading"}, {"text", heading}});
  }
  const Json post{{"version", "2.1.0"},
                  {"accent", "#5aa9ff"},
                  {"title", "The spring update"},
                  {"summary", "Everything that got faster, shinier and calmer since 2.0 - in one restart."},
                  {"blocks", blocks}};
  (void)popup::show(w.ui(), post, "UPDATE READY", "2.0.0  \u2192  2.1.0", "Dori Client 2.1.0", release().body,
                    "Downloaded in the background. Restarting takes a few seconds.", popup::actions(release(), true));
  EXPECT_TRUE(dori_ui::testing::matches_golden(picture(w), "update_popup_post_x1"));
}

TEST(UpdatePictures, TheUpdateDialogWhileItDownloads) {
  Updates w;
  screens::update_dialog::show(w.ui(), release());
  // The dialog has to be at rest and in the popup list before its nodes are looked up, because the
  // ids below are taken from the last popup's content.
  ASSERT_TRUE(w.shell.settle_motion());
  const NodeId content = w.ui().popups().back().content;
  const NodeId bar = w.ui().lookup_all(content, ".progress-bar").at(0);
  const NodeId tag = w.ui().lookup_all(content, ".version-tag").at(0);
  const NodeId status = w.ui().lookup_all(content, ".update-dialog-status").at(0);
  // No download runs in this test. The downloading look is put together by hand: the bar is made
  // visible and both buttons are disabled.
  w.ui().set_visible(bar, true);
  for (const char* label : {"Update & restart", "Later"}) {
    if (const auto b = w.shell.find_text(content, label)) w.ui().set_disable(*b, true);
  }
  const auto report = screens::update_dialog::reporters(w.ui(), status, bar, tag);
  report.status("Downloading the new launcher");
  // Fixed amounts keep the picture the same on each run: 12 << 20 against 30 << 20 is 12,582,912
  // of 31,457,280, a ratio of 0.4.
  report.progress({"dado-divovu-launcher-2.1.0-native-linux-x64.zip", 12 << 20, 30 << 20, 3 << 20, 1});
  EXPECT_TRUE(dori_ui::testing::matches_golden(picture(w), "update_dialog_progress_x1"));
}

}  // namespace
}  // namespace dori_launcher::testing
