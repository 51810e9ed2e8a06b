// Background jobs that outlive the window: a reply that comes after the App,
// its Ui and its pages are gone reaches no freed state, and the program ends
// only once every job given out, started or not, has been let go of.

#include <gtest/gtest.h>

#include <memory>

#include "dori/launcher/widgets/background.hpp"
#include "dori/net/core/context.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/wait.hpp"
#include "start/held_replies.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::testing {
namespace {

constexpr const char* kWallet = R"({"balance":120,"owned":["wings_angel"]})";

// The Locker asks for the wallet; its reply is held on a server that outlives
// the shell and let go only once the shell (the App, its Ui and pages) is
// gone. The job then applies the wallet to the store it holds, finds the
// loop ended and lets go; the sanitizers see every step. The page's other
// jobs count too: its name-style job, its thread not yet started as the
// program ended, read the styles' presets after the exit had freed them.
TEST(LateJobs, AWalletReplyAfterTheWindowClosedTouchesNothingFreed) {
  HeldReplies held;
  held.body = kWallet;
  dori::testsupport::FixtureServer late;
  late.route("GET", "/v1/store/wallet", [&held](const dori::testsupport::RecordedRequest&) { return held.answer(); });
  // Let go before the server stops, whatever ends the test.
  const struct Release {
    HeldReplies& held;
    ~Release() { held.release(); }
  } release_at_end{held};
  auto shell = std::make_unique<BuiltShell>(true);
  shell->app->net()->core->token->set("session-1");
  dori_core::endpoints::install(loopback(late.base_url()));
  shell->app->navigate(shell->ui(), "locker");
  ASSERT_TRUE(shell->world.pulse_until([&held] { return held.count() >= 1; }));

  shell.reset();
  held.release();
  EXPECT_TRUE(dori::testsupport::eventually([] { return widgets::completions::running() == 0; },
                                            std::chrono::seconds(120)))
      << "a job still runs";
}

}  // namespace
}  // namespace dori_launcher::testing
