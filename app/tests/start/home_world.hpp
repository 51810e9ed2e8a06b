#pragma once
// A full Home: the shell built at 1240 x 790 over a data folder with 50
// profiles and 50 saved servers, signed in (the player's skin cached), with
// online friends, a party with a full chat and a news feed held by the social
// client and the App.
// Shared by the Home benchmark and the rebuild checks.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/instance/instance.hpp"
#include "dori/core/settings/servers.hpp"
#include "dori/launcher/app/play_target.hpp"
#include "dori/launcher/screens/cosmetics/figure_maker.hpp"
#include "dori/launcher/screens/home/page.hpp"
#include "dori/net/social/social.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/image.hpp"
#include "start/start_fixture.hpp"

namespace dori_launcher::testing {

// The 3-D maker, but for the player's own figure, a plain node with the
// figure's state: Home without the 3-D figure's picture.
class PlainPlayerMaker final : public screens::figure::FigureMaker {
 public:
  using Look = screens::figure::Look;
  std::optional<dori_ui::node::NodeId> idle_viewer(dori_ui::ui::Ui& ui, const Look& look) override {
    return plain_figure(ui, look);
  }
  std::optional<dori_ui::node::NodeId> dressed_viewer(dori_ui::ui::Ui& ui, const Look& look) override {
    return viewers_->dressed_viewer(ui, look);
  }
  std::optional<dori_ui::node::NodeId> member_viewer(dori_ui::ui::Ui& ui, std::string_view member_id,
                                                     std::string_view name, const std::optional<Look>& look) override {
    return viewers_->member_viewer(ui, member_id, name, look);
  }
  void dress_member(dori_ui::ui::Ui& ui, dori_ui::node::NodeId figure, const Look& look) override {
    viewers_->dress_member(ui, figure, look);
  }
  void attach_aura(dori_ui::ui::Ui& ui, dori_ui::node::NodeId figure, std::string_view aura) override {
    viewers_->attach_aura(ui, figure, aura);
  }

 private:
  std::unique_ptr<screens::figure::FigureMaker> viewers_ = screens::figure::viewer_maker();
};

// The plain player's figure while it lives.
struct PlainPlayer {
  PlainPlayer() { screens::figure::set_maker(std::make_unique<PlainPlayerMaker>()); }
  ~PlainPlayer() { screens::figure::set_maker(nullptr); }
  PlainPlayer(const PlainPlayer&) = delete;
  PlainPlayer& operator=(const PlainPlayer&) = delete;
};

struct HomeWorld {
  static constexpr int kProfiles = 50;
  static constexpr int kServers = 50;
  static constexpr int kFriends = 12;
  static constexpr int kChat = 55;

  StartWorld world;
  app::AppPtr app;
  bool stored = false;  // profiles and servers written

  HomeWorld() {
    app = world.build_shell();
    app->set_theme(world.ui, app->theme());
    stored = store_profiles_and_servers();
    app->set_play_data(app::read_play_data(app->env()));
    sign_in();
    app->state().borrow_mut()->news = news_feed();
  }

  dori_ui::ui::Ui& ui() { return world.ui; }

  // Shows Home and lays it out.
  void show() {
    screens::home::show(app, ui());
    ui().layout();
  }
  // Pulses until the page switch is over and the background jobs are done.
  bool settle() {
    return world.pulse_until([this] { return !app->state().borrow()->leaving_page; }) && world.settle();
  }
  // The right column's scroll pane of the Home shown.
  std::optional<dori_ui::node::NodeId> right_pane() {
    const auto home = app->state().borrow()->home;
    if (!home) return std::nullopt;
    const auto found = ui().lookup_all(home->root, ".home-right");
    if (found.empty()) return std::nullopt;
    return found.front();
  }

 private:
  bool store_profiles_and_servers() const {
    const auto data = world.home.data_dir();
    for (int i = 0; i < kProfiles; ++i) {
      dori_core::instance::Instance p;
      p.id = "profile-" + std::to_string(i);
      p.name = "Profile " + std::to_string(i);
      p.mc_version = "1.21.4";
      if (!dori_core::instance::Instance::save(data, p)) return false;
    }
    // On loopback ports nobody listens on: the favicon pings fail at once.
    std::vector<dori_core::settings::SavedServer> servers(kServers);
    for (int i = 0; i < kServers; ++i) {
      servers[i].name = "Server " + std::to_string(i);
      servers[i].host = "127.0.0.1";
      servers[i].port = 1 + i;
    }
    return static_cast<bool>(dori_core::settings::SavedServer::save_all(data, servers));
  }

  void sign_in() {
    dori_net::auth::session::MinecraftSession s;
    s.uuid = "0123456789abcdef0123456789abcdef";
    s.username = "Steve";
    app->state().borrow_mut()->account = s;
    // The player's skin where the skin fetch finds it when the services refuse.
    const std::optional<std::vector<std::uint8_t>> skin =
        dori_ui::image::Image::from_rgba(64, 64, std::vector<std::uint8_t>(64 * 64 * 4, 0xC0))->encode_png();
    dori::testsupport::write_file(world.home.data_dir() / "cache" / "skins" / (s.uuid + ".png"),
                                  std::string(skin->begin(), skin->end()));
    dori_net::social::Social& social = *app->net()->social;
    social.context().token->set("session-1");
    dori_net::social::State state;
    state.me = dori_net::social::Me{"0123456789abcdef0123456789abcdef", "Steve", false};
    for (int i = 0; i < kFriends; ++i) {
      dori_net::social::Friend f;
      f.uuid = std::string(31, 'a') + std::to_string(i % 10);
      f.username = "Friend" + std::to_string(i);
      f.online = i % 2 == 0;
      if (i % 4 == 0) f.activity = dori_net::social::Activity{"server", "play.example.net"};
      state.friends.push_back(f);
    }
    dori_core::Json chat = dori_core::Json::array();
    for (int i = 0; i < kChat; ++i) {
      chat.push_back({{"kind", "chat"}, {"from", state.friends[0].uuid}, {"name", "Friend0"},
                      {"text", "message " + std::to_string(i)}});
    }
    auto guard = social.lock_state();
    guard->party = dori_core::Json{{"id", "party-1"},
                                   {"leader", state.friends[0].uuid},
                                   {"members", {state.friends[0].uuid, state.friends[2].uuid, state.me->uuid}},
                                   {"chat", std::move(chat)}};
    guard->state = std::move(state);
  }

  static dori_core::Json news_feed() {
    dori_core::Json posts = dori_core::Json::array();
    for (int i = 0; i < 8; ++i) {
      posts.push_back({{"id", "post-" + std::to_string(i)},
                       {"published", true},
                       {"accent", "#3A7BD5"},
                       {"tag", "Update"},
                       {"title", "The spring drop is live, with twelve new capes"},
                       {"publishedAt", 1'741'348'800'000 - i * 86'400'000LL}});
    }
    return dori_core::Json{{"posts", std::move(posts)}};
  }
};

}  // namespace dori_launcher::testing
