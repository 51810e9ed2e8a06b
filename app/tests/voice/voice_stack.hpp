#pragma once
// One launcher's voice stack against the loopback service and voice relay:
// a social client signed in with its own token and in a party, the shared
// voice state over a device layer, and the control loop on a thread.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "dori/core/json.hpp"
#include "dori/launcher/voice/audio.hpp"
#include "dori/launcher/voice/voice.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/core/hooks.hpp"
#include "dori/net/social/social.hpp"
#include "dori/net/social/store.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/wait.hpp"
#include "dori/thread.hpp"

namespace dori_launcher::voice::testing {

class VoiceStack {
 public:
  VoiceStack(const std::filesystem::path& data_dir, std::string token, std::shared_ptr<AudioBackend> audio) {
    core_->env.data_dir = data_dir;
    core_->hooks = std::make_shared<DropHooks>();
    core_->token->set(std::move(token));
    auto store = std::make_shared<dori_net::social::store::StoreState>(core_, dori_net::http::Agent());
    social = dori_net::social::Social::create(core_, store, dori_net::http::Agent());
    set_party(2);
    voice = std::make_shared<VoiceShared>();
    voice->settings_path = data_dir / "config" / "launcher-voice.json";
    voice->social = social;
    voice->audio = std::move(audio);
    voice->receive_timeout = std::chrono::milliseconds(20);
  }
  ~VoiceStack() { stop(); }
  VoiceStack(const VoiceStack&) = delete;
  VoiceStack& operator=(const VoiceStack&) = delete;

  // Runs the control loop; with a clock, the loop's sleeps move it.
  void start(dori::testsupport::FakeClock* clock = nullptr) {
    loop_ = std::thread([this, clock] {
      dori::thread::set_current_name("dori-voice");
      if (clock != nullptr) clock->drive_from_this_thread();
      run(voice);
    });
  }
  // Waits for the loop to return (something else sets `stop`).
  void wait_loop() {
    if (loop_.joinable()) loop_.join();
  }
  // Sets `stop` and waits for the loop to return.
  void end_loop() {
    voice->stop = true;
    wait_loop();
  }
  // Ends the loop and the session and waits until every voice thread let
  // go of the shared state.
  void stop() {
    end_loop();
    leave(voice, false);
    EXPECT_TRUE(dori::testsupport::eventually([this] { return voice.use_count() == 1; }))
        << "a voice thread still runs";
  }

  void set_party(int members) {
    dori_core::Json list = dori_core::Json::array();
    for (int i = 0; i < members; ++i) list.push_back({{"uuid", "member-" + std::to_string(i)}});
    social->lock_state()->party = dori_core::Json{{"id", "party-1"}, {"members", list}};
  }
  void sign_out() { core_->token->set(std::nullopt); }
  void set_config(const std::function<void(VoiceConfig&)>& change) {
    const std::lock_guard lock(voice->config_mutex);
    change(voice->config);
  }
  std::string status() { return status_text(*voice); }
  bool status_is(const std::string& text, std::chrono::milliseconds limit = dori::testsupport::kGenerousWait) {
    return dori::testsupport::eventually([&] { return status() == text; }, limit);
  }
  bool connected() {
    const std::lock_guard lock(voice->connection_mutex);
    return voice->connection != nullptr;
  }

  std::shared_ptr<dori_net::social::Social> social;
  std::shared_ptr<VoiceShared> voice;

 private:
  class DropHooks final : public dori_net::core::Hooks {
   public:
    void run_later(std::function<void()>) override {}
  };

  std::shared_ptr<dori_net::core::SharedCore> core_ = std::make_shared<dori_net::core::SharedCore>();
  std::thread loop_;
};

}  // namespace dori_launcher::voice::testing
