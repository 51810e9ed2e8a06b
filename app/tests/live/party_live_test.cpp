// The party page in its real window on an X server (run under Xvfb),
// clicked with xdotool against the loopback service and voice relay:
// "Start a party", a friend's chip (one invite), "Mute microphone" while in
// voice (the relay gets a state packet with the muted bit) and "Leave party".

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/voice/voice.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/social.hpp"
#include "dori/net/voice/crypto.hpp"
#include "dori/testsupport/service_world.hpp"
#include "dori/testsupport/voice_relay.hpp"
#include "dori/ui/event/routing.hpp"
#include "live/live_shell.hpp"
#include "live/signed_in.hpp"
#include "voice/relay_link.hpp"

namespace dori_launcher::testing {
namespace {

using dori::testsupport::RecordedRequest;
using dori::testsupport::Reply;
using dori::testsupport::ServiceWorld;
using dori_core::Json;

constexpr const char* kAnn = "pppppppppppppppppppppppppppppp01";
constexpr const char* kAspen = "pppppppppppppppppppppppppppppp02";

std::size_t sent(ServiceWorld& service, const std::string& path) { return service.server().count("POST", path); }

// The chip of the invite picker with the tooltip, once laid out (a chip of
// a column built this turn has no size yet).
std::optional<NodeId> invite_chip(Ui& u, const std::string& tooltip) {
  for (const NodeId n : u.lookup_all(content_host(), "VBox")) {
    const auto& tip = u.node(n)->tooltip;
    if (tip && tip->text && *tip->text == tooltip && u.bounds_in_scene(n).width > 0) return n;
  }
  return std::nullopt;
}

bool muted_state_sent(const dori::testsupport::VoiceRelay& relay) {
  for (const auto& packet : relay.packets()) {
    if (packet.type == dori_net::voice::crypto::kState && !packet.payload.empty() && (packet.payload[0] & 1u)) {
      return true;
    }
  }
  return false;
}

// The social client of the voice state: the process's first launcher may
// have put it in; it then has to see a party of two, signed in, to keep the
// hand-made session.
void keep_in_voice(const std::shared_ptr<voice::VoiceShared>& shared, const Json& party) {
  if (!shared->social) return;
  shared->social->context().token->set(ServiceWorld::kToken);
  shared->social->lock_state()->party = party;
}

TEST(LiveParty, StartInviteMuteAndLeave) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  ASSERT_TRUE(probe.open());
  LiveShell shell(probe.address());
  ServiceWorld service;
  dori::testsupport::VoiceRelay relay(service.server(), 60000);
  dori::testsupport::write_file(shell.world().home.data_dir() / "config/network.json",
                                R"({"serverUrl": ")" + service.base_url() + "\"}");

  // The party exists from "Start a party" until "Leave party".
  const Json party{{"id", "party-1"},
                   {"leader", ServiceWorld::kPlayer},
                   {"members", Json::array({Json{{"uuid", ServiceWorld::kPlayer}, {"name", "Steve"}, {"online", true},
                                                 {"leader", true}},
                                            Json{{"uuid", kAnn}, {"name", "Ann"}, {"online", true}}})},
                   {"invited", Json::array()},
                   {"chat", Json::array()}};
  auto in_party = std::make_shared<std::atomic<bool>>(false);
  service.server().route("POST", "/v1/party/create", [in_party](const RecordedRequest&) {
    in_party->store(true);
    return Reply::json("{}");
  });
  service.server().route("POST", "/v1/party/leave", [in_party](const RecordedRequest&) {
    in_party->store(false);
    return Reply::json("{}");
  });
  service.server().route("GET", "/v1/party/state", [in_party, party](const RecordedRequest&) {
    return Reply::json(Json{{"party", in_party->load() ? party : Json()}, {"invites", Json::array()}}.dump());
  });

  // A voice state of this test's own when the process has none yet: no
  // voice loop runs beside it then.
  auto own = std::make_shared<voice::VoiceShared>();
  own->settings_path = shell.world().home.data_dir() / "config/launcher-voice.json";
  voice::install(own);
  const std::shared_ptr<voice::VoiceShared> shared = voice::current();
  ASSERT_TRUE(shared);
  {
    const std::lock_guard lock(shared->config_mutex);
    shared->config.enabled = true;
    shared->config.muted = false;
  }

  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    ASSERT_TRUE(on_ui(wake, [](Ui& u) {
      sign_in_to_service({online_friend(kAspen, "Aspen")});
      app::app()->navigate(u, "party");
    }));

    click_label(wake, window, "Start a party");
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      return find_text(u, content_host(), "Party started - invite your friends").has_value();
    })) << "the party never started";
    EXPECT_EQ(sent(service, "/v1/party/create"), 1u);

    // Aspen's chip, scrolled into the narrow column's view as a wheel would:
    // one invitation.
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      const std::optional<NodeId> chip = invite_chip(u, "Invite Aspen");
      if (!chip) return false;
      for (std::optional<NodeId> p = u.node(*chip)->parent; p && u.node(*p); p = u.node(*p)->parent) {
        if (u.node(*p)->type_name == "ScrollPane") {
          u.set_vvalue(*p, 1e9);
          break;
        }
      }
      return true;
    }));
    click_at_rest(wake, window, [](Ui& u) {
      const std::optional<NodeId> chip = invite_chip(u, "Invite Aspen");
      if (!chip) return NodeId{};
      // Where a click lands: the chip or a node inside it.
      const auto b = u.bounds_in_scene(*chip);
      const auto hit =
          dori_ui::event::hit_test(u, app::app()->shell_handles().window, b.x + b.width / 2, b.y + b.height / 2);
      return hit && dori_ui::event::is_ancestor_or_self(u, *chip, *hit) ? *chip : NodeId{};
    });
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return find_text(u, content_host(), "Invited Aspen").has_value(); }));
    EXPECT_EQ(sent(service, "/v1/party/invite"), 1u);
    const std::vector<RecordedRequest> requests = service.server().requests();
    for (const RecordedRequest& r : requests) {
      if (r.path == "/v1/party/invite") {
        EXPECT_EQ(Json::parse(r.body), (Json{{"target", kAspen}}));
      }
    }

    // In voice: a session joined with the relay.
    auto connection = voice::testing::join_relay(relay);
    ASSERT_TRUE(connection);
    connection->cells.last_heard_ms->store(dori::clock::now_millis());
    keep_in_voice(shared, party);
    {
      const std::lock_guard lock(shared->connection_mutex);
      shared->connection = connection;
    }
    EXPECT_FALSE(muted_state_sent(relay));
    click_label(wake, window, "Mute microphone");
    ASSERT_TRUE(until_on_ui(wake, [&](Ui&) { return muted_state_sent(relay); }))
        << "no state packet with the muted bit reached the relay";
    {
      const std::lock_guard lock(shared->connection_mutex);
      shared->connection.reset();
    }

    click_label(wake, window, "Leave party");
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return find_text(u, content_host(), "You left the party").has_value(); }));
    EXPECT_EQ(sent(service, "/v1/party/leave"), 1u);
    EXPECT_TRUE(until_on_ui(wake, [](Ui& u) { return find_text(u, content_host(), "Start a party").has_value(); }));
  });
  {
    const std::lock_guard lock(shared->config_mutex);
    shared->config.muted = false;
  }
}

}  // namespace
}  // namespace dori_launcher::testing
