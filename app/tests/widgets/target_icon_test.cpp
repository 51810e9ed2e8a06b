#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/data/address.hpp"
#include "dori/launcher/screens/servers/saved.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/icons.hpp"
#include "dori/testsupport/status_server.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/wait.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::widgets {
namespace {

using dori_core::settings::SavedServer;

SavedServer saved(std::string host, std::int32_t port) {
  SavedServer s;
  s.host = std::move(host);
  s.port = port;
  return s;
}

TEST(ServerAddress, HostBeforeTheLastColonPortAfterIt) {
  struct Case {
    const char* address;
    const char* host;
    std::int32_t port;
  } cases[] = {{"mc.example.net", "mc.example.net", 25565}, {"mc.example.net:25570", "mc.example.net", 25570},
               {"mc.example.net:", "mc.example.net", 25565},  {"mc.example.net:abc", "mc.example.net", 25565},
               {"mc.example.net:25570x", "mc.example.net", 25565}, {"mc.example.net:99999999999", "mc.example.net", 25565},
               {"mc.example.net:70000", "mc.example.net", 70000}, {"[::1]:25570", "[::1]", 25570},
               {"", "", 25565}, {":25565", ":25565", 25565}, {":25570", ":25570", 25565},
               {"mc.example.net:+25", "mc.example.net", 25}, {"mc.example.net:-5", "mc.example.net", -5},
               {"mc.example.net:+", "mc.example.net", 25565}, {"mc.example.net:-", "mc.example.net", 25565},
               {"mc.example.net:+-5", "mc.example.net", 25565}, {"mc.example.net:2147483648", "mc.example.net", 25565},
               {"::1", ":", 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(data::host_of(c.address), c.host) << c.address;
    EXPECT_EQ(data::port_of(c.address), c.port) << c.address;
  }
}

TEST(TargetHostPort, TheFirstSavedServerSpelledExactlyElseTheAddressItself) {
  const std::vector<SavedServer> servers = {saved("::1", 25565), saved("mc.example.net", 25565),
                                            saved("other.example.net", 25570), saved("other.example.net", 25571)};
  struct Case {
    const char* address;
    const char* host;
    std::int32_t port;
  } cases[] = {
      {"::1", "::1", 25565},                              // a saved server, not parsed
      {"mc.example.net", "mc.example.net", 25565},
      {"mc.example.net:25565", "mc.example.net", 25565},  // no match (saved as the host alone): parsed
      {"MC.example.net", "MC.example.net", 25565},        // exact spelling only
      {"other.example.net:25571", "other.example.net", 25571},
      {"other.example.net", "other.example.net", 25565},
      {"unknown.example.net:1234", "unknown.example.net", 1234},
  };
  for (const auto& c : cases) {
    const auto [host, port] = target_host_port(servers, c.address);
    EXPECT_EQ(host, c.host) << c.address;
    EXPECT_EQ(port, c.port) << c.address;
  }
  const auto [host, port] = target_host_port({}, "::1");
  EXPECT_EQ(host, ":");
  EXPECT_EQ(port, 1);
}

// An App whose data folder is a temp folder.
struct IconDesk {
  dori::testsupport::TempDir data;
  dori_ui::ui::Ui ui;
  app::AppPtr app;

  IconDesk() {
    app::AppParts parts;
    parts.env.data_dir = data.path();
    app = std::make_shared<app::App>(std::move(parts));
    app::detail::install_app(app);
  }
  ~IconDesk() { app::detail::forget_app(); }
};

TEST(TargetIcon, AServerShowsItsFaviconAProfileItsIconNothingAnEmptyRegion) {
  IconDesk desk;
  auto& ui = desk.ui;
  dori::testsupport::StatusServer server(dori::testsupport::status_reply(R"({"favicon": "data:image/png;base64,)" +
                                                                         std::string("not a picture") + R"("})"));
  const std::string address = "127.0.0.1:" + std::to_string(server.port());
  dori::testsupport::write_file(desk.data / "config/servers.json",
                                R"([{"name": "Local", "host": "127.0.0.1", "port": )" +
                                    std::to_string(server.port()) + "}]");
  dori_core::instance::Instance profile;
  profile.id = "p";

  const std::size_t before = completions::waiting();
  const NodeId served = target_icon(ui, profile, address, 32);
  const auto* pane = ui.node(served);
  EXPECT_TRUE(ui.has_class(served, "instance-icon-custom"));
  EXPECT_EQ(pane->pref_width, 32);
  EXPECT_EQ(pane->min_height, 32);
  const auto kids = ui.children(served);
  ASSERT_EQ(kids.size(), 1u);
  const auto* view = ui.node(kids[0])->kind.get<dori_ui::node::ImageViewData>();
  ASSERT_TRUE(view);
  EXPECT_TRUE(view->image.has_value());  // the logo, until the favicon comes
  EXPECT_TRUE(view->preserve_ratio);
  ASSERT_TRUE(dori::testsupport::eventually([&] {
    ui.run_posted_tasks();
    return completions::waiting() == before;
  }));
  EXPECT_EQ(server.accepted(), 1);

  const NodeId tile = target_icon(ui, profile, std::nullopt, 32);
  EXPECT_FALSE(ui.has_class(tile, "instance-icon-custom"));
  EXPECT_NE(ui.node(tile)->inline_style, nullptr);  // the glyph tile on the accent
  const NodeId none = target_icon(ui, std::nullopt, std::nullopt, 32);
  EXPECT_EQ(ui.node(none)->type_name, "Region");
  EXPECT_TRUE(ui.children(none).empty());
}

}  // namespace
}  // namespace dori_launcher::widgets
