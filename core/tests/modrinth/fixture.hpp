#pragma once
// A loopback stand-in for the Modrinth catalogue, with the endpoints record
// pointed at it and a fake clock for the rate-limit waits, for one test.

#include <gtest/gtest.h>

#include <string>

#include "dori/core/endpoints.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/fixture_server.hpp"

namespace modrinth_test {

using dori::testsupport::Reply;

// Shaped like the catalogue's replies, with keys the records do not read.
inline const std::string kVersionJson = R"({"game_versions":["1.20.1"],"loaders":["fabric"],"id":"P7uGFii0",
"project_id":"P7dR8mSH","author_id":"JZA4dW1Q","featured":false,"name":"[1.20.1] Fabric API 0.92.2",
"version_number":"0.92.2+1.20.1","changelog":"Bug fixes","changelog_url":null,
"date_published":"2024-06-02T12:00:00.000000Z","downloads":1200,"version_type":"release","status":"listed",
"requested_status":null,"files":[{"hashes":{"sha512":"ab12","sha1":"4e2b0c1f9d"},
"url":"https://cdn.modrinth.com/data/P7dR8mSH/versions/P7uGFii0/fabric-api-0.92.2%2B1.20.1.jar",
"filename":"fabric-api-0.92.2+1.20.1.jar","primary":true,"size":2137422,"file_type":null}],
"dependencies":[{"version_id":null,"project_id":"mOgUt4GM","file_name":null,"dependency_type":"optional"}]})";

inline const std::string kProjectJson = R"({"client_side":"required","server_side":"optional",
"game_versions":["1.20.1"],"id":"P7dR8mSH","slug":"fabric-api","project_type":"mod","team":"BZoBsPo6",
"organization":null,"title":"Fabric API","description":"Lightweight and modular API","body":"# Fabric API",
"license":{"id":"Apache-2.0","name":"Apache License 2.0","url":null},"downloads":104528960,"followers":23122,
"categories":["library"],"additional_categories":[],"loaders":["fabric"],"versions":["P7uGFii0"],
"icon_url":"https://cdn.modrinth.com/data/P7dR8mSH/icon.png","donation_urls":[],
"gallery":[{"url":"https://cdn.modrinth.com/g.png","raw_url":"https://cdn.modrinth.com/g-raw.png","featured":true,
"title":"Logo","description":null,"created":"2023-01-01T00:00:00Z","ordering":0}],"color":12345,
"display_categories":["library"]})";

// A rate-limit answer as the catalogue gives it.
inline Reply too_many(std::string reset_header = "X-Ratelimit-Reset", std::string value = "7") {
  Reply r = Reply::json(R"({"error":"ratelimited","description":"You are being rate-limited."})", 429);
  r.headers = {{"X-Ratelimit-Limit", "300"}, {"X-Ratelimit-Remaining", "0"}};
  if (!reset_header.empty()) r.headers.emplace_back(std::move(reset_header), std::move(value));
  return r;
}

class CatalogueTest : public ::testing::Test {
 protected:
  // The catalogue on the fixture server, and the service too: a page
  // opened from a result asks it.
  CatalogueTest() {
    auto e = saved_;
    e.modrinth_api = server.base_url();
    e.service_api = server.base_url();
    dori_core::endpoints::install(e);
  }
  ~CatalogueTest() override { dori_core::endpoints::install(saved_); }

  std::string api(const std::string& path) const { return server.url("/v2" + path); }

  dori::testsupport::FixtureServer server;
  dori::testsupport::FakeClock clock;

 private:
  dori_core::endpoints::Endpoints saved_ = dori_core::endpoints::current();
};

}  // namespace modrinth_test
