#pragma once
// A social client pointed at the loopback service world, with a UI-thread
// queue the test runs by hand.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "dori/core/endpoints.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/core/hooks.hpp"
#include "dori/net/social/social.hpp"
#include "dori/net/social/store.hpp"
#include "dori/testsupport/service_world.hpp"
#include "dori/testsupport/wait.hpp"

namespace dori_net::social::testing {

using dori::testsupport::RecordedRequest;
using dori::testsupport::Reply;
using dori::testsupport::ServiceWorld;

// The UI thread's queue: tasks wait until the test runs them.
class QueueHooks : public core::Hooks {
 public:
  void run_later(std::function<void()> task) override {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  std::size_t run_all() {
    std::vector<std::function<void()>> tasks;
    {
      std::lock_guard lock(mutex_);
      tasks.swap(tasks_);
    }
    for (auto& task : tasks) task();
    return tasks.size();
  }
  // Drops what never ran, as the UI does once it is gone.
  void drop_all() {
    std::lock_guard lock(mutex_);
    tasks_.clear();
  }

 private:
  std::mutex mutex_;
  std::vector<std::function<void()>> tasks_;
};

class SocialTest : public ::testing::Test {
 protected:
  SocialTest() : saved_endpoints_(dori_core::endpoints::current()) {
    auto endpoints = saved_endpoints_;
    endpoints.session_server = world_.base_url();
    dori_core::endpoints::install(endpoints);
    core_->env.data_dir = world_.data_dir();
    core_->hooks = hooks_;
  }
  // A detached check the test started may outlive it: it finds the service
  // on a refusing loopback port, never the public one.
  ~SocialTest() override {
    hooks_->drop_all();
    auto after = saved_endpoints_;
    after.service_api = "http://127.0.0.1:1";
    dori_core::endpoints::install(after);
  }

  dori::testsupport::FixtureServer& server() { return world_.server(); }
  // The world serves the catalogue's files too.
  void use_world_as_file_host() {
    auto endpoints = dori_core::endpoints::current();
    endpoints.modrinth_cdn = world_.base_url();
    dori_core::endpoints::install(endpoints);
  }
  // The social object, made on first use so tests can set the context first.
  Social& social() {
    if (!social_) {
      store_ = std::make_shared<store::StoreState>(core_, dori_net::http::Agent());
      social_ = Social::create(core_, store_, dori_net::http::Agent());
    }
    return *social_;
  }
  store::StoreState& store() {
    social();
    return *store_;
  }
  void sign_in_token(const std::string& token = ServiceWorld::kToken) { core_->token->set(token); }
  // A request whose reply is capped: the reply's route, its cap and the
  // call, which tells whether it succeeded.
  struct CappedReply {
    const char* name;
    const char* method;
    const char* path;
    std::uint64_t limit;
    std::function<bool()> call;
  };
  // Each call takes a JSON object as long as its cap and fails on one a
  // byte longer; `before_longer` runs in between.
  void expect_capped(std::span<const CappedReply> cases, const std::function<void()>& before_longer = [] {}) {
    for (const CappedReply& c : cases) {
      SCOPED_TRACE(c.name);
      server().route(c.method, c.path, Reply::json(padded_object(c.limit)));
      EXPECT_TRUE(c.call()) << "as long as its cap";
      before_longer();
      server().route(c.method, c.path, Reply::json(padded_object(c.limit + 1)));
      EXPECT_FALSE(c.call()) << "a byte longer";
    }
  }
  // A JSON object of exactly `bytes` bytes whose "id" is "x".
  static std::string padded_object(std::size_t bytes) {
    const std::string head = R"({"id":"x","pad":")";
    return head + std::string(bytes - head.size() - 2, 'p') + "\"}";
  }
  // The requests to `path`, in order.
  std::vector<RecordedRequest> sent(const std::string& path) {
    std::vector<RecordedRequest> out;
    for (auto& request : world_.server().requests())
      if (request.path == path) out.push_back(std::move(request));
    return out;
  }
  // Waits (in real time) for a condition another thread makes true.
  static bool eventually(const std::function<bool()>& condition,
                         std::chrono::milliseconds at_most = dori::testsupport::kGenerousWait) {
    return dori::testsupport::eventually(condition, at_most);
  }

  dori_core::endpoints::Endpoints saved_endpoints_;
  ServiceWorld world_;
  std::shared_ptr<QueueHooks> hooks_ = std::make_shared<QueueHooks>();
  std::shared_ptr<core::SharedCore> core_ = std::make_shared<core::SharedCore>();
  std::shared_ptr<store::StoreState> store_;
  std::shared_ptr<Social> social_;
};

}  // namespace dori_net::social::testing
