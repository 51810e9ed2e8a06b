// The fixture servers other tests rely on.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dori/testsupport/executables.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/raw_server.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace {

using namespace dori::testsupport;

TEST(FixtureServer, ServesRoutesAndLogsRequests) {
  FixtureServer server;
  server.route("GET", "/a", Reply::json(R"({"ok":true})"));
  // The last reply of a sequence repeats once the list is used up: the three posts below get
  // "first", "then", "then".
  server.sequence("POST", "/b", {Reply::text("first", 500), Reply::text("then")});
  httplib::Client client("127.0.0.1", server.port());
  auto r = client.Get("/a?x=1", {{"X-Test", "yes"}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->body, R"({"ok":true})");
  EXPECT_EQ(client.Post("/b", "body1", "text/plain")->status, 500);
  EXPECT_EQ(client.Post("/b", "body2", "text/plain")->body, "then");
  EXPECT_EQ(client.Post("/b", "body3", "text/plain")->body, "then");
  EXPECT_EQ(client.Get("/missing")->status, 404);
  auto log = server.requests();
  // One GET, three POSTs and the request for the missing path: a request answered with 404 is
  // logged too.
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[0].query, "x=1");
  // Sent as X-Test and looked up in lower case, so the lookup must not depend on the case of the
  // name.
  EXPECT_EQ(log[0].header("x-test"), "yes");
  EXPECT_EQ(log[1].body, "body1");
  EXPECT_EQ(server.count("POST", "/b"), 3u);
}

TEST(FixtureServer, SilentRouteNeverAnswersUntilStopped) {
  FixtureServer server;
  Reply silent;
  silent.silent = true;
  server.route("GET", "/hang", silent);
  httplib::Client client("127.0.0.1", server.port());
  // Zero seconds and 200,000 microseconds, so the client gives up after about 200 ms.
  client.set_read_timeout(0, 200'000);
  auto start = std::chrono::steady_clock::now();
  auto r = client.Get("/hang");
  EXPECT_FALSE(r);
  // A refused or dropped connection would also leave the result empty, but at once; the elapsed
  // time shows that the client really waited. 150 ms leaves some slack under the 200 ms timeout.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
}

// A client that keeps its connection open past the test (a pooled HTTP
// handle) does not hold the server's stop for the keep-alive wait.
TEST(FixtureServer, StopsAtOnceWhileAClientKeepsItsConnectionOpen) {
  FixtureServer server;
  server.route("GET", "/a", Reply::text("a"));
  httplib::Client client("127.0.0.1", server.port());
  client.set_keep_alive(true);
  // The request has to succeed first, so that an open, idle connection exists when the server
  // stops.
  ASSERT_TRUE(client.Get("/a"));
  const auto start = std::chrono::steady_clock::now();
  server.stop();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// Replies held back by a delay or a handler occupy one server thread each:
// a server sized for the load answers all of them at once.
TEST(FixtureServer, ServesAsManyRequestsAtOnceAsItHasThreads) {
  constexpr std::size_t kAtOnce = 24;
  // The handler captures these by reference, so they are declared before the server and outlive
  // it.
  std::mutex mutex;
  std::condition_variable cv;
  std::size_t inside = 0;
  FixtureServer server(kAtOnce);
  server.route("GET", "/together", [&](const RecordedRequest&) {
    std::unique_lock lock(mutex);
    ++inside;
    cv.notify_all();
    // Each handler waits until all 24 are inside. The count never goes down, so a thread that
    // wakes late still finds it at 24. With only 23 handlers running at once, the first ones would
    // wait out the 30 seconds and answer "alone".
    const bool all = cv.wait_for(lock, std::chrono::seconds(30), [&] { return inside == kAtOnce; });
    return Reply::text(all ? "together" : "alone");
  });
  // One slot per client, sized beforehand, so the threads write without a lock. A failed request
  // leaves its slot empty and fails the comparison below.
  std::vector<std::string> bodies(kAtOnce);
  {
    // The inner scope ends by joining every jthread, so the bodies are complete before they are
    // read.
    std::vector<std::jthread> clients;
    for (std::size_t i = 0; i < kAtOnce; ++i) {
      clients.emplace_back([&, i] {
        httplib::Client client("127.0.0.1", server.port());
        // Longer than the handler's 30 seconds, so a server short of threads shows up as "alone"
        // and not as a client timeout.
        client.set_read_timeout(40, 0);  // all of them come together late on a loaded machine
        if (auto r = client.Get("/together")) bodies[i] = r->body;
      });
    }
  }
  for (const std::string& body : bodies) EXPECT_EQ(body, "together");
}

TEST(RawServer, ResetAndScriptedBytes) {
  RawServer reset([](RawServer::Session& s) { s.reset(); });
  RawServer echo([](RawServer::Session& s) { s.write("got:" + s.read_some()); });
  auto connect_to = [](int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    return fd;
  };
  int fd = connect_to(echo.port());
  ASSERT_EQ(::write(fd, "hi", 2), 2);
  char buf[16] = {};
  ssize_t n = ::read(fd, buf, sizeof buf);
  // A failed read returns -1, which must not become a string length; it counts as empty text
  // instead.
  EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0), "got:hi");
  ::close(fd);

  fd = connect_to(reset.port());
  // The read waits for the reset; the limit only keeps a faulty server from
  // hanging the test.
  const timeval limit{30, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  n = ::read(fd, buf, sizeof buf);
  EXPECT_EQ(n, -1);
  // Tells the reset from the other endings: an orderly close would make the read return 0, and the
  // time limit would set EAGAIN.
  EXPECT_EQ(errno, ECONNRESET);
  ::close(fd);
}

TEST(FakeJava, RecordsArgumentsAndExitCode) {
  TempDir dir;
  auto java = write_fake_java(dir.path(), dir / "args.txt", 3);
  // The shell removes the quotes, so 'a b' reaches the program as one argument. system returns a
  // wait status, from which WEXITSTATUS takes the exit code.
  int rc = std::system((java.string() + " -Xmx2G 'a b' >/dev/null 2>&1").c_str());
  EXPECT_EQ(WEXITSTATUS(rc), 3);
  EXPECT_EQ(recorded_args(dir / "args.txt"), (std::vector<std::string>{"-Xmx2G", "a b"}));
}

TEST(FakeClock, SleepsAdvanceVirtualTimeAndReadsAreCounted) {
  FakeClock clock;
  EXPECT_EQ(clock.steady_reads(), 0u);
  auto t0 = dori::clock::steady_now();
  dori::clock::sleep(std::chrono::seconds(15));
  EXPECT_EQ(dori::clock::steady_now() - t0, std::chrono::seconds(15));
  EXPECT_EQ(clock.sleeps_ms(), std::vector<long long>{15000});
  // The two reads are the one for t0 and the one inside the difference above; neither the sleep
  // nor, below, a wall clock read adds to the count.
  EXPECT_EQ(clock.steady_reads(), 2u);
  (void)dori::clock::wall_now();
  EXPECT_EQ(clock.steady_reads(), 2u);
}

TEST(FakeClock, OnlyTheDrivingThreadMovesTheTime) {
  FakeClock clock;
  const auto t0 = dori::clock::steady_now();
  // Comes before the helper starts, so that its sleep already counts as one from a thread that is
  // not driving.
  clock.drive_from_this_thread();
  std::thread helper([] { dori::clock::sleep(std::chrono::milliseconds(20)); });
  const auto before = std::chrono::steady_clock::now();
  helper.join();
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(20)) << "a real sleep";
  // The helper's 20 ms passed in real time only and left the virtual time where it was.
  EXPECT_EQ(dori::clock::steady_now(), t0);
  dori::clock::sleep(std::chrono::hours(1));
  EXPECT_EQ(dori::clock::steady_now() - t0, std::chrono::hours(1));
  // Only the driving thread's hour is recorded, as 3,600,000 ms; the helper's 20 is absent.
  EXPECT_EQ(clock.sleeps_ms(), std::vector<long long>{3600000});
}

}  // namespace
