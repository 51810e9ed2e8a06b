/*
 * Carries events of the social service to the interface: install listens and posts each event
 * through a Poster, and handle then passes it to the one registered handler.
 */
#include "dori/launcher/screens/social/events.hpp"

#include <memory>
#include <utility>

#include "dori/core/data/badges.hpp"
#include "dori/launcher/screens/store/sale/check.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/social.hpp"
#include "dori/ui/ui/ui.hpp"
#include "party_host/poster.hpp"

namespace dori_launcher::screens::social_events {
namespace {

Handler& handler_slot() {
  // One slot per thread, so set_handler and handle must run on the same thread; elsewhere the slot
  // is empty.
  thread_local Handler handler;
  return handler;
}

}  // namespace

void set_handler(Handler handler) { handler_slot() = std::move(handler); }

void handle(dori_ui::ui::Ui& ui, const std::string& type, const std::optional<std::string>& code) {
  // The service is reachable: the run's one look at its current sale.
  if (type == "connected") store::sale::check(app::app(), ui);
  // Works on a copy, so a handler may call set_handler without destroying itself while it runs.
  const Handler handler = handler_slot();
  if (handler) handler(ui, type, code);
}

void install(const app::AppPtr& app, dori_ui::ui::Ui& ui) {
  const auto social = app->net() ? app->net()->social : nullptr;
  if (!social) return;
  auto poster = std::make_shared<social::party_host::Poster>(ui.waker());
  // The listener shares ownership of the poster. Type and text are copied, since the posted work
  // can outlive the event.
  social->add_event_listener(dori_net::social::next_listener_id(), [poster](const dori_net::social::Event& event) {
    poster->post([type = event.type, code = event.text](dori_ui::ui::Ui& u) { handle(u, type, code); },
                 "dori_launcher::screens::social_events::install::{{closure}}::{{closure}}");
  });
}

void choose_og_badge(dori_ui::ui::Ui& ui, const dori_ui::dialog::PopupCell& popup,
                     const dori_ui::dialog::ResultCell& result, bool use) {
  // A failed write changes nothing the player sees.
  (void)dori_core::data::badges::save_og(app::app()->env().data_dir, "use", use);
  dori_ui::dialog::Dialog::close(popup, result, ui, std::nullopt);
}

}  // namespace dori_launcher::screens::social_events
