// Party play in the world game over the stand-in relay on the loopback: a
// "set" from one guest through the host to a second guest (median and 95th
// percentile over 300 edits, each side taking its messages in as soon as
// they come; in play each receiver adds up to one frame of its own); the
// host's CPU share at 60 ticks a second with three guests standing still,
// against the same world played alone; and, with 20 mobs around the
// players, the size and rate of the host's "sim" lines.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "coop/fake_relay.hpp"
#include "dori/testsupport/thread_time.hpp"
#include "dori/world/coop/host.hpp"
#include "dori/world/coop/messages.hpp"
#include "dori/world/world_game/party.hpp"
#include "sim/sim_support.hpp"

namespace {

namespace coop = dori_world::coop;
namespace wg = dori_world::world_game;
using Clock = std::chrono::steady_clock;

constexpr int kEdits = 300;

// One member of a party of four led by "host-1", whose sessions are opened
// before play (`open_relay` is never asked).
struct Member : coop::Host {
  std::string id;
  explicit Member(std::string player) : id(std::move(player)) {}
  std::optional<coop::PartyInfo> party() override { return coop::PartyInfo{{"host-1", "g-1", "g-2", "g-3"}, "host-1"}; }
  std::optional<std::string> session_token() override { return "code-" + id; }
  std::optional<std::string> self_id() override { return id; }
  std::string display_name() override { return id; }
  bool is_leader() override { return id == "host-1"; }
  coop::Outcome<std::shared_ptr<coop::Link>> open_relay(bool, const std::string&) override {
    return std::string("opened before play");
  }
  std::optional<coop::Skin> skin_of(const std::string&) override { return std::nullopt; }
};

// A host and `guests` guests, their sessions paired by the relay, every
// guest in the host's world.
struct Party {
  coop::testing::FakeRelay relay;
  dori_world::testing::SimWorld host;
  std::vector<std::unique_ptr<dori_world::testing::SimWorld>> guests;

  explicit Party(int count) {
    host.w.host = std::make_shared<Member>("host-1");
    auto link = coop::relay_client(relay.address(), true, "code-host-1");
    if (link) host.w.link = *link;
    for (int i = 1; i <= count; ++i) {
      const std::string id = "g-" + std::to_string(i);
      relay.member("code-" + id, id, id);
      auto& side = *guests.emplace_back(std::make_unique<dori_world::testing::SimWorld>());
      side.w.reset(900 + i);
      side.w.host = std::make_shared<Member>(id);
      auto joined = coop::relay_client(relay.address(), false, "code-" + id);
      if (joined) {
        side.w.link = *joined;
        say_hello(side.w);
      }
    }
    const auto end = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < end && !all_in()) {
      tick(host, 0);
      for (auto& g : guests) tick(*g, 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  ~Party() {
    host.w.leave_party("");
    for (auto& g : guests) g->w.leave_party("");
  }
  static void say_hello(wg::WorldGame& w) {
    dori_world::gson::JsonObject hello;
    hello.add_str("t", "hello");
    w.link->send(hello);
  }
  static void tick(dori_world::testing::SimWorld& side, double dt) { side.w.tick(side.shared, dt); }
  bool all_in() const {
    return host.w.players.size() == guests.size() &&
           std::all_of(guests.begin(), guests.end(), [](const auto& g) { return g->w.in_party_world; });
  }
  // The guests standing still on the host's spot.
  void stand_together() {
    for (auto& g : guests) {
      g->w.px = host.w.px;
      g->w.py = host.w.py;
    }
  }
};

// Every message of `w`'s inbox handled as a tick would.
void take_in(dori_world::testing::SimWorld& side) {
  for (auto& message : side.w.link->drain()) {
    static_cast<void>(coop::handle_message(side.w, side.shared, std::move(message)));
  }
}

void BM_SetGuestToHostToGuest(benchmark::State& state) {
  for (auto _ : state) {
    Party party(2);
    if (!party.all_in()) {
      state.SkipWithError("the guests never joined");
      return;
    }
    auto& a = *party.guests[0];
    auto& b = *party.guests[1];
    std::vector<double> us;
    // The host takes a guest's edit only within the guest's reach of where it
    // last said it stands and no faster than its pace of messages: the
    // edits go round guest a's spot, one every 20 ms, each a block other
    // than the one there.
    const auto ax = static_cast<std::int32_t>(std::lround(a.w.px));
    const auto ay = static_cast<std::int32_t>(std::lround(a.w.py));
    for (int i = 0; i < kEdits; ++i) {
      const std::int32_t x = ax - 30 + i % 61;
      const std::int32_t y = ay - 30 + i / 61;
      const std::uint32_t id = b.w.overworld.block_at(x, y) == 3 ? 4 : 3;
      dori_world::gson::JsonObject set;
      set.add_str("t", "set");
      set.add_str("l", "world");
      set.add_int("x", x);
      set.add_int("y", y);
      set.add_int("id", id);
      const auto sent = Clock::now();
      a.w.link->send(set);
      bool arrived = false;
      while (!arrived && Clock::now() - sent < std::chrono::seconds(5)) {
        take_in(party.host);
        take_in(b);
        arrived = b.w.overworld.block_at(x, y) == id;
      }
      if (arrived) us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
      std::this_thread::sleep_until(sent + std::chrono::milliseconds(20));
    }
    std::sort(us.begin(), us.end());
    const auto at = [&](double p) {
      return us.empty() ? -1 : us[std::min(us.size() - 1, static_cast<std::size_t>(p * static_cast<double>(us.size())))];
    };
    state.SetIterationTime(at(0.5) / 1e6);
    state.counters["median_us"] = at(0.5);
    state.counters["p95_us"] = at(0.95);
    state.counters["arrived"] = static_cast<double>(us.size());
  }
}
BENCHMARK(BM_SetGuestToHostToGuest)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Five seconds of 60 ticks a second; the host's thread time over them.
struct Played {
  double host_percent = 0;
  double sim_lines_per_second = 0;
  double sim_line_bytes = 0;
};
Played play(Party& party, bool with_guests) {
  const auto frame = std::chrono::microseconds(16'667);
  const int ticks = 300;
  // The first guest's data link: what the host sends that guest.
  const std::size_t data_link = with_guests ? party.relay.find("ARCADE DATA code-host-1 1").value_or(0) : 0;
  const std::size_t before = with_guests ? party.relay.in(data_link).size() : 0;
  std::chrono::nanoseconds host_time{};
  auto next = Clock::now();
  for (int i = 0; i < ticks; ++i) {
    host_time += dori::testsupport::thread_time_of([&] { Party::tick(party.host, 1.0 / 60); });
    if (with_guests) {
      for (auto& g : party.guests) Party::tick(*g, 1.0 / 60);
    }
    next += frame;
    std::this_thread::sleep_until(next);
  }
  Played out;
  out.host_percent = std::chrono::duration<double>(host_time).count() / (ticks / 60.0) * 100;
  if (with_guests) {
    const std::string sent = party.relay.in(data_link).substr(before);
    std::size_t lines = 0;
    std::size_t bytes = 0;
    const std::string sim = R"({"t":"sim")";
    for (std::size_t at = sent.find(sim); at != std::string::npos; at = sent.find(sim, at + 1)) {
      ++lines;
      bytes += sent.find('\n', at) - at + 1;
    }
    out.sim_lines_per_second = lines / (ticks / 60.0);
    out.sim_line_bytes = lines ? static_cast<double>(bytes) / static_cast<double>(lines) : 0;
  }
  return out;
}

void BM_HostWithThreeGuestsStandingStill(benchmark::State& state) {
  const bool mobs = state.range(0) == 1;
  for (auto _ : state) {
    Party party(3);
    if (!party.all_in()) {
      state.SkipWithError("the guests never joined");
      return;
    }
    party.stand_together();
    if (mobs) {
      dori_world::sim::Sim& s = party.host.w.ensure_sim(party.host.w.level);
      for (int i = 0; i < 20; ++i) {
        dori_world::sim::Mob slime(s.next_id++, 0, party.host.w.px + 4 + i % 10, party.host.w.py - 1 - i / 10);
        s.push_mob(slime);
      }
    }
    const Played played = play(party, true);
    state.SetIterationTime(played.host_percent / 100);
    state.counters["host_core_percent"] = played.host_percent;
    state.counters["sim_per_s"] = played.sim_lines_per_second;
    state.counters["sim_bytes"] = played.sim_line_bytes;
    state.counters["sim_bytes_per_s"] = played.sim_lines_per_second * played.sim_line_bytes;
  }
}
BENCHMARK(BM_HostWithThreeGuestsStandingStill)->ArgName("mobs20")->Arg(0)->Arg(1)->Iterations(1)->UseManualTime();

// The baseline: the host's world played alone.
void BM_HostAlone(benchmark::State& state) {
  for (auto _ : state) {
    Party party(0);
    party.host.w.leave_party("");
    party.host.w.host.reset();  // no party: nothing to connect to
    const Played played = play(party, false);
    state.SetIterationTime(played.host_percent / 100);
    state.counters["host_core_percent"] = played.host_percent;
  }
}
BENCHMARK(BM_HostAlone)->Iterations(1)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
