// The party host in the started shell against the loopback service: party
// events and social state changes reach it through the social client's
// listeners, and its prompts are pressed as a player would. The invitation
// (shown once, answered or dismissed), "Launch together" with its countdown
// into a recorded start, and the switch to the leader's mods with its outcome
// and the way back. DORI_UPDATE_GOLDEN=1 writes the offer's picture anew.

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dori/core/instance/paths.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/launcher/launch/launch.hpp"
#include "dori/launcher/screens/cosmetics/emote_wheel.hpp"
#include "dori/launcher/screens/social/party_host/host.hpp"
#include "dori/launcher/screens/social/party_host/sync.hpp"
#include "dori/launcher/shell/launch_bar.hpp"
#include "dori/launcher/widgets/selected.hpp"
#include "dori/net/party/mod_sync.hpp"
#include "dori/net/social/party.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/party_world.hpp"
#include "zone_guard.hpp"

namespace dori_launcher::screens::social::party_host {
namespace {

namespace fs = std::filesystem;
namespace mod_sync = dori_net::party::mod_sync;
using dori_core::Json;
using dori_core::instance::Instance;
using testing::kSelf;
using testing::party_member;
using testing::party_record;
using testing::player_id;

const std::string kAnn = player_id('p', 1);

// The launches the countdown or "Launch now" started.
struct Started {
  std::string profile;
  std::optional<std::string> server;
  bool operator==(const Started&) const = default;
};

class PartyHost : public ::testing::Test {
 protected:
  PartyHost() {
    w_.shell.add_profile(testing::survival_profile(), {"own.jar"});
    shell::launch_bar::update(*w_.shell.app, ui());
    slot()->borrow_mut()->start_game = [this](dori_ui::ui::Ui&, const Instance& profile,
                                              const std::optional<std::string>& server) {
      started_.push_back({profile.name.value_or(""), server});
    };
  }
  void TearDown() override { EXPECT_TRUE(w_.shell.world.settle()); }
  dori_ui::ui::Ui& ui() { return w_.ui(); }

  // The event as the service's poll delivers it: through the social
  // client's party listeners, then everything settled.
  void party_event(const std::string& kind, Json data) {
    dori_net::social::party::apply_event(w_.social(), kind, std::move(data));
    settle();
  }
  // The leader's launch as the poll delivers it, nothing settled after: its
  // countdown runs on the pulses' clock, and a settle pulses for as long as
  // the machine takes to end the work in flight (on a loaded one past the
  // second the test reads, or past the start).
  void launch_event(Json data) { dori_net::social::party::apply_event(w_.social(), "party_launch", std::move(data)); }
  // Ann leads a party of two with Steve in it.
  void in_anns_party() {
    w_.serve(party_record(kAnn, {party_member(kAnn, "Ann", true, true), party_member(kSelf, "Steve")}));
  }
  // The social client's "state" notification.
  void state_changed() {
    for (const auto& listener : w_.social().event_listeners()) (*listener)(dori_net::social::Event::make("state"));
    settle();
  }
  void settle() {
    w_.settle();
    ASSERT_TRUE(w_.shell.settle_motion());
  }
  std::size_t dialogs() { return w_.in_layers(".dialog-pane").size(); }
  void follow_launches(bool follow) {
    auto settings = dori_core::settings::Settings::load(w_.shell.data_dir());
    settings.party_follow_launches = follow;
    ASSERT_TRUE(dori_core::settings::Settings::save(w_.shell.data_dir(), settings));
  }
  // Pulses (16 ms each) until the text shows; false after 20 s.
  bool shows(const std::string& text) {
    return w_.shell.world.pulse_until([&] { return w_.find(text).has_value(); });
  }
  fs::path mods() const { return dori_core::instance::mods_dir(w_.shell.data_dir(), "survival"); }
  // A jar already in the party cache, listed as the leader shares it.
  Json cached(const std::string& file, const std::string& bytes) {
    dori::testsupport::write_file(w_.shell.data_dir() / "cache/party-mods" / (mod_sync::sha1_hex(bytes) + ".jar"),
                                  bytes);
    return Json{{"file", file}, {"sha1", mod_sync::sha1_hex(bytes)}};
  }
  // Ann's party sharing the mods (with Steve in it).
  void share(Json mods, std::int64_t set_at = 5) {
    Json party = party_record(kAnn, {party_member(kAnn, "Ann", true, true), party_member(kSelf, "Steve")});
    party["sync"] = Json{{"profile", "Pack"}, {"mcVersion", "1.21.4"}, {"setAt", set_at}, {"mods", std::move(mods)}};
    w_.serve(party);
  }

  testing::FriendsTime time_{1'773'154'800'000};
  testing::ZoneGuard zone_{"UTC0"};
  testing::PartyWorld w_;
  std::vector<Started> started_;
};

// ---- The invitation --------------------------------------------------------

TEST_F(PartyHost, AnInvitationIsShownOnceAndDeclined) {
  const Json invite{{"from", kAnn}, {"fromName", "Ann"}, {"leaderName", "Ann"}, {"members", 2}, {"party", "p-ann"}};
  party_event("party_invite", invite);
  ASSERT_EQ(dialogs(), 1u);
  EXPECT_TRUE(w_.find("Ann invited you to a party"));
  EXPECT_TRUE(w_.find("Ann's party \u00b7 2 in it\nChat together, play with the leader's mods and launch at the same "
                      "time."));

  party_event("party_invite", invite);
  state_changed();
  EXPECT_EQ(dialogs(), 1u) << "the same party and sender are not asked about again";

  w_.press("Decline");
  settle();
  EXPECT_EQ(dialogs(), 0u);
  ASSERT_TRUE(w_.shell.world.pulse_until([&] { return !w_.sent("/v1/party/respond").empty(); }));
  EXPECT_EQ(w_.bodies("/v1/party/respond"), (std::vector<Json>{Json{{"party", "p-ann"}, {"accept", false}}}));
}

TEST_F(PartyHost, JoiningAnswersAndDismissingSendsNothing) {
  answer_invite("p-gone", w_.social().shared_from_this())(ui(), std::nullopt);
  party_event("party_invite", Json{{"from", kAnn}, {"fromName", "Ann"}, {"party", "p-ann"}});
  dori_ui::event::handle_key_event(ui(), w_.shell.handles.window, dori_ui::event::key::kEscape, true, {});
  settle();
  EXPECT_EQ(dialogs(), 0u);
  ASSERT_TRUE(w_.shell.world.pulse_until([&] { return !w_.sent("/v1/party/respond").empty(); }));
  EXPECT_EQ(w_.bodies("/v1/party/respond"), (std::vector<Json>{Json{{"party", "p-ann"}, {"accept", false}}}))
      << "Escape declines; the dialog closed without a button sent nothing";

  party_event("party_invite", Json{{"from", kAnn}, {"fromName", "Ann"}, {"party", "p-two"}, {"members", 1.5}});
  EXPECT_TRUE(w_.find("'s party \u00b7 0 in it\nChat together, play with the leader's mods and launch at the same "
                      "time."))
      << "no leader's name, and a member count that is no integer";
  w_.press("Join party");
  settle();
  ASSERT_TRUE(w_.shell.world.pulse_until([&] { return w_.sent("/v1/party/respond").size() == 2; }));
  EXPECT_EQ(w_.bodies("/v1/party/respond").back(), (Json{{"party", "p-two"}, {"accept", true}}));
}

// ---- Launch together -------------------------------------------------------

TEST_F(PartyHost, WithoutFollowingALaunchOnlyRefreshesTheLaunchBar) {
  follow_launches(false);
  in_anns_party();
  const auto bar = w_.shell.app->shell_handles().launch_bar;
  ASSERT_TRUE(bar);
  ui().set_text(bar->name, "stale");
  party_event("party_launch", Json{{"from", kAnn}, {"leaderName", "Ann"}, {"server", "mc.example.net"}});
  EXPECT_EQ(dialogs(), 0u);
  EXPECT_EQ(ui().text(bar->name), "Survival");
  EXPECT_TRUE(started_.empty());
}

TEST_F(PartyHost, NotThisTimeStopsTheCountdown) {
  // The countdown runs on the pulses' clock: its first text is read as the
  // dialog comes, and the later one after pulses alone.
  in_anns_party();
  launch_event(Json{{"from", kAnn}, {"leaderName", "Ann"}, {"server", "  mc.example.net "}});
  ASSERT_TRUE(shows("Launching \"Survival\" in 8s..."));
  EXPECT_TRUE(w_.find("Ann is launching - joining mc.example.net"));
  ASSERT_TRUE(shows("Launching \"Survival\" in 5s..."));
  ASSERT_EQ(dialogs(), 1u);
  w_.press("Not this time");
  settle();
  w_.shell.world.pulses(8 * 63);
  EXPECT_TRUE(started_.empty());
  EXPECT_EQ(dialogs(), 0u);
}

TEST_F(PartyHost, TheCountdownReachingZeroStartsOnce) {
  w_.open("friends");
  in_anns_party();
  launch_event(Json{{"from", kAnn}, {"server", "bad address!"}});
  ASSERT_TRUE(shows("Launching \"Survival\" in 8s..."));
  EXPECT_TRUE(w_.find("The leader is launching")) << "no joining part for a server that cannot be played";
  ASSERT_TRUE(shows("Launching \"Survival\" in 1s..."));
  ASSERT_TRUE(w_.shell.world.pulse_until([&] { return !started_.empty(); }));
  settle();
  w_.shell.world.pulses(3 * 63);
  EXPECT_EQ(started_, (std::vector<Started>{{"Survival", std::nullopt}}));
  EXPECT_EQ(w_.shell.app->state().borrow()->page, "home");
  EXPECT_EQ(dialogs(), 0u);
}

TEST_F(PartyHost, LaunchNowJoinsTheLeadersServer) {
  in_anns_party();
  launch_event(Json{{"leaderName", "Ann"}, {"server", "mc.example.net:25570"}});  // no sender named: as sent
  ASSERT_TRUE(shows("Launch now"));
  w_.press("Launch now");
  settle();
  EXPECT_EQ(started_, (std::vector<Started>{{"Survival", "mc.example.net:25570"}}));
  w_.shell.world.pulses(9 * 63);
  EXPECT_EQ(started_.size(), 1u) << "the stopped countdown starts nothing more";
}

// Only a launch of the own party's leader starts the countdown: a sender or
// party the event names must be that leader and this party; any other
// launch event changes nothing.
TEST_F(PartyHost, OnlyTheOwnPartysLeaderStartsTheCountdown) {
  const std::string bob = player_id('p', 2);
  const Json anns = party_record(kAnn, {party_member(kAnn, "Ann", true, true), party_member(kSelf, "Steve"),
                                        party_member(bob, "Bob")});
  struct Case {
    const char* what;
    std::optional<Json> party;
    Json launch;
    bool follows;
  };
  const std::vector<Case> cases = {
      {"no party", std::nullopt, Json{{"from", kAnn}, {"leaderName", "Ann"}}, false},
      {"alone in Ann's party", party_record(kAnn, {party_member(kAnn, "Ann", true, true)}), Json{{"from", kAnn}},
       false},
      {"the player leads", party_record(kSelf, {party_member(kSelf, "Steve", true, true), party_member(kAnn, "Ann")}),
       Json{{"from", kSelf}, {"leaderName", "Steve"}}, false},
      {"a member who does not lead", anns, Json{{"from", bob}, {"leaderName", "Ann"}}, false},
      {"a sender that is no id", anns, Json{{"from", 42}, {"leaderName", "Ann"}}, false},
      {"another party", anns, Json{{"from", kAnn}, {"party", "party-2"}, {"leaderName", "Ann"}}, false},
      {"the leader", anns, Json{{"from", kAnn}, {"party", "party-1"}, {"leaderName", "Ann"}, {"server", "mc.example.net"}},
       true},
  };
  for (const Case& c : cases) {
    w_.serve(c.party);
    if (c.follows) {
      // Not settled: a settle may run the countdown out (see launch_event).
      launch_event(c.launch);
      ASSERT_TRUE(shows("Launch now")) << c.what;
    } else {
      party_event("party_launch", c.launch);
      EXPECT_EQ(dialogs(), 0u) << c.what;
      EXPECT_TRUE(started_.empty()) << c.what;
    }
  }
  EXPECT_TRUE(w_.find("Ann is launching - joining mc.example.net"));
  w_.press("Launch now");
  settle();
  EXPECT_EQ(started_, (std::vector<Started>{{"Survival", "mc.example.net"}}));
}

// ---- The leader's mods -----------------------------------------------------

TEST_F(PartyHost, TheOfferSwitchesToTheLeadersMods) {
  share(Json::array({cached("a.jar", "jar a"), cached("b.jar", "jar b")}));
  state_changed();
  ASSERT_EQ(dialogs(), 1u);
  EXPECT_TRUE(w_.find("Ann wants everyone on their mods"));
  EXPECT_TRUE(w_.find("Switch \"Survival\" to Ann's 2 mods (Minecraft 1.21.4) for this party?\n\nYour own mods are "
                      "kept safe and come back automatically when the party ends or the leader stops sharing."));
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(ui(), w_.shell.handles.window)->snapshot(), "party_sync_offer_x1"));

  w_.press("Switch my mods");
  ASSERT_TRUE(shows("Done - 2 mods installed."));
  settle();
  EXPECT_EQ(dialogs(), 1u) << "the dialog stays open with its outcome";
  ASSERT_TRUE(w_.find("Close"));
  EXPECT_FALSE(ui().node(*w_.find("Close"))->disabled);
  EXPECT_TRUE(ui().node(*w_.find("Switch my mods"))->disabled);
  EXPECT_TRUE(fs::exists(mods() / "a.jar") && fs::exists(mods() / "b.jar"));
  EXPECT_FALSE(fs::exists(mods() / "own.jar"));
  EXPECT_TRUE(mod_sync::is_synced(w_.shell.data_dir(), testing::survival_profile()));
  w_.press("Close");
  settle();
  EXPECT_EQ(dialogs(), 0u);

  state_changed();
  EXPECT_EQ(dialogs(), 0u) << "the list applied is not offered again";

  // The party ends: the own mods come back on their own.
  w_.serve(std::nullopt);
  state_changed();
  ASSERT_TRUE(w_.shell.world.pulse_until([&] { return fs::exists(mods() / "own.jar"); }));
  EXPECT_FALSE(fs::exists(mods() / "a.jar"));
}

TEST_F(PartyHost, MissingModsAreNamedAndKeepMineLeavesTheProfile) {
  share(Json::array({cached("a.jar", "jar a"), Json{{"file", "x.jar"}, {"sha1", std::string(40, 'e')}}}));
  state_changed();
  w_.press("Switch my mods");
  ASSERT_TRUE(shows("Installed 1 mods. Not on Modrinth (ask Ann for these): x.jar"));
  w_.press("Close");
  settle();

  // A new list is offered, and "Keep mine" closes it with nothing changed.
  share(Json::array(), 6);
  state_changed();
  EXPECT_TRUE(w_.find("Switch \"Survival\" to Ann's 0 mods (Minecraft 1.21.4) for this party?\n\nYour own mods are "
                      "kept safe and come back automatically when the party ends or the leader stops sharing."));
  w_.press("Keep mine");
  settle();
  EXPECT_EQ(dialogs(), 0u);
  EXPECT_TRUE(fs::exists(mods() / "a.jar"));
  state_changed();
  EXPECT_EQ(dialogs(), 0u) << "a list declined is not offered again in this run";
}

TEST_F(PartyHost, RestoreMyOwnModsFromThePartySection) {
  share(Json::array({cached("a.jar", "jar a")}));
  state_changed();
  w_.press("Switch my mods");
  ASSERT_TRUE(shows("Done - 1 mods installed."));
  w_.press("Close");
  settle();

  w_.open("party");
  ASSERT_TRUE(w_.find("Restore my own mods"));
  w_.press("Restore my own mods");
  ASSERT_TRUE(w_.shell.world.pulse_until([&] { return w_.status_line() == "Your mods are back"; }));
  settle();
  EXPECT_TRUE(fs::exists(mods() / "own.jar"));
  EXPECT_FALSE(fs::exists(mods() / "a.jar"));
  EXPECT_FALSE(w_.find("Restore my own mods")) << "the column was rebuilt without it";
}

// A switch or a restore that fails tells the player in plain words; what
// failed, with its paths, is only logged. Each case obstructs a real
// profile folder.
struct Failure {
  const char* what;
  bool restoring;
  std::size_t listed;  // mods the leader shares
  std::function<void(const fs::path& profile, const fs::path& mods)> obstruct;
  std::string shown;
};

const std::string kSwitchFailed = "Couldn't switch to the party's mods - your own mods are kept safe.";
const std::string kRestoreFailed = "Couldn't put your own mods back - try again";

// A backup whose folder keeps a file beside its mods.
void leftover_beside_the_backup(const fs::path& profile, const fs::path&) {
  dori::testsupport::write_file(profile / "party-backup/mods/old.jar", "from before");
  dori::testsupport::write_file(profile / "party-backup/stray.txt", "left over");
}

const Failure kFailures[] = {
    {"a list too long to follow", false, dori_net::party::kMostListedMods + 1, [](const fs::path&, const fs::path&) {},
     "The party's mod list is too long to follow."},
    {"the backup's name taken", false, 1,
     [](const fs::path& profile, const fs::path&) {
       dori::testsupport::write_file(profile / "party-backup/mods/own.jar", "from before");
     },
     kSwitchFailed},
    {"an earlier sync's backup not removable", false, 1,
     [](const fs::path& profile, const fs::path& mods) {
       dori::testsupport::write_file(profile / "party-sync.json", R"({"installed": []})");
       leftover_beside_the_backup(profile, mods);
     },
     kSwitchFailed},
    {"the backup not removable", true, 1, leftover_beside_the_backup, kRestoreFailed},
    {"a name taken on the way back", true, 1,
     [](const fs::path& profile, const fs::path& mods) {
       dori::testsupport::write_file(profile / "party-backup/mods/notes.txt", "kept");
       dori::testsupport::write_file(mods / "notes.txt", "written while synced");
     },
     kRestoreFailed},
    {"the aside folder a link", true, 1,
     [](const fs::path& profile, const fs::path& mods) {
       dori::testsupport::write_file(mods / "new.jar", "added while synced");
       fs::create_directory_symlink(profile / "logs", profile / "party-aside");
     },
     kRestoreFailed},
};

class PartyHostFailure : public PartyHost, public ::testing::WithParamInterface<Failure> {
 protected:
  // The texts of the open dialogs.
  std::vector<std::string> dialog_texts() {
    std::vector<std::string> out;
    for (const auto layer : ui().windows()[w_.shell.handles.window].layers) {
      const auto texts = w_.shell.texts_under(layer);
      out.insert(out.end(), texts.begin(), texts.end());
    }
    return out;
  }
};

TEST_P(PartyHostFailure, ShowsAPlainSentence) {
  const Failure& failure = GetParam();
  const fs::path profile = dori_core::instance::dir(w_.shell.data_dir(), "survival");
  Json listed = Json::array();
  for (std::size_t i = 0; i < failure.listed; ++i) listed.push_back(cached("a.jar", "jar a"));
  share(listed);
  state_changed();
  ASSERT_EQ(dialogs(), 1u);

  std::vector<std::string> shown;
  if (failure.restoring) {
    w_.press("Switch my mods");
    ASSERT_TRUE(shows("Done - 1 mods installed."));
    w_.press("Close");
    settle();
    failure.obstruct(profile, mods());
    w_.open("party");
    w_.press("Restore my own mods");
    ASSERT_TRUE(w_.shell.world.pulse_until([&] {
      const std::string status = w_.status_line();
      return !status.empty() && status != "Restoring your mods";
    }));
    shown = {w_.status_line()};
    const auto again = w_.find("Restore my own mods");
    ASSERT_TRUE(again);
    EXPECT_FALSE(ui().node(*again)->disabled) << "another try takes a click";
  } else {
    failure.obstruct(profile, mods());
    w_.press("Switch my mods");
    ASSERT_TRUE(w_.shell.world.pulse_until([&] {
      const auto keep = w_.find("Keep mine");
      return w_.find("Close") || (keep && !ui().node(*keep)->disabled);
    }));
    shown = dialog_texts();
  }
  EXPECT_NE(std::find(shown.begin(), shown.end(), failure.shown), shown.end()) << ::testing::PrintToString(shown);
  for (const std::string& text : shown) {
    for (const std::string& raw : {w_.shell.data_dir().string(), std::string("couldn't"), std::string("File exists"),
                                   std::string("Directory not empty"), std::string("symbolic"),
                                   std::string("names more than"), std::string("party-backup"),
                                   std::string("party-aside"), std::string("own.jar")}) {
      EXPECT_EQ(text.find(raw), std::string::npos) << raw << " in " << text;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PartyHostFailure, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<Failure>& entry) {
                           std::string name;
                           for (const char* c = entry.param.what; *c; ++c) {
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           }
                           return name;
                         });

// The settings card's records are read on a worker for every new card: the
// first card's box takes no click until its read lands, and a new card
// shows what the last read found until its own read lands.
TEST_F(PartyHost, TheSettingsCardShowsWhatAWorkerRead) {
  follow_launches(true);
  w_.serve(party_record(kAnn, {party_member(kAnn, "Ann", true, true), party_member(kSelf, "Steve")}));
  state_changed();
  const auto box = [&] { return w_.find("Launch when the leader launches"); };
  w_.shell.app->navigate(ui(), "party");
  ui().layout();
  ASSERT_TRUE(box());
  EXPECT_TRUE(ui().node(*box())->disabled) << "nothing read yet";
  EXPECT_FALSE(widgets::is_selected(ui(), *box()));
  settle();
  ASSERT_TRUE(box());
  EXPECT_FALSE(ui().node(*box())->disabled);
  EXPECT_TRUE(widgets::is_selected(ui(), *box()));

  follow_launches(false);
  w_.rebuild();
  ASSERT_TRUE(box());
  EXPECT_TRUE(widgets::is_selected(ui(), *box())) << "the last read, until the new one lands";
  settle();
  ASSERT_TRUE(box());
  EXPECT_FALSE(widgets::is_selected(ui(), *box()));

  // A click is what the next card shows, without a read in between.
  w_.press(*box());
  EXPECT_TRUE(dori_core::settings::Settings::load(w_.shell.data_dir()).party_follow_launches);
  w_.rebuild();
  ASSERT_TRUE(box());
  EXPECT_TRUE(widgets::is_selected(ui(), *box()));
}

// A party emote, as the service gets it (the leader's start is the Play
// pipeline's, tested with it).
TEST_F(PartyHost, TheEmoteReachesTheService) {
  screens::emote_wheel::send_party_emote(w_.social().shared_from_this(), "wave");
  EXPECT_EQ(w_.bodies("/v1/party/emote"), (std::vector<Json>{Json{{"payload", {{"name", "wave"}}}}}));
}

TEST(PartyHostTexts, OfferAndOutcome) {
  Instance profile;
  profile.name = "Survival";
  profile.mc_version = "1.21.4";
  const std::string tail =
      " for this party?\n\nYour own mods are kept safe and come back automatically when the party ends or the leader "
      "stops sharing.";
  EXPECT_EQ(offer_text(profile, "Ann", std::nullopt), "Switch \"Survival\" to Ann's 0 mods (Minecraft 1.21.4)" + tail);
  EXPECT_EQ(offer_text(profile, "Ann", Json{{"mods", "two"}, {"mcVersion", 21}}),
            "Switch \"Survival\" to Ann's 0 mods (Minecraft 1.21.4)" + tail);
  EXPECT_EQ(offer_text(Instance{}, "Ann", Json{{"mods", Json::array({1, 2, 3})}, {"mcVersion", "1.20.1"}}),
            "Switch \"\" to Ann's 3 mods (Minecraft 1.20.1)" + tail);
  EXPECT_EQ(outcome_text(mod_sync::Applied{{}, 2}, "Ann"), "Done - 2 mods installed.");
  EXPECT_EQ(outcome_text(mod_sync::Applied{{"x.jar", "y.jar"}, 1}, "Ann"),
            "Installed 1 mods. Not on Modrinth (ask Ann for these): x.jar, y.jar");
  EXPECT_EQ(launch_server(Json{{"server", " mc.example.net "}}), "mc.example.net");
  EXPECT_EQ(launch_server(Json{{"server", "   "}}), std::nullopt);
  EXPECT_EQ(launch_server(Json{{"server", "a b"}}), std::nullopt);
  EXPECT_EQ(launch_server(Json{{"server", 7}}), std::nullopt);
  EXPECT_EQ(launch_server(Json::array()), std::nullopt);
}

}  // namespace
}  // namespace dori_launcher::screens::social::party_host
