#pragma once
// What the request core's tests share: loopback servers that answer with
// hand-written HTTP bytes, and the agent that follows redirects.

#include <chrono>
#include <string>
#include <utility>

#include "dori/net/http.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/raw_server.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace http_test {

using namespace dori_net::http;
using namespace std::chrono_literals;
using dori::testsupport::FixtureServer;
using dori::testsupport::RawServer;
using dori::testsupport::Reply;
using dori::testsupport::TempDir;

inline Agent following() { return agent_with_timeouts(2s, RedirectPolicy::Normal); }

// Answers every request with status 200, `head` (header lines, each ended by
// CR LF) and `body`, then closes.
inline RawServer answering(std::string head, std::string body) {
  return RawServer([head = std::move(head), body = std::move(body)](RawServer::Session& s) {
    s.read_some();
    s.write("HTTP/1.1 200 OK\r\n" + head + "Connection: close\r\n\r\n" + body);
  });
}

// A 12-byte body in two chunks of 6, without a declared length.
inline RawServer answering_chunked() {
  return answering("Transfer-Encoding: chunked\r\n", "6\r\nabcdef\r\n6\r\nghijkl\r\n0\r\n\r\n");
}

// A closed loopback port: bound once, then released.
inline int closed_port() {
  RawServer server([](RawServer::Session&) {});
  int port = server.port();
  server.stop();
  return port;
}

inline std::string url_of(const RawServer& server) {
  return "http://127.0.0.1:" + std::to_string(server.port()) + "/x";
}

}  // namespace http_test
