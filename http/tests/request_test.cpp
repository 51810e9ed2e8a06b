/*
 * Sends requests to servers inside the test process and checks both ends: the result the caller
 * gets and what the server received. The server's log proves redirect hops and requests refused
 * before any traffic, since its length counts the requests that arrived. RawServer is used where
 * the connection itself has to misbehave, by resetting, closing or staying silent. A few cases
 * call the detail functions directly, for redirect targets and for curl codes. Redirects are
 * followed only with the agent from following(); a plain Agent{} returns the redirect itself.
 */
#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "failure.hpp"
#include "test_servers.hpp"
#include "url.hpp"

namespace {

using namespace http_test;
using dori::testsupport::RecordedRequest;
using dori::testsupport::write_file;

// Counts a header under any letter case, so it sees doubles and tells an absent header from an
// empty one. The four-iterator std::equal is false for unequal lengths, so "Accept" does not match
// "Accept-Encoding".
std::size_t header_count(const RecordedRequest& r, const std::string& name) {
  return static_cast<std::size_t>(std::count_if(r.headers.begin(), r.headers.end(), [&](const auto& h) {
    return std::equal(h.first.begin(), h.first.end(), name.begin(), name.end(),
                      [](char a, char b) { return std::tolower(a) == std::tolower(b); });
  }));
}

TEST(Request, GetReturnsStatusHeadersAndBody) {
  FixtureServer server;
  Reply reply = Reply::text("hello", 404);
  reply.headers.emplace_back("X-Trace", "abc");
  server.route("GET", "/thing", reply);

  auto res = request(Agent{}, Request::get(server.url("/thing?q=1")));
  ASSERT_TRUE(res.ok()) << res.error().debug();
  EXPECT_EQ(res->status, 404);  // statuses are never failures
  EXPECT_EQ(res->body, "hello");
  EXPECT_EQ(res->header("x-trace"), "abc");
  EXPECT_EQ(res->url, server.url("/thing?q=1"));
  auto log = server.requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].query, "q=1");
  // No headers of the client's own beyond the user agent.
  EXPECT_EQ(header_count(log[0], "Accept"), 0u);
  EXPECT_EQ(header_count(log[0], "Accept-Encoding"), 0u);
}

TEST(Request, PostSendsBodyAndHeadersInOrder) {
  FixtureServer server;
  server.route("POST", "/echo", [](const RecordedRequest& r) { return Reply::text(r.body + "|" + r.header("Content-Type")); });

  auto req = Request::post(server.url("/echo"), R"({"a":1})", "application/json");
  req.header("Authorization", "Bearer t");
  auto res = request(Agent{}, std::move(req));
  ASSERT_TRUE(res.ok()) << res.error().debug();
  EXPECT_EQ(res->body, R"({"a":1}|application/json)");
  EXPECT_EQ(server.requests().at(0).header("Authorization"), "Bearer t");
}

TEST(Request, BodyFromFileAndOtherMethods) {
  FixtureServer server;
  TempDir dir;
  write_file(dir / "payload.bin", std::string(100'000, 'x'));
  server.route("PUT", "/up", [](const RecordedRequest& r) { return Reply::text(std::to_string(r.body.size())); });
  server.route("DELETE", "/up", Reply::text("gone"));

  Request put;
  put.method = "PUT";
  put.url = server.url("/up");
  // A path as the body means the file's contents, so the server counts 100,000 bytes and not the
  // length of the path.
  put.body = dir / "payload.bin";
  auto res = request(Agent{}, std::move(put));
  ASSERT_TRUE(res.ok()) << res.error().debug();
  EXPECT_EQ(res->body, "100000");
  EXPECT_EQ(header_count(server.requests().at(0), "Content-Type"), 0u);

  Request del;
  del.method = "DELETE";
  del.url = server.url("/up");
  auto gone = request(Agent{}, std::move(del));
  ASSERT_TRUE(gone.ok()) << gone.error().debug();
  EXPECT_EQ(gone->body, "gone");

  Request missing;
  missing.method = "POST";
  missing.url = server.url("/up");
  missing.body = dir / "absent.bin";
  auto failed = request(Agent{}, std::move(missing));
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().kind, HttpErrorKind::Other);
  // These are the PUT and the DELETE: the absent body file fails the POST before anything reaches
  // the server.
  EXPECT_EQ(server.requests().size(), 2u);
}

// An opened file is sent from its descriptor: what its path names by the
// time of the send does not matter, and a kept redirect sends it again
// from its start.
TEST(Request, AnOpenedFileIsStreamedFromItsDescriptor) {
  FixtureServer server;
  TempDir dir;
  write_file(dir / "clip.mp4", std::string(300'000, 'c') + "end");
  write_file(dir / "secret", "not this");
  server.route("POST", "/from", Reply::redirect(307, "/to"));
  server.route("POST", "/to", Reply::text("arrived"));
  auto fd = std::make_shared<const dori::UniqueFd>(::open((dir / "clip.mp4").c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(*fd);
  // The open descriptor keeps the removed file's data alive, while the path now leads to "secret".
  // A client that opened the path again would send the wrong bytes.
  std::filesystem::remove(dir / "clip.mp4");
  std::filesystem::create_symlink(dir / "secret", dir / "clip.mp4");

  Request req;
  req.method = "POST";
  req.url = server.url("/from");
  req.body = FileBody{fd};
  auto res = request(following(), std::move(req));
  ASSERT_TRUE(res.ok()) << res.error().debug();
  EXPECT_EQ(res->body, "arrived");
  const auto log = server.requests();
  ASSERT_EQ(log.size(), 2u);
  // The first hop leaves the file read to its end, so the second gets all 300,003 bytes (300,000
  // and "end") only if sending begins at offset 0 again.
  for (const RecordedRequest& r : log) {
    EXPECT_EQ(r.body.size(), 300'003u) << r.path;
    EXPECT_TRUE(r.body.ends_with("end")) << r.path;
    EXPECT_EQ(r.header("Content-Length"), "300003") << r.path;
  }

  Request closed;
  closed.method = "POST";
  closed.url = server.url("/to");
  closed.body = FileBody{std::make_shared<const dori::UniqueFd>()};
  auto refused = request(Agent{}, std::move(closed));
  ASSERT_FALSE(refused.ok()) << "no descriptor, no request";
  EXPECT_EQ(server.requests().size(), 2u);
}

// One redirect: the request's method, the status answered, and the method that must reach the
// target. keeps_body covers the Content-Type too, since a type without its body would describe
// nothing.
struct MethodCase {
  const char* method;
  int status;
  const char* then_method;
  bool keeps_body;
};

TEST(Redirect, MethodAndBodyFollowTheStatus) {
  // 301, 302 and 303 turn a POST into a GET without a body, a PUT changes on 303 but not on 302,
  // and 307 and 308 repeat the POST as it was.
  const MethodCase cases[] = {
      {"POST", 302, "GET", false}, {"POST", 301, "GET", false}, {"POST", 303, "GET", false},
      {"PUT", 303, "GET", false},  {"PUT", 302, "PUT", true},   {"POST", 307, "POST", true},
      {"POST", 308, "POST", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.status));
    FixtureServer server;
    server.route(c.method, "/from", Reply::redirect(c.status, "/to"));
    // The target has a route for the expected method alone, so a hop made with another one does
    // not get "arrived".
    server.route(c.then_method, "/to", Reply::text("arrived"));
    Request req = Request::post(server.url("/from"), "payload", "text/plain");
    req.method = c.method;
    auto res = request(following(), std::move(req));
    ASSERT_TRUE(res.ok()) << res.error().debug();
    EXPECT_EQ(res->body, "arrived");
    EXPECT_EQ(res->url, server.url("/to"));
    auto log = server.requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].method, c.then_method);
    EXPECT_EQ(log[1].body, c.keeps_body ? "payload" : "");
    EXPECT_EQ(log[1].header("Content-Type"), c.keeps_body ? "text/plain" : "");
  }
}

TEST(Redirect, AuthorizationStaysWithinTheOrigin) {
  FixtureServer first;
  // Both servers run on this machine, so it is the port that makes them two origins.
  FixtureServer other;
  first.route("GET", "/same", Reply::redirect(302, "/landing"));
  first.route("GET", "/away", Reply::redirect(302, other.url("/landing")));
  first.route("GET", "/landing", Reply::text("here"));
  other.route("GET", "/landing", Reply::text("there"));

  auto same = request(following(), Request::get(first.url("/same")).header("authorization", "Bearer t"));
  ASSERT_TRUE(same.ok()) << same.error().debug();
  EXPECT_EQ(first.requests().at(1).header("Authorization"), "Bearer t");

  auto away = request(following(), Request::get(first.url("/away")).header("Authorization", "Bearer t"));
  ASSERT_TRUE(away.ok()) << away.error().debug();
  EXPECT_EQ(away->body, "there");
  ASSERT_EQ(other.requests().size(), 1u);
  EXPECT_EQ(header_count(other.requests()[0], "Authorization"), 0u);
}

TEST(Redirect, ChainStopsAfterFiveAndPolicyNeverFollowsNone) {
  FixtureServer server;
  for (int i = 0; i < 8; ++i) server.route("GET", "/r" + std::to_string(i), Reply::redirect(302, "/r" + std::to_string(i + 1)));
  server.route("GET", "/nowhere", Reply::text("moved", 301));  // no Location

  auto chain = request(following(), Request::get(server.url("/r0")));
  ASSERT_TRUE(chain.ok()) << chain.error().debug();
  EXPECT_EQ(chain->status, 302);
  // The first request goes to /r0 and five hops follow, /r1 to /r5, which makes six in all. The
  // last redirect is handed to the caller as a normal response, with its Location unfollowed.
  EXPECT_EQ(chain->url, server.url("/r5"));
  EXPECT_EQ(chain->header("Location"), "/r6");
  EXPECT_EQ(server.requests().size(), 6u);

  server.clear_log();
  auto never = request(Agent{}, Request::get(server.url("/r0")));
  ASSERT_TRUE(never.ok());
  EXPECT_EQ(never->status, 302);
  EXPECT_EQ(server.requests().size(), 1u);

  auto bare = request(following(), Request::get(server.url("/nowhere")));
  ASSERT_TRUE(bare.ok());
  EXPECT_EQ(bare->status, 301);
  EXPECT_EQ(bare->body, "moved");
}

TEST(Redirect, LocationsResolveAgainstTheCurrentUrl) {
  struct Case {
    const char* current;
    const char* location;
    std::optional<std::string> target;
  };
  // A relative location replaces what follows the last slash of the path, with the query cut off
  // first: in /x/y?q=/no the slash in the query does not count, and "z" gives /x/z. A URL with no
  // path gets a slash before the location. Dot segments stay as written, and a location starting
  // with // takes the current scheme. nullopt means there is no target to go to.
  const Case cases[] = {
      {"http://a.test/x/y?q=1", "https://b.test/z", "https://b.test/z"},
      {"https://a.test/x", "//b.test:81/z", "https://b.test:81/z"},
      {"http://a.test:8080/x/y", "/z?k", "http://a.test:8080/z?k"},
      {"http://a.test/x/y?q=/no", "z", "http://a.test/x/z"},
      {"http://a.test/x/", "../z", "http://a.test/x/../z"},
      {"http://a.test", "z", "http://a.test/z"},
      {"http://a.test?q=1", "z", "http://a.test/z"},
      {"https://a.test/x", "http://a.test/x", std::nullopt},  // no downgrade
      {"https://a.test/x", "//a.test/y", "https://a.test/y"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(detail::redirect_target(c.current, c.location), c.target) << c.current << " + " << c.location;
  }
  EXPECT_EQ(detail::origin("https://a.test:1/p/q"), "https://a.test:1");
  EXPECT_EQ(detail::origin("https://a.test"), "https://a.test");
}

TEST(Request, BadUrlsAndHeadersFailBeforeAnyTraffic) {
  FixtureServer server;
  server.route("GET", "/ok", Reply::text("ok"));
  const std::string base = server.base_url();
  // Each URL is refused, not escaped, and the message repeats it as given. The last two fail on
  // the scheme, one being foreign and the other missing.
  const std::string urls[] = {base + "/a b", base + "/a|b", base + "/{x}", base + "/\"q\"", base + "/a^b",
                              "ftp://127.0.0.1/x", "127.0.0.1/x"};
  for (const auto& url : urls) {
    auto res = request(Agent{}, Request::get(url));
    ASSERT_FALSE(res.ok()) << url;
    EXPECT_EQ(res.error().kind, HttpErrorKind::BadUri);
    EXPECT_EQ(res.error().message, "Illegal character or scheme in URI: " + url);
    EXPECT_FALSE(res.error().cause.has_value());
  }
  // Sent as given, the line break would end X-A and start a second header, X-B.
  auto injected = request(Agent{}, Request::get(server.url("/ok")).header("X-A", "1\r\nX-B: 2"));
  ASSERT_FALSE(injected.ok());
  EXPECT_EQ(injected.error().kind, HttpErrorKind::BadUri);
  auto bad_name = request(Agent{}, Request::get(server.url("/ok")).header("X A", "1"));
  ASSERT_FALSE(bad_name.ok());
  EXPECT_EQ(bad_name.error().kind, HttpErrorKind::BadUri);
  EXPECT_TRUE(server.requests().empty());
}

TEST(Request, UserAgentIsTheProcessOneUnlessTheCallerSetsItsOwn) {
  FixtureServer server;
  server.route("GET", "/ua", Reply::text("ok"));
  // The value belongs to the whole process, so this counts on no other test in the same program
  // setting it before its first use.
  EXPECT_EQ(user_agent(), "Java-http-client/25");
  set_user_agent("Java-http-client/21");  // too late: fixed on first use
  EXPECT_EQ(user_agent(), "Java-http-client/25");

  ASSERT_TRUE(request(Agent{}, Request::get(server.url("/ua"))).ok());
  ASSERT_TRUE(request(Agent{}, Request::get(server.url("/ua")).header("user-agent", "Mine/1")).ok());
  auto log = server.requests();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].header("User-Agent"), "Java-http-client/25");
  // The caller's header replaces the default although its name is in lower case; sending both
  // would count 2.
  EXPECT_EQ(header_count(log[1], "User-Agent"), 1u);
  EXPECT_EQ(log[1].header("User-Agent"), "Mine/1");
}

TEST(Request, TimeLimitsRunOutAsTimeout) {
  FixtureServer server;
  Reply slow = Reply::text("late");
  slow.delay = 3s;
  server.route("GET", "/slow", slow);

  Request req = Request::get(server.url("/slow"));
  // This is 200 ms against an answer that takes 3 s. The 2 s bound below is under that delay, so
  // meeting it shows that the limit ended the request and not the answer.
  req.time_limit = 200ms;
  auto started = std::chrono::steady_clock::now();
  auto res = request(Agent{}, std::move(req));
  ASSERT_FALSE(res.ok());
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
  EXPECT_EQ(res.error().kind, HttpErrorKind::Timeout);
  EXPECT_EQ(res.error().message, "request timed out (receive response)");
  EXPECT_EQ(res.error().cause, std::errc::timed_out);
  EXPECT_EQ(res.error().to_error().kind, dori::ErrorKind::HttpTimeout);

  AgentOptions bounded;
  // The limit can also sit on the agent, and then holds for a request that sets no time_limit
  // itself.
  bounded.total_limit = 200ms;
  auto whole = request(make_agent(bounded), Request::get(server.url("/slow")));
  ASSERT_FALSE(whole.ok());
  EXPECT_EQ(whole.error().kind, HttpErrorKind::Timeout);
}

TEST(Request, TransportFailuresCarryFixedTexts) {
  auto refused = request(Agent{}, Request::get("http://127.0.0.1:" + std::to_string(closed_port()) + "/x"));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind, HttpErrorKind::Connect);
  EXPECT_EQ(refused.error().message, "connection failed");
  // A refused connection keeps the system's error code as its cause, which to_error passes on; the
  // reset further down has no cause.
  EXPECT_EQ(refused.error().cause, std::errc::connection_refused);
  EXPECT_EQ(refused.error().debug(),
            "HttpError { kind: Connect, message: \"connection failed\", cause: Some(ConnectionRefused) }");
  auto as_error = refused.error().to_error();
  EXPECT_EQ(as_error.kind, dori::ErrorKind::HttpConnect);
  ASSERT_NE(as_error.cause, nullptr);
  EXPECT_EQ(as_error.cause->code, std::errc::connection_refused);

  RawServer resetting([](RawServer::Session& s) {
    // Reading the request first lets the connection be made before it is reset, so the failure is
    // a Reset and not a Connect.
    s.read_some();
    s.reset();
  });
  auto reset = request(Agent{}, Request::get("http://127.0.0.1:" + std::to_string(resetting.port()) + "/x"));
  ASSERT_FALSE(reset.ok());
  EXPECT_EQ(reset.error().kind, HttpErrorKind::Reset);
  EXPECT_EQ(reset.error().message, "Connection reset");
  EXPECT_FALSE(reset.error().cause.has_value());
  EXPECT_EQ(reset.error().debug(), "HttpError { kind: Reset, message: \"Connection reset\", cause: None }");
}

TEST(Request, TlsFailuresAreToldApart) {
  // A TLS hello answered by a plain HTTP server: the handshake fails in the
  // TLS library.
  FixtureServer plain;
  plain.route("GET", "/x", Reply::text("x"));
  std::string url = plain.url("/x");
  url.replace(0, 4, "https");
  auto failed = request(Agent{}, Request::get(url));
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().kind, HttpErrorKind::TlsLibrary) << failed.error().debug();
  EXPECT_EQ(failed.error().to_error().kind, dori::ErrorKind::HttpTlsLibrary);

  // Setting-up failures (here an unreadable certificate file) are TLS
  // configuration failures.
  const auto config = detail::transfer_failure(CURLE_SSL_CACERT_BADFILE, 0, "error setting certificate file", "");
  EXPECT_EQ(config.kind, HttpErrorKind::TlsConfig);
  EXPECT_EQ(config.message, "error setting certificate file");
  EXPECT_EQ(config.to_error().kind, dori::ErrorKind::HttpTlsConfig);
  // A peer that fails verification counts as configuration, while a failed shutdown of the TLS
  // session counts as library.
  EXPECT_EQ(detail::transfer_failure(CURLE_PEER_FAILED_VERIFICATION, 0, "bad peer", "").kind, HttpErrorKind::TlsConfig);
  EXPECT_EQ(detail::transfer_failure(CURLE_SSL_SHUTDOWN_FAILED, 0, "shutdown", "").kind, HttpErrorKind::TlsLibrary);
}

TEST(Agent, CopiesShareOneConnectionPoolAcrossThreads) {
  FixtureServer server;
  server.route("GET", "/n", Reply::text("n"));
  Agent agent = agent_with_timeouts(2s, RedirectPolicy::Never);
  Agent copy = agent;
  ASSERT_TRUE(request(agent, Request::get(server.url("/n"))).ok());
  ASSERT_TRUE(request(copy, Request::get(server.url("/n"))).ok());
  ASSERT_TRUE(request(Agent{}, Request::get(server.url("/n"))).ok());
  auto log = server.requests();
  ASSERT_EQ(log.size(), 3u);
  // REMOTE_PORT is the client's end of the connection, so equal ports mean that both requests came
  // over the same one.
  EXPECT_EQ(log[0].header("REMOTE_PORT"), log[1].header("REMOTE_PORT"));  // one connection, reused
  EXPECT_NE(log[1].header("REMOTE_PORT"), log[2].header("REMOTE_PORT"));  // another agent, another pool

  // The threads only add to this atomic count, and they are joined before it and the server go out
  // of scope. 8 threads of 5 requests make 40.
  std::atomic<int> ok{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 5; ++i) ok += request(copy, Request::get(server.url("/n"))).ok() ? 1 : 0;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(ok.load(), 40);
}

// What the server does after reading a request; Close ends the connection without a byte of
// answer.
enum class Step { Answer, Reset, Close };

struct StaleCase {
  const char* name;
  bool warm;  // one GET answered before
  const char* method;
  std::vector<Step> script;  // one step per accepted connection; the last repeats
  bool ok;
  int connections;
  int tries = 1;  // times the request is made
};

TEST(Request, StaleConnectionGetIsSentOnceMore) {
  // A failed GET is sent once more only if the agent has already had an answer from that origin.
  // Counted by connections, in the first row 1 is the warm-up, 2 is reset and 3 is the resend. In
  // the last row the first try uses up 2 and 3, the origin is then forgotten, and the second try
  // fails on 4 without a resend.
  const StaleCase cases[] = {
      {"GET after reset", true, "GET", {Step::Answer, Step::Reset, Step::Answer}, true, 3},
      {"GET after close", true, "GET", {Step::Answer, Step::Close, Step::Answer}, true, 3},
      {"GET resent once only", true, "GET", {Step::Answer, Step::Reset}, false, 3},
      {"POST not resent", true, "POST", {Step::Answer, Step::Reset, Step::Answer}, false, 2},
      {"new origin not resent", false, "GET", {Step::Reset, Step::Answer}, false, 1},
      {"failed origin forgotten", true, "GET", {Step::Answer, Step::Reset}, false, 4, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<std::size_t> next{0};
    RawServer server([&](RawServer::Session& s) {
      // Stays on the last step once the script runs out: with two steps, the third connection gets
      // min(2, 1) = 1.
      std::size_t i = std::min(next.fetch_add(1), c.script.size() - 1);
      s.read_some();
      switch (c.script[i]) {
        // Connection: close makes the next request open a new connection, which is what lets the
        // script count its steps by connection.
        case Step::Answer: s.write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok"); break;
        case Step::Reset: s.reset(); break;
        case Step::Close: break;
      }
    });
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/x";
    Agent agent;
    if (c.warm) {
      ASSERT_TRUE(request(agent, Request::get(url)).ok());
    }
    auto send = [&] {
      Request req = Request::get(url);
      req.method = c.method;
      return request(agent, std::move(req));
    };
    for (int i = 1; i < c.tries; ++i) EXPECT_FALSE(send().ok());
    auto res = send();
    ASSERT_EQ(res.ok(), c.ok);
    if (!c.ok) {
      EXPECT_EQ(res.error().message, "Connection reset");  // every failing case ends in a reset
    }
    // Only the accepted count shows whether a failed request was resent: the result is the same
    // failure with and without a resend.
    EXPECT_EQ(server.accepted(), c.connections);
  }
}

TEST(Request, BodyPastItsLimitFailsWithAClearError) {
  FixtureServer server;
  server.route("GET", "/eleven", Reply::text("eleven byte"));
  RawServer chunked = answering_chunked();
  struct Case {
    std::string url;
    std::uint64_t limit;
    const char* body;  // nullptr: the limit is passed
  };
  // The limit is inclusive: 11 bytes pass a limit of 11 and fail one of 10, and the 12 chunked
  // bytes pass 12 and fail 11.
  const Case cases[] = {
      {server.url("/eleven"), 11, "eleven byte"},
      {server.url("/eleven"), 10, nullptr},
      {url_of(chunked), 12, "abcdefghijkl"},
      {url_of(chunked), 11, nullptr},  // no declared length: counted as it comes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url + " limit " + std::to_string(c.limit));
    Request req = Request::get(c.url);
    req.body_limit = c.limit;
    auto res = request(Agent{}, std::move(req));
    if (c.body) {
      ASSERT_TRUE(res.ok()) << res.error().debug();
      EXPECT_EQ(res->body, c.body);
    } else {
      ASSERT_FALSE(res.ok());
      EXPECT_EQ(res.error().kind, HttpErrorKind::Other);
      EXPECT_EQ(res.error().message, "response body is larger than " + std::to_string(c.limit) + " bytes");
    }
  }

  // The default limit; a declared length past it fails at once.
  RawServer huge([](RawServer::Session& s) {
    s.read_some();
    // 17179869184 bytes are 16 GiB, 1024 times the default limit. Only a few bytes are sent, so
    // the failure must rest on the declared length.
    s.write("HTTP/1.1 200 OK\r\nContent-Length: 17179869184\r\n\r\nthe start of a lot");
    s.stay_silent();
  });
  Request req = Request::get(url_of(huge));
  // If the declared length were ignored, the silent server would hold the request until this
  // limit, well past the 2 s allowed below.
  req.time_limit = 5s;
  auto started = std::chrono::steady_clock::now();
  auto res = request(Agent{}, std::move(req));
  ASSERT_FALSE(res.ok());
  EXPECT_EQ(res.error().message, "response body is larger than 16 MiB");
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
  huge.stop();
}

TEST(Request, StreamedBodyReachesTheSinkOfTheFinalResponseOnly) {
  FixtureServer server;
  Reply hop = Reply::redirect(302, "/file");
  // This must not show up in got: the sink is for the response that ends the chain.
  hop.body = "redirect body";
  server.route("GET", "/start", hop);
  server.route("GET", "/file", Reply::text(std::string(50'000, 'z')));

  std::string got;
  // The body may come in many blocks, so they are appended; returning true lets the transfer go
  // on.
  auto res = request_to(following(), Request::get(server.url("/start")), [&](const Response&, std::string_view block) {
    got.append(block);
    return true;
  });
  ASSERT_TRUE(res.ok()) << res.error().debug();
  EXPECT_EQ(got, std::string(50'000, 'z'));
  EXPECT_TRUE(res->body.empty());

  // A sink that returns false stops the transfer, which counts as a failure of kind Other even
  // though the server answered well.
  auto stopped = request_to(following(), Request::get(server.url("/file")), [](const Response&, std::string_view) { return false; });
  ASSERT_FALSE(stopped.ok());
  EXPECT_EQ(stopped.error().kind, HttpErrorKind::Other);
}

}  // namespace
