#pragma once
// The Servers page in the started shell over a temporary data folder, its
// saved servers on loopback status servers and the service on the fixture
// server; what the page tests read of it.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dori/canvas/codec/codec.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/files/text.hpp"
#include "dori/core/json.hpp"
#include "dori/launcher/screens/servers/join.hpp"
#include "dori/launcher/screens/servers/motd.hpp"
#include "dori/launcher/screens/servers/page.hpp"
#include "dori/testsupport/status_server.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/textinput/dispatch.hpp"
#include "start/page_fixture.hpp"

namespace dori_launcher::testing {

// A status reply: a message of the day, players and a favicon of that
// colour ("" for none).
inline std::string status_json(const std::string& motd, int online, int max, std::uint32_t favicon_argb = 0) {
  dori_core::Json status = {{"version", {{"name", "Paper 1.21.4"}, {"protocol", 769}}},
                            {"players", {{"online", online}, {"max", max}}},
                            {"description", motd}};
  if (favicon_argb != 0) {
    std::vector<std::uint32_t> pixels(64 * 64, favicon_argb);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      if ((i / 64 / 16 + i % 64 / 16) % 2 == 0) pixels[i] = 0xff1b1617;
    }
    const auto png = dori_canvas::codec::encode_png(64, 64, pixels);
    status["favicon"] = "data:image/png;base64," + dori_core::files::encode_base64(*png);
  }
  return status.dump();
}

// A port nothing listens on.
inline std::uint16_t closed_port() {
  dori::testsupport::RawServer gone([](dori::testsupport::RawServer::Session&) {});
  return static_cast<std::uint16_t>(gone.port());
}

class ServersTest : public PageTest {
 protected:
  explicit ServersTest(bool scripted = false) : PageTest(scripted) {}
  // The search typed in one test doesn't reach the next.
  ~ServersTest() override {
    screens::servers::set_launcher_for_tests(nullptr);
    screens::servers::kept_search() = {};
  }

  dori::testsupport::FixtureServer& service() { return server(); }
  std::filesystem::path servers_file() { return w_.data_dir() / "config" / "servers.json"; }
  void write_servers(const std::string& json) {
    ASSERT_TRUE(dori_core::files::create_dirs(servers_file().parent_path()));
    ASSERT_TRUE(dori_core::files::write_atomic(servers_file(), json));
  }
  dori_core::Json stored() {
    const auto bytes = dori_core::files::read_file(servers_file());
    return bytes ? dori_core::Json::parse(*bytes) : dori_core::Json();
  }

  void open() {
    w_.app->navigate(ui(), "servers");
    settle();
  }
  // The texts below the node, in tree order.
  std::vector<std::string> texts_below(dori_ui::node::NodeId node) { return w_.texts_under(node); }
  // The first node of the class in a layer over the window.
  std::optional<dori_ui::node::NodeId> in_layer(const std::string& selector) {
    for (const auto layer : ui().windows()[w_.handles.window].layers) {
      const auto found = ui().lookup_all(layer, selector);
      if (!found.empty()) return found.front();
    }
    return std::nullopt;
  }
  // Chooses the item of an open menu by its text, as a click releases on it.
  void choose(const std::string& text) {
    const auto label = layer_text(text);
    ASSERT_TRUE(label) << text;
    dori_ui::event::InputEvent release;
    release.type = dori_ui::event::EventType::Released;
    release.button = dori_ui::event::MouseButton::Primary;
    dori_ui::textinput::handle_input(ui(), ui().node(*label)->parent.value(), release);
    w_.world.pulses(2);
  }
  std::vector<dori_ui::node::NodeId> cards() { return ui().lookup_all(w_.handles.content_host, ".server-card"); }
  // The ping value of each card that answered ("12 ms"), with its bars.
  std::vector<std::pair<dori_ui::node::NodeId, dori_ui::node::NodeId>> answered_pings() {
    std::vector<std::pair<dori_ui::node::NodeId, dori_ui::node::NodeId>> out;
    for (const dori_ui::node::NodeId card : cards()) {
      const auto values = ui().lookup_all(card, ".server-stat-value");
      const auto bars = ui().lookup_all(card, ".ping-bar");
      if (values.size() < 2 || bars.empty() || !ui().text(values[1]).ends_with(" ms")) continue;
      out.emplace_back(values[1], ui().node(bars[0])->parent.value_or(dori_ui::node::NodeId{}));
    }
    return out;
  }
  // A loopback answer takes a millisecond or two, and over 60 ms on a
  // loaded machine: for a description or a picture, each answered card
  // shows its ping as a 12 ms answer does.
  void show_pings_as_12_ms() {
    for (const auto& [ping, bars] : answered_pings()) screens::servers::show_latency(ui(), ping, bars, 12);
    ui().layout();
  }
  // Pulses until no card's stat value is "…" any more.
  bool all_answered() {
    return w_.world.pulse_until([&] {
      const auto values = texts_of(".server-stat-value");
      return std::none_of(values.begin(), values.end(), [](const std::string& t) { return t == "\u2026"; });
    });
  }
};

}  // namespace dori_launcher::testing
