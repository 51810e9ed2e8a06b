#include "dori/launcher/screens/clips/view.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/social/friends/texts.hpp"
#include "dori/launcher/screens/social/on_its_way.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/social.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::media::view {

namespace {

namespace on_its_way = social::on_its_way;

// The card last built, in the UI of that serial: a send's answer frees its
// Send, also when the card was built again while the send was on its way.
struct ShownSend {
  std::uint64_t ui = 0;
  LinkSend send;
};
thread_local std::optional<ShownSend> t_shown;

// The link to that friend: one message of it on its way at a time.
on_its_way::Request message_of(const std::string& uuid, const std::string& link) {
  return {"/v1/social/message", uuid + '\n' + link};
}

const dori_net::social::Friend* chosen_friend(const dori_ui::ui::Ui& ui, const LinkSend& send) {
  const dori_ui::node::SharedText chosen = ui.combo_value(send.chooser);
  if (!chosen) return nullptr;
  const auto found = std::find(send.names.begin(), send.names.end(), *chosen);
  const auto index = static_cast<std::size_t>(found - send.names.begin());
  if (found == send.names.end() || index >= send.friends.size()) return nullptr;
  return &send.friends[index];
}

}  // namespace

void refresh_send(dori_ui::ui::Ui& ui, const LinkSend& send) {
  const bool chosen = ui.combo_value(send.chooser) != nullptr;
  const dori_net::social::Friend* to = chosen_friend(ui, send);
  ui.set_disable(send.anchor, !chosen || (to && on_its_way::pending(ui, message_of(to->uuid, send.link))));
}

void send_card_shown(dori_ui::ui::Ui& ui, const LinkSend& send) {
  t_shown = ShownSend{ui.serial(), send};
  refresh_send(ui, send);
}

void send_link(dori_ui::ui::Ui& ui, const LinkSend& send) {
  const dori_net::social::Friend* to = chosen_friend(ui, send);
  if (!to) return;
  // A second click or Enter, or Send on a card built again, waits for the
  // answer of the first.
  on_its_way::Request request = message_of(to->uuid, send.link);
  if (!on_its_way::begin(ui, request)) return;
  if (ui.live(send.anchor)) refresh_send(ui, send);
  const app::AppPtr app = app::app();
  widgets::background(
      ui,
      [social = app->net() ? app->net()->social : nullptr, uuid = to->uuid,
       link = send.link]() -> std::optional<std::string> {
        if (!social) return std::string("Not connected to the Dori server");
        return dori_net::social::send_message(*social, uuid, "Check out my clip: " + link);
      },
      [send, request = std::move(request), name = to->username](dori_ui::ui::Ui& u, std::optional<std::string> error) {
        on_its_way::end(u, request);
        const std::optional<LinkSend> shown =
            t_shown && t_shown->ui == u.serial() && u.live(t_shown->send.anchor) ? std::optional(t_shown->send)
                                                                                 : std::nullopt;
        if (shown) refresh_send(u, *shown);
        if (u.live(send.anchor)) refresh_send(u, send);
        const std::optional<dori_ui::node::NodeId> anchor =
            u.live(send.anchor) ? std::optional(send.anchor) : shown ? std::optional(shown->anchor) : std::nullopt;
        if (!anchor) return;
        if (error) {
          widgets::toast(u, *anchor, "warning", "#FF7A7E", "Couldn't send: " + *error);
        } else {
          widgets::toast(u, *anchor, "check", "#3DDC97", "Sent to " + social::friends::player_name(name));
        }
      });
}

}  // namespace dori_launcher::screens::media::view
