#pragma once
// The sign-in window of the live launcher: finding it on the X server and in
// the node tree, clicking in it, and what the launch bar's Play button reads.

#include <cctype>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/shell/launch_bar.hpp"
#include "dori/spawn.hpp"
#include "dori/testsupport/signin_fixture.hpp"
#include "live/live_shell.hpp"

namespace dori_launcher::testing {

inline constexpr const char* kSignInTitle = "Sign in with Microsoft";

// The X window of the open sign-in window once it is mapped; a new one
// when `other_than` names the one before.
inline std::optional<std::string> sign_in_window(const std::string& other_than = "") {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < end) {
    auto found = dori::spawn::run({"xdotool", "search", "--onlyvisible", "--name", std::string("^") + kSignInTitle + "$"},
                                  dori::spawn::Stderr::Discard);
    if (found && found->code == 0) {
      std::string ids = found->bytes;
      for (std::size_t at = 0; at < ids.size();) {
        const std::size_t end_of_line = ids.find('\n', at);
        const std::string id = ids.substr(at, end_of_line - at);
        if (!id.empty() && id != other_than) return id;
        if (end_of_line == std::string::npos) break;
        at = end_of_line + 1;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::nullopt;
}

// The open window whose title is the sign-in window's, on the UI thread.
inline std::optional<std::size_t> open_sign_in(dori_ui::ui::Ui& ui) {
  for (std::size_t i = 0; i < ui.windows().size(); ++i) {
    if (ui.windows()[i].open && ui.windows()[i].spec.title == kSignInTitle) return i;
  }
  return std::nullopt;
}

// The node of the open sign-in window showing the text.
inline dori_ui::node::NodeId in_sign_in(dori_ui::ui::Ui& ui, const std::string& text) {
  const std::optional<std::size_t> window = open_sign_in(ui);
  if (!window) return dori_ui::node::NodeId{};
  return find_text(ui, ui.windows()[*window].root, text).value_or(dori_ui::node::NodeId{});
}

// Clicks the node of the sign-in window once its window and the node are
// there and nothing in it moves any more.
inline void click_in_sign_in(const dori_ui::app::Wake& wake, const std::string& x_window,
                             const std::function<dori_ui::node::NodeId(dori_ui::ui::Ui&)>& find) {
  dori_ui::node::NodeId node;
  ASSERT_TRUE(dori_ui::testing::until_on_ui(wake, [&](dori_ui::ui::Ui& u) {
    const std::optional<std::size_t> window = open_sign_in(u);
    if (!window || finite_motion_under(u, u.windows()[*window].root)) return false;
    node = find(u);
    return u.live(node);
  }));
  click(wake, x_window, node);
}

// What the launch bar's Play button reads (on the button, or beside its
// caret), upper-cased; empty until the bar showed its target.
inline std::string play_text(dori_ui::ui::Ui& ui) {
  const auto& bar = *app::app()->shell_handles().launch_bar;
  std::string text = ui.text(bar.play);
  if (text.empty()) text = ui.text(bar.caret_label);
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The device-code road of the Microsoft fake: the code "ABCD-EFGH", pending
// at the first poll and approved at the second.
inline void serve_device_code(dori::testsupport::FixtureServer& server) {
  namespace signin = dori::testsupport::signin;
  using dori::testsupport::Reply;
  server.route("POST", signin::kDeviceCodePath,
               Reply::json(R"({"device_code":"dev-secret","user_code":"ABCD-EFGH","verification_uri":")" +
                           server.url("/link") + R"(","expires_in":900,"interval":1})"));
  server.sequence("POST", signin::kTokenPath,
                  {Reply::json(R"({"error":"authorization_pending"})", 400),
                   Reply::json(R"({"access_token":"ms-token","refresh_token":"ms-refresh"})")});
}

}  // namespace dori_launcher::testing
