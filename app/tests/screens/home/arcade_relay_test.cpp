/*
 * Checks how the launcher finds and joins an arcade relay: first the choice of address, then a
 * real connection over loopback to a small server that records the line it is sent.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <mutex>
#include <string>

#include "dori/core/endpoints.hpp"
#include "dori/launcher/screens/home/arcade/host.hpp"
#include "dori/net/core/context.hpp"
#include "dori/testsupport/raw_server.hpp"

namespace dori_launcher::screens::home::arcade {
namespace {

TEST(ArcadeRelayAddress, PropertiesElseTheServiceHostOnItsPort) {
  // The endpoints are shared by the whole process, so they are put back once both addresses are
  // worked out. The service's own port 8443 and its path are dropped: only its host is used, with
  // port 25600.
  const dori_core::endpoints::Endpoints before = dori_core::endpoints::current();
  dori_core::endpoints::Endpoints service = before;
  service.service_api = "https://play.example.net:8443/api";
  dori_core::endpoints::install(service);
  dori_net::core::TourFlags tour;
  const dori_world::coop::RelayAddress built_in = relay_address(tour);
  tour.arcade_relay = "relay.example.org";
  tour.arcade_relay_port = 8080;
  const dori_world::coop::RelayAddress named = relay_address(tour);
  dori_core::endpoints::install(before);
  EXPECT_EQ(built_in.host, "play.example.net");
  EXPECT_EQ(built_in.port, 25600);
  EXPECT_EQ(named.host, "relay.example.org");
  EXPECT_EQ(named.port, 8080);
}

TEST(ArcadeRelay, OpenRelayJoinsTheNamedRelayWithTheCode) {
  // Declared before the server so that they outlive it, as its handler writes to them.
  std::mutex mutex;
  std::string first;
  dori::testsupport::RawServer relay([&](dori::testsupport::RawServer::Session& session) {
    std::string line;
    char byte = 0;
    while (::recv(session.fd(), &byte, 1, 0) == 1 && byte != '\n') line.push_back(byte);
    {
      // Stored before the reply goes out, since the test reads `first` as soon as `open_relay`
      // returns.
      const std::lock_guard lock(mutex);
      first = line;
    }
    session.write("OK\n");
    // Keeps the connection up while the link is checked; `close()` at the end makes `recv` return
    // and lets the handler finish.
    while (::recv(session.fd(), &byte, 1, 0) == 1) {
    }
  });
  auto core = std::make_shared<dori_net::core::SharedCore>();
  core->tour.arcade_relay = "127.0.0.1";
  core->tour.arcade_relay_port = static_cast<std::uint16_t>(relay.port());
  auto service = std::make_shared<dori_net::core::ServiceContext>();
  service->core = core;
  LauncherHost host(service);
  auto link = host.open_relay(false, "session-token");
  ASSERT_TRUE(link) << link.error();
  EXPECT_FALSE((*link)->is_host());
  EXPECT_EQ((*link)->member_count(), 1u);
  {
    const std::lock_guard lock(mutex);
    EXPECT_EQ(first, "ARCADE JOIN session-token");
  }
  (*link)->close();
}

}  // namespace
}  // namespace dori_launcher::screens::home::arcade
