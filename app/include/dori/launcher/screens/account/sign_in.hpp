#pragma once
// Signing a Microsoft account in, in a small window of its own over the main
// window: the browser form (the browser's round trip through a loopback
// listener) and the device-code form (a code typed on any device), the flows
// that drive them and the window frame both share. Everything here runs on
// the UI thread; the flows' workers reach it only through their channel, an
// empty wake-up task and their result.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dori/launcher/app/app.hpp"
#include "dori/net/auth/flow.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::account::sign_in {

using dori_ui::node::NodeId;

// The browser form. Cheap to copy: the cells are shared by every handler.
struct BrowserDialog {
  app::AppPtr app;
  std::shared_ptr<std::string> link;  // the current attempt's authorize address
  // The running attempt's client (its cancel switch), or none.
  std::shared_ptr<std::optional<dori_net::auth::flow::SignInClient>> flow;
  std::shared_ptr<std::uint32_t> attempt;  // raised by every attempt
  std::shared_ptr<bool> closed;            // set once, when the window goes
  std::size_t window = 0;
  NodeId heading;
  NodeId sub;
  NodeId button_box;
  NodeId status_row;
  NodeId status;
  NodeId open_again;
};

// The device-code form.
struct DeviceCodeDialog {
  std::shared_ptr<std::string> link;  // what "Open login page" opens
  std::shared_ptr<std::string> code;  // what Copy copies
  std::shared_ptr<bool> closed;
  std::size_t window = 0;
  NodeId root;
  NodeId code_label;
  NodeId copied;
  NodeId status;
  NodeId copy_button;
  NodeId open_button;
  NodeId link_field;
  std::array<NodeId, 3> steps;
};

// ---- The window frame ----------------------------------------------------

// Styles the root (class "signin-dialog", the main window's theme), opens
// it in a frameless see-through window 440 wide centred over the main
// window, keeps the height fitted to the content (200 at least) and plays
// the entry. Gives the window's index.
std::size_t open_dialog_window(const app::AppPtr& app, dori_ui::ui::Ui& ui, NodeId root);
// Brings the main window back: a show request, then a focus request.
void raise_main_window(dori_ui::ui::Ui& ui);

// ---- The browser form ----------------------------------------------------

// Builds and opens the browser form in its start state, with the subtitle
// under its heading.
BrowserDialog build_browser(const app::AppPtr& app, dori_ui::ui::Ui& ui, std::string_view subtitle);
// Cancels the running attempt and closes the window, once.
void close(const BrowserDialog& dialog, dori_ui::ui::Ui& ui);
// The attempt's link arrived: waiting for Microsoft when the browser opened
// it, else the copy fallback.
void show_link(const BrowserDialog& dialog, dori_ui::ui::Ui& ui, const std::string& link, bool opened);
// Puts the link that may be handed around on the clipboard (for an
// attempt's link, the listener's start page: it carries no state) and says
// so.
void copy_link_fallback(const BrowserDialog& dialog, dori_ui::ui::Ui& ui);
// The scripted mode's browser form: the start state, or the waiting state
// reached without a flow. Gives the window's index.
std::size_t demo_browser(const app::AppPtr& app, dori_ui::ui::Ui& ui, bool waiting);

// Starts a browser attempt on the form (the account switch asks Microsoft
// for an account instead of the remembered one); an earlier attempt is
// cancelled and its link and result are dropped.
void start(const BrowserDialog& dialog, dori_ui::ui::Ui& ui, bool account_switch);
// Opens the device-code form and starts its flow.
void begin_device_code(const app::AppPtr& app, dori_ui::ui::Ui& ui);
// The form's line for a sign-in the player asked for.
inline constexpr std::string_view kOwnsMinecraftLine = "Use the Microsoft account that owns Minecraft.";

// Builds and opens the browser form and starts an attempt at once: the
// callers that sign in straight away.
void open_and_start(const app::AppPtr& app, dori_ui::ui::Ui& ui, std::string_view subtitle = kOwnsMinecraftLine);

// ---- The device-code form ------------------------------------------------

// Builds and opens the device-code form in its "Requesting a sign-in
// code..." state; its Cancel and the window's close are the opener's.
DeviceCodeDialog build(const app::AppPtr& app, dori_ui::ui::Ui& ui);
// The code arrived: shown, copied, chip 1 done and chip 2 active.
void show_code(const DeviceCodeDialog& dialog, dori_ui::ui::Ui& ui, const std::string& code,
               const std::string& link);
// The step chips for step 1 (code shown) or 2 (login page opened).
void mark_steps(const DeviceCodeDialog& dialog, dori_ui::ui::Ui& ui, int step);
// The scripted mode's device-code form, its sample code shown after 500 ms.
std::size_t demo_device_code(const app::AppPtr& app, dori_ui::ui::Ui& ui);

// ---- Links ---------------------------------------------------------------

// Microsoft's device sign-in page ("/link" on its host).
std::string device_page();
// The device link to show and open: Microsoft's when it is an http(s)
// address, else the device page.
std::string device_link(std::string_view from_microsoft);

}  // namespace dori_launcher::screens::account::sign_in
