// The party's data lines as a peer sends them: cut into lines as the relay
// client reads its socket, each line made a message (or dropped) by its
// line reader, then taken in by a host's world game from guest "g1" or
// "g2" and by a guest's from "host", the host's simulations stepped once
// over what came, and the guest's. Whatever arrives, no position either world keeps passes
// the world's reach.
//
// The input is the stream itself; each byte 0x01 starts a new chunk, as a
// socket read may end anywhere.

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dori/world/coop/link.hpp"
#include "dori/world/coop/messages.hpp"
#include "dori/world/coop/readers.hpp"
#include "dori/world/coop/relay_client.hpp"
#include "dori/world/sim/step.hpp"
#include "dori/world/world_game/save.hpp"
#include "dori/world/world_game/world_game.hpp"
#include "fuzz_support.hpp"

namespace {

namespace world = dori_world;

// A link that takes what the world sends and keeps nothing.
struct Sink final : world::coop::Link {
  explicit Sink(bool hosting) : hosting_(hosting) {}
  bool is_host() const override { return hosting_; }
  bool is_open() const override { return true; }
  std::size_t member_count() const override { return 2; }
  void send(const world::gson::JsonObject&) override {}
  void send_to(std::string_view, const world::gson::JsonObject&) override {}
  void forward(std::string_view, const world::gson::JsonObject&) override {}
  void send_line_to(std::string_view, std::string_view) override {}
  void kick(std::string_view) override {}
  std::vector<world::gson::JsonObject> drain() override { return {}; }
  void close() override {}

 private:
  bool hosting_;
};

struct Side {
  world::shared::Shared shared{0xFF121015, 0xFFD7262D, true};
  world::world_game::WorldGame game{12345};
  explicit Side(bool hosting) {
    game.link = std::make_shared<Sink>(hosting);
    game.party_work.members = {"g1", "g2", "host", "null"};
  }
};

bool within_reach(double v) { return std::isfinite(v) && std::abs(v) <= world::coop::kWorldReach; }

void check_players(const world::world_game::WorldGame& w) {
  for (const auto entry : w.players.iter()) {
    dori_fuzz::require(within_reach(entry.value.x) && within_reach(entry.value.y), "a player beyond the world's reach");
  }
}

// Each area's simulation one step on, with the players standing there.
void step_areas(Side& side, bool authoritative) {
  for (auto& [key, sim] : side.game.sims) {
    std::vector<world::sim::Player> there;
    for (const auto entry : side.game.players.iter()) {
      const auto level = world::world_game::parse_dungeon_key(entry.value.level).value_or(world::world_game::Level::world());
      if (!entry.value.down && level.key() == key) there.push_back({entry.key, entry.value.x, entry.value.y});
    }
    (void)world::sim::step(sim, side.game, side.shared, there, authoritative, 1.0 / 60);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Side host(true);
  Side guest(false);
  world::coop::LineAssembler lines;
  std::size_t count = 0;
  const auto take = [&](std::string_view line) {
    const std::string_view from = count++ % 2 == 0 ? "g1" : "g2";
    if (auto message = world::coop::read_data_line(line, from, world::coop::kGuestLineLimit)) {
      (void)world::coop::handle_message(host.game, host.shared, message->deep_clone());
    }
    if (auto message = world::coop::read_data_line(line, "host")) {
      (void)world::coop::handle_message(guest.game, guest.shared, std::move(*message));
    }
  };
  std::string_view stream = dori_fuzz::text_of(data, size);
  while (!stream.empty()) {
    const std::size_t cut = stream.find('\x01');
    lines.feed(stream.substr(0, cut), take);
    if (cut == std::string_view::npos) break;
    stream.remove_prefix(cut + 1);
  }
  check_players(host.game);
  check_players(guest.game);
  // What each kept moves its mobs and arrows once.
  step_areas(host, true);
  step_areas(guest, false);
  return 0;
}
