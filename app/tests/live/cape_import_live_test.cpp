// The cloak import dialog in the launcher's real window on an X server (run
// under Xvfb), driven with xdotool's XTEST input: the zoom slider dragged,
// "Add to my cloaks" pressed, the cloak shown in My Uploads and sent to the
// loopback service.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "dori/launcher/screens/locker/cape_import/dialog.hpp"
#include "dori/launcher/screens/locker/cloaks.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/net/core/context.hpp"
#include "live/live_shell.hpp"
#include "start/cloak_pictures.hpp"

namespace dori_launcher::testing {
namespace {

namespace locker = screens::locker::view;

TEST(LiveCloakImport, DraggingZoomThenAddingShowsTheCloakInMyUploadsAndUploadsIt) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  LiveShell shell(probe.address());
  auto& server = shell.world().server;
  // The loopback address has to be on disk before shell.run starts the window, so that the upload
  // goes to the routes set below.
  dori::testsupport::write_file(shell.world().home.data_dir() / "config" / "network.json",
                                R"({"serverUrl": ")" + server.base_url() + "\"}");
  // The service reports no earlier uploads, so a "Sunset" cell can come only from the picture
  // imported here.
  server.route("GET", "/v1/cloaks/mine", dori::testsupport::Reply::json(R"({"uploads":[]})"));
  server.route("POST", "/v1/cape/upload", dori::testsupport::Reply::json(R"({"hash":"up"})"));
  const dori::testsupport::TempDir pictures;
  // The file name matters: its stem, "Sunset", is the name the locker cell is looked up by at the
  // end.
  dori::testsupport::write_file(pictures / "Sunset.png", photo_png());
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    // All of this is one UI task, and its order counts. The locker state is reset and its kind
    // chosen before navigate builds the page, and the dialog is then given the newest child of the
    // content host, the locker page.
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) {
      sign_in_steve();
      app::app()->net()->core->token->set("session-1");
      *locker::state() = locker::LockerState{};
      locker::state()->selected_kind = locker::kCloaks;
      app::app()->navigate(u, "locker");
      screens::locker::cape_import::show(u, pictures / "Sunset.png", u.children(content_host()).back());
    }));
    // The zoom slider's thumb (at its left end: zoom 1), dragged 80 pixels to the right.
    dori_ui::ui::Bounds zoom;
    // The bounds are taken only once the dialog has its add button, its top layer has no finite
    // motion left and the slider has a width. Measured earlier, they could point to where the
    // thumb no longer is.
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      if (!in_layers(u, screens::locker::cape_import::kAdd)) return false;
      const auto sliders = in_layers_all(u, ".slider");
      if (sliders.empty() || finite_motion_under(u, u.windows()[app::app()->shell_handles().window].layers.back())) {
        return false;
      }
      zoom = u.bounds_in_scene(sliders.front());
      return zoom.width > 0;
    })) << "the dialog never opened";
    // Six pixels in from the left end lands on the thumb. With the slider at x 300 the press is at
    // 306, and the four moves go to 326, 346, 366 and 386.
    const long x = std::lround(zoom.x + 6), y = std::lround(zoom.y + zoom.height / 2);
    xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y), "mousedown", "1"});
    for (int step = 1; step <= 4; ++step) {
      xdotool({"mousemove", "--window", window, std::to_string(x + 20 * step), std::to_string(y)});
    }
    xdotool({"mouseup", "1"});
    // Zoom starts at 1, so a value above 1.2 needs a real drag and not just a press on the thumb.
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return u.slider_value(in_layers_all(u, ".slider").front()) > 1.2; }))
        << "the drag moved the zoom";

    click_when_still(wake, window, [](Ui& u) { return in_layers(u, screens::locker::cape_import::kAdd); });
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      return locker::state()->cloak_tab == 1 && u.live(locker_cell(u, "Sunset"));
    })) << "the new cloak shows in My Uploads";
    // The cell can show before the request arrives, so the count is polled too. It must be exactly
    // one.
    ASSERT_TRUE(until_on_ui(wake, [&](Ui&) { return server.count("POST", "/v1/cape/upload") == 1; }))
        << "and is sent for review";
  });
}

}  // namespace
}  // namespace dori_launcher::testing
