#pragma once
// The Friends page in the main window's shell, built headless at 1240 x 790
// over a temporary data folder, signed in, with the launcher's own service
// on the loopback (testsupport::ServiceWorld) and the social state held by
// the App's social client. Shared by the page's tests and its benchmark.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/launcher/screens/kit/kit.hpp"
#include "dori/launcher/screens/social/friends/view.hpp"
#include "dori/net/social/social.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/service_world.hpp"
#include "dori/ui/event/routing.hpp"
#include "start/held_replies.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::testing {

using dori::testsupport::RecordedRequest;
using dori::testsupport::ServiceWorld;
using dori_ui::node::NodeId;

// A player id of 32 characters: the letter repeated, the number at the end.
// Letters past "f" make ids that are no skin keys: no head is fetched.
inline std::string player_id(char letter, int n) {
  const std::string tail = std::to_string(n);
  return std::string(32 - tail.size(), letter) + tail;
}

inline dori_net::social::Friend make_friend(std::string uuid, std::string name, bool online,
                                            std::optional<dori_net::social::Activity> activity = std::nullopt,
                                            std::int32_t unread = 0, std::int64_t last_seen = 0) {
  dori_net::social::Friend f;
  f.uuid = std::move(uuid);
  f.username = std::move(name);
  f.online = online;
  f.activity = std::move(activity);
  f.unread = unread;
  f.last_seen = last_seen;
  return f;
}

// `friends` friends (the first `online` of them online, on a server or in
// the launcher by turns), `requests` incoming requests and `blocked` blocked
// players, all at the epoch time `now`.
inline dori_net::social::State crowd(int friends, int online, int requests, int blocked, std::int64_t now) {
  dori_net::social::State state;
  state.me = dori_net::social::Me{ServiceWorld::kPlayer, "Steve", false};
  for (int i = 0; i < friends; ++i) {
    std::optional<dori_net::social::Activity> activity;
    if (i < online) {
      activity = i % 2 == 0 ? dori_net::social::Activity{"server", "play" + std::to_string(i) + ".example.net"}
                            : dori_net::social::Activity{"launcher", std::nullopt};
    }
    state.friends.push_back(make_friend(player_id('s', i), "Friend" + std::to_string(i), i < online,
                                        std::move(activity), i % 7, now - 3'600'000LL * i));
  }
  for (int i = 0; i < requests; ++i) {
    state.incoming.push_back({player_id('r', i), "Asker" + std::to_string(i), now - 60'000LL * i});
  }
  for (int i = 0; i < blocked; ++i) state.blocked.push_back({player_id('q', i), "Blocked" + std::to_string(i)});
  return state;
}

// The wall clock standing at `now` (epoch milliseconds) and the BLOCKED
// group closed, for a test's length. Only the test's own thread moves the
// clock: the party section's voice poll sleeps beside it in real time.
struct FriendsTime {
  dori::testsupport::FakeClock clock;
  explicit FriendsTime(std::int64_t now) {
    clock.set_wall(dori::clock::WallTime(std::chrono::milliseconds(now)));
    clock.drive_from_this_thread();
    screens::social::friends::blocked_expanded() = false;
  }
  ~FriendsTime() { screens::social::friends::blocked_expanded() = false; }
  FriendsTime(const FriendsTime&) = delete;
  FriendsTime& operator=(const FriendsTime&) = delete;
};

struct FriendsWorld {
  ServiceWorld service;
  BuiltShell shell;

  FriendsWorld() {
    // Skins are refused at once: the heads keep their letters, and no
    // connection to the fixture server lingers after a test.
    dori_core::endpoints::Endpoints endpoints = dori_core::endpoints::current();
    endpoints.session_server = "http://127.0.0.1:1";
    dori_core::endpoints::install(endpoints);
    dori::testsupport::write_file(shell.data_dir() / "config/network.json",
                                  R"({"serverUrl": ")" + service.base_url() + "\"}");
    shell.sign_in();
    social().context().token->set(ServiceWorld::kToken);
  }

  dori_ui::ui::Ui& ui() { return shell.ui(); }
  dori_net::social::Social& social() { return *shell.app->net()->social; }
  void set_state(std::optional<dori_net::social::State> state) { social().lock_state()->state = std::move(state); }
  void set_party(std::optional<dori_core::Json> party) { social().lock_state()->party = std::move(party); }

  // Navigates to the page and waits until it stands still.
  void open(const char* page = "friends") {
    shell.app->navigate(ui(), page);
    settle();
  }
  // The page left for Home and opened again while answers are held (so
  // without settling): until `ready` holds on the new page.
  void open_again_unsettled(const char* page, const std::function<bool()>& ready) {
    show_unsettled("home", [] { return true; });
    show_unsettled(page, ready);
  }
  // The page shown while answers are held (so without settling): until
  // `ready` holds on it.
  void show_unsettled(const char* page, const std::function<bool()>& ready) {
    shell.app->navigate(ui(), page);
    ASSERT_TRUE(shell.world.pulse_until([&] { return !shell.app->state().borrow()->leaving_page && ready(); }))
        << page << " shown";
  }
  // The page switch over, every task and background completion run, every
  // row of the lists in and every animation of the window ended; laid out.
  void settle() {
    ASSERT_TRUE(shell.world.pulse_until([&] { return !shell.app->state().borrow()->leaving_page; }));
    ASSERT_TRUE(shell.world.pulse_until([&] {
      ui().stage_posted_tasks();
      return ui().local_task_count() == 0 &&
             widgets::completions::waiting_after(shell.world.first_job) == 0 && screens::kit::rows_waiting(ui()) == 0 &&
             !shell.in_motion();
    }));
    ui().layout();
  }
  // The page row the shell shows, and its friends area root.
  NodeId page() {
    const std::vector<NodeId> pages = ui().children(shell.handles.content_host);
    return pages.empty() ? NodeId{} : pages.front();
  }
  NodeId host() {
    const std::vector<NodeId> parts = ui().children(page());
    return parts.empty() ? NodeId{} : parts.front();
  }
  std::shared_ptr<screens::social::friends::ViewCell> view() { return screens::social::friends::view_of(ui(), host()); }

  // The first node showing the text in the window, then in its layers (dialogs).
  std::optional<NodeId> find(const std::string& text) {
    if (const auto hit = shell.find_text(shell.handles.window_root, text)) return hit;
    for (const NodeId layer : ui().windows()[shell.handles.window].layers) {
      if (const auto hit = shell.find_text(layer, text)) return hit;
    }
    return std::nullopt;
  }
  // The nodes matching the selector in the window's layers.
  std::vector<NodeId> in_layers(const std::string& selector) {
    std::vector<NodeId> out;
    for (const NodeId layer : ui().windows()[shell.handles.window].layers) {
      const std::vector<NodeId> found = ui().lookup_all(layer, selector);
      out.insert(out.end(), found.begin(), found.end());
    }
    return out;
  }
  // The first node of the subtree with the class.
  std::optional<NodeId> first(NodeId root, const std::string& cls) {
    const std::vector<NodeId> found = ui().lookup_all(root, "." + cls);
    if (found.empty()) return std::nullopt;
    return found.front();
  }
  // A press and release of the primary button over the node's centre.
  void click(NodeId node) {
    hover(node);
    dori_ui::event::handle_pointer_button(ui(), shell.handles.window, dori_ui::event::MouseButton::Primary, true, {});
    dori_ui::event::handle_pointer_button(ui(), shell.handles.window, dori_ui::event::MouseButton::Primary, false, {});
  }
  void hover(NodeId node) {
    ui().layout();
    const auto b = ui().bounds_in_scene(node);
    dori_ui::event::handle_pointer_moved(ui(), shell.handles.window, std::pair{b.x + b.width / 2, b.y + b.height / 2});
  }
  // The requests the service got on the path, in order.
  std::vector<RecordedRequest> sent(const std::string& path) {
    std::vector<RecordedRequest> out;
    for (auto& request : service.server().requests()) {
      if (request.path == path) out.push_back(std::move(request));
    }
    return out;
  }
  // The service's answers on the path held while `first` sends a request
  // and `again` presses once more: the service gets the one request. Then
  // the answer goes and everything settles.
  void expect_one_request(const std::string& path, const std::function<void()>& first,
                          const std::function<void()>& again) {
    const auto held = std::make_shared<HeldReplies>();
    held->body = R"({"ok":true})";
    const std::shared_ptr<void> let_go(nullptr, [&](void*) { held->release(); });
    service.server().route("POST", path, [held](const RecordedRequest&) { return held->answer(); });
    service.server().clear_log();
    first();
    ASSERT_TRUE(shell.world.pulse_until([&] { return held->count() >= 1; })) << "the first request";
    again();
    shell.world.pulses(3);
    EXPECT_EQ(held->count(), 1) << "one request on its way";
    held->release();
    settle();
    EXPECT_EQ(sent(path).size(), 1u);
  }
};

}  // namespace dori_launcher::testing
