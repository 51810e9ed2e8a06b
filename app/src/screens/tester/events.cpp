// The social events the tester program answers: the start-up work when the
// service connection comes up, the website and staff panel sign-in codes,
// and the OG badge offer. Nothing of a code is logged.

#include <memory>
#include <string>

#include "dori/core/data/badges.hpp"
#include "dori/core/endpoints.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/launcher/screens/advent/calendar.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/screens/social/events.hpp"
#include "dori/launcher/screens/store/web_code.hpp"
#include "dori/launcher/screens/tester/popups.hpp"
#include "dori/launcher/screens/tester/window.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/thread.hpp"
#include "dori/ui/dialog/dialog.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::social_events {
namespace {

using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

// Per run, on the UI thread: the update thread was started; the badge
// offer was handled.
struct RunFlags {
  // Stays false when the environment isn't dev, as connected returns before it gets to the update
  // thread.
  bool update_started = false;
  // Set before the badge file is read, so a second event that comes while the first one's task
  // still runs does nothing.
  bool og_offered = false;
};
// Thread-local, so there is no lock, but each thread would see its own copy: on_event and
// forget_run have to be called on the same thread to share the flags.
RunFlags& flags() {
  thread_local RunFlags f;
  return f;
}

// Runs at every "connected" event, so a reconnect repeats each step above the update_started
// check; only the update thread is held to one per run.
void connected(Ui& ui) {
  locker::view::refresh_owned(ui);
  advent::maybe_open_on_connect(ui, 0);
  const app::AppPtr app = app::app();
  // The owned items and the advent calendar are for every user; the tester window, the news popup
  // and the update check below are for the dev environment only.
  if (!app->env().dev) return;
  tester::window::open(app, ui);
  tester::popups::maybe_show_whats_new(ui, app->env().launcher_version);
  if (flags().update_started) return;
  // Set before the thread starts, so a reconnect during a long check can't start a second one.
  flags().update_started = true;
  // Taken here on the UI thread and moved into the new one. The thread is detached and nobody
  // joins it, so its shared pointer is what keeps the service alive until the check ends.
  std::shared_ptr<const dori_system::update_service::UpdateService> us = app->update_context();
  (void)dori::thread::spawn_detached("dori-tester-update", [us = std::move(us), wake = ui.waker()] {
    // The thread gets the waker instead of the Ui, which belongs to the UI thread.
    tester::popups::check_update(us, wake);
  });
}

// The website is configured as a full address; host_of cuts it down to what a person would type or
// recognise.
void website_code(Ui& ui, const std::string& code) {
  const std::string host = host_of(dori_core::endpoints::current().website);
  store::web_code::show(ui, code, "Sign in on " + host, "Your website sign-in code",
                        "Type it on " + host +
                            " to sign in to the Store. It works once, for 5 minutes.\n"
                            "Didn't ask for it? Just close this - nobody can use it without seeing it here.",
                        "Expired - ask for a new code on the website");
}

// The panel's site goes into the texts as configured, without host_of, so the setting has to be a
// bare host already.
void staff_code(Ui& ui, const std::string& code) {
  const std::string host = dori_core::endpoints::current().staff_panel_site;
  store::web_code::show(ui, code, "Dori Staff panel", "Staff panel sign-in code",
                        "Type it on " + host +
                            ", then choose a passkey, or a password or pattern with an authenticator app. It works "
                            "once, for 5 minutes.\n"
                            "Didn't ask for it? Close this and tell a manager - nobody can use it without seeing it "
                            "here.",
                        "Expired - ask for a new code on " + host);
}

// Builds the content first, then the dialog around it, then the button handlers, which need the
// dialog's handle. An empty badge doesn't stop the dialog: og_badge decides by Offer::shown alone.
void offer_og_badge(Ui& ui, std::optional<dori_ui::image::Image> badge) {
  const app::AppPtr app = app::app();
  const NodeId picture = ui.image_view(std::move(badge));
  const NodeId frame = ui.stack_pane({picture});
  ui.set_padding(frame, {26, 0, 22, 0});
  ui.set_style(frame,
               "-fx-background-color: radial-gradient(center 50% 50%, radius 70%, rgba(247,192,74,0.22), "
               "rgba(247,192,74,0.0));-fx-background-radius: 14;");
  const NodeId use = ui.button("Use the OG badge");
  ui.add_class(use, "buy-button");
  const NodeId keep = ui.button("Keep the normal badge");
  ui.add_class(keep, "ghost-button");
  const NodeId buttons = ui.hbox({use, keep}, 10);
  ui.set_alignment(buttons, dori_ui::css::Pos::CenterLeft);
  const NodeId content = ui.vbox(
      {frame,
       widgets::classed_label(ui, {"label", "error-dialog-title"}, "Thank you for being here from the start", true),
       widgets::classed_label(ui, {"label", "error-dialog-message"},
                              "You got Dori in its first two weeks - that makes you OG. As a thank-you, your account "
                              "can show the gold OG badge next to your name instead of the normal one: in chat, the "
                              "tab list and above your head, for every Dori player.",
                              true),
       buttons,
       widgets::classed_label(
           ui, {"label", "t-muted"},
           "It's your choice - switch any time on the Account page or in the game (Dori Network settings).", true)},
      14);
  ui.set_padding(content, {6, 6, 6, 6});
  ui.set_pref_width(content, 480);
  dori_ui::dialog::DialogSpec spec;
  spec.title = "You're OG";
  spec.custom_content = content;
  // Has to come before the two handlers, since both take the popup and the result from this
  // handle.
  dori_ui::dialog::DialogHandle dialog = dori_ui::dialog::build(ui, spec);
  // The popup and result are copied into the handler because the handle is a local that is gone by
  // the time a button is pressed. Both buttons end in choose_og_badge and differ only in the last
  // argument.
  widgets::on_action(ui, use, [popup = dialog.popup, result = dialog.on_result](Ui& u) {
    choose_og_badge(u, popup, result, true);
  });
  widgets::on_action(ui, keep, [popup = dialog.popup, result = dialog.on_result](Ui& u) {
    choose_og_badge(u, popup, result, false);
  });
  dori_ui::dialog::show(ui, app->shell_handles().window, dialog);
}

// Once per run, and never after the user was thanked: the badge file is
// read and written, and the badge's picture decoded, off the UI thread.
void og_badge(Ui& ui) {
  if (flags().og_offered) return;
  flags().og_offered = true;
  struct Offer {
    bool shown = false;
    std::optional<dori_ui::image::Image> badge;
  };
  // The first function runs off the UI thread and gets only a copy of the data directory; the
  // second gets its Offer back on the UI thread, where nodes may be built.
  widgets::background(
      ui,
      [data = app::app()->env().data_dir] {
        // An already thanked user gets an Offer with shown false, and no dialog opens. Otherwise
        // "thanked" is saved before the dialog appears, so closing it without a choice also counts
        // and later runs don't ask again.
        if (dori_core::data::badges::og_thanked(data)) return Offer{};
        (void)dori_core::data::badges::save_og(data, "thanked", true);
        return Offer{true, res::image("badge_og.png", 176, 88)};
      },
      [](Ui& u, Offer offer) {
        if (offer.shown) offer_og_badge(u, std::move(offer.badge));
      });
}

}  // namespace

// Starts a new run for the calling thread: the next "connected" may start an update thread and the
// next "og_badge" reads the file again. The saved "thanked" mark is not touched, so a thanked user
// still sees no offer.
void forget_run() { flags() = {}; }

std::string host_of(std::string_view address) {
  if (const std::size_t scheme = address.find("://"); scheme != std::string_view::npos) {
    address.remove_prefix(scheme + 3);
  }
  // With none of the three characters present the search gives npos, and substr then takes the
  // whole rest.
  return std::string(address.substr(0, address.find_first_of("/?#")));
}

// The type is matched exactly and an unknown one is ignored. The code matters only to the two
// sign-in events, where a missing one is passed on as an empty string.
void on_event(Ui& ui, const std::string& type, const std::optional<std::string>& code) {
  if (type == "connected") {
    connected(ui);
  } else if (type == "web_code") {
    website_code(ui, code.value_or(""));
  } else if (type == "staff_code") {
    staff_code(ui, code.value_or(""));
  } else if (type == "og_badge") {
    og_badge(ui);
  }
}

}  // namespace dori_launcher::screens::social_events
