// The Servers page's discover section over the fixture service: partners,
// friends' worlds and unseen public worlds in that order (described and
// pictured), the empty text, the scripted mode, asking to join, reporting;
// and the joins the section and the friends panel call.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dori/launcher/screens/servers/join.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/held_replies.hpp"
#include "start/servers_fixture.hpp"

namespace dori_launcher::testing {
namespace {

using dori::testsupport::Reply;
using dori::testsupport::StatusServer;
using dori::testsupport::status_reply;
using dori_ui::node::NodeId;

class ServersDiscover : public ServersTest {
 protected:
  // The saved list is emptied before the page opens, so every card the tests read comes from the
  // discover section.
  ServersDiscover() { write_servers("[]"); }
  // The way to the cards goes from the heading up to its row, then up to the section, whose second
  // child holds them. A change in that nesting breaks the tests here; value() throws where a
  // parent is missing.
  NodeId area() {
    const auto header = find("Discover");
    NodeId section = ui().node(ui().node(header)->parent.value())->parent.value();
    return ui().children(section).at(1);
  }
  // The first text of a card stands for its kind: worlds start with "FRIEND" or "PUBLIC", partners
  // with the letters in their icon square. Once a favicon replaces the letters, the partner's name
  // comes first.
  std::vector<std::string> tags() {
    std::vector<std::string> out;
    for (const NodeId card : ui().children(area())) out.push_back(texts_below(card).front());
    return out;
  }
  void serve_worlds() {
    // World w1 is in both answers and must appear once, as a friend's world. World w2 is public
    // only, has to be asked for, and has a description of nothing but spaces.
    service().route("GET", "/v1/worlds/joinable",
                    Reply::json(R"({"worlds":[{"id":"w1","name":"Friends SMP","hostName":"Alex","version":"1.21.4",)"
                                R"("guests":9}]})"));
    service().route("GET", "/v1/worlds/public",
                    Reply::json(R"({"worlds":[{"id":"w1","name":"Friends SMP"},)"
                                R"({"id":"w2","name":"Skyblock","hostName":"Sam","version":"1.21","guests":2,)"
                                R"("maxPlayers":8,"ask":true,"description":"   "}]})"));
  }
};

TEST_F(ServersDiscover, PartnersThenFriendsWorldsThenUnseenPublicWorlds) {
  // The start's warm-up holder gone first: the window is described without it,
  // however many frames the waits below take.
  ASSERT_TRUE(w_.warm_up_over());
  service().route("GET", "/v1/partners",
                  Reply::json(R"({"partners":[{"id":"gold","name":"ßuperCraft","address":"play.supercraft.net",)"
                              R"("accent":"red;x","icon":null,"online":true,"players":1234567,"versions":"1.20 - 1.21",)"
                              R"("description":"Survival with friends","codes":[{"code":"DORI","percent":15}],)"
                              R"("reward":{"minutes":30}}]})"));
  serve_worlds();
  open();
  // "SS" is the partner's first letter in upper case: "ß" becomes two letters.
  EXPECT_EQ(tags(), (std::vector<std::string>{"SS", "FRIEND", "PUBLIC"}));
  // The player count is grouped by thousands, and the code and the reward are joined into one
  // line.
  EXPECT_EQ(texts_below(ui().children(area())[0]),
            (std::vector<std::string>{"SS", "\u00dfuperCraft", "PARTNER", "1,234,567 playing", "\u00b7  1.20 - 1.21",
                                      "Survival with friends",
                                      "Code DORI \u00b7 15% off coins   \u00b7   Free cosmetic after 30 min",
                                      "play.supercraft.net", "Join"}));
  EXPECT_EQ(*ui().node(ui().children(ui().lookup_all(area(), "StackPane").front()).front())->inline_style,
            "-fx-text-fill: #ff2d3c; -fx-font-size: 24px; -fx-font-weight: 900;")
      << "an accent that is not a colour is replaced";
  // No maximum was sent for this world, so the line says "9 playing" and not a pair of numbers.
  EXPECT_EQ(texts_below(ui().children(area())[1]),
            (std::vector<std::string>{"FRIEND", "Friends SMP", "Hosted by Alex", "1.21.4  \u00b7  9 playing", "Join"}));
  // With 2 guests and a maximum of 8 the line reads "2/8 playing". The blank description adds no
  // line, and "ask" changes the button's text.
  EXPECT_EQ(texts_below(ui().children(area())[2]),
            (std::vector<std::string>{"PUBLIC", "Skyblock", "Hosted by Sam", "1.21  \u00b7  2/8 playing",
                                      "Ask to join"}));
  EXPECT_EQ(service().count("GET", "/v1/partners/icon/gold"), 0u) << "a null icon asks for none";
  expect_description(ui().window_info(w_.handles.window), "servers_discover_1240x790");
  EXPECT_TRUE(dori_ui::testing::matches_golden(dori_ui::testing::paint_surface(ui(), w_.handles.window)->snapshot(),
                                               "servers_discover_x1"));
}

TEST_F(ServersDiscover, AnOfflinePartnerIsPingedHereAndShowsItsFavicon) {
  StatusServer partner_server(status_reply(status_json("hi", 4321, 9999, 0xff5aa9ff)));
  const std::string address = "127.0.0.1:" + std::to_string(partner_server.port());
  // Neither partner says whether it is online, so the launcher has to find out by itself. The
  // second address cannot be parsed as one to join.
  service().route("GET", "/v1/partners",
                  Reply::json(R"({"partners":[{"id":"a","name":"Alpha","address":")" + address +
                              R"("},{"id":"b","name":"Bad","address":"-oops host"}]})"));
  open();
  ASSERT_TRUE(w_.world.pulse_until([&] { return shown("4,321 playing"); }));
  settle();
  EXPECT_EQ(partner_server.accepted(), 1) << "the service is on this machine: its partners may be too";
  // Alpha's favicon has replaced its letter, so its name is now the first text; Bad was never
  // pinged and keeps the "B".
  EXPECT_EQ(tags(), (std::vector<std::string>{"Alpha", "B"})) << "the favicon took the letter's place";
  const auto squares = ui().lookup_all(area(), ".status-square");
  ASSERT_EQ(squares.size(), 2u);
  EXPECT_FALSE(ui().has_class(squares[0], "status-square-off"));
  EXPECT_TRUE(ui().has_class(squares[1], "status-square-off"));
  const auto second = texts_below(ui().children(area())[1]);
  // The texts run letter, name, "PARTNER", state, so index 3 is the state.
  EXPECT_EQ(second[3], "Offline") << "an address that cannot be joined is not pinged";
  const auto joins = ui().lookup_all(ui().children(area())[1], ".primary-button");
  ASSERT_EQ(joins.size(), 1u);
  EXPECT_TRUE(ui().node(joins[0])->disabled);
}

TEST_F(ServersDiscover, ThreeFailuresShowTheEmptyText) {
  // Three different ways to fail: an error status, a "worlds" that is no list, and a body that is
  // a list where an object is expected. Each must count as nothing to show.
  service().route("GET", "/v1/partners", Reply::json(R"({"error":"down"})", 500));
  service().route("GET", "/v1/worlds/joinable", Reply::json(R"({"worlds":"no"})"));
  service().route("GET", "/v1/worlds/public", Reply::json(R"([])"));
  open();
  EXPECT_TRUE(shown("Nothing to discover right now."));
  // One request each: a failed answer is not asked for again.
  EXPECT_EQ(service().count("GET", "/v1/partners"), 1u);
  EXPECT_EQ(service().count("GET", "/v1/worlds/public"), 1u);
}

TEST_F(ServersDiscover, AFailedPartnerListStillShowsTheWorlds) {
  // The partners' route is left unset here, so only the two lists of worlds have an answer.
  serve_worlds();
  open();
  EXPECT_EQ(tags(), (std::vector<std::string>{"FRIEND", "PUBLIC"}));
}

TEST_F(ServersDiscover, AskToJoinAndReport) {
  serve_worlds();
  service().route("POST", "/v1/worlds/ask", Reply::json(R"({"allowed":true})"));
  // The report's answer is held back until release(), which gives the test time to look at the
  // card while the request is under way.
  HeldReplies held;
  held.body = "{}";
  // The deleter of a shared_ptr runs even for a null pointer, so the answer is let go also when an
  // ASSERT leaves the test early. It is declared after held and is therefore destroyed before it.
  const std::shared_ptr<void> let_go(nullptr, [&](void*) { held.release(); });
  service().route("POST", "/v1/worlds/report", [&](const dori::testsupport::RecordedRequest&) { return held.answer(); });
  open();
  const NodeId ask = find("Ask to join");
  ui().fire_action(ask);
  // Read with no pulse after the click: the button changes and is disabled at once, which keeps a
  // second click from asking again.
  EXPECT_EQ(ui().text(ask), "Asking...");
  EXPECT_TRUE(ui().node(ask)->disabled);
  settle();
  // Being let in changes the text, but this button stays disabled.
  EXPECT_EQ(ui().text(ask), "Let in - press Join");
  EXPECT_TRUE(ui().node(ask)->disabled);
  const auto asks = service().requests();
  const auto asked = std::find_if(asks.begin(), asks.end(), [](const auto& r) { return r.path == "/v1/worlds/ask"; });
  ASSERT_NE(asked, asks.end());
  EXPECT_EQ(asked->body, R"({"world":"w2"})");

  const auto flags = ui().lookup_all(ui().children(area())[1], "MenuButton");
  ASSERT_EQ(flags.size(), 1u) << "only the public world can be reported";
  ui().set_menu_showing(flags[0], true);
  w_.world.pulses(2);
  choose("Spam");
  // The wait ends when the service has the request, so the checks that follow surely fall between
  // sending and answer.
  ASSERT_TRUE(w_.world.pulse_until([&] { return held.count() == 1; }));
  EXPECT_TRUE(ui().node(flags[0])->disabled) << "disabled as the report goes";
  // A menu shown again before the answer: its reason sends nothing.
  ui().set_menu_showing(flags[0], true);
  w_.world.pulses(2);
  choose("Scam");
  w_.world.pulses(3);
  // The count is read after a few more pulses, so that a second report would have had time to
  // arrive.
  EXPECT_EQ(held.count(), 1);
  // The answer has to be let go before settle(), which would otherwise wait for a request that
  // cannot finish.
  held.release();
  settle();
  EXPECT_EQ(service().count("POST", "/v1/worlds/report"), 1u);
  const auto all = service().requests();
  const auto reported =
      std::find_if(all.begin(), all.end(), [](const auto& r) { return r.path == "/v1/worlds/report"; });
  ASSERT_NE(reported, all.end());
  // The chosen reason goes out in lower case as the category, and the free text is empty. "spam"
  // also shows that this is the first choice, not the later "Scam".
  EXPECT_EQ(reported->body, R"({"world":"w2","category":"spam","reason":""})");
  EXPECT_TRUE(ui().node(flags[0])->disabled) << "one report per card";
}

class ServersScripted : public ServersTest {
 protected:
  ServersScripted() : ServersTest(true) { write_servers("[]"); }
};

TEST_F(ServersScripted, SendsNoRequest) {
  // The route would answer with a partner, so the empty text and the count of 0 come from the mode
  // and not from a lack of data.
  service().route("GET", "/v1/partners", Reply::json(R"({"partners":[{"name":"X"}]})"));
  open();
  EXPECT_TRUE(shown("Nothing to discover right now."));
  EXPECT_EQ(service().count("GET", "/v1/partners"), 0u);
}

class ServersJoin : public ServersTest {
 protected:
  ServersJoin() {
    // The launcher is replaced by one that only notes what it was asked to start, so no game is
    // launched and the tests can compare profile and address.
    screens::servers::set_launcher_for_tests([this](dori_ui::ui::Ui&, const dori_core::instance::Instance& p,
                                                    const std::string& address,
                                                    const screens::servers::LaunchNodes&) {
      launched.emplace_back(p.id.value_or(""), address);
    });
  }
  // Pairs of profile id and server address, in the order of the starts. A world's join has an
  // empty address.
  std::vector<std::pair<std::string, std::string>> launched;
  NodeId button() { return ui().button("Join"); }
  void press_ok() {
    const auto ok = layer_text("OK");
    ASSERT_TRUE(ok);
    ui().fire_action(*ok);
    settle();
  }
};

TEST_F(ServersJoin, WithoutProfilesNothingStarts) {
  screens::servers::join_server(ui(), "play.example", std::nullopt);
  settle();
  w_.world.pulses(2);
  EXPECT_TRUE(layer_text("No profile yet"));
  EXPECT_TRUE(layer_text(
      "Create a profile on the Home screen first - Join launches it straight into your friend's server."));
  press_ok();
  // Joining a world without a profile has its own, shorter sentence; both ways end before the
  // launcher is called.
  screens::servers::join_world(ui(), "w1", "1.21.4", button());
  settle();
  w_.world.pulses(2);
  EXPECT_TRUE(layer_text("Create a profile on the Home screen first."));
  EXPECT_TRUE(launched.empty());
}

// A world's join that can't leave its note says so in a sentence; which
// file stood in the way is for the log.
TEST_F(ServersJoin, AJoinThatCannotGetReadySaysSoInASentence) {
  w_.add_profile(survival_profile());
  const std::filesystem::path note = w_.data_dir() / "config" / "pending-world-join.json";
  // A directory with something in it stands where the note belongs, so no file can be written
  // there or moved over it.
  std::filesystem::create_directories(note / "in the way");
  screens::servers::join_world(ui(), "w1", "1.21.4", button());
  settle();
  w_.world.pulses(2);
  EXPECT_TRUE(layer_text("Couldn't join"));
  EXPECT_TRUE(layer_text("Something went wrong while getting ready to join - please try again."));
  // All the texts of the window are searched, since neither the folder nor the file's name may
  // reach the user.
  for (const std::string& t : w_.texts()) {
    EXPECT_EQ(t.find(w_.data_dir().string()), std::string::npos) << t;
    EXPECT_EQ(t.find("pending-world-join"), std::string::npos) << t;
  }
  EXPECT_TRUE(launched.empty());
}

TEST_F(ServersJoin, AWorldNeedsAProfileOfItsVersion) {
  dori_core::instance::Instance old = survival_profile();
  old.id = "old";
  // The version must be the same to the last number: 1.21.1 does not do for a world on 1.21.4.
  old.mc_version = "1.21.1";
  w_.add_profile(old);
  screens::servers::join_world(ui(), "w1", "1.21.4", button());
  settle();
  w_.world.pulses(2);
  EXPECT_TRUE(layer_text("Needs Minecraft 1.21.4"));
  EXPECT_TRUE(layer_text("That world runs Minecraft 1.21.4 - make a 1.21.4 profile to join it."));
  EXPECT_TRUE(launched.empty());
  // The version is checked before the note is written, so a refused join leaves nothing behind for
  // a later start.
  EXPECT_FALSE(std::filesystem::exists(w_.data_dir() / "config" / "pending-world-join.json"));
}

TEST_F(ServersJoin, AWorldJoinLeavesTheNoteThenStarts) {
  dori_core::instance::Instance old = survival_profile();
  old.id = "old";
  old.mc_version = "1.21.1";
  // The unsuitable profile is added first, so a join that simply took the first one would start
  // "old" and fail below.
  w_.add_profile(old);
  w_.add_profile(survival_profile());
  screens::servers::join_world(ui(), "w1", "1.21.4", button());
  screens::servers::join_world(ui(), "w1", "1.21.4", button());  // while the first reads: nothing
  EXPECT_TRUE(launched.empty()) << "the profiles are read on a worker";
  settle();
  ASSERT_EQ(launched.size(), 1u);
  // The address is empty because the note, not the launch, says which world to join.
  EXPECT_EQ(launched[0], (std::pair<std::string, std::string>{"survival", ""}));
  const auto note = dori_core::files::read_file(w_.data_dir() / "config" / "pending-world-join.json");
  ASSERT_TRUE(note);
  const auto parsed = dori_core::Json::parse(*note);
  // Exactly the two keys checked next, so nothing else may slip into the note.
  EXPECT_EQ(parsed.size(), 2u);
  EXPECT_EQ(parsed["world"], "w1");
  // The bound shows that the time is in milliseconds: the same moment in seconds would be about a
  // thousand times smaller.
  EXPECT_GT(parsed["at"].get<std::uint64_t>(), 1'700'000'000'000u);
  EXPECT_EQ(note->find(' '), std::string::npos) << "compact";
  EXPECT_FALSE(parsed.contains("relaunch"));

  // A server's join hands its address on as it was given, port included. That it starts at all
  // also shows that the finished world join no longer blocks a new one.
  screens::servers::join_server(ui(), "friend.example:25570", std::nullopt);
  settle();
  ASSERT_EQ(launched.size(), 2u);
  EXPECT_EQ(launched[1].second, "friend.example:25570");
}

}  // namespace
}  // namespace dori_launcher::testing
