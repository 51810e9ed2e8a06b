#include "dori/launcher/widgets/favicon.hpp"

#include <optional>
#include <unordered_map>
#include <utility>

#include "dori/launcher/res.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/net/net/pinger.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::widgets {

namespace {

constexpr double kLogoBox = 36;

std::unordered_map<std::string, dori_ui::image::Image>& favicons() {
  thread_local std::unordered_map<std::string, dori_ui::image::Image> cache;
  return cache;
}

void show_favicon(dori_ui::ui::Ui& ui, dori_ui::node::NodeId image, const std::string& key,
                  const std::optional<std::string>& text) {
  if (!text) return;
  const auto bytes = decode_base64(*text);
  if (!bytes) return;
  auto picture = dori_ui::image::decode(*bytes);
  if (!picture) return;
  favicons().insert_or_assign(key, *picture);
  ui.set_image(image, std::move(*picture));
}

}  // namespace

std::string favicon_key(std::string_view host, std::int32_t port) {
  return std::string(host) + ":" + std::to_string(port);
}

std::uint16_t favicon_port(std::int32_t port) {
  return port >= 0 && port <= 65535 ? static_cast<std::uint16_t>(port) : dori_net::net::pinger::kDefaultPort;
}

void load_favicon(dori_ui::ui::Ui& ui, dori_ui::node::NodeId image, std::string_view host, std::int32_t port) {
  std::string key = favicon_key(host, port);
  if (const auto found = favicons().find(key); found != favicons().end()) {
    ui.set_image(image, found->second);
    return;
  }
  ui.set_image(image, res::image("logo.png", kLogoBox, kLogoBox));
  background(
      ui,
      [host = std::string(host), port = favicon_port(port)]() -> std::optional<std::string> {
        auto reply = dori_net::net::pinger::ping(host, port);
        if (!reply) return std::nullopt;
        return std::move(reply->favicon);
      },
      [image, key = std::move(key)](dori_ui::ui::Ui& u, std::optional<std::string> text) {
        show_favicon(u, image, key, text);
      });
}

}  // namespace dori_launcher::widgets
