#include "dori/launcher/widgets/favicon.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>
#include <vector>

#include "dori/launcher/common/res.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/raw_server.hpp"
#include "dori/testsupport/status_server.hpp"
#include "dori/testsupport/wait.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::widgets {
namespace {

using dori::testsupport::RawServer;
using dori::testsupport::status_reply;
using dori::testsupport::StatusServer;
using dori_ui::ui::Ui;
using namespace std::chrono_literals;

constexpr std::uint32_t kFaviconColour = 0xFF3366CCu;

std::string base64(const std::string& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::string favicon_png() {
  const std::vector<std::uint32_t> pixels(64 * 64, kFaviconColour);
  const auto png = dori_ui::image::Image::from_argb(64, 64, pixels)->encode_png();
  return {png->begin(), png->end()};
}

std::string status_with_favicon(const std::string& favicon) {
  return status_reply(R"({"version": {"name": "1.21"}, "favicon": ")" + favicon + R"("})");
}

const std::optional<dori_ui::image::Image>& shown(Ui& ui, dori_ui::node::NodeId view) {
  return ui.node(view)->kind.get<dori_ui::node::ImageViewData>()->image;
}

bool shows_logo(Ui& ui, dori_ui::node::NodeId view) {
  const auto& picture = shown(ui, view);
  const auto logo = res::image("logo.png", 36, 36);
  return picture && logo && picture->to_argb() == logo->to_argb();
}

bool shows_favicon(Ui& ui, dori_ui::node::NodeId view) {
  const auto& picture = shown(ui, view);
  return picture && picture->width() == 64 && picture->to_argb().front() == kFaviconColour;
}

// Runs the UI thread's tasks until every background task started meanwhile
// has delivered its completion.
void settle(Ui& ui, std::size_t waiting_before) {
  ASSERT_TRUE(dori::testsupport::eventually([&] {
    ui.run_posted_tasks();
    return completions::waiting() == waiting_before;
  }));
}

TEST(FaviconKey, PortAsGivenPingedWithinRangeElseTheDefault) {
  struct Case {
    std::int32_t port;
    const char* key;
    std::uint16_t pinged;
  } cases[] = {{25565, "mc.example.net:25565", 25565}, {0, "mc.example.net:0", 0},
               {65535, "mc.example.net:65535", 65535}, {65536, "mc.example.net:65536", 25565},
               {70000, "mc.example.net:70000", 25565}, {-1, "mc.example.net:-1", 25565}};
  for (const auto& c : cases) {
    EXPECT_EQ(favicon_key("mc.example.net", c.port), c.key);
    EXPECT_EQ(favicon_port(c.port), c.pinged) << c.port;
  }
}

TEST(LoadFavicon, TheServersPictureReplacesTheLogoElseTheLogoStays) {
  struct Case {
    const char* name;
    std::string reply;
    bool favicon;
  } cases[] = {
      {"favicon", status_with_favicon("data:image/png;base64," + base64(favicon_png())), true},
      {"favicon with line breaks", status_with_favicon(base64(favicon_png()).insert(8, "\\r\\n")), true},
      {"no favicon", status_reply(R"({"version": {"name": "1.21"}})"), false},
      {"not Base64", status_with_favicon("data:image/png;base64,iVBO Rw0K"), false},
      {"not a picture", status_with_favicon("data:image/png;base64," + base64("just text")), false},
      {"not a status reply", "\x05junk!", false},
  };
  dori::testsupport::FakeClock clock;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    forget_favicons();
    StatusServer server(c.reply);
    Ui ui;
    const auto view = ui.image_view(std::nullopt);
    const std::size_t before = completions::waiting();
    load_favicon(ui, view, "127.0.0.1", server.port());
    EXPECT_TRUE(shows_logo(ui, view));  // at once, before any answer
    settle(ui, before);
    EXPECT_EQ(shows_favicon(ui, view), c.favicon);
    EXPECT_EQ(shows_logo(ui, view), !c.favicon);

    // A remembered picture shows at once without a ping; a missing one
    // keeps the logo for a minute without a ping, then the key is pinged
    // again.
    const auto again = ui.image_view(std::nullopt);
    load_favicon(ui, again, "127.0.0.1", server.port());
    EXPECT_EQ(shows_favicon(ui, again), c.favicon);
    EXPECT_EQ(shows_logo(ui, again), !c.favicon);
    settle(ui, before);
    EXPECT_EQ(server.accepted(), 1);
    clock.advance(59s);
    load_favicon(ui, ui.image_view(std::nullopt), "127.0.0.1", server.port());
    settle(ui, before);
    EXPECT_EQ(server.accepted(), 1) << "within the minute";
    clock.advance(2s);
    const auto later = ui.image_view(std::nullopt);
    load_favicon(ui, later, "127.0.0.1", server.port());
    settle(ui, before);
    EXPECT_EQ(server.accepted(), c.favicon ? 1 : 2) << "after the minute";
    EXPECT_EQ(shows_favicon(ui, later), c.favicon);
  }
}

// The Home search rebuilds its rows at every keystroke: every row asking
// while the key's ping is in flight waits for that ping, and each row still
// there gets the picture.
TEST(LoadFavicon, RowsAskingMeanwhileShareThePingInFlight) {
  forget_favicons();
  StatusServer server(status_with_favicon(base64(favicon_png())), std::chrono::milliseconds(300));
  Ui ui;
  const std::size_t before = completions::waiting();
  std::vector<dori_ui::node::NodeId> views;
  for (int i = 0; i < 10; ++i) {
    views.push_back(ui.image_view(std::nullopt));
    load_favicon(ui, views.back(), "127.0.0.1", server.port());
    EXPECT_TRUE(shows_logo(ui, views.back()));
  }
  EXPECT_EQ(completions::waiting(), before + 1) << "one ping for the ten";
  ui.remove(views[3]);
  settle(ui, before);
  EXPECT_EQ(server.accepted(), 1);
  for (std::size_t i = 0; i < views.size(); ++i) {
    if (i == 3) continue;
    EXPECT_TRUE(shows_favicon(ui, views[i])) << i;
  }
}

TEST(LoadFavicon, ASilentOrClosedServerLeavesTheLogoAndBlocksNothing) {
  forget_favicons();
  Ui ui;
  RawServer silent([](RawServer::Session& s) { s.stay_silent(); });
  const auto view = ui.image_view(std::nullopt);
  const std::size_t before = completions::waiting();
  load_favicon(ui, view, "127.0.0.1", silent.port());
  ASSERT_TRUE(dori::testsupport::eventually([&] { return silent.accepted() == 1; }));
  ui.run_posted_tasks();
  EXPECT_TRUE(shows_logo(ui, view));
  EXPECT_EQ(completions::waiting(), before + 1);  // the ping still waits for the server
  silent.stop();
  settle(ui, before);
  EXPECT_TRUE(shows_logo(ui, view));

  int closed_port = 0;
  {
    RawServer gone([](RawServer::Session&) {});
    closed_port = gone.port();
  }
  const auto refused = ui.image_view(std::nullopt);
  load_favicon(ui, refused, "127.0.0.1", closed_port);
  settle(ui, before);
  EXPECT_TRUE(shows_logo(ui, refused));
}

TEST(LoadFavicon, APictureArrivingForAGoneNodeIsStillRemembered) {
  forget_favicons();
  StatusServer server(status_with_favicon(base64(favicon_png())));
  Ui ui;
  const auto view = ui.image_view(std::nullopt);
  const std::size_t before = completions::waiting();
  load_favicon(ui, view, "localhost", server.port());
  ui.remove(view);
  settle(ui, before);
  const auto later = ui.image_view(std::nullopt);
  load_favicon(ui, later, "localhost", server.port());
  EXPECT_TRUE(shows_favicon(ui, later));
  EXPECT_EQ(server.accepted(), 1);
}

}  // namespace
}  // namespace dori_launcher::widgets
