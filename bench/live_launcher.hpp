#pragma once
// The launcher's real window in a benchmark (live_shell.hpp runs it): the
// replies of a signed-in player's services wearing a skin, and a
// click on the rail's item of a page.

#include <cstdint>
#include <string>
#include <vector>

#include "dori/launcher/shell/nav_rail.hpp"
#include "figure_skins.hpp"
#include "live/live_shell.hpp"

namespace dori_bench {

// The wallet, the Discord link and the Minecraft profile with the skin
// (PNG bytes; the built-in one by default), as a signed-in player's services
// answer.
inline void route_signed_in_player(dori::testsupport::FixtureServer& server,
                                   const std::vector<std::uint8_t>& png = figure_skin_png(false)) {
  using dori::testsupport::Reply;
  server.route("GET", "/v1/store/wallet", Reply::json(R"({"balance":0,"owned":[]})"));
  server.route("GET", "/v1/discord/status", Reply::json(R"({"linked":false})"));
  server.route("GET", "/minecraft/profile",
               Reply::json(R"({"skins":[{"state":"ACTIVE","url":")" + server.url("/skin.png") +
                           R"(","variant":"CLASSIC"}]})"));
  server.route("GET", "/skin.png", Reply::text(std::string(png.begin(), png.end())));
}

// Clicks the rail's item of the page once nothing moves.
inline void click_rail(const dori_ui::app::Wake& wake, const std::string& window, const std::string& page) {
  dori_launcher::testing::click_at_rest(wake, window, [&](dori_ui::ui::Ui&) {
    const auto rail = dori_launcher::app::app()->shell_handles().rail;
    return rail ? rail->item_for(page).value_or(dori_ui::node::NodeId{}) : dori_ui::node::NodeId{};
  });
}

}  // namespace dori_bench
