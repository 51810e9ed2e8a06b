/*
 * Checks the network backend that the rest of the program reaches through a process-wide slot,
 * from the default object to an installed one. The backend combines three shared objects: a core
 * with the data directory and session token, the store's wallet state and the skin heads. Tests
 * change those objects directly and read the effect through the backend, while purchases travel to
 * a local fixture server whose address comes from a config file in a temporary directory.
 */
#include <gtest/gtest.h>

#include "dori/core/network/backend.hpp"
#include "dori/net/core/net_backend.hpp"
#include "dori/net/social/skin_heads.hpp"
#include "dori/net/social/store.hpp"
#include "dori/system/game/instant_play.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace {

using dori::testsupport::FixtureServer;
using dori::testsupport::Reply;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;
using dori_net::core::NetBackend;

// Only the data directory is set here; a test that needs a session sets the token itself.
std::shared_ptr<dori_net::core::SharedCore> make_core(const std::filesystem::path& data_dir) {
  auto core = std::make_shared<dori_net::core::SharedCore>();
  core->env.data_dir = data_dir;
  return core;
}

class BackendTest : public ::testing::Test {
 protected:
  // The members are initialised before this body runs, so the server's address and the directory
  // already exist. The address is written with a trailing slash, yet the recorded request paths
  // have no doubled slash.
  BackendTest() {
    write_file(dir_ / "config/network.json", R"({"serverUrl": ")" + server_.base_url() + "/\"}");
  }
  // The installed backend outlives a test unless it is removed, and the next test would then not
  // start from the default object.
  ~BackendTest() override { dori_core::network::install(nullptr); }

  // Declaration order matters: the core needs the directory's path, the store and heads need the
  // core, and the backend needs all three.
  FixtureServer server_;
  TempDir dir_;
  std::shared_ptr<dori_net::core::SharedCore> core_ = make_core(dir_.path());
  std::shared_ptr<dori_net::social::store::StoreState> store_ =
      std::make_shared<dori_net::social::store::StoreState>(core_, dori_net::http::Agent());
  std::shared_ptr<dori_net::social::skin_heads::Heads> heads_ =
      std::make_shared<dori_net::social::skin_heads::Heads>(core_, dori_net::http::Agent());
  std::shared_ptr<NetBackend> backend_ = std::make_shared<NetBackend>(core_, store_, heads_);
};

TEST_F(BackendTest, DefaultObjectUntilInstalledThenTheInstalledOne) {
  auto none = dori_core::network::backend();
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->session_token());
  EXPECT_FALSE(none->wallet_known());
  EXPECT_TRUE(none->owned_ids().empty());
  // The result is an optional error text, so a true value means the purchase failed.
  EXPECT_TRUE(none->buy("cape:1"));  // no service: a failure, never a success

  core_->token->set("service-token");
  dori_core::network::install(backend_);
  EXPECT_EQ(dori_core::network::backend(), backend_);
  EXPECT_EQ(dori_core::network::backend()->session_token(), "service-token");
  // A backend without a core must still answer: its session token is empty although the first
  // backend's core holds one.
  auto replacement = std::make_shared<NetBackend>(nullptr, store_, heads_);
  dori_core::network::install(replacement);
  EXPECT_EQ(dori_core::network::backend(), replacement);
  EXPECT_FALSE(replacement->session_token());
}

TEST_F(BackendTest, WalletReadsBeforeAndAfterTheFirstAnswer) {
  // Until a wallet has arrived the balance is absent, not zero, so callers can tell "unknown" from
  // "no coins".
  EXPECT_FALSE(backend_->coin_balance());
  EXPECT_FALSE(backend_->wallet_known());
  EXPECT_TRUE(backend_->owned_ids().empty());
  EXPECT_FALSE(backend_->is_owned("cape:1"));
  EXPECT_FALSE(backend_->is_owner());

  ASSERT_TRUE(dori_net::social::store::apply_wallet(
      *store_, dori_core::Json::parse(R"({"balance": 250, "owned": ["wings:2", "cape:1"], "owner": true})")));
  EXPECT_EQ(backend_->coin_balance(), 250u);
  EXPECT_TRUE(backend_->wallet_known());
  EXPECT_TRUE(backend_->is_owned("cape:1"));
  EXPECT_FALSE(backend_->is_owned("cape:9"));
  // The ids come back sorted, although the wallet listed wings:2 before cape:1.
  EXPECT_EQ(backend_->owned_ids(), (std::vector<std::string>{"cape:1", "wings:2"}));
  EXPECT_TRUE(backend_->is_owner());
}

TEST_F(BackendTest, BuyGoesToTheRequestOfTheItemKind) {
  core_->token->set("service-token");
  // The open welcome gift decides the route: the bundle still goes to the normal purchase, while
  // the cape is claimed as the gift. The first reply repeats the flag, so the gift is still open
  // for the second call.
  ASSERT_TRUE(dori_net::social::store::apply_wallet(
      *store_, dori_core::Json::parse(R"({"balance": 0, "owned": [], "welcomeGift": true})")));
  server_.route("POST", "/v1/store/buy", Reply::json(R"({"balance": 10, "owned": ["bundle:starter"], "welcomeGift": true})"));
  server_.route("POST", "/v1/store/welcome-gift", Reply::json(R"({"error": "Already claimed"})", 409));

  EXPECT_EQ(backend_->buy("bundle:starter"), std::nullopt);
  // For a refused request the service's own error text is handed back, here from a 409 reply.
  EXPECT_EQ(backend_->buy("cape:1"), "Already claimed");

  auto sent = server_.requests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].path, "/v1/store/buy");
  EXPECT_EQ(sent[0].body, R"({"itemId":"bundle:starter"})");
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer service-token");
  EXPECT_EQ(sent[1].path, "/v1/store/welcome-gift");
  EXPECT_EQ(sent[1].body, R"({"itemId":"cape:1"})");

  // The service turned off: no request, a failure.
  write_file(dir_ / "config/network.json", R"({"serverUrl": "  "})");
  EXPECT_TRUE(backend_->buy("bundle:starter"));
  // The count is still two, so the changed config took effect on the existing backend without
  // rebuilding it.
  EXPECT_EQ(server_.requests().size(), 2u);
}

TEST_F(BackendTest, ReleaseWaitingGameWithoutInstantPlayDoesNothing) {
  // The instance is process-wide, so its absence is asserted first; otherwise the check after the
  // call would prove nothing.
  ASSERT_FALSE(dori_system::game::InstantPlay::has_instance());
  backend_->release_waiting_game("profile-1");
  EXPECT_FALSE(dori_system::game::InstantPlay::has_instance());
}

TEST_F(BackendTest, SkinChangedRebuildsTheHead) {
  // The id is normalised before it is used as a key: dashes are dropped and letters lowered, so
  // this mixed form is found under its 32 lowercase digits.
  backend_->skin_changed("0123456789AB-cdef-0123456789abcdef", "png bytes");
  auto head = heads_->find("0123456789abcdef0123456789abcdef");
  // An entry can exist without a value, so both are tested before the bytes are read.
  ASSERT_TRUE(head && head->value());
  EXPECT_EQ(*head->value(), "png bytes");
}

}  // namespace
