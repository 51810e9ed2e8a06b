// The cards' pings against loopback status servers that misbehave: one
// that trickles its answer is cut off at the time limit with the timed-out
// text and cannot hold the ping threads from a healthy server; favicons
// arrive decoded, so filling a card stays short however big the answer.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "dori/canvas/codec/codec.hpp"
#include "dori/core/files/text.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/launcher/screens/servers/card.hpp"
#include "dori/launcher/screens/servers/motd.hpp"
#include "dori/launcher/widgets/favicon.hpp"
#include "dori/testsupport/raw_server.hpp"
#include "dori/testsupport/status_server.hpp"
#include "dori/testsupport/thread_time.hpp"
#include "dori/testsupport/wait.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::servers {
namespace {

using namespace std::chrono_literals;
using dori::testsupport::RawServer;
using dori::testsupport::read_frame;
using dori::testsupport::status_reply;
using dori::testsupport::StatusServer;
using dori_ui::ui::Ui;
using Clock = std::chrono::steady_clock;

constexpr const char* kTimedOut = "No answer from the server (timed out)";

// Reads the handshake and the status request, then sends a long answer
// one byte every `every`.
RawServer::Behaviour trickling(std::chrono::milliseconds every) {
  return [every](RawServer::Session& s) {
    read_frame(s);
    read_frame(s);
    s.trickle(status_reply(R"({"description":")" + std::string(4000, 'x') + R"("})"), every);
  };
}

// Runs the UI thread's tasks until the condition holds.
template <class Condition>
bool pump(Ui& ui, Condition condition, std::chrono::milliseconds limit) {
  return dori::testsupport::eventually(
      [&] {
        ui.run_posted_tasks();
        return condition();
      },
      limit);
}

TEST(ServerPing, AServerThatTricklesItsAnswerTimesOutWithinElevenSeconds) {
  RawServer server(trickling(2s));
  Ui ui;
  std::optional<PingOutcome> outcome;
  const auto started = Clock::now();
  ping_address(ui, "127.0.0.1", static_cast<std::uint16_t>(server.port()),
               [&](Ui&, PingOutcome o) { outcome = std::move(o); });
  ASSERT_TRUE(pump(ui, [&] { return outcome.has_value(); }, 20s)) << "the ping never ended";
  const auto waited = Clock::now() - started;
  ASSERT_FALSE(*outcome);
  EXPECT_EQ(outcome->error(), kTimedOut);
  EXPECT_LT(waited, 11s);
  EXPECT_GE(waited, 9s) << "the limit is ten seconds from the connection";
}

// "Refresh all" pressed more often than there are ping threads, with a
// server that trickles: the Add dialog's preview of a healthy server still
// gets its answer once the trickling pings reach their limit.
TEST(ServerPing, TricklingPingsEndAtTheirLimitAndLeaveRoomForAHealthyOne) {
  RawServer slow(trickling(2s));
  StatusServer healthy(status_reply(R"({"description":"healthy"})"));
  Ui ui;
  const dori_net::net::pinger::PingOptions limited{.time_limit = 500ms};
  std::vector<std::string> trickled;
  for (std::size_t round = 0; round < kPingWorkers + 1; ++round) {
    ping_address(
        ui, "127.0.0.1", static_cast<std::uint16_t>(slow.port()),
        [&](Ui&, PingOutcome o) { trickled.push_back(o ? std::string("answered") : o.error()); }, limited);
  }
  std::optional<PingOutcome> preview;
  ping_address(ui, "127.0.0.1", healthy.port(), [&](Ui&, PingOutcome o) { preview = std::move(o); });
  ASSERT_TRUE(pump(ui, [&] { return preview.has_value(); }, 15s)) << "the healthy ping never ran";
  ASSERT_TRUE(*preview) << preview->error();
  ASSERT_EQ((*preview)->reply.motd.size(), 1u);
  EXPECT_EQ((*preview)->reply.motd[0].text, "healthy");
  ASSERT_TRUE(pump(ui, [&] { return trickled.size() == kPingWorkers + 1; }, 15s));
  EXPECT_EQ(std::count(trickled.begin(), trickled.end(), kTimedOut), static_cast<long>(kPingWorkers + 1));
}

std::vector<std::uint8_t> png(std::uint32_t side, std::uint32_t argb) {
  const std::vector<std::uint32_t> pixels(static_cast<std::size_t>(side) * side, argb);
  auto bytes = dori_canvas::codec::encode_png(side, side, pixels);
  EXPECT_TRUE(bytes);
  return bytes.value_or(std::vector<std::uint8_t>{});
}

std::string with_favicon(const std::string& base64) {
  return status_reply(R"({"description":"icons","favicon":"data:image/png;base64,)" + base64 + R"("})");
}

PingCardNodes card_nodes(Ui& ui) {
  const auto label = [&ui] { return ui.label(dori_ui::node::kLabel, "Label", {"label"}, ""); };
  const NodeId motd =
      ui.create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::TextFlow), "TextFlow", {"server-motd"});
  return {motd, label(), label(), ping_bars(ui), label(), ui.image_view(std::nullopt)};
}

const std::optional<dori_ui::image::Image>& shown(Ui& ui, NodeId view) {
  return ui.node(view)->kind.get<dori_ui::node::ImageViewData>()->image;
}

// A 16 x 16 picture with 5 MiB behind it, 50 times, beside small favicons:
// the big ones are refused on the ping threads (the logo shows), the small
// ones come decoded, no card's filling takes a frame, and the remembered
// pictures are keyed by digests. A card's filling is timed in processor
// time: the ping threads keep a loaded machine busy meanwhile.
TEST(ServerPing, BigFaviconsAreRefusedAndSmallOnesComeDecoded) {
  constexpr std::uint32_t kColour = 0xFF3366CCu;
  std::vector<std::uint8_t> bloated = png(16, 0xFFAA0000u);
  bloated.resize(bloated.size() + 5 * 1024 * 1024, 0);
  StatusServer big(with_favicon(dori_core::files::encode_base64(bloated)));
  StatusServer small(with_favicon(dori_core::files::encode_base64(png(16, kColour))));
  const auto logo = res::image("logo.png", 36, 36);
  ASSERT_TRUE(logo);

  Ui ui;
  struct Card {
    PingCardNodes nodes;
    bool big = false;
  };
  std::vector<Card> cards;
  for (int i = 0; i < 55; ++i) cards.push_back({card_nodes(ui), i < 50});
  std::size_t filled = 0;
  std::chrono::nanoseconds slowest{};  // of the UI thread's processor time
  std::vector<std::string> failures;
  // Time enough for a loaded machine: the time limit is not what is tested.
  const dori_net::net::pinger::PingOptions patient{.time_limit = 120s};
  for (const Card& card : cards) {
    ping_address(
        ui, "127.0.0.1", card.big ? big.port() : small.port(),
        [&, nodes = card.nodes](Ui& u, PingOutcome o) {
          if (!o) failures.push_back(o.error());
          slowest = std::max(slowest, dori::testsupport::thread_time_of([&] { show_ping_result(nodes, u, o); }));
          ++filled;
        },
        patient);
  }
  // About two minutes of processor time in a sanitized build: on a loaded
  // two-core machine the pings may take several times that.
  ASSERT_TRUE(pump(ui, [&] { return filled == cards.size(); }, 600s)) << filled;
  ASSERT_EQ(failures, std::vector<std::string>{});
  EXPECT_LT(slowest, 16ms);
  for (const Card& card : cards) {
    const auto& picture = shown(ui, card.nodes.icon);
    ASSERT_TRUE(picture);
    if (card.big) {
      EXPECT_TRUE(picture->to_argb() == logo->to_argb()) << "the logo";
    } else {
      EXPECT_EQ(picture->width(), 16);
      EXPECT_EQ(picture->to_argb().front(), kColour);
    }
  }
  const widgets::RememberedFavicons remembered = widgets::remembered_favicons();
  EXPECT_GE(remembered.pictures, 1u);
  EXPECT_EQ(remembered.key_bytes, remembered.pictures * 64) << "SHA-256 digests in hexadecimal, no Base64";
}

}  // namespace
}  // namespace dori_launcher::screens::servers
