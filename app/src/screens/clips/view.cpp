#include "dori/launcher/screens/clips/view.hpp"

#include <algorithm>
#include <optional>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/social/friends/texts.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/social.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::media::view {

void send_link(dori_ui::ui::Ui& ui, const LinkSend& send) {
  const dori_ui::node::SharedText chosen = ui.combo_value(send.chooser);
  if (!chosen) return;
  const auto found = std::find(send.names.begin(), send.names.end(), *chosen);
  const auto index = static_cast<std::size_t>(found - send.names.begin());
  if (found == send.names.end() || index >= send.friends.size()) return;
  const dori_net::social::Friend& to = send.friends[index];
  const app::AppPtr app = app::app();
  widgets::background(
      ui,
      [social = app->net() ? app->net()->social : nullptr, uuid = to.uuid,
       link = send.link]() -> std::optional<std::string> {
        if (!social) return std::string("Not connected to the Dori server");
        return dori_net::social::send_message(*social, uuid, "Check out my clip: " + link);
      },
      [anchor = send.anchor, name = to.username](dori_ui::ui::Ui& u, std::optional<std::string> error) {
        if (!u.live(anchor)) return;
        if (error) {
          widgets::toast(u, anchor, "warning", "#FF7A7E", "Couldn't send: " + *error);
        } else {
          widgets::toast(u, anchor, "check", "#3DDC97", "Sent to " + social::friends::player_name(name));
        }
      });
}

}  // namespace dori_launcher::screens::media::view
