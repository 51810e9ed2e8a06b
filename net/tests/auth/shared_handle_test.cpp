#include "dori/net/auth/shared_handle.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "dori/core/gson.hpp"
#include "dori/net/catalogue/lookup.hpp"
#include "dori/net/core/hooks.hpp"
#include "dori/net/social/social.hpp"
#include "dori/net/social/skin_heads.hpp"
#include "dori/net/social/store.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace {

using namespace std::chrono_literals;
using namespace dori::testsupport;
namespace core = dori_net::core;

class NoHooks : public core::Hooks {
 public:
  void run_later(std::function<void()>) override {}
};

class SharedHandleTest : public ::testing::Test {
 protected:
  SharedHandleTest() {
    auto shared = std::make_shared<core::SharedCore>();
    shared->env.data_dir = dir_.path();
    shared->hooks = std::make_shared<NoHooks>();
    context_.core = shared;
    context_.social = dori_net::social::Social::create(shared, nullptr, dori_net::http::Agent());
    context_.store = std::make_shared<dori_net::social::store::StoreState>(shared, dori_net::http::Agent());
    context_.heads = std::make_shared<dori_net::social::skin_heads::Heads>(shared, dori_net::http::Agent());
    context_.catalogue = std::make_shared<dori_net::modrinth::Client>();
    Reply slow = Reply::json("{}");
    slow.delay = 1s;
    server_.route("POST", "/v1/session/end-game", slow);
  }

  void serve_at(const std::string& address) {
    write_file(dir_ / "config/network.json", R"({"serverUrl": ")" + address + "\"}");
  }
  // Waits for the notices that a detached thread sends.
  std::size_t notices_after(std::chrono::milliseconds at_most) {
    const auto until = std::chrono::steady_clock::now() + at_most;
    while (server_.requests().empty() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(10ms);
    return server_.count("POST", "/v1/session/end-game");
  }

  TempDir dir_;
  FixtureServer server_;
  core::ServiceContext context_;
};

TEST_F(SharedHandleTest, HoldsThePartsUntilTheLastHandleGoes) {
  std::weak_ptr<const core::SharedCore> shared = context_.core;
  std::weak_ptr<dori_net::social::Social> social = context_.social;
  std::weak_ptr<dori_net::social::store::StoreState> store = context_.store;
  std::weak_ptr<dori_net::social::skin_heads::Heads> heads = context_.heads;
  std::weak_ptr<const dori_net::modrinth::Lookup> catalogue = context_.catalogue;
  auto all_alive = [&] {
    return !shared.expired() && !social.expired() && !store.expired() && !heads.expired() && !catalogue.expired();
  };

  auto handle = dori_net::auth::make_shared_handle(context_);
  EXPECT_EQ(handle->context().store, context_.store);
  auto second = dori_net::auth::make_shared_handle(handle->context());
  context_ = {};
  EXPECT_TRUE(all_alive());
  handle.reset();
  EXPECT_TRUE(all_alive());
  second.reset();
  EXPECT_TRUE(shared.expired() && social.expired() && store.expired() && heads.expired() && catalogue.expired());
}

TEST_F(SharedHandleTest, GameEndedTellsTheServiceOnAThreadOfItsOwn) {
  auto handle = dori_net::auth::make_shared_handle(context_);
  std::shared_ptr<dori_system::Service> service = handle;

  serve_at(server_.base_url());
  service->game_ended();  // signed out: nothing to tell
  context_.core->token->set("service-token");
  serve_at("  ");
  service->game_ended();  // the service is turned off

  serve_at(server_.base_url());
  const auto started = std::chrono::steady_clock::now();
  service->game_ended();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 500ms);  // the answer takes a second
  handle.reset();
  service.reset();  // the notice does not need the handle

  ASSERT_EQ(notices_after(5s), 1u);
  std::this_thread::sleep_for(50ms);
  const auto sent = server_.requests();
  ASSERT_EQ(sent.size(), 1u);
  dori_core::Json body;
  ASSERT_TRUE(dori_core::gson::parse_strict(sent[0].body, body));
  EXPECT_EQ(body, dori_core::Json({{"sessionToken", "service-token"}}));
  EXPECT_EQ(sent[0].header("Authorization"), "");
}

}  // namespace
