// The invite-friends page in the launcher's real window on an X server (run
// under Xvfb): signed out it asks for a sign-in; signed in, a click on
// "Copy code" puts the code on the X clipboard, read back through the
// window layer's clipboard.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "dori/net/core/context.hpp"
#include "dori/ui/clipboard.hpp"
#include "live/live_shell.hpp"

namespace dori_launcher::testing {
namespace {

using dori::testsupport::Reply;

// Whether an open window of the Ui shows the text.
bool any_window_shows(Ui& u, const std::string& text) {
  for (std::size_t i = 0; i < u.windows().size(); ++i) {
    if (u.windows()[i].open && find_text(u, u.windows()[i].root, text)) return true;
  }
  return false;
}

TEST(LiveReferral, SignedOutAsksForASignInAndSignedInCopiesTheCode) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  LiveShell shell(probe.address());
  shell.world().server.route("GET", "/v1/referral",
                             Reply::json(R"({"code":"LIVE-42Q","friendCoins":300,"targetSeconds":7200})"));
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    ASSERT_TRUE(on_ui(wake, [](Ui& u) { app::app()->navigate(u, "referrals"); }));
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return any_window_shows(u, "Sign in to invite friends."); }))
        << "no sign-in form for a signed-out player";
    ASSERT_TRUE(on_ui(wake, [](Ui& u) {
      for (std::size_t i = 0; i < u.windows().size(); ++i) {
        if (i != app::app()->shell_handles().window && u.windows()[i].open) u.request_window_close(i);
      }
      app::app()->net()->core->token->set("session-1");
      sign_in_steve();
      app::app()->navigate(u, "referrals");
    }));
    click_at_rest(wake, window, [](Ui& u) {
      const auto pages = u.children(content_host());
      return pages.empty() ? NodeId{} : find_text(u, pages.back(), "Copy code").value_or(NodeId{});
    });
    EXPECT_TRUE(until_on_ui(wake, [](Ui& u) {
      return dori_ui::clipboard::pasteboard(u.clipboard()) != nullptr &&
             dori_ui::clipboard::get_text(u.clipboard()) == "LIVE-42Q";
    })) << "the X clipboard never held the code";
  });
}

}  // namespace
}  // namespace dori_launcher::testing
