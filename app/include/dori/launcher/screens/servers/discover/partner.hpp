#pragma once
// A partner server's card: icon (from the service, the server's favicon or
// a coloured letter), name and PARTNER tag, live status, versions,
// description, perks, the address to copy and Join. Partner data comes from
// the service and is checked before use.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dori/core/json.hpp"
#include "dori/launcher/widgets/favicon.hpp"
#include "dori/net/net/pinger.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::discover {

using dori_ui::node::NodeId;

// "1,234,567"; "-" before a negative number.
std::string group_digits(std::int64_t value);

// A key's value of an object: a string as it is, else the default.
std::string text_of(const dori_core::Json& object, std::string_view key);
// A JSON integer within the signed 64-bit range; 0 for anything else.
std::int64_t integer_of(const dori_core::Json& object, std::string_view key);
bool flag_of(const dori_core::Json& object, std::string_view key);
// A text with something besides white space, untrimmed; none otherwise.
std::optional<std::string> content_of(const dori_core::Json& object, std::string_view key);

// The partner's accent when it is "#RGB", "#RRGGBB" or "#RRGGBBAA", else
// "#ff2d3c".
std::string accent_of(const dori_core::Json& partner);
// The name's first character upper-cased ("ß" gives "SS").
std::string letter_of(std::string_view name);
// "Code {code} · {percent}% off coins" and "Free cosmetic after {n} min",
// joined; none without perks.
std::optional<std::string> perks_of(const dori_core::Json& partner);
// "{base}/v1/partners/icon/{id}?s=128&v={icon}", id and icon percent-encoded.
std::string icon_url(std::string_view base, const dori_core::Json& partner);

// A partner address split for the ping: "host:port" with exactly one colon
// after the first character and a readable port; else the whole text on
// 25565.
struct HostPort {
  std::string host;
  std::uint16_t port = 25565;
  friend bool operator==(const HostPort&, const HostPort&) = default;
};
HostPort split_address(std::string_view address);

// Local pings of service-given addresses stay off this machine and the
// local networks, unless the service itself runs here.
dori_net::net::pinger::PingOptions partner_ping_options();

// Pings the address on a ping thread; `done` gets the answer, its favicon
// decoded, or none.
void ping_locally(dori_ui::ui::Ui& ui, const std::string& address,
                  std::function<void(dori_ui::ui::Ui&, std::optional<widgets::ServerStatus>)> done);
// The picture, 48 x 48 with rounded corners, as the box's only child.
void show_icon(dori_ui::ui::Ui& ui, NodeId box, const dori_ui::image::Image& picture, bool smooth);

NodeId partner_card(dori_ui::ui::Ui& ui, const dori_core::Json& partner, NodeId join);

}  // namespace dori_launcher::screens::discover
