// The start-up jobs: the single-instance notifiers, the pending launch
// request and the token refresher.

#include "dori/launcher/app/startup_jobs.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <variant>

#include "dori/core/log_file.hpp"
#include "dori/launcher/app/setup.hpp"
#include "dori/launcher/shell/build.hpp"
#include "dori/net/auth/session.hpp"
#include "dori/system/single_instance.hpp"
#include "start/start_fixture.hpp"

namespace dori_launcher::app {
namespace {

using dori_net::auth::session::AuthError;
using dori_net::auth::session::AuthResult;
using dori_net::auth::session::MinecraftSession;
using testing::StartWorld;

// The name follows from the id, "u1" giving "player-u1", so the tests tell accounts apart by id
// and token alone.
MinecraftSession account(const std::string& uuid, const std::string& token) {
  MinecraftSession s;
  s.uuid = uuid;
  s.username = "player-" + uuid;
  s.minecraft_access_token = token;
  return s;
}

// Starts each test with two remembered accounts and an app whose own account the test sets where
// it matters.
class Refresher : public ::testing::Test {
 protected:
  Refresher() : app_(world_.set_up()) {
    store().active_uuid.reset();
    // The order counts: u1 takes index 0 in the store, and u2, remembered last, is the active
    // account. The tests below rely on both.
    dori_net::auth::session::remember_session(*app_->services()->accounts, account("u1", "old-1"));
    dori_net::auth::session::remember_session(*app_->services()->accounts, account("u2", "old-2"));
  }
  // Loads the accounts on each call, so a test sees what the refresher has stored since the last
  // one.
  dori_net::auth::session::AccountsFile store() {
    return dori_net::auth::session::load_accounts(*app_->services()->accounts);
  }
  // Calls the refresher as the service client does, on a thread of its own.
  std::optional<MinecraftSession> refresh_on_a_thread(const TokenRefresher& refresher, const MinecraftSession& held) {
    std::optional<MinecraftSession> answer;
    // Joined before the return: the thread writes to the local answer by reference, and the store
    // is read after the renewal has finished.
    std::thread([&] { answer = refresher(held); }).join();
    return answer;
  }

  // Declared before app_, which is built from it: members are initialised in this order and
  // destroyed in reverse.
  StartWorld world_;
  AppPtr app_;
};

TEST_F(Refresher, ARenewalReplacesTheAccountInPlace) {
  app_->state().borrow_mut()->account = account("u1", "old-1");
  // The last argument takes the place of the real renewal: it answers for the held account's id
  // with a new token.
  const TokenRefresher refresher = make_token_refresher(
      app_->services()->accounts, world_.ui.waker(),
      [](const MinecraftSession& held) -> AuthResult<MinecraftSession> { return account(held.uuid, "renewed"); });
  const auto answer = refresh_on_a_thread(refresher, account("u1", "old-1"));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->minecraft_access_token, "renewed");
  const auto stored = store();
  // Still two: the renewed account replaces the old entry and is not added as a third.
  ASSERT_EQ(stored.accounts.size(), 2u);
  EXPECT_EQ(stored.accounts[0].uuid, "u1") << "kept its place";
  EXPECT_EQ(stored.accounts[0].minecraft_access_token, "renewed");
  EXPECT_EQ(stored.active_uuid, "u2") << "the active account stays";
  EXPECT_EQ(app_->account()->minecraft_access_token, "old-1") << "changed on the UI thread only";
  // The refresher's thread leaves the app's account alone and posts the change; running the posted
  // tasks here, on the UI thread, applies it.
  world_.ui.run_posted_tasks();
  EXPECT_EQ(app_->account()->minecraft_access_token, "renewed");
}

TEST_F(Refresher, AnotherAccountsRenewalLeavesTheAppsAccount) {
  // The app holds u2 while u1 is renewed, so the change must be matched by id before it touches
  // the app's account.
  app_->state().borrow_mut()->account = account("u2", "old-2");
  const TokenRefresher refresher = make_token_refresher(
      app_->services()->accounts, world_.ui.waker(),
      [](const MinecraftSession& held) -> AuthResult<MinecraftSession> { return account(held.uuid, "renewed"); });
  ASSERT_TRUE(refresh_on_a_thread(refresher, account("u1", "old-1")));
  // Without this run the checks below would pass even if a wrong change were still waiting in the
  // queue.
  world_.ui.run_posted_tasks();
  EXPECT_EQ(app_->account()->uuid, "u2");
  EXPECT_EQ(app_->account()->minecraft_access_token, "old-2");
}

TEST_F(Refresher, AFailureIsOneLineAndNoAnswer) {
  const TokenRefresher refresher =
      make_token_refresher(app_->services()->accounts, world_.ui.waker(),
                           [](const MinecraftSession&) -> AuthResult<MinecraftSession> {
                             AuthError error;
                             error.message = "Refresh token rejected: invalid_grant";
                             // Returned as the result's error alternative, not thrown; its message
                             // ends up in the log line checked below.
                             return error;
                           });
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  const auto answer = refresh_on_a_thread(refresher, account("u1", "old-1"));
  dori_core::flush_log();  // the console copies are written
  // Both streams are joined, so the test doesn't depend on which of them the console copy goes to.
  const std::string said = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(answer);
  EXPECT_NE(said.find("[INFO] Dori social: token refresh failed: Refresh token rejected: invalid_grant"),
            std::string::npos)
      << said;
  // A failed renewal leaves the stored token as it was.
  EXPECT_EQ(store().accounts[0].minecraft_access_token, "old-1");
}

TEST(InstanceNotifiers, RequestsReachTheUiThreadOnceInstalled) {
  StartWorld world;
  app::StartRecord record;
  record.env = world.env();
  // Made from the record's own env, before the record is moved into the setup.
  record.net = make_service_context(record.env, std::make_shared<UiHooks>(world.ui.waker()), {});
  // The trailing tab must be gone by the time the request is logged: the line expected below says
  // "Mine" followed directly by a colon.
  record.launch = "Mine\t";
  const AppPtr app = app::setup(world.ui, std::move(record), false);
  (void)shell::build(app, world.ui, std::nullopt);
  const std::size_t window = app->shell_handles().window;
  // Held to the end of the test, so the second acquire below finds the data folder taken.
  const auto lock = dori_system::single_instance::acquire(world.home.data_dir(), "");
  ASSERT_TRUE(lock.lock);

  dori_net::auth::session::MinecraftSession player;
  player.uuid = "0123456789abcdef0123456789abcdef";
  player.username = "Steve";
  // Set before the notifiers are installed, so the pending request is handled with an account
  // present.
  app->state().borrow_mut()->account = player;
  ::testing::internal::CaptureStdout();
  install_instance_notifiers(app, world.ui);
  // Kept and checked after the capture has ended, so that a failure message isn't swallowed by the
  // captured output.
  const bool read = world.settle();
  dori_core::flush_log();  // the console copies are written
  const std::string said = ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(read) << "the profiles are read on a worker";
  EXPECT_NE(said.find("[INFO] --launch Mine: no profile with that id or name"), std::string::npos)
      << "this start's own request, once the profiles are read: " << said;
  // An empty answer shows that the installed notifiers have already consumed the request.
  EXPECT_FALSE(take_pending_launch()) << "taken";

  // Plays the part of a second start: with the lock held above, it hands its request to the
  // running instance instead of getting the lock.
  EXPECT_TRUE(dori_system::single_instance::acquire(world.home.data_dir(), "").delivered);
  // The request doesn't reach the window within the call above, so frames are pulsed until a Show
  // turns up among the window's requests, wherever it stands in the list.
  EXPECT_TRUE(world.pulse_until([&] {
    const auto& requests = world.ui.windows()[window].requests;
    return std::any_of(requests.begin(), requests.end(), [](const dori_ui::ui::WindowRequest& r) {
      return std::holds_alternative<dori_ui::ui::request::Show>(r);
    });
  })) << "shown and brought to the front";
}

}  // namespace
}  // namespace dori_launcher::app
