// The store path's answers in the guided tour.

#include "dori/net/social/api.hpp"

namespace dori_net::social::api {

namespace {

// The balance equals the one in kRewards; change both together, or the tour shows two different
// amounts. Adjacent literals join with nothing between them, so each piece must carry its own
// commas.
constexpr const char* kWallet =
    R"({"balance":1340,"owner":true,"owned":["wings_bonedragon","wings_cobweb","wings_wraith","wings_phoenix",)"
    R"("aura_orbit","aura_ember","aura_void"]})";

// In each pack coins plus bonus gives the number in the id: 2300 + 200 for coins_2500 and 12000 +
// 3000 for coins_15000.
constexpr const char* kCatalog =
    R"({"currency":"EUR","checkoutEnabled":true,"coinPacks":[)"
    R"({"id":"coins_1200","coins":1200,"bonus":0,"price":4.99},)"
    R"({"id":"coins_2500","coins":2300,"bonus":200,"price":9.99},)"
    R"({"id":"coins_5500","coins":4700,"bonus":800,"price":19.99},)"
    R"({"id":"coins_15000","coins":12000,"bonus":3000,"price":49.99}],"items":[]})";

// The figures follow the ladder: invites one and two pay 300 each and the third pays 400, which
// makes the 1000 earned. The fourth falls in the step from 3 to 5, so nextReward is 400.
constexpr const char* kReferral =
    R"({"code":"DORI7K","friendCoins":300,"targetSeconds":7200,"maxInvites":10,"paidInvites":3,"earned":1000,)"
    R"("nextReward":400,"ladder":[{"from":1,"to":2,"coins":300},{"from":3,"to":5,"coins":400},)"
    R"({"from":6,"to":10,"coins":500}],"invites":[)"
    R"({"username":"Pebblewick","joinedAt":1759300000000,"playedSeconds":3120,"rewarded":false,"coins":0},)"
    R"({"username":"Marrowfen","joinedAt":1758800000000,"playedSeconds":7200,"rewarded":true,"coins":400},)"
    R"({"username":"Tindrel","joinedAt":1758200000000,"playedSeconds":7200,"rewarded":true,"coins":300},)"
    R"({"username":"Quillow","joinedAt":1757600000000,"playedSeconds":7200,"rewarded":true,"coins":300}],)"
    R"("invitedBy":null,"canRedeem":true,"redeemUntil":null})";

// The quests show three cases: 64 of 100 is unfinished, 60 of 60 can be claimed, and 5000 of 5000
// is already claimed and so no longer claimable.
constexpr const char* kRewards =
    R"({"onlineMinutes":42,"loginClaimed":false,"loginClaimable":true,"loginCoins":12,"streak":3,"quests":[)"
    R"({"id":"kill_100","title":"Defeat 100 mobs","progress":64,"target":100,"coins":10,"claimed":false,)"
    R"("claimable":false},)"
    R"({"id":"play_60","title":"Play for 1 hour","progress":60,"target":60,"coins":8,"claimed":false,)"
    R"("claimable":true},)"
    R"({"id":"walk_5k","title":"Travel 5 km","progress":5000,"target":5000,"coins":8,"claimed":true,)"
    R"("claimable":false}],)"
    R"("adsWatched":1,"adsPerDay":3,"adCoins":6,"adsEnabled":false,"resetsInSeconds":18720,"weeklyBonus":40,)"
    R"("weeklyBonusToday":false,"balance":1340})";

// The samples are fixed texts that always parse.
Json parse_sample(const char* text) {
  auto parsed = dori_core::parse_json(text);
  return parsed ? std::move(*parsed) : Json::object();
}

}  // namespace

Json sample_wallet(const std::vector<std::string>& tour_owned) {
  Json wallet = parse_sample(kWallet);
  // The tour's ids go after the fixed ones without a check for duplicates, so an id already in the
  // sample would be listed twice.
  for (const auto& id : tour_owned) wallet["owned"].push_back(id);
  return wallet;
}

Json sample_catalog() { return parse_sample(kCatalog); }
Json sample_referral() { return parse_sample(kReferral); }
Json sample_rewards() { return parse_sample(kRewards); }

Json sample_cosmetics(const std::vector<WingDesign>& designs, const std::vector<WingCollection>& collections) {
  static constexpr const char* kStatuses[] = {"released", "released", "testing", "released", "hidden"};
  Json out = Json::object();
  out["featured"] = "";
  // Set before the loop so that an empty input still gives an array; items is treated the same
  // way.
  out["collections"] = Json::array();
  for (const auto& c : collections) {
    out["collections"].push_back(
        Json::object({{"id", c.id}, {"name", c.name}, {"tag", c.tag}, {"description", c.description}}));
  }
  out["items"] = Json::array();
  Json starter = Json::array();
  for (std::size_t i = 0; i < designs.size(); ++i) {
    const auto& d = designs[i];
    // The same prefix as the wing ids in kWallet, so owned entries can be matched to these items.
    const std::string id = "wings_" + d.id;
    out["items"].push_back(Json::object(
        {{"id", id}, {"name", d.name}, {"price", d.price}, {"status", kStatuses[i % 5]}, {"accent", d.accent}}));
    // Takes the first three designs whose index modulo 5 is 0 or 1, which are 0, 1 and 5, all with
    // the status "released". Two designs give a bundle of two, and none gives an empty one.
    if (i % 5 <= 1 && starter.size() < 3) starter.push_back(id);
  }
  out["bundles"] = Json::array({Json::object({{"id", "starter"},
                                              {"name", "Starter Pack"},
                                              {"description", "Three favourites for new players"},
                                              {"items", starter},
                                              {"price", 4800},
                                              {"active", true}})});
  return out;
}

}  // namespace dori_net::social::api
