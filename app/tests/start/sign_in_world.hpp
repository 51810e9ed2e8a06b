#pragma once
// The main window's shell headless with the Microsoft, Xbox and Minecraft
// services on a loopback fixture, a fake xdg-open on PATH that records what
// it is asked to open, and every log line captured: at its end no token,
// code, verifier or state of the sign-in may show in a log, in a window's
// tree description or on the clipboard.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "dori/core/log.hpp"
#include "dori/core/log_file.hpp"
#include "dori/launcher/screens/account/sign_in.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/auth/session.hpp"
#include "dori/testsupport/executables.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/signin_fixture.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/clipboard.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::testing {

namespace signin = dori::testsupport::signin;
using dori::testsupport::RecordedRequest;

// The authorization code the fake Microsoft hands out.
inline constexpr const char* kAuthCode = "the-code";

struct SignInWorld {
  BuiltShell shell;
  dori::testsupport::TempDir bin;
  dori::testsupport::ScopedEnv path;
  dori::testsupport::TempDir logs;
  std::vector<std::string> secrets{std::begin(signin::kSecrets), std::end(signin::kSecrets)};

  // Scripted: motion reduced, so that pictures show the final state.
  explicit SignInWorld(bool scripted = true)
      : shell(scripted), path("PATH", bin.path().string() + ":/usr/bin:/bin") {
    // A service session: a sign-in's friend's-code check has none to wait for.
    shell.app->net()->core->token->set("session-1");
    // Microsoft, Xbox and Minecraft answer from the world's own server.
    dori_core::endpoints::Endpoints endpoints = dori_core::endpoints::current();
    endpoints.microsoft_client_id = signin::kClientId;
    endpoints.microsoft_device_login = server().base_url();
    dori_core::endpoints::install(endpoints);
    signin::serve_chain(server());
    dori::testsupport::write_script(bin.path(), "xdg-open",
                                    "printf '%s\\n' \"$1\" >> '" + (bin / "opened").string() + "'");
    // The token endpoint hands out tokens only for the code it issued.
    server().route("POST", signin::kTokenPath, [](const RecordedRequest& request) {
      return signin::param("?" + request.body, "code") == kAuthCode
                 ? signin::Reply::json(R"({"access_token":"ms-token","refresh_token":"ms-refresh"})")
                 : signin::Reply::json(R"({"error":"invalid_grant"})", 400);
    });
    secrets.emplace_back(kAuthCode);
    dori_core::set_log_path(logs / "launcher.log");
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
  }
  ~SignInWorld() {
    end_sign_ins();
    dori_core::flush_log();  // the console copies are written
    const std::string out = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    // The failures were printed into the capture.
    if (::testing::Test::HasFailure()) std::fputs(out.c_str(), stdout);
    dori_core::set_log_path({});
    const std::string file = std::filesystem::exists(logs / "launcher.log")
                                 ? dori::testsupport::read_file(logs / "launcher.log")
                                 : std::string();
    learn_secrets();
    for (const std::string& secret : secrets) {
      EXPECT_EQ(out.find(secret), std::string::npos) << "\"" << secret << "\" in the output:\n" << out;
      EXPECT_EQ(file.find(secret), std::string::npos) << "\"" << secret << "\" in launcher.log:\n" << file;
    }
    expect_no_secret_shown();
  }
  // Closes every window but the main one, as the player would, which ends
  // the sign-ins waiting in them, and lets their threads finish: none is
  // left waiting for a browser when the process ends.
  void end_sign_ins() {
    for (std::size_t w = 0; w < ui().windows().size(); ++w) {
      if (w != shell.handles.window && ui().windows()[w].open) ui().request_window_close(w);
    }
    EXPECT_TRUE(world().settle());
  }
  SignInWorld(const SignInWorld&) = delete;
  SignInWorld& operator=(const SignInWorld&) = delete;

  dori_ui::ui::Ui& ui() { return shell.ui(); }
  const app::AppPtr& app() const { return shell.app; }
  StartWorld& world() { return shell.world; }
  dori::testsupport::FixtureServer& server() { return shell.world.server; }

  // What xdg-open was asked to open, in order.
  std::vector<std::string> opened() const {
    const auto file = bin / "opened";
    return std::filesystem::exists(file) ? dori::testsupport::recorded_args(file) : std::vector<std::string>{};
  }
  // Waits, without a pulse, until xdg-open was asked `n` times.
  bool wait_opened(std::size_t n) {
    return StartWorld::wait_for([&] { return opened().size() >= n; });
  }
  // Puts xdg-open out of reach, the system's own too: the opener fails.
  // The scoped PATH is put back at the end.
  void remove_opener() {
    std::filesystem::remove(bin / "xdg-open");
    ::setenv("PATH", bin.path().c_str(), 1);
  }

  // The fake browser coming back to the listener of the authorize address
  // with the target, its "{state}" replaced by the address's state.
  std::string browse(const std::string& authorize, std::string target) {
    if (const auto at = target.find("{state}"); at != std::string::npos) {
      target.replace(at, 7, signin::param(authorize, "state"));
    }
    return signin::http_get(signin::port_of(authorize), target);
  }

  // The state, challenge and verifier of every attempt seen so far are
  // secrets too.
  void learn_secrets() {
    for (const std::string& link : opened()) {
      for (const char* name : {"state", "code_challenge"}) {
        if (const std::string value = signin::param(link, name); !value.empty()) secrets.push_back(value);
      }
    }
    for (const RecordedRequest& r : server().requests()) {
      if (const std::string verifier = signin::param("?" + r.body, "code_verifier"); !verifier.empty()) {
        secrets.push_back(verifier);
      }
    }
  }
  // Neither the open windows' tree descriptions nor the clipboard hold a
  // secret.
  void expect_no_secret_shown() {
    learn_secrets();
    const std::string clipboard = dori_ui::clipboard::get_text(ui().clipboard()).value_or("");
    std::string trees;
    for (std::size_t w = 0; w < ui().windows().size(); ++w) {
      if (ui().windows()[w].open) trees += ui().window_info(w).dump();
    }
    for (const std::string& secret : secrets) {
      EXPECT_EQ(clipboard.find(secret), std::string::npos) << "\"" << secret << "\" on the clipboard";
      EXPECT_EQ(trees.find(secret), std::string::npos) << "\"" << secret << "\" in a window's tree";
    }
  }

  // The open sign-in windows, oldest first.
  std::vector<std::size_t> sign_in_windows() const {
    std::vector<std::size_t> out;
    const auto& windows = shell.world.ui.windows();
    for (std::size_t w = 0; w < windows.size(); ++w) {
      if (windows[w].open && windows[w].spec.title == "Sign in with Microsoft") out.push_back(w);
    }
    return out;
  }
  // The first node of the window's tree with the class.
  std::optional<dori_ui::node::NodeId> first(std::size_t window, const std::string& cls) {
    const auto found = ui().lookup_all(ui().windows()[window].root, "." + cls);
    return found.empty() ? std::nullopt : std::optional(found.front());
  }
  std::string text_of(std::size_t window, const std::string& cls) {
    const auto node = first(window, cls);
    return node ? ui().text(*node) : std::string();
  }
  // The stored accounts' uuids.
  std::vector<std::string> stored_accounts() {
    dori_net::auth::session::AccountStore store(app()->env());
    std::vector<std::string> out;
    for (const auto& a : dori_net::auth::session::load_accounts(store).accounts) out.push_back(a.uuid);
    return out;
  }
  // The window at the size its height step asked for last, as the event
  // loop gives it, and laid out.
  void fit_window(std::size_t window) {
    for (const dori_ui::ui::WindowRequest& r : requests(window)) {
      if (const auto* size = std::get_if<dori_ui::ui::request::SetSize>(&r)) {
        ui().set_window_size(window, size->width, size->height);
      }
    }
    ui().layout();
  }
  // The requests queued for a window so far.
  std::vector<dori_ui::ui::WindowRequest> requests(std::size_t window) const {
    return shell.world.ui.windows()[window].requests;
  }
};

}  // namespace dori_launcher::testing
