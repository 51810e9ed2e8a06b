/*
 * Drives the shared handle against a local fixture server, checking how long it keeps its parts
 * alive and what it sends. The base fixture assembles a context over a temporary home and chooses
 * the server by writing config/network.json, which tests rewrite between calls to move or switch
 * off the service. The derived fixture adds a token and a handle held through the
 * dori_system::Service interface. Notices about an ended game run on threads of their own that
 * hold the social client, so its use count tells when they are finished.
 */
#include "dori/net/auth/shared_handle.hpp"

#include <gtest/gtest.h>

#include <future>

#include "dori/core/gson.hpp"
#include "dori/net/catalogue/lookup.hpp"
#include "dori/net/core/hooks.hpp"
#include "dori/net/social/social.hpp"
#include "dori/net/social/skin_heads.hpp"
#include "dori/net/social/store.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/wait.hpp"

namespace {

using namespace dori::testsupport;
namespace core = dori_net::core;

class NoHooks : public core::Hooks {
 public:
  // Drops the work it is given, so nothing deferred through the hooks runs during these tests.
  void run_later(std::function<void()>) override {}
};

class SharedHandleTest : public ::testing::Test {
 protected:
  SharedHandleTest() {
    // The data folder and hooks are filled in before the parts below are built, because those
    // receive this core as they are created.
    auto shared = std::make_shared<core::SharedCore>();
    shared->env.data_dir = dir_.path();
    shared->hooks = std::make_shared<NoHooks>();
    context_.core = shared;
    context_.social = dori_net::social::Social::create(shared, nullptr, dori_net::http::Agent());
    context_.store = std::make_shared<dori_net::social::store::StoreState>(shared, dori_net::http::Agent());
    context_.heads = std::make_shared<dori_net::social::skin_heads::Heads>(shared, dori_net::http::Agent());
    context_.catalogue = std::make_shared<dori_net::modrinth::Client>();
  }

  // The address goes into the JSON unescaped, so it must hold no quotes or backslashes. An address
  // of blanks turns the service off.
  void serve_at(const std::string& address) {
    write_file(dir_ / "config/network.json", R"({"serverUrl": ")" + address + "\"}");
  }
  // Holders of the social client besides the notices under way: each notice
  // thread holds it until it is done.
  long holders() const { return context_.social.use_count(); }
  // Waits until no notice thread is left (none holds the social client):
  // whatever they send has been sent by then.
  bool notices_done(long idle) const {
    // Take idle before the notice starts. The test is "at most" because another holder may have
    // been dropped since, which brings the count below that mark.
    return eventually([&] { return holders() <= idle; });
  }

  TempDir dir_;
  FixtureServer server_;
  core::ServiceContext context_;
};

TEST_F(SharedHandleTest, HoldsThePartsUntilTheLastHandleGoes) {
  // Weak pointers watch the parts without owning them; shared ones would keep the parts alive and
  // spoil the final check.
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
  // Made from the first handle's context, so it has to share the same parts. Once the fixture's
  // own context is cleared, the two handles are what keeps them alive.
  auto second = dori_net::auth::make_shared_handle(handle->context());
  context_ = {};
  EXPECT_TRUE(all_alive());
  handle.reset();
  EXPECT_TRUE(all_alive());
  second.reset();
  EXPECT_TRUE(shared.expired() && social.expired() && store.expired() && heads.expired() && catalogue.expired());
}

TEST_F(SharedHandleTest, GameEndedTellsTheServiceOnAThreadOfItsOwn) {
  // The answer waits until the test lets it go.
  std::promise<void> answer;
  std::shared_future<void> answer_now = answer.get_future().share();
  // The reply is held back to show that game_ended returns without it. The wait has a limit, so a
  // test that stops early cannot block the server's thread for good.
  server_.route("POST", "/v1/session/end-game", [answer_now](const RecordedRequest&) {
    answer_now.wait_for(kGenerousWait);
    return Reply::json("{}");
  });
  const long idle = holders();
  auto handle = dori_net::auth::make_shared_handle(context_);
  std::shared_ptr<dori_system::Service> service = handle;

  serve_at(server_.base_url());
  service->game_ended();  // signed out: nothing to tell
  context_.core->token->set("service-token");
  serve_at("  ");
  service->game_ended();  // the service is turned off

  serve_at(server_.base_url());
  service->game_ended();
  handle.reset();
  service.reset();  // the notice does not need the handle
  // The notice thread still waits for its answer and so still holds the social client. Had
  // game_ended waited for the reply, that thread would be gone and the count back at idle.
  EXPECT_GT(holders(), idle) << "the call waited for the answer";
  answer.set_value();

  ASSERT_TRUE(notices_done(idle));
  const auto sent = server_.requests();
  // One request for three calls: the signed-out one and the one with a blank address sent nothing.
  ASSERT_EQ(sent.size(), 1u);
  dori_core::Json body;
  ASSERT_TRUE(dori_core::gson::parse_strict(sent[0].body, body));
  EXPECT_EQ(body, dori_core::Json({{"sessionToken", "service-token"}}));
  // The token travels in the body as sessionToken, not in a header.
  EXPECT_EQ(sent[0].header("Authorization"), "");
}

}  // namespace

namespace {

class SystemServiceTest : public SharedHandleTest {
 protected:
  SystemServiceTest() {
    serve_at(server_.base_url());
    context_.core->token->set("tok");
    handle_ = dori_net::auth::make_shared_handle(context_);
  }
  std::shared_ptr<dori_system::Service> handle_;
};

TEST_F(SystemServiceTest, AddressBuildsAndReports) {
  EXPECT_EQ(handle_->server_url(), server_.base_url());
  server_.route("GET", "/v1/tester/builds", Reply::json(R"({"other":1})"));
  // A reply without a "builds" key counts as an empty list, not as an error.
  auto none = handle_->tester_builds();
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  server_.route("GET", "/v1/tester/builds", Reply::json(R"({"builds":[{"v":"1"},{"v":"2"}]})"));
  auto builds = handle_->tester_builds();
  ASSERT_TRUE(builds);
  ASSERT_EQ(builds->size(), 2u);
  EXPECT_EQ((*builds)[1]["v"], "2");

  server_.route("POST", "/v1/reports", Reply::json(R"({"id":"r-7"})"));
  EXPECT_EQ(handle_->reports(dori_core::Json{{"kind", "update"}}).value(), "r-7");
  server_.route("POST", "/v1/reports", Reply::json(R"({"error":"Too many reports"})", 429));
  // On an HTTP error the text in the body's "error" field becomes the message, while the kind
  // still tells that a status caused it.
  auto refused = handle_->reports(dori_core::Json::object());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "Too many reports");
  EXPECT_EQ(refused.error().kind, dori::ErrorKind::HttpStatus);

  serve_at("  ");
  EXPECT_FALSE(handle_->server_url());
  const long idle = holders();
  handle_->game_ended();
  // Waits before counting; a request still on its way would otherwise be missed and the check
  // would pass too early.
  ASSERT_TRUE(notices_done(idle));
  EXPECT_EQ(server_.count("POST", "/v1/session/end-game"), 0u);
}

TEST_F(SystemServiceTest, TesterFileStreamsWithProgressAndLeavesNoPartOnFailure) {
  // Twice the size of 100,000 announced in the first call, so the progress has to be capped: the
  // last report is 1.0, not 2.0.
  const std::string body(200'000, 'x');
  server_.route("GET", "/v1/tester/file", Reply::text(body));
  // The folder updates/new does not exist yet, so the download has to create it.
  const auto destination = dir_ / "updates/new/launcher.zip";
  std::vector<double> seen;
  ASSERT_TRUE(handle_->tester_file("2.0 beta", "a&b.zip", 100'000, destination, [&](double f) { seen.push_back(f); }));
  EXPECT_EQ(read_file(destination), body);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "updates/new/launcher.zip.part"));
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), 1.0);
  // Form encoding: the space becomes a plus sign and the ampersand in the name %26, or the name
  // would be split into two parameters.
  EXPECT_EQ(server_.requests().back().query, "version=2.0+beta&name=a%26b.zip");
  EXPECT_EQ(server_.requests().back().header("Authorization"), "Bearer tok");

  seen.clear();
  ASSERT_TRUE(handle_->tester_file("2", "f", 0, destination, [&](double f) { seen.push_back(f); }));
  EXPECT_TRUE(seen.empty());  // the size is unknown

  server_.route("GET", "/v1/tester/file", Reply::text("missing", 404));
  // Passes an empty progress callback, which is allowed. The message is built from the status, not
  // from the reply text "missing".
  auto missing = handle_->tester_file("2", "f", 0, dir_ / "other.zip", {});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "Download failed (404)");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "other.zip.part"));
}

}  // namespace
