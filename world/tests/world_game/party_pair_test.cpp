// Two world games in one process joined by a pair of in-memory links that
// carry each message as its text, with "_from" added as the relay does:
// the guest says hello, takes the host's world and lands beside the host,
// sees the host's tile changes and mobs, and the host sees the guest.

#include <gtest/gtest.h>

#include <mutex>

#include "dori/world/coop/host.hpp"
#include "dori/world/world_game/party.hpp"
#include "sim/sim_support.hpp"

namespace dori_world::world_game::party_pair_cases {
namespace {

// One end of the pair: what it sends lands in the other end's inbox.
struct End : coop::Link {
  bool hosting = false;
  std::string key;  // how the other end names this one
  // Not owned: the case holds both ends by shared_ptr, and each must live as long as the other may
  // send.
  End* other = nullptr;
  std::vector<gson::JsonObject> inbox;
  bool is_host() const override { return hosting; }
  bool is_open() const override { return true; }
  std::size_t member_count() const override { return 1; }
  // The message is written and parsed again, so the receiver gets a copy that shares nothing with
  // the sender and holds only what the text form carries.
  void deliver(const gson::JsonObject& message) {
    std::string text;
    gson::write_object(text, message);
    auto copy = gson::parse_object(text);
    ASSERT_TRUE(copy);
    // The sender's own key is added, which is why the host's end is called "host" and the guest's
    // by its player id.
    copy->add_string("_from", key);
    other->inbox.push_back(std::move(*copy));
  }
  void send(const gson::JsonObject& message) override { deliver(message); }
  // With two ends there is one possible receiver, so the addressee is ignored.
  void send_to(std::string_view, const gson::JsonObject& message) override { deliver(message); }
  void send_line_to(std::string_view, std::string_view text) override {
    auto message = gson::parse_object(text);
    ASSERT_TRUE(message);
    deliver(*message);
  }
  // Passing a message on means telling a third member, and the pair has none.
  void forward(std::string_view, const gson::JsonObject&) override {}
  void kick(std::string_view) override {}
  // The inbox is emptied as it is handed over, so each message is taken once.
  std::vector<gson::JsonObject> drain() override { return std::exchange(inbox, {}); }
  void close() override {}
};

struct Member : coop::Host {
  std::string id;
  bool leader = false;
  explicit Member(std::string player, bool leads) : id(std::move(player)), leader(leads) {}
  std::optional<coop::PartyInfo> party() override { return coop::PartyInfo{{"host-1", "guest-2"}, "host-1"}; }
  std::optional<std::string> session_token() override { return "token"; }
  std::optional<std::string> self_id() override { return id; }
  std::string display_name() override { return id == "host-1" ? "Hana" : "Gil"; }
  bool is_leader() override { return leader; }
  // Returning a string makes this a failed attempt. The links are set by hand, so no session
  // should be asked for.
  coop::Outcome<std::shared_ptr<coop::Link>> open_relay(bool, const std::string&) override {
    return std::string("not used");
  }
  std::optional<coop::Skin> skin_of(const std::string&) override { return std::nullopt; }
};

TEST(PartyPair, AGuestJoinsTheHostsWorldAndSeesItChange) {
  testing::SimWorld host_side;
  testing::SimWorld guest_side;
  WorldGame& host = host_side.w;
  WorldGame& guest = guest_side.w;
  // A seed other than the host's, so that finding 12345 later proves the world was replaced.
  guest.reset(999);
  auto host_end = std::make_shared<End>();
  auto guest_end = std::make_shared<End>();
  host_end->hosting = true;
  host_end->key = "host";
  guest_end->key = "guest-2";
  host_end->other = guest_end.get();
  guest_end->other = host_end.get();
  host.host = std::make_shared<Member>("host-1", true);
  guest.host = std::make_shared<Member>("guest-2", false);
  host.link = host_end;
  guest.link = guest_end;
  // A cool-down this long keeps the poll from opening sessions of its own during the case.
  host.party_work.connect_cooldown = guest.party_work.connect_cooldown = 1e9;

  // A floor of 41 tiles laid before the guest joins. These edits can reach it only inside the
  // world the host sends, not as single tile changes.
  for (std::int32_t x = -10; x <= 30; ++x) host.set_block(Level::world(), x, 20, 3);
  host.px = 5.5;
  // Just above the top of the floor at y 20, so the host stands on it and does not overlap it.
  host.py = 20 - 0.0001;
  // The relay tells the host of the guest before the guest's first line.
  host_end->inbox.push_back(gson::parse_object(R"({"t":"_join","name":"Gil","_from":"guest-2"})").value());
  guest_end->send(gson::parse_object(R"({"t":"hello"})").value());
  // The host ticks first, so what it sends is waiting for the guest in the same frame, while the
  // guest's lines wait for the host's next one. The asserts leave only the lambda, not the case.
  const auto frame = [&] {
    ASSERT_FALSE(host.tick(host_side.shared, 1.0 / 60));
    ASSERT_FALSE(guest.tick(guest_side.shared, 1.0 / 60));
  };
  for (int i = 0; i < 3; ++i) frame();
  ASSERT_TRUE(guest.in_party_world);
  EXPECT_EQ(guest.overworld.seed, 12345);
  EXPECT_EQ(guest.banner, "Joined the party's world");
  EXPECT_EQ(guest.overworld.block_at(6, 20), 3U) << "the host's edits came along";
  // The host is at 5.5, so the guest must land between 6 and 7.
  EXPECT_NEAR(guest.px, 6.5, 0.5) << "beside the host";

  host.set_block(Level::world(), 8, 19, 10);
  // Twelve frames are 0.2 s, enough for the periodic states to go out both ways.
  for (int i = 0; i < 12; ++i) frame();
  EXPECT_EQ(guest.overworld.block_at(8, 19), 10U) << "a block the host placed";
  const RemotePlayer* seen_by_host = host.players.get("guest-2");
  ASSERT_NE(seen_by_host, nullptr) << "the guest's \"me\" reached the host";
  EXPECT_NEAR(seen_by_host->x, guest.px, 0.01);
  const RemotePlayer* seen_by_guest = guest.players.get("host-1");
  ASSERT_NE(seen_by_guest, nullptr) << "the host's list carries the host";
  EXPECT_EQ(guest.players.get("guest-2"), nullptr) << "but not the guest itself";

  sim::Sim& world_sim = host.ensure_sim(Level::world());
  world_sim.push_mob(sim::Mob(world_sim.next_id++, 0, 12.5, 20 - 0.0001));
  for (int i = 0; i < 12; ++i) frame();
  const sim::Sim& mirrored = guest.sims.at(Level::world().key());
  // Compared with the host's own count and not with 1, since the host's area may hold other mobs.
  ASSERT_EQ(mirrored.mobs.size(), world_sim.mobs.size());
  EXPECT_EQ(mirrored.mobs.back().kind, 0U);
  EXPECT_NEAR(mirrored.mobs.back().x, world_sim.mobs.back().x, 0.5) << "glides to the host's mob";
}

}  // namespace
}  // namespace dori_world::world_game::party_pair_cases
