#pragma once
// The emote wheel's world: the started shell against the loopback service
// (testing::PartyWorld) with three emotes in the catalogue, owned, on the
// wheel's slots, one of them with an animation the service serves. Shared by
// the wheel's tests, its benchmark and its real-window test.

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "app/key_press.hpp"
#include "dori/core/download/download.hpp"
#include "dori/core/network/backend.hpp"
#include "dori/core/settings/json_file.hpp"
#include "dori/launcher/screens/cosmetics/emote_wheel.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/ui_random.hpp"
#include "start/party_world.hpp"

namespace dori_launcher::testing {

// A looping wave of the right arm raised over the head, three frames at 4 fps.
inline constexpr const char* kWaveAnimation = R"({"frames": [
  [[0, 0, 0, 0, 0, 0], [0, 0, 0, 0, 0, 0], [-5, 2, 0, 0, 0, 2.6], [5, 2, 0, 0, 0, 0], [-1.9, 12, 0, 0, 0, 0], [1.9, 12, 0, 0, 0, 0]],
  [[0, 0, 0, 0, 0.2, 0], [0, 0, 0, 0, 0, 0], [-5, 2, 0, 0, 0, 3.1], [5, 2, 0, 0, 0, 0], [-1.9, 12, 0, 0, 0, 0], [1.9, 12, 0, 0, 0, 0]],
  [[0, 0, 0, 0, 0, 0], [0, 0, 0, 0, 0, 0], [-5, 2, 0, 0, 0, 2.6], [5, 2, 0, 0, 0, 0], [-1.9, 12, 0, 0, 0, 0], [1.9, 12, 0, 0, 0, 0]]],
  "fps": 4, "loop": true,
  "events": [{"fx": "notes", "t": 0.1, "shape": "notes", "at": "head", "count": 6, "color": "#ffd166"}]})";

// The player owns what the test says; nothing else of the service client.
class Owning final : public dori_core::network::NoBackend {
 public:
  explicit Owning(std::vector<std::string> owned) : owned_(std::move(owned)) {}
  bool is_owned(const std::string& id) const override {
    return std::find(owned_.begin(), owned_.end(), id) != owned_.end();
  }

 private:
  std::vector<std::string> owned_;
};

// The wheel's slots in cosmetics-emotes.json.
inline void write_wheel(const std::filesystem::path& data_dir, const std::vector<std::optional<std::string>>& slots) {
  dori_core::Json list = dori_core::Json::array();
  for (const auto& s : slots) list.push_back(s ? dori_core::Json(*s) : dori_core::Json(nullptr));
  dori::testsupport::write_file(dori_core::settings::account_config_path(data_dir, "cosmetics-emotes.json"),
                                dori_core::Json{{"slots", list}}.dump());
}

// The catalogue's emotes "wave" (its animation served by `server`), "dance"
// (an animation file that is never served) and "nod" (none), and the
// wheel's slots. Returns the wave's animation file id.
inline std::string write_emote_files(const std::filesystem::path& data_dir, dori::testsupport::FixtureServer& server,
                                     const std::vector<std::optional<std::string>>& slots) {
  const std::string wave = dori_core::download::sha256_hex(kWaveAnimation);
  const auto item = [](const char* id, const char* name, std::optional<std::string> anim) {
    dori_core::Json files = dori_core::Json::object();
    if (anim) files["anim"] = *anim;
    return dori_core::Json{{"id", id}, {"type", "emote"}, {"name", name}, {"accent", "#4aa3ff"}, {"files", files}};
  };
  dori::testsupport::write_file(
      data_dir / "cache/cosmetics/launcher-catalog.json",
      dori_core::Json{{"items",
                       {item("emote_wave", "Wave", wave),
                        item("emote_dance", "Dance", dori_core::download::sha256_hex("never served")),
                        item("emote_nod", "Nod", std::nullopt)}}}
          .dump());
  server.route("GET", "/v1/assets/file/" + wave, dori::testsupport::Reply::text(kWaveAnimation));
  write_wheel(data_dir, slots);
  return wave;
}

// The emotes of `write_emote_files`, all owned.
inline std::string write_emotes(const std::filesystem::path& data_dir, dori::testsupport::FixtureServer& server,
                                const std::vector<std::optional<std::string>>& slots) {
  const std::string wave = write_emote_files(data_dir, server, slots);
  dori_core::network::install(std::make_shared<Owning>(std::vector<std::string>{"emote_wave", "emote_dance", "emote_nod"}));
  return wave;
}

struct WheelWorld : PartyWorld {
  std::string wave_file;

  explicit WheelWorld(const std::vector<std::optional<std::string>>& slots = {"wave", std::nullopt, "dance", "nod"})
      : wave_file(write_emotes(shell.data_dir(), service.server(), slots)) {
    dori_ui::seed_ui_random(5);
  }
  ~WheelWorld() {
    if (screens::emote_wheel::is_open()) screens::emote_wheel::close(ui());
    dori_core::network::install(nullptr);
  }

  void open() {
    screens::emote_wheel::toggle(ui(), shell.handles.window_root,
                                 [this](dori_ui::ui::Ui&, const std::string& id) { picked.push_back(id); });
    ui().run_posted_tasks();
    ASSERT_TRUE(shell.settle_motion());
    ui().layout();
  }
  NodeId scrim() { return screens::emote_wheel::open_scrim().value_or(NodeId{}); }
  NodeId disc() { return ui().children(scrim()).front(); }
  NodeId ring() { return ui().children(disc()).front(); }
  NodeId segment(int i) { return ui().lookup_all(scrim(), ".emote-wheel-seg")[static_cast<std::size_t>(i)]; }
  NodeId cell(int i) { return ui().children(ring())[static_cast<std::size_t>(2 + 2 * i)]; }
  std::string centre() { return ui().text(ui().lookup_all(scrim(), ".emote-wheel-center").front()); }
  std::string sub() { return ui().text(ui().lookup_all(scrim(), ".emote-wheel-sub").front()); }
  // The pointer `distance` points from the disc's centre towards slot `slot`.
  void point(int slot, double distance = 120) {
    const dori_ui::ui::Bounds b = ui().bounds_in_window(disc());
    const double a = (slot * 45.0 - 90) * std::numbers::pi / 180;
    dori_ui::event::handle_pointer_moved(ui(), shell.handles.window,
                                         std::pair{b.x + b.width / 2 + distance * std::cos(a),
                                                   b.y + b.height / 2 + distance * std::sin(a)});
  }
  // Escape pressed where the window's keys go (the focused scrim).
  bool escape() { return key_taken(ui(), dori_ui::event::key::kEscape); }
  // B let go, as the window root's key-release handler of the start gets it.
  bool release_b() {
    dori_ui::event::InputEvent e;
    e.type = dori_ui::event::EventType::KeyReleased;
    e.key = dori_ui::event::key::kB;
    screens::emote_wheel::release_handler(shell.handles.window_root)(ui(), e);
    return e.consumed;
  }
  // Pulses until the closing fade has removed the scrim.
  bool gone(NodeId old_scrim) {
    return shell.world.pulse_until([&] { return !ui().live(old_scrim); });
  }

  std::vector<std::string> picked;
};

}  // namespace dori_launcher::testing
