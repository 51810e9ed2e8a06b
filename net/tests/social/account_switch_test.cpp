// The social client following the launcher's signed-in account.

#include "dori/net/social/account_switch.hpp"

#include "dori/clock.hpp"
#include "social_fixture.hpp"

namespace dori_net::social::testing {
namespace {

using auth::session::MinecraftSession;

// Both sessions a test builds share the name "Alex", so accounts differ by uuid alone and a
// session of the same account by its token. The expiry lies 3'600'000 ms, one hour, ahead of the
// clock's present time.
MinecraftSession account(const std::string& uuid, const std::string& token) {
  MinecraftSession session;
  session.uuid = uuid;
  session.username = "Alex";
  session.minecraft_access_token = token;
  session.access_token_expires_at_epoch_millis = dori::clock::now_millis() + 3'600'000;
  return session;
}

// Starts every test from a client that looks served without contacting the service, by writing the
// state directly under the client's lock.
class AccountSwitchTest : public SocialTest {
 protected:
  // Alex is served: one friend, a party, a wallet and a running connection.
  AccountSwitchTest() {
    social();
    auto guard = social().lock_state();
    guard->game_session = account(ServiceWorld::kPlayer, "old");
    State state;
    state.friends.push_back(Friend{"friend-1", "Steve", true, {}, 0, 0});
    guard->state = std::move(state);
    guard->party = dori_core::Json::parse(R"({"id":"p1"})");
    guard->connected = true;
    guard->status = "Online";
    // The wallet is filled before the store listener is added, so this change is not counted and
    // `store_changes_` starts at 0.
    store().change_fields([](store::StoreState::Fields& f) {
      f.balance = 120;
      f.wallet_loaded = true;
    });
    social().add_event_listener(1, [this](const Event& event) { events_.push_back(event.type); });
    store().add_listener([this] { ++store_changes_; });
  }
  ~AccountSwitchTest() override {
    social().stop_presence();
    // A presence loop started here holds the client until it has ended, and
    // so does each event it queued on its way out.
    EXPECT_TRUE(eventually([&] {
      // Dropped on each try and not once, since a loop that is still ending can queue another
      // event after the first drop. A count of 1 leaves only the fixture's own pointer.
      hooks_->drop_all();
      return social_.use_count() == 1;
    }));
  }

  // Gives 0 both for an empty friend list and for no state at all.
  std::size_t friends() {
    auto state = social().snapshot();
    return state ? state->friends.size() : 0;
  }
  std::vector<std::string> events_;
  int store_changes_ = 0;
};

// A session with the same uuid replaces the token and touches nothing else: the party stays, the
// generation stands still and the store's listener is not called.
TEST_F(AccountSwitchTest, SameAccountOnlyTakesTheFresherSession) {
  const auto generation = social().lock_state()->generation;
  switch_account(social_, account(ServiceWorld::kPlayer, "fresh"));
  EXPECT_EQ(friends(), 1u);
  EXPECT_EQ(store::balance(store()), 120);
  auto guard = social().lock_state();
  EXPECT_EQ(guard->game_session->minecraft_access_token, "fresh");
  EXPECT_TRUE(guard->party);
  EXPECT_TRUE(guard->connected);
  EXPECT_EQ(guard->generation, generation);
  EXPECT_EQ(store_changes_, 0);
}

// A different uuid clears the friends, the party and the wallet. With no wallet loaded the balance
// reads -1, and the store announces the whole clearing as one change.
TEST_F(AccountSwitchTest, AnotherAccountForgetsThePreviousPlayer) {
  const auto generation = social().lock_state()->generation;
  switch_account(social_, account("fedcba9876543210fedcba9876543210", "other"));
  EXPECT_EQ(friends(), 0u);
  EXPECT_EQ(store::balance(store()), -1);
  EXPECT_FALSE(store::wallet_loaded(store()));
  EXPECT_EQ(store_changes_, 1);
  auto guard = social().lock_state();
  EXPECT_EQ(guard->game_session->uuid, "fedcba9876543210fedcba9876543210");
  EXPECT_FALSE(guard->party);
  // The running connection carries on with the new session.
  EXPECT_TRUE(guard->connected);
  // Only the player changed, not the connection, so the generation stays. Signing out moves it on
  // by one.
  EXPECT_EQ(guard->generation, generation);
}

TEST_F(AccountSwitchTest, SignOutStopsTheConnectionAndSaysSo) {
  const auto generation = social().lock_state()->generation;
  switch_account(social_, std::nullopt);
  EXPECT_EQ(social().status_text(), "Not signed in");
  EXPECT_EQ(friends(), 0u);
  // The "state" event waits in the hooks' queue, so `events_` is filled only once that queue is
  // run.
  hooks_->run_all();
  EXPECT_EQ(events_, std::vector<std::string>{"state"});
  auto guard = social().lock_state();
  EXPECT_FALSE(guard->game_session);
  EXPECT_FALSE(guard->connected);
  EXPECT_EQ(guard->generation, generation + 1);
}

// With `hold` set, even a sign-out changes no more than the session: friends, connection and
// status stay as they were.
TEST_F(AccountSwitchTest, HeldClientOnlyStoresTheSession) {
  social().lock_state()->hold = true;
  switch_account(social_, std::nullopt);
  EXPECT_EQ(friends(), 1u);
  auto guard = social().lock_state();
  EXPECT_FALSE(guard->game_session);
  EXPECT_TRUE(guard->connected);
  EXPECT_EQ(guard->status, "Online");
}

TEST_F(AccountSwitchTest, SignInWhileOfflineStartsThePresenceLoop) {
  // Signing out first takes the client offline, so the next switch has to start a connection and
  // cannot carry on with a running one.
  switch_account(social_, std::nullopt);
  switch_account(social_, account("fedcba9876543210fedcba9876543210", "other"));
  EXPECT_TRUE(social().lock_state()->connected);
  // The loop signs the new player in to the service.
  EXPECT_TRUE(eventually([&] { return !sent("/v1/session/challenge").empty(); }));
  EXPECT_NE(sent("/v1/session/challenge").at(0).body.find("fedcba9876543210fedcba9876543210"), std::string::npos);
}

}  // namespace
}  // namespace dori_net::social::testing
