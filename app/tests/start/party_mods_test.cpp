// The leader's shared mod list: the list built from a real mods folder with
// the loopback catalogue (version_file by SHA-1), and "Everyone uses my
// mods" in the started shell sending it to the service and withdrawing it.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dori/core/download/download.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/launcher/screens/social/party/mod_list.hpp"
#include "dori/launcher/shell/launch_bar.hpp"
#include "dori/launcher/widgets/selected.hpp"
#include "dori/net/catalogue/lookup.hpp"
#include "dori/net/party/mod_sync.hpp"
#include "start/party_world.hpp"
#include "zone_guard.hpp"

namespace dori_launcher::screens::social::party {
namespace {

using dori::testsupport::Reply;
using dori_core::Json;
using testing::kSelf;
using testing::party_member;
using testing::party_record;

// The catalogue's version of a known jar; its file's digest in capitals.
std::string version_reply(const std::string& sha1) {
  std::string upper = sha1;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return R"({"game_versions":["1.21.4"],"loaders":["fabric"],"id":"ver1","project_id":"proj1","name":"B",)"
         R"("version_number":"1.0","files":[{"hashes":{"sha1":")" +
         upper + R"("},"url":"https://cdn.modrinth.com/data/proj1/versions/ver1/b.jar","filename":"b.jar",)"
                 R"("primary":true,"size":5}],"dependencies":[]})";
}

class PartyMods : public ::testing::Test {
 protected:
  PartyMods() {
    w_.shell.add_profile(testing::survival_profile());
    for (const char* file : {"b.jar", "A.JAR", "c.jar.disabled", "Fabric-API-1.jar", "veru-rozoze-2.jar", "notes.txt"}) {
      dori::testsupport::write_file(mods() / file, std::string("bytes of ") + file);
    }
    shell::launch_bar::update(*w_.shell.app, w_.ui());
  }
  void TearDown() override { EXPECT_TRUE(w_.shell.world.settle()); }
  std::filesystem::path mods() const { return dori_core::instance::mods_dir(w_.shell.data_dir(), "survival"); }
  std::string sha1_of(const std::string& file) { return *dori_core::download::sha1_file(mods() / file); }
  // The catalogue knows b.jar; any other digest is unknown to it.
  void serve_catalogue() {
    w_.shell.world.server.route("GET", "/v2/version_file/" + sha1_of("b.jar"), Reply::json(version_reply(sha1_of("b.jar"))));
  }

  // The check box's press (it switches the box), expecting it on or off.
  void toggle(bool on) {
    const std::optional<NodeId> box = w_.find("Everyone uses my mods");
    ASSERT_TRUE(box);
    EXPECT_NE(widgets::is_selected(w_.ui(), *box), on);
    w_.press(*box);
  }

  testing::FriendsTime time_{1'773'154'800'000};
  testing::ZoneGuard zone_{"UTC0"};
  testing::PartyWorld w_;
};

TEST_F(PartyMods, TheListHoldsTheJarsWithWhatTheCatalogueKnows) {
  serve_catalogue();
  const dori_net::modrinth::Client catalogue;
  std::vector<std::string> progress;
  const auto list = shared_mod_list(w_.shell.data_dir(), testing::survival_profile(), &catalogue,
                                    [&](const std::string& text) { progress.push_back(text); });
  ASSERT_TRUE(list) << list.error().text();
  EXPECT_EQ(*list, (Json{{"profile", "Survival"},
                         {"mcVersion", "1.21.4"},
                         {"mods", Json::array({Json{{"name", "A.JAR"}, {"file", "A.JAR"}, {"sha1", sha1_of("A.JAR")},
                                                    {"size", 14}},
                                               Json{{"name", "b.jar"},
                                                    {"file", "b.jar"},
                                                    {"sha1", sha1_of("b.jar")},
                                                    {"size", 14},
                                                    {"projectId", "proj1"},
                                                    {"versionId", "ver1"},
                                                    {"url", "https://cdn.modrinth.com/data/proj1/versions/ver1/b.jar"}}})}}))
      << "a switched-off jar and the launcher's own stay home; the url of the file whose digest matches";
  EXPECT_EQ(progress, (std::vector<std::string>{"Looking up A.JAR (1/2)", "Looking up b.jar (2/2)"}));

  dori_core::instance::Instance none;
  none.id = "missing";
  const auto empty = shared_mod_list(w_.shell.data_dir(), none, &catalogue, {});
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, (Json{{"profile", nullptr}, {"mcVersion", nullptr}, {"mods", Json::array()}}))
      << "no folder shares no mods";
}

// The game owns its mods folder: a jar that is a link to a file outside it,
// or a FIFO, is neither read nor shared, and the rest of the list is.
TEST_F(PartyMods, ALinkOrAFifoAmongTheJarsIsNeitherReadNorShared) {
  const std::filesystem::path secret = w_.shell.data_dir() / "secret-key";
  dori::testsupport::write_file(secret, "the player's own secret");
  std::filesystem::create_symlink(secret, mods() / "linked.jar");
  ASSERT_EQ(::mkfifo((mods() / "pipe.jar").c_str(), 0600), 0);
  const auto list = shared_mod_list(w_.shell.data_dir(), testing::survival_profile(), nullptr, {});
  ASSERT_TRUE(list) << list.error().text();
  std::vector<std::string> shared;
  for (const Json& entry : (*list)["mods"]) shared.push_back(entry["file"].get<std::string>());
  EXPECT_EQ(shared, (std::vector<std::string>{"A.JAR", "b.jar"}));
  EXPECT_EQ(list->dump().find(*dori_core::download::sha1_file(secret)), std::string::npos);
}

TEST_F(PartyMods, EveryoneUsesMyModsSharesAndWithdrawsTheList) {
  serve_catalogue();
  w_.serve(party_record(kSelf, {party_member(kSelf, "Steve", true, true)}));
  w_.open("party");
  ASSERT_TRUE(w_.find("Leader tools"));
  ASSERT_TRUE(w_.find("Members get asked to switch their profile to your mods until the party ends."));
  toggle(true);
  ASSERT_TRUE(w_.shell.world.pulse_until([&] { return w_.status_line() == "Shared \"Survival\" with the party"; }))
      << w_.status_line();
  const std::vector<Json> shared = w_.bodies("/v1/party/sync");
  ASSERT_EQ(shared.size(), 1u);
  EXPECT_EQ(shared[0]["sync"]["profile"], "Survival");
  EXPECT_EQ(shared[0]["sync"]["mods"].size(), 2u);

  // The party now carries the list: the box is on, and a click withdraws it.
  Json party = party_record(kSelf, {party_member(kSelf, "Steve", true, true)});
  party["sync"] = shared[0]["sync"];
  w_.serve(party);
  w_.rebuild();
  ASSERT_TRUE(w_.find("Sharing \"Survival\" (2 mods, 1.21.4)"));
  toggle(false);
  ASSERT_TRUE(w_.shell.world.pulse_until([&] { return w_.status_line() == "Stopped sharing your mods"; }))
      << w_.status_line();
  EXPECT_EQ(w_.bodies("/v1/party/sync").back(), (Json{{"sync", nullptr}}));
}

}  // namespace
}  // namespace dori_launcher::screens::social::party
