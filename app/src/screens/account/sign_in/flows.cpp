// The two sign-in flows on the UI side: starting the worker, its channel to
// the form, and the completion that closes the form and hands the session
// to the App.

#include <memory>
#include <utility>

#include "dori/core/endpoints.hpp"
#include "dori/core/log.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/screens/account/sign_in.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/system/connectivity.hpp"
#include "dori/system/process.hpp"
#include "dori/ui/ui/ui.hpp"
#include "screens/account/sign_in/parts.hpp"

namespace dori_launcher::screens::account::sign_in {
namespace {

using dori_ui::ui::Ui;
namespace flow = dori_net::auth::flow;
using SignInResult = flow::AuthResult<flow::MinecraftSession>;

// The browser flow's one message: the authorize address and whether the
// system opened it.
struct LinkMessage {
  std::string link;
  bool opened = false;
};

// The device flow's one message: the user code and the verification address.
struct CodeMessage {
  std::string code;
  std::string link;
};

// The system opener, for web addresses only.
dori::Status open_web_page(const std::string& address) {
  if (!widgets::web_address(address)) return dori::Error("not a web address");
  return dori_system::process::open(address);
}

// The failure as the player reads it: led by "You're offline." when the
// launcher knows it is (or the failure shows it); a build without a client id
// also says where to set one.
std::string failure_text(const app::App& app, const flow::AuthError& error) {
  namespace connectivity = dori_system::connectivity;
  std::string text = error.message;
  if (text == dori_core::endpoints::kNoClientId) {
    text += "\n\n" + dori_core::endpoints::client_id_setting(app.env().data_dir);
  }
  const bool offline = connectivity::is_offline() || (error.cause && connectivity::looks_offline(error.to_error()));
  return offline ? std::string(connectivity::kOfflineText) + "\n\n" + text : text;
}

// The failure's sentence in the dialog; what came back as it came (a status,
// an address, a reply) only in its details and the log.
void show_failure(const app::AppPtr& app, Ui& ui, const flow::AuthError& error) {
  dori_core::log_line("WARN", "Sign-in failed: " + error.to_error().full());
  app::show_error_dialog(ui, "Sign-in failed", failure_text(*app, error),
                         error.detail.empty() ? std::nullopt : std::optional<std::string>(error.detail), std::nullopt);
}

void finish_browser(const BrowserDialog& dialog, Ui& ui, std::uint32_t attempt, SignInResult result) {
  if (*dialog.closed || *dialog.attempt != attempt) return;
  dialog.flow->reset();
  if (!result) {
    const flow::AuthError& error = result.error();
    if (error.no_loopback) {
      dori_core::log_line("WARN", "Browser sign-in unavailable, using a code: " + error.message);
      close(dialog, ui);
      begin_device_code(dialog.app, ui);
    } else if (error.cancelled) {
      show_start(dialog, ui, error.message);
      raise_main_window(ui);
      ui.post_window_request(dialog.window, dori_ui::ui::request::ToFront{});
    } else {
      close(dialog, ui);
      raise_main_window(ui);
      show_failure(dialog.app, ui, error);
    }
    return;
  }
  close(dialog, ui);
  dialog.app->on_signed_in(ui, std::move(result).value());
  raise_main_window(ui);
}

void finish_device(const app::AppPtr& app, const DeviceCodeDialog& dialog, Ui& ui, SignInResult result) {
  if (std::exchange(*dialog.closed, true)) return;
  close_dialog_window(ui, dialog.window);
  if (!result) {
    show_failure(app, ui, result.error());
    return;
  }
  app->on_signed_in(ui, std::move(result).value());
  raise_main_window(ui);
}

}  // namespace

void start(const BrowserDialog& dialog, Ui& ui, bool account_switch) {
  flow::SignInClient client = flow::new_client();
  if (account_switch) client.set_prompt("login");
  if (std::optional<flow::SignInClient> earlier = std::exchange(*dialog.flow, client)) flow::cancel(*earlier);
  const std::uint32_t attempt = ++*dialog.attempt;
  dialog.link->clear();
  show_opening(dialog, ui);

  auto channel = std::make_shared<Channel<LinkMessage>>();
  const std::size_t poller =
      poll_every_100ms<LinkMessage>(ui, channel, [dialog, attempt](Ui& u, LinkMessage message) {
        if (!*dialog.closed && *dialog.attempt == attempt) show_link(dialog, u, message.link, message.opened);
      });
  widgets::background(
      ui,
      [client, channel, wake = ui.waker()] {
        return flow::sign_in_with_browser(
            client,
            [&](const std::string& link, bool opened) { send_and_wake(*channel, wake, LinkMessage{link, opened}); },
            open_web_page);
      },
      [dialog, poller, attempt](Ui& u, SignInResult result) {
        stop_poller(u, poller);
        finish_browser(dialog, u, attempt, std::move(result));
      });
}

void begin_device_code(const app::AppPtr& app, Ui& ui) {
  const DeviceCodeDialog dialog = build(app, ui);
  const flow::SignInClient client = flow::new_client();

  auto channel = std::make_shared<Channel<CodeMessage>>();
  const std::size_t poller = poll_every_100ms<CodeMessage>(ui, channel, [dialog](Ui& u, CodeMessage message) {
    if (!*dialog.closed) show_code(dialog, u, message.code, message.link);
  });
  widgets::background(
      ui,
      [client, channel, wake = ui.waker()] {
        return flow::sign_in_with_device_code(client, [&](const std::string& code, const std::string& link) {
          send_and_wake(*channel, wake, CodeMessage{code, link});
        });
      },
      [app, dialog, poller](Ui& u, SignInResult result) {
        stop_poller(u, poller);
        finish_device(app, dialog, u, std::move(result));
      });

  const NodeId root = dialog.root;
  ui.windows()[dialog.window].close_handler = std::make_shared<const std::function<bool(Ui&, std::size_t)>>(
      [client, dialog, root](Ui& u, std::size_t window) {
        flow::cancel(client);
        *dialog.closed = true;
        release_root_later(u, window, root);
        return true;
      });
  const std::vector<NodeId> cancel = ui.lookup_all(root, ".ghost-button");
  if (!cancel.empty()) {
    widgets::on_action(ui, cancel.front(), [client, dialog](Ui& u) {
      flow::cancel(client);
      if (!std::exchange(*dialog.closed, true)) close_dialog_window(u, dialog.window);
    });
  }
}

}  // namespace dori_launcher::screens::account::sign_in
